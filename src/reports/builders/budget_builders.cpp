#include "reports/builders/budget_builders.h"

// These builders are not written yet: each leaves the buffer as it found it.
namespace gj::reports {

void unitsummaryprovisional(BuildContext&) {}
void ratesubstitution(BuildContext&) {}
void costbudgettable(BuildContext&) {}
void projectsummaryrows(BuildContext&) {}
void zerofeerowfilter(BuildContext&) {}
void othermaterialtotals(BuildContext&) {}
void resourceregrouping(BuildContext&) {}
void yearpricediff(BuildContext&, int) {}
void pricedifftotals(BuildContext&) {}

}  // namespace gj::reports
