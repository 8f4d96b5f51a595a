#include "app/forms/project_window_glue.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include "app/forms/desktop_look.h"
#include "calc/fee_files.h"
#include "calc/forms/fee_file_view.h"
#include "app/forms/main_window.h"
#include "app/app_state.h"
#include "app/open_project.h"
#include "libraries/forms/library_pane.h"
#include "app/startup_hooks.h"
#include "app/forms/fortb.h"
#include "project/forms/info_page_view.h"
#include "app/forms/project_window_close.h"
#include "project/project_save.h"
#include "project/project_session.h"
#include "project/window_slots.h"

namespace gj::app {
namespace {

void settext(QObject* o, const QString& text) {
    if (auto* c = qobject_cast<QComboBox*>(o)) {
        if (c->isEditable())
            c->setEditText(text);
        else
            c->setCurrentText(text);
    } else if (auto* e = qobject_cast<QLineEdit*>(o)) {
        e->setText(text);
    } else if (auto* t = qobject_cast<QTextEdit*>(o)) {
        t->setPlainText(text);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(o)) {
        p->setPlainText(text);
    }
}

void setcaption(QObject* o, const QString& caption) {
    if (auto* l = qobject_cast<QLabel*>(o))
        l->setText(caption);
    else if (auto* b = qobject_cast<QAbstractButton*>(o))
        b->setText(caption);
    else if (auto* a = qobject_cast<QAction*>(o))
        a->setText(caption);
}

// The main window in front of the program's other windows (the tool window
// a command came from, maximised over it), and the project window in front
// of its siblings, restored when it was minimised.
void bringforward(MainWindow* mw, QMdiSubWindow* sub) {
    if (mw->isMinimized()) mw->setWindowState(mw->windowState() & ~Qt::WindowMinimized);
    mw->show();
    mw->raise();
    mw->activateWindow();
    if (sub->isHidden()) sub->show();
    if (sub->isMinimized()) sub->showNormal();
    mw->mdiArea()->setActiveSubWindow(sub);
}

}  // namespace

void applycontrolstates(QWidget& window, const project::ControlStates& controls) {
    for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
        QObject* o = window.findChild<QObject*>(it.key());
        if (!o) continue;  // a control this window does not have
        const project::ControlState& c = it.value();
        if (c.items)
            if (auto* combo = qobject_cast<QComboBox*>(o)) {
                const QString text = combo->currentText();
                combo->clear();
                combo->addItems(*c.items);
                if (combo->isEditable())
                    combo->setEditText(text);
                else
                    combo->setCurrentText(text);
            }
        if (c.text) settext(o, *c.text);
        if (c.caption) setcaption(o, *c.caption);
        if (c.tag) o->setProperty("tag", *c.tag);
        if (c.tooltip) {
            if (auto* w = qobject_cast<QWidget*>(o)) w->setToolTip(*c.tooltip);
        }
        if (c.checked) {
            if (auto* b = qobject_cast<QAbstractButton*>(o)) {
                b->setCheckable(true);
                b->setChecked(*c.checked);
            } else if (auto* a = qobject_cast<QAction*>(o)) {
                a->setCheckable(true);
                a->setChecked(*c.checked);
            }
        }
        if (c.visible) {
            if (auto* w = qobject_cast<QWidget*>(o))
                w->setVisible(*c.visible);
            else if (auto* a = qobject_cast<QAction*>(o))
                a->setVisible(*c.visible);
        }
    }
}

void installprojectwindowglue(MainWindow& main) {
    QPointer<MainWindow> mw(&main);
    openprojecthooks().showwindow = [mw](project::ProjectSession& session, project::OpenResult& result) {
        if (!mw) return;
        auto* window = new app::Fortb(session);
        app::installprojectwindowservices();
        project::ControlStates controls = result.controls;
        for (const project::ToolState& t : result.printbar) {
            controls[t.tool].visible = t.visible;
            controls[t.tool].caption = t.caption;
        }
        if (!result.subitemfeefiles.isEmpty())
            controls[QStringLiteral("ImageCombo1(0)")].items = result.subitemfeefiles;
        if (!result.butbl.isEmpty()) controls[QStringLiteral("butbl")].items = result.butbl;
        applycontrolstates(*window, controls);
        // The fee-file lists were read while the project opened, before
        // its window was there to show them.
        if (session.projectdb && session.projectdb->isOpen() && session.curunit)
            calc::showfeefilelists(window, calc::feefilelists(*session.projectdb, *session.curunit));
        const std::pair<int, const std::unique_ptr<libraries::LibraryTree>*> trees[] = {
            {0, &result.pagetree}, {5, &result.resourcetree}, {6, &result.reporttree}};
        const QStandardItem* selected[] = {result.pageselected, result.resourceselected,
                                           result.reportselected};
        for (int i = 0; i < 3; ++i)
            if (*trees[i].second && window->tree1(trees[i].first))
                libraries::filltree(*window->tree1(trees[i].first), **trees[i].second, selected[i]);
        // The library pane: every library of the window in its tree.
        libraries::showlibrarytrees(*window);
        if (result.lowertab0caption && window->sstab1(1))
            window->sstab1(1)->setTabText(0, *result.lowertab0caption);
        if (window->sstab1(1)) window->sstab1(1)->setProperty("tag", result.lowertabstag);
        window->applytabsettings();
        window->syncunittree();

        QMdiSubWindow* sub = mw->mdiArea()->addSubWindow(window);
        sub->setProperty("slot", session.slot());
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(session.projectpath);
        sub->setWindowIcon(programicon());
        app::installwindowclose(sub, session);
        sub->showMaximized();
        bringforward(mw, sub);
        // The window opens as a person finds it after a switch to its upper
        // tab: the page of the highlighted node, the tab's tools, the
        // summary of the selected resource category.
        project::showresourcecategory(*window);
        window->switchuppertab(window->sstab1(0)->currentIndex());
    };
    openprojecthooks().activatewindow = [mw](int slot) {
        if (!mw) return;
        for (QMdiSubWindow* sub : mw->mdiArea()->subWindowList())
            if (const QVariant v = sub->property("slot"); v.isValid() && v.toInt() == slot) {
                bringforward(mw, sub);
                return;
            }
    };
    // The program's close asks each window its save question; a window the
    // user keeps (Cancel, or a save that failed) keeps its slot and copy.
    startuphooks().unloadprojectwindow = [mw](int slot) {
        project::WindowSlots& windows = windowslots();
        project::ProjectSession* session = windows.session(slot);
        if (!session) return;
        QMdiSubWindow* sub = nullptr;
        if (mw)
            for (QMdiSubWindow* s : mw->mdiArea()->subWindowList())
                if (const QVariant v = s->property("slot"); v.isValid() && v.toInt() == slot) sub = s;
        project::CloseContext ctx = app::closeoptions(app::asksonclose(sub));
        ctx.programending = true;
        if (project::closeproject(*session, ctx) != project::CloseOutcome::Closed) return;
        delete sub;  // the window goes before the session it shows
        windows.releaseslot(slot);
    };
}

}  // namespace gj::app
