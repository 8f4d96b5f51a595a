// The takeoff text reader (.tkq: entries "code|quantity|", UTF-8 or GB18030)
// on any file: the text, and at most the asked number of entries, the
// others counted.
#include <limits>

#include "exchange/takeoff/takeoff_text.h"
#include "fuzz_support.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::ScratchCopy copy(data, size, QStringLiteral("算量.tkq"));
    bool found = false;
    const QString text = exchange::readtakeofffile(copy.path(), &found);
    FUZZ_CHECK(found, copy.path());
    const QStringList all = exchange::readtextentries(text, std::numeric_limits<int>::max());
    for (int most : {1, 7, 2000}) {
        qsizetype unread = -1;
        const QStringList entries = exchange::readtextentries(text, most, &unread);
        FUZZ_CHECK(entries.size() <= most, QString::number(entries.size()));
        FUZZ_CHECK(entries == all.mid(0, most), QString::number(most));
        // The entries past those read that hold anything are counted, each once.
        FUZZ_CHECK(unread == all.size() - entries.size() - all.mid(entries.size()).count(QString()),
                   QString::number(unread));
    }
    copy.check();
    return 0;
}

FUZZ_WARM_UP("1-1|2|")
