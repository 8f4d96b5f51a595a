// The import of a power-engineering cost file of the .prj kind (layouts B
// and C) on any file, everything ticked in its dialog; see foreign_fuzz.h.
#include "exchange/foreign/prj_import.h"
#include "foreign_fuzz.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::importforeign<exchange::PrjRequest>(data, size, QStringLiteral("变电站建筑.prj"), exchange::importprj,
                                              [](exchange::PrjRequest& request) {
                                                  request.chooser = [](exchange::PrjChoices& c) {
                                                      c.othercosts = c.surveysettings = c.feefiles =
                                                          c.usedfeefiles = true;
                                                      return true;
                                                  };
                                              });
    return 0;
}

FUZZ_WARM_UP("")
