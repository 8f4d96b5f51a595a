#include "sheet/forms/grid_events.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include "calc/fee_display.h"
#include "calc/fee_tables.h"
#include "conversions/panel_buttons.h"
#include "conversions/forms/frmzlje.h"
#include "libraries/command_hooks.h"
#include "libraries/library_browse.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_view.h"
#include "prices/command_hooks.h"
#include "prices/forms/frmdjjs.h"
#include "project/forms/project_window.h"
#include "project/project_session.h"
#include "sheet/bill_features.h"
#include "sheet/command_hooks.h"
#include "sheet/library_trees.h"
#include "sheet/lower_tab_view.h"
#include "sheet/grid_events.h"
#include "sheet/sheet_services.h"
#include "tools/command_hooks.h"

namespace gj::sheet {

namespace {

void opendialog(project::ProjectWindow& w, const GridEventResult& r) {
    project::ProjectSession& s = w.session();
    switch (r.dialog) {
    case GridDialog::None:
        break;
    case GridDialog::MaterialPriceFormula:
        prices::showfrmdjjs(s, w.window());
        break;
    case GridDialog::ReplaceResource:
        if (const auto& press = prices::commandhooks().command1) press(2);
        break;
    case GridDialog::RateChoice:
        if (const auto& frmfl = libraries::commandhooks().frmfl) frmfl(r.dialogcaption);
        break;
    case GridDialog::MacroVariables:
        if (const auto& frmgcbl = libraries::commandhooks().frmgcbl) frmgcbl();
        break;
    case GridDialog::DesignFees:
        if (const auto& frmsjf = tools::commandhooks().frmsjf) frmsjf();
        break;
    case GridDialog::ProvisionalSums:
        conversions::showfrmzlje(s, r.dialogcaption, r.dialogkey, w.window());
        break;
    }
}

// The library tree of the browser in use.
void focuslibrarytree(project::ProjectWindow& w) {
    project::ProjectSession& s = w.session();
    for (int n = 0; n < 9; ++n) {
        if (libraries::browserkindoftree(n) != s.browserkind) continue;
        if (QTreeWidget* tree = w.tree1(n); tree && tree->isVisible()) {
            tree->setFocus();
            return;
        }
    }
    if (auto* stack = w.findChild<QStackedWidget*>(QStringLiteral("librarytrees")))
        if (QWidget* current = stack->currentWidget()) current->setFocus();
}

QTextEdit* billtextbox(project::ProjectWindow& w, int i) {
    return w.findChild<QTextEdit*>(QStringLiteral("Text1(%1)").arg(i));
}

// The bill texts written into the bill they show; both boxes then show the
// saved colour.
void savebilltexts(project::ProjectWindow& w) {
    QTextEdit* work = billtextbox(w, 1);
    QTextEdit* features = billtextbox(w, 2);
    if (!work || !features) return;
    project::ProjectSession& s = w.session();
    LowerTabView& v = s.lowertabs;
    v.worktext = work->toPlainText();
    v.featuretext = features->toPlainText();
    for (QTextEdit* box : {work, features}) box->setProperty("tag", box->toPlainText());
    conversions::cmdqd(s, 9);
}

// Focus and keys of the bill text boxes, Enter in the search box. The
// filter ends with its window: once the window starts to go, the boxes'
// last events (a focus leaving a box that is being destroyed) find no
// window, and nothing is saved for a window that is no longer there.
class PanelFilter : public QObject {
public:
    PanelFilter(project::ProjectWindow& w) : QObject(&w), m_window(&w) {
        connect(&w, &project::ProjectWindow::ending, this, [this] { m_window = nullptr; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_window) return false;
        project::ProjectWindow& w = *m_window;
        if (auto* box = qobject_cast<QTextEdit*>(watched)) {
            // Text1(1) and Text1(2) hold the bill's texts; a key in any
            // Text1 box marks them typed into.
            const bool billtext = box->objectName() != QStringLiteral("Text1(0)");
            switch (billtext ? event->type() : QEvent::KeyRelease) {
            case QEvent::FocusIn:
                box->setProperty("tag", box->toPlainText());
                break;
            case QEvent::FocusOut:
                // A box whose top-level window is already hidden loses the
                // focus because that window is going: nothing is saved then.
                if (!box->window()->isHidden() && box->toPlainText() != box->property("tag").toString())
                    savebilltexts(w);
                break;
            case QEvent::KeyRelease:
                if (event->type() == QEvent::KeyRelease) w.session().gridevents.billtextdirty = -1;
                break;
            default:
                break;
            }
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (auto* find = w.findChild<QAbstractButton*>(QStringLiteral("Command1(19)"))) find->click();
                return true;
            }
        }
        return false;
    }

private:
    project::ProjectWindow* m_window = nullptr;
};

// The status text a click on the grid last put on the band, and whether its
// renewal after a change of cells waits for the event loop.
const char* const kSumStatus = "gj_sumstatus";
const char* const kSumPending = "gj_sumpending";

// The band tells the rows, the cursor and the selection's sum of `g`, and
// follows that grid from now on.
void showgridstatus(project::ProjectWindow& w, grid::GridData& g) {
    const QString status = selectionstatus(g);
    g.setProperty(kSumStatus, status);
    w.setstatustext(status);
}

// Whether the band shows what it last said of one of the window's grids.
bool bandshowsagrid(project::ProjectWindow& w) {
    const QString band = w.statustext();
    if (band.isEmpty()) return false;
    for (int n = 0; n < 20; ++n)
        if (grid::GridView* v = w.mstj(n); v && v->grid() && v->grid()->property(kSumStatus).toString() == band)
            return true;
    return false;
}

// After a tab switch the band tells of the grid the tab shows; a tab
// without a grid takes the grid's figures off the band (other messages,
// such as a report's, stay).
void showpagestatus(project::ProjectWindow& w, QWidget* page) {
    if (!page) return;
    for (int n = 0; n < 20; ++n) {
        grid::GridView* v = w.mstj(n);
        if (v && v->grid() && page->isAncestorOf(v) && v->isVisibleTo(page)) {
            showgridstatus(w, *v->grid());
            return;
        }
    }
    if (bandshowsagrid(w)) w.setstatustext(QString());
}

void wiregrid(project::ProjectWindow& w, int n) {
    grid::GridView* view = w.mstj(n);
    if (!view) return;
    grid::GridData* g = view->grid();
    QPointer<project::ProjectWindow> pw(&w);
    project::ProjectSession* s = &w.session();
    QObject::connect(g, &grid::GridData::keyDown, &w, [pw, s, n](int key, Qt::KeyboardModifiers mods, bool& handled) {
        if (!pw) return;
        const bool ctrl = mods.testFlag(Qt::ControlModifier);
        const QString clip = ctrl && key == Qt::Key_V ? QGuiApplication::clipboard()->text() : QString();
        const GridEventResult r = keydown(*s, n, key, ctrl, clip);
        handled = r.handled;
        applygridresult(*pw, n, r);
    });
    QObject::connect(g, &grid::GridData::mouseUp, &w, [pw, s, n, g](int row, int col, Qt::MouseButton button) {
        if (!pw) return;
        const GridEventResult r = mouseup(*s, n, int(button), row, col);
        applygridresult(*pw, n, r);
        if (r.status) g->setProperty(kSumStatus, *r.status);
    });
    // While the band shows this grid's sum, an edit of its cells (a typed
    // price, the roll-up after it) brings the sum up to date at once: once
    // per turn of the event loop, however many cells changed. So do rows
    // added, taken away, hidden or folded, and the grid filled anew: the
    // band counts the rows shown (a page emptied says 共0行).
    const auto renew = [pw, g] {
        if (!pw || g->property(kSumPending).toBool() || g->property(kSumStatus).toString().isEmpty()) return;
        g->setProperty(kSumPending, true);
        QTimer::singleShot(0, pw, [pw, g] {
            g->setProperty(kSumPending, false);
            const QString shown = g->property(kSumStatus).toString();
            if (!pw || shown.isEmpty() || pw->statustext() != shown) return;
            const QString now = selectionstatus(*g);
            g->setProperty(kSumStatus, now);
            if (now != shown) pw->setstatustext(now);
        });
    };
    QObject::connect(g, &grid::GridData::cellsChanged, &w, renew);
    QObject::connect(g, &grid::GridData::rowsInserted, &w, renew);
    QObject::connect(g, &grid::GridData::rowsRemoved, &w, renew);
    QObject::connect(g, &grid::GridData::resetDone, &w, renew);
    QObject::connect(g, &grid::GridData::rowLayoutChanged, &w, renew);
    QObject::connect(g, &grid::GridData::outlineChanged, &w, renew);
    // A move of the cursor (keys, a click, a command) in the grid the band
    // tells of, or in the grid holding the keyboard, is told at once.
    QObject::connect(g, &grid::GridData::currentCellChanged, &w, [pw, g, view = QPointer<grid::GridView>(view)] {
        if (!pw) return;
        const bool followed = !g->property(kSumStatus).toString().isEmpty() &&
                              pw->statustext() == g->property(kSumStatus).toString();
        const QWidget* focus = QApplication::focusWidget();
        const bool focused = view && focus && (focus == view || view->isAncestorOf(focus));
        if (followed || focused) showgridstatus(*pw, *g);
    });
    QObject::connect(g, &grid::GridData::doubleClicked, &w, [pw, s, n](int row, int col) {
        if (pw) applygridresult(*pw, n, doubleclick(*s, n, row, col));
    });
    QObject::connect(g, &grid::GridData::cellButtonClicked, &w, [pw, s, n](int row, int col) {
        if (pw) applygridresult(*pw, n, cellbutton(*s, n, row, col));
    });
    QObject::connect(g, &grid::GridData::columnResized, &w, [s, n](int col) { columnresized(*s, n, col); });
}

// The band beside grid 11: its tools (feetable1…6, in feetablekind order)
// choose the fee table shown, one checked at a time. Going from the day-work
// table to the other-items table recalculates the other items first, as they
// take the day-work total.
void wirefeetableband(project::ProjectWindow& w) {
    QToolBar* band = w.abar1(1);
    if (!band) return;
    project::ProjectSession* s = &w.session();
    for (int kind = 1; kind <= 6; ++kind) {
        QAction* tool = band->findChild<QAction*>(QStringLiteral("feetable%1").arg(kind));
        if (!tool) continue;
        QObject::connect(tool, &QAction::triggered, band, [band, s, tool, kind] {
            for (QAction* a : band->actions()) a->setChecked(a == tool);
            const int previous = s->feetablekind;
            s->feetablekind = kind;
            const QString table = calc::feetablename(kind);
            if (previous == 4 && kind == 3) calc::jfjs(*s, table, {}, 0);
            calc::xscsb(*s, table);
        });
    }
}

void wirepanel(project::ProjectWindow& w) {
    QPointer<project::ProjectWindow> pw(&w);
    project::ProjectSession* s = &w.session();
    auto* filter = new PanelFilter(w);
    if (auto* search = w.findChild<QComboBox*>(QStringLiteral("Combo2"))) {
        search->installEventFilter(filter);
        if (search->lineEdit()) search->lineEdit()->installEventFilter(filter);
    }
    for (int i : {0, 1, 2})
        if (QTextEdit* box = billtextbox(w, i)) box->installEventFilter(filter);
    if (auto* save = w.findChild<QAbstractButton*>(QStringLiteral("cmdqd(9)")))
        QObject::connect(save, &QAbstractButton::clicked, &w, [pw] {
            if (pw) savebilltexts(*pw);
        });
    for (int i = 0; i < 4; ++i)
        if (auto* option = w.findChild<QAbstractButton*>(QStringLiteral("Option1(%1)").arg(i)))
            QObject::connect(option, &QAbstractButton::clicked, &w, [s, i] { shownotes(*s, i); });
    for (int i : {0, 4})
        if (auto* tick = w.findChild<QCheckBox*>(QStringLiteral("Check1(%1)").arg(i)))
            QObject::connect(tick, &QCheckBox::toggled, &w, [pw, s, i](bool on) {
                if (pw) applygridresult(*pw, 4, compositiontick(*s, i, on));
            });
    if (auto* market = w.findChild<QCheckBox*>(QStringLiteral("Check1(2)")))
        QObject::connect(market, &QCheckBox::toggled, &w, [pw, s](bool on) {
            s->gridevents.atmarketprice = on;
            if (pw && s->gridevents.showcomposition) applygridresult(*pw, 4, compositiontick(*s, 0, true));
        });
}

}  // namespace

// A double-click on the library trees 1 (bills), 4 (main materials) and 7
// (project list): the sheet takes the node's item, a workbook opens.
static void wirelibrarytrees(project::ProjectWindow& w) {
    QPointer<project::ProjectWindow> pw(&w);
    for (const int n : {1, 4, 7}) {
        QTreeWidget* tree = w.tree1(n);
        if (!tree) continue;
        QObject::connect(tree, &QTreeWidget::itemDoubleClicked, &w, [pw, n](QTreeWidgetItem* item, int) {
            if (!pw || !item) return;
            const TreeDoubleClick r = treedoubleclick(
                pw->session(), n,
                {item->data(0, Qt::UserRole).toString(), item->text(0), item->childCount() > 0});
            if (r.workbook) QDesktopServices::openUrl(QUrl::fromLocalFile(*r.workbook));
            if (r.insertion.refreshtabs) pw->settabsforrow();
            if (r.selectkey.isEmpty()) return;
            QTreeWidget* t = pw->tree1(n);
            for (QTreeWidgetItemIterator it(t); *it; ++it)
                if ((*it)->data(0, Qt::UserRole).toString() == r.selectkey) {
                    t->setCurrentItem(*it);
                    break;
                }
        });
    }
}

void applygridresult(project::ProjectWindow& w, int grid, const GridEventResult& r) {
    Q_UNUSED(grid);
    project::ProjectSession& s = w.session();
    // The add/replace switch follows the window's mode (a library item on
    // the first item row switches to add).
    if (auto* add = w.findChild<QRadioButton*>(QStringLiteral("Opttz(2)")); add && add->isChecked() == s.window.replacemode)
        add->setChecked(!s.window.replacemode);
    if (auto* replace = w.findChild<QRadioButton*>(QStringLiteral("Opttz(3)")))
        replace->setChecked(s.window.replacemode);
    if (r.undoenabled) w.setcommandenabled(QStringLiteral("miEundo"), *r.undoenabled);
    if (r.pasteenabled) w.setcommandenabled(QStringLiteral("miEPaste"), *r.pasteenabled);
    if (r.status) w.setstatustext(*r.status);
    if (r.clipboard) QGuiApplication::clipboard()->setText(*r.clipboard);
    if (r.uppertab >= 0) w.switchuppertab(r.uppertab);
    if (r.lowertab >= 0) w.sstab1(1)->setCurrentIndex(r.lowertab);
    if (r.compositionmaterial) selectcompositionline(s, *r.compositionmaterial);
    if (r.refreshtabs) w.settabsforrow();
    if (r.resourcetotals)
        if (auto* label = w.findChild<QLabel*>(QStringLiteral("resourcetotals"))) label->setText(*r.resourcetotals);
    if (r.focuslibrarytree) focuslibrarytree(w);
    if (r.popupmenu) w.popupband(QStringLiteral("popEdit"));
    opendialog(w, r);
}

void installgridevents(project::ProjectWindow& w) {
    QPointer<project::ProjectWindow> pw(&w);
    w.session().gridevents.apply = [pw](int grid, const GridEventResult& r) {
        if (pw) applygridresult(*pw, grid, r);
    };
    for (int n = 0; n < 20; ++n) wiregrid(w, n);
    // The band follows the tab shown: the upper tabs however they switch,
    // the lower ones when the user clicks one (the program switches them
    // itself as the sheet's cursor moves, while the band tells of the sheet).
    if (QTabWidget* upper = w.sstab1(0))
        QObject::connect(upper, &QTabWidget::currentChanged, &w, [pw, upper] {
            if (pw) showpagestatus(*pw, upper->currentWidget());
        });
    if (QTabWidget* lower = w.sstab1(1))
        QObject::connect(lower->tabBar(), &QTabBar::tabBarClicked, &w, [pw, lower] {
            // The click switches the tab after this signal.
            QTimer::singleShot(0, pw, [pw, lower] {
                if (pw) showpagestatus(*pw, lower->currentWidget());
            });
        });
    wirepanel(w);
    wirefeetableband(w);
    wirelibrarytrees(w);
}

}  // namespace gj::sheet
