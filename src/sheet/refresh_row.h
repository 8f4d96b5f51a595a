#pragma once
// Redrawing one row of an item sheet from the database after the row was
// priced or edited: its values through the sheet's select list, then the
// styles of its kind and level. The refresh only adds styles: a colour,
// bold face or icon an earlier styling left on the row stays.
#include <QList>
#include <QtGlobal>
#include <utility>
#include <optional>

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// The tjb id a sheet grid row shows in its last column; nullopt for a row
// outside the grid or a last cell that holds no whole number (blanks around
// it are ignored).
std::optional<qint64> gridrowid(const grid::GridData& grid, int row);

// Re-reads the tjb row `id` into grid row `row` of the grid of the current
// sheet, through the sheet's select list (sheetfieldlists of the current
// sheet's kind): the k-th expression fills grid column k + 1. With row < 0
// the grid row is searched by id in the last column from grid row 2 on and
// handed back through `row`; when it is not found nothing happens. A row
// whose select fails keeps its cells; a column whose expression the select
// list cannot evaluate keeps its cell.
void refreshrow(project::ProjectSession& session, grid::GridData& grid, int& row, qint64 id);

// refreshrow for many rows (grid row, tjb id) of the current sheet's grid
// in one read of the database: each row ends as refreshrow leaves it, the
// rows styled from the top down. Should the read fail, the rows are
// refreshed one by one.
void refreshgridrows(project::ProjectSession& session, grid::GridData& grid, const QList<std::pair<int, qint64>>& rows);

}  // namespace gj::sheet
