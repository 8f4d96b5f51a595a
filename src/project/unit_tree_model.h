#pragma once
// The unit tree of a project window as data: the nodes Tree2 shows (key
// "i" + gcgl.stid, text, image), their order, the selected node, the
// tooltip and the unit the loader loaded last. The unit commands work on
// this model; the window mirrors it in its tree view after each command, so
// the rules run and are tested without a window.
#include <QList>
#include <QString>
#include <optional>

namespace gj::project {

struct UnitNode {
    QString key;   // "i" + stid
    QString text;  // shown text; may differ from the stored mc
    int image = 0;
    int parent = -1;  // handle of the parent; -1 for a top node
    QList<int> children;
    bool removed = false;
};

class UnitTree {
public:
    enum class Relation { Top, LastSibling, NextSibling, LastChild };

    void clear();
    bool isEmpty() const { return count() == 0; }
    int count() const;
    // The nodes in the order they were added (the tree's node collection).
    QList<int> collection() const;
    // The first node of the collection; -1 when empty.
    int first() const;

    bool valid(int handle) const;
    const UnitNode& node(int handle) const { return m_nodes.at(handle); }
    // Changes of text and image go through these so the view can follow.
    void settext(int handle, const QString& text);
    void setimage(int handle, int image);

    // Adds a node relative to another one (ignored for Top); returns its
    // handle, -1 when the relative node is not in the tree.
    int add(int relative, Relation relation, const QString& key, const QString& text, int image);
    // Removes a node with everything under it; a removed selected node
    // leaves no selection unless the tree picks a neighbour (as a tree view
    // does): the next sibling, else the previous one, else the parent.
    void remove(int handle);

    int find(const QString& key) const;
    int parent(int handle) const;
    const QList<int>& children(int handle) const;
    QList<int> toplevel() const { return m_top; }
    // The node with its siblings in tree order (top nodes for a top node).
    QList<int> siblings(int handle) const;
    // Depth-first order of the whole tree.
    QList<int> treeorder() const;

    // The stid a key stands for: the key without its first character.
    static std::optional<qint64> stidofkey(const QString& key);
    std::optional<qint64> stid(int handle) const;

    int selected() const { return m_selected; }
    void select(int handle);

    QString tooltip;  // Tree2's tooltip
    QString tag;      // the unit the loader loaded last (Tree2.Tag)

    // Raised by every change the view must show; a view rebuilds when it
    // differs from the revision it last drew.
    int revision() const { return m_revision; }

private:
    void touch() { ++m_revision; }
    QList<UnitNode> m_nodes;
    QList<int> m_top;
    int m_selected = -1;
    int m_revision = 0;
};

}  // namespace gj::project
