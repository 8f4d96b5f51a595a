// The spreadsheet import's reader of .dbf files on any file.
#include "spreadsheet_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gj::fuzz::readspreadsheet(data, size, QStringLiteral("清单.dbf"));
    return 0;
}

FUZZ_WARM_UP("")
