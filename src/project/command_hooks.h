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
//   opendek, openqdk, setbarstyle           nothing yet: the library engines
//                                           then open on the session itself,
//                                           and the bar style stays the
//                                           main window's
// Applying a template (更换工程计价模板) is the engine's own openmbfile
// (pricing_template.h), which the dispatcher calls on the current window.
#include <QString>
#include <functional>

namespace gj::project {

class ProjectSession;

struct CommandHooks {
    std::function<void()> createunitdescription;  // Toolnewsm: the unit's own description page

    // The window's quota and bill library openers (library pane included).
    // Without them the library engines open the library on the session.
    std::function<bool(ProjectSession& window, const QString& file, const QString& name)> opendek;
    std::function<void(ProjectSession& window, const QString& file)> openqdk;

    // Project settings Frmycl, modal, on settings tab `tab` (-1 keeps the tab
    // it shows).
    std::function<void(int tab)> showprojectsettings;
    // The window's upper tab, its lower tabs and grids, and its three bars.
    std::function<int()> uppertab;
    std::function<void(int grid)> focusgrid;
    std::function<void(int style)> setbarstyle;
};

CommandHooks& commandhooks();
void resetcommandhooks();

}  // namespace gj::project
