#pragma once
// The chain of titled builders the record engine runs between loading a
// report's query into the row buffer and handing the visible rows to the
// report: each builder applies by the report's title, query words,
// positions, options and flag, in the chain's fixed order.
#include "reports/builders/build_context.h"

namespace gj::reports {

void buildchain(BuildContext& ctx);

}  // namespace gj::reports
