/*
 * Keeps a tree model together with two records of its nodes, a hash by key and a list in the order
 * added. addNode, removeNode and empty change the model and both records in step, so nodes must
 * come and go through them and not through the row calls of the base class.
 */
#include "libraries/library_tree.h"

namespace gj::libraries {

void LibraryTree::empty() {
    // clear() deletes the items, so the pointers in both records have to go with them.
    clear();
    m_keys.clear();
    m_order.clear();
}

QStandardItem* LibraryTree::addNode(QStandardItem* parent, const QString& key, const QString& text,
                                    int image, int selectedImage) {
    if (!key.isEmpty() && m_keys.contains(key)) return nullptr;
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setData(key, KeyRole);
    item->setData(image, ImageRole);
    item->setData(selectedImage, SelectedImageRole);
    // appendRow gives the item to the model, which deletes it later; the records only borrow the
    // pointer.
    if (parent)
        parent->appendRow(item);
    else
        appendRow(item);
    if (!key.isEmpty()) m_keys.insert(key, item);
    m_order.append(item);
    return item;
}

QStandardItem* LibraryTree::node(const QString& key) const { return m_keys.value(key, nullptr); }

bool LibraryTree::removeNode(const QString& key) {
    QStandardItem* item = node(key);
    if (!item) return false;
    // Forget the node and its descendants before the model deletes them.
    QList<QStandardItem*> gone{item};
    // The list grows while it is walked: children are appended behind their parent, and the loop
    // ends when the whole subtree is collected.
    for (int i = 0; i < gone.size(); ++i)
        for (int r = 0; r < gone[i]->rowCount(); ++r) gone << gone[i]->child(r);
    for (QStandardItem* g : gone) {
        const QString k = g->data(KeyRole).toString();
        if (!k.isEmpty()) m_keys.remove(k);
        m_order.removeAll(g);
    }
    // parent() is null for a top-level item, whose row belongs to the invisible root.
    QStandardItem* parent = item->parent() ? item->parent() : invisibleRootItem();
    parent->removeRow(item->row());
    return true;
}

QStringList LibraryTree::childTexts(const QStandardItem* parent) const {
    QStringList out;
    const QStandardItem* p = parent ? parent : invisibleRootItem();
    for (int r = 0; r < p->rowCount(); ++r) out << p->child(r)->text();
    return out;
}

namespace {
// Writes a node before its children. A node with key i5 under a top-level node gives two blanks,
// its text and then [i5].
void outlineOf(const QStandardItem* p, int level, QStringList& out) {
    for (int r = 0; r < p->rowCount(); ++r) {
        const QStandardItem* c = p->child(r);
        QString line = QString(level * 2, QLatin1Char(' ')) + c->text();
        const QString key = c->data(KeyRole).toString();
        if (!key.isEmpty()) line += QStringLiteral(" [") + key + QLatin1Char(']');
        out << line;
        outlineOf(c, level + 1, out);
    }
}
}  // namespace

QStringList LibraryTree::outline() const {
    QStringList out;
    outlineOf(invisibleRootItem(), 0, out);
    return out;
}

}  // namespace gj::libraries
