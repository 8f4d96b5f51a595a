#pragma once
// The builders of the bill unit-price analyses (综合单价分析表 and their
// kin) and of the resource summaries split by origin. Each works on one
// run's context: the row buffer through the run's field positions, the
// project database through bound look-ups restricted to the run's unit.
// buildchain decides when each runs.
#include "reports/builders/build_context.h"
#include "reports/builders/printed_figures.h"

namespace gj::reports {

// The bill's own fields (清单编码, 清单名称 …) into every row of its group,
// by the column's name, in the columns after 分类 only.
void billheaderfill(BuildContext& ctx);

// Above each group's resource lines: the group's coded quota items and a
// "小计" line with their sum.
void billquotalines(BuildContext& ctx);

// Resource lines labelled by class, the management-fee line, provisional
// materials, the bill's quota codes and work content, and the filters of
// the options 41 (shares), 42 (main materials) and 43 (line limit).
void billresourcelines(BuildContext& ctx);

// Below each group: one line per coded row of the bill's fee program with
// its rate and its amount (per bill unit, or for the whole bill in
// "合价分析表"), each to the cent, a row that sums others the sum of them as
// printed. Sets the run's fee program. A line kRoundingLine above the
// 综合单价 line holds what the bill's 综合单价 (per unit) or 综合合价 (its
// 综合单价, rounded to the cent, times its quantity) leaves of the lines
// that make it (the lines above that no other of them sums), so the lines
// printed add up to the figure printed under them.
void billfeelines(BuildContext& ctx);

// Headings of the two origin groups (来源 1 and 2), a subtotal line above
// each run of one resource class, and the closing "合计:".
void sourcegroupheadings(BuildContext& ctx);

// Names cut to their first line on every row but the bills.
void firstlinenames(BuildContext& ctx);

// The row arrangements of "分部分项工程量清单综合单价分析表" and
// "综合单价分析表(格式一)" (exact titles).
void analysislayouts(BuildContext& ctx);

}  // namespace gj::reports
