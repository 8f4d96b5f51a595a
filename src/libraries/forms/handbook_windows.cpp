/*
 * Builds two modal dialogs that read handbook databases, and installs the hooks that open them. In
 * both, a contents tree is filled once from the database and a click on a node loads data by the
 * node's text. Frmys loads a page into an editable grid, saves a changed page before it shows the
 * next, and hides on closing so that it can be used again. Frmwj keeps the chosen table in m_view,
 * from which its query grid is drawn; a value picked there runs a search on m_view and redraws the
 * query. Its load has to succeed before the dialog is run.
 */
#include "libraries/forms/handbook_windows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "libraries/command_hooks.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/messages.h"
#include "project/forms/project_window.h"
#include "project/window_slots.h"

namespace gj::libraries {

namespace {

QFont song() { return QFont(QStringLiteral("宋体")); }

// The main window around `w` (the handbook windows' owner).
QWidget* mainwindowof(QWidget* w) { return w && w->parentWidget() ? w->parentWidget()->window() : nullptr; }

// After the handbook closes the main window's edit tools come back.
void restoreedittools(QWidget* main) {
    if (!main) return;
    // findChildren, not findChild, because several actions may carry the same name, and each of
    // them has to be enabled.
    for (const char* name : {"miEbc", "miERedo", "miEUndo", "miEkbj", "miEzh", "miEFind", "miEyy"})
        for (QAction* a : main->findChildren<QAction*>(QString::fromLatin1(name))) a->setEnabled(true);
    // This group is made visible but not enabled, while the group above is enabled but not made
    // visible.
    for (const char* name : {"miEzjs", "miEsh", "miEbcde", "miEbccj", "miEfc"})
        for (QAction* a : main->findChildren<QAction*>(QString::fromLatin1(name))) a->setVisible(true);
}

// Each entry of parents is an index into names, negative for a top node. A parent must come before
// its children, since it is looked up among the items already made: parents -1, 0, 0 put the
// second and third names under the first. The tree owns the items; the vector only serves the
// lookup.
void fillnodes(QTreeWidget* tree, const std::vector<QString>& names, const std::vector<int>& parents) {
    tree->clear();
    std::vector<QTreeWidgetItem*> items;
    for (size_t i = 0; i < names.size(); ++i) {
        const int p = parents[i];
        auto* item = p < 0 ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(items[size_t(p)]);
        item->setText(0, names[i]);
        items.push_back(item);
    }
}

}  // namespace

// ---- 预算手册速查 ----

Frmys::Frmys(const QString& programfolder, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Frmys"));
    setWindowTitle(QStringLiteral("预算手册速查"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(this);
    split->setObjectName(QStringLiteral("Labre(1)"));
    m_tree = new QTreeWidget(split);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    auto* right = new QWidget(split);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QGroupBox(QStringLiteral("查找"), right);
    auto* fl = new QHBoxLayout(frame);
    m_search = new QLineEdit(frame);
    m_search->setObjectName(QStringLiteral("Text2"));
    m_search->setToolTip(QStringLiteral("按列查找数据"));
    m_search->setFont(song());
    fl->addWidget(m_search, 1);
    const char* captions[2] = {"全字匹配", "区分大小写"};
    for (int n = 0; n < 2; ++n) {
        m_checks[size_t(n)] = new QCheckBox(QString::fromUtf8(captions[n]), frame);
        m_checks[size_t(n)]->setObjectName(QStringLiteral("Check1(%1)").arg(n));
        m_checks[size_t(n)]->setFont(song());
        fl->addWidget(m_checks[size_t(n)]);
    }
    rl->addWidget(frame);
    resethandbookgrid(m_page, 2);
    m_page.setEditable(true);
    m_view = new grid::GridView(&m_page, right);
    m_view->setObjectName(QStringLiteral("msys"));
    rl->addWidget(m_view, 1);
    split->setStretchFactor(1, 3);
    split->setSizes({220, 680});
    layout->addWidget(split);
    resize(960, 600);

    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item) showpage(item->text(0));
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { find(); });
    // The page counts as changed as soon as an edit begins, even if the text ends up the same. The
    // cancel flag is left alone, so the edit goes ahead.
    connect(&m_page, &grid::GridData::beforeEdit, this, [this](int, int, bool&) { m_modified = true; });
    connect(&m_page, &grid::GridData::doubleClicked, this, [this](int, int) { togglefixed(); });
    // The right button borrows the main window's own popEdit menu; without a parent window or such
    // a menu nothing opens.
    connect(&m_page, &grid::GridData::mouseUp, this, [this](int, int, Qt::MouseButton button) {
        if (button != Qt::RightButton) return;
        if (QWidget* main = mainwindowof(this))
            if (auto* pop = main->findChild<QMenu*>(QStringLiteral("popEdit"))) pop->exec(QCursor::pos());
    });

    if (const auto file = handbookfile(programfolder, kBudgetHandbookName)) dbopen(*file);
}

// An empty path is ignored. The contents give names and parent indexes, which fillnodes turns into
// the tree; no page is loaded until a node is clicked.
void Frmys::dbopen(const QString& path) {
    if (path.isEmpty()) return;
    try {
        m_book.open(path, db::OpenMode::ReadWrite);
    } catch (const db::DbError&) {
        return;  // an unreadable handbook leaves the tree empty
    }
    std::vector<QString> names;
    std::vector<int> parents;
    for (const HandbookNode& n : handbookcontents(m_book)) {
        names.push_back(n.name);
        parents.push_back(n.parent);
    }
    fillnodes(m_tree, names, parents);
}

void Frmys::showpage(const QString& name) {
    if (name.isEmpty() || !m_book.isOpen()) return;
    // The old page must be written before showhandbookpage refills the grid, or its edits would be
    // lost. Changing pages saves without asking; only closing asks.
    if (m_modified && !m_current.isEmpty()) {
        m_modified = false;
        savehandbookpage(m_book, m_page, m_current);
    }
    // Cleared here as well for edits made while no page was named: they have nowhere to be saved
    // and must not count against the page loaded next.
    m_modified = false;
    // When the page cannot be shown the name becomes empty, so later edits of the grid are not
    // saved under a page they do not belong to.
    m_current = showhandbookpage(m_book, m_page, name) ? name : QString();
}

void Frmys::find() {
    const QString text = m_search->text();
    if (text.isEmpty()) return;
    // The search covers the current column, or column 0 when the grid reports a negative one. The
    // check boxes go in as case first, then whole word, the reverse of their order on screen.
    const int row = findinhandbook(m_page, std::max(m_page.currentCol(), 0), m_page.currentRow(), text,
                                   m_checks[1]->isChecked(), m_checks[0]->isChecked());
    if (row < 0) {
        ui::tell(handbooknotfound(text), ui::Style::Exclamation);
        // After a miss the cursor goes to row 1, below the heading, so the next Enter searches
        // from there. A grid with only its heading row has no such cell.
        if (m_page.rowCount() > 1) m_page.setCurrentCell(1, std::max(m_page.currentCol(), 0));
        return;
    }
    m_page.setCurrentCell(row, std::max(m_page.currentCol(), 0));
}

// The fixed rows alone decide for both directions: with any fixed, rows and columns are both
// released; otherwise one row and one column are fixed.
void Frmys::togglefixed() {
    const bool fixed = m_page.fixedRows() > 0;
    m_page.setFixedRows(fixed ? 0 : 1);
    m_page.setFixedCols(fixed ? 0 : 1);
}

void Frmys::closepage() {
    if (m_modified && !m_current.isEmpty()) {
        // Cleared before the question, so after a No neither a page change nor another close saves
        // or asks again until a new edit begins.
        m_modified = false;
        if (ui::ask(kSaveHandbookQuestion) == ui::Answer::Yes) savehandbookpage(m_book, m_page, m_current);
    }
    QWidget* main = mainwindowof(this);
    restoreedittools(main);
    // Hiding a dialog that runs in exec also ends its event loop, so control goes back to the hook
    // that opened it.
    hide();
    project::ProjectSession* s = project::windowslots().current();
    // The focus goes to the current project's window; without a session or a window for it, to the
    // main window.
    if (QWidget* w = s ? project::ProjectWindow::windowof(s) : nullptr) w->setFocus();
    else if (main) main->setFocus();
}

void Frmys::closeEvent(QCloseEvent* event) {
    // The event is refused and the base handler is not called, so the dialog object lives on with
    // its page and open database.
    event->ignore();
    closepage();
}

// Escape arrives here; it takes the same path as the close button, so a changed page is asked
// about too.
void Frmys::reject() { closepage(); }

// ---- 五金手册速查 ----

Frmwj::Frmwj(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Frmwj"));
    setWindowTitle(QStringLiteral("五金手册速查"));
    setModal(true);
    auto* layout = new QHBoxLayout(this);
    auto* split = new QSplitter(this);
    m_tree = new QTreeWidget(split);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    auto* right = new QSplitter(Qt::Vertical, split);
    const QStringList headers{QString(), QStringLiteral("查询名称"), QStringLiteral("查询值"), QStringLiteral("选择")};
    for (int c = 0; c < headers.size(); ++c) m_query.setText(0, c, headers[c]);
    m_query.setCheckBoxCol(3, true);
    // The hidden columns carry data for the row: 4 the choices that decide whether the value can
    // be edited, 5 the field, 6 a 1 for a text field. showquery fills them.
    for (int c : {4, 5, 6}) m_query.setColHidden(c, true);
    m_query.setColWidthTwips(0, 200);
    m_query.setColWidthTwips(1, 2200);
    m_query.setColWidthTwips(2, 2000);
    m_query.setEditable(true);
    auto* qv = new grid::GridView(&m_query, right);
    qv->setObjectName(QStringLiteral("Grid1(0)"));
    m_queryview = qv;
    m_table.setEditable(false);
    m_table.setColWidthTwips(0, 200);
    auto* tv = new grid::GridView(&m_table, right);
    tv->setObjectName(QStringLiteral("Grid1(1)"));
    split->setStretchFactor(1, 3);
    split->setSizes({220, 700});
    layout->addWidget(split);
    resize(960, 600);

    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item) nodeclicked(item->text(0));
    });
    // Only the value of a row with a list of values can be chosen.
    connect(&m_query, &grid::GridData::beforeEdit, this, [this](int row, int col, bool& cancel) {
        cancel = col != 2 || m_query.text(row, 4).isEmpty();
        // The list is set for the grid and not for a cell, so it has to be replaced before each
        // edit, or the choices of the row edited before would be offered.
        if (!cancel) m_query.setComboList(m_query.text(row, 4));
    });
    connect(&m_query, &grid::GridData::afterEdit, this, [this](int row, int col, const QString&) {
        if (col == 2) valuechosen(row, m_query.text(row, 2));
    });
    // A click on a value that offers a list opens the list at once, as F2
    // or a double click open the cell.
    connect(&m_query, &grid::GridData::mouseUp, this, [this](int row, int col, Qt::MouseButton button) {
        if (button == Qt::LeftButton) openvaluelist(row, col);
    });
}

void Frmwj::openvaluelist(int row, int col) {
    // Row 0 holds the headings, and a row without choices has nothing to drop down.
    if (col != 2 || row < 1 || row >= m_query.rowCount() || m_query.text(row, 4).isEmpty()) return;
    if (m_query.isEditing()) return;
    m_query.startEdit(row, col);
    // The editor comes with the grid's next turn of the event loop; its
    // list drops down once it is there.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The combo may be missing or hidden by then; in that case the list simply does not
            // drop down by itself.
            if (auto* combo = m_queryview->viewport()->findChild<QComboBox*>())
                if (combo->isVisible()) combo->showPopup();
        },
        Qt::QueuedConnection);
}

bool Frmwj::load(const QString& programfolder) {
    const auto file = handbookfile(programfolder, kHardwareHandbookName);
    try {
        if (file) m_book.open(*file, db::OpenMode::ReadOnly);
    } catch (const db::DbError&) {
    }
    // A missing file and a failed open both end here with the database closed, so they give the
    // same message.
    if (!m_book.isOpen()) {
        ui::tell(kNoHardwareHandbook, ui::Style::Exclamation);
        return false;
    }
    std::vector<QString> names;
    std::vector<int> parents;
    for (const HardwareNode& n : hardwarecontents(m_book)) {
        names.push_back(n.caption);
        parents.push_back(n.parent);
    }
    fillnodes(m_tree, names, parents);
    return true;
}

// The caption is the only key from the tree to the table. One that matches no table leaves both
// grids as they were.
void Frmwj::nodeclicked(const QString& caption) {
    const auto table = hardwaretableof(m_book, caption);
    if (!table) return;
    m_view = showhardwaretable(m_book, table->name, table->id);
    showquery();
    // One column and one row more than the data, for the margin and the headings: 5 headers and 12
    // rows make a grid of 6 by 13, with header 0 in column 1.
    m_table.setColCount(1 + int(m_view.headers.size()));
    m_table.setRowCount(1 + int(m_view.rows.size()));
    for (int c = 0; c < m_view.headers.size(); ++c) m_table.setText(0, c + 1, m_view.headers[c]);
    for (int r = 0; r < int(m_view.rows.size()); ++r)
        for (int c = 0; c < m_view.rows[size_t(r)].size(); ++c) m_table.setText(r + 1, c + 1, m_view.rows[size_t(r)][c]);
}

void Frmwj::showquery() {
    m_query.setRowCount(1 + int(m_view.fields.size()));
    for (int i = 0; i < int(m_view.fields.size()); ++i) {
        const HardwareField& f = m_view.fields[size_t(i)];
        const int r = i + 1;
        m_query.setText(r, 1, f.caption);
        m_query.setText(r, 2, f.value);
        m_query.setCheck(grid::CellRange::cell(r, 3), f.result ? grid::CheckState::Ticked : grid::CheckState::Cleared);
        // Choices a and b become "a|b|". A field without choices gets an empty cell, which is what
        // stops beforeEdit and openvaluelist from editing it.
        m_query.setText(r, 4, f.choices.isEmpty() ? QString() : f.choices.join(QLatin1Char('|')) + QLatin1Char('|'));
        m_query.setText(r, 5, f.field);
        m_query.setText(r, 6, f.text ? QStringLiteral("1") : QString());
    }
}

void Frmwj::valuechosen(int row, const QString& value) {
    // Grid row 1 is field 0, because of the heading row; the heading itself gives -1 and is
    // refused.
    const int i = row - 1;
    if (i < 0 || i >= int(m_view.fields.size())) return;
    m_view.fields[size_t(i)].value = value;
    searchhardware(m_book, m_view, i);
    // Redrawn from m_view after the search, so whatever the search put into the fields shows in
    // the grid.
    showquery();
}

void installhandbookwindows(const QString& programfolder) {
    CommandHooks& h = commandhooks();
    // The folder is captured by value because the hook outlives this call.
    h.frmys = [programfolder] {
        // One dialog is made at the first use and shown again later with its last page. If its
        // parent window deletes it, the QPointer turns null and the next call makes a new one.
        static QPointer<Frmys> form;
        if (!form) form = new Frmys(programfolder, QApplication::activeWindow());
        form->exec();
    };
    h.frmwj = [programfolder] {
        // Made anew for each call, so it starts without a table. When load fails the user has
        // already been told, and the dialog is not run.
        Frmwj d(QApplication::activeWindow());
        if (d.load(programfolder)) d.exec();
    };
}

}  // namespace gj::libraries
