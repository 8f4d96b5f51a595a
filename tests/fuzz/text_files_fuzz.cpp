// Text files from outside, on any bytes: item files (UTF-8 or GBK, entries
// split as comma-delimited text), the downloaded indexes of price files and
// of versions, and the product configuration RIRevaDid.ini of the program
// folder. Each reads within its limits; nothing is written beside them.
#include "app/app_state.h"
#include "app/download_index.h"
#include "app/product_config.h"
#include "app/version_check.h"
#include "fuzz_support.h"
#include "platform/common/item_file.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        fuzz::application();
        ui::setPrompter(std::make_unique<fuzz::QuietPrompter>(ui::Answer::No, ui::Answer::Cancel));
        return true;
    }();
    (void)ready;
    const QByteArray bytes = fuzz::bytes(data, size);
    const QString text = common::decodetextfile(bytes);
    for (int most : {1, app::kVersionFileItems, 2000}) {
        const QStringList items = common::splititems(text, most);
        FUZZ_CHECK(items.size() <= most, QString::number(items.size()));
    }
    {
        const fuzz::ScratchCopy index(bytes, QStringLiteral("价格文件.txt"));
        const QStringList items = common::readitems(index.path(), app::indexitemlimit(app::DownloadKind::PriceFiles));
        const app::DownloadIndex listed = app::readdownloadindex(items, index.folder());
        FUZZ_CHECK(listed.items.size() <= items.size(), QString::number(listed.items.size()));
        const app::VersionFile version = app::readversionitems(common::readitems(index.path(), app::kVersionFileItems));
        (void)app::compareversions(app::versionnumber(version.version), QStringLiteral("5.07"));
        (void)app::checkdownload(index.path(), QStringLiteral("价格文件.txt"));
        index.check();
    }
    {
        const fuzz::ScratchCopy ini(bytes, QStringLiteral("RIRevaDid.ini"));
        app::AppState state;
        app::readproductconfig(state, ini.folder());
        ini.check();
    }
    return 0;
}

FUZZ_WARM_UP("name=工程\r\nurl=http://x\r\n")
