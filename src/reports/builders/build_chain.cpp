#include "reports/builders/build_chain.h"

#include "platform/grid/grid_data.h"

#include "reports/builders/bill_analysis.h"
#include "reports/builders/budget_builders.h"
#include "reports/sheets/report_sheets.h"

namespace gj::reports {
namespace {

bool titlehas(const BuildContext& ctx, const char* text) { return ctx.title.contains(QString::fromUtf8(text)); }
bool queryhas(const BuildContext& ctx, const char* text) { return ctx.query.contains(QString::fromUtf8(text)); }
bool has(const BuildContext& ctx, const char* position) { return ctx.positions.has(QString::fromUtf8(position)); }
bool option(const BuildContext& ctx, int n) { return ctx.options[size_t(n)] != 0; }

// Step 2 reads the first data row's 计算方法: a missing position or an empty
// buffer cannot say "zjf", so the step does not run.
bool firstrowiszjf(const BuildContext& ctx) {
    const int c = ctx.positions.at(QStringLiteral("计算方法"));
    if (c <= 0 || ctx.buffer.rowCount() < 2) return false;
    return ctx.buffer.text(1, c).compare(QLatin1String("zjf"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// The fixed order of the titled builders. Each step is tried in turn; a
// step's guard reads the buffer as the steps before it left it. Steps 12
// to 17 branch: class names skip the price-difference totals, reports
// without 消耗量 skip the quota lines, and the fee lines follow the
// resource lines only; a grouped resource summary of the unit heads its
// groups after step 14.
void buildchain(BuildContext& ctx) {
    const auto step = [&ctx](int n) { ctx.stepsrun.append(n); };
    // A resource summary of the whole unit read from the work table the
    // fetch refilled for it (rcjsl: its resources, no bills) is grouped by
    // its title before its classes are headed, so the headings follow the
    // groups; the bills' quota, resource and fee lines are not its.
    const bool unitresources = ctx.flag != 0 && queryhas(ctx, "rcjsl.");

    // A resource list's amounts are its printed quantities times its
    // printed prices before any class sums them.
    const std::optional<double> resourcetotal = resourcelistfigures(ctx);

    if (titlehas(ctx, "清单综合单价分析表") && has(ctx, "分类")) {
        step(1);
        billheaderfill(ctx);
    }
    if (titlehas(ctx, "单位工程汇总表") && has(ctx, "暂估价") && firstrowiszjf(ctx)) {
        step(2);
        unitsummaryprovisional(ctx);
    }
    if (titlehas(ctx, "编制年价差计算表")) {
        step(3);
        yearpricediff(ctx, 1);
    }
    if (has(ctx, "计算方法")) {
        step(4);
        ratesubstitution(ctx);
    }
    if (titlehas(ctx, "费用预算表") && queryhas(ctx, "zjb")) {
        step(5);
        costbudgettable(ctx);
    }
    if (option(ctx, 27) && has(ctx, "索引") && queryhas(ctx, "tjb") && !queryhas(ctx, "cjb")) {
        step(6);
        budgetwithfees(ctx);
    }
    if (titlehas(ctx, "编制年价差计算表")) {
        step(7);
        yearpricediff(ctx, 2);
    }
    if (queryhas(ctx, "tjb") && !queryhas(ctx, "tjb.") && !titlehas(ctx, "自动编号") &&
        !titlehas(ctx, "装置性材料统计表") && !titlehas(ctx, "综合单价分析表") && !titlehas(ctx, "综合单价计算表")) {
        // The lines' figures first, while 序号 still holds each row's id.
        budgetlinefigures(ctx);
        step(8);
        budgetrowdressing(ctx);
    }
    if (titlehas(ctx, "带项目汇总")) {
        step(9);
        projectsummaryrows(ctx);
    }
    if (titlehas(ctx, "总预算表")) {
        step(10);
        sheettotalbudget(ctx.session, ctx.buffer, ctx.report, ctx.positions);
    }
    if (option(ctx, 2) && queryhas(ctx, "csxmb") && has(ctx, "金额")) {
        step(11);
        zerofeerowfilter(ctx);
    }
    if (titlehas(ctx, "汇总工料机") && has(ctx, "类别名称")) {
        step(12);
        sheetclassnames(ctx.buffer, ctx.positions.at(QStringLiteral("类别名称")));
    } else if ((queryhas(ctx, "rcjsl.") || queryhas(ctx, "lb as 来源 from")) &&
               !(unitresources && has(ctx, "消耗量") && has(ctx, "类别"))) {
        step(13);
        pricedifftotals(ctx);
    }
    if (has(ctx, "消耗量")) {
        if (has(ctx, "类别")) {
            step(14);
            othermaterialtotals(ctx);
            resourceregrouping(ctx);
            if (unitresources) {
                step(13);
                resourcegroupheadings(ctx);
            }
        }
        if (option(ctx, 7) && ctx.supplementmode == 0 && !unitresources) {
            step(15);
            billquotalines(ctx);
        }
    }
    if (ctx.flag != 0 && !unitresources && queryhas(ctx, "cjb") && has(ctx, "名称") && has(ctx, "类别")) {
        step(16);
        billresourcelines(ctx);
        if (!option(ctx, 9) && !titlehas(ctx, "不带取费")) {
            step(17);
            billfeelines(ctx);
        }
    }
    if (has(ctx, "来源")) {
        step(18);
        sourcegroupheadings(ctx);
    }
    if (queryhas(ctx, "$(10)")) {
        step(19);
        firstlinenames(ctx);
    }
    if (has(ctx, "编码") && has(ctx, "工作内容") &&
        (ctx.title == QStringLiteral("分部分项工程量清单综合单价分析表") ||
         ctx.title == QStringLiteral("综合单价分析表(格式一)"))) {
        step(20);
        analysislayouts(ctx);
    }
    // Its total is the estimate's (the resource tab's, or the fee summary's
    // direct cost where that prices the same resources): what the lines'
    // rounding leaves goes to a line of its own, after the classes.
    if (resourcetotal) resourcelisttail(ctx, *resourcetotal);
}

}  // namespace gj::reports
