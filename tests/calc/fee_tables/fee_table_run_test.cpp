// One fee table recalculated: the order rows are evaluated in, quantities
// and rates, row references, total rows, the variables and unit totals a
// table publishes, the fee summaries, the project summary, bad formulas and
// the rollback of a failed run.
#include "calc/fee_tables.h"
#include "fee_tables_fixture.h"

using namespace gj;
using namespace gj::calc;
using FeeTableRun = gj::test::FeeTablesFixture;

TEST_F(FeeTableRun, RowsAreEvaluatedChildrenFirstTopRowsInOrder) {
    // 001 total row placed first: the other top rows are still 0 for it.
    feerow("qtgzf", 1, "001", {}, {}, true);
    // 002 sums its children 002001 (formula 100) and 002002 (sums its own
    // child 002002001 = F5 read before it is evaluated: row 5 is later).
    feerow("qtgzf", 2, "002", {}, 10.0);
    feerow("qtgzf", 3, "002001", "100");
    feerow("qtgzf", 4, "002002", {});
    feerow("qtgzf", 6, "002002001", "40+F5");
    // 003 reads 002 through its reference and 005 (not yet evaluated).
    feerow("qtgzf", 7, "003", "F2*3+F5");
    feerow("qtgzf", 5, "004", "7");
    // A row whose top row is missing is reset and left at 0.
    feerow("qtgzf", 8, "009001", "5");
    // A total row placed last sums every other top row of this run.
    feerow("qtgzf", 9, "010", {}, {}, true);

    const FeeRunReport r = jfjs(s, "qtgzf");
    ASSERT_TRUE(r.ok) << told();
    EXPECT_TRUE(r.badformulas.isEmpty());
    struct Case {
        const char* layer;
        double je;
    } cases[] = {{"001", 0},  {"002001", 100}, {"002002001", 40}, {"002002", 40}, {"002", 14},
                 {"003", 42}, {"004", 7},      {"009001", 0},     {"010", 63}};
    for (const Case& c : cases) EXPECT_MONEY_EQ(je("qtgzf", c.layer), c.je) << c.layer;
    // The last total row's value is the table's total, published as lxf.
    EXPECT_MONEY_EQ(*s.parser.constant("lxf"), 63);
    // Row references live only for the run.
    EXPECT_FALSE(s.parser.constant("F2").has_value());
    EXPECT_TRUE(s.recalcflags[4]);
}

TEST_F(FeeTableRun, QuantityMakesTheValueAUnitPriceAndRatesRoundToTheCent) {
    s.fees.rebl("zjf", 123456.78);
    feerow("qtcsf", 1, "001", "50", {}, false, 2.0);
    feerow("qtcsf", 2, "002", "F1", {}, false, 0.0);    // the reference holds the unit price
    feerow("qtcsf", 3, "003", "zjf", 1.5);              // 1851.8517 -> 1851.85
    feerow("qtcsf", 4, "004", "zjf", 0.3, false, 1.0);  // 370.37034 -> 370.37
    feerow("qtcsf", 5, "005", {}, {}, true, 3.0);       // a total row: dj 0
    feerow("qtcsf", 6, "006", "12.5", 1.0);             // 0.125: a half goes away from zero
    ASSERT_TRUE(jfjs(s, "2").ok) << told();             // 2 is qtcsf

    EXPECT_MONEY_EQ(field("qtcsf", "001", "dj").toDouble(), 50);
    EXPECT_MONEY_EQ(je("qtcsf", "001"), 100);
    EXPECT_MONEY_EQ(je("qtcsf", "002"), 50);
    EXPECT_MONEY_EQ(je("qtcsf", "003"), 1851.85);
    EXPECT_MONEY_EQ(je("qtcsf", "004"), 370.37);
    EXPECT_MONEY_EQ(field("qtcsf", "004", "dj").toDouble(), 370.37);
    EXPECT_DOUBLE_EQ(je("qtcsf", "006"), 0.13);
    // The total row sums the other top rows' amounts, 2372.22, times its
    // quantity 3; its unit price is cleared.
    EXPECT_MONEY_EQ(je("qtcsf", "005"), 7116.66);
    EXPECT_MONEY_EQ(field("qtcsf", "005", "dj").toDouble(), 0);
    // The table total is the total row's value before the quantity.
    EXPECT_MONEY_EQ(*s.parser.constant("dlf"), 2372.22);
}

TEST_F(FeeTableRun, MeasureTablePublishesTotalAndClassVariables) {
    variable("0501", "qsf");
    s.fees.rebl("zjf", 10000);
    feerow("csxmb", 1, "001", "zjf", 1.5, false, 1.0, "_1", "安全文明施工费");
    feerow("csxmb", 2, "002", "zjf", 0.5, false, 1.0, "_2", "夜间施工增加费");
    feerow("csxmb", 3, "003", "zjf", 0.3, false, 1.0, "x1");  // not a class code
    feerow("csxmb", 4, "004", {}, {}, true);
    // Another unit's measure table is out of scope and keeps its amount.
    feerow("csxmb", 1, "001", "1", {}, false, {}, "_1", "别的单位", 4);

    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(jfjs(s, "csxmb").ok) << told();
        EXPECT_MONEY_EQ(var("qsf").toDouble(), 230);
        EXPECT_MONEY_EQ(unitfield("qsf"), 230);
        EXPECT_MONEY_EQ(var("qsf_1").toDouble(), 150);
        EXPECT_MONEY_EQ(var("qsf_2").toDouble(), 50);
        EXPECT_FALSE(var("qsfx1").isValid());
        // Made on the first run, updated on the second: one row each.
        EXPECT_EQ(d().scalar("SELECT count(*) FROM xtbl WHERE bl IN ('qsf_1','qsf_2') AND glid = 3").toInt(),
                  2);
        EXPECT_EQ(d().scalar("SELECT mc FROM xtbl WHERE bl = 'qsf_1' AND glid = 3").toString(),
                  "安全文明施工费");
        EXPECT_MONEY_EQ(*s.parser.constant("qsf_2"), 50);
        // The first class row's amount is also the unit's qtf.
        EXPECT_MONEY_EQ(unitfield("qtf"), 150);
        EXPECT_MONEY_EQ(je("csxmb", "001", 4), 77);
        s.fees.rebl("zjf", 10000);
    }
}

TEST_F(FeeTableRun, BadFormulaGivesItsRowZeroAndOneMessage) {
    feerow("qtxmf", 1, "001", "(2+3");
    feerow("qtxmf", 2, "002", "10");
    feerow("qtxmf", 3, "003", "4)*2");
    feerow("qtxmf", 4, "004", {}, {}, true);
    const FeeRunReport r = jfjs(s, "qtxmf");
    ASSERT_TRUE(r.ok) << told();
    ASSERT_EQ(r.badformulas.size(), 2);
    EXPECT_MONEY_EQ(je("qtxmf", "001"), 0);
    EXPECT_MONEY_EQ(je("qtxmf", "002"), 10);
    EXPECT_MONEY_EQ(je("qtxmf", "003"), 0);
    EXPECT_MONEY_EQ(je("qtxmf", "004"), 10);
    ASSERT_EQ(test::prompts().texts().size(), 1);
    const QString text = test::prompts().firsttext();
    EXPECT_TRUE(text.contains("公式有错误")) << text.toStdString();
    EXPECT_TRUE(text.contains("qtxmf 第1行: (2+3")) << text.toStdString();
    EXPECT_TRUE(text.contains("qtxmf 第3行: 4)*2")) << text.toStdString();
    // An unknown variable is not an error: it counts 0.
    test::prompts().clear();
    d().execute("UPDATE qtxmf SET gs = 'nosuchvariable+1' WHERE id IN (1, 3)");
    EXPECT_TRUE(jfjs(s, "qtxmf").badformulas.isEmpty());
    EXPECT_MONEY_EQ(je("qtxmf", "004"), 12);
    EXPECT_TRUE(test::prompts().texts().isEmpty());
}

TEST_F(FeeTableRun, FailedRunIsRolledBackAndTold) {
    feerow("csxmb", 1, "001", "100");
    feerow("csxmb", 2, "002", {}, {}, true);
    // The unit totals cannot be written: the whole run is undone.
    d().dropTable("gcgl");
    const FeeRunReport r = jfjs(s, "csxmb");
    EXPECT_FALSE(r.ok);
    EXPECT_MONEY_EQ(je("csxmb", "001"), 77);
    EXPECT_MONEY_EQ(je("csxmb", "002"), 77);
    ASSERT_EQ(test::prompts().texts().size(), 1);
    EXPECT_TRUE(test::prompts().firsttext().startsWith("费用计算失败"))
        << test::prompts().firsttext().toStdString();
    EXPECT_EQ(d().transactionDepth(), 0);
}

TEST_F(FeeTableRun, UnknownTablesAndNoUnitChangeNothing) {
    feerow("csxmb", 1, "001", "100");
    for (const char* t : {"gcgl", "zjb", "7", "", "tjb; DROP TABLE csxmb"}) {
        EXPECT_TRUE(jfjs(s, t).ok) << t;
        EXPECT_MONEY_EQ(je("csxmb", "001"), 77) << t;
    }
    s.curunit.reset();
    EXPECT_TRUE(jfjs(s, "csxmb").ok);
    EXPECT_MONEY_EQ(je("csxmb", "001"), 77);
    EXPECT_TRUE(test::prompts().texts().isEmpty());
}

TEST_F(FeeTableRun, SeparateFeeSummarySetsOnlyItsFileTotal) {
    d().execute("INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (3, -1, '设备', 'sbzj', ' ', 3)");
    variable("0601", "gf", 5);
    summaryrow(3, 1, "001", "直接费", "1000");
    summaryrow(3, 2, "002", "规费", "F1", 5.0);
    summaryrow(3, 3, "003", "合计", {}, {}, true);
    s.feesummaryfile = 3;
    ASSERT_TRUE(jfjs(s, "hzb").ok) << told();
    EXPECT_MONEY_EQ(d().scalar("SELECT je FROM hzb WHERE syid = 3 AND LayerID = '003'").toDouble(), 1050);
    EXPECT_EQ(d().scalar("SELECT note FROM fylist WHERE id = 3").toString(), "1050.00");
    EXPECT_MONEY_EQ(*s.parser.constant("sbzj"), 1050);
    // Not the default summary: the unit's fee totals stay.
    EXPECT_MONEY_EQ(var("gf").toDouble(), 5);
    EXPECT_MONEY_EQ(unitfield("zj"), 0);
}

TEST_F(FeeTableRun, DefaultFeeSummaryWritesUnitTotalsAndRecalculatesDependants) {
    d().execute("INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (0, 1, '建筑', 'jzzj', ' ', 3)");
    for (const char* v : {"gf", "sj", "zzj", "qsf", "xzzj", "JTZZJ", "jjzb"}) variable("0601", v);
    s.fees.rebl("zjf", 20000);
    s.fees.rebl("jzmj", 100);
    feerow("csxmb", 1, "001", "zjf", 2.0);
    feerow("csxmb", 2, "002", {}, {}, true);
    summaryrow(0, 1, "001", "直接费", "zjf");
    summaryrow(0, 2, "002", "措施费", "qsf");
    summaryrow(0, 3, "003", "规费", "F1+F2", 5.0);
    summaryrow(0, 4, "004", "增值税", "F1+F2+F3", 3.41);
    summaryrow(0, 5, "005", "工程造价", {}, {}, true);
    // The unit's fees are the lines coded gf and sj, whatever their names.
    summarycode(0, "003", "gf");
    summarycode(0, "004", " SJ");
    // The project summary of the unit: a row without formula sums the rows
    // below it in every unit.
    d().execute("INSERT INTO xmb (glid, syid, LayerID, gs, hj, je) VALUES (3, 3, '001', NULL, -1, 0)");
    d().execute("INSERT INTO xmb (glid, syid, LayerID, gs, hj, je) VALUES (3, 3, '001001', 'zzj', 0, 0)");
    d().execute("INSERT INTO xmb (glid, syid, LayerID, gs, hj, je) VALUES (4, 4, '001002', NULL, 0, 500)");

    // qsf is still 0 when the summary reads it: the measure table is
    // recalculated after the summary (its file's total is jzzj).
    ASSERT_TRUE(jfjs(s, "hzb").ok) << told();
    // 20000 + 0 = 20000; 规费 1000.00; 税金 (21000)*3.41% = 716.10; total 21716.10
    EXPECT_MONEY_EQ(var("gf").toDouble(), 1000);
    EXPECT_MONEY_EQ(unitfield("gf"), 1000);
    EXPECT_MONEY_EQ(var("sj").toDouble(), 716.10);
    EXPECT_MONEY_EQ(unitfield("sl"), 716.10);
    EXPECT_MONEY_EQ(var("zzj").toDouble(), 21716.10);
    EXPECT_MONEY_EQ(unitfield("zj"), 21716.10);
    EXPECT_MONEY_EQ(*s.parser.constant("xmzj"), 21716.10);
    EXPECT_EQ(d().scalar("SELECT note FROM fylist WHERE id = 0").toString(), "21716.10");
    // The measure table followed: qsf = 2% of 20000.
    EXPECT_MONEY_EQ(var("qsf").toDouble(), 400);
    EXPECT_MONEY_EQ(unitfield("qsf"), 400);
    // The project summary: 001 sums 001001 (zzj) and the other unit's row.
    EXPECT_MONEY_EQ(d().scalar("SELECT je FROM xmb WHERE LayerID = '001001'").toDouble(), 21716.10);
    EXPECT_MONEY_EQ(d().scalar("SELECT je FROM xmb WHERE LayerID = '001'").toDouble(), 22216.10);
    EXPECT_MONEY_EQ(var("xzzj").toDouble(), 22216.10);
    EXPECT_MONEY_EQ(var("JTZZJ").toDouble(), 22216.10);
    EXPECT_MONEY_EQ(var("jjzb").toDouble(), 222.16);
}

// A summary without a 规费 or tax line gives the unit none: 0, not what an
// earlier run stored. A line only named 税金 is no tax line without its
// code.
TEST_F(FeeTableRun, SummaryTotalsWithoutTheirLinesAreZero) {
    d().execute("INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (0, 1, '建筑', 'qtzj', ' ', 3)");
    variable("0601", "gf", 12.5);
    variable("0601", "sj", 3);
    d().execute("UPDATE gcgl SET gf = 12.5, sl = 3 WHERE stid = 3");
    summaryrow(0, 1, "001", "直接费", "100");
    summaryrow(0, 2, "002", "税金", "10");
    summaryrow(0, 3, "003", "合计", {}, {}, true);
    ASSERT_TRUE(jfjs(s, "hzb").ok) << told();
    EXPECT_MONEY_EQ(var("gf").toDouble(), 0);
    EXPECT_MONEY_EQ(unitfield("gf"), 0);
    EXPECT_MONEY_EQ(var("sj").toDouble(), 0);
    EXPECT_MONEY_EQ(unitfield("sl"), 0);
    EXPECT_MONEY_EQ(unitfield("zj"), 110);
    // Without any total row the unit's total is 0 as well.
    d().execute("UPDATE hzb SET hj = 0");
    ASSERT_TRUE(jfjs(s, "hzb").ok) << told();
    EXPECT_MONEY_EQ(unitfield("zj"), 0);
}

TEST_F(FeeTableRun, UnitRecalculationRunsTablesInDependencyOrder) {
    for (const char* v : {"jzljc", "qsf", "qtf", "zzj"}) variable("0601", v);
    d().execute("INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (3, -1, '设备', 'sbzj', ' ', 3)");
    d().execute("INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (0, 1, '建筑', 'qtzj', ' ', 3)");
    // Each table reads the total of the one before it in the order:
    // price difference -> measure table -> other items -> fee summaries.
    feerow("jzjc", 1, "001", "100");
    feerow("jzjc", 2, "002", {}, {}, true);
    feerow("csxmb", 1, "001", "jzljc", 10.0);
    feerow("csxmb", 2, "002", {}, {}, true);
    feerow("qtxmf", 1, "001", "qsf*3");
    feerow("qtxmf", 2, "002", {}, {}, true);
    summaryrow(3, 1, "001", "设备", "qtf+0.5");
    summaryrow(3, 2, "002", "合计", {}, {}, true);
    summaryrow(0, 1, "001", "其他", "qtf+sbzj");
    summaryrow(0, 2, "002", "合计", {}, {}, true);
    s.feesummaryfile = 7;
    s.feetablekind = 4;
    s.recalcflags = {true, true, true, true, true};

    const FeeRunReport r = recalcunitfees(s);
    ASSERT_TRUE(r.ok) << told();
    EXPECT_MONEY_EQ(var("jzljc").toDouble(), 100);
    EXPECT_MONEY_EQ(var("qsf").toDouble(), 10);
    EXPECT_MONEY_EQ(var("qtf").toDouble(), 30);
    EXPECT_EQ(d().scalar("SELECT note FROM fylist WHERE id = 3").toString(), "30.50");
    EXPECT_MONEY_EQ(var("zzj").toDouble(), 91);  // both summaries' totals: 30.50 + 60.50
    EXPECT_MONEY_EQ(unitfield("zj"), 91);
    EXPECT_EQ(s.feesummaryfile, 0);
    EXPECT_EQ(s.feetablekind, 4);
    EXPECT_FALSE(s.recalcflags[3]);
    EXPECT_FALSE(s.recalcflags[4]);
}
