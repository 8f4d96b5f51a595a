#pragma once
// Undo of cell edits: one ring of the newest 11 edits per grid kind (the
// item sheets 1 and 10, the sub-item fee program 6, the quantity lines 9,
// the measure and other-item tables 11, the fee summary 13), shared by all
// project windows. Other grids (sheet 19 among them) have no ring.
//
// An entry names the window's session, the grid, the row by its key (the
// tjb id of a sheet row, the stid or rowid of a side-table row; grid 11 also
// the table it showed), the column and the text before the edit. So an
// undo after rows were inserted, moved or deleted restores the row it was
// made on, and never a row of another project.
#include <QList>
#include <QString>
#include <utility>

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

struct SheetSnapshot;

// undoedit(grid, action):
//  0 records the edit of the cell at row, col (the grid's current cell when
//    they are -1); its text before the edit is session.editoldtext. Nothing
//    is recorded while an undo is restoring a cell.
//  1 forgets this window's entries of the grid's ring.
//  2 undoes the newest entry of this window in the grid's ring: the entry
//    is taken off the ring whatever follows. Newer entries of other windows
//    are thrown away on the way; a row no longer shown is told
//    ("kUndoRowGone"); otherwise
//    "是否把[current]还原为[old]?" is asked, and Yes restores the cell:
//    on sheets 1 and 10 through applycelledit (the quantity formula and the
//    quantity as setrowquantity stores a typed one; other columns above 6
//    reprice the row and roll up from it), on grids 6, 9, 11 and 13 as an
//    edit of that cell (stored by saveauxcell, then the grid's own after-
//    edit). The restore records no entry.
//  3 answers whether the grid's ring has an entry of this window (the undo
//    tool's state).
// Returns true for action 3 with an entry, and for action 2 when a cell
// was restored; false otherwise.
bool undoedit(project::ProjectSession& session, int grid, int action, int row = -1, int col = -1);

// The grid the undo tool works on: the current grid when it keeps edits,
// else the current item sheet (after a pick in the library list, the
// sheet the item went into).
int undogrid(const project::ProjectSession& session);
// The undo tool's state: whether that grid's ring holds an edit of this
// window, that is whether 撤消 has something to take back.
bool canundo(const project::ProjectSession& session);

// A command replaced the rows of sheet `grid` (1, 10 or 19) of the window's
// current unit; `rows` holds them as they were. The command becomes the
// newest entry of the sheet's ring: its undo asks undoreplacequestion and
// puts the rows back (restoresheetsnapshot). Answered No, or pressed while
// another unit is current (told undootherunit), the entry stays.
void recordreplacedrows(const project::ProjectSession& session, int grid, SheetSnapshot rows);
QString undoreplacequestion(const SheetSnapshot& rows);
QString undootherunit(const SheetSnapshot& rows);

// The edit just recorded on row `row` of `grid` changed other cells of the
// row with it (a fee line's formula and rate when its unit price was
// typed): `cells` holds them as (column, text before the edit), and one
// undo of the edit puts them back too, before the cell itself. Nothing
// when the newest entry of the grid's ring is not that row's.
void recordalongside(const project::ProjectSession& session, int grid, int row,
                     const QList<std::pair<int, QString>>& cells);
// True while an undo is putting a cell back: what a typed cell decides for
// other cells is not decided again then.
bool undorestoring();

// Drops every entry of the window from every ring (its session is going).
void forgetundoentries(const project::ProjectSession& session);

inline const QString kUndoRowGone = QStringLiteral("要还原的单元格所在的行已不存在，这一步修改不能还原。");
QString undoquestion(const QString& current, const QString& old);

}  // namespace gj::sheet
