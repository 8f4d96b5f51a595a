/*
 * Shows two project files side by side and lets the user compare them tab by tab. The Comparer
 * holds the files, the grids' data and the current tab; the window passes clicks to it and then
 * reads back paths, units, captions and tab. Side 0 is the left half and side 1 the right, for
 * paths, unit lists and upper grids alike. No layout object is used: arrange() places the widgets
 * by hand and has to run after whatever changes the size or the set of visible grids.
 */
#include "tools/forms/frmvs.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QStyleOptionViewItem>
#include <QAbstractItemDelegate>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include "platform/common/shared_procedures.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_view.h"
#include "tools/command_hooks.h"
#include "tools/comparer/comparer.h"

namespace gj::tools {

// Makes a window of its own even when it has a parent, and one that deletes itself on closing, so
// it must be created with new.
Frmvs::Frmvs(QWidget* parent) : QWidget(parent, Qt::Window), m_comparer(std::make_unique<Comparer>()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("文件审核比较器"));
    // The callback lets the Comparer bring the buttons into line when it changes the tab itself.
    // It holds this window's address, which is sound because the window owns the Comparer.
    m_comparer->tabshown = [this] { showcurrenttab(); };
    m_tools = new QToolBar(this);
    m_tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolactions[0] = m_tools->addAction(QStringLiteral("分析对比"));
    // The object name is the command handed to toolclick(), so it must not be changed on its own.
    m_toolactions[0]->setObjectName(QStringLiteral("but1"));
    m_toolactions[0]->setToolTip(QStringLiteral("开始当前表格进行分析比较"));
    m_toolactions[1] = m_tools->addAction(QStringLiteral("分析报告"));
    m_toolactions[1]->setObjectName(QStringLiteral("but2"));
    m_toolactions[1]->setToolTip(QStringLiteral("汇总分析整个工程,并生成EXCEL结果"));
    for (QAction* a : m_toolactions)
        connect(a, &QAction::triggered, this, [this, a] {
            m_comparer->toolclick(a->objectName());
            // The report leaves the grids on the last tab it compared: the
            // tab bar shows that tab as the current one.
            showcurrenttab();
        });

    m_tabs = new QToolBar(this);
    m_tabs->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Tabs count from 1, so entry 0 of m_tabactions stays null. Their names repeat those of the
    // tools (but1, but2), but tool() searches the tools only.
    for (int k = 1; k <= kComparerTabs; ++k) {
        QAction* a = m_tabs->addAction(m_comparer->tabcaption(k));
        a->setObjectName(QStringLiteral("but%1").arg(k));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, k] { tabclicked(k); });
        m_tabactions[size_t(k)] = a;
    }
    m_tabactions[1]->setChecked(true);

    for (int i = 0; i < 2; ++i) {
        m_browse[size_t(i)] = new QPushButton(QStringLiteral("浏览"), this);
        m_paths[size_t(i)] = new QLineEdit(this);
        // A path changes only through loadfile(), so the box cannot show a file that was not
        // loaded.
        m_paths[size_t(i)]->setReadOnly(true);
        m_units[size_t(i)] = new QComboBox(this);
        connect(m_browse[size_t(i)], &QPushButton::clicked, this, [this, i] { browse(i); });
        connect(m_units[size_t(i)], &QComboBox::activated, this, [this, i] { unitclicked(i); });
    }
    for (int i = 0; i < 4; ++i) {
        m_views[size_t(i)] = new grid::GridView(&m_comparer->mstj(i), this);
        // A grid filled anew fits its codes once the filling is done.
        const auto refit = [this] {
            // Merges a burst of signals: a reset followed by 200 row insertions starts one timer
            // and gives one fit. The timer fires when control is back in the event loop, after the
            // filling.
            if (m_fitpending) return;
            m_fitpending = true;
            QTimer::singleShot(0, this, [this] {
                m_fitpending = false;
                fitcodecolumns();
            });
        };
        connect(&m_comparer->mstj(i), &grid::GridData::resetDone, this, refit);
        connect(&m_comparer->mstj(i), &grid::GridData::rowsInserted, this, refit);
        // Only the upper grids report a change of row, and moving along the same row is ignored.
        if (i < 2)
            connect(&m_comparer->mstj(i), &grid::GridData::currentCellChanged, this,
                    [this, i](int row, int, int oldrow, int) {
                        if (row != oldrow) m_comparer->rowchanged(i);
                    });
    }
    resize(1000, 700);
}

Frmvs::~Frmvs() = default;

QAction* Frmvs::tool(const QString& name) const {
    for (QAction* a : m_toolactions)
        if (a->objectName() == name) return a;
    return nullptr;
}

// Gives null for a number outside 1 to kComparerTabs, so 0 never returns the empty first entry.
QAction* Frmvs::tabtool(int tab) const {
    return tab >= 1 && tab <= kComparerTabs ? m_tabactions[size_t(tab)] : nullptr;
}

// Refills one side's unit list and path from the Comparer. Filling the list does not emit
// activated, so chooseunit() is not called by it.
void Frmvs::showunits(int index) {
    QComboBox* box = m_units[size_t(index)];
    box->clear();
    box->addItems(m_comparer->unitlist(index));
    m_paths[size_t(index)]->setText(m_comparer->sidepath(index));
}

void Frmvs::showtabs() {
    for (int k = 1; k <= kComparerTabs; ++k) {
        m_tabactions[size_t(k)]->setText(m_comparer->tabcaption(k));
        m_tabactions[size_t(k)]->setVisible(m_comparer->tabvisible(k));
    }
}

void Frmvs::loadfile(int index, const QString& file) {
    m_comparer->loadfile(index, file);
    // The Comparer's path tells whether the file was taken. If it is a different one, the lists,
    // tabs and layout are left as they were.
    if (m_comparer->sidepath(index) != file) return;
    showunits(index);
    // Captions and visibility of the tabs are renewed for the left file only; loading the right
    // one leaves them alone.
    if (index == 0) showtabs();
    arrange();
}

// Widens the code columns of all four grids to their longest visible entry and never narrows them,
// so a wider setting survives.
void Frmvs::fitcodecolumns() {
    for (grid::GridView* view : m_views) {
        grid::GridData* g = view->grid();
        if (!g || g->fixedRows() < 1) continue;
        // The width each cell asks of its delegate: its text, its margins
        // and, in the outline column, the indent and the +/- box.
        QStyleOptionViewItem option;
        option.font = view->font();
        option.fontMetrics = QFontMetrics(view->font());
        for (int c = 0; c < g->colCount(); ++c) {
            if (g->isColHidden(c)) continue;
            // Joins the last heading row with the first one, so a code column is recognised in a
            // two-row heading too. With a single heading row the same text is just taken twice.
            const QString caption = g->text(g->fixedRows() - 1, c) + g->text(0, c);
            if (!caption.contains(QStringLiteral("编号")) && !caption.contains(QStringLiteral("编码"))) continue;
            int widest = 0;
            for (int r = g->fixedRows(); r < g->rowCount(); ++r) {
                if (g->isRowHidden(r) || g->text(r, c).isEmpty()) continue;
                const QModelIndex index = view->cellIndex(r, c);
                widest = qMax(widest, view->itemDelegateForIndex(index)->sizeHint(option, index).width());
            }
            // A negative width means none is set, so the view's actual width is used. At 15 twips
            // a pixel, a 100-pixel code needs 1500 twips: a column of 1200 grows to 1500, one of
            // 1800 stays.
            const int now = g->colWidthTwips(c) < 0 ? grid::pixelsToTwips(view->columnWidth(c)) : g->colWidthTwips(c);
            const int twips = grid::pixelsToTwips(widest);
            if (widest > 0 && twips > now) g->setColWidthTwips(c, twips);
        }
    }
}

void Frmvs::browse(int index) {
    // Either side starts where the program keeps the user's projects.
    const QString folder = QDir(files::ProgramFolder::home()).filePath(QStringLiteral("我的工程文件"));
    const QString file = common::filedialog({}, 1, folder, QStringLiteral("打开工程文件"),
                                            QStringLiteral("造价文件|*.vxqd|"), QStringLiteral("vxqd"),
                                            QStringLiteral("vxqd"));
    // An empty name means the dialog was cancelled, and the side keeps its present file.
    if (!file.isEmpty()) loadfile(index, file);
}

void Frmvs::unitclicked(int index) { m_comparer->chooseunit(index, m_units[size_t(index)]->currentText()); }

// The buttons are set from curtab() after the choice, not from the click. Clicking the current tab
// would otherwise uncheck it, as the buttons are checkable and in no group.
void Frmvs::tabclicked(int tab) {
    m_comparer->choosetab(tab);
    showcurrenttab();
}

void Frmvs::showcurrenttab() {
    for (int k = 1; k <= kComparerTabs; ++k) m_tabactions[size_t(k)]->setChecked(k == m_comparer->curtab());
    arrange();
}

// Stacks tools, file line, upper grids, lower grids and tab bar from top to bottom. The right half
// takes the odd pixel: a width of 1001 gives 500 and 501.
void Frmvs::arrange() {
    const int w = width();
    const int h = height();
    m_tools->setGeometry(0, 0, w, m_tools->sizeHint().height());
    const int tabh = m_tabs->sizeHint().height();
    m_tabs->setGeometry(0, h - tabh, w, tabh);
    const bool lower = m_comparer->lowergridsshown();
    const int lh = lower ? m_lowerheight : 0;
    // Uses the height just given to the tool bar, so the bar has to be placed first.
    const int top = m_tools->height() + 4;
    const int rowh = m_browse[0]->sizeHint().height();
    const int half = w / 2;
    const int boxw = 160;
    const int btnw = m_browse[0]->sizeHint().width();
    // Top line: browse, path, unit box per side, each side half the width.
    for (int i = 0; i < 2; ++i) {
        const int x0 = i == 0 ? 0 : half;
        const int x1 = i == 0 ? half : w;
        m_browse[size_t(i)]->setGeometry(x0, top, btnw, rowh);
        m_paths[size_t(i)]->setGeometry(x0 + btnw, top, qMax(0, x1 - x0 - btnw - boxw), rowh);
        m_units[size_t(i)]->setGeometry(x1 - boxw, top, boxw, rowh);
    }
    const int gridtop = top + rowh + 4;
    // The upper grids get what the rest leaves. With height 700, tab bar 26, gridtop 58 and lower
    // grids of 150 that is 466, or 616 without them. A window too low gives 0, not a negative
    // height.
    const int gridh = qMax(0, h - tabh - lh - gridtop);
    m_views[0]->setGeometry(0, gridtop, half, gridh);
    m_views[1]->setGeometry(half, gridtop, w - half, gridh);
    m_views[2]->setGeometry(0, gridtop + gridh, half, lh);
    m_views[3]->setGeometry(half, gridtop + gridh, w - half, lh);
    m_views[2]->setVisible(lower);
    m_views[3]->setVisible(lower);
}

void Frmvs::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    arrange();
}

void Frmvs::closeEvent(QCloseEvent* e) {
    // The Comparer is closed while the window and its grids still exist; deletion follows once the
    // event is accepted.
    m_comparer->close();
    QWidget::closeEvent(e);
}

void installfrmvs(QWidget* owner) {
    QPointer<QWidget> main(owner);
    commandhooks().frmvs = [main](const QString& file) {
        // One window serves all calls. The guarded pointer turns null when the window deletes
        // itself on closing, and the next call makes a new one; while it is open, the file is
        // loaded into its left side.
        static QPointer<Frmvs> window;
        if (!window) window = new Frmvs(main ? main.data() : QApplication::activeWindow());
        window->loadfile(0, file);
        // Adds the maximised flag to the present state instead of replacing it, so other state
        // flags are kept.
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
        window->show();
        window->raise();
        window->activateWindow();
    };
}

}  // namespace gj::tools
