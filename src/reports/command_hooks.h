#pragma once
// The report-side dialogs the main window's commands open. Filled by the
// dialogs; an empty slot makes its command do nothing.
//
// frmsetl: the column visibility dialog "隐藏\\显示列" (sheet/forms/frmsetl),
// installed with the project window's command hooks.
#include <functional>

namespace gj::reports {

struct CommandHooks {
    std::function<void()> frmsetl;  // column visibility of the sheets, modal
};

CommandHooks& commandhooks();
void resetcommandhooks();

}  // namespace gj::reports
