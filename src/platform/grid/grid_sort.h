#pragma once
// Sorting the rows of a grid into ascending numeric order, as the report
// row buffer's builders sort it: whole rows move (with their styles,
// outline flags and hidden flags); a cell that is no number counts as 0 and
// rows of equal keys keep their order.
#include "platform/grid/grid_data.h"

namespace gj::grid {

// Every data row (below the fixed rows) on one column.
void sortnumeric(GridData& grid, int col);
// The block's rows, its columns the keys, leftmost first.
void sortnumeric(GridData& grid, const CellRange& block);

}  // namespace gj::grid
