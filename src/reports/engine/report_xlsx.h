#pragma once
// Reports into an .xlsx workbook (libxlsxwriter): one sheet per report, laid
// out on the report's grid columns, or, for a report laid out in boxes
// without a grid, on columns placed by its boxes' edges: the texts of its
// header, group and footer bands on rows of their own (merged over the
// columns and rows they stand over, bordered where the page frames them),
// the column titles with their merged cells, then the records. What the page
// shows as a number is a number cell holding the figure shown, with the
// number format that shows it so (the column's, else one of the shown
// figure's decimals); texts stay texts (codes keep their leading zeros),
// each as given: a cell wraps by its own width, so the breaks the page's
// wrapping made stay out of it, while a line break the text holds stays.
// Fonts, alignment, column widths and row heights follow the page's. Numbers
// are written in their shortest form ("801.43", never "801.4299999999999");
// a whole figure of more than 15 significant digits, which a spreadsheet
// would round, is written as its text ("1234567890123456").
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "reports/engine/xlsx_cells.h"

namespace gj::reports {

class Report;

struct XlsxSheet {
    QString name;          // the sheet's name before it is made legal
    const Report* report;  // run: its pages are what is written
};

struct XlsxOptions {
    // Only the column titles and the records: no header, footer or group
    // band texts.
    bool detailonly = false;
};

// A report's sheet made of its runs, one block after another: a report
// paged by bill gives a run, so a block, per bill. Each block is laid out
// as writexlsx lays out a report, starting with its own column titles, one
// empty row below the block before; the columns are placed by the boxes of
// every run, so the blocks line up.
class XlsxReportSheet {
public:
    XlsxReportSheet(const QString& name, const XlsxOptions& options);
    ~XlsxReportSheet();
    XlsxReportSheet(const XlsxReportSheet&) = delete;
    XlsxReportSheet& operator=(const XlsxReportSheet&) = delete;
    // Takes what the sheet needs of the run's pages; the report may then
    // run again.
    void add(const Report& run);
    // The sheet of the runs added.
    XlsxSheetContent take();

private:
    struct Data;
    std::unique_ptr<Data> m;
};

// A legal sheet name, not yet in `used` (compared without case; the name is
// added): at most 31 characters, none of : \ / ? * [ ], not starting or
// ending with an apostrophe, not empty, not "History".
QString sheetname(const QString& wanted, QStringList& used);

// Writes the workbook beside `path` and renames it over; false with a
// message naming the file when it cannot be written (nothing left behind).
bool writexlsx(const QList<XlsxSheet>& sheets, const QString& path, const XlsxOptions& options, QString* error);

// How the cells reach the workbook: made here as the library would write
// them (Direct, the fast way for large sheets; content the library treats
// in a way of its own still goes through it), or handed to libxlsxwriter
// one at a time (ThroughLibrary). Both give the same workbook.
enum class XlsxCellWriting { Direct, ThroughLibrary };

// Writes sheets as read back by readxlsx (values, looks, column widths, row
// heights, merged ranges), one after another, each under a legal name not
// used before in the workbook; beside `path` first and renamed over it.
// False with a message naming the file when it cannot be written.
bool writexlsxcontent(const QList<XlsxSheetContent>& sheets, const QString& path, QString* error,
                      XlsxCellWriting writing = XlsxCellWriting::Direct);

// A sheet whose body is made cell by cell as the writer reaches it, so that
// a large sheet needs no list of its cells: `head`'s own cells (and its name,
// widths, row heights and merged ranges), then a block of `rows` × `cols`
// cells from row `firstrow`, column A, row by row. `cell` sets the value and
// look of the block's cell at row, col (both counted within the block) on a
// cell it is given fresh each time; the cell's ref is not read.
struct XlsxBlockSheet {
    XlsxSheetContent head;
    int firstrow = 0;
    int rows = 0;
    int cols = 0;
    std::function<void(int row, int col, XlsxCell& cell)> cell;
};

// The same sheet with its block's cells listed after `head`'s, row by row.
XlsxSheetContent listedcells(const XlsxBlockSheet& sheet);

// Writes the one sheet as writexlsxcontent writes its listed cells, the
// same bytes. `meanwhile`, when given, runs once in every case, also when
// the workbook cannot be written: after the block's last cell is made (so it
// may change what the cells were made from), on another thread while this
// one packs the workbook and puts it in place (on this thread after it when
// no thread can be started or nothing is left to pack). The workbook is
// complete, or gone, and `meanwhile` ended when this returns; what it threw
// is thrown here.
bool writexlsxblock(const XlsxBlockSheet& sheet, const QString& path, QString* error,
                    const std::function<void()>& meanwhile = {});

}  // namespace gj::reports
