#pragma once
// The export and import dialogs the main window's commands open, and the
// importers of other programs' files. Filled by the dialogs and importers;
// an empty dialog slot makes its command do nothing, and an empty importer
// slot leaves the file to the entry points of foreign_import.h.
//
// Who fills each slot: the dispatcher (an engine) calls them, and the
// dialogs and importers that fill them are forms, installed by the main
// window: frmdcgdbs the bid information dialog (forms/frmdcgdbs.h), frmdcbs
// the tender file (forms/frmdcbs.h), frmdrxm the import of units of another
// project file (forms/frmdrxm.h). frmex and zhhwwj are not built yet: the
// dialog slot does nothing and the importer falls back to foreign_import.h.
#include <QString>
#include <functional>

namespace gj::exchange {

struct CommandHooks {
    std::function<void()> frmdcbs;    // 生成招标文件, modal
    std::function<void()> frmdcgdbs;  // bid-evaluation XML export, modal
    std::function<void()> frmex;      // spreadsheet and database import, modal
    std::function<void()> frmdrxm;    // 导入工程项目, modal
    std::function<void(const QString& file)> zhhwwj;               // .prj
};

CommandHooks& commandhooks();
void resetcommandhooks();

}  // namespace gj::exchange
