#pragma once
// Writing one edited cell of an item sheet (grids 1, 10 and 19, rows in
// tjb) back to the project database. The column is bound to a tjb field by
// the layout (bg) and the sheet's select list; only a plain tjb column known
// to the schema is written, never a name taken from typed text, and every
// value is bound. Besides the field itself the edit keeps the dependent
// records in step: the quantity of the row's resources and its quantity
// line, the code, name, unit and prices of a resource row in hlb, the price
// list and the user's supplementary-materials library, the loss factor of a
// transported material and the mark of a changed fee file.
#include <QString>
#include <QtGlobal>

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// Resource row kinds: a row of one of these kinds stands for one resource
// whose hlb record carries the same code.
inline const QString kResourceRowKinds = QStringLiteral("人工材料机械主材设备");

// The tjb field a sheet column writes: empty when the column has no layout
// row, is column 0, its bg.gs is a number, or its select-list expression is
// not a plain tjb column (a computed column). *known tells whether the
// column has a usable layout row at all (the edit goes on for a computed
// column, without storing the field).
QString boundfield(project::ProjectSession& session, int grid, int column, bool* known = nullptr);

// applycelledit(grid, id, column, value): stores the value in the row's
// field and keeps the dependent records in step. `sheetgrid` is the grid of
// the current sheet; the code cell (column 2) and the material-price cell
// (column 12) of its current row are rewritten by the resource branches.
// The "deh" and "mc" branches replace `value` (the code's price, the found
// resource's name). Everything is written in one transaction (a savepoint
// inside a caller's): on a database failure it is rolled back and the
// db::DbError is thrown on. Returns false when nothing was written (no
// layout row, no row with that id, a row without kind).
bool applycelledit(project::ProjectSession& session, grid::GridData& sheetgrid, int grid, qint64 id,
                   int column, QString& value);
// The same for a value the caller does not need back.
bool applycelledit(project::ProjectSession& session, grid::GridData& sheetgrid, int grid, qint64 id,
                   int column, const QString& value);

// The typed main-material or equipment price of a row into the user's
// supplementary-materials library (app state's supplementdb): under the
// code before its first "-", matched with the name; class 5 for a 主材 row,
// 6 otherwise. Nothing when the library is not open.
void storesupplementprice(const QString& oldcode, const QString& lb, const QString& name, const QString& unit,
                          double price);

}  // namespace gj::sheet
