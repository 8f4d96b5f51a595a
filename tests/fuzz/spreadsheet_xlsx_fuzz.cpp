// The .xlsx workbook reader (QuaZip and the XML of its parts), which the
// workbook merging reads, on any file: the sheets, or a message.
#include "fuzz_support.h"
#include "reports/engine/xlsx_cells.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::ScratchCopy copy(fuzz::bytes(data, size), QStringLiteral("汇总.xlsx"));
    QString error;
    const auto sheets = reports::readxlsx(copy.path(), &error);
    if (!sheets) FUZZ_CHECK(!error.isEmpty(), copy.path());
    copy.check();
    return 0;
}

FUZZ_WARM_UP("")
