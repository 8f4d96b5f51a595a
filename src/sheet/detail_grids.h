#pragma once
// The shared procedures behind the smaller grids of the project window
// (information and side tables, features, resources, fee programs, item
// fees, quantity lines, fee tables and summaries): filling a grid from a
// query, storing one edited cell into its table (with the earthwork
// re-derivation of tbl土方计算), column visibility from the layouts, and
// row colours and outline levels.
#include <QString>
#include <optional>
#include <QVariant>
#include <QVariantList>

namespace gj::db {
class Database;
}
namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// gridfromsql: fills the grid from a select of the program's own on the
// window's project database (values bound). The last fixed row receives the
// field names from column `offset` on; data rows follow; the caller's column
// count is kept (fields beyond it are not shown). A query that selects
// layerid makes outline rows (level = length / 3, 1 when empty) with a
// running number in column 0 and hides the field-name row and the last two
// columns; "zlje" hides the field-name row and the last column; "cjb" or
// "rcj" with three fixed rows hides the field-name row. A statement that is
// not a plain read is refused: false, and the grid keeps its rows.
bool gridfromsql(db::Database& db, grid::GridData& grid, const QString& sql, int offset,
                 const QVariantList& params = {});

// The side tables saveauxcell may write, and the table of a grid index
// (empty when the grid has none; grid 0 gives session.auxtable, grid 11 the
// fee table of session.feetablekind).
bool isauxtable(const QString& table);
QString auxtableofgrid(const project::ProjectSession& session, int gridindex);

enum class AuxStore {
    Stored,
    NothingToStore,  // no table, a key that is not a number, no such row
    Refused,         // a table or field that may not be written, an empty
                     // value for an Integer field
    Failed,          // the database refused; the message was shown
};

struct AuxCellResult {
    AuxStore outcome = AuxStore::NothingToStore;
    QString message;
    bool stored() const { return outcome == AuxStore::Stored; }
};

// saveauxcell: stores one edited cell. gridindex names the grid (its table
// when `table` is empty, and the grid whose cell is set); key empty: the
// number in the row's last column; row < 0: the grid's current row; column
// an int (the field is named by the field-name row of that column, and the
// cell shows the value once it is stored) or a field name (only the table
// is written). An empty value stores NULL (grid 11 also empties dj); an
// Integer field keeps its value then. A row of gcxx mirrors bdmc, ysmc and
// jzmj into gcgl and the unit tree's first node; a row of tbl土方计算 is
// re-derived (earthworkrow). On any failure the cell keeps its old text.
AuxCellResult saveauxcell(project::ProjectSession& session, grid::GridData& grid, int gridindex, const QString& table,
                          const QString& key, int row, const QVariant& column, const QString& value);

// The earthwork re-derivation of one row of tbl土方计算 after `field` was
// edited, with the rule tables T_Spilth, T_xs, T_DLTSFFLB and T_deh of the
// window's quota library; kind is the page kind (auxtablekind 1 or 2). A
// row without a number of pits (KS) counts one; the factor to the quota's
// unit (JS, 0.01 for a quota of 100m3) follows the row's quota code while
// it is empty or still the factor of the code before (`formercode`, the
// code the row held before the edit; nullopt: the code stored now).
void earthworkrow(project::ProjectSession& session, qint64 stid, const QString& field, int kind,
                  const std::optional<QString>& formercode = std::nullopt);

// showgridcolumns: columns 1 … of mstj(gridindex) hidden or shown by the yc
// of the layout bgid = gridindex + key - 1 (grid 11 takes keys above 4 as 4).
void showgridcolumns(project::ProjectSession& session, int gridindex, int key);

// setrowcolour: back colour of columns col1 … col2 of one row by level:
// 1 (202,255,202), 2 (240,248,255), 3 (225,255,255), other (255,255,200).
// setoutline: the row becomes an outline row at that level. Rows or
// columns outside the grid change nothing.
void setrowcolour(grid::GridData& grid, int row, int col1, int col2, int level);
void setoutline(grid::GridData& grid, int row, int level);

}  // namespace gj::sheet
