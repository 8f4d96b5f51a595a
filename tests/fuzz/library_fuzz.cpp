// Quota and bill rule libraries (.dde, .qdk: SQLite files a region ships, a
// price service sends or a colleague passes on), opened for a project
// window on any file: each opens with its chapter trees or is refused with
// a message, the window keeping what it had; a downloaded file of either
// kind is taken only when it opens as one. The file keeps nothing beside it.
#include "app/download_index.h"
#include "empty_project.h"
#include "fuzz_support.h"
#include "libraries/bill_library.h"
#include "libraries/library_state.h"
#include "libraries/quota_library.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    db::Database* project = &fuzz::emptyproject();
    const QByteArray bytes = fuzz::bytes(data, size);
    {
        const fuzz::ScratchCopy dde(bytes, QStringLiteral("定额.dde"));
        libraries::LibraryState st;
        libraries::OpenDekContext context;
        context.project = project;
        context.curunit = 3;
        try {
            if (libraries::opendek(st, dde.path(), context))
                FUZZ_CHECK(st.quotalibdb && st.quotalibdb->isOpen(), dde.path());
            else
                FUZZ_CHECK(!st.quotalibdb, dde.path());
            // The bill library of the same window, from the same bytes.
            const fuzz::ScratchCopy qdk(bytes, QStringLiteral("清单.qdk"));
            libraries::openqdk(st, qdk.path());
            st = libraries::LibraryState();
            qdk.check(true);
        } catch (const db::DbError&) {
            // A damaged file may fail a read after it opened: a database
            // error the window tells, nothing else.
        }
        (void)app::checkdownload(dde.path(), QStringLiteral("下载.dde"));
        (void)app::checkdownload(dde.path(), QStringLiteral("下载.qdk"));
        st = libraries::LibraryState();
        dde.check(true);
    }
    return 0;
}

FUZZ_WARM_UP("")
