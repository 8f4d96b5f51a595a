#pragma once
// The resource summary grid of the resource tab (grid 12): the current
// unit's resources (table rcj) of the category chosen in the category tree.
#include <QString>

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

// The condition a category node puts on rcj: the sheet (lb 1 the building
// or bill items, 2 installation or measures; none for 全部 and the special
// lists, which add both sheets up) and the resource class or special list.
struct ResourceCategory {
    int sheet = 2;          // 1, 2, or 0 for both sheets summed
    QString condition;      // on rcj; empty: every resource
};
// `path` is the node's full path ("\"-separated), `text` its own text.
ResourceCategory resourcecategory(const QString& text, const QString& path);

// rejg(text): fills the grid with twenty columns (selection, code, name,
// model (规格), unit, quantity, quota and market price, coefficient,
// totals, differences, then the attribute columns), three heading rows (the
// third, hidden, holds the field expressions and ticks the editable
// columns) and one row per resource; the management-fee and adjustment
// pseudo resources (glf, rgtz, cltz, jxtz) are left out. False, the grid
// untouched, when the project database is not open or the read fails.
bool rejg(project::ProjectSession& session, const QString& text, const QString& path, grid::GridData& grid);

}  // namespace gj::prices
