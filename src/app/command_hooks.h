#pragma once
// Commands of the main window carried out by a window of this subsystem
// that plugs in later: the quick wizard. An empty slot makes its command do
// nothing. Opening a project (opengcfile, open_project.h), the online
// services (online_service.h), the file commands (file_commands.h) and the
// sheet commands (sheet_commands.h) are called directly.
//
// Hooks that remain, and what fills each:
//   showwizard, wizardfolder   the quick wizard window (forms/frmxd)
#include <QString>
#include <functional>

namespace gj::app {

struct CommandHooks {
    // Quick wizard: project-name box emptied, tab 0 (新建) or 1 (现存)
    // selected, shown modal.
    std::function<void(int tab)> showwizard;
    // The folder last shown by the quick wizard's folder list.
    std::function<QString()> wizardfolder;
};

CommandHooks& commandhooks();
void resetcommandhooks();

}  // namespace gj::app
