/*
 * Sorts rows in three steps: read the keys once, stable-sort a list of row offsets, then move the
 * grid's rows to match. Offsets count from the block's first row.
 */
#include "platform/grid/grid_sort.h"

#include <algorithm>
#include <vector>

#include "platform/numbers/numbers.h"

namespace gj::grid {

void sortnumeric(GridData& grid, int col) { sortnumeric(grid, CellRange{grid.fixedRows(), col, grid.rowCount() - 1, col}); }

void sortnumeric(GridData& grid, const CellRange& block) {
    CellRange r = block.normalized();
    // Fixed rows never take part, even when the block covers them.
    r.row1 = std::max(r.row1, grid.fixedRows());
    r.row2 = std::min(r.row2, grid.rowCount() - 1);
    r.col1 = std::max(r.col1, 0);
    r.col2 = std::min(r.col2, grid.colCount() - 1);
    if (r.row1 >= r.row2 || r.col1 > r.col2) return;
    const int n = r.row2 - r.row1 + 1;
    const int keys = r.col2 - r.col1 + 1;
    std::vector<double> key(static_cast<size_t>(n) * static_cast<size_t>(keys));
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < keys; ++c) {
            double v = 0;
            if (!num::isNumeric(grid.text(r.row1 + i, r.col1 + c), &v)) v = 0;
            key[size_t(i) * size_t(keys) + size_t(c)] = v;
        }
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (int c = 0; c < keys; ++c) {
            const double x = key[size_t(a) * size_t(keys) + size_t(c)];
            const double y = key[size_t(b) * size_t(keys) + size_t(c)];
            // A later column decides only when the earlier ones are equal.
            if (x != y) return x < y;
        }
        return false;
    });
    // Each row in turn moved up to its place; `at` follows where the rows
    // not yet placed now stand.
    std::vector<int> at(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) at[size_t(i)] = i;
    for (int p = 0; p < n; ++p) {
        // Places before p are filled, so from is never less than p. Keys 3,1,2 give order 1,2,0:
        // offset 1 moves to 0, then offset 2 to 1, and the last row already stands right.
        const int from = at[size_t(order[size_t(p)])];
        if (from == p) continue;
        grid.moveRows(r.row1 + from, 1, r.row1 + p);
        for (int& a : at)
            if (a >= p && a < from) ++a;
        // Set after the loop, which would otherwise push this entry on to p + 1.
        at[size_t(order[size_t(p)])] = p;
    }
}

}  // namespace gj::grid
