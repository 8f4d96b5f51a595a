// The .xlsx workbook reader (QuaZip and the XML of its parts), which the
// workbook merging reads, on any file: the sheets, or a message; and the
// merging's reading of their cell references and merged ranges: a place on
// the sheet, or none. (The merging's writer is loaded with its own symbols
// first, which the address sanitizer cannot follow, so it is left out.)
// Then the spreadsheet import's road through the same reader, as 打开 takes
// it: the first sheet as rows, or a message. (Each sheet read alone starts
// a reader of its own, whose unpacking is bounded on its own: the import
// reads one sheet at a time; reading them all here would multiply that.)
#include "fuzz_support.h"
#include "reports/engine/xlsx_cells.h"
#include "spreadsheet_fuzz.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        const fuzz::ScratchCopy copy(data, size, QStringLiteral("汇总.xlsx"));
        QString error;
        const auto sheets = reports::readxlsx(copy.path(), &error);
        if (!sheets) {
            FUZZ_CHECK(!error.isEmpty(), copy.path());
        } else {
            for (const reports::XlsxSheetContent& s : *sheets) {
                QStringList refs;
                for (const reports::XlsxCell& c : s.cells) refs << c.ref;
                for (const QString& m : s.merges) refs << m.split(QLatin1Char(':'));
                for (const QString& ref : refs)
                    if (const auto at = reports::xlsxcellpos(ref))
                        FUZZ_CHECK(at->first >= 0 && at->second >= 0 && at->first < reports::kXlsxRows &&
                                       at->second < reports::kXlsxColumns,
                                   ref);
            }
        }
        copy.check();
    }
    const fuzz::ScratchCopy copy(data, size, QStringLiteral("清单.xlsx"));
    {
        QString error;
        const std::unique_ptr<exchange::DataSource> source = exchange::DataSource::open(copy.path(), &error);
        if (source && !source->tables().isEmpty())
            fuzz::checktable(*source, source->tables().first());
        else if (!source)
            FUZZ_CHECK(!error.isEmpty(), copy.path());
    }
    copy.check();
    return 0;
}

FUZZ_WARM_UP("")
