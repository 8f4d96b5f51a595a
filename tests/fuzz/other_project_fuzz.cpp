// Another project file (.vxqd of a colleague or an older estimate) read by
// the readers that take data from it into the open project: its unit tree
// (导入工程项目), its units' sheet rows (导入工程数据), its market prices
// (导入工程价格) and the comparer's loading of it on either side with every
// tab. On any file each reads or refuses with a message; the file is only
// read and keeps nothing beside it.
#include "exchange/project_import.h"
#include "prices/market_prices.h"
#include "tools/comparer/comparer.h"
#include "window_fuzz.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::TemplateWindow& window = fuzz::templatewindow();
    const fuzz::ScratchCopy copy(fuzz::bytes(data, size), QStringLiteral("别的工程.vxqd"));
    for (const exchange::ImportUnit& u : exchange::readunits(copy.path())) (void)u.level();
    if (exchange::loadgc(copy.path())) {
        int units = 0;
        for (const exchange::ImportUnit& u : exchange::importsource().units) {
            if (++units > 20) break;
            for (int sheet : {1, 10, 19}) (void)exchange::importrows(u.stid, sheet);
        }
    }
    exchange::closegc();
    window.run([&](project::ProjectSession& s) { (void)prices::importprojectprices(s, copy.path()); });
    {
        QTemporaryDir backups;
        tools::Comparer comparer(backups.path());
        comparer.inform = [](const QString&) {};
        try {
            comparer.loadfile(0, copy.path());
            comparer.loadfile(1, copy.path());
            for (int tab = 1; tab <= tools::kComparerTabs; ++tab) {
                comparer.choosetab(tab);
                comparer.comparetab(tab);
            }
        } catch (const db::DbError&) {
            // A damaged file may fail a read after it opened: told.
        }
    }
    copy.check();
    return 0;
}

FUZZ_WARM_UP("")
