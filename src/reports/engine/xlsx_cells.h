#pragma once
// Reading an .xlsx workbook back (QuaZip and QXmlStreamReader): its sheets
// by name, every cell's value (shared and inline strings, numbers) and
// whether its font is bold, the column widths and the merged ranges. Enough
// to check what a report export wrote, for an import to read cells, and for
// merging workbooks into one (exchange/scripts/workbook_merge.h).
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace gj::reports {

struct XlsxCell {
    QString ref;     // "B3"
    bool number = false;
    QString value;   // a number as the file writes it
    bool bold = false;
};

// Columns first … last (0 = A) of one width, in characters as shown (the
// width a writer is given).
struct XlsxColumns {
    int first = 0;
    int last = 0;
    double width = 0;
};

struct XlsxSheetContent {
    QString name;
    QList<XlsxCell> cells;  // in the file's order (row by row)
    QStringList merges;     // "A1:C1"
    QList<XlsxColumns> widths;
};

// Row and column (both from 0) of a cell reference such as "B3"; nullopt
// for a text that is none.
std::optional<std::pair<int, int>> xlsxcellpos(const QString& ref);

// The workbook's sheets in order; nullopt (and a message naming the file)
// when it is no workbook.
std::optional<QList<XlsxSheetContent>> readxlsx(const QString& path, QString* error = nullptr);

// One line per sheet ("sheet NAME"), per merged range ("merge A1:C1") and
// per cell ("B3 n 12.5" or "B3 s text", line breaks written \n).
QString dumpxlsx(const QList<XlsxSheetContent>& sheets);

}  // namespace gj::reports
