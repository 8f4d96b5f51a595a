// The spreadsheet import's database reader (an Access database, or our
// SQLite stand-in, chosen by the file's header) on any file: it opens, asks
// for a password until given up, or refuses; every table it lists reads or
// is refused; the copy stays unchanged and nothing is left beside it.
#include "spreadsheet_fuzz.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::ScratchCopy copy(data, size, QStringLiteral("数据.mdb"));
    {
        int asked = 0;
        exchange::OpenedDataSource opened = exchange::opendb(copy.path(), [&] {
            ++asked;
            return asked == 1 ? QStringLiteral("123") : QString();
        });
        FUZZ_CHECK(asked <= 2, QString::number(asked));
        if (opened.source) fuzz::checktables(*opened.source);
    }
    copy.check();
    return 0;
}

FUZZ_WARM_UP("")
