// Resource summaries: the "other material" lines of per-bill tables and the
// class grouping by title.
#include <optional>

#include "budget_fixture.h"
#include "platform/common/program_state.h"
#include "platform/numbers/numbers.h"

using namespace gj;
using test::BudgetFixture;

namespace {

class ResourceSummary : public BudgetFixture {};

TEST_F(ResourceSummary, OtherMaterialLinesSumTheBillsResourceAmounts) {
    row("tjb", {{"id", 11}, {"id1", 1}, {"lb", "子目"}, {"gcl", 2}, {"xs", 1}});
    row("tjb", {{"id", 12}, {"id1", 1}, {"lb", "子目"}, {"gcl", 4}, {"xs", 2}});
    row("tjb", {{"glid", 4}, {"id", 13}, {"id1", 1}, {"lb", "子目"}, {"gcl", 100}, {"xs", 1}});
    row("hlb", {{"id", 11}, {"cjid", "070101"}, {"dedj", 1}, {"scdj", 1.2}, {"shl", 1.5}, {"xs", 1}});
    row("hlb", {{"id", 12}, {"cjid", "070101"}, {"dedj", 1}, {"scdj", 1.2}, {"shl", 0.5}, {"xs", 1}});
    row("hlb", {{"id", 12}, {"cjid", "040101"}, {"dedj", 300}, {"scdj", 310}, {"shl", 1}, {"xs", 1}});
    row("hlb", {{"id", 13}, {"cjid", "070101"}, {"dedj", 1}, {"scdj", 1}, {"shl", 1}, {"xs", 1}});
    const QStringList fields{"分类", "编码", "名称", "类别", "定额单价", "市场单价", "消耗量", "定额合价", "市场合价", "金额"};
    setreport(fields);
    fill(fields, {{"1", "070101", "其他材料", "2", "", "", "", "", "", ""},
                  {"1", "040101", "水泥", "2", "300", "310", "1", "300", "310", "310"},
                  {"2", "070101", "其他材料", "2", "", "", "", "", "", "x"}});
    reports::BuildContext ctx = context("分部分项工程量清单材料表", "select * from rcjsl", 1);
    reports::othermaterialtotals(ctx);
    auto values = [&](int r) {
        QStringList out;
        for (const QString& f : fields.mid(4)) out << cell(r, f);
        return out;
    };
    EXPECT_EQ(values(1), (QStringList{"1", "1", "4", "4", "4.8", "4.8"}));
    EXPECT_EQ(values(2), (QStringList{"300", "310", "1", "300", "310", "310"}));
    // A bill without such resources keeps its line as it was.
    EXPECT_EQ(values(3), (QStringList{"", "", "", "", "", "x"}));

    // For the whole bill: 1.5 × 2 + 0.5 × 4 = 5, at 1.2 = 6.
    fill(fields, {{"1", "070101", "其他材料", "2", "", "", "", "", "", ""}});
    reports::BuildContext whole = context("清单合价分析表", "select * from rcjsl1", 1);
    reports::othermaterialtotals(whole);
    EXPECT_EQ(values(1), (QStringList{"1", "1", "5", "5", "6", "6"}));
}

// In a bill analysis the column after 市场合价 is the bill's (分类): the
// line's amount does not go there, so the line stays in its bill.
TEST_F(ResourceSummary, AnOtherMaterialLineStaysInItsBillWhereTheBillsColumnFollowsTheAmount) {
    row("tjb", {{"id", 11}, {"id1", 4}, {"lb", "子目"}, {"gcl", 2}, {"xs", 1}});
    row("hlb", {{"id", 11}, {"cjid", "070101"}, {"dedj", 1}, {"scdj", 1.2}, {"shl", 1.5}, {"xs", 1}});
    const QStringList fields{"编码", "名称", "类别", "定额单价", "市场单价", "消耗量", "定额合价", "市场合价", "分类"};
    setreport(fields);
    fill(fields, {{"070101", "其他材料", "2", "", "", "", "", "", "4"}});
    reports::BuildContext ctx = context("清单综合单价分析表(工料机)", "select * from rcjsl1", 1);
    reports::othermaterialtotals(ctx);
    EXPECT_EQ(cell(1, "市场合价"), "3.6");
    EXPECT_EQ(cell(1, "分类"), "4");
}

TEST_F(ResourceSummary, TitlesGroupTheClassesAndNameTheirCosts) {
    const QStringList fields{"分类", "类别", "编码", "名称", "市场单价", "市场合价", "金额"};
    const QList<QStringList> rows{
        {"2", "1", "a", "人工二", "1", "1", "1"}, {"1", "6", "e", "设备", "5", "50", "50"},
        {"1", "5", "z", "主材", "1", "1", "1"},   {"1", "4", "p", "配合比", "1", "1", "1"},
        {"1", "3", "m", "机械", "1", "1", "1"},   {"1", "2", "c", "材料", "1", "1", "1"},
        {"1", "1", "r", "人工", "1", "1", "1"},   {"1", "8", "g", "管理", "1", "1", "1"},
        {"1", "7", "o", "其他", "1", "1", "1"},
    };
    struct Case {
        const char* title;
        const char* region;
        QStringList names;
        QStringList classes;
        QStringList costnames;  // 2 … 6; empty: the start value
    } cases[] = {
        {"汇总主材材料表", "",
         {"人工", "设备", "主材", "配合比", "材料", "机械", "管理", "其他", "人工二"},
         {"1", "2", "2", "2", "2", "3", "4", "7", "1"},
         {"材料费", "机械费", "管理费", "", ""}},
        {"汇总主材设备表", "5",
         {"人工", "设备", "主材", "配合比", "材料", "机械", "管理", "其他", "人工二"},
         {"1", "2", "2", "3", "3", "4", "5", "7", "1"},
         {"主材设备费", "材料费", "船舶机械使用费", "管理费", ""}},
        {"汇总主材及设备表", "",
         {"人工", "配合比", "材料", "机械", "设备", "主材", "管理", "其他", "人工二"},
         {"1", "2", "2", "3", "4", "4", "5", "7", "1"},
         {"材料费", "机械费", "主材设备费", "管理费", ""}},
        {"汇总表", "5",
         {"人工", "配合比", "材料", "机械", "主材", "设备", "管理", "其他", "人工二"},
         {"1", "2", "2", "3", "4", "5", "6", "7", "1"},
         {"材料费", "船舶机械使用费", "主材费", "设备费", "管理费"}},
    };
    const common::CostNames start = common::programstate().costnames;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        setreport(fields);
        fill(fields, rows);
        reports::BuildContext ctx = context(QString::fromUtf8(c.title), "select * from rcjsl", 1);
        ctx.regioncode = QString::fromUtf8(c.region);
        ctx.costnames = start;
        reports::resourceregrouping(ctx);
        EXPECT_EQ(column("名称"), c.names);
        EXPECT_EQ(column("类别"), c.classes);
        for (int k = 2; k <= 6; ++k) {
            const QString want = c.costnames[k - 2].isEmpty() ? start[size_t(k)] : c.costnames[k - 2];
            EXPECT_EQ(ctx.costnames[size_t(k)], want) << k;
        }
        // Equipment keeps its amounts without 不计设备.
        EXPECT_EQ(cell(find("设备"), "市场合价"), "50");
    }
    // The program's own cost names stay for the next report.
    EXPECT_EQ(common::programstate().costnames, start);
}

TEST_F(ResourceSummary, LeavingOutEquipmentZeroesItsPriceThroughTheCountedAmount) {
    const QStringList fields{"分类", "类别", "编码", "名称", "定额单价", "市场单价", "市场合价", "金额", "备注"};
    setreport(fields);
    fill(fields, {{"1", "6", "e", "泵", "5", "6", "60", "60", "进口"}, {"1", "2", "c", "水泥", "5", "6", "60", "60", ""}});
    reports::BuildContext ctx = context("汇总表不计设备", "select * from rcjsl", 1);
    reports::resourceregrouping(ctx);
    EXPECT_EQ(column("名称"), (QStringList{"水泥", "泵"}));
    const int pump = find("泵");
    // Its quota price too: no price stands beside an amount of 0.
    EXPECT_EQ(cell(pump, "定额单价"), "0");
    EXPECT_EQ(cell(pump, "市场单价"), "0");
    EXPECT_EQ(cell(pump, "市场合价"), "0");
    EXPECT_EQ(cell(pump, "金额"), "0");
    EXPECT_EQ(cell(pump, "备注"), "进口");
    EXPECT_EQ(cell(find("水泥"), "金额"), "60");
}

// A grouped summary's heading over a class holds the amounts its lines print:
// three lines of 0.334 print 0.33 each, and their heading 0.99, not the
// 1.00 their unrounded amounts make.
TEST_F(ResourceSummary, AClassHeadingIsTheSumOfItsLinesAsPrinted) {
    const QStringList fields{"索引", "类别", "编码", "名称", "单位", "定额合价", "市场合价"};
    setreport(fields, {}, {{"定额合价", "0.00"}, {"市场合价", "0.00"}});
    fill(fields, {{"", "1", "r1", "普工", "工日", "0.334", "0.334"},
                  {"", "1", "r2", "技工", "工日", "0.334", "0.334"},
                  {"", "1", "r3", "高级技工", "工日", "0.334", "0.334"},
                  {"", "2", "c1", "水泥", "t", "2.5", "3.005"}});
    reports::BuildContext ctx = context("分部分项工料机汇总表(分类)", "select * from rcjsl", 1);
    ctx.costnames = common::programstate().costnames;
    ctx.options[11] = 1;
    reports::resourcegroupheadings(ctx);
    ASSERT_EQ(column("名称"), (QStringList{"[" + ctx.costnames[1] + "]:", "普工", "技工", "高级技工",
                                           "[" + ctx.costnames[2] + "]:", "水泥"}));
    EXPECT_DOUBLE_EQ(num::val(cell(1, "定额合价")), 0.99);
    EXPECT_DOUBLE_EQ(num::val(cell(1, "市场合价")), 0.99);
    EXPECT_DOUBLE_EQ(num::val(cell(5, "定额合价")), 2.5);
    EXPECT_DOUBLE_EQ(num::val(cell(5, "市场合价")), 3.01);
}

// A resource list prints each line as the resource tab shows it: 普工
// 3.3994 工日 at 138.00 is 469.12 (469.1172), 中砂 6.3154 m3 at 120.00 is
// 757.85 (757.848), each quantity printed to the places that make its
// amount, at least the three the tab shows (3.399 × 138 would print 469.06,
// 6.315 × 120 757.80). A line 尾差 brings the total to the estimate's
// figure: the tab's 1226.97, or the fee summary's 直接工程费 and 价差 where
// they stand off it by rounding only (a figure further off is no price of
// these resources). A column that prints three places at most prints the
// quantity so beside the tab's amount.
TEST_F(ResourceSummary, AListsLineIsTheTabsAmountItsQuantityToThePlacesThatMakeItAndItsTotalTheEstimates) {
    struct Case {
        const char* what;
        const char* title;
        const char* quantityformat;
        QStringList quantities;
        std::optional<std::pair<double, double>> fees;  // 直接工程费, 价差
        QStringList printedquantities;
        QStringList amounts;  // the lines', then the 尾差 line's when one
        std::optional<double> total;
    };
    const QList<Case> cases{
        {"no fee summary: the tab's total",
         "工料机汇总表",
         "0.000#####",
         {"3.3994", "6.3154"},
         std::nullopt,
         {"3.3994", "6.3154"},
         {"469.12", "757.85"},
         1226.97},
        {"the fee summary a cent off the tab: its figure",
         "汇总工料机表",
         "0.000#####",
         {"3.3994", "6.3154"},
         std::pair{1200.0, 26.96},
         {"3.3994", "6.3154"},
         {"469.12", "757.85", "-0.01"},
         1226.96},
        {"the fee summary of other things: the tab's",
         "工料机汇总表",
         "0.000#####",
         {"3.3994", "6.3154"},
         std::pair{1000.0, 20.0},
         {"3.3994", "6.3154"},
         {"469.12", "757.85"},
         1226.97},
        {"quantities of three places or fewer: as they are",
         "工料机汇总表",
         "0.000#####",
         {"3.4", "6.315"},
         std::nullopt,
         {"3.4", "6.315"},
         {"469.2", "757.8"},
         1227.0},
        {"a quantity of more places than its amount needs: the places it needs",
         "工料机汇总表",
         "0.000#####",
         {"3.39940001", "6.31540002"},
         std::nullopt,
         {"3.3994", "6.3154"},
         {"469.12", "757.85"},
         1226.97},
        {"a column of three places: the tab's amounts all the same",
         "工料机汇总表",
         "0.000",
         {"3.3994", "6.3154"},
         std::nullopt,
         {"3.399", "6.315"},
         {"469.12", "757.85"},
         1226.97},
        {"no resource list: left alone",
         "清单综合单价分析表(工料机)",
         "0.000#####",
         {"3.3994", "6.3154"},
         std::nullopt,
         {"3.3994", "6.3154"},
         {"469.1172", "757.848"},
         std::nullopt},
    };
    const QStringList fields{"编码", "名称", "单位", "数量", "市场价", "市场合价"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s->projectdb->execute(QStringLiteral("DELETE FROM hzb"));
        if (c.fees) {
            row("hzb", {{"syid", 0}, {"row", 1}, {"mc", "直接工程费"}, {"je", c.fees->first}});
            row("hzb", {{"syid", 0}, {"row", 2}, {"mc", "价差"}, {"je", c.fees->second}});
        }
        setreport(fields, {}, {{"数量", QString::fromLatin1(c.quantityformat)}, {"市场价", "0.00"}, {"市场合价", "0.00"}});
        fill(fields, {{"000101", "普工", "工日", c.quantities[0], "138",
                       num::plainText(138 * num::val(c.quantities[0]))},
                      {"020201", "中砂", "m3", c.quantities[1], "120",
                       num::plainText(120 * num::val(c.quantities[1]))}});
        reports::BuildContext ctx =
            context(QString::fromUtf8(c.title), "select cjid as 编码 from rcj where sc<>0");
        const auto total = reports::resourcelistfigures(ctx);
        if (total) reports::resourcelisttail(ctx, *total);
        ASSERT_EQ(total.has_value(), c.total.has_value());
        if (total) {
            EXPECT_NEAR(*total, *c.total, 1e-9);
        }
        EXPECT_EQ(column("数量").mid(0, 2), c.printedquantities);
        EXPECT_EQ(column("市场合价"), c.amounts);
        if (c.amounts.size() > 2) {
            EXPECT_EQ(column("名称").last(), QStringLiteral("尾差"));
            EXPECT_EQ(column("单位").last(), QStringLiteral("元"));
            double sum = 0;
            for (const QString& a : column("市场合价")) sum += num::val(a);
            EXPECT_NEAR(sum, *c.total, 1e-9);
        }
    }
}

// A list by origin lists a resource once for each part of the works: its
// total is the tab's, each resource's amount to the cent (普工 3.3994 工日
// in two parts of 1.6997: 234.56 each, 469.12 together where the lines
// print 469.12), and the line 尾差 stands before its closing line 合计:,
// which holds it too.
TEST_F(ResourceSummary, AListByOriginClosesAtTheTabsTotalBeforeItsClosingLine) {
    const QStringList fields{"编码", "名称", "单位", "数量", "市场价", "市场合价"};
    s->projectdb->execute(QStringLiteral("DELETE FROM hzb"));
    row("hzb", {{"syid", 0}, {"row", 1}, {"mc", "直接工程费"}, {"je", 1200.0}});
    row("hzb", {{"syid", 0}, {"row", 2}, {"mc", "价差"}, {"je", 26.96}});
    setreport(fields, {}, {{"数量", "0.000#####"}, {"市场价", "0.00"}, {"市场合价", "0.00"}});
    fill(fields, {{"[分部分项]:", "", "", "", "", ""},
                  {"000101", "普工", "工日", "1.6997", "138", num::plainText(138 * 1.6997)},
                  {"020201", "中砂", "m3", "6.3154", "120", num::plainText(120 * 6.3154)},
                  {"[措施项目]:", "", "", "", "", ""},
                  {"000101", "普工", "工日", "1.6997", "138", num::plainText(138 * 1.6997)},
                  {"", "合计:", "", "", "", "1226.97"}});
    reports::BuildContext ctx = context("工料机汇总表(按来源)", "select cjid as 编码,lb as 来源 from rcj where sc<>0");
    const auto total = reports::resourcelistfigures(ctx);
    ASSERT_TRUE(total);
    EXPECT_NEAR(*total, 1226.96, 1e-9);
    reports::resourcelisttail(ctx, *total);
    EXPECT_EQ(column("名称").mid(5), (QStringList{"尾差", "合计:"}));
    EXPECT_EQ(column("市场合价").mid(1), (QStringList{"234.56", "757.85", "", "234.56", "-0.01", "1226.96"}));
}

}  // namespace
