/*
 * Builds the tool bar, chapter tree, grids and splitters of a library window and routes what the
 * user does in them to virtual methods that the derived window answers. Tool actions and handled
 * cell moves set the shared m_busy flag while they work and end with refresh(), so a move the
 * engine causes meanwhile is not taken for one of the user's. The build order matters:
 * buildsplitters() places the tree and grid 0, so buildchaptertree() and addgrid() for grid 0 must
 * have run before it. Closing hides the window unless mainclosing reports the shutdown of the
 * program.
 */
#include "libraries/forms/library_window_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>

#include "platform/grid/grid_view.h"

namespace gj::libraries {

LibraryWindowFrame::LibraryWindowFrame(QWidget* owner) : QWidget(owner, Qt::Window) {
    m_bar = new QToolBar(this);
    m_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
}

QAction* LibraryWindowFrame::tool(const QString& name) const { return m_bar->findChild<QAction*>(name); }

void LibraryWindowFrame::run(const std::function<void()>& action) {
    m_busy = true;
    action();
    // Cleared before refresh(), so a cell move made during the refresh is held back by m_filling
    // alone.
    m_busy = false;
    refresh();
}

QAction* LibraryWindowFrame::addtool(const char* name, const QString& caption, const QString& tip,
                                     const std::function<void()>& action) {
    QAction* a = m_bar->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(tip);
    connect(a, &QAction::triggered, this, [this, action] { run(action); });
    return a;
}

void LibraryWindowFrame::buildchaptertree(int minimumwidth) {
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("Tree1"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(minimumwidth);
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { choosechapter(item); });
    // Enter activates an item, and on some platforms a single or double click does too, so
    // choosechapter() can run more than once for one mouse gesture.
    connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { choosechapter(item); });
}

void LibraryWindowFrame::addgrid(int i, grid::GridData& data) {
    data.setEditable(true);
    m_grid[i] = new grid::GridView(&data, this);
    m_grid[i]->setObjectName(QStringLiteral("msjg%1").arg(i));
    connect(&data, &grid::GridData::currentCellChanged, this, [this, i](int row, int col, int, int) {
        // Moves the engine makes itself are part of the action that runs.
        if (m_filling || m_busy) return;
        m_busy = true;
        entercell(i, row, col);
        m_busy = false;
        // Asked after entercell(), so the text describes the cell just entered.
        if (onstatus) onstatus(statustext());
        refresh();
    });
    connect(&data, &grid::GridData::beforeEdit, this,
            [this, i](int row, int col, bool& cancel) { cancel = !celleditable(i, row, col); });
    connect(&data, &grid::GridData::afterEdit, this,
            [this, i](int row, int col, const QString& old) { celledited(i, row, col, old); });
    connect(&data, &grid::GridData::columnResized, this, [this, i](int) { rememberwidths(i); });
    if (i == 1)
        connect(&data, &grid::GridData::cellButtonClicked, this, [this](int row, int col) { cellbutton(row, col); });
}

void LibraryWindowFrame::buildsplitters(QWidget* below) {
    // Labre(0) between grid 0 and what is below it, Labre(1) between the
    // tree and the grids; a drop that would leave the tree no width is not
    // taken.
    m_split[0] = new QSplitter(Qt::Vertical, this);
    m_split[0]->setObjectName(QStringLiteral("Labre0"));
    m_split[0]->addWidget(m_grid[0]);
    m_split[0]->addWidget(below);
    // Child 0 takes the extra height when the window grows, so `below` keeps its own; in the outer
    // splitter child 1, the grids, takes the extra width and the tree keeps its own.
    m_split[0]->setStretchFactor(0, 1);
    m_split[1] = new QSplitter(Qt::Horizontal, this);
    m_split[1]->setObjectName(QStringLiteral("Labre1"));
    m_split[1]->addWidget(m_tree);
    m_split[1]->addWidget(m_split[0]);
    m_split[1]->setCollapsible(0, false);
    m_split[1]->setStretchFactor(1, 1);
}

void LibraryWindowFrame::closeEvent(QCloseEvent* event) {
    if (mainclosing && mainclosing()) {
        event->accept();
        return;
    }
    // Ignoring the event keeps the window and its contents alive for the next showing; hide()
    // alone takes it off the screen.
    event->ignore();
    hide();
    if (onhidden) onhidden();
}

void LibraryWindowFrame::changeEvent(QEvent* event) {
    // Qt sends this event on losing activation as well as on gaining it, hence the test for the
    // active window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) takepickertarget();
    QWidget::changeEvent(event);
}

void LibraryWindowFrame::enterEvent(QEnterEvent* event) {
    takepickertarget();
    QWidget::enterEvent(event);
}

void LibraryWindowFrame::resizeEvent(QResizeEvent* event) {
    // The status band names the library the window shows.
    if (onstatus && !(mainclosing && mainclosing())) onstatus(librarytag());
    QWidget::resizeEvent(event);
}

}  // namespace gj::libraries
