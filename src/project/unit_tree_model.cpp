/*
 * Keeps the nodes in one flat list where a node's handle is its index, while the shown order lives
 * apart in m_top and each node's children list. Removing a node only marks it and its subtree and
 * unlinks it from its siblings, so other handles stay good until clear(). Searches over the list
 * therefore skip marked nodes, and methods here that take a handle check it with valid(). Changes
 * end in touch(), which raises the revision a view compares.
 */
#include "project/unit_tree_model.h"

namespace gj::project {

// Handles start again at 0 afterwards, so one kept from before may name a different node. The
// revision goes on counting.
void UnitTree::clear() {
    m_nodes.clear();
    m_top.clear();
    m_selected = -1;
    touch();
}

int UnitTree::count() const {
    int c = 0;
    for (const UnitNode& n : m_nodes) c += n.removed ? 0 : 1;
    return c;
}

QList<int> UnitTree::collection() const {
    QList<int> out;
    for (int i = 0; i < m_nodes.size(); ++i)
        if (!m_nodes[i].removed) out.append(i);
    return out;
}

int UnitTree::first() const {
    for (int i = 0; i < m_nodes.size(); ++i)
        if (!m_nodes[i].removed) return i;
    return -1;
}

bool UnitTree::valid(int handle) const {
    return handle >= 0 && handle < m_nodes.size() && !m_nodes[handle].removed;
}

void UnitTree::settext(int handle, const QString& text) {
    if (!valid(handle) || m_nodes[handle].text == text) return;
    m_nodes[handle].text = text;
    touch();
}

void UnitTree::setimage(int handle, int image) {
    if (!valid(handle) || m_nodes[handle].image == image) return;
    m_nodes[handle].image = image;
    touch();
}

int UnitTree::add(int relative, Relation relation, const QString& key, const QString& text, int image) {
    if (relation != Relation::Top && !valid(relative)) return -1;
    UnitNode n;
    n.key = key;
    n.text = text;
    n.image = image;
    const int h = int(m_nodes.size());
    switch (relation) {
    case Relation::Top:
        n.parent = -1;
        m_top.append(h);
        break;
    case Relation::LastChild:
        n.parent = relative;
        m_nodes[relative].children.append(h);
        break;
    case Relation::LastSibling:
    // With siblings 0 and 2, NextSibling of 0 inserts at index 1, giving 0, h, 2.
    case Relation::NextSibling: {
        n.parent = m_nodes[relative].parent;
        QList<int>& list = n.parent < 0 ? m_top : m_nodes[n.parent].children;
        if (relation == Relation::LastSibling)
            list.append(h);
        else
            list.insert(list.indexOf(relative) + 1, h);
        break;
    }
    }
    // The parent's list is updated before this, since growing m_nodes may move the nodes.
    m_nodes.append(n);
    touch();
    return h;
}

void UnitTree::remove(int handle) {
    if (!valid(handle)) return;
    const int parentHandle = m_nodes[handle].parent;
    QList<int>& list = parentHandle < 0 ? m_top : m_nodes[parentHandle].children;
    const int at = int(list.indexOf(handle));

    // The selection moves the way a tree view moves it.
    bool selectionGone = false;
    // Walking up from the selection also catches a selected descendant of the removed node.
    for (int s = m_selected; s >= 0; s = m_nodes[s].parent)
        if (s == handle) selectionGone = true;

    QList<int> stack{handle};
    while (!stack.isEmpty()) {
        const int h = stack.takeLast();
        m_nodes[h].removed = true;
        stack.append(m_nodes[h].children);
    }
    list.removeAt(at);
    // After the unlinking, at is the index of the next sibling: taking 7 from 4, 7, 9 selects 9,
    // and taking 9 selects 7.
    if (selectionGone) {
        if (at < list.size())
            m_selected = list[at];
        else if (at > 0)
            m_selected = list[at - 1];
        else
            m_selected = parentHandle;
    }
    touch();
}

// With duplicate keys the one added first wins, whatever its place in the tree.
int UnitTree::find(const QString& key) const {
    for (int i = 0; i < m_nodes.size(); ++i)
        if (!m_nodes[i].removed && m_nodes[i].key == key) return i;
    return -1;
}

int UnitTree::parent(int handle) const { return valid(handle) ? m_nodes[handle].parent : -1; }

const QList<int>& UnitTree::children(int handle) const {
    static const QList<int> none;
    return valid(handle) ? m_nodes[handle].children : none;
}

QList<int> UnitTree::siblings(int handle) const {
    if (!valid(handle)) return {};
    const int p = m_nodes[handle].parent;
    return p < 0 ? m_top : m_nodes[p].children;
}

QList<int> UnitTree::treeorder() const {
    QList<int> out;
    QList<int> stack;
    // Pushed in reverse, so the first node is popped first and its children come before its next
    // sibling.
    for (int i = int(m_top.size()) - 1; i >= 0; --i) stack.append(m_top[i]);
    while (!stack.isEmpty()) {
        const int h = stack.takeLast();
        out.append(h);
        const QList<int>& c = m_nodes[h].children;
        for (int i = int(c.size()) - 1; i >= 0; --i) stack.append(c[i]);
    }
    return out;
}

std::optional<qint64> UnitTree::stidofkey(const QString& key) {
    bool ok = false;
    // Key i42 gives 42; a lone i leaves empty text, which fails to parse and gives nullopt.
    const qint64 v = key.mid(1).toLongLong(&ok);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<qint64> UnitTree::stid(int handle) const {
    if (!valid(handle)) return std::nullopt;
    return stidofkey(m_nodes[handle].key);
}

void UnitTree::select(int handle) {
    const int s = valid(handle) ? handle : -1;
    if (s == m_selected) return;
    m_selected = s;
    touch();
}

}  // namespace gj::project
