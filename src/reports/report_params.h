#pragma once
// The report parameters of the current unit (loadreportparams): named
// values the templates show in their boxes and their queries read as
// "[name]". Filled before a report's records are fetched (the initialise
// handler, for the first bill of a bill-paged report) and before the
// designer opens a report.
#include <QString>

namespace gj::project {
class ProjectSession;
}

namespace gj::reports {

class Report;

// Clears the report's parameters and declares them anew, in this order:
// jzzj/azzj (numeric notes of the unit's fee files), the project
// information keys (gcxx 0103, YSMC among them), glid, 项目名称, 单项名称,
// the unit's gcgl row (BDMC, BDLB, BDSL, BDDW, BDZJ), its parent's
// (单项造价, 单项数量, 索引编号), YSMC named after the parent and unit, the
// keys of gcxx 0104 with a value, the project row's totals (项目总造价 …
// 项目税金), every unit variable (xtbl) at two decimals, xzzj/xzzjdx
// (a positive xzzj replaces zzj), zzjdx and zjfdx in capital words, 编页,
// the sums (主材设备合计, 材料主材合计, 直接费, 定额直接费; empty when a
// variable is missing), the bill slots (页数, 总页数, 清单工作内容,
// 清单项目特征, 清单定额号), 综合费, 不可预见费, 建筑面积, 编制依据,
// 人工费单价 (analysis sheets), 表尾左/中/右, 安装材料价差, 安装机械价差,
// the 单项 rows of the unit (deh, deh+"zcf", deh+"sbf") and, for the
// utility price sheet, the fdjs rows. A parameter of the template that is
// none of these keeps its default. A table or row that is missing leaves
// its parameters out.
void loadreportparams(project::ProjectSession& session, Report& report);

}  // namespace gj::reports
