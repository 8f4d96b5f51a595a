#pragma once
// Price-list workbooks (.xls) of the folder 主材文件, shown in the library
// list when their node of the main-material tree is clicked. The workbook's
// first worksheet is read with freexl; a sheet whose first cell reads
// "V1.0" carries its column captions in its second row.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace gj::grid {
class GridData;
}

namespace gj::project {

// The cell texts of a worksheet, row by row (every row as wide as the
// widest one).
struct WorkbookSheet {
    QList<QStringList> rows;
    int colcount = 0;
};

// Reads worksheet `index` (0 the first) of an .xls file; nullopt (with a
// message in *error) when the file is missing, damaged, not a BIFF
// workbook or has no such sheet.
std::optional<WorkbookSheet> readworkbook(const QString& path, QString* error = nullptr, int index = 0);

// The names of the worksheets of an .xls file, in the workbook's order;
// nullopt (with a message) as readworkbook.
std::optional<QStringList> workbooksheetnames(const QString& path, QString* error = nullptr);

// Loads a sheet into the grid as the grid's own workbook loading does: one
// fixed heading row and one fixed column, cell (r, c) of the sheet at grid
// row r + 1, column c + 1. With "V1.0" in row 1, column 1 the texts of row 2
// become the heading (from column 1 on), rows 1 and 2 go, the grid keeps at
// most 10 columns and its heading cells are centred.
void loadworkbookgrid(grid::GridData& grid, const WorkbookSheet& sheet);

// A price-list node: the workbook <node text>.xls inside 主材文件 of the
// program folder, read and loaded into the grid. False, the grid untouched,
// when the name is not a plain file name, the file does not exist or cannot
// be read.
bool showpriceworkbook(grid::GridData& grid, const QString& programfolder, const QString& nodetext,
                       QString* error = nullptr);

}  // namespace gj::project
