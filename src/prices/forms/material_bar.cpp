/*
 * Builds the label and search boxes of a tool bar and keeps boxes and chapter tree in step with
 * their data, blocking the widgets' signals so that these updates are not taken for the user's
 * input.
 */
#include "prices/forms/material_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolBar>
#include <QTreeWidget>

namespace gj::prices {

QLabel* addlibrarylabel(QToolBar* bar) {
    auto* label = new QLabel(bar);
    label->setObjectName(QStringLiteral("buttxt1"));
    label->setContentsMargins(4, 0, 8, 0);
    bar->addWidget(label);
    bar->addSeparator();
    return label;
}

QComboBox* addsearchbox(QToolBar* bar, const QString& caption, const QString& name) {
    bar->addWidget(new QLabel(caption, bar));
    auto* box = new QComboBox(bar);
    box->setObjectName(name);
    box->setEditable(true);
    // Enter must not add the typed text to the list; syncsearchbox sets the entries.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(110);
    box->setFont(QFont(QStringLiteral("宋体"), 9));
    bar->addWidget(box);
    return box;
}

void syncsearchbox(QComboBox* box, const QStringList& list) {
    QStringList shown;
    for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
    if (shown == list) return;
    const QString text = box->currentText();
    const QSignalBlocker b(box);
    // clear() also empties the edit field, hence the text saved above.
    box->clear();
    box->addItems(list);
    box->setCurrentText(text);
}

void filltree(QTreeWidget* tree, const QList<MaterialChapter>& chapters, bool editable) {
    const QSignalBlocker b(tree);
    tree->clear();
    QList<QTreeWidgetItem*> items;
    for (const MaterialChapter& c : chapters) {
        // c.parent is an index into the chapters, so a parent must come before its children:
        // parents -1, 0, 1 give a root, its child and a grandchild.
        auto* item = c.parent < 0 ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(items[c.parent]);
        item->setText(0, c.text);
        item->setData(0, kChapterRole, c.sybid);
        if (editable) item->setFlags(item->flags() | Qt::ItemIsEditable);
        items << item;
    }
}

void showchapternode(QTreeWidget* tree, const QString& sybid) {
    if (sybid.isEmpty()) return;
    QTreeWidgetItem* current = tree->currentItem();
    // Already on the right node: the selection and scroll position are left alone.
    if (current && current->data(0, kChapterRole).toString() == sybid) return;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, kChapterRole).toString() == sybid) {
            const QSignalBlocker b(tree);
            tree->setCurrentItem(*it);
            tree->scrollToItem(*it);
            return;
        }
}

}  // namespace gj::prices
