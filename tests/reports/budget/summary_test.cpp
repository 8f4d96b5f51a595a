// Cost summaries: the unit summary's provisional total, rates in
// calculation texts, the fee budget by division, the single projects and
// divisions before a summary, and measure-cost rows without an amount.
#include <tuple>

#include "budget_fixture.h"
#include "platform/numbers/numbers.h"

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

// A works sheet of two single works under its top row: 一 主控楼 with a
// division whose item is priced by fee file 2 (another program, its rows
// in another order), and 二 构支架 with an item of the sheet's program 1,
// a main material under that item (part of its price, no line of its own)
// and, on sheet 10, a row of another sheet.
class FeeBudget : public CostSummary {
protected:
    void SetUp() override {
        CostSummary::SetUp();
        // Program 1 in its outline; program 2 has 直接费 at the base of
        // program 1's 直接工程费 and no 措施费, and 企业管理费 without 间接费.
        for (const auto& [fy, r, dh, mc, layer, gs, fl1] :
             {std::tuple{"1", 1, "zzjf", "直接费", "001", "F2+F3", ""},
              std::tuple{"1", 2, "zjgcf", "直接工程费", "001001", "(rgf+clf+jxf)*gcl", ""},
              std::tuple{"1", 3, "csf", "措施费", "001002", "F2", "3.5"}, std::tuple{"1", 4, "jjf", "间接费", "002", "F5", ""},
              std::tuple{"1", 5, "qyglf", "企业管理费", "002001", "F1", "8"}, std::tuple{"1", 6, "sj", "税金", "003", "F1+F4", "9"},
              std::tuple{"1", 7, "hj", "合计", "004", "F1+F4+F6", ""},
              std::tuple{"2", 1, "zzjf", "直接费", "001", "( rgf+clf+jxf )*gcl", ""},
              std::tuple{"2", 2, "qyglf", "企业管理费", "002", "rgf*gcl", "10"}, std::tuple{"2", 3, "sj", "税金", "003", "F1+F2", "9"},
              std::tuple{"2", 4, "hj", "总计", "004", "F1+F2+F3", ""}})
            row("zjb", {{"fy", fy}, {"row", r}, {"dh", dh}, {"mc", mc}, {"LayerID", layer}, {"gs", gs},
                        {"fl1", QString::fromUtf8(fl1).isEmpty() ? QVariant() : QVariant(QString::fromUtf8(fl1))}});
        row("tjb", {{"id", 1}, {"bg", 1}, {"syid", 1}, {"lbid", 0}, {"dwxs", 0}, {"lb", "工程"}, {"mc", "建筑工程"}});
        division(2, 2, "一 主控楼");
        row("tjb", {{"id", 3}, {"bg", 1}, {"syid", 3}, {"lbid", 2}, {"dwxs", 2}, {"lb", "分部"}, {"mc", "1 土石方"},
                    {"F1", 100}, {"F2", 5}, {"F3", 5}, {"F4", 110}, {"hj", 110}});
        item(4, 4, 3, "2", {100, 5, 5, 110.004}, 110);
        division(5, 5, "二 构支架");
        item(6, 6, 5, "1", {200, 195, 5, 10, 10, 10, 220}, 220);
        row("tjb", {{"id", 7}, {"bg", 1}, {"syid", 7}, {"lbid", 3}, {"dwxs", 6}, {"lb", "主材"}, {"fy", "1"},
                    {"F1", 50}, {"F7", 50}, {"hj", 50}});
        row("tjb", {{"id", 8}, {"bg", 10}, {"syid", 8}, {"lbid", 1}, {"dwxs", 9}, {"lb", "子目"}, {"fy", "1"},
                    {"F1", 7}, {"F7", 7}, {"hj", 7}});
        row("gcxx", {{"syid", "0103"}, {"id", 6}, {"bl", "jzmj"}, {"mc", "线路长度(km)"}, {"nr", "110"}});
    }
    void division(qint64 id, int syid, const char* name) {
        row("tjb", {{"id", id}, {"bg", 1}, {"syid", syid}, {"lbid", 1}, {"dwxs", 1}, {"lb", "单项"}, {"mc", name}});
    }
    void item(qint64 id, int syid, qint64 parent, const char* fy, const QList<double>& f, double hj) {
        test::Values v{{"id", id}, {"bg", 1}, {"syid", syid}, {"lbid", 2}, {"dwxs", parent}, {"lb", "子目"}, {"fy", fy},
                 {"hj", hj}};
        for (int n = 0; n < f.size(); ++n) v.append({QStringLiteral("F%1").arg(n + 1), f[n]});
        row("tjb", v);
    }
    // The report of `divisions` division columns over program 1's lines.
    void run(int divisions, const char* jzmj = "110") {
        QStringList fields{"序号", "名称"};
        for (int k = 1; k <= divisions; ++k) fields << QStringLiteral("费用%1").arg(k);
        fields << "合计" << "比例" << "单位投资" << "合价";
        setreport(fields);
        report.addparameter("zjf", true, 330);
        report.addparameter("jzmj", false, QString::fromUtf8(jzmj));
        fill(fields, {{"1", "直接费"}, {"2", "直接工程费"}, {"3", "措施费"}, {"4", "间接费"}, {"5", "企业管理费"},
                      {"6", "税金"}, {"7", "合计"}});
        reports::BuildContext ctx = context("费用预算表", "select * from zjb where fy='1'");
        reports::costbudgettable(ctx);
    }
    // The cells of a row as the report prints them, to the cent.
    QStringList line(int r, const QStringList& columns) const {
        QStringList out;
        for (const QString& c : columns)
            out << (cell(r, c).isEmpty() ? QString() : QString::number(num::val(cell(r, c)), 'f', 2));
        return out;
    }
    bool shown(const char* field) { return report.column(QString::fromUtf8(field))->visible; }
    double width(const char* field) { return report.column(QString::fromUtf8(field))->width; }
};

// Each single work a column, each line its items' amounts of that line in
// whatever program priced them (by code, name, or the same base at the same
// rate; a group line their program lacks made of its sub-lines), the total
// line their totals as the sheet shows them; the row totals make the
// sheet's total, the closing rows each column's share of it and its amount
// per km. Shares and amounts per km are each line's own, rounded so that
// they close: 直接费 90.91, 间接费 and 税金 4.545… each, one of which takes
// 4.54 so that the three make 100.00 (企业管理费, the whole of 间接费, the
// same), as 2.73 + 0.13 + 0.14 make the 3.00 per km of the total.
TEST_F(FeeBudget, EachSingleWorkIsAColumnOfItsItemsAmountsThatAddUpToTheSheet) {
    run(3);
    const QStringList cols{"费用1", "费用2", "合计", "比例", "单位投资"};
    EXPECT_EQ(line(1, cols), (QStringList{"100.00", "200.00", "300.00", "90.91", "2.73"}));
    EXPECT_EQ(line(2, cols), (QStringList{"100.00", "195.00", "295.00", "89.39", "2.68"}));
    EXPECT_EQ(line(3, cols), (QStringList{"0.00", "5.00", "5.00", "1.52", "0.05"}));
    for (const int r : {4, 5}) EXPECT_EQ(line(r, cols), (QStringList{"5.00", "10.00", "15.00", "4.54", "0.13"})) << r;
    EXPECT_EQ(line(6, cols), (QStringList{"5.00", "10.00", "15.00", "4.55", "0.14"}));
    EXPECT_EQ(line(7, cols), (QStringList{"110.00", "220.00", "330.00", "100.00", "3.00"}));
    EXPECT_EQ(cell(8, "名称"), "各项占总计(%)");
    EXPECT_EQ(line(8, cols), (QStringList{"33.33", "66.67", "100.00", "", ""}));
    // The figures per km are each line's: a name of their own, not the
    // project's investment per km.
    EXPECT_EQ(cell(9, "名称"), "合计指标(元/km)");
    EXPECT_EQ(line(9, cols), (QStringList{"1.00", "2.00", "3.00", "", ""}));
    EXPECT_EQ(report.titletext("费用1"), "主控楼");
    EXPECT_EQ(report.titletext("费用2"), "构支架");
    EXPECT_EQ(report.titletext("单位投资"), "合计指标(元/km)");
    // The third column has no work: it is not shown, and the two shown
    // share the width of the three, as often as the report runs.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_TRUE(shown("费用2"));
        EXPECT_FALSE(shown("费用3"));
        EXPECT_DOUBLE_EQ(width("费用1"), 3);
        EXPECT_DOUBLE_EQ(width("费用2"), 3);
        EXPECT_DOUBLE_EQ(width("费用3"), 0);
        fill(header, {{"1", "直接费"}});
        reports::BuildContext again = context("费用预算表", "select * from zjb where fy='1'");
        reports::costbudgettable(again);
    }
}

// More works than columns: the last column holds the rest, named 其他, as
// it holds an item standing under the top row itself; the row totals are
// the same.
TEST_F(FeeBudget, WorksBeyondTheColumnsAndLooseItemsGoIntoTheLastColumn) {
    for (const bool loose : {false, true}) {
        SCOPED_TRACE(loose ? "an item under the top row" : "three works");
        SetUp();
        if (loose)
            item(9, 9, 1, "1", {30, 30, 0, 0, 0, 3, 33}, 33);
        else
            division(9, 9, "三 道路"), item(10, 10, 9, "1", {30, 30, 0, 0, 0, 3, 33}, 33);
        run(loose ? 3 : 2);
        EXPECT_EQ(line(7, {"费用1", "费用2", "费用3", "合计"}),
                  loose ? (QStringList{"110.00", "220.00", "33.00", "363.00"}) : (QStringList{"110.00", "253.00", "", "363.00"}));
        EXPECT_EQ(report.titletext(loose ? "费用3" : "费用2"), "其他");
    }
}

// The unit of the size: the project's 规模单位 where it is set, else the
// unit in the caption of its size; without a size the per-km column
// repeats the row total and the closing row stays empty.
TEST_F(FeeBudget, InvestmentIsStatedPerTheUnitOfTheProjectsSize) {
    row("gcxx", {{"syid", "0103"}, {"id", 14}, {"bl", "JZDW"}, {"mc", "规模单位"}, {"nr", "kV"}});
    run(2);
    EXPECT_EQ(report.titletext("单位投资"), "合计指标(元/kV)");
    EXPECT_EQ(cell(9, "名称"), "合计指标(元/kV)");
    run(2, "");
    EXPECT_EQ(line(7, {"合计", "单位投资"}), (QStringList{"330.00", "330.00"}));
    EXPECT_EQ(line(9, {"费用1", "合计"}), (QStringList{"", ""}));
}

// A power line's program: 人工费 … 主材费 (rgf*gcl …), 直接工程费 = F1:F4,
// 企业管理费 and 利润 at rates, 单价, and 合计 = F5 (the direct cost only).
// Its two divisions each hold one quota item (A3-34 and A2-4 of the
// shipped line): the items' overhead per unit is the sheet's own (145.24
// and 303.74), not the rate worked again on the item (its F6, 372.19031).
class LineFeeBudget : public CostSummary {
protected:
    void SetUp() override {
        CostSummary::SetUp();
        for (const auto& [r, dh, mc, layer, gs, fl1] :
             {std::tuple{1, "", "人工费", "001", "rgf*gcl", ""}, std::tuple{2, "", "材料费", "002", "clf*gcl", ""},
              std::tuple{3, "", "机械费", "003", "jxf*gcl", ""}, std::tuple{4, "", "主材费", "004", "zcf*gcl", ""},
              std::tuple{5, "zjgcf", "直接工程费", "005", "F1:F4", ""},
              std::tuple{6, "glf", "企业管理费", "006", "(rgf+jxf)*gcl", "15"},
              std::tuple{7, "lr", "利润", "007", "(rgf+jxf)*gcl", "10"},
              std::tuple{9, "hj", "合计", "009", "F5", ""}})
            row("zjb", {{"fy", "1"}, {"row", r}, {"dh", dh}, {"mc", mc}, {"LayerID", layer}, {"gs", gs},
                        {"fl1", QString::fromUtf8(fl1).isEmpty() ? QVariant() : QVariant(QString::fromUtf8(fl1))}});
        row("tjb", {{"id", 1}, {"bg", 1}, {"syid", 1}, {"lbid", 0}, {"dwxs", 0}, {"lb", "工程"}, {"mc", "送电线路本体工程"}});
        row("tjb", {{"id", 2}, {"bg", 1}, {"syid", 2}, {"lbid", 1}, {"dwxs", 1}, {"lb", "分部"}, {"mc", "一、基础工程"}});
        item(3, 3, 2, 2.5625, 797.18, 6110.48, 171.12, 145.24, 96.83);
        row("tjb", {{"id", 4}, {"bg", 1}, {"syid", 4}, {"lbid", 1}, {"dwxs", 1}, {"lb", "分部"}, {"mc", "二、终端配电房"}});
        item(5, 5, 4, 1.8, 1962.36, 2896.92, 62.6, 303.74, 202.5);
        row("gcxx", {{"syid", "0103"}, {"id", 6}, {"bl", "jzmj"}, {"mc", "线路长度(km)"}, {"nr", "3.2"}});
    }
    // A quota item as the sheet prices it: its total its rounded unit price
    // times its quantity; its fee values the program's rows worked on it.
    void item(qint64 id, int syid, qint64 parent, double gcl, double rgf, double clf, double jxf, double glf, double lr) {
        const double dj = rgf + clf + jxf;
        row("tjb", {{"id", id}, {"bg", 1}, {"syid", syid}, {"lbid", 2}, {"dwxs", parent}, {"lb", "子目"}, {"fy", "1"},
                    {"gcl", gcl}, {"dj", dj}, {"hj", num::roundHalfAway(gcl * dj, 2)}, {"rgf", rgf}, {"clf", clf},
                    {"jxf", jxf}, {"zcf", 0}, {"glf", glf}, {"lr", lr}, {"F1", rgf * gcl}, {"F2", clf * gcl},
                    {"F3", jxf * gcl}, {"F4", 0}, {"F5", dj * gcl}, {"F6", (rgf + jxf) * gcl * 0.15},
                    {"F7", (rgf + jxf) * gcl * 0.10}, {"F9", dj * gcl}});
    }
    void run() {
        const QStringList fields{"序号", "名称", "费用1", "费用2", "费用3", "费用4", "合计", "比例", "单位投资", "合价"};
        setreport(fields);
        report.addparameter("zjf", true, 26998.75);
        report.addparameter("jzmj", false, "3.2");
        fill(fields, {{"1", "人工费"}, {"2", "材料费"}, {"3", "机械费"}, {"4", "主材费"}, {"5", "直接工程费"},
                      {"6", "企业管理费"}, {"7", "利润"}, {"9", "合计"}});
        reports::BuildContext ctx = context("费用预算表", "select * from zjb where fy='1'");
        reports::costbudgettable(ctx);
    }
    QStringList line(int r) const {
        QStringList out;
        for (const char* c : {"序号", "名称", "费用1", "费用2", "合计", "比例", "单位投资"}) {
            const QString t = cell(r, QString::fromUtf8(c));
            out << (num::isNumeric(t) && QString::fromUtf8(c) != "序号" ? QString::number(num::val(t), 'f', 2) : t);
        }
        return out;
    }
};

// The page adds up as a checker adds it, and prints what the sheet and the
// fee summary print: 企业管理费 is the items' overhead as the sheet holds it
// (372.18 + 546.73 = 918.91, not the rate worked again, 918.93), 利润 612.63
// (not 612.62); each item's costs make its total (A2-4's 3,532.248 +
// 5,214.456 + 112.68 make 8,859.38: 5,214.45), so the costs make 直接工程费,
// printed once; the 合计 holds every line above it (the program's own total
// is the direct cost alone), its 比例 the one 100.00, the shares of the
// lines it holds adding to it; the lines are numbered without a gap. The
// figures per km close the same way: 28,530.29 ÷ 3.2 = 8,915.72 is
// 8,437.11 + 287.16 + 191.45, and 人工费's 1,742.19375 takes 1,742.20 so
// that its lines make 直接工程费's 8,437.11.
TEST_F(LineFeeBudget, ThePagesTotalHoldsEveryLineAboveItAndEachLineIsTheSheets) {
    run();
    EXPECT_EQ(line(1), (QStringList{"1", "人工费", "2042.77", "3532.25", "5575.02", "19.54", "1742.20"}));
    EXPECT_EQ(line(2), (QStringList{"2", "材料费", "15658.10", "5214.45", "20872.55", "73.16", "6522.67"}));
    EXPECT_EQ(line(3), (QStringList{"3", "机械费", "438.50", "112.68", "551.18", "1.93", "172.24"}));
    EXPECT_EQ(line(4), (QStringList{"4", "主材费", "0.00", "0.00", "0.00", "0.00", "0.00"}));
    EXPECT_EQ(line(5), (QStringList{"5", "直接工程费", "18139.37", "8859.38", "26998.75", "94.63", "8437.11"}));
    EXPECT_EQ(line(6), (QStringList{"6", "企业管理费", "372.18", "546.73", "918.91", "3.22", "287.16"}));
    EXPECT_EQ(line(7), (QStringList{"7", "利润", "248.13", "364.50", "612.63", "2.15", "191.45"}));
    EXPECT_EQ(line(8), (QStringList{"8", "合计", "18759.68", "9770.61", "28530.29", "100.00", "8915.72"}));
    EXPECT_EQ(line(9), (QStringList{"", "各项占总计(%)", "65.75", "34.25", "100.00", "", ""}));
    EXPECT_EQ(line(10), (QStringList{"", "合计指标(元/km)", "5862.40", "3053.32", "8915.72", "", ""}));
    EXPECT_EQ(buffer.rowCount(), 11);
}

// Equipment the works hold, priced by its own program (设备原价, 运杂费 at
// 4 %, 设备购置费, 综合单价, 合价): 2 台 at 1,500 are 3,120.00 of the second
// division. No line of the line's program is its amount, yet it is part of
// the works and of the fee summary's 直接工程费: it prints as a line 设备费
// right above 直接工程费, which is the sheet's total (26,998.75 + 3,120.00),
// and the 合计 holds it; the cost lines stay the items' costs.
TEST_F(LineFeeBudget, EquipmentOfItsOwnProgramIsALineOfTheDirectCost) {
    for (const auto& [r, dh, mc, layer, gs, fl1] :
         {std::tuple{1, "", "设备原价", "001", "sbf", ""},
          std::tuple{2, "sbyf", "普通设备运杂费", "002", "f1", "4"},
          std::tuple{3, "sbf", "设备购置费", "003", "f1+f2", ""},
          std::tuple{4, "dj", "综合单价", "004", "f3", ""}, std::tuple{5, "hj", "合价", "005", "f4*gcl", ""}})
        row("zjb",
            {{"fy", "30"},
             {"row", r},
             {"dh", dh},
             {"mc", mc},
             {"LayerID", layer},
             {"gs", gs},
             {"fl1", QString::fromUtf8(fl1).isEmpty() ? QVariant() : QVariant(QString::fromUtf8(fl1))}});
    row("tjb", {{"id", 6},    {"bg", 1},        {"syid", 6}, {"lbid", 2},   {"dwxs", 4},  {"lb", "设备"},
                {"fy", "30"}, {"mc", "潜水泵"}, {"gcl", 2},  {"dj", 1560},  {"hj", 3120}, {"rgf", 0},
                {"clf", 0},   {"jxf", 0},       {"zcf", 0},  {"sbf", 1500}, {"F1", 1500}, {"F2", 60},
                {"F3", 1560}, {"F4", 1560},     {"F5", 3120}});
    run();
    QStringList names;
    for (int r = 1; r <= buffer.rowCount(); ++r) names << cell(r, "名称");
    EXPECT_EQ(names.mid(0, 9), (QStringList{"人工费", "材料费", "机械费", "主材费", "设备费", "直接工程费",
                                            "企业管理费", "利润", "合计"}));
    EXPECT_EQ(line(4), (QStringList{"4", "主材费", "0.00", "0.00", "0.00", "0.00", "0.00"}));
    EXPECT_EQ(line(5).mid(1, 4), (QStringList{"设备费", "0.00", "3120.00", "3120.00"}));
    EXPECT_EQ(line(5)[0], "");
    EXPECT_EQ(line(6).mid(0, 5), (QStringList{"5", "直接工程费", "18139.37", "11979.38", "30118.75"}));
    EXPECT_EQ(line(9).mid(0, 5), (QStringList{"8", "合计", "18759.68", "12890.61", "31650.29"}));
    EXPECT_EQ(line(9)[5], "100.00");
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
    // A division's amount holds the equipment bought for it (其中:设备购置费).
    EXPECT_EQ(column("合价"), (QStringList{"1200", "600", "400", "1000"}));
    EXPECT_EQ(column("经济指标"), (QStringList{"12", "6", "4", ""}));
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
