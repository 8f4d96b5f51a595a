#pragma once
// Rows of the outline tables a cost engineer edits row by row: the
// sub-item fee programs (zjb, grid 6), the fee summaries (hzb, grid 13), the
// measure and other-item tables (csxmb, qtcsf, qtxmf, qtgzf, jzjc, azjc,
// grid 11), the project summary (xmb, grid 18) and the earthwork rows of the
// information page (tbl土方计算, grid 0).
//
// Each table keeps its display order in a row number (`row` in zjb, `id`
// elsewhere, from 1) and its tree in LayerID (three digits a level); the
// formulas of its rows name other rows as F followed by a row number. These
// procedures keep number, tree and references right as rows come and go:
// insertfeerow and deletefeerows change the grid and the table together,
// shiftfeerefs moves the references, savetableorder writes the grid's order
// and outline back, the references following the rows.
//
// Promises:
// - every change of the database is one transaction (a savepoint inside a
//   caller's); a failure rolls it back, puts the grid back as it was and is
//   told once ("…未能完成，数据未作修改：…");
// - a grid row names its table row by the key in its last column: `stid`,
//   and for the six measure and other-item tables (which have no key of
//   their own) the rowid; only rows of the current unit (or fee file) are
//   reached;
// - a reference is a whole name of the formula language, F and digits in
//   either case: F12 is no reference to row 1, gcf1 and fy12zjf hold none;
//   the insides of labels "[…]" and lookups "{…}" are not read.
#include <QList>
#include <QHash>
#include <QString>
#include <optional>

namespace gj::project {
class ProjectSession;
}

namespace gj::calc {

// The tables these procedures serve and how each is shown: its grid, the
// row number field, the formula column of the grid and the unit column.
struct FeeTableSpec {
    QString table;        // as stored
    int grid = 0;         // mstj(grid)
    QString numberfield;  // "row" (zjb) or "id"; empty when the table has none
    int formulacol = 0;   // the grid column holding gs
};
// The row layout of `table` shown in mstj(grid); an empty table name stands for
// the grid's own table (grid 0 the information page's table, 11 the one of
// feetablekind). None for any other table or a table shown in another grid.
std::optional<FeeTableSpec> feetablespec(const project::ProjectSession& s, int grid, const QString& table);

enum class RefShift {
    Insert,  // a row was inserted at the position: references to it and below go up by one
    Delete,  // the row at the position was deleted: references below it go down by one,
             // one to it becomes 0 (a range shrinks instead)
};

// The formula with its row references moved; `changed` says whether any
// moved. A changed formula comes back in lower case with every reference
// written F<n>; an unchanged one comes back as it was.
QString shiftreferences(const QString& formula, RefShift mode, int position, bool* changed = nullptr);

// shiftfeerefs: the references of every formula shown in mstj(grid) moved as
// `mode` says from `position` on (a row number, 1 for the first data row).
// The formula is read from the column whose field-name row says "gs", else
// from `formulacol`; a changed formula goes into that cell and the row's gs.
// Returns the grid rows whose formula changed. A table without gs changes
// nothing. Throws db::DbError; callers hold the transaction.
QList<int> shiftfeerefs(project::ProjectSession& s, int grid, RefShift mode, const QString& table, int position,
                        int formulacol);

// savetableorder: numbers the grid rows 1, 2 … in column 0 and gives each
// table row its row number (rows of the grid without a table row use no
// number) and its LayerID from its outline level: levels 1 to 6 take the
// next three-digit piece of their level (numbers above 999 in full) after
// their parent's; deeper rows take the code of the row stored before them.
// A grid without outline counts every row as level 1. The references of the
// formulas follow the rows to their new numbers (a range whose rows no
// longer stand in one run becomes the sum of its rows), so a move of rows
// changes no amount. Returns false when it failed (rolled back and told).
bool savetableorder(project::ProjectSession& s, int grid, const QString& table = {});
// The same order written inside the caller's transaction: throws
// db::DbError and tells nothing. False when the grid shows no such table.
bool storetableorder(project::ProjectSession& s, int grid, const QString& table = {});

// insertfeerow: adds a row to the table and the grid. level 0: after the
// current row's subtree as its next sibling (on the last row: a new top row
// at the bottom); any other level: the last child of the current row. Then
// the references move, the order is stored and the table recalculated (not
// zjb; key "-1" for xmb). Returns the new grid row, the grid's current row;
// -1 when nothing was added.
int insertfeerow(project::ProjectSession& s, int level, int grid, const QString& table = {});

struct FeeRowsDeleted {
    int rows = 0;    // table rows deleted
    bool ok = true;  // false when it failed (rolled back and told)
    // For the status bar: the rows whose formula references changed, by
    // their new numbers; empty when none changed.
    QString status;
};
// deletefeerows: deletes the current row and its subtree from the grid and
// the table, bottom-up, moving the references per deleted row; renumbers
// the rest; recalculates (not zjb); the row above the first deleted one
// becomes current. A current row inside the fixed rows deletes nothing.
FeeRowsDeleted deletefeerows(project::ProjectSession& s, int grid, const QString& table = {});

// The formula with its row references renumbered after rows moved
// (`moved`: old number to new; numbers not in it stay). A range whose rows
// no longer stand in one run is written as the sum of its rows, which is
// what a range stands for; the text around the references stays as it is.
QString followreferences(const QString& formula, const QHash<qint64, qint64>& moved);

// The sub-item fee program the fee-program grid shows: curfeefile, the
// current sheet's own program (its number) for 0.
QString shownprogram(const project::ProjectSession& s);

}  // namespace gj::calc
