#pragma once
// Folder prices/: the project's price list, resource lists and the
// resource summary, prices edited in the summary and the composition panel
// (summary_prices.h); the material picker (material_picker.h) and the price
// library window (price_library_window.h), with the chapter trees and
// listings they share (material_listing.h). Calls libraries/, project/ and
// sheet/; the price windows are reached through command_hooks.h and the main
// window's port.
//
// What the project window needs of the resources part before that part is
// complete.
#include <QString>
#include <QtGlobal>

#include "prices/market_prices.h"  // savescdj, for the editors of prices

namespace gj::project {
class ProjectSession;
}
namespace gj::grid {
class GridData;
}

namespace gj::prices {

// resourcesummary(id, mode): the composition grid mstj(4) of the lower
// tabs. Mode 1 (a bill): the resources of the quota rows of the bill (delb
// 3 and more, the bill's id1, on the current sheet) summed by code, each
// times the item's quantity, one row per code, without the adjustment
// resources rgtz, cltz, jxtz; the panel's editing buttons off
// (LowerTabView::compositionbuttons). Any other mode: the row's own
// resources (hlb): only main materials and equipment while 显示主材 is
// ticked, else all with option 18, else without the adjustment resources;
// ordered by quota, class and code for a "V3.0" library, else by class and
// code; editing buttons on. Columns: 0 code, name, size and type, unit,
// quota price, market price, coefficient, consumption, note, class, key;
// the field-name row hidden. A market price other than the quota price is
// bold; rows without a quota price and rows without consumption are
// shaded; a quota inside a combined item (class 0) heads the rows after it
// as an outline; the row of the code in the grid's "tag" property becomes
// current. Then showcomposition.
void resourcesummary(project::ProjectSession& session, qint64 id, int mode);

// showcomposition: with 显示组成 ticked (gridevents.showcomposition) and
// resources in mstj(4), the composition of its current row's code into
// mstj(5): the item's (currowid) own copy (cjhlb), else the project's
// composition (cjphb with the price list), else, while the project's price
// list is empty, the quota library's; seven columns (code, name,
// size and type, unit, quota price, market price, quantity "0.000"); the
// panel empty when none is found.
void showcomposition(project::ProjectSession& session);

// tracematerial: fills the lower grid of the resource tab (mstj(15)) for
// the resource of the summary grid's current row: the items that use it
// while 反查子目 is chosen (gridevents.materialuses), else its composition
// (resource_lookup.h).
void tracematerial(project::ProjectSession& session);

// showresourcetotals: the labour, material (mixes included) and machine
// amounts per unit of the selected item (currowid) from its resources, at
// quota prices or, with 按市场价 ticked (gridevents.atmarketprice), at
// market prices; main materials and equipment with 显示主材 ticked. The
// text shown beside the composition grid; empty without an item.
QString showresourcetotals(project::ProjectSession& session);

// The last column of a quantity line the user types into (drawing number,
// formula, result, note); the columns after it are kept by the program.
constexpr int kLastLineColumn = 3;

// The quantity lines of the selected item into mstj(9): drawing number,
// formula, result and note under their captions, typed into; the graphic
// formula's record and the keys hidden, as is the field-name row.
void showquantitylines(project::ProjectSession& session);
// The same for the lines of item `id` into `grid`.
void fillquantitylines(project::ProjectSession& session, grid::GridData& grid, qint64 id);

}  // namespace gj::prices
