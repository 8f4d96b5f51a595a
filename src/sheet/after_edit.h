#pragma once
// The end of a cell edit in a grid of the project window (the after-edit
// event of mstj(n)): the common head, and the branch of the item sheets
// (grids 1, 10 and 19), where a typed code fills the row from the
// libraries, a quantity, unit, fee file or price is stored and the row is
// repriced and the sheet rolled up. The whole edit of an item sheet is one
// transaction: when the database refuses a step, everything it wrote is
// rolled back, the row shows its stored values again and the user is told.
#include <QString>
#include <functional>

#include "sheet/code_entry.h"

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// The message shown when an edit could not be stored; the database's
// reason follows on the next line.
inline const QString kEditFailed = QStringLiteral("修改未能保存，已恢复原值：");

// One branch of an after-edit as one transaction of the window's project:
// when the database refuses a step, everything the branch wrote is rolled
// back and the user is told (kEditFailed and the reason). Returns false
// then; true also without an open project (nothing runs).
bool edittransaction(project::ProjectSession& session, const std::function<void()>& branch);

// afteredit(grid, row, column): the edited cell is (row, column) of
// mstj(gridindex), which is also the grid's current cell; its text before
// the edit is session.editoldtext. Returns false when an item-sheet edit
// failed and was rolled back.
bool afteredit(project::ProjectSession& session, int gridindex, int row, int col);

// Enter in the code cell (column 2) of row `row` of an item sheet, after the
// edit was committed (and the after-edit ran): unless the after-edit applied
// the code itself (codeappliedflag, lowered here), the code goes to
// fillrowfromcode as a bill (清单 rows, and nine or more digits on a quota
// row), a quota (子目, 估价) or a resource (resource rows, and a numeric
// material code of the quota library typed on a quota row). A quota code is
// completed first (a bare number takes the chapter of the quota above, the
// number after "-" four digits), a bill code from its shorthand (3 under
// the bill 010101001 is 010101003). A code with "+" or "*" enters its head
// and keeps the whole text. A bill typed over another kind of row becomes a
// bill beside the enclosing bill with the next bill number. `oldtext` is
// the code cell's text before the edit.
CodeEntryOutcome entercode(project::ProjectSession& session, int gridindex, int row, const QString& oldtext);

// Enter in the code cell: the after-edit of the cell, then entercode for a
// changed code, as one transaction; when either fails, both are rolled
// back and the row shows its stored values (the code as it was). Returns
// false then.
bool aftercodeenter(project::ProjectSession& session, int gridindex, int row, const QString& oldtext);

}  // namespace gj::sheet
