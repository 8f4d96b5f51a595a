#include "prices/forms/frmjg.h"

#include <QAction>
#include <QCloseEvent>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/grid/grid_view.h"

namespace gj::prices {

Frmjg::Frmjg(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("Frmjg"));
    setWindowTitle(QStringLiteral("材料库"));
    m_bar = new QToolBar(this);
    m_bar->setObjectName(QStringLiteral("ABar1"));
    QAction* add = m_bar->addAction(QStringLiteral("插入选中的记录"));
    add->setObjectName(QStringLiteral("insertpicked"));
    connect(add, &QAction::triggered, this, [this] { pick(1); });
    QAction* replace = m_bar->addAction(QStringLiteral("替换为当前记录"));
    replace->setObjectName(QStringLiteral("replacecurrent"));
    connect(replace, &QAction::triggered, this, [this] { pick(2); });

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("Tree1"));
    m_tree->setHeaderHidden(true);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { m_picker.xz(1, item->text(0)); });
    m_list = new grid::GridView(&m_picker.list(), this);
    m_list->setObjectName(QStringLiteral("msjg0"));
    auto* split = new QSplitter(this);
    split->addWidget(m_tree);
    split->addWidget(m_list);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    layout->addWidget(split, 1);
    resize(760, 480);
}

Frmjg::~Frmjg() = default;

bool Frmjg::dkdek(const QString& file) {
    const bool ok = m_picker.dkdek(file);
    m_tree->clear();
    QList<QTreeWidgetItem*> items;
    for (const PickerChapter& c : m_picker.chapters()) {
        auto* item = c.parent < 0 ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(items[c.parent]);
        item->setText(0, c.text);
        items << item;
    }
    return ok;
}

void Frmjg::showmaterial(const QString& cjid, const QString& heading) {
    m_picker.xz(1, heading);
    if (!cjid.isEmpty()) m_picker.selectcode(cjid);
    m_picker.tag = QStringLiteral("定");
}

void Frmjg::pick(int kind) {
    const int row = m_picker.list().currentRow();
    if (row < 1 || !onpick) return;
    onpick(kind, m_picker.picked(row));
}

void Frmjg::closeEvent(QCloseEvent* event) {
    if (mainclosing && mainclosing()) {
        event->accept();
        return;
    }
    event->ignore();
    hide();
}

}  // namespace gj::prices
