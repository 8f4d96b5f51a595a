#pragma once
// The chapter trees of the library pane, as item models. Every node carries
// a key (unique over the whole tree, as the tree control keeps them), the
// index of its image and of its selected image. A node whose key is already
// in the tree is not added; nodes without key always are.
#include <QHash>
#include <QList>
#include <QStandardItemModel>
#include <QString>
#include <functional>

namespace gj::libraries {

// Roles of a tree node beside its text (Qt::DisplayRole).
enum TreeRole {
    KeyRole = Qt::UserRole + 1,
    ImageRole,
    SelectedImageRole,
};

class LibraryTree : public QStandardItemModel {
public:
    LibraryTree() = default;

    // Removes every node.
    void empty();
    // Adds a node under parent (nullptr: top level). Returns the new node, or
    // nullptr when the key is not empty and already in the tree.
    QStandardItem* addNode(QStandardItem* parent, const QString& key, const QString& text,
                           int image, int selectedImage);
    // The node with that key; nullptr when none.
    QStandardItem* node(const QString& key) const;
    // Removes the node with that key and everything under it; false when
    // there is none.
    bool removeNode(const QString& key);
    // The nodes in the order they were added since the tree was last emptied.
    const QList<QStandardItem*>& addedOrder() const { return m_order; }
    int nodeCount() const { return int(m_order.size()); }

    // The texts of the children of parent (nullptr: top level), in order.
    QStringList childTexts(const QStandardItem* parent = nullptr) const;
    // The outline of the tree, one line per node: two blanks a level, the
    // text, then " [key]" when the node has one. Handy to compare whole trees.
    QStringList outline() const;

private:
    QHash<QString, QStandardItem*> m_keys;
    QList<QStandardItem*> m_order;
};

// Progress of a long pass: value out of maximum; (0, 0) when it is over.
using Progress = std::function<void(int value, int maximum)>;

}  // namespace gj::libraries
