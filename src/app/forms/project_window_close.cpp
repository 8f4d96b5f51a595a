#include "app/forms/project_window_close.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "app/app_state.h"
#include "app/bar_model.h"
#include "app/forms/project_window_glue.h"
#include "app/open_project.h"
#include "app/recent_list.h"
#include "app/working_copy.h"
#include "calc/fee_files.h"
#include "calc/fee_tables.h"
#include "calc/forms/fee_file_view.h"
#include "libraries/forms/library_pane.h"
#include "calc/rate_classes.h"
#include "platform/files/program_folder.h"
#include "prices/resource_summary.h"
#include "project/command_hooks.h"
#include "app/forms/fortb.h"
#include "project/info_pages.h"
#include "project/pricing_template.h"
#include "project/project_session.h"
#include "project/unit_load.h"
#include "project/window_slots.h"
#include "reports/forms/report_viewer.h"
#include "reports/report_services.h"
#include "reports/report_tree.h"

namespace gj::app {

using namespace project;

namespace {

// Asks the close question when the subwindow closes; the slot goes once the
// window is gone, since the session is what the window shows.
class CloseFilter : public QObject {
public:
    CloseFilter(QMdiSubWindow* sub, int slot) : QObject(sub), m_slot(slot) {}

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Close) return false;
        auto* sub = qobject_cast<QMdiSubWindow*>(watched);
        ProjectSession* s = project::windowslots().session(m_slot);
        if (!sub || !s) return false;
        project::windowslots().setcurrent(m_slot);
        if (closeproject(*s, closeoptions(asksonclose(sub))) != CloseOutcome::Closed) {
            e->ignore();
            return true;
        }
        // A new project saved on closing has its file now: the recent
        // tools show it.
        refreshrecenttools();
        const int slot = m_slot;
        // A closed subwindow deletes itself (WA_DeleteOnClose); the slot is
        // released after it, so nothing shows a session that has gone.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(sub, &QObject::destroyed, QCoreApplication::instance(), [slot] {
            if (project::windowslots().taken(slot)) project::windowslots().releaseslot(slot);
        });
        return false;
    }

private:
    int m_slot;
};

Fortb* windowfor(ProjectSession& s) { return Fortb::windowof(&s); }

// The text page of upper tab 0 while the edit tool is pressed goes into its
// row before the file is written.
void storeeditingpage(ProjectSession& s) {
    Fortb* w = windowfor(s);
    if (!w || !s.projectdb) return;
    QToolBar* bar = w->abar1(4);
    auto* edit = bar ? bar->findChild<QAction*>(QStringLiteral("butset")) : nullptr;
    auto* box = w->findChild<QTextEdit*>(QStringLiteral("RBox1"));
    if (!edit || !edit->isChecked() || !box) return;
    QTreeWidget* tree = w->tree1(0);
    const QString node = tree && tree->currentItem() ? tree->currentItem()->text(0) : QString();
    if (const auto page = readpage(*s.projectdb, node, s.curunit))
        savedescpage(*s.projectdb, *page, box->toHtml());
}

void rebuildreporttree(ProjectSession& s) {
    Fortb* w = windowfor(s);
    if (!w || !w->tree1(6)) return;
    libraries::LibraryTree model;
    QStandardItem* selected = nullptr;
    reports::loadbb(s, model, &selected);
    libraries::filltree(*w->tree1(6), model, selected);
    // The new tree highlights a report of its own (the pricing mode changed,
    // a scheme came in): on the report tab the viewer shows that one, never
    // the report of the tree before under its name.
    if (w->sstab1(0)->currentIndex() == 6 &&
        reports::loadselected(s, w->report(), 1) == reports::ViewLoad::Nothing)
        w->grprintviewer1()->stop();
}

// The tab, band and report-tool settings of the session, shown again.
void showsettings(ProjectSession& s) {
    Fortb* w = windowfor(s);
    if (!w) return;
    w->applytabsettings();
    project::applyprintbar(*w, reports::syncprintbar(s));
    if (QTabWidget* lower = w->sstab1(1)) {
        const TabStrip& tabs = s.detailtabvisible;
        for (int i = 0; i < lower->count() && i < tabs.captions.size(); ++i)
            if (!tabs.captions[i].isEmpty()) lower->setTabText(i, tabs.captions[i]);
        lower->setProperty("tag", QStringLiteral("1"));
    }
    if (QToolBar* band = w->abar1(1)) {
        const QList<QAction*> tools = band->actions();
        const TabStrip& other = s.othertools;
        for (int i = 0; i < tools.size(); ++i) {
            if (i < other.captions.size() && !other.captions[i].isEmpty())
                tools[i]->setText(other.captions[i]);
            if (i < other.visible.size()) tools[i]->setVisible(other.visible[i]);
        }
    }
    if (QToolBar* reportbar = w->abar1(3))
        for (auto [name, option] : {std::pair{"butline", 0}, std::pair{"butblank", 1}})
            if (auto* a = reportbar->findChild<QAction*>(QString::fromLatin1(name))) {
                a->setCheckable(true);
                a->setChecked(s.optionflags[size_t(option)] != 0);
            }
}

}  // namespace

bool asksonclose(const QMdiSubWindow* sub) {
    // A minimised window, or one behind another, is still the user's: only
    // a window the program hid itself closes without the question.
    return sub && !sub->isHidden();
}

CloseContext closeoptions(bool visible) {
    CloseContext c;
    c.save = Fortb::saveoptions();
    c.visible = visible;
    c.releaseworkingcopy = [](ProjectSession& s) {
        app::markdiscardable(s.workcopypath);
        app::releaseworkingcopy(&s);
    };
    c.status = [](const QString& text) { mainbars().setlabel(QStringLiteral("text"), text); };
    return c;
}

void installwindowclose(QMdiSubWindow* sub, ProjectSession& session) {
    if (!sub) return;
    sub->installEventFilter(new CloseFilter(sub, session.slot()));
}

void installprojectwindowservices() {
    savehooks().storeeditingpage = storeeditingpage;
    savehooks().projectfilechanged = [](ProjectSession& s, const QString& file) {
        app::retargetproject(&s, file);
        app::recordsavedproject(file);
    };

    UnitLoadHooks& h = unitloadhooks();
    h.settabsforrow = [](ProjectSession& s) {
        if (Fortb* w = windowfor(s)) w->settabsforrow();
    };
    h.uppertab = [](ProjectSession& s) {
        Fortb* w = windowfor(s);
        return w && w->sstab1(0) ? w->sstab1(0)->currentIndex() : -1;
    };
    h.loadbb = rebuildreporttree;
    // The summary shows the category selected in the category tree.
    h.rcj = [](ProjectSession& s, int lb) {
        Fortb* w = windowfor(s);
        QTreeWidget* tree = w ? w->tree1(5) : nullptr;
        QTreeWidgetItem* item = tree ? (tree->currentItem() ? tree->currentItem() : tree->topLevelItem(0)) : nullptr;
        std::optional<prices::ResourceNode> shown;
        if (item) {
            QStringList parts;
            for (QTreeWidgetItem* i = item; i; i = i->parent()) parts.prepend(i->text(0));
            shown = prices::ResourceNode{item->text(0), QStringLiteral("\\") + parts.join(QLatin1Char('\\'))};
        }
        prices::rcj(s, lb, shown);
    };
    h.loadview = [](ProjectSession& s) {
        if (Fortb* w = windowfor(s)) reports::loadselected(s, w->report(), 1);
    };
    h.showsettings = showsettings;
    calc::installfeefileviews([](ProjectSession& s) -> QWidget* { return windowfor(s); });
    h.rateclasses = [](ProjectSession& s) {
        QStringList texts;
        if (Fortb* w = windowfor(s))
            for (int n : {1, 4})
                if (auto* combo = w->findChild<QComboBox*>(QStringLiteral("Combo1(%1)").arg(n)))
                    if (!combo->currentText().isEmpty()) texts << combo->currentText();
        return texts;
    };
    templateproductname() = app::appstate().config.productname;
}

}  // namespace gj::app
