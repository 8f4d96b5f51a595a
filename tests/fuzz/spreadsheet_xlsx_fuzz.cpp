// The .xlsx workbook reader (QuaZip and the XML of its parts), which the
// workbook merging reads, on any file: the sheets, or a message; and the
// merging's reading of their cell references and merged ranges: a place on
// the sheet, or none. (The merging's writer is loaded with its own symbols
// first, which the address sanitizer cannot follow, so it is left out.)
#include "fuzz_support.h"
#include "reports/engine/xlsx_cells.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
                if (const auto at = reports::xlsxcellpos(ref)) FUZZ_CHECK(at->first >= 0 && at->second >= 0, ref);
        }
    }
    copy.check();
    return 0;
}

FUZZ_WARM_UP("")
