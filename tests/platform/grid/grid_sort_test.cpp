// Numeric sorting of grid rows.
#include "platform/grid/grid_sort.h"

#include <gtest/gtest.h>

using namespace gj::grid;

namespace {

void fill(GridData& g, const QList<QStringList>& rows) {
    g.setRowCount(int(rows.size()) + 1);
    g.setColCount(4);
    g.setFixedRows(1);
    g.setFixedCols(0);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) g.setText(r + 1, c, rows[r][c]);
}

QStringList firstcol(const GridData& g) {
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r) out << g.text(r, 0);
    return out;
}

}  // namespace

TEST(GridSort, RowsSortByNumberNotByTextAndKeepTheirOrderOnTies) {
    GridData g;
    fill(g, {{"a", "10"}, {"b", "9"}, {"c", "x"}, {"d", "-1.5"}, {"e", "9"}});
    g.setText(0, 0, QStringLiteral("head"));
    g.setRowHidden(2, true);  // b
    g.setBold(CellRange::cell(1, 0), true);
    sortnumeric(g, 1);
    // Text counts as 0; equal nines keep b before e; the header stays.
    EXPECT_EQ(firstcol(g), (QStringList{"head", "d", "c", "b", "e", "a"}));
    EXPECT_TRUE(g.isRowHidden(3));  // b's flag went with it
    EXPECT_TRUE(g.isBold(5, 0));    // a's style too
}

TEST(GridSort, ABlockSortsOnlyItsRowsOnItsColumnsLeftmostFirst) {
    GridData g;
    fill(g, {{"a", "2", "1"}, {"b", "1", "5"}, {"c", "1", "3"}, {"d", "0", "0"}, {"e", "0", "9"}});
    // Rows 1-3, keys columns 1 then 2; rows 4 and 5 stay.
    sortnumeric(g, CellRange{1, 1, 3, 2});
    EXPECT_EQ(firstcol(g), (QStringList{"", "c", "b", "a", "d", "e"}));
    // A block given upside down is the same block.
    GridData h;
    fill(h, {{"a", "3"}, {"b", "1"}, {"c", "2"}});
    sortnumeric(h, CellRange{3, 1, 1, 1});
    EXPECT_EQ(firstcol(h), (QStringList{"", "b", "c", "a"}));
}
