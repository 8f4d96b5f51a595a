#pragma once
// Whole-grid files: fee programs, fee files, measure and other-item tables
// and project summaries (.vxzj .vxjf .vxcs .vxqt .xmb) are grids saved whole.
// Our format is UTF-8 JSON with a format name and a version, one grid row a
// line, so the shipped files are reviewable text:
//
//   {
//    "format": "gujia-grid",
//    "version": 1,
//    "rowCount": 3, "colCount": 4, "fixedRows": 1, "fixedCols": 1,
//    "outlineBar": true, "outlineCol": 1,
//    "columns": [{"width":1200},{"hidden":true},{},{}],
//    "rows": [
//     {"cells":["","名称","费率"]},
//     {"cells":["1","直接费"],"node":true,"level":1},
//     ...
//    ]
//   }
//
// A file is outside input: size, format name, version, counts and text
// lengths are checked before anything is built, and a file that fails any
// check leaves the target grid as it was. Saving writes a temporary file and
// renames it over the target, so a failed save never leaves half a file.
#include <QByteArray>
#include <QString>

#include "platform/grid/grid_data.h"

namespace gj::grid {

inline constexpr int kGridFileVersion = 1;
inline constexpr const char* kGridFileFormat = "gujia-grid";

// Bounds a grid file must keep; larger values are refused before allocating.
struct GridFileLimits {
    qint64 maxFileBytes = 64LL * 1024 * 1024;
    int maxRows = 1'000'000;
    int maxCols = 4096;
    qint64 maxCells = 10'000'000;
    int maxTextLength = 1 << 20;
    int maxLevel = 1000;
    int maxWidthTwips = 1'000'000;
};

enum class GridFileStatus {
    Ok,
    CannotOpen,   // missing or unreadable
    TooLarge,     // beyond the limits
    Foreign,      // not a grid file of ours (other format, other program)
    Damaged,      // ours but truncated, malformed or inconsistent
    Newer,        // written by a newer version of the program
    CannotWrite,  // saving failed; the target is untouched
};

struct GridFileResult {
    GridFileStatus status = GridFileStatus::Ok;
    QString message;  // the text to show; names the file
    bool ok() const { return status == GridFileStatus::Ok; }
    explicit operator bool() const { return ok(); }
};

// Saves the grid's content (see GridData::Content) to path.
GridFileResult saveGridFile(const GridData& grid, const QString& path);
// Loads path into grid; keepColumns keeps at least the grid's previous column
// count. On failure the grid is unchanged.
GridFileResult loadGridFile(GridData& grid, const QString& path, bool keepColumns = false,
                            const GridFileLimits& limits = {});
// Reads and checks a file without touching any grid.
GridFileResult readGridFile(const QString& path, GridData::Content& out, const GridFileLimits& limits = {});
// The text of a grid file, and its parse; fileName only names the file in
// messages.
QByteArray gridFileText(const GridData::Content& content);
// The same text read from the grid in place, without copying its content
// out first (for large grids).
QByteArray gridFileText(const GridData& grid);
GridFileResult parseGridFile(const QByteArray& bytes, const QString& fileName, GridData::Content& out,
                             const GridFileLimits& limits = {});
// Copies one grid into another in memory: what saving `from` and loading the
// file into `to` would do, without a file in between.
void copyGrid(const GridData& from, GridData& to, bool keepColumns = false);

}  // namespace gj::grid
