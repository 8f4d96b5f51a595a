// The spreadsheet import's reader of .xls workbooks (freexl) on any file,
// and the price-list reader of the same workbooks: every sheet it names
// reads, or is refused with a message; its rows are as wide as the sheet.
#include "project/price_workbook.h"
#include "spreadsheet_fuzz.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::readspreadsheet(data, size, QStringLiteral("清单.xls"));

    const fuzz::ScratchCopy copy(data, size, QStringLiteral("主材.xls"));
    QString error;
    const std::optional<QStringList> names = project::workbooksheetnames(copy.path(), &error);
    if (!names) {
        FUZZ_CHECK(!error.isEmpty(), copy.path());
    } else {
        for (int index = 0; index <= names->size(); ++index) {
            QString why;
            const std::optional<project::WorkbookSheet> sheet = project::readworkbook(copy.path(), &why, index);
            if (!sheet) {
                FUZZ_CHECK(!why.isEmpty(), QString::number(index));
                continue;
            }
            FUZZ_CHECK(index < names->size(), QStringLiteral("a sheet beyond the last one read"));
            for (const QStringList& row : sheet->rows) FUZZ_CHECK(row.size() == sheet->colcount, QString::number(index));
        }
    }
    copy.check();
    return 0;
}

FUZZ_WARM_UP("")
