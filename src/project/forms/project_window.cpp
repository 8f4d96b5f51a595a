/*
 * Keeps the register that leads from a session to its open window, raises the ending signal once,
 * and applies tool states to the upper tabs.
 */
#include "project/forms/project_window.h"

#include <QHash>
#include <QPointer>
#include <QTabWidget>

namespace gj::project {

namespace {

// The open windows by their session.
QHash<const ProjectSession*, QPointer<ProjectWindow>>& windows() {
    static QHash<const ProjectSession*, QPointer<ProjectWindow>> w;
    return w;
}

}  // namespace

ProjectWindow::ProjectWindow(ProjectSession& session, QWidget* parent) : QWidget(parent), m_registered(&session) {
    // A second window for the same session replaces the first entry, so windowof returns the
    // newest.
    windows().insert(&session, this);
}

void ProjectWindow::endwindow() {
    if (m_ended) return;
    // Set before the signal goes out, so a handler that leads back here does not raise it again.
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
    QTabWidget* tabs = window.sstab1(0);
    if (!tabs) return;
    const QString suffix = QStringLiteral("but");
    for (const ToolState& t : states) {
        bool numbered = false;
        // "3but" gives tab 3. Names without the suffix, without a number before it, or with a
        // number beyond the tabs are skipped.
        const int n = t.tool.endsWith(suffix) ? t.tool.chopped(suffix.size()).toInt(&numbered) : -1;
        if (!numbered || n < 0 || n >= tabs->count()) continue;
        if (t.caption && !t.caption->isEmpty()) tabs->setTabText(n, *t.caption);
        if (t.visible) tabs->setTabVisible(n, *t.visible);
    }
}

}  // namespace gj::project
