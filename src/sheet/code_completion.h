#pragma once
// Enter in a cell editor of the project window's grids: what completes the
// text typed and where the cursor goes next. The code cell of an item sheet
// is handled by entercode (after_edit.h), which calls the shorthand rules
// here; the code column of the composition grids takes a library resource;
// and on the item sheets the cursor moves on to the next place to type,
// in add mode (Opttz 增加) opening a new quota row after the row just
// entered.
#include <QString>
#include <QtGlobal>

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// Bill shorthand of the code typed in grid row `row`: a code of at most
// three characters under a bill (the first 清单 row above) becomes the
// first six characters of that bill's code followed by the number in three
// digits (a non-numeric code counts as 1); then a four-character code gets
// "01001", a six-character one "001", and a longer one than nine
// characters is cut to nine.
QString completebillcode(const grid::GridData& grid, int row, QString code);

// Where a bill typed over a row of another kind goes: beside the bill that
// encloses the row (its parent, or its grandparent when the parent is no
// bill), else where the row stands. `found` is false when the row is gone.
struct BillPlace {
    bool found = false;
    qint64 dwxs = 0;
    int lbid = 0;
};
BillPlace billplace(project::ProjectSession& session, const grid::GridData& grid, int row);

// Moves the row `id` (just filled as a bill) to `place` with the next bill
// number of the current sheet and unit (and deh = typed when typed has 12
// characters), drops its old resources, conversions, item fees and mix
// contents, prices it and rolls the sheet up. The sheet is laid out again.
void movebilltoplace(project::ProjectSession& session, int gridindex, qint64 id, const BillPlace& place,
                     const QString& typed);

// Enter in the code column (column 0) of the composition grids 4 (the
// current item's resources) and 5 (a mix's contents): a resource of the
// quota library with that code fills columns 1 to 5 of the line and marks
// it "替换:" in column 8; grid 5 saves the mix first; the current item row
// is repriced and the sheet rolled up. An unknown code changes nothing.
// Returns whether the line was filled.
bool compositioncode(project::ProjectSession& session, int gridindex, int row);

// The cursor rules after Enter in column `col` of row `row` of an item
// sheet (grids 1, 10, 19): on to the price or the next row, a new quota row
// in add mode after the row just entered (or on the last row, or after a
// named 估价 row), the code cell's editor when the row has no code, then
// the column steps (2 → 8 or 4, 4 → 5, 5 → 7) and currowid. Other grids
// keep their cursor.
void moveon(project::ProjectSession& session, int gridindex, int row, int col);

}  // namespace gj::sheet
