/*
 * Fills the library command hooks with functions that create their window when it is first needed
 * and reuse it afterwards. The windows are held in file-wide QPointers, which turn null when a
 * closed window is deleted, so the next hook call builds a new one. The hooks hold their own copy
 * of the services, which need not outlive the installing call.
 */
#include "libraries/forms/maintenance_windows.h"

#include "libraries/command_hooks.h"
#include "libraries/forms/frmqdk.h"
#include "libraries/forms/frmsjwh.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <array>

namespace gj::libraries {

namespace {

QPointer<Frmqdk> g_billwindow;
std::array<QPointer<Frmsjwh>, 6> g_datawindows;

void showinarea(const QPointer<QMdiArea>& area, QWidget* w) {
    if (!area) {
        w->showMaximized();
        return;
    }
    // A widget already in the area has a subwindow around it; that one is reused, and a new one is
    // added just when none is found.
    QMdiSubWindow* sub = nullptr;
    for (QMdiSubWindow* s : area->subWindowList())
        if (s->widget() == w) sub = s;
    if (!sub) {
        sub = area->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
    }
    sub->showMaximized();
    area->setActiveSubWindow(sub);
}

Frmqdk* billwindow(const MaintenanceWindowServices& s) {
    if (!g_billwindow) {
        g_billwindow = new Frmqdk;
        g_billwindow->setAttribute(Qt::WA_DeleteOnClose);
        g_billwindow->activated = s.billwindowtarget;
    }
    return g_billwindow;
}

}  // namespace

Frmqdk* billlibrarywindow() { return g_billwindow; }

Frmsjwh* datamaintenancewindow(int kind) {
    return kind >= 0 && kind < 6 ? g_datawindows[std::size_t(kind)].data() : nullptr;
}

void installmaintenancewindows(const MaintenanceWindowServices& services) {
    CommandHooks& h = commandhooks();
    // A window that does not exist counts as empty, and asking does not create it.
    h.frmqdk.chaptersempty = [] { return !g_billwindow || g_billwindow->engine().tree1().rowCount() == 0; };
    h.frmqdk.dkdek = [services](const QString& bill, const QString& quota) {
        billwindow(services)->dkdek(bill, quota);
    };
    h.frmqdk.show = [services] { showinarea(services.area, billwindow(services)); };
    h.frmsjwh = [services](int id, const QString& file, const QString& caption) {
        if (id < 0 || id > 5) return;
        QPointer<Frmsjwh>& w = g_datawindows[std::size_t(id)];
        if (!w) {
            w = new Frmsjwh(id);
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->askname = services.askname;
        }
        // Runs for a reused window too, so a second call with the same id switches that window to
        // the new file.
        w->loaddek(file);
        w->setWindowTitle(caption);
        showinarea(services.area, w);
    };
}

}  // namespace gj::libraries
