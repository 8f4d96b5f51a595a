#pragma once
// The budget-sheet, cost-summary, resource-summary and price-difference
// builders of the chain (buildchain decides when each runs; each works on
// the run's context only).
#include <optional>

#include "reports/builders/build_context.h"

namespace gj::reports {

// Budget sheets.
void budgetwithfees(BuildContext& ctx);     // division fee-program lines (option 27)
void budgetrowdressing(BuildContext& ctx);  // numbers, codes, blanked cells of the budget rows
// The figures of budget lines as a checker adds them: a unit price worked
// back from its item's total to the places that give it, each item's costs
// making its total, each heading's costs those of its items (all as printed).
void budgetlinefigures(BuildContext& ctx);
// One item line's costs (人工合计 … 主材合计, and a power budget's fees and
// tax, 取费合计) rounded to make its 合价, where they are its total's parts.
void apportionbudgetline(BuildContext& ctx, int row);

// Cost summaries.
void unitsummaryprovisional(BuildContext& ctx);  // provisional total of 单位工程汇总表
void ratesubstitution(BuildContext& ctx);
void costbudgettable(BuildContext& ctx);
void projectsummaryrows(BuildContext& ctx);
void zerofeerowfilter(BuildContext& ctx);

// Resource summaries.
void othermaterialtotals(BuildContext& ctx);
void resourceregrouping(BuildContext& ctx);
// A resource list (工料机汇总表 and its kin) prints each line as the
// resource tab shows it: its amounts the window's (to the cent), its
// quantity to the places that make them its printed quantity times its
// printed prices (at least the places its column prints). Rewrites the
// lines before the classes are summed; the result is the total the list
// closes at, which `resourcelisttail` makes the list's: the resource tab's
// (its amounts each to the cent, summed), or the fee summary's 直接工程费
// and 价差 where they price the same resources and stand off it by rounding
// only; a list without the equipment, that less the equipment's amounts.
// nullopt when the report is no such list.
std::optional<double> resourcelistfigures(BuildContext& ctx);
// Adds the line "尾差" holding what `total` differs from the amounts
// printed (none when they agree): at the end, or before a list by origin's
// closing line 合计:, which then holds it too.
void resourcelisttail(BuildContext& ctx, double total);
// A heading over each class of a grouped resource summary of the unit
// (option 11): the group's cost name and its amounts.
void resourcegroupheadings(BuildContext& ctx);

// Price differences: pass 1 before the budget builders, pass 2 after.
void yearpricediff(BuildContext& ctx, int pass);
void pricedifftotals(BuildContext& ctx);

}  // namespace gj::reports
