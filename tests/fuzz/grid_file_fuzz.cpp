// The grid file reader (fee programs, fee files, measure and other-item
// tables, project summaries) on any file: it answers a status; on a failure
// the grid it loads into is as it was; what it accepts saves and reads back
// to the same content; the file itself is never changed.
#include "fuzz_support.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_file.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = fuzz::bytes(data, size);
    const fuzz::ScratchCopy copy(input, QStringLiteral("取费.vxjf"));

    grid::GridData target(3, 4);
    target.setText(1, 1, QStringLiteral("直接费"));
    const QByteArray before = grid::gridFileText(target.content());

    const grid::GridFileResult result = grid::loadGridFile(target, copy.path());
    const QByteArray after = grid::gridFileText(target.content());
    if (!result.ok()) {
        FUZZ_CHECK(after == before, result.message);
        FUZZ_CHECK(!result.message.isEmpty(), QString());
    } else {
        grid::GridData::Content again;
        const grid::GridFileResult reread = grid::parseGridFile(after, copy.path(), again);
        FUZZ_CHECK(reread.ok(), reread.message);
        FUZZ_CHECK(grid::gridFileText(again) == after, QString::fromUtf8(after.left(300)));
    }
    copy.check();
    return 0;
}

FUZZ_WARM_UP("{\"format\":\"gujia-grid\",\"version\":1}")
