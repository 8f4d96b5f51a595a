/*
 * Shows the material picker: a chapter tree beside a material grid, under a bar with the insert,
 * replace and search tools. The window keeps no material data itself; user actions go to m_picker,
 * and refresh() then copies the picker's caption, chapter and search lists back into the widgets.
 * The grid works directly on the picker's own GridData, whose signals drive the status text, the
 * double-click pick and the remembered widths. A pick ends in pick(), which asks the target
 * callback where the row goes.
 */
#include "prices/forms/frmjg.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/grid/grid_view.h"
#include "prices/forms/material_bar.h"

namespace gj::prices {

Frmjg::Frmjg(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    // With Qt::CustomizeWindowHint the default title bar buttons are off, so only the title and
    // the close button given above appear.
    setObjectName(QStringLiteral("Frmjg"));
    m_bar = new QToolBar(this);
    m_bar->setObjectName(QStringLiteral("ABar1"));
    m_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_title = addlibrarylabel(m_bar);
    // The object name is the key tool() searches for, so renaming an action here breaks lookups by
    // name.
    const auto add = [this](const char* name, const QString& caption, const QString& tip, auto action) {
        QAction* a = m_bar->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, action);
        return a;
    };
    add("butcr", QStringLiteral("插入"), QStringLiteral("插入选中的记录"), [this] { pick(false); });
    add("butth", QStringLiteral("替换"), QStringLiteral("替换为当前记录"), [this] { pick(true); });
    m_bar->addSeparator();
    m_findjg = addsearchbox(m_bar, QStringLiteral("记录"), QStringLiteral("findjg"));
    m_findfh = addsearchbox(m_bar, QStringLiteral("字符"), QStringLiteral("findfh"));
    add("find", QStringLiteral("查找"), QStringLiteral("查找记录或字符"), [this] {
        m_picker.search(m_findjg->currentText(), m_findfh->currentText());
        refresh();
    });

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("Tree1"));
    m_tree->setHeaderHidden(true);
    const auto choose = [this](QTreeWidgetItem* item) {
        if (!item) return;
        m_picker.showchapter(item->data(0, kChapterRole).toString());
        refresh();
    };
    connect(m_tree, &QTreeWidget::itemClicked, this, choose);
    connect(m_tree, &QTreeWidget::itemActivated, this, choose);

    grid::GridData& data = m_picker.list();
    m_grid = new grid::GridView(&data, this);
    m_grid->setObjectName(QStringLiteral("msjg0"));
    // The cell is entered before the status text is read, so the text belongs to the new cell.
    connect(&data, &grid::GridData::currentCellChanged, this, [this](int row, int col, int, int) {
        m_picker.entercell(row, col);
        if (onstatus) onstatus(m_picker.statustext());
    });
    connect(&data, &grid::GridData::doubleClicked, this, [this](int row, int) {
        // Row 0 never picks: with a rowCount() of 2, a double click on row 1 inserts and one on
        // row 0 does nothing.
        if (row >= 1 && m_picker.list().rowCount() > 1) pick(false);
    });
    connect(&data, &grid::GridData::columnResized, this, [this](int) { m_picker.rememberwidths(); });

    // The splitter between tree and grid; a drop leaving either no width is
    // not taken.
    m_split = new QSplitter(this);
    m_split->setObjectName(QStringLiteral("Labre"));
    m_split->addWidget(m_tree);
    m_split->addWidget(m_grid);
    m_split->setChildrenCollapsible(false);
    m_split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    layout->addWidget(m_split, 1);
    setFixedSize(860, 520);
    // 200 + 660 equals the fixed width of 860; QSplitter treats the sizes as proportions once its
    // handle takes its share.
    m_split->setSizes({200, 660});
    refresh();
}

Frmjg::~Frmjg() = default;

QAction* Frmjg::tool(const QString& name) const { return m_bar->findChild<QAction*>(name); }

// The tree is rebuilt only after a successful open, and before refresh(), which looks for the
// listed chapter among its nodes. A failed open leaves the old nodes standing.
bool Frmjg::dkdek(const QString& file) {
    const bool ok = m_picker.dkdek(file);
    if (ok) buildtree();
    refresh();
    return ok;
}

void Frmjg::buildtree() { filltree(m_tree, m_picker.chapters(), false); }

void Frmjg::prepareresource(const QString& caption, const QString& code) {
    m_picker.prepareresource(caption, code);
    refresh();
}

void Frmjg::preparemachines() {
    m_picker.preparemachines();
    refresh();
}

void Frmjg::preparechapter(const QString& heading, const QString& cjid) {
    m_picker.preparechapter(heading, cjid);
    refresh();
}

void Frmjg::refresh() {
    setWindowTitle(m_picker.caption);
    m_title->setText(m_picker.librarytitle());
    m_title->setVisible(!m_picker.librarytitle().isEmpty());
    m_tree->setVisible(m_picker.treeshown());
    showchapternode(m_tree, m_picker.listedchapter());
    syncsearchbox(m_findjg, m_picker.searchlists().records);
    syncsearchbox(m_findfh, m_picker.searchlists().characters);
}

// Without a target callback the pick goes out with target 0.
void Frmjg::pick(bool replace) {
    const int t = target ? target() : 0;
    if (replace)
        m_picker.replacepick(t);
    else
        m_picker.dispatchpick(t);
}

// Ignoring the event stops Qt from carrying out the close, so the window has to be hidden
// explicitly. An unset mainclosing counts as "not shutting down".
void Frmjg::closeEvent(QCloseEvent* event) {
    if (mainclosing && mainclosing()) {
        event->accept();
        return;
    }
    event->ignore();
    hide();
}

}  // namespace gj::prices
