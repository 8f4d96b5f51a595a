#include "reports/builders/build_chain.h"

namespace gj::reports {

// No builder is in the chain yet: the buffer reaches the hand-off as the
// query and the report sheets left it.
void buildchain(BuildContext& ctx) { (void)ctx; }

}  // namespace gj::reports
