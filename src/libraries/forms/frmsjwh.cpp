/*
 * Shows one CatalogueMaintenance engine as a window: its tree and grid are views straight onto the
 * engine's models, and what the user does is handed back to the engine. Tool bar buttons, pop-up
 * entries and Enter in the search box meet in toolclick, which picks the engine call by the
 * action's object name. The engine holds the data, so after a load or a choice of file the combo
 * is refilled from it by refreshfiles. Most engine edits take no node argument, so a node has to
 * be passed to nodeclick before an edit that concerns it.
 */
#include "libraries/forms/frmsjwh.h"

#include "platform/common/shared_procedures.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_view.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace gj::libraries {

Frmsjwh::Frmsjwh(int kind, QWidget* parent) : QWidget(parent), m_engine(kind) {
    setObjectName(QStringLiteral("Frmsjwh"));
    setWindowTitle(QStringLiteral("数据维护"));
    // Read back from the engine, not from the argument, so that code reading this property agrees
    // with the engine.
    setProperty("kind", m_engine.kind());

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("abFiles"));
    QAction* open = m_toolbar->addAction(QStringLiteral("打开"));
    open->setObjectName(QStringLiteral("miOpen"));
    connect(open, &QAction::triggered, this, [this] { toolclick(QStringLiteral("miOpen")); });
    m_toolbar->addWidget(new QLabel(QStringLiteral("选择"), this));
    m_files = new QComboBox(this);
    m_files->setObjectName(QStringLiteral("mizy0"));
    m_files->setMinimumWidth(180);
    m_toolbar->addWidget(m_files);
    connect(m_files, &QComboBox::textActivated, this, [this](const QString& name) {
        if (m_filling) return;
        // The combo is rebuilt after the choice, so it ends on the title the engine reports as
        // loaded, not simply on the entry picked.
        m_engine.choosefile(name);
        refreshfiles();
    });
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("mifind"));
    m_find->setMaximumWidth(180);
    m_toolbar->addWidget(m_find);
    connect(m_find, &QLineEdit::textChanged, this, [this](const QString& t) { m_engine.setfindtext(t); });
    connect(m_find, &QLineEdit::returnPressed, this, [this] { toolclick(QStringLiteral("miSearch")); });
    QAction* search = m_toolbar->addAction(QStringLiteral("查询"));
    search->setObjectName(QStringLiteral("miSearch"));
    connect(search, &QAction::triggered, this, [this] { toolclick(QStringLiteral("miSearch")); });

    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("Tree1"));
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view takes no ownership of its model; the tree model stays with the engine.
    m_tree->setModel(&m_engine.tree());
    connect(m_tree, &QTreeView::clicked, this,
            [this](const QModelIndex& index) { m_engine.nodeclick(index.data(KeyRole).toString()); });

    m_view = new grid::GridView(&m_engine.grid(), this);
    m_view->setObjectName(QStringLiteral("msjg"));

    // The bar between tree and grid moves with the mouse.
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(QStringLiteral("Labre"));
    m_split->setHandleWidth(3);
    m_split->addWidget(m_tree);
    m_split->addWidget(m_view);
    // Only the grid stretches, so widening the window leaves the tree at the width the user gave
    // it.
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({220, 800});

    // The object name doubles as the command: toolclick compares it and tool() finds the action by
    // it, so renaming an action means changing toolclick too.
    const auto menuaction = [this](QMenu* menu, const char* name, const char* caption) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromUtf8(name));
        const QString n = a->objectName();
        connect(a, &QAction::triggered, this, [this, n] { toolclick(n); });
    };
    m_popedit = new QMenu(QStringLiteral("目录管理"), this);
    m_popedit->setObjectName(QStringLiteral("popedit"));
    menuaction(m_popedit, "Tooladd", "新建目录");
    menuaction(m_popedit, "Tooldel", "删除目录");
    m_popadd = new QMenu(QStringLiteral("表格编辑"), this);
    m_popadd->setObjectName(QStringLiteral("popadd"));
    menuaction(m_popadd, "Tooladdh", "添加行");
    menuaction(m_popadd, "Tooldelh", "删除行");
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click does not raise the tree's clicked signal, so the node under the pointer is
    // made current and passed to the engine before the menu opens. On empty space the menu still
    // opens, and the engine keeps its earlier node.
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = m_tree->indexAt(pos);
        if (index.isValid()) {
            m_tree->setCurrentIndex(index);
            m_engine.nodeclick(index.data(KeyRole).toString());
        }
        m_popedit->popup(m_tree->viewport()->mapToGlobal(pos));
    });
    connect(&m_engine.grid(), &grid::GridData::mouseUp, this,
            [this](int, int, Qt::MouseButton button) {
                // The signal brings a row and a column but no pixel position, so the menu opens at
                // the mouse pointer.
                if (button == Qt::RightButton) m_popadd->popup(QCursor::pos());
            });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_split, 1);
}

Frmsjwh::~Frmsjwh() = default;

// Searches all descendants, so it finds tool bar and pop-up actions alike; an unknown name gives
// null.
QAction* Frmsjwh::tool(const QString& name) const { return findChild<QAction*>(name); }

void Frmsjwh::loaddek(const QString& path) {
    m_engine.loaddek(path);
    refreshfiles();
}

// A title missing from the list leaves the combo on its first entry, because setCurrentText on a
// list that is not editable ignores text it cannot match.
void Frmsjwh::refreshfiles() {
    m_filling = true;
    m_files->clear();
    m_files->addItems(m_engine.files());
    m_files->setCurrentText(m_engine.loadedtitle());
    m_filling = false;
}

// Setting the current index raises no clicked signal, so nodeclick is called by hand. A null item,
// when no node was added, changes nothing.
void Frmsjwh::selectnode(QStandardItem* item) {
    if (!item) return;
    m_tree->setCurrentIndex(item->index());
    m_tree->scrollTo(item->index());
    m_engine.nodeclick(item->data(KeyRole).toString());
}

void Frmsjwh::toolclick(const QString& name) {
    const CatalogueKind& k = m_engine.kindinfo();
    if (name == QLatin1String("miOpen")) {
        const QString folder = files::ProgramFolder::home() + QLatin1Char('/') + k.folder;
        const QString ext1 = k.extensions.value(0).toLower();
        // The last extension of the kind; with a single one it equals ext1, and with none both are
        // empty.
        const QString ext2 = k.extensions.value(k.extensions.size() - 1).toLower();
        const QString file = common::filedialog({}, 1, folder, k.dialogtitle, k.filter, ext1, ext2);
        if (!file.isEmpty()) loaddek(file);
    } else if (name == QLatin1String("miSearch")) {
        m_engine.setfindtext(m_find->text());
        m_engine.search();
    } else if (name == QLatin1String("Tooladd")) {
        // Without a prompt installed the command behaves as if it had been cancelled.
        const QString n = askname ? askname(this) : QString();
        if (!n.isEmpty()) selectnode(m_engine.addnode(n));
    } else if (name == QLatin1String("Tooldel")) {
        m_engine.deletenode();
    } else if (name == QLatin1String("Tooladdh")) {
        m_engine.addrow();
    } else if (name == QLatin1String("Tooldelh")) {
        m_engine.deleterow();
    }
}

// Closing a widget normally only hides it, so the connection is released here and not left to the
// destructor.
void Frmsjwh::closeEvent(QCloseEvent* event) {
    m_engine.closeconnection();
    QWidget::closeEvent(event);
}

}  // namespace gj::libraries
