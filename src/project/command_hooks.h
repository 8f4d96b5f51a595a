#pragma once
// What engines ask of the current project window, which they cannot reach:
// the window is a form (src/app/forms/fortb) and engines are below it. An
// empty slot does nothing, as a command given while no window can take it.
// The main window's own commands on the project window (unit tree tools,
// lower tabs, 保存) go through the dispatcher's port (app/command_dispatcher.h,
// MainWindowPort), not through here.
//
// Who fills each slot:
//   createunitdescription,                  project/forms/info_page_view
//   showprojectsettings
//   uppertab, focusgrid                     app/forms/fortb (the window's
//                                           command hooks)
// Applying a template (更换工程计价模板) is the engine's own openmbfile
// (pricing_template.h), which the dispatcher calls on the current window;
// a window's libraries open through the library engines on its session
// (libraries::opendek, openqdk), whose trees its library pane shows; the
// 工具栏风格 of the project window goes through the dispatcher's port.
#include <QString>
#include <functional>

namespace gj::project {

class ProjectSession;

struct CommandHooks {
    std::function<void()> createunitdescription;  // Toolnewsm: the unit's own description page

    // Project settings Frmycl, modal, on settings tab `tab` (-1 keeps the tab
    // it shows).
    std::function<void(int tab)> showprojectsettings;
    // The window's upper tab and its grids.
    std::function<int()> uppertab;
    std::function<void(int grid)> focusgrid;
};

CommandHooks& commandhooks();
void resetcommandhooks();

}  // namespace gj::project
