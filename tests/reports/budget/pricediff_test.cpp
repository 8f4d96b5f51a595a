// Price differences: the compilation-year table's division lines and
// per-unit differences, and the resource tables' zero lines, part headings
// and class subtotals.
#include "budget_fixture.h"

using namespace gj;
using test::BudgetFixture;

namespace {

class PriceDifference : public BudgetFixture {};

TEST_F(PriceDifference, YearTableListsTheDivisionsUnderTheAdjustmentRow) {
    row("tjb", {{"id", 1}, {"bg", 1}, {"syid", 1}, {"delb", 0}, {"lbid", 0}, {"mc", "工程"}, {"jctz", 9}});
    row("tjb", {{"id", 2}, {"bg", 1}, {"syid", 2}, {"delb", 0}, {"lbid", 1}, {"mc", "一、建筑"}, {"rgf", 10},
                {"clf", 20}, {"jxf", 5}, {"jctz", 3}, {"jcxs", 1.1}});
    row("tjb", {{"id", 3}, {"bg", 1}, {"syid", 3}, {"delb", 0}, {"lbid", 2}, {"mc", "1 土方"}, {"jctz", 0}});
    row("tjb", {{"id", 4}, {"bg", 1}, {"syid", 4}, {"delb", 0}, {"lbid", 3}, {"mc", "(1)细目"}, {"jctz", 2}});
    row("tjb", {{"id", 5}, {"bg", 1}, {"syid", 5}, {"delb", 3}, {"lbid", 2}, {"mc", "子目"}, {"jctz", 2}});
    row("tjb", {{"id", 6}, {"bg", 10}, {"syid", 6}, {"delb", 0}, {"lbid", 1}, {"mc", "二、安装"}, {"jctz", 4}});
    const QStringList fields{"序号", "编号", "名称", "计算基数", "人工费", "材料费", "机械费", "金额", "费率"};
    struct Case {
        const char* title;
        const char* query;
        const char* base;
        QStringList names;
        QStringList numbers;
    } cases[] = {
        {"编制年价差计算表", "select * from jzjc", "jctz", {"直接费", "价差调整", "建筑", "土方", "合计"}, {"", "", "一", "1", ""}},
        {"编制年价差计算表明细", "select * from jzjc", "jctz*1", {"直接费", "价差调整", "建筑", "细目", "合计"}, {"", "", "一", "(1", ""}},
        {"编制年价差计算表", "select * from azjc", "jctz", {"直接费", "价差调整", "安装", "合计"}, {"", "", "二", ""}},
        // Without a fee row on the adjustment no line is added.
        {"编制年价差计算表", "select * from jzjc", "jcxs", {"直接费", "价差调整", "合计"}, {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + c.query + " " + c.base);
        setreport(fields);
        fill(fields, {{"1", "", "直接费", "zjf"}, {"2", "", "价差调整", QString::fromUtf8(c.base)}, {"3", "", "合计", ""}});
        reports::BuildContext ctx = context(QString::fromUtf8(c.title), QString::fromUtf8(c.query));
        reports::yearpricediff(ctx, 1);
        EXPECT_EQ(column("名称"), c.names);
        EXPECT_EQ(column("编号"), c.numbers);
    }
    setreport(fields);
    fill(fields, {{"2", "", "价差调整", "jctz"}});
    reports::BuildContext ctx = context("编制年价差计算表", "select * from jzjc");
    reports::yearpricediff(ctx, 1);
    EXPECT_EQ(cell(2, "人工费"), "10");
    EXPECT_EQ(cell(2, "材料费"), "20");
    EXPECT_EQ(cell(2, "机械费"), "5");
    EXPECT_EQ(cell(2, "金额"), "3");
    EXPECT_EQ(cell(2, "费率"), "1.1");
}

TEST_F(PriceDifference, YearTableSecondPassShowsTheDifferencePerUnit) {
    const QStringList fields{"序号", "名称", "类别", "数量", "市场价", "定额价", "价差", "总价差", "单价"};
    setreport(fields);
    fill(fields, {{"1", "挖土", "子目", "2", "8", "6", "2", "10", "u"},
                  {"2", "砖", "主材", "", "8", "6", "2", "10", "u"},
                  {"3", "钢", "主材", "0", "8", "6", "2", "7", "u"},
                  {"4", "人工", "人工", "3", "8", "6", "2", "6", "u"}});
    reports::BuildContext ctx = context("编制年价差计算表", "select * from jzjc");
    reports::yearpricediff(ctx, 2);
    EXPECT_EQ(column("总价差"), (QStringList{"5", "10", "7", "6"}));
    // Quota and main-material rows lose their quantity and prices.
    const std::pair<const char*, const char*> kept[] = {{"数量", "3"}, {"市场价", "8"}, {"定额价", "6"}, {"价差", "2"}};
    for (const auto& [col, labour] : kept)
        EXPECT_EQ(column(QString::fromUtf8(col)), (QStringList{"", "", "", QString::fromUtf8(labour)})) << col;
    // The positions follow the headers for the rest of the run.
    EXPECT_EQ(ctx.positions.at("单价"), 5);
    EXPECT_EQ(ctx.positions.at("定额合价"), 6);
    EXPECT_EQ(ctx.positions.at("价差合计"), 7);
    EXPECT_EQ(column("单价"), (QStringList{"u", "u", "u", "u"}));
}

TEST_F(PriceDifference, ZeroLinesGoOnlyInPriceDifferenceTitles) {
    const QStringList fields{"编码", "名称", "类别", "价差合计"};
    setreport(fields);
    for (const char* title : {"材料价差表", "材料表"}) {
        SCOPED_TRACE(title);
        fill(fields, {{"a", "a", "2", "0"}, {"b", "b", "2", ""}, {"c", "c", "2", "1.5"}, {"d", "d", "2", "0.00"}});
        reports::BuildContext ctx = context(QString::fromUtf8(title), "select rcjsl.cjid from rcjsl");
        ctx.options[8] = -1;
        reports::pricedifftotals(ctx);
        const QStringList kept = std::string(title) == "材料价差表" ? QStringList{"c"} : QStringList{"a", "b", "c", "d"};
        EXPECT_EQ(column("编码"), kept);
    }
}

// The parts' differences are the estimate's (jzjc, szjc): the entity
// part's resources leave a cent of its 10.01, which a line of its own right
// under the heading holds; the measure part's make its 3.
TEST_F(PriceDifference, PartsGetHeadingsAndClassRunsGetSubtotals) {
    const QStringList fields{"编码", "名称", "单位", "类别", "定额合价", "市场合价", "价差合计", "来源"};
    setreport(fields);
    report.addparameter("jzjc", true, 3);
    report.addparameter("szjc", false, "10.01");
    fill(fields, {{"r1", "人工", "工日", "1", "10", "12", "2", "1"},
                  {"c1", "水泥", "t", "2", "10", "15", "5", "1"},
                  {"p1", "砂浆", "m3", "4", "4", "5", "1", "1"},
                  {"c2", "砂", "m3", "2", "1", "2", "1", "1"},
                  {"m1", "搅拌机", "台班", "3", "3", "4", "1", "1"},
                  {"c3", "模板", "m2", "2", "6", "9", "3", "2"}});
    reports::BuildContext ctx = context("材料价差表", "select rcjsl.cjid, lb as 来源 from rcjsl");
    ctx.options[11] = -1;
    ctx.costnames[1] = "人工费";
    ctx.costnames[2] = "材料费";
    ctx.costnames[3] = "机械费";
    reports::pricedifftotals(ctx);
    EXPECT_EQ(column("编码"),
              (QStringList{"[实体项目]:", "", "", "r1", "", "c1", "p1", "c2", "", "m1", "[措施项目]:", "", "c3"}));
    EXPECT_EQ(column("名称"), (QStringList{"", "尾差", "[人工价差]:", "人工", "[材料价差]:", "水泥", "砂浆", "砂",
                                           "[机械价差]:", "搅拌机", "", "[材料价差]:", "模板"}));
    EXPECT_EQ(column("来源"), (QStringList{"1", "1", "", "1", "", "1", "1", "1", "", "1", "2", "", "2"}));
    EXPECT_EQ(cell(1, "价差合计"), "10.01");
    EXPECT_EQ(cell(2, "价差合计"), "0.01");
    EXPECT_EQ(cell(11, "价差合计"), "3");
    // The mix counts as material, in its sums and its class.
    EXPECT_EQ(cell(7, "类别"), "2");
    EXPECT_EQ(cell(5, "价差合计"), "7");
    EXPECT_EQ(cell(5, "定额合价"), "15");
    EXPECT_EQ(cell(5, "市场合价"), "22");
    EXPECT_EQ(cell(5, "单位"), "元");
    // The measure part's materials are summed apart from the entity part's.
    EXPECT_EQ(cell(12, "价差合计"), "3");
    EXPECT_EQ(cell(3, "价差合计"), "2");
}

// A resource's difference is its quantity times the difference of its
// prices, as the resource tab shows it (1.231 prints 1.23), not the
// difference of its two amounts each rounded (2.35 − 1.11 = 1.24).
TEST_F(PriceDifference, AResourcesDifferenceIsItsQuantityTimesItsPricesDifference) {
    const QStringList fields{"编码", "名称", "单位", "类别", "定额合价", "市场合价", "价差合计", "来源"};
    setreport(fields);
    for (reports::ColumnDef& c : report.definition().detail.columns)
        if (c.name.endsWith(QStringLiteral("合价")) || c.name == QStringLiteral("价差合计")) c.format = QStringLiteral("0.00");
    fill(fields, {{"c1", "水泥", "t", "2", "1.114", "2.345", "1.231", "1"}});
    reports::BuildContext ctx = context("材料价差表", "select rcjsl.cjid, lb as 来源 from rcjsl");
    reports::pricedifftotals(ctx);
    EXPECT_EQ(cell(2, "价差合计"), "1.231");
}

}  // namespace
