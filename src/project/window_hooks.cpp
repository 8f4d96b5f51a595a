#include "project/window_hooks.h"

#include "project/project_session.h"

namespace gj::project {

WindowHooks& windowhooks() {
    static WindowHooks hooks;
    return hooks;
}

void loadxm(ProjectSession& session) {
    // The loader brings the unit up to date; remember which one it loaded.
    if (session.curunit) session.window.unittree.tag = QString::number(*session.curunit);
    if (windowhooks().loadxm) windowhooks().loadxm(session);
}

void openmbfile(ProjectSession& session, const QString& file, int mode, std::optional<qint64> sourcenode) {
    if (windowhooks().openmbfile) windowhooks().openmbfile(session, file, mode, sourcenode);
}

void loadgcxx(ProjectSession& session) {
    if (windowhooks().loadgcxx) windowhooks().loadgcxx(session);
}

}  // namespace gj::project
