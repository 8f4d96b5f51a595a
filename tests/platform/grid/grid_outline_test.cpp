// The outline tree of a GridData: node queries, adding nodes, folding.
#include <QSignalSpy>

#include "platform/grid/grid_data.h"
#include "support/test_support.h"

using namespace gj::grid;

namespace {

// Two header rows, then rows of these levels (-1: a detail row that is no
// node); column 1 names each row by a letter.
//   2 A(0)
//   3   B(1)
//   4     C(2)
//   5     D      detail row of C
//   6     E(2)
//   7   F(1)
//   8 G(0)
//   9     H(2)   a level skipped: still G's child
//  10   I(1)
std::unique_ptr<GridData> tree() {
    const int levels[] = {0, 1, 2, -1, 2, 1, 0, 2, 1};
    auto g = std::make_unique<GridData>(2, 3, 2, 0);
    for (int level : levels) {
        const int r = g->appendRow();
        g->setText(r, 1, QString(QChar('A' + r - 2)));
        if (level >= 0) g->setNode(r, true, level);
    }
    g->setOutlineBar(true);
    g->setOutlineCol(1);
    return g;
}

}  // namespace

TEST(GridOutline, NodeQueries) {
    auto g = tree();
    struct Case {
        int row;
        int node, parent, subtreeEnd, firstChild, lastChild, nextSibling, previousSibling;
        QList<int> children;
    };
    const Case cases[] = {
        {2, 2, -1, 7, 3, 7, 8, -1, {3, 7}},
        {3, 3, 2, 6, 4, 6, 7, -1, {4, 6}},
        {4, 4, 3, 5, -1, -1, 6, -1, {}},
        {5, 4, 3, 5, -1, -1, 6, -1, {}},  // a detail row answers for its node
        {6, 6, 3, 6, -1, -1, -1, 4, {}},
        {7, 7, 2, 7, -1, -1, -1, 3, {}},
        {8, 8, -1, 10, 9, 10, -1, 2, {9, 10}},
        {9, 9, 8, 9, -1, -1, 10, -1, {}},
        {10, 10, 8, 10, -1, -1, -1, 9, {}},
        {1, -1, -1, -1, -1, -1, -1, -1, {}},  // header rows are outside the outline
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(g->nodeOf(c.row), c.node);
        EXPECT_EQ(g->parentNode(c.row), c.parent);
        EXPECT_EQ(g->subtreeEnd(c.row), c.subtreeEnd);
        EXPECT_EQ(g->firstChild(c.row), c.firstChild);
        EXPECT_EQ(g->lastChild(c.row), c.lastChild);
        EXPECT_EQ(g->nextSibling(c.row), c.nextSibling);
        EXPECT_EQ(g->previousSibling(c.row), c.previousSibling);
        EXPECT_EQ(g->childNodes(c.row), c.children);
    }
    EXPECT_TRUE(g->canCollapse(4));  // its detail row folds away
    EXPECT_FALSE(g->canCollapse(6));
}

TEST(GridOutline, AddingNodesGoesAfterTheSubtree) {
    auto g = tree();
    // Next sibling of B goes after B's subtree (rows 3..6), at B's level.
    EXPECT_EQ(g->addNextSibling(3), 7);
    EXPECT_EQ(g->outlineLevel(7), 1);
    EXPECT_EQ(g->text(7, 1), "");
    EXPECT_EQ(g->text(8, 1), "F");  // F moved down
    EXPECT_EQ(g->parentNode(7), 2);
    // Last child of G (now row 9) goes after G's subtree, one level down.
    const int child = g->addLastChild(9);
    EXPECT_EQ(child, 12);
    EXPECT_EQ(g->outlineLevel(child), 1);
    EXPECT_EQ(g->lastChild(9), child);
    EXPECT_EQ(g->parentNode(child), 9);
    // A row before any node belongs to none.
    GridData flat(4, 2, 1, 0);
    EXPECT_EQ(flat.addNextSibling(2), -1);
    EXPECT_EQ(flat.addLastChild(2), -1);
}

TEST(GridOutline, FoldingToALevelCollapsesDeeperNodes) {
    auto g = tree();
    g->foldToLevel(1);
    // Nodes of level 2 collapse; only C's detail row D is below one.
    QVector<bool> hidden = g->outlineHiddenRows();
    for (int r = 0; r < g->rowCount(); ++r) EXPECT_EQ(hidden[r], r == 5) << r;
    g->foldToLevel(0);
    hidden = g->outlineHiddenRows();
    const QList<int> shown{0, 1, 2, 3, 7, 8, 9, 10};  // B is collapsed: C, D and E go
    for (int r = 0; r < g->rowCount(); ++r) {
        EXPECT_EQ(hidden[r], !shown.contains(r)) << r;
        EXPECT_EQ(g->isHiddenByOutline(r), hidden[r]) << r;
    }
    EXPECT_EQ(g->rowCount(), 11);  // collapsed rows stay in the model
    EXPECT_EQ(g->text(4, 1), "C");
    EXPECT_TRUE(g->isCollapsed(9));  // a collapsed node with nothing below it still shows
    g->expandAll();
    EXPECT_FALSE(g->outlineHiddenRows().contains(true));
}

TEST(GridOutline, ShowingARowExpandsItsAncestors) {
    auto g = tree();
    g->setCollapsed(2, true);
    g->setCollapsed(3, true);
    g->setCollapsed(4, true);
    g->setCollapsed(8, true);
    EXPECT_TRUE(g->isHiddenByOutline(6));
    g->showRow(6);
    EXPECT_FALSE(g->isHiddenByOutline(6));
    EXPECT_FALSE(g->isCollapsed(2));
    EXPECT_FALSE(g->isCollapsed(3));
    EXPECT_TRUE(g->isCollapsed(4));  // not an ancestor of row 6
    EXPECT_TRUE(g->isCollapsed(8));
    g->showRow(5);  // a detail row needs its own node open too
    EXPECT_FALSE(g->isCollapsed(4));
    EXPECT_FALSE(g->isHiddenByOutline(5));
}

// However a node came to be collapsed (and whatever expanded the grid
// before), the rows below it are hidden and showing one opens it.
TEST(GridOutline, ShowingARowOpensANodeHoweverItWasCollapsed) {
    struct Case {
        const char* name;
        void (*collapse)(GridData&);
        int row;       // hidden by the collapse, then shown
        int ancestor;  // the collapsed node showRow opens
    };
    const Case cases[] = {
        {"by hand", [](GridData& g) { g.setCollapsed(3, true); }, 4, 3},
        {"folded to a level", [](GridData& g) { g.foldToLevel(0); }, 4, 3},
        {"by hand after all was expanded",
         [](GridData& g) {
             g.foldToLevel(0);
             g.expandAll();
             g.setCollapsed(8, true);
         },
         10, 8},
        {"after another collapsed node was removed with its rows",
         [](GridData& g) {
             g.setCollapsed(3, true);
             g.setCollapsed(8, true);
             g.removeRows(8, 3);
         },
         4, 3},
        {"after another collapsed node became a detail row",
         [](GridData& g) {
             g.setCollapsed(3, true);
             g.setCollapsed(4, true);
             g.setNode(4, false);
         },
         4, 3},
        {"moved with its subtree",
         [](GridData& g) {
             g.setCollapsed(8, true);
             g.moveRows(8, 3, 2);  // G, H and I now stand at rows 2..4
         },
         3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = tree();
        g->showRow(c.row);  // nothing collapsed yet: nothing to open
        c.collapse(*g);
        EXPECT_TRUE(g->isCollapsed(c.ancestor));
        EXPECT_TRUE(g->isHiddenByOutline(c.row));
        g->showRow(c.row);
        EXPECT_FALSE(g->isCollapsed(c.ancestor));
        EXPECT_FALSE(g->isHiddenByOutline(c.row));
    }
    // A grid filled afresh holds no collapsed node.
    auto g = tree();
    g->setCollapsed(2, true);
    GridData copy;
    copy.copyFrom(*g);
    EXPECT_FALSE(copy.isCollapsed(2));
    EXPECT_FALSE(copy.isHiddenByOutline(3));
}

TEST(GridOutline, ChangesAreAnnounced) {
    auto g = tree();
    QSignalSpy spy(g.get(), &GridData::outlineChanged);
    g->foldToLevel(5);  // nothing is deeper: no change
    EXPECT_EQ(spy.count(), 0);
    g->setCollapsed(3, true);
    g->setCollapsed(3, true);
    g->setCollapsed(5, true);  // not a node
    EXPECT_EQ(spy.count(), 1);
    g->setNode(5, true, 3);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(g->nodeOf(5), 5);
    EXPECT_EQ(g->parentNode(5), 4);
}

namespace {

// The end of a row's subtree by walking the rows after its node.
int walkedSubtreeEnd(const GridData& g, int row) {
    const int n = g.nodeOf(row);
    if (n < 0) return -1;
    for (int r = n + 1; r < g.rowCount(); ++r)
        if (g.isNode(r) && g.outlineLevel(r) <= g.outlineLevel(n)) return r - 1;
    return g.rowCount() - 1;
}

}  // namespace

// The grid keeps count of its nodes by level, and the last subtree end it
// found, to answer without a walk: every way rows and outline change keeps
// both true, so each subtree end stays the one a walk finds.
TEST(GridOutline, SubtreeEndsStayTheWalkedOnesThroughEveryChange) {
    GridData g(2, 2, 2, 0);
    GridData other(5, 2, 2, 0);
    other.setNode(2, true, 0);
    other.setNode(3, true, 1);
    quint32 seed = 12345;
    const auto next = [&seed](int below) {
        seed = seed * 1664525u + 1013904223u;
        return below <= 0 ? 0 : int((seed >> 8) % quint32(below));
    };
    int shortcut = 0;
    for (int step = 0; step < 3000; ++step) {
        const int rows = g.rowCount();
        const int any = std::max(rows, 1);
        g.subtreeEnd(next(any));  // the subtree the grid keeps before the change
        switch (next(14)) {
        case 0:
        case 1: g.insertRows(next(rows + 1), 1 + next(3)); break;
        case 2: g.removeRows(next(any), 1 + next(3)); break;
        case 3: g.moveRows(next(any), 1 + next(2), next(rows + 1)); break;
        case 4:
        case 5:
        case 6: g.setNode(next(any), next(4) != 0, next(8) == 0 ? 0 : 1 + next(3)); break;
        case 7: g.setOutlineLevel(next(any), next(4)); break;
        case 8: g.setRowCount(next(3) == 0 ? next(4) : rows + next(3)); break;
        case 9: {
            std::vector<int> order;
            for (int r = 2; r < rows; ++r)
                if (next(5) != 0) order.insert(order.begin() + next(int(order.size()) + 1), r);
            g.reorderRows(std::min(2, rows), order);
            break;
        }
        case 10:
            if (next(2)) g.setContent(g.content());
            else g.copyFrom(next(2) ? other : g);
            break;
        case 11: g.appendKeptRows(*g.keepRows(next(any))); break;
        default: {
            // Rows going in one by one at the end of a node's subtree, as
            // an import puts them, some becoming nodes below it.
            const int n = g.nodeOf(next(any));
            if (n < 0) break;
            for (int k = 0; k < 6; ++k) {
                const int at = g.subtreeEnd(n) + 1;
                g.insertRows(at, 1);
                if (next(3)) g.setNode(at, true, g.outlineLevel(n) + 1 + next(2));
                ASSERT_EQ(g.subtreeEnd(n), walkedSubtreeEnd(g, n)) << "step " << step << " node " << n;
            }
            // The row closing the subtree opens it again by going deeper.
            const int after = g.subtreeEnd(n) + 1;
            if (after < g.rowCount()) {
                if (next(2)) g.setOutlineLevel(after, g.outlineLevel(n) + 1);
                else g.setNode(after, next(2) != 0, g.outlineLevel(n) + 1);
                ASSERT_EQ(g.subtreeEnd(n), walkedSubtreeEnd(g, n)) << "step " << step << " node " << n;
            }
            if (next(2)) g.setOutlineLevel(g.subtreeEnd(n), next(3));
            break;
        }
        }
        for (int r = 0; r < g.rowCount(); ++r) {
            ASSERT_EQ(g.subtreeEnd(r), walkedSubtreeEnd(g, r)) << "step " << step << " row " << r;
            if (g.isNode(r) && g.outlineLevel(r) == 0 && g.subtreeEnd(r) == g.rowCount() - 1) ++shortcut;
        }
        if (g.rowCount() > 60) g.setRowCount(20);
    }
    EXPECT_GT(shortcut, 100);  // the lone top node's answer was asked for often
}
