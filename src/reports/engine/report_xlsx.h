#pragma once
// Reports into an .xlsx workbook (libxlsxwriter): one sheet per report, laid
// out on the report's grid columns: the texts of its header and footer
// bands on rows of their own (merged over the columns they stand over),
// the column titles with their merged cells, then the records, numbers as
// numbers with the column's number format, texts as texts (codes keep
// their leading zeros). Column widths follow the report's.
#include <QList>
#include <QString>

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

// A legal sheet name, not yet in `used` (compared without case; the name is
// added): at most 31 characters, none of : \ / ? * [ ], not starting or
// ending with an apostrophe, not empty, not "History".
QString sheetname(const QString& wanted, QStringList& used);

// Writes the workbook beside `path` and renames it over; false with a
// message naming the file when it cannot be written (nothing left behind).
bool writexlsx(const QList<XlsxSheet>& sheets, const QString& path, const XlsxOptions& options, QString* error);

// Writes sheets as read back by readxlsx (values, bold, column widths,
// merged ranges), one after another, each under a legal name not used
// before in the workbook; beside `path` first and renamed over it. False
// with a message naming the file when it cannot be written.
bool writexlsxcontent(const QList<XlsxSheetContent>& sheets, const QString& path, QString* error);

}  // namespace gj::reports
