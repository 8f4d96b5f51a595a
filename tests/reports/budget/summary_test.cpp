// Cost summaries: the unit summary's provisional total, rates in
// calculation texts, the fee budget by division, the single projects and
// divisions before a summary, and measure-cost rows without an amount.
#include "budget_fixture.h"

using namespace gj;
using test::BudgetFixture;

namespace {

class CostSummary : public BudgetFixture {};

TEST_F(CostSummary, UnitSummaryShowsTheProvisionalTotalOnADirectCostFirstRow) {
    const QStringList fields{"序号", "名称", "计算方法", "暂估价"};
    setreport(fields);
    report.addparameter("zdj", false, "1234.5");
    for (const char* first : {"ZJF", "zjf", "jzjf"}) {
        SCOPED_TRACE(first);
        fill(fields, {{"1", "直接费", QString::fromUtf8(first), ""}, {"2", "间接费", "zjf", ""}});
        reports::BuildContext ctx = context("单位工程汇总表", "select * from hzb");
        reports::unitsummaryprovisional(ctx);
        EXPECT_EQ(cell(1, "暂估价"), QString::fromUtf8(first) == "jzjf" ? "" : "1234.5");
        EXPECT_EQ(cell(2, "暂估价"), "");
    }
}

TEST_F(CostSummary, RateTakesThePlaceOfTheFirstRateMark) {
    struct Case {
        const char* formula;
        const char* rate;
        const char* shown;
        const char* rateafter;
    } cases[] = {
        {"直接费×$f", ".5", "直接费×0.5", "0.5"},
        {"$F×a+$f", "12", "12×a+$f", "12"},
        {"人工费×$f%", "", "人工费×%", ""},
        {"直接费", ".5", "直接费", ".5"},
    };
    const QStringList fields{"序号", "名称", "计算方法", "费率"};
    setreport(fields);
    QList<QStringList> rows;
    for (const Case& c : cases) rows << QStringList{"1", "x", QString::fromUtf8(c.formula), QString::fromUtf8(c.rate)};
    fill(fields, rows);
    reports::BuildContext ctx = context("费用汇总表", "select * from zjb");
    reports::ratesubstitution(ctx);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].formula);
        EXPECT_EQ(cell(i + 1, "计算方法"), QString::fromUtf8(cases[i].shown));
        EXPECT_EQ(cell(i + 1, "费率"), QString::fromUtf8(cases[i].rateafter));
    }
}

TEST_F(CostSummary, FeeBudgetHasAColumnPerDivisionWithTotalsSharesAndInvestment) {
    row("tjb", {{"id", 1}, {"bg", 1}, {"lbid", 2}, {"zj", "1"}, {"mc", "一、线路"}, {"F1", 100}, {"F2", 10}});
    row("tjb", {{"id", 2}, {"bg", 1}, {"lbid", 2}, {"zj", "2"}, {"mc", "2 通信"}, {"F1", 50}, {"F2", 5}});
    row("tjb", {{"id", 3}, {"bg", 10}, {"lbid", 2}, {"zj", "1"}, {"mc", "1.变电"}, {"F1", 40}, {"F2", 4}});
    row("tjb", {{"id", 4}, {"bg", 1}, {"lbid", 3}, {"zj", "3"}, {"mc", "3 下级"}, {"F1", 7}});
    const QStringList fields{"序号", "名称", "费用1", "费用2", "费用3", "合计", "比例", "单位投资", "合价"};
    struct Case {
        const char* name;
        const char* query;
        const char* jzmj;
        QStringList row1, row2, shares, investment;
        QStringList titles;
    } cases[] = {
        {"sheet 1, no line length",
         "select * from zjb where fy='1'",
         "",
         {"100", "50", "", "150", "15", "150"},
         {"10", "5", "", "15", "1.5", "15"},
         {"", "", "", "", "", "", "200"},
         {"", "", "", "", "", "", ""},
         {"线路", "通信", "费用3"}},
        {"sheet 10 per km",
         "select * from zjb where bg='10'",
         "2",
         {"40", "", "", "40", "8", "20"},
         {"4", "", "", "4", "0.8", "2"},
         {"", "", "", "", "", "", "400"},
         {"", "", "", "", "", "", "1000"},
         {"变电", "费用2", "费用3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setreport(fields);
        report.addparameter("zjf", true, 1000);
        report.addparameter("jzjf", false, "500");
        report.addparameter("jzmj", false, QString::fromUtf8(c.jzmj));
        fill(fields, {{"1", "直接费"}, {"2", "管理费"}, {"备注", "说明", "", "", "", "", "", "", "2000"}});
        reports::BuildContext ctx = context("费用预算表", QString::fromUtf8(c.query));
        reports::costbudgettable(ctx);
        ASSERT_EQ(buffer.rowCount(), 6);
        const QStringList cols{"费用1", "费用2", "费用3", "合计", "比例", "单位投资"};
        QStringList r1, r2;
        for (const QString& col : cols) r1 << cell(1, col), r2 << cell(2, col);
        EXPECT_EQ(r1, c.row1);
        EXPECT_EQ(r2, c.row2);
        // A row whose 序号 is no fee-row number sums to nothing.
        EXPECT_EQ(cell(3, "合计"), "0");
        EXPECT_EQ(cell(4, "名称"), "各项占总计(%)");
        EXPECT_EQ(cell(5, "名称"), "单位投资(元/km)");
        QStringList shares, investment;
        for (const QString& col : cols + QStringList{"合价"}) shares << cell(4, col), investment << cell(5, col);
        EXPECT_EQ(shares, c.shares);
        EXPECT_EQ(investment, c.investment);
        EXPECT_EQ((QStringList{report.titletext("费用1"), report.titletext("费用2"), report.titletext("费用3")}),
                  c.titles);
    }
}

TEST_F(CostSummary, FeeBudgetWithoutAFirstFeeFieldIsLeftAlone) {
    row("tjb", {{"id", 1}, {"bg", 1}, {"lbid", 2}, {"zj", "1"}, {"mc", "一、线路"}, {"F1", 100}});
    const QStringList fields{"序号", "名称", "费用2", "合计"};
    setreport(fields);
    fill(fields, {{"1", "直接费"}});
    reports::BuildContext ctx = context("费用预算表", "select * from zjb");
    reports::costbudgettable(ctx);
    EXPECT_EQ(buffer.rowCount(), 2);
    EXPECT_EQ(cell(1, "合计"), "");
}

TEST_F(CostSummary, ProjectSummaryStartsWithTheSingleProjectsAndDivisionsOfSheet1) {
    row("tjb", {{"id", 1}, {"bg", 1}, {"syid", 2}, {"lb", "分部"}, {"mc", "1）土建"}, {"hj", 600}, {"sbf", 0}});
    row("tjb", {{"id", 2}, {"bg", 1}, {"syid", 1}, {"lb", "单项"}, {"mc", "一、厂区"}, {"hj", 1000}, {"sbf", 200},
                {"zgj", 50}});
    row("tjb", {{"id", 3}, {"bg", 1}, {"syid", 3}, {"lb", "分部"}, {"mc", "安装"}, {"hj", 400}});
    row("tjb", {{"id", 4}, {"bg", 1}, {"syid", 4}, {"lb", "子目"}, {"mc", "挖土"}, {"hj", 9}});
    row("tjb", {{"id", 5}, {"bg", 10}, {"syid", 5}, {"lb", "分部"}, {"mc", "措施"}, {"hj", 9}});
    row("tjb", {{"glid", 4}, {"id", 6}, {"bg", 1}, {"syid", 1}, {"lb", "单项"}, {"mc", "别的单位"}, {"hj", 9}});
    const QStringList fields{"序号", "名称", "合价", "经济指标", "设备购置费", "暂估价"};
    setreport(fields);
    report.addparameter("JZMJ", true, 100);
    fill(fields, {{"", "合计", "1000"}});
    reports::BuildContext ctx = context("单项工程费用汇总表带项目汇总", "select * from xmb");
    reports::projectsummaryrows(ctx);
    EXPECT_EQ(column("序号"), (QStringList{"一", "1", "", ""}));
    EXPECT_EQ(column("名称"), (QStringList{"厂区", "土建", "安装", "合计"}));
    EXPECT_EQ(column("合价"), (QStringList{"1000", "600", "400", "1000"}));
    EXPECT_EQ(column("经济指标"), (QStringList{"10", "6", "4", ""}));
    EXPECT_EQ(column("设备购置费"), (QStringList{"200", "0", "", ""}));
    EXPECT_EQ(column("暂估价"), (QStringList{"50", "", "", ""}));
}

// The figure per measure is titled with the unit the project states its
// measure in, the last bracket of the measure's caption; a caption without
// one leaves the template's title.
TEST_F(CostSummary, TheFigurePerMeasureIsTitledInTheUnitOfTheProjectsMeasure) {
    const struct {
        const char* caption;  // of the project's measure; none without
        const char* title;
    } cases[] = {
        {"建筑面积(m2)", "经济指标(元/m2)"},
        {"线路长度(km)", "经济指标(元/km)"},
        {"线路长度（km）", "经济指标(元/km)"},
        {"规模", "经济指标(元/m2)"},
        {nullptr, "经济指标(元/m2)"},
    };
    const QStringList fields{"序号", "名称", "合价", "经济指标"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption ? c.caption : "none");
        s->projectdb->execute(QStringLiteral("DELETE FROM gcxx"));
        if (c.caption) row("gcxx", {{"bl", "jzmj"}, {"mc", QString::fromUtf8(c.caption)}, {"nr", "3.2"}});
        setreport(fields);
        report.column(QStringLiteral("经济指标"))->title = QStringLiteral("经济指标(元/m2)");
        fill(fields, {{"", "合计", "1000"}});
        reports::BuildContext ctx = context("单位工程费用表带项目汇总", "select * from xmb");
        reports::projectsummaryrows(ctx);
        EXPECT_EQ(report.column(QStringLiteral("经济指标"))->title, QString::fromUtf8(c.title));
    }
}

TEST_F(CostSummary, ZeroFeeRowsLeaveTheMeasureCosts) {
    const QStringList fields{"序号", "名称", "金额"};
    setreport(fields);
    fill(fields, {{"1", "a", ""}, {"2", "b", "0"}, {"3", "c", "12"}, {"4", "d", "0.00"}, {"5", "e", "a*b"}, {"6", "f", "-1"}});
    reports::BuildContext ctx = context("措施项目表", "select * from csxmb");
    reports::zerofeerowfilter(ctx);
    EXPECT_EQ(column("名称"), (QStringList{"c", "e", "f"}));
}

}  // namespace
