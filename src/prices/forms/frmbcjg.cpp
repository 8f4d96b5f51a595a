/*
 * Shows the user's material library as a chapter tree beside an editable grid and writes each
 * accepted cell edit straight to the library. A tree item carries an index into m_chapters;
 * choosing it copies that chapter to m_chapter, and fillgrid() then reads the chapter's materials
 * again. Adding, deleting and extracting change data through library functions and refill the grid
 * the same way. A flag separates the grid's own filling from the user's edits. Both modes share
 * one window, so setcaption() has to run before each showing to set the buttons and reload.
 */
#include "prices/forms/frmbcjg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/command_hooks.h"
#include "prices/item_resources.h"
#include "project/window_slots.h"

namespace gj::prices {

namespace {

constexpr int kUnitColumn = 4;

// The unit column offers the cell's own text and the library's units.
class UnitDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The cell's own text goes first, so a unit the library does not list can still be chosen. It
    // is not removed from the rest: "t" with the list "t|m" offers t, t, m.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        auto* c = new QComboBox(parent);
        c->setEditable(true);
        const QString own = index.data().toString();
        QStringList items = userunitlist().split(QLatin1Char('|'), Qt::SkipEmptyParts);
        if (!own.isEmpty()) items.prepend(own);
        c->addItems(items);
        return c;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data().toString());
    }
    // The combo is editable, so a typed unit outside the list is stored too. Setting the model
    // data raises cellChanged, which brings the new unit to celledited().
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }
};

const QStringList& headers() {
    static const QStringList h = {QStringLiteral("id"),   QStringLiteral("编码"),   QStringLiteral("名称"),
                                  QStringLiteral("规格"), QStringLiteral("单位"),   QStringLiteral("定额单价"),
                                  QStringLiteral("市场单价"), QStringLiteral("厂家"), QStringLiteral("类别"),
                                  QStringLiteral("sybh")};
    return h;
}

// A QPointer turns null when its widget is destroyed, for instance along with its parent;
// usermaterialswindow() then makes a new window instead of returning a dangling one.
QPointer<Frmbcjg> g_window;
QPointer<QWidget> g_owner;

}  // namespace

Frmbcjg::Frmbcjg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Frmbcjg"));
    setWindowTitle(kUserMaterialsMaintenance);
    resize(900, 520);
    auto* v = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Horizontal, this);
    m_tree = new QTreeWidget(split);
    m_tree->setObjectName(QStringLiteral("Tree1"));
    m_tree->setHeaderHidden(true);
    m_grid = new QTableWidget(split);
    m_grid->setObjectName(QStringLiteral("msjg"));
    m_grid->setColumnCount(kUserMaterialColumns);
    m_grid->setHorizontalHeaderLabels(headers());
    // The id and chapter columns are hidden but must stay filled: currentmaterial() reads both
    // back, and celledited() finds the record by the id.
    m_grid->setColumnHidden(0, true);
    m_grid->setColumnHidden(9, true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view does not take ownership of a delegate, so the grid is made its parent to have it
    // deleted.
    m_grid->setItemDelegateForColumn(kUnitColumn, new UnitDelegate(m_grid));
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    // Every column in view beside the tree at the window's first size.
    const int widths[kUserMaterialColumns] = {0, 90, 170, 100, 50, 70, 70, 70, 40, 0};
    for (int c = 1; c < kUserMaterialColumns - 1; ++c) m_grid->setColumnWidth(c, widths[c]);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 720});
    v->addWidget(split, 1);
    auto* bar = new QHBoxLayout;
    const QStringList captions = {QStringLiteral("增加材料"), QStringLiteral("删除材料"), QStringLiteral("插入材料"),
                                  QStringLiteral("替换材料"), QStringLiteral("关闭窗口"), QStringLiteral("提取材料")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QPushButton(captions.at(i), this);
        b->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        // Auto-default buttons in a dialog react to Enter, which here is also the key that ends a
        // cell edit.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { command1(i); });
        m_buttons.push_back(b);
    }
    m_buttons[5]->setToolTip(QStringLiteral("把工料机中的某个材料保存到用户补充库中"));
    // Display order only: button 5 stands third and the three that setcaption() can hide come
    // last. m_buttons itself stays in command order, because command1() and setcaption() go by
    // index.
    for (int i : {0, 1, 5, 2, 3, 4}) bar->addWidget(m_buttons[i]);
    bar->addStretch(1);
    v->addLayout(bar);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) showchapter(item->data(0, Qt::UserRole).toInt());
    });
    connect(m_grid, &QTableWidget::cellChanged, this, &Frmbcjg::celledited);
    // This must come last, since it uses the buttons and, through reload(), the tree and the grid.
    setcaption(kUserMaterialsMaintenance);
}

// Any caption other than the maintenance one counts as the panel mode and shows buttons 2 to 4.
void Frmbcjg::setcaption(const QString& caption) {
    setWindowTitle(caption);
    const bool panel = caption != kUserMaterialsMaintenance;
    for (int i : {2, 3, 4}) m_buttons[i]->setVisible(panel);
    reload();
}

// Drops the chapter chosen before, so the grid is filled with an empty sybid until the user picks
// a chapter again.
void Frmbcjg::reload() {
    db::Database* lib = usermaterials();
    m_chapters = userchapters(lib);
    m_chapter = UserChapter{};
    m_chapter.sybid.clear();
    // Tearing down and rebuilding the tree can change its current item; blocked signals keep that
    // from reaching showchapter() with the tree half built.
    m_tree->blockSignals(true);
    m_tree->clear();
    std::vector<QTreeWidgetItem*> items;
    for (int i = 0; i < static_cast<int>(m_chapters.size()); ++i) {
        const UserChapter& c = m_chapters[i];
        // A parent is an index into the items made so far, so userchapters() has to list parents
        // before their children. Parents -1, 0, 0 give one root with two children.
        auto* item = c.parent < 0 ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(items[c.parent]);
        item->setText(0, c.title);
        item->setData(0, Qt::UserRole, i);
        items.push_back(item);
    }
    m_tree->expandToDepth(0);
    m_tree->blockSignals(false);
    fillgrid();
}

void Frmbcjg::showchapter(int node) {
    if (node < 0 || node >= static_cast<int>(m_chapters.size())) return;
    m_chapter = m_chapters[node];
    fillgrid();
}

// Columns follow the order of headers(); currentmaterial() reads them by the same numbers and
// celledited() passes them on to the library, so a moved column must be changed in all these
// places.
void Frmbcjg::fillgrid() {
    // setItem() raises cellChanged for each cell; without this flag, filling would write every
    // value back to the library.
    m_filling = true;
    const std::vector<UserMaterial> list = usermaterialsof(usermaterials(), m_chapter.sybid);
    m_grid->setRowCount(static_cast<int>(list.size()));
    for (int r = 0; r < static_cast<int>(list.size()); ++r) {
        const UserMaterial& m = list[r];
        const QStringList cells = {QString::number(m.id), m.code, m.name, m.size, m.unit,
                                   num::plainText(m.quotaprice), num::plainText(m.marketprice), m.maker,
                                   QString::number(m.cls), m.chapter};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (c == 5 || c == 6) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == 0) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_grid->setItem(r, c, item);
        }
    }
    m_filling = false;
}

// Without a current row the result is a default UserMaterial, which command1() passes on as it is.
// A missing cell reads as empty text.
UserMaterial Frmbcjg::currentmaterial() const {
    UserMaterial m;
    const int r = m_grid->currentRow();
    if (r < 0 || r >= m_grid->rowCount()) return m;
    auto cell = [&](int c) { return m_grid->item(r, c) ? m_grid->item(r, c)->text() : QString(); };
    m.id = cell(0).toLongLong();
    m.code = cell(1).trimmed();
    m.name = cell(2);
    m.size = cell(3);
    m.unit = cell(4);
    m.quotaprice = num::val(cell(5));
    m.marketprice = num::val(cell(6));
    m.maker = cell(7);
    m.cls = cell(8).toInt();
    m.chapter = cell(9);
    return m;
}

// On success the grid keeps the typed text and is not refilled.
void Frmbcjg::celledited(int row, int column) {
    if (m_filling) return;
    const qint64 id = m_grid->item(row, 0) ? m_grid->item(row, 0)->text().toLongLong() : 0;
    const QString text = m_grid->item(row, column) ? m_grid->item(row, column)->text() : QString();
    if (!setusermaterialfield(usermaterials(), id, column, text)) {
        // The reason is looked up only after a refusal, and only for the code column; other
        // refusals put the stored value back without a message.
        if (column == 1 && usermaterialcodetaken(usermaterials(), id, text))
            ui::tell(usermaterialcodetakenmessage(text), ui::Style::Exclamation);
        // Refused (no number, a code taken, no library): the grid shows what
        // is stored.
        const int keep = row;
        fillgrid();
        // The refill may return fewer rows than before, hence the check before the cursor goes
        // back.
        if (keep < m_grid->rowCount()) m_grid->setCurrentCell(keep, column);
    }
}

void Frmbcjg::command1(int index) {
    db::Database* lib = usermaterials();
    project::ProjectSession* session = project::windowslots().current();
    switch (index) {
    case 0:
        if (qint64 id = addusermaterial(lib, m_chapter)) {
            fillgrid();
            // The refill replaced the cells, so the new record is found by its id; the cursor
            // lands on the name column, ready for typing.
            for (int r = 0; r < m_grid->rowCount(); ++r)
                if (m_grid->item(r, 0)->text().toLongLong() == id) m_grid->setCurrentCell(r, 2);
        }
        break;
    case 1:
        if (deleteusermaterial(lib, currentmaterial().id)) fillgrid();
        break;
    case 2:
    case 3:
        if (session) putusermaterial(*session, currentmaterial(), index == 2 ? kPutAdd : kPutReplace);
        break;
    case 4:
        // Hiding a dialog also ends its exec() loop, so the modal showusermaterials() returns
        // while the window stays alive for the next use.
        hide();
        break;
    case 5:
        if (session && extractusermaterial(*session, lib, m_chapter.sybid)) fillgrid();
        break;
    default:
        break;
    }
}

// The owner counts only when the window is created; later calls return the same window whatever
// owner they give.
Frmbcjg* usermaterialswindow(QWidget* owner) {
    if (!g_window) g_window = new Frmbcjg(owner ? owner : g_owner.data());
    return g_window;
}

void showusermaterials(const QString& caption, QWidget* owner) {
    Frmbcjg* w = usermaterialswindow(owner);
    w->setcaption(caption);
    if (caption == kUserMaterialsMaintenance) {
        w->setModal(false);
        // show() returns at once, and the window may already be open behind others, so it is
        // raised and activated as well.
        w->show();
        w->raise();
        w->activateWindow();
        return;
    }
    w->exec();
}

void installusermaterialswindow(QWidget* owner) {
    g_owner = owner;
    // The hook passes no owner, so a window created through it gets g_owner as its parent.
    commandhooks().frmbcjg = [](const QString& caption) { showusermaterials(caption); };
}

}  // namespace gj::prices
