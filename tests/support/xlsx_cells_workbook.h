#pragma once
// A workbook of one sheet holding the cells given (a reference and a value
// each), written by the program's own writer, for tests and benchmarks of
// the readers: a value that begins with a digit is a number, any other a
// text. Header-only, so a benchmark can use it too.
#include <QList>
#include <QString>
#include <utility>

#include "reports/engine/report_xlsx.h"
#include "reports/engine/xlsx_cells.h"

namespace gj::test {

inline bool writecells(const QString& path, const QString& sheetname, const QList<std::pair<QString, QString>>& cells,
                       QString* error = nullptr) {
    reports::XlsxSheetContent sheet;
    sheet.name = sheetname;
    for (const auto& [ref, value] : cells) {
        reports::XlsxCell c;
        c.ref = ref;
        c.value = value;
        c.number = !value.isEmpty() && value.at(0).isDigit();
        sheet.cells << c;
    }
    QString why;
    return reports::writexlsxcontent({sheet}, path, error ? error : &why);
}

}  // namespace gj::test
