#pragma once
// Commands of the main window carried out by parts of this subsystem that
// plug in later: the quick wizard, the project file commands (save as, budget
// file, reference, preview, table files) and the sheet commands that the
// main window runs on the current grid. Each part fills its slots; an empty
// slot makes its command do nothing. Opening a project (opengcfile,
// open_project.h) and the online services (online_service.h) are called
// directly.
//
// Hooks that remain, and what fills each:
//   showwizard, wizardfolder   the quick wizard window (forms/frmxd)
//   cgcwj, budgetfile, reference, preview, opengrid, savegrid   issue N16
//   sheetcommand   the sheet tools the sheet engine does not run yet (the
//                  dispatcher runs sheet::runsheetcommand first): cut, copy,
//                  paste and delete N7, the rest N16
#include <QString>
#include <functional>

namespace gj::app {

struct CommandHooks {
    // Quick wizard: project-name box emptied, tab 0 (新建) or 1 (现存)
    // selected, shown modal.
    std::function<void(int tab)> showwizard;
    // The folder last shown by the quick wizard's folder list.
    std::function<QString()> wizardfolder;

    // Project file commands.
    std::function<void(const QString& file)> cgcwj;  // save as; "" asks for the name
    std::function<void()> budgetfile;                // 生成预算文件
    std::function<void()> reference;                 // 引用工程造价文件
    std::function<void()> preview;                   // 预览 of the current tab's report
    std::function<void()> opengrid;                  // table file into the current tab
    std::function<void()> savegrid;                  // the current tab's table as a file

    // The sheet commands done in the main window on the current grid and the
    // fee-file list, by tool name (miECut, miECopy, miEPaste, miEDelete,
    // miEinsert, miEzc, miESB, miEfindde, miEsetbq, miEsetbq1, miEsetbq2,
    // miEzjs, miEdw, miEhs1, miEzdj, tooljfdel).
    std::function<void(const QString& tool)> sheetcommand;
};

CommandHooks& commandhooks();
void resetcommandhooks();

}  // namespace gj::app
