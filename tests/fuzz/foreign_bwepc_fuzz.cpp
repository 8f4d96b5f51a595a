// The import of a power-engineering cost file of format A (.BWEPC) on any
// file; see foreign_fuzz.h.
#include "exchange/foreign/bwepc_import.h"
#include "foreign_fuzz.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::importforeign<exchange::BwepcRequest>(data, size, QStringLiteral("变电站.BWEPC"), exchange::importbwepc,
                                                [](exchange::BwepcRequest&) {});
    return 0;
}

FUZZ_WARM_UP("")
