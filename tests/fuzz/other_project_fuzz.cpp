// Another project file (.vxqd of a colleague or an older estimate) read by
// the readers that take data from it into the open project: its market
// prices (导入工程价格) and the comparer's loading of it on either side, with
// one of its tabs (by the input's hash) compared. On any file each
// reads or refuses with a message; the file is only read and keeps nothing
// beside it. Its unit tree and sheet rows, read and written into the open
// project, are project_rows_fuzz.cpp's.
#include "prices/market_prices.h"
#include "tools/comparer/comparer.h"
#include "window_fuzz.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::TemplateWindow& window = fuzz::templatewindow();
    const fuzz::ScratchCopy copy(data, size, QStringLiteral("别的工程.vxqd"));
    window.run([&](project::ProjectSession& s) { (void)prices::importprojectprices(s, copy.path()); });
    {
        QTemporaryDir backups;
        tools::Comparer comparer(backups.path());
        comparer.inform = [](const QString&) {};
        try {
            comparer.loadfile(0, copy.path());
            comparer.loadfile(1, copy.path());
            const int tab = 1 + fuzz::way(data, size, tools::kComparerTabs);
            comparer.choosetab(tab);
            comparer.comparetab(tab);
        } catch (const db::DbError&) {
            // A damaged file may fail a read after it opened: told.
        }
    }
    copy.check();
    return 0;
}

FUZZ_WARM_UP("")
