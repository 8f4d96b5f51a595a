// Progress files (.vxjd, an SQLite file the progress window keeps beside a
// project) on any file: the project it names, its periods and their fields,
// the quantity grid of each mode and the chart read or fail as database
// errors the window tells; reading writes nothing.
#include "fuzz_support.h"
#include "platform/db/recordset.h"
#include "tools/progress/progress_file.h"
#include "tools/progress/progress_quantities.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::ScratchCopy copy(data, size, QStringLiteral("进度.vxjd"));
    try {
        db::Database progress;
        progress.open(copy.path(), db::OpenMode::ReadOnly);
        (void)tools::progressproject(progress);
        int asked = 0;
        for (const QString& period : tools::periods(progress)) {
            if (++asked > 20) break;
            (void)tools::periodfield(progress, period, QStringLiteral("gq"));
            (void)tools::periodcolumn(progress, period);
        }
        for (int mode : {0, 1, 2}) (void)progress.query(tools::progressgridsql(mode));
        (void)tools::progresschart(progress, true);
        (void)tools::progresschart(progress, false);
    } catch (const db::DbError&) {
        // Told by the window, which shows nothing of the file then.
    }
    copy.check();
    return 0;
}

FUZZ_WARM_UP("")
