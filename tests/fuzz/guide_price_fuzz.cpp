// Guide-price files (.zdj, SQLite files a price service sends into
// 价格文件) on any file, as the guide-price window opens one: it reads its
// category tree and makers or is refused; every node hangs under a node
// added before it, one level up, and the lookup addresses are built from
// what it read. A downloaded file of the kind is taken only when it opens
// as one. The file is only read and keeps nothing beside it.
#include "app/download_index.h"
#include "app/guide_price.h"
#include "fuzz_support.h"
#include "platform/db/database.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::application();
    const fuzz::ScratchCopy copy(data, size, QStringLiteral("材料指导价.zdj"));
    {
        db::Database zdj;
        app::GuidePriceData read;
        bool opened = true;
        try {
            zdj.open(copy.path(), db::OpenMode::ReadOnly);
            read = app::readguideprices(zdj);
        } catch (const db::DbError&) {
            opened = false;  // the window keeps the file it showed
        }
        if (opened) {
            for (int i = 0; i < read.nodes.size(); ++i) {
                const app::GuidePriceNode& n = read.nodes.at(i);
                FUZZ_CHECK(n.level >= 1 && n.level <= 5, n.text);
                FUZZ_CHECK(n.level == 1 ? n.parent == -1 : n.parent >= 0 && n.parent < i, n.text);
                if (n.parent >= 0) FUZZ_CHECK(read.nodes.at(n.parent).level == n.level - 1, n.text);
            }
            const QString text = read.nodes.isEmpty() ? QStringLiteral("水泥") : read.nodes.first().text;
            app::FindjgFields fields;
            fields.combo = QStringLiteral("材料指导价");
            fields.findcj = read.makers.isEmpty() ? QString() : read.makers.first();
            for (int lb = 0; lb <= 5; ++lb)
                (void)app::findjgaddress(QStringLiteral("http://price.example"), lb, text, fields);
        }
    }
    (void)app::checkdownload(copy.path(), QStringLiteral("下载.zdj"));
    copy.check();
    return 0;
}

FUZZ_WARM_UP("")
