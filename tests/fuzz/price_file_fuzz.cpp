// The price file reader (.vxjg, an SQLite file of a colleague or a price
// service) on any file: it opens or is refused with a message; an opened
// file answers its header, codes, prices and alternatives; opening and
// reading write nothing, and a copy of it made by the program is a price
// file again or is refused.
#include "fuzz_support.h"
#include "prices/price_file.h"

#include <cmath>

using namespace gj;

namespace {

void readall(prices::PriceFile& file) {
    (void)file.header();
    int asked = 0;
    for (const QString& code : file.codes()) {
        if (++asked > 200) break;
        (void)file.price(code);
        (void)file.alternatives(code);
    }
    (void)file.price(QStringLiteral("不存在"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::ScratchCopy copy(data, size, QStringLiteral("市场价格.vxjg"));
    QTemporaryDir out;
    try {
        QString error;
        std::unique_ptr<prices::PriceFile> file = prices::PriceFile::open(copy.path(), &error);
        if (!file) {
            FUZZ_CHECK(!error.isEmpty(), copy.path());
        } else {
            readall(*file);
            file.reset();
            // The program's own copy of it (另存) is whole or refused.
            const QString target = out.filePath(QStringLiteral("副本.vxjg"));
            const QString refused = prices::copypricefile(copy.path(), target);
            if (refused.isEmpty()) {
                std::unique_ptr<prices::PriceFile> again = prices::PriceFile::open(target, &error, true);
                FUZZ_CHECK(again != nullptr, error);
            }
            FUZZ_CHECK(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size() <= (refused.isEmpty() ? 1 : 0),
                       QDir(out.path()).entryList(QDir::Files | QDir::Hidden).join(u", "));
        }
        std::unique_ptr<prices::PriceFile> list = prices::PriceFile::openadjustedlist(copy.path(), &error);
        if (list) (void)list->codes();
    } catch (const std::exception& e) {
        // A damaged file may fail a read after it opened; it must fail as a
        // database error the window catches, not as anything else.
        FUZZ_CHECK(dynamic_cast<const db::DbError*>(&e) != nullptr, QString::fromUtf8(e.what()));
    }
    copy.check();
    return 0;
}

FUZZ_WARM_UP("")
