#include "project/window_hooks.h"

#include "project/project_session.h"

namespace gj::project {

WindowHooks& windowhooks() {
    static WindowHooks hooks;
    return hooks;
}

void loadxm(ProjectSession& session) {
    // The loader reads the tag (the unit loaded last, which it brings up to
    // date first); afterwards the tag names the unit now shown.
    if (windowhooks().loadxm) windowhooks().loadxm(session);
    if (session.curunit) session.window.unittree.tag = QString::number(*session.curunit);
}

void openmbfile(ProjectSession& session, const QString& file, int mode, std::optional<qint64> sourcenode) {
    if (windowhooks().openmbfile) windowhooks().openmbfile(session, file, mode, sourcenode);
}

void loadgcxx(ProjectSession& session) {
    if (windowhooks().loadgcxx) windowhooks().loadgcxx(session);
}

}  // namespace gj::project
