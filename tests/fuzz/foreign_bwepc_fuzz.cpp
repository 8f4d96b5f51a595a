// The import of a power-engineering cost file of format A (.BWEPC) on any
// file; see foreign_fuzz.h.
#include "exchange/foreign/bwepc_import.h"
#include "foreign_fuzz.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::importforeign(data, size, QStringLiteral("变电站.BWEPC"), [](const QString& file, const QString& folder) {
        exchange::BwepcRequest request;
        request.file = file;
        request.programfolder = folder;
        const exchange::BwepcResult r = exchange::importbwepc(request);
        return fuzz::ForeignOutcome{r.imported, r.newpath};
    });
    return 0;
}

FUZZ_WARM_UP("")
