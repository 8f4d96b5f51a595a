#pragma once
// The export and import dialogs the main window's commands open, and the
// dialogs the importers of other programs' files ask. Filled by the
// dialogs; an empty slot makes its command do nothing.
//
// Who fills each slot: the dispatcher (an engine) calls them, and the
// dialogs and importers that fill them are forms, installed by the main
// window: frmdcgdbs the bid information dialog (forms/frmdcgdbs.h), frmdcbs
// the tender file (forms/frmdcbs.h), frmex the spreadsheet and database
// import (forms/frmex.h), frmdrxm the import of units of another project
// file (forms/frmdrxm.h), frmzhwj the dialog 导入接口设置 of the .prj import
// (forms/frmzhwj.h; without it that import is cancelled).
#include <QString>
#include <functional>

namespace gj::exchange {

struct PrjChoices;

struct CommandHooks {
    std::function<void()> frmdcbs;    // 生成招标文件, modal
    std::function<void()> frmdcgdbs;  // bid-evaluation XML export, modal
    std::function<void()> frmex;      // spreadsheet and database import, modal
    std::function<void()> frmdrxm;    // 导入工程项目, modal
    std::function<bool(PrjChoices&)> frmzhwj;  // 导入接口设置, modal; false: cancelled
};

CommandHooks& commandhooks();
void resetcommandhooks();

}  // namespace gj::exchange
