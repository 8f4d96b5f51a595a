// Units and fee files side by side: who takes a slot, how lines match,
// scaling, hidden slots, totals and what is left out.
#include <gtest/gtest.h>

#include "reports/sheets/report_sheets.h"
#include "sheets_fixture.h"

using namespace gj;
using namespace gj::reports;
using gj::test::columncells;
using gj::test::fillbuffer;

namespace {

// Names prefix1 … prefix8, counted from 1, so that 金额 gives 金额1 to 金额8. The same list serves as
// buffer header, as detail columns and as title cells, which keeps the three in step.
QStringList slotnames(const QString& prefix) {
    QStringList out;
    for (int k = 1; k <= 8; ++k) out << prefix + QString::number(k);
    return out;
}

// Units are rows of gcgl and their summary lines rows of xmb, tied by stid = glid. The slot titles
// are those of the detail columns here, so these tests load one column per slot and no title
// cells.
class CostCompare : public test::ProjectSheets {
protected:
    // The base class goes first, since the deletes need its database. Emptying both tables keeps
    // the demo's own unit from taking a slot, so slot numbers follow from a test's inserts alone.
    void SetUp() override {
        ProjectSheets::SetUp();
        d().execute("DELETE FROM gcgl");
        d().execute("DELETE FROM xmb");
    }
    // The syid carries the tree: a unit's code extends that of its folder, as 001001 extends 001.
    void unit(qint64 stid, const QString& syid, const QString& name) {
        d().execute("INSERT INTO gcgl (stid, syid, mc) VALUES (?, ?, ?)", {stid, syid, name});
    }
    // A subtotal is stored with hj -1 and any other line with 0. Leave the flag out on a 合计 line
    // and the unit has no subtotal row for the sheet to take its total from.
    void line(qint64 glid, qint64 id, const QString& name, const QString& base, double je, bool subtotal = false) {
        d().execute("INSERT INTO xmb (glid, id, mc, gs, je, hj) VALUES (?, ?, ?, ?, ?, ?)",
                    {glid, id, name, base, je, subtotal ? -1 : 0});
    }
    // One row for each way of matching: base B exists, base Z does not, an empty base, a name with
    // an apostrophe, the subtotal, and a name no unit has. The expected lists below follow this
    // order.
    void lines() {
        fillbuffer(buffer, QStringList{"名称", "计算基数"} + slotnames("金额") + QStringList{"金额"},
                   {{"建筑工程费", "B"}, {"建筑工程费", "Z"}, {"建筑工程费", ""}, {"O'Brien费", ""}, {"合计", ""}, {"无此行", ""}});
    }
};

// Units 2 and 4 fill slots 1 and 2 although units 1 and 3 stand before and between them, so a slot
// number comes from the units taken, not from the place in the tree.
TEST_F(CostCompare, UnitsWithAPositiveTotalTakeConsecutiveSlots) {
    unit(1, "001", "建设项目");        // a folder node: no summary
    unit(2, "001001", "教学楼");
    unit(3, "001002", "空单位");        // a subtotal of 0 takes no slot
    unit(4, "001003", "宿舍楼");
    // Amounts grow with the unit number, so unit 4 has twice the figures of unit 2 and swapped
    // slots would show. Row 1 (A) and row 2 (B) share a name, which lets the base decide: for unit
    // 2, A is 1000 and B is 600.
    for (qint64 u : {2, 4}) {
        line(u, 1, "建筑工程费", "A", 500 * u);
        line(u, 2, "建筑工程费", "B", 300 * u);
        line(u, 3, "O'Brien费", "", 7);
        line(u, 9, "合计", "", 850 * u, true);
    }
    line(3, 1, "合计", "", 0, true);
    lines();
    test::loadreport(report, "项目造项横项对比表", QStringList{"名称"} + slotnames("金额") + QStringList{"金额"});

    // An empty status means that no unit had to be left out.
    EXPECT_EQ(sheetcostcompare(*s, buffer, report), QString());
    // Base first, else the first row of the name by id; a name with an
    // apostrophe matches like any other.
    EXPECT_EQ(columncells(buffer, "金额1"), (QStringList{"600", "1000", "1000", "7", "1700", ""}));
    EXPECT_EQ(columncells(buffer, "金额2"), (QStringList{"1200", "2000", "2000", "7", "3400", ""}));
    // A free slot stays blank in every row, not 0.
    EXPECT_EQ(columncells(buffer, "金额3"), (QStringList{"", "", "", "", "", ""}));
    // The sum across the slots, 600 + 1200 = 1800 in the first row. A line found in no unit is
    // blank in the slots but 0 here.
    EXPECT_EQ(columncells(buffer, "金额"), (QStringList{"1800", "3000", "3000", "14", "5100", "0"}));
    EXPECT_EQ(report.column("金额1")->title, "教学楼");
    EXPECT_EQ(report.column("金额2")->title, "宿舍楼");
    EXPECT_TRUE(report.column("金额2")->visible);
    for (int k = 3; k <= 8; ++k) EXPECT_FALSE(report.column(QString("金额%1").arg(k))->visible) << k;
}

// Ten units of 850 each compete for eight slots. In 万元 a slot shows 850 / 10000 = 0.085, and the
// total 8 × 0.085 = 0.68; with all ten it would be 0.85.
TEST_F(CostCompare, TenThousandYuanScalesAndAUnitPastTheEighthIsNamed) {
    for (int u = 1; u <= 10; ++u) {
        // The number is padded to three digits, 001001 … 001010, so that the codes sort as text in
        // the same order as the units count.
        unit(u, QString("001%1").arg(u, 3, 10, QChar('0')), QString("单位%1").arg(u));
        line(u, 1, "合计", "", 850, true);
    }
    lines();
    test::loadreport(report, "项目造项横项对比表(万元)", QStringList{"名称"} + slotnames("金额") + QStringList{"金额"});
    const QString status = sheetcostcompare(*s, buffer, report);
    EXPECT_TRUE(status.contains("单位9") && status.contains("单位10")) << status.toStdString();
    // 单位8 is the last unit with a slot. 单位1 would not do for this check, because it is also the
    // beginning of 单位10.
    EXPECT_FALSE(status.contains("单位8"));
    EXPECT_EQ(columncells(buffer, "金额1")[4], "0.085");
    EXPECT_EQ(columncells(buffer, "金额8")[4], "0.085");
    // The total adds the eight slots only.
    EXPECT_EQ(columncells(buffer, "金额")[4], "0.68");
}

// The ratio row (各项费用比例) shows the 100 % each unit's project summary
// shows, in every slot and in the total, also in a 万元 report.
TEST_F(CostCompare, TheRatioRowShowsAHundredPercentUnscaled) {
    for (qint64 u : {2, 4}) {
        unit(u, QString("001%1").arg(u, 3, 10, QChar('0')), QString("单位%1").arg(u));
        line(u, 1, "合计", "", 850 * u, true);
        // The stored je is 0, so the 100 expected below cannot come from the amount; the row is
        // told apart by its lb, 比例, or its name.
        d().execute("INSERT INTO xmb (glid, id, mc, gs, je, hj, lb) VALUES (?, 2, '各项费用比例(%)', '', 0, 0, '比例')",
                    {u});
    }
    test::fillbuffer(buffer, QStringList{"名称", "计算基数"} + slotnames("金额") + QStringList{"金额"},
                     {{"合计", ""}, {"各项费用比例(%)", ""}});
    test::loadreport(report, "项目造项横项对比表(万元)", QStringList{"名称"} + slotnames("金额") + QStringList{"金额"});
    sheetcostcompare(*s, buffer, report);
    // Only the amount row is scaled: 850 × 2 = 1700 gives 0.17, and 3400 gives 0.34. Their sum is
    // 0.51, while the ratio's total stays 100 instead of adding up to 200.
    EXPECT_EQ(columncells(buffer, "金额1"), (QStringList{"0.17", "100"}));
    EXPECT_EQ(columncells(buffer, "金额2"), (QStringList{"0.34", "100"}));
    EXPECT_EQ(columncells(buffer, "金额"), (QStringList{"0.51", "100"}));
}

// A fee file is known by its number and unit together, as file 1 of units 3 and 4 shows. Its lines
// are the hzb rows with that syid and glid, and its heading is a title cell above the slot's rate
// and amount columns.
class FeeCompare : public test::ProjectSheets {
protected:
    // Two list rows must never take a slot: file 3, whose subtotal is 0, and row 5, which has a
    // subtotal of 100 but lb 0 where fee files have -1.
    void SetUp() override {
        ProjectSheets::SetUp();
        d().execute("DELETE FROM fylist");
        d().execute("DELETE FROM hzb");
        file(1, 3, "建筑取费");
        file(2, 3, "安装取费");
        file(1, 4, "别的单位取费");
        file(3, 3, "零取费");
        d().execute("INSERT INTO fylist (id, lb, mc, glid) VALUES (5, 0, '不是取费文件', 3)");
        for (auto [f, u] : {std::pair{1, 3}, std::pair{2, 3}, std::pair{1, 4}}) {
            // The amount tells its source: 1003 is file 1 of unit 3, 1004 file 1 of unit 4, 2003
            // file 2 of unit 3.
            fee(f, u, 1, "直接费", "A", 0, 1000 * f + u);
            fee(f, u, 2, "管理费", "B", 5.5, 55 * f);
            fee(f, u, 3, "管理费", "C", 6, 66 * f);
            fee(f, u, 9, "合计", "", 0, 2000 * f + u, true);
        }
        fee(3, 3, 9, "合计", "", 0, 0, true);
        fee(5, 3, 9, "合计", "", 0, 100, true);
        // Base C picks the second 管理费 row (rate 6); base X exists nowhere and falls back to the
        // first by id (rate 5.5).
        fillbuffer(buffer,
                   QStringList{"名称", "计算基数"} + slotnames("费率") + slotnames("金额") + QStringList{"合计"},
                   {{"直接费", ""}, {"管理费", "C"}, {"管理费", "X"}, {"合计", ""}});
    }
    void file(int id, qint64 unit, const QString& name) {
        d().execute("INSERT INTO fylist (id, lb, mc, glid) VALUES (?, -1, ?, ?)", {id, name, unit});
    }
    void fee(int file, qint64 unit, qint64 id, const QString& name, const QString& base, double rate, double je,
             bool subtotal = false) {
        d().execute("INSERT INTO hzb (syid, glid, id, mc, gs, fl, je, hj) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {file, unit, id, name, base, rate, je, subtotal ? -1 : 0});
    }
    // Goes through the cells by slot number, not in the order of the definition, and skips hidden
    // ones, so the list also proves which slots are in use.
    QStringList visibletitles() {
        QStringList out;
        for (const QString& cell : slotnames("项目名称")) {
            for (const TitleCell& t : report.definition().detail.titlecells)
                if (t.name == cell && t.visible) out << t.text;
        }
        return out;
    }
};

// The title says 万元, yet 1003 stays 1003. Rates get no total; the amounts do, 1003 + 2003 = 3006.
TEST_F(FeeCompare, TheUnitsFeeFilesWithRatesAndAmountsUnscaled) {
    test::loadreport(report, "工程费用横项对比表(万元)", {"名称"}, slotnames("项目名称"));
    EXPECT_EQ(sheetfeecompare(*s, buffer, report), QString());
    EXPECT_EQ(visibletitles(), (QStringList{"建筑取费", "安装取费"}));
    EXPECT_EQ(columncells(buffer, "费率1"), (QStringList{"0", "6", "5.5", "0"}));
    EXPECT_EQ(columncells(buffer, "金额1"), (QStringList{"1003", "66", "55", "2003"}));
    EXPECT_EQ(columncells(buffer, "金额2"), (QStringList{"2003", "132", "110", "4003"}));
    EXPECT_EQ(columncells(buffer, "金额3"), (QStringList{"", "", "", ""}));
    EXPECT_EQ(columncells(buffer, "合计"), (QStringList{"3006", "198", "165", "6006"}));
}

TEST_F(FeeCompare, AProjectReportListsEveryUnitsFeeFilesByUnitThenFile) {
    test::loadreport(report, "项目工程费用横项对比表", {"名称"}, slotnames("项目名称"));
    sheetfeecompare(*s, buffer, report);
    EXPECT_EQ(visibletitles(), (QStringList{"建筑取费", "安装取费", "别的单位取费"}));
    EXPECT_EQ(columncells(buffer, "金额3"), (QStringList{"1004", "66", "55", "2004"}));
}

// A unit's default fee summary (hzb file 0) comes before its summary
// files, under the name its fee summary list gives it: 默认取费, or the
// name of its list row.
TEST_F(FeeCompare, TheDefaultSummaryComesFirstUnderItsListName) {
    // File 0 has no 管理费 line, so its slot is blank in those two rows and their totals stay 198 and
    // 165. The others grow by its amounts: 700 + 3006 = 3706.
    fee(0, 3, 1, "直接费", "A", 0, 700);
    fee(0, 3, 9, "合计", "", 0, 900, true);
    test::loadreport(report, "工程费用横项对比表", {"名称"}, slotnames("项目名称"));
    sheetfeecompare(*s, buffer, report);
    EXPECT_EQ(visibletitles(), (QStringList{"默认取费", "建筑取费", "安装取费"}));
    EXPECT_EQ(columncells(buffer, "金额1"), (QStringList{"700", "", "", "900"}));
    EXPECT_EQ(columncells(buffer, "合计"), (QStringList{"3706", "198", "165", "6906"}));
    d().execute("INSERT INTO fylist (id, lb, mc, glid) VALUES (0, -1, '招标控制价', 3)");
    // The first run changed the title cells, so the report is loaded afresh before the second.
    test::loadreport(report, "工程费用横项对比表", {"名称"}, slotnames("项目名称"));
    sheetfeecompare(*s, buffer, report);
    EXPECT_EQ(visibletitles().value(0), "招标控制价");
}

TEST_F(FeeCompare, AFeeFilePastTheEighthIsNamedAndLeftOutOfTheTotals) {
    // The files from SetUp would take slots too; without them 取费9 is the ninth.
    d().execute("DELETE FROM fylist");
    d().execute("DELETE FROM hzb");
    for (int f = 1; f <= 9; ++f) {
        file(f, 3, QString("取费%1").arg(f));
        fee(f, 3, 1, "直接费", "", 0, 1);
        fee(f, 3, 9, "合计", "", 0, 10, true);
    }
    test::loadreport(report, "工程费用横项对比表", {"名称"}, slotnames("项目名称"));
    const QString status = sheetfeecompare(*s, buffer, report);
    EXPECT_TRUE(status.contains("取费9")) << status.toStdString();
    EXPECT_EQ(columncells(buffer, "合计")[0], "8");
}

}  // namespace
