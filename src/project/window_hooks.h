#pragma once
// What the project engine tells the windows above it: show the selected
// information page (loadgcxx) and switch the main window's project tools
// (closecd). An empty hook is a window that is not there, and the call does
// nothing. Loading a unit (project::loadxm, unit_load.h) and applying a
// template (project::openmbfile, pricing_template.h) are this subsystem's own
// procedures and are called directly.
//
// Hooks that remain, and what fills each (both are notifications to forms,
// none stands for an unbuilt part):
//   loadgcxx    the information page view (forms/info_page_view)
//   closecd     the main window
#include <functional>

namespace gj::project {

class ProjectSession;

struct WindowHooks {
    // Shows the page selected in the information tree.
    std::function<void(ProjectSession&)> loadgcxx;
    // The main window's closecd(kind, on): the first window (slot 0)
    // switches the project tools on when it loads.
    std::function<void(int kind, bool on)> closecd;
};

WindowHooks& windowhooks();

// Calls the installed page view when there is one.
void loadgcxx(ProjectSession& session);

}  // namespace gj::project
