#include "calc/project_summary.h"

namespace gj::calc {

void splitsummary(project::ProjectSession&) {}

}  // namespace gj::calc
