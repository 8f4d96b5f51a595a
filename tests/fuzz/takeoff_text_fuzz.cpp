// The takeoff text reader (.tkq: entries "code|quantity|", UTF-8 or GB18030)
// on any file: the text, and at most the asked number of entries.
#include "exchange/takeoff/takeoff_text.h"
#include "fuzz_support.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::ScratchCopy copy(data, size, QStringLiteral("算量.tkq"));
    bool found = false;
    const QString text = exchange::readtakeofffile(copy.path(), &found);
    FUZZ_CHECK(found, copy.path());
    for (int most : {1, 7, 2000}) {
        const QStringList entries = exchange::readtextentries(text, most);
        FUZZ_CHECK(entries.size() <= most, QString::number(entries.size()));
    }
    copy.check();
    return 0;
}

FUZZ_WARM_UP("1-1|2|")
