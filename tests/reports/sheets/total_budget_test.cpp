// The total budget sheet: shares and indexes of the query's rows, the
// heading rows with their installation partners, 万元, 静态 and the level
// bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "reports/field_positions.h"
#include "reports/sheets/report_sheets.h"
#include "sheets_fixture.h"

using namespace gj;
using namespace gj::reports;
using gj::test::fillbuffer;
using gj::test::rowtext;

namespace {

const QStringList kColumns{"序号", "名称", "类别", "建筑工程费", "安装工程费", "设备购置费", "其他费", "合价",
                           "经济指标", "比例"};

class TotalBudget : public test::ProjectSheets {
protected:
    FieldPositions positions;

    void SetUp() override {
        ProjectSheets::SetUp();
        d().execute("DELETE FROM tjb");
        // Sheet 1 of unit 3: the project, two single works and a division
        // (a bill at level 2 is no heading); sheet 10 its partners and a
        // single work of its own.
        row(1, 1, 0, 1, "工程", "演示工程", 1000, 1, 0);
        row(2, 1, 1, 2, "单项", "一、建筑工程", 600);
        row(3, 1, 2, 3, "分部", "（一）场地平整", 100, 2, 50);
        row(5, 1, 2, 4, "清单", "挖土", 77);
        row(6, 1, 1, 5, "单项", "二 安装 工程", 300);
        row(20, 10, 0, 1, "工程", "措施", 9);
        row(21, 10, 1, 2, "单项", "一、建筑工程", 50, 3, 10);
        row(22, 10, 1, 3, "单项", "其他措施", 70);
        // Another unit's headings never show.
        d().execute("INSERT INTO tjb (id, glid, bg, lbid, syid, lb, mc, hj, delb) VALUES (40, 4, 1, 1, 1, '单项', '别处', 5, 0)");
        s->optionflags.fill(0);
        for (int c = 0; c < kColumns.size(); ++c) positions.set(kColumns[c], c + 1);
        // Sheet 10 holds installation works, as in a power project.
        s->tabvisible.captions = QStringList{"工程信息", "建筑工程", "安装工程", "其他费用"};
    }
    void row(qint64 id, int bg, int lbid, int syid, const QString& lb, const QString& mc, double hj, double gcl = 0,
             double sbf = 0) {
        d().execute("INSERT INTO tjb (id, glid, bg, lbid, syid, lb, mc, hj, gcl, sbf, delb) "
                    "VALUES (?, 3, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {id, bg, lbid, syid, lb, mc, hj, gcl, sbf, lb == "清单" ? 2 : 0});
    }
    void run(const QString& title, double static_, double total, double area) {
        fillbuffer(buffer, kColumns,
                   {{"三", "其他费用", "", "", "", "", "20", "20"},
                    {"", "占总投资比例", "比例", "0.5", "0.25", "0.125", "0.125"},
                    {"四", "预备费", "", "", "", "", "30", "30"},
                    {"", "单位指标", "指标", "2", "1", "", "", "3"}});
        test::loadreport(report, title, kColumns);
        report.addparameter("JTZZJ", false, QString::number(static_, 'f', 0));
        report.addparameter("XZZJ", true, total);
        report.addparameter("JZMJ", false, QString::number(area, 'f', 0));
        sheettotalbudget(*s, buffer, report, positions);
    }
};

TEST_F(TotalBudget, HeadingsInYuanWithPartnersThenTheQueryRows) {
    run("总预算表", 1000, 2000, 100);
    ASSERT_EQ(buffer.rowCount(), 11);
    // number|name|kind|building|installation|equipment|other|total|index|share
    // The project (the top row) has no partner of its name: sheet 10's top
    // row is, the whole of its works.
    EXPECT_EQ(rowtext(buffer, 1), "|演示工程||1000|9|0||1009|10.09|50.45");
    EXPECT_EQ(rowtext(buffer, 2), "一|建筑工程||600|50|30||680|6.8|34");
    // No blank, no "、", no ")": split at "）"; no partner, equipment gcl × sbf.
    EXPECT_EQ(rowtext(buffer, 3), "（一|场地平整||100|0|100||200|2|10");
    // The blank goes first even though it stands in the middle.
    EXPECT_EQ(rowtext(buffer, 4), "二|安装 工程||300|0|0||300|3|15");
    // Sheet 10's heading that no heading of sheet 1 names: its works in a
    // line of their own, not in another heading's nor in the rest.
    EXPECT_EQ(rowtext(buffer, 5), "|其他措施||0|70|0||70|0.7|3.5");
    // What the outermost heading (the project, 1009) and the query's cost
    // rows (50) leave of the 2000 invested: other cost, as the unit's
    // project summary has no total of 2000 to split it by.
    EXPECT_EQ(rowtext(buffer, 6), "|其他费用||0|0|0|941|941|9.41|47.05");
    EXPECT_EQ(rowtext(buffer, 7), "三|其他费用|||||20|20|0.2|1");
    EXPECT_EQ(rowtext(buffer, 8), "|占总投资比例|比例|0.5|0.25|0.125|0.125|100||");
    EXPECT_EQ(rowtext(buffer, 9), "四|预备费|||||30|30|0.3|1.5");
    EXPECT_EQ(rowtext(buffer, 10), "|单位指标|指标|2|1|||3||");
}

// In a building project sheet 10 holds the measures: no heading takes a
// partner there, and what the headings leave (measures, fees, tax) is split
// as the unit's project summary splits its total, named by the lines of its
// fee summary beyond the works of sheet 1. The outermost rows' shares add
// up to 100.
TEST_F(TotalBudget, ABuildingProjectsMeasuresAreNoInstallationAndTheRestClosesTheInvestment) {
    s->tabvisible.captions = QStringList{"工程信息", "分部分项", "措施项目"};
    d().execute("UPDATE xmb SET je = 2000, jzf = 1500, azf = 0, sbf = 130 WHERE glid = 3 AND hj <> 0");
    d().execute("UPDATE hzb SET je = 10 * id WHERE glid = 3 AND syid = 0");
    run("总预算表", 1000, 2000, 100);
    ASSERT_EQ(buffer.rowCount(), 10);
    EXPECT_EQ(rowtext(buffer, 1), "|演示工程||1000|0|0||1000|10|50");
    EXPECT_EQ(rowtext(buffer, 2), "一|建筑工程||600|0|0||600|6|30");
    EXPECT_EQ(rowtext(buffer, 5), "|措施项目费、其他项目费、规费、税金||500|0|130|320|950|9.5|47.5");
    double shares = 0;
    for (int r : {1, 5, 6, 8}) shares += buffer.text(r, 10).toDouble();
    EXPECT_DOUBLE_EQ(shares, 100);
}

// Shares as printed: the outermost rows' (the project's 1009, the query's
// 20 and 30, what they leave of 1100) are 91.727…, 1.818…, 2.727… and
// 3.727…, each rounded 100.01 in all; one of them gives up a cent so that
// they add up to the ratio row's 100.00. The headings within the project
// (680, 300 and 70, not its 1009) keep their own roundings.
TEST_F(TotalBudget, TheOutermostRowsSharesAddUpToAHundredAsPrinted) {
    run("总预算表", 1000, 1100, 100);
    ASSERT_EQ(buffer.rowCount(), 11);
    double shares = 0;
    const double exact[] = {100 * 1009 / 1100.0, 100 * 41 / 1100.0, 100 * 20 / 1100.0, 100 * 30 / 1100.0};
    int i = 0;
    for (int r : {1, 6, 7, 9}) {
        const double share = buffer.text(r, 10).toDouble();
        EXPECT_LT(std::abs(share - exact[i++]), 0.01) << r;
        EXPECT_EQ(share, std::round(share * 100) / 100) << r;
        shares += share;
    }
    EXPECT_NEAR(shares, 100, 1e-9);
    EXPECT_NEAR(buffer.text(2, 10).toDouble(), 100 * 680 / 1100.0, 1e-9);
    EXPECT_NEAR(buffer.text(4, 10).toDouble(), 100 * 300 / 1100.0, 1e-9);
}

// A sheet whose bills stand right under its top row has no heading below
// it: the top row, named by the sheet's caption, stands for the works even
// where option 29 leaves the whole project out.
TEST_F(TotalBudget, WithoutHeadingsTheTopRowStandsForTheWorks) {
    s->tabvisible.captions = QStringList{"工程信息", "分部分项", "措施项目"};
    s->optionflags[29] = -1;
    d().execute("DELETE FROM tjb WHERE glid = 3 AND bg = 1 AND lbid > 0 AND lb <> '清单'");
    d().execute("UPDATE tjb SET mc = '' WHERE id = 1");
    run("总预算表", 1000, 2000, 100);
    EXPECT_EQ(rowtext(buffer, 1), "|分部分项工程||1000|0|0||1000|10|50");
    EXPECT_EQ(buffer.text(2, 2), "其他费用");
    EXPECT_EQ(buffer.text(2, 8), "950");
}

TEST_F(TotalBudget, StaticTenThousandYuanScalesAmountsButSharesAndIndexesUseYuan) {
    run("静态总预算表(万元)", 4000000, 1, 100);
    // Headings: amounts in 万元, share and index from yuan; shares to the
    // cent they are printed to.
    EXPECT_EQ(rowtext(buffer, 1), "|演示工程||0.1|0.0009|0||0.1009|10.09|0.03");
    EXPECT_EQ(rowtext(buffer, 5), "|其他措施||0|0.007|0||0.007|0.7|0");
    // The rest of the static investment, in 万元 with its share and index
    // from yuan.
    EXPECT_EQ(rowtext(buffer, 6), "|其他费用||0|0|0|349.8991|349.8991|34989.91|87.47");
    // Query rows are in 万元 already: share and index go through yuan.
    EXPECT_EQ(rowtext(buffer, 7), "三|其他费用|||||20|20|2000|5");
    EXPECT_EQ(rowtext(buffer, 8), "|占总投资比例|比例|5000|2500|1250|1250|100||");
    // Below a 比例 row of a 静态 report the rows get no share.
    EXPECT_EQ(rowtext(buffer, 9), "四|预备费|||||30|30|3000|");
    EXPECT_EQ(rowtext(buffer, 10), "|单位指标|指标|20000|10000|||30000||");
}

TEST_F(TotalBudget, IndexInTenThousandAndAnEmptyAreaLeavesIndexesEmpty) {
    run("总预算表(万元)指标万元单位投资万元", 1, 20000000, 0);
    EXPECT_EQ(rowtext(buffer, 1), "|演示工程||0.1|0.0009|0||0.1009||0.01");
    EXPECT_EQ(rowtext(buffer, 10), "|单位指标|指标|2|1|||0.0003||");
    run("总预算表(万元)单位投资万元", 1, 20000000, 2);
    EXPECT_EQ(buffer.text(1, 9), "0.05045");  // G ÷ JZMJ ÷ 10000
    EXPECT_EQ(buffer.text(7, 9), "10");     // total ÷ JZMJ
}

TEST_F(TotalBudget, OptionTwentyNineAndSingleWorksBoundTheLevels) {
    s->optionflags[29] = -1;
    run("总预算表显示单项", 1000, 2000, 100);
    ASSERT_EQ(buffer.rowCount(), 9);
    EXPECT_EQ(rowtext(buffer, 1), "一|建筑工程||600|50|30||680|6.8|34");
    EXPECT_EQ(rowtext(buffer, 2), "二|安装 工程||300|0|0||300|3|15");
    EXPECT_EQ(rowtext(buffer, 3), "|其他措施||0|70|0||70|0.7|3.5");
    // The rest: 2000 less the single works of both sheets (1050) and the
    // query's cost rows.
    EXPECT_EQ(buffer.text(4, 8), "900");
    EXPECT_EQ(buffer.text(5, 2), "其他费用");
}

// A substation's sheets name their works apart (主要生产工程 on the
// building sheet, 主变压器系统 on the installation sheet): the first
// heading takes no partner of another name, and each sheet's works stand
// in their own lines, the transformer (3 × 10) in its own sheet's.
TEST_F(TotalBudget, SheetsThatNameTheirHeadingsApartStandInTheirOwnLines) {
    s->optionflags[29] = -1;
    d().execute("UPDATE tjb SET mc = '一、主变压器系统' WHERE id = 21");
    run("总预算表显示单项", 1000, 2000, 100);
    ASSERT_EQ(buffer.rowCount(), 10);
    EXPECT_EQ(rowtext(buffer, 1), "一|建筑工程||600|0|0||600|6|30");
    EXPECT_EQ(rowtext(buffer, 2), "二|安装 工程||300|0|0||300|3|15");
    EXPECT_EQ(rowtext(buffer, 3), "一|主变压器系统||0|50|30||80|0.8|4");
    EXPECT_EQ(rowtext(buffer, 4), "|其他措施||0|70|0||70|0.7|3.5");
    // The rest: 2000 less the works of both sheets (1050) and the query's
    // cost rows.
    EXPECT_EQ(buffer.text(5, 8), "900");
}

TEST_F(TotalBudget, WithoutATotalColumnHeadingsGetNumberAndNameOnly) {
    positions.columns.remove("合价");
    run("总预算表", 1000, 2000, 100);
    EXPECT_EQ(rowtext(buffer, 2), "一|建筑工程||||||||");
}

}  // namespace
