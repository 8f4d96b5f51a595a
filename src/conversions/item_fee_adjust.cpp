#include "conversions/item_fee_adjust.h"

#include "calc/rollup.h"
#include "project/project_session.h"

namespace gj::conversions {

void adjustitemfees(project::ProjectSession& s) { calc::rollupsheet(s, s.optionflags[24] != 0 ? 1 : 2); }

}  // namespace gj::conversions
