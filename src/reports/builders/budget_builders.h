#pragma once
// The budget-sheet, cost-summary, resource-summary and price-difference
// builders of the chain (buildchain decides when each runs; each works on
// the run's context only).
#include "reports/builders/build_context.h"

namespace gj::reports {

// Budget sheets.
void budgetwithfees(BuildContext& ctx);     // division fee-program lines (option 27)
void budgetrowdressing(BuildContext& ctx);  // numbers, codes, blanked cells of the budget rows

// Cost summaries.
void unitsummaryprovisional(BuildContext& ctx);  // provisional total of 单位工程汇总表
void ratesubstitution(BuildContext& ctx);
void costbudgettable(BuildContext& ctx);
void projectsummaryrows(BuildContext& ctx);
void zerofeerowfilter(BuildContext& ctx);

// Resource summaries.
void othermaterialtotals(BuildContext& ctx);
void resourceregrouping(BuildContext& ctx);
// A heading over each class of a grouped resource summary of the unit
// (option 11): the group's cost name and its amounts.
void resourcegroupheadings(BuildContext& ctx);

// Price differences: pass 1 before the budget builders, pass 2 after.
void yearpricediff(BuildContext& ctx, int pass);
void pricedifftotals(BuildContext& ctx);

}  // namespace gj::reports
