#pragma once
// Redrawing one row of an item sheet from the database after the row was
// priced or edited. This is the least form the pricing code needs: the
// row's values are re-read into its cells; the styling of the full sheet
// loader (colours, bold face, icons, outline levels) is left to it.
#include <QtGlobal>

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// Re-reads the tjb row `id` into grid row `row` of the grid of the current
// sheet, through the sheet's select list (sheetfieldlists of the current
// sheet's kind): the k-th expression fills grid column k + 1. With row < 0
// the grid row is searched by id in the last column from grid row 2 on and
// handed back through `row`; when it is not found nothing happens.
//
// Only expressions that are plain tjb fields are read (the select list
// comes from the project file); the cells of other expressions are left as
// they are.
void refreshrow(project::ProjectSession& session, grid::GridData& grid, int& row, qint64 id);

}  // namespace gj::sheet
