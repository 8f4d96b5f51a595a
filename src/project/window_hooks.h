#pragma once
// What the project engine tells the windows above it: show the selected
// information page (loadgcxx). An empty hook is a window that is not there,
// and the call does nothing. The hook is a notification to forms, filled by
// the information page view (forms/info_page_view). The main window's
// project tools follow the window slots (WindowSlots::Notifications::
// projecttools). Loading a unit (project::loadxm, unit_load.h) and applying
// a template (project::openmbfile, pricing_template.h) are this subsystem's
// own procedures and are called directly.
#include <functional>

namespace gj::project {

class ProjectSession;

struct WindowHooks {
    // Shows the page selected in the information tree.
    std::function<void(ProjectSession&)> loadgcxx;
};

WindowHooks& windowhooks();

// Calls the installed page view when there is one.
void loadgcxx(ProjectSession& session);

}  // namespace gj::project
