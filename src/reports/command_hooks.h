#pragma once
// The report-side dialogs the main window's commands open. Filled by the
// dialogs; an empty slot makes its command do nothing.
//
// Hooks that remain: frmsetl, the column visibility dialog, issue N10.
#include <functional>

namespace gj::reports {

struct CommandHooks {
    std::function<void()> frmsetl;  // column visibility of the sheets, modal
};

CommandHooks& commandhooks();
void resetcommandhooks();

}  // namespace gj::reports
