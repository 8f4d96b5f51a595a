#pragma once
// An entry picked from a drop-down list of a grid of the project window
// (itemfeechoice). In the item-fee grid (mstj(8)) a picked installation fee
// takes its base and rates from the quota library (DEAZJJFB1 of the quota's
// chapter), and the grid's lines become the item fees (gcf) of every
// selected quota row of the current sheet.
#include <QString>
#include <QtGlobal>

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// The chapter of the quota row `row` of `sheetgrid`: deb.zj of its quota in
// the window's quota library, found by deid (libraries of version V1.0 and
// V3.0) or by debh; when the quota is not found, the row's third column
// from the right. Empty when neither gives one.
QString quotachapter(project::ProjectSession& session, const grid::GridData& sheetgrid, int row);

// The rows stored and whether the pick went on to the end.
struct ItemFeeChoice {
    bool stopped = false;  // no chapter or no library fee of that name
    int rows = 0;          // quota rows whose item fees were replaced
};

// itemfeechoice(grid): the pick just made in the current cell of
// mstj(gridindex). Grid 8:
//  1. a fee name (column 2) fills the line from the first DEAZJJFB1 row of
//     that name in the quota's chapter (base, rate, four shares) and
//     colours it (white for "无"); no chapter or no such row: it stops;
//  2. for a pick in any column the chapter must be found as well (a pick
//     of the class, column 0, stores the lines under the quota's chapter;
//     none: it stops);
//  3. every 子目 row from the sheet's current row down to the end of its
//     selection gets the grid's lines as its item fees, replacing its old
//     ones (lb from column 0 while sheet 10's tab shows, else "子目费用";
//     id1 the row's bill group when it has one; rates only where given); a
//     selection made upwards stores nothing; one transaction;
//  4. the item fees of the current row are shown again (showfeeadjust).
// Then, for every grid, the list goes and the cell is edited again (not
// after a stop).
ItemFeeChoice itemfeechoice(project::ProjectSession& session, int gridindex);

}  // namespace gj::sheet
