#pragma once
// Loading an item sheet (grids 1, 10 and 19) from tjb: the rebuild as an
// outline tree with its colours, bold names, icons and levels, and the
// in-place refresh of the values after a roll-up. refresh_row.h re-reads a
// single row with the same fill and styles.
#include <QColor>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace gj::grid {
class GridData;
}
namespace gj::db {
class Recordset;
}
namespace gj::project {
class ProjectSession;
}
namespace gj::sheet {

struct SheetSelect;

// The main window's progress bar as the loader drives it: (value, maximum);
// value 0 ends the run. Installed by the window; empty in tests.
using LoadProgress = std::function<void(int value, int maximum)>;
LoadProgress& loadprogress();

// Kind texts the loader tests by occurrence (an empty kind occurs in each).
inline const QString kItemKinds = QStringLiteral("子目估价人工材料机械主材设备清单费用配合比");
inline const QString kRefreshItemKinds = QStringLiteral("子目估价人工材料机械配合比主材设备清单费用配合比");

// loadsheet(sheet, mode): sheet 1, 10 or 19 names the tjb.bg value; grid is
// that sheet's grid. Mode 0 rebuilds the tree of the current unit from the
// sheet's select list (sheetfieldlists), folds it at level 2, numbers the
// bills, selects the previous row (else the first 子目, 分部 or row 2) and
// sets currowid. Mode 2 rewrites the values of the rows shown and leaves
// styles, selection and currowid alone. Other modes do nothing.
//
// The rebuild reads the sheet's rows in one query and lays out the tree in
// memory: children by parent, unit and sheet in (syid, row) order, every
// row id shown once (a top row stays at the top even when its dwxs names
// another row). Views see one reset, not a change per row.
// Returns the problems of the select list ("expression: reason" per column
// that was shown empty); an empty list when every column loaded.
QStringList loadsheet(project::ProjectSession& session, grid::GridData& grid, int sheet, int mode);

// Mode 2 of loadsheet for the shown rows of the given ids alone.
void refreshrows(project::ProjectSession& session, grid::GridData& grid, int sheet, const QSet<qint64>& ids);

// renumberbills(flag): numbers the bill rows (column 3 "清单") of the grid
// from row 3 on in column 0, in bold; with a flag other than 1 only when
// column 0 is shown.
void renumberbills(grid::GridData& grid, int flag);

// renumberbills(0) after a bill was inserted at grid row `row` of a grid
// whose other bills were numbered: the bills from `row` on take the number
// after that of the bill above them, so inserting bills one after another
// at the end of a sheet costs no walk over the whole sheet each.
void renumberbillsfrom(grid::GridData& grid, int row);

// ---- pieces shared with refreshrow ----
namespace detail {
// Writes the current record's select columns into grid row `row` (column k
// of the select goes to grid column k + 1; a trailing lbid is not shown).
// refreshmode: an empty value empties the cell and nothing more is done for
// it, and a column the select could not evaluate keeps its cell; otherwise a
// bad column shows empty. A Yes/No column sets the cell's tick box; from
// grid column 9 on a "0" shows empty.
using FieldReader = std::function<QVariant(int k)>;
void fillrow(grid::GridData& grid, int row, const FieldReader& field, const SheetSelect& select, bool refreshmode);
void fillrow(grid::GridData& grid, int row, const db::Recordset& rs, const SheetSelect& select, bool refreshmode);
// The text select column k shows for a value on a new row (kept or
// emptied as fillrow does it); Yes/No and bad columns show none.
QString newcelltext(const QVariant& value, int k, const SheetSelect& select);
// Writes that text into an empty cell of a new row (a number as its value).
void putcelltext(grid::GridData& grid, int row, int col, const QVariant& value, int k, const SheetSelect& select);
// Empties the sheet's money columns and column 9 of a heading row, and the
// quantity (column 8) when its text sorts at or before "1".
void headingcleanup(const project::ProjectSession& session, grid::GridData& grid, int row, int sheet,
                    bool quantityonly = false);
QString celltext(const QVariant& value);
// rowcolours(index) as a colour; invalid outside 0 to 7.
QColor rowcolour(int index);
// The row icon of a level 0 to 3; a null image for the others.
QImage rowicon(int lbid);
// Red text over columns 2 to the last when column 6's list names the row's
// fee file as a 子目 file.
void feefilerule(grid::GridData& grid, int row);
}  // namespace detail

}  // namespace gj::sheet
