#pragma once
// The details of a provisional sum or another fee line (暂列金额): the rows
// of zlje under the line's key, per unit, shown in a grid whose row 0 holds
// the captions, row 1 (hidden) the field names and rows 2 … the details, one
// record each; columns 1 to 9 are bl, mc, gs1, dw, gcl, dj, je, note, id.
// Every change is stored at once. The details can be saved to and read from
// detail files (.vxms, whole-grid files) in the folder 措施文件.
#include <QString>
#include <QStringList>
#include <optional>

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

inline constexpr const char* kDetailFolder = "措施文件";
inline constexpr const char* kDetailExtension = "vxms";

// The fields of grid columns 1 to 9.
const QStringList& zljefields();

// An empty detail grid: 10 columns, captions in row 0, the field names in the
// hidden row 1, the id column hidden.
void preparezljegrid(grid::GridData& grid);

// loadzlje: the details of `key` in the current unit into `grid`: row 1
// holds the field names (hidden), record i row i + 1 with its fields
// bl, mc, gs1, dw, gcl, dj, je, note, id in columns 1 to 9. Without records
// the grid keeps its rows. Returns the number of records shown.
int loadzlje(project::ProjectSession& session, grid::GridData& grid, const QString& key);

enum class DetailEdit {
    Unchanged,  // the text is the one before the edit, or the cell is no detail cell
    Stored,     // the field (and je) written, column 7 shows je
    NoRecord,   // no record of the row's id: only the grid changed
    NotNumber,  // a quantity, price or amount that is not a number: the cell got its old text back
};

// After a cell edit: the field named in row 1 of the column gets the cell's
// text, and je = gcl × dj (with the new value) is stored and shown in
// column 7. An empty quantity or price counts 0.
DetailEdit storezljecell(project::ProjectSession& session, grid::GridData& grid, const QString& key, int row,
                         int col, const QString& oldtext);

// 删除: the record of the row and the row go, the rest are renumbered.
// Rows 0 and 1 change nothing (false).
bool deletezljerow(project::ProjectSession& session, grid::GridData& grid, const QString& key, int row);

// 插入: an empty row at `row` (row 2 when row is 0 or 1), then the rows are
// renumbered, which gives the new row its record (gcl 1, dj 0). Returns the
// row inserted.
int insertzljerow(project::ProjectSession& session, grid::GridData& grid, const QString& key, int row);

// Renumbering: every row from 2 that has an id gets id = row − 1 in its record
// and its id cell; the last row without an id gets a new record with id =
// row − 1, gcl 1, dj 0 and shows 1, 0, 0. Runs in one transaction, so no two
// records of the key ever share an id.
void renumberzlje(project::ProjectSession& session, grid::GridData& grid, const QString& key);

// The detail folder of the program folder (made when missing).
QString detailfolder();
// A path chosen in the file dialog, accepted only when it names a file
// inside the detail folder.
std::optional<QString> detailfile(const QString& chosen);

// 打开: reads the detail file (checked whole first), replaces the key's
// records of the current unit by the file's rows 2 … (the non-empty cells
// of columns 1 to 8, id = row − 1) and shows the file. A file outside the
// folder, damaged, or with a quantity, price or amount that is not a number
// is told and changes nothing.
bool openzljefile(project::ProjectSession& session, grid::GridData& grid, const QString& key, const QString& path);
// 另存: the grid whole into the file (inside the folder); a failure is told.
bool savezljefile(const grid::GridData& grid, const QString& path);

// The sum of column 7 over the detail rows; 0 without any.
double zljetotal(const grid::GridData& grid);

// Closing: the current row of the fee grid (mstj(11)) gets the key in its
// fourth column from the right, "明细" in column 4 and the total in column 5,
// each stored through the fee grid's cell save; then the current fee table
// is recalculated. Returns the total written.
double closezlje(project::ProjectSession& session, const grid::GridData& grid, const QString& key);

}  // namespace gj::conversions
