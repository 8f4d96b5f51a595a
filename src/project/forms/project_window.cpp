#include "project/forms/project_window.h"

#include <QAction>
#include <QHash>
#include <QPointer>
#include <QToolBar>

namespace gj::project {

namespace {

// The open windows by their session.
QHash<const ProjectSession*, QPointer<ProjectWindow>>& windows() {
    static QHash<const ProjectSession*, QPointer<ProjectWindow>> w;
    return w;
}

}  // namespace

ProjectWindow::ProjectWindow(ProjectSession& session, QWidget* parent) : QWidget(parent), m_registered(&session) {
    windows().insert(&session, this);
}

void ProjectWindow::endwindow() {
    if (m_ended) return;
    m_ended = true;
    emit ending();
}

ProjectWindow::~ProjectWindow() {
    endwindow();
    // A later window of the same session stays registered.
    if (windows().value(m_registered).data() == this || windows().value(m_registered).isNull())
        windows().remove(m_registered);
}

ProjectWindow* ProjectWindow::windowof(const ProjectSession* session) {
    return session ? windows().value(session).data() : nullptr;
}

void applyprintbar(ProjectWindow& window, const ToolStates& states) {
    QToolBar* bar = window.abar1(2);
    if (!bar) return;
    for (const ToolState& t : states)
        if (auto* a = bar->findChild<QAction*>(t.tool)) {
            if (t.caption) a->setText(*t.caption);
            if (t.visible) a->setVisible(*t.visible);
        }
    bar->updateGeometry();
}

}  // namespace gj::project
