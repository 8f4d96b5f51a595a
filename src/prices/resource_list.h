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
//
// The special lists and 全部 add both sheets up and read prices and
// attributes from the price list (cjb). Nodes whose text holds "调差项目"
// keep only the codes of the quota library's adjusted-materials list
// (价格文件\<library>.tzcl, table jgk) when there is one. Layout 15 (bg)
// hides columns (its n-th row column n); column 18 lists the sdclist
// classes. For 材料 and 主材 while material prices are calculated, the
// columns come from layout 16 instead: 选择, then one per layout row (its
// caption split at the first "-" over the two heading rows; editable when
// it holds 单价 or 其他); buildupshown then answers true.
bool rejg(project::ProjectSession& session, const QString& text, const QString& path, grid::GridData& grid);

// Whether grid 12 shows the layout from the price build-up (Tree1(5).Tag
// "1") rather than the standard twenty columns.
bool buildupshown(const grid::GridData& grid);

// The column of grid 12 that shows the market price: 7 in the standard
// layout, the column of the scdj field in the build-up layout (its hidden
// row 2 names the fields); -1 when the build-up shows no market price.
int marketpricecolumn(const grid::GridData& grid);

}  // namespace gj::prices
