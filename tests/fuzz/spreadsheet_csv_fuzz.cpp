// The spreadsheet import's reader of .csv files on any file.
#include "spreadsheet_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gj::fuzz::readspreadsheet(data, size, QStringLiteral("清单.csv"));
    return 0;
}

FUZZ_WARM_UP("a,b\n1,2\n")
