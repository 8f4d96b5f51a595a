#pragma once
// Reading an .xlsx workbook back (QuaZip and QXmlStreamReader): its sheets
// by name, every cell's value (shared and inline strings, numbers) and how
// it shows (number format, font, border, alignment), the column widths, row
// heights and merged ranges. Enough to check what a report export wrote, for
// an import to read cells, and for merging workbooks into one without losing
// their looks (exchange/scripts/workbook_merge.h).
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace gj::reports {

enum class XlsxAlign { General, Left, Center, Right };
enum class XlsxVAlign { Bottom, Center, Top };

struct XlsxCell {
    QString ref;     // "B3"
    bool number = false;
    QString value;   // a number as the file writes it
    bool bold = false;
    // How the cell shows. A cell with no value is kept when it has a look
    // of its own (a bordered empty box).
    QString numfmt;  // number format code ("0.00"); empty: General
    bool italic = false;
    bool underline = false;
    double fontsize = 0;  // points; 0: the workbook's default
    QString fontname;     // empty: the workbook's default
    bool border = false;  // a line on its sides
    XlsxAlign align = XlsxAlign::General;
    XlsxVAlign valign = XlsxVAlign::Bottom;
    bool wrap = false;
    // A formula the workbook stored no result for: "=" and its text ("="
    // alone for a copy of a shared formula); empty for any other cell.
    QString pending;
};

// Columns first … last (0 = A) of one width, in characters as shown (the
// width a writer is given).
struct XlsxColumns {
    int first = 0;
    int last = 0;
    double width = 0;
};

// A row of its own height, in points (row from 0).
struct XlsxRowHeight {
    int row = 0;
    double points = 0;
};

struct XlsxSheetContent {
    QString name;
    QList<XlsxCell> cells;  // in the file's order (row by row)
    QStringList merges;     // "A1:C1"
    QList<XlsxColumns> widths;
    QList<XlsxRowHeight> heights;
};

// The rows and columns a sheet may have: 1,048,576 rows, columns A to XFD.
inline constexpr int kXlsxRows = 1048576;
inline constexpr int kXlsxColumns = 16384;

// Row and column (both from 0) of a cell reference such as "B3"; nullopt
// for a text that is none, or names a place past the last row or column a
// sheet may have.
std::optional<std::pair<int, int>> xlsxcellpos(const QString& ref);

// The workbook's sheets in order; nullopt (and a message naming the file)
// when it is no workbook.
std::optional<QList<XlsxSheetContent>> readxlsx(const QString& path, QString* error = nullptr);

// How far a long read has come out of how far it goes; answering true stops
// the read.
using XlsxWatch = std::function<bool(qint64 done, qint64 total)>;

// A workbook opened to read its sheets one at a time: opening reads only
// the workbook part and its relations (the sheets' names and parts), so
// listing the sheets costs nothing of their cells. The sheets are those
// readxlsx gives, in its order, each read as readxlsx reads it; every part
// read through one reader counts towards the same unpacked limit.
class XlsxReader {
public:
    XlsxReader();
    ~XlsxReader();
    XlsxReader(const XlsxReader&) = delete;
    XlsxReader& operator=(const XlsxReader&) = delete;

    // False with a message naming the file when it is no workbook or its
    // parts claim more than a workbook may unpack to.
    bool open(const QString& path, QString* error = nullptr);
    // The sheets' names in order.
    QStringList sheetnames() const;
    // Sheet `index` (0 the first). nullopt with a message naming the file
    // when it cannot be read (among them a sheet holding a cell past the
    // last row or column a sheet may have: the message names the sheet and
    // the cell); nullopt with no message once `watch`, told the sheet's
    // characters read out of all, answered true.
    std::optional<XlsxSheetContent> sheet(int index, QString* error = nullptr, const XlsxWatch& watch = {});

private:
    struct Archive;
    std::unique_ptr<Archive> m;
};

// Puts `from`'s rows below `to`'s last row, one empty row between: its
// cells, merges and row heights moved down; each column as wide as the
// wider of the two.
void appendxlsxsheet(XlsxSheetContent& to, const XlsxSheetContent& from);

// The reference of a cell (row and column from 0): "B3".
QString xlsxref(int row, int col);

// One line per sheet ("sheet NAME"), per merged range ("merge A1:C1") and
// per cell with a value ("B3 n 12.5" or "B3 s text", line breaks written
// \n); looks are not dumped.
QString dumpxlsx(const QList<XlsxSheetContent>& sheets);

}  // namespace gj::reports
