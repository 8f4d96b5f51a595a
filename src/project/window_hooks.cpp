/*
 * Keeps one shared set of hooks and forwards the page call to it when filled.
 */
#include "project/window_hooks.h"

#include "project/project_session.h"

namespace gj::project {

WindowHooks& windowhooks() {
    static WindowHooks hooks;
    return hooks;
}

void loadgcxx(ProjectSession& session) {
    if (windowhooks().loadgcxx) windowhooks().loadgcxx(session);
}

}  // namespace gj::project
