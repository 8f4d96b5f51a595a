// The fee table engine beyond one plain table: references left over from
// earlier runs, total rows however their flag was written, class codes read
// literally, the cost split of 定额 measure rows, utility price sheets, a
// table without rows, the project summary's ratio, and what each display
// mode does to the grids.
#include "calc/fee_display.h"
#include "calc/fee_files.h"
#include "calc/fee_tables.h"
#include "fee_tables_fixture.h"
#include "platform/grid/grid_data.h"

using namespace gj;
using namespace gj::calc;
using FeeTableEngine = gj::test::FeeTablesFixture;

namespace {

QStringList enginecolumn(const grid::GridData& g, int col) {
    QStringList out;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r) out << g.text(r, col);
    return out;
}

// The grid enginecolumn whose field-name row (the last fixed row) says `name`.
int fieldcolumn(const grid::GridData& g, const QString& name) {
    for (int c = 0; c < g.colCount(); ++c)
        if (g.text(g.fixedRows() - 1, c).compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

}  // namespace

TEST_F(FeeTableEngine, ReferenceLeftByAnEarlierRunReadsZero) {
    // The project summary's enginecolumn references (f1 …) and a run that ended
    // early leave constants named like row references in the parser.
    s.fees.rebl("f3", 999);
    s.fees.rebl("F12", 5);
    s.fees.rebl("fee", 7);  // not a reference: stays
    feerow("qtgzf", 1, "001", "F3+F12+1");  // rows 3 and 12 come later or not at all
    feerow("qtgzf", 3, "002", "5");
    feerow("qtgzf", 2, "003", "F1+F3");
    ASSERT_TRUE(jfjs(s, "qtgzf").ok) << told();
    EXPECT_MONEY_EQ(je("qtgzf", "001"), 1);
    EXPECT_MONEY_EQ(je("qtgzf", "003"), 6);
    EXPECT_FALSE(s.parser.constant("F12").has_value());
    EXPECT_FALSE(s.parser.constant("F3").has_value());
    EXPECT_MONEY_EQ(*s.parser.constant("fee"), 7);
}

TEST_F(FeeTableEngine, TotalRowsCountHoweverTheirFlagWasWritten) {
    d().execute("INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (0, -1, '默认取费', 'qtzj', ' ', 3)");
    for (const char* v : {"gf", "zzj"}) variable("0603", v);
    // Another summary of the unit as its last run left it: its 规费 is not
    // the unit's, its total row counts in the unit's total.
    summaryrow(3, 1, "001", "规费", "1000");
    summaryrow(3, 2, "002", "合计", {}, {}, true);
    d().execute("UPDATE hzb SET je = CASE LayerID WHEN '001' THEN 1000 ELSE 60 END WHERE syid = 3");
    summarycode(3, "001", "gf");
    summaryrow(0, 6, "006", "规费", "3");
    summarycode(0, "006", "gf");
    summaryrow(0, 1, "001", "直接费", "100");
    summaryrow(0, 2, "002", "合计", {}, {}, true);
    summaryrow(0, 3, "003", "其他", "40");
    // Three total flags as other programs write them: 1, 'True', and a
    // NULL and a 0 that are no total.
    d().execute("UPDATE hzb SET hj = 1 WHERE LayerID = '002'");
    summaryrow(0, 4, "004", "另一合计", {});
    d().execute("UPDATE hzb SET hj = 'True' WHERE LayerID = '004'");
    summaryrow(0, 5, "005", "空", "2");
    d().execute("UPDATE hzb SET hj = NULL WHERE LayerID = '005'");

    ASSERT_TRUE(jfjs(s, "hzb").ok) << told();
    // 002 sums the other top rows as evaluated so far: 100; 004 sums all
    // the others: 100 + 100 + 40 = 240 (005 and 006 are evaluated after it).
    EXPECT_MONEY_EQ(d().scalar("SELECT je FROM hzb WHERE syid = 0 AND LayerID = '002'").toDouble(), 100);
    EXPECT_MONEY_EQ(d().scalar("SELECT je FROM hzb WHERE syid = 0 AND LayerID = '004'").toDouble(), 240);
    EXPECT_MONEY_EQ(d().scalar("SELECT je FROM hzb WHERE syid = 0 AND LayerID = '005'").toDouble(), 2);
    // The last total is the file's total; zzj sums the total rows of every
    // summary of the unit, gf only the default summary's 规费.
    EXPECT_EQ(d().scalar("SELECT note FROM fylist WHERE id = 0").toString(), "240.00");
    EXPECT_MONEY_EQ(var("zzj").toDouble(), 400);
    EXPECT_MONEY_EQ(var("gf").toDouble(), 3);
    EXPECT_MONEY_EQ(unitfield("gf"), 3);
}

TEST_F(FeeTableEngine, ClassCodesAreAnUnderscoreAndOneCharacter) {
    s.fees.rebl("zjf", 1000);
    struct Case {
        const char* st;
        bool isclass;
    } cases[] = {{"_1", true}, {"_a", true}, {"a1", false}, {"%1", false}, {"_12", false}, {"_", false}};
    int id = 1;
    for (const Case& c : cases) {
        feerow("qtxmf", id, QStringLiteral("%1").arg(id, 3, 10, QLatin1Char('0')), "zjf", 1.0 * id, false, {}, c.st);
        ++id;
    }
    ASSERT_TRUE(jfjs(s, "qtxmf").ok) << told();
    id = 1;
    for (const Case& c : cases) {
        const QVariant v = var(QStringLiteral("qtf") + c.st);
        EXPECT_EQ(v.isValid(), c.isclass) << c.st;
        if (c.isclass) {
            EXPECT_MONEY_EQ(v.toDouble(), 10.0 * id) << c.st;
        }
        ++id;
    }
    // Only the measure table's first class is the unit's qtf.
    EXPECT_MONEY_EQ(unitfield("qtf"), 0);
}

TEST_F(FeeTableEngine, QuotaMeasureRowTakesItsCostSplitFromItsGroup) {
    for (auto [name, v] : {std::pair{"zx", 400.0}, std::pair{"zxscrgf", 100.0}, std::pair{"zxscclf", 200.0},
                           std::pair{"zxscjxf", 50.0}, std::pair{"zxglf", 30.0}, std::pair{"zxlr", 20.0}})
        s.fees.rebl(name, v);
    feerow("csxmb", 1, "001", "zx", {}, false, 2.0);
    d().execute("UPDATE csxmb SET lb = '定额' WHERE LayerID = '001'");
    feerow("csxmb", 2, "002", "zx");  // a 费用 row: no split
    ASSERT_TRUE(jfjs(s, "csxmb").ok) << told();
    EXPECT_MONEY_EQ(je("csxmb", "001"), 800);
    struct Case {
        const char* field;
        double v;
    } cases[] = {{"rgf", 100}, {"clf", 200}, {"jxf", 50}, {"glf", 30}, {"lr", 20}, {"dj", 400}};
    for (const Case& c : cases) EXPECT_MONEY_EQ(field("csxmb", "001", c.field).toDouble(), c.v) << c.field;
    EXPECT_TRUE(field("csxmb", "002", "rgf").isNull());
}

TEST_F(FeeTableEngine, UtilityPriceSheetKeepsItsAmountsToThreeDecimals) {
    variable("0701", "fdjs", 1);
    auto utility = [&](const char* key, const char* layer, const QVariant& gs, double je, bool total = false) {
        d().execute("INSERT INTO fdjs (syid, LayerID, gs, je, hj) VALUES (?,?,?,?,?)",
                    {key, layer, gs, je, total ? -1 : 0});
    };
    utility("电", "001", {}, 12.3456);
    utility("电", "002", "2.5*4.0001", 0);
    utility("电", "003", {}, 5.5, true);  // a total row too keeps its own amount
    utility("水", "001", "1", 77);
    ASSERT_TRUE(jfjs(s, "fdjs", "电").ok) << told();
    auto amount = [&](const char* key, const char* layer) {
        return d().scalar("SELECT je FROM fdjs WHERE syid = ? AND LayerID = ?", {key, layer}).toDouble();
    };
    EXPECT_DOUBLE_EQ(amount("电", "001"), 12.346);
    EXPECT_DOUBLE_EQ(amount("电", "002"), 10.0);
    EXPECT_DOUBLE_EQ(amount("电", "003"), 5.5);
    EXPECT_DOUBLE_EQ(amount("水", "001"), 77);  // another sheet: not touched
    EXPECT_DOUBLE_EQ(var("fdjs").toDouble(), 5.5);
    EXPECT_DOUBLE_EQ(*s.parser.constant("fdjs"), 5.5);
    EXPECT_TRUE(s.recalcflags[4]);
}

TEST_F(FeeTableEngine, TableWithoutRowsPublishesZero) {
    variable("0504", "lxf", 55);
    s.fees.rebl("lxf", 55);
    feerow("qtgzf", 1, "001", "5", {}, false, {}, {}, {}, 4);  // another unit's row
    ASSERT_TRUE(jfjs(s, "4").ok) << told();
    EXPECT_MONEY_EQ(var("lxf").toDouble(), 0);
    EXPECT_MONEY_EQ(*s.parser.constant("lxf"), 0);
    EXPECT_MONEY_EQ(je("qtgzf", "001", 4), 77);
}

TEST_F(FeeTableEngine, ProjectSummaryRatioIsItsTotalOverTheBuildingArea) {
    for (const char* v : {"xzzj", "JTZZJ", "jjzb"}) variable("0604", v, 9);
    d().execute("INSERT INTO xmb (glid, syid, id, LayerID, gs, hj, je) VALUES (3, 3, 1, '001', '300', -1, 0)");
    d().execute("INSERT INTO xmb (glid, syid, id, LayerID, gs, hj, je) VALUES (3, 3, 2, '002', '1000/3', 0, 0)");
    d().execute("INSERT INTO xmb (glid, syid, id, LayerID, gs, hj, je) VALUES (3, 3, 3, '003', 'F2*3', -1, 0)");
    s.curgrid = 18;  // the project summary's grid: amounts in the total format
    struct Case {
        double jzmj, jjzb;
    } cases[] = {{0, 0}, {7, 142.86}};  // no area: the division by zero gives 0
    for (const Case& c : cases) {
        s.fees.rebl("jzmj", c.jzmj);
        ASSERT_TRUE(jfjs(s, "xmb").ok) << told();
        EXPECT_MONEY_EQ(d().scalar("SELECT je FROM xmb WHERE LayerID = '002'").toDouble(), 333.33);
        EXPECT_MONEY_EQ(var("xzzj").toDouble(), 999.99);
        EXPECT_MONEY_EQ(var("JTZZJ").toDouble(), 300);
        EXPECT_MONEY_EQ(var("jjzb").toDouble(), c.jjzb) << c.jzmj;
    }
}

TEST_F(FeeTableEngine, ProjectSummaryOverEveryUnitSumsDirectChildrenOnly) {
    auto row = [&](int unit, const char* layer, const QVariant& gs, double je) {
        d().execute("INSERT INTO xmb (glid, syid, LayerID, gs, hj, je) VALUES (?, ?, ?, ?, 0, ?)",
                    {unit, unit, layer, gs, je});
    };
    row(3, "001", {}, 0);
    row(3, "001001", "10", 0);
    row(4, "001002", {}, 500);    // another unit's child: counted
    row(4, "001002001", {}, 40);  // a grandchild: not counted
    row(4, "0011", {}, 7);        // no child of 001
    ASSERT_TRUE(jfjs(s, "xmb", "-1").ok) << told();
    EXPECT_MONEY_EQ(d().scalar("SELECT je FROM xmb WHERE LayerID = '001'").toDouble(), 510);
    // Only this unit's amounts were reset.
    EXPECT_MONEY_EQ(d().scalar("SELECT je FROM xmb WHERE LayerID = '001002'").toDouble(), 500);
}

TEST_F(FeeTableEngine, RefreshInPlaceRewritesFormulaAmountAndPriceOfTheShownTable) {
    feerow("csxmb", 1, "001", "50", {}, false, 2.0);
    feerow("csxmb", 2, "002", {}, {}, true);
    s.feetablekind = 1;
    xscsb(s, "csxmb");
    grid::GridData& g = *s.window.mstj(11);
    const int cje = fieldcolumn(g, "je"), cdj = fieldcolumn(g, "dj"), cgs = fieldcolumn(g, "gs"),
              cmc = fieldcolumn(g, "mc");
    ASSERT_GT(cje, 0);
    ASSERT_GT(cdj, 0);
    // Marks in the grid that a redisplay would overwrite.
    g.setText(g.fixedRows(), cmc, "未保存的名称");
    g.setText(g.fixedRows(), 0, "x");
    d().execute("UPDATE csxmb SET gs = '60' WHERE LayerID = '001'");

    ASSERT_TRUE(jfjs(s, "csxmb", {}, 1).ok) << told();
    EXPECT_EQ(enginecolumn(g, cgs), QStringList({"60", ""}));
    EXPECT_EQ(enginecolumn(g, cje), QStringList({"120", "120"}));
    EXPECT_EQ(enginecolumn(g, cdj), QStringList({"60", "0"}));
    EXPECT_EQ(g.text(g.fixedRows(), cmc), "未保存的名称");
    EXPECT_EQ(enginecolumn(g, 0), QStringList({"1", "2"}));

    // Another table evaluated with display 1 leaves the grid alone: its
    // keys are row numbers of the table on display.
    feerow("qtxmf", 1, "001", "7");
    ASSERT_TRUE(jfjs(s, "qtxmf", {}, 1).ok) << told();
    EXPECT_EQ(enginecolumn(g, cje), QStringList({"120", "120"}));
    // Display 2 shows the table of feetablekind again.
    g.setText(g.fixedRows(), cmc, "未保存的名称");
    ASSERT_TRUE(jfjs(s, "csxmb", {}, 2).ok) << told();
    EXPECT_EQ(g.text(g.fixedRows(), cmc), "行1");
}

TEST_F(FeeTableEngine, SummaryRefreshInPlaceAndProgramDisplay) {
    summaryrow(0, 1, "001", "直接费", "100");
    summaryrow(0, 2, "002", "合计", {}, {}, true);
    xsjfb(s, 0);
    grid::GridData& g = *s.window.mstj(13);
    const int cje = fieldcolumn(g, "je"), cmc = fieldcolumn(g, "mc");
    ASSERT_GT(cje, 0);
    g.setText(g.fixedRows(), cmc, "未保存的名称");
    ASSERT_TRUE(jfjs(s, "hzb", {}, 1).ok) << told();
    EXPECT_EQ(enginecolumn(g, cje), QStringList({"100", "100"}));
    EXPECT_EQ(g.text(g.fixedRows(), cmc), "未保存的名称");
    ASSERT_TRUE(jfjs(s, "hzb", {}, 2).ok) << told();
    EXPECT_EQ(g.text(g.fixedRows(), cmc), "直接费");

    // zjb is shown, never evaluated: the program in use appears in grid 6.
    d().execute("INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (1, 1, '建筑', 'jzzj', ' ', 3)");
    d().execute("INSERT INTO zjb (glid, fy, row, LayerID, mc, gs, je) VALUES (3, '1', 1, '001', '人工费', 'x', 5)");
    s.curfeefile = 1;
    for (int show : {0, 1}) {
        s.window.mstj(6)->setRowCount(0);
        ASSERT_TRUE(jfjs(s, "zjb", {}, show).ok);
        EXPECT_EQ(s.window.mstj(6)->rowCount() > s.window.mstj(6)->fixedRows(), show == 1) << show;
    }
    EXPECT_DOUBLE_EQ(d().scalar("SELECT je FROM zjb").toDouble(), 5);
}
