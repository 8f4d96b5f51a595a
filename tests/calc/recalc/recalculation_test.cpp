// Bringing a unit up to date from its pending work: the repricing of the
// items of changed fee files (chazj), the work of each upper tab and the
// full recalculation (loadjs).
#include <optional>
#include <tuple>

#include "../fee_tables/fee_tables_fixture.h"
#include "calc/fee_display.h"
#include "calc/fee_tables.h"
#include "calc/load_services.h"
#include "calc/rollup.h"
#include "platform/db/recordset.h"
#include "project/project_open.h"
#include "sheet/sheet_services.h"
#include "support/stored_rows.h"

using namespace gj;
using namespace gj::calc;

namespace {

struct Recalc : test::FeeTablesFixture {
    int seletabcalls = 0;

    void SetUp() override {
        FeeTablesFixture::SetUp();
        s.cursheet = 1;
        rollupstate(s) = {};
        s.lowertabs.refreshed = [this](project::ProjectSession&) { ++seletabcalls; };
    }

    // A heading row (level 0) and one priced item under it (zjid 1, its
    // fee file fy) whose total a roll-up carries up to the heading.
    void sheetrows(qint64 top, int bg, double itemhj, const QString& fy = QStringLiteral("7"), int unit = 3) {
        d().execute("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, gcl, hj, zjid, fy) "
                    "VALUES (?, ?, ?, ?, 0, 0, '工程', 0, 1, 0, 1, NULL)",
                    {top, unit, bg, top});
        d().execute("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, gcl, hj, dj, rgf, zjid, fy) "
                    "VALUES (?, ?, ?, ?, 1, ?, '子目', 3, 1, ?, ?, 1, 1, ?)",
                    {top + 1, unit, bg, top + 1, top, itemhj, itemhj, fy});
    }
    void feefile(int id, const QVariant& lb, const QString& note = QStringLiteral("修改"), int unit = 3) {
        d().execute("INSERT INTO fylist (id, lb, mc, note, glid) VALUES (?, ?, ?, ?, ?)",
                    {id, lb, QStringLiteral("文件%1").arg(id), note, unit});
    }
    // Sheets 1, 10 and 19 of the unit, their headings not yet totalled (10,
    // 20, 30 over items of 100, 200, 300).
    void threesheets() {
        d().execute("DELETE FROM tjb");
        sheetrows(10, 1, 100);
        sheetrows(20, 10, 200);
        sheetrows(30, 19, 300);
    }
    void expecttotalled(bool sheet1, bool sheet10, bool sheet19) {
        EXPECT_MONEY_EQ(hj(10), sheet1 ? 100 : 0);
        EXPECT_MONEY_EQ(hj(20), sheet10 ? 200 : 0);
        EXPECT_MONEY_EQ(hj(30), sheet19 ? 300 : 0);
    }
    double hj(qint64 id) { return d().scalar("SELECT hj FROM tjb WHERE id = ?", {id}).toDouble(); }
    int zjid(qint64 id) { return d().scalar("SELECT zjid FROM tjb WHERE id = ?", {id}).toInt(); }
    QString note(int file, int unit = 3) {
        return d().scalar("SELECT note FROM fylist WHERE id = ? AND glid = ?", {file, unit}).toString();
    }
};

}  // namespace

TEST_F(Recalc, ChazjMarksTheRowsOfEachChangedFeeFile) {
    // File 5 of sheet 19: the rows that use it anywhere, and the rows of
    // this unit's sheet 19 without a fee file (null or empty).
    feefile(5, 19);
    feefile(6, 1, QStringLiteral(" "));  // not changed
    feefile(6, 1, QStringLiteral("修改"), 4);  // another unit's mark is its own
    struct Row {
        qint64 id;
        int unit, bg;
        QVariant fy;
        int zjid;  // expected
    } rows[] = {
        {1, 3, 19, QVariant(), 0}, {2, 3, 19, QStringLiteral(""), 0}, {3, 3, 1, QVariant(), 1},
        {4, 4, 19, QVariant(), 1}, {5, 4, 1, QStringLiteral("5"), 0}, {6, 3, 1, QStringLiteral("6"), 1},
        {7, 3, 19, QStringLiteral("50"), 1},
    };
    for (const Row& r : rows)
        d().execute("INSERT INTO tjb (id, glid, bg, lb, fy, zjid) VALUES (?, ?, ?, '子目', ?, 1)",
                    {r.id, r.unit, r.bg, r.fy});

    // Nothing while the fee files are not marked dirty.
    chazj(s);
    EXPECT_EQ(note(5), QStringLiteral("修改"));
    EXPECT_EQ(zjid(1), 1);

    s.feetablesdirty = true;
    s.cursheet = 10;
    chazj(s);
    for (const Row& r : rows) EXPECT_EQ(zjid(r.id), r.zjid) << "row " << r.id;
    EXPECT_EQ(note(5), QStringLiteral(" "));
    EXPECT_EQ(note(6, 4), QStringLiteral("修改"));
    EXPECT_FALSE(s.feetablesdirty);
    EXPECT_EQ(s.cursheet, 10);
}

TEST_F(Recalc, ChazjRollsUpTheSheetsItsFilesBelongTo) {
    struct Case {
        int file;
        QVariant lb;
        bool sheet1, sheet10;
    } cases[] = {
        {30, 0, true, true},     // a file above 26 counts for both sheets
        {1, 1, true, true},      // sheet 10 follows a change of sheet 1
        {1, QVariant(), true, true},
        {3, 1, true, true},
        {10, 10, false, true},
        {12, QVariant(), false, true},  // no sheet: 10
        {8, 19, false, false},          // sheet 19 is never rolled up here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        threesheets();
        d().execute("DELETE FROM fylist");
        feefile(c.file, c.lb);
        s.feetablesdirty = true;
        s.cursheet = 19;
        chazj(s);
        expecttotalled(c.sheet1, c.sheet10, false);
        EXPECT_EQ(s.cursheet, 19);
    }
}

TEST_F(Recalc, FullRecalculationRollsUpEverySheetByEitherRoad) {
    struct Case {
        const char* what;
        bool itemfees;  // a gcf row in another unit
        bool option12, option24;
    } cases[] = {
        {"roll-up mode 2", false, false, false},
        {"roll-up mode 1", false, true, false},
        {"item-fee command", true, false, false},
        {"item-fee command, market prices", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        threesheets();
        d().execute("DELETE FROM gcf");
        if (c.itemfees) d().execute("INSERT INTO gcf (id, mc) VALUES (999, '超高费')");
        s.optionflags[12] = c.option12 ? -1 : 0;
        s.optionflags[24] = c.option24 ? -1 : 0;
        s.cursheet = 10;
        s.pricesdirty = true;
        s.recalcflags = {true, true, true, true, true};
        const RecalcReport r = loadjs(s, 1, 0);
        EXPECT_TRUE(r.failed.isEmpty()) << r.failed.join(" | ").toStdString();
        expecttotalled(true, true, true);
        EXPECT_EQ(s.cursheet, 10);
        EXPECT_FALSE(s.pricesdirty);
        EXPECT_FALSE(s.recalcflags[1]);
        EXPECT_FALSE(s.recalcflags[3]);
        EXPECT_FALSE(s.recalcflags[4]);
        EXPECT_EQ(s.curgrid, 11);  // no separate fee summary
    }
}

// Triggers a file carries never run on the program's own writes: here ones
// that would empty the project information (or undo the totals) whenever a
// recalculation writes rows, tables or variables.
TEST_F(Recalc, TriggersInTheFileDoNotRunOnARecalculation) {
    threesheets();
    d().execute("INSERT INTO gcxx (bl, mc, nr) VALUES ('xmmc', '工程名称', '教学楼')");
    for (const char* table : {"tjb", "hlb", "hzb", "xtbl", "fylist", "csxmb", "xmb"})
        for (const char* event : {"INSERT", "UPDATE", "DELETE"})
            d().execute(QStringLiteral("CREATE TRIGGER \"wipe_%1_%2\" AFTER %2 ON %1 BEGIN DELETE FROM gcxx; "
                                       "UPDATE tjb SET hj = -1 WHERE hj <> -1; END")
                            .arg(QString::fromLatin1(table), QString::fromLatin1(event)));
    s.pricesdirty = true;
    s.recalcflags = {true, true, true, true, true};
    const RecalcReport r = loadjs(s, 1, 0);
    EXPECT_TRUE(r.failed.isEmpty()) << r.failed.join(" | ").toStdString();
    expecttotalled(true, true, true);
    EXPECT_EQ(d().scalar("SELECT nr FROM gcxx WHERE bl = 'xmmc'").toString(), QStringLiteral("教学楼"));
}

TEST_F(Recalc, FullRecalculationMarksChangedFilesAndWithOption31EveryUnit) {
    sheetrows(10, 1, 100);
    d().execute("INSERT INTO tjb (id, glid, bg, lb, fy, zjid) VALUES (50, 4, 1, '子目', '9', 1)");
    d().execute("INSERT INTO tjb (id, glid, bg, lb, fy, zjid) VALUES (51, 4, 1, '子目', '2', 1)");
    feefile(2, 1);
    // The compilation of the programs clears the flag, yet the rows of the
    // changed file are still marked (another unit's row shows it: it is not
    // repriced here).
    s.feetablesdirty = true;
    loadjs(s, 1, 0);
    EXPECT_EQ(zjid(51), 0);
    EXPECT_EQ(note(2), QStringLiteral(" "));
    EXPECT_EQ(zjid(50), 1);
    EXPECT_FALSE(s.feetablesdirty);

    s.optionflags[31] = -1;
    loadjs(s, 1, 0);
    EXPECT_EQ(zjid(50), 0);  // every row of the project, not only this unit's
}

TEST_F(Recalc, FullRecalculationEndsOnTheFeeSummaryGridWithSeparateSummaries) {
    d().execute("INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (0, -1, '默认取费', 'zzj', '', 3)");
    d().execute("INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (4, -1, '单独取费', 'dd', '', 3)");
    summaryrow(4, 1, "001", "单独", "100", {}, true);
    summaryrow(0, 1, "001", "合计", "200", {}, true);
    s.feesummaryfile = 4;
    loadjs(s, 1, 0);
    EXPECT_EQ(s.feesummaryfile, 0);
    EXPECT_EQ(s.curgrid, 13);
    EXPECT_MONEY_EQ(d().scalar("SELECT je FROM hzb WHERE syid = 4").toDouble(), 100);
    EXPECT_MONEY_EQ(d().scalar("SELECT je FROM hzb WHERE syid = 0").toDouble(), 200);
}

TEST_F(Recalc, MeasureTabRecomputesTheTablesOnceThenOnlyTheVariables) {
    variable("0101", "zjf");
    toprow(1, 1000);
    feerow("csxmb", 1, "001", "zjf", 10, true);
    s.recalcflags[3] = true;
    loadjs(s, 0, 3);
    EXPECT_MONEY_EQ(je("csxmb", "001"), 100);
    EXPECT_FALSE(s.recalcflags[3]);
    EXPECT_EQ(s.curgrid, 11);

    // Without edits: the totals and variables again, no table evaluated.
    d().execute("UPDATE csxmb SET je = 77");
    d().execute("UPDATE tjb SET hj = 2000 WHERE lb = '工程'");
    loadjs(s, 0, 3);
    EXPECT_MONEY_EQ(je("csxmb", "001"), 77);
    EXPECT_MONEY_EQ(var("zjf").toDouble(), 2000);
    EXPECT_EQ(*s.parser.constant(QStringLiteral("zjf")), 2000);
}

TEST_F(Recalc, SummaryTabsEvaluateTheirTable) {
    variable("0101", "zjf");
    toprow(1, 1000);
    summaryrow(0, 1, "001", "工程造价", "zjf*1.09", {}, true);
    d().execute("INSERT INTO xmb (glid, id, LayerID, mc, gs, lb, hj) VALUES (3, 1, '001', '总投资', 'zjf', '', -1)");
    s.recalcflags[4] = true;
    loadjs(s, 0, 5);
    EXPECT_MONEY_EQ(d().scalar("SELECT je FROM hzb WHERE glid = 3 AND syid = 0").toDouble(), 1090);
    EXPECT_FALSE(s.recalcflags[4]);
    EXPECT_EQ(s.curgrid, 13);

    d().execute("UPDATE tjb SET hj = 3000 WHERE lb = '工程'");
    loadjs(s, 0, 7);
    EXPECT_MONEY_EQ(d().scalar("SELECT je FROM xmb WHERE glid = 3").toDouble(), 3000);
    EXPECT_EQ(s.curgrid, 18);
}

TEST_F(Recalc, ResourceTabRecollectsTheResourcesSheetTabsDoNot) {
    sheetrows(10, 1, 100);
    d().execute("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) "
                "VALUES (11, 1, 'R1', '普工', '工日', 92, 92, 2, 1, 1)");
    s.recalcflags[1] = true;
    for (int tab : {1, 2, 8}) {
        loadjs(s, 0, tab);
        EXPECT_TRUE(s.recalcflags[1]) << tab;
    }
    EXPECT_EQ(d().scalar("SELECT count(*) FROM rcj WHERE cjid = 'R1'").toInt(), 0);
    EXPECT_EQ(seletabcalls, 3);

    loadjs(s, 0, 4);
    EXPECT_EQ(d().scalar("SELECT count(*) FROM rcj WHERE cjid = 'R1'").toInt(), 1);
    EXPECT_FALSE(s.recalcflags[1]);
    EXPECT_FALSE(s.recalcflags[0]);
    EXPECT_TRUE(s.recalcflags[2]);
    EXPECT_EQ(seletabcalls, 3);
}

TEST_F(Recalc, SheetTabsSetTheirSheetAfterThePendingRollUps) {
    struct Case {
        int tab, sheet;
    } cases[] = {{1, 1}, {2, 10}, {8, 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        threesheets();
        s.pricesdirty = true;
        s.recalcflags = {true, true, false, false, false};
        loadjs(s, 0, c.tab);
        // Market prices changed: all three sheets were rolled up.
        expecttotalled(true, true, true);
        EXPECT_FALSE(s.pricesdirty);
        EXPECT_FALSE(s.recalcflags[0]);
        EXPECT_FALSE(s.recalcflags[1]);
        EXPECT_TRUE(s.recalcflags[2]);
        EXPECT_TRUE(s.recalcflags[3]);
        EXPECT_EQ(s.cursheet, c.sheet);
        EXPECT_EQ(s.curgrid, c.sheet);
    }
}

TEST_F(Recalc, UnitPriceModeRollsUpSheet10AfterSheet1) {
    struct Case {
        int mode;
        bool lastsheet1, rolled;
    } cases[] = {{-1, true, true}, {-1, false, false}, {0, true, false}};
    for (const Case& c : cases) {
        d().execute("DELETE FROM tjb");
        sheetrows(20, 10, 200);
        s.unitpricemode = c.mode;
        rollupstate(s).lastrollupsheet1 = c.lastsheet1;
        loadjs(s, 0, 0);
        EXPECT_MONEY_EQ(hj(20), c.rolled ? 200 : 0) << c.mode << c.lastsheet1;
    }
}

TEST_F(Recalc, ProjectRecalculationRecalculatesEachUnitWithQuotaRows) {
    d().execute("INSERT INTO gcgl (stid, syid, mc) VALUES (5, '001001003', '空单位')");
    for (auto [unit, top, total] : {std::tuple{3, 10, 100.0}, {4, 20, 250.0}}) {
        sheetrows(top, 1, total, QStringLiteral("7"), unit);
        variable("0101", "zjf", 0, unit);
        summaryrow(0, 1, "001", "工程造价", "zjf", {}, true, unit);
    }
    // A unit without quota rows is not recalculated.
    variable("0101", "zjf", 0, 5);
    summaryrow(0, 1, "001", "工程造价", "zjf", {}, true, 5);
    d().execute("UPDATE hzb SET je = 77 WHERE glid = 5");
    d().execute("INSERT INTO tjb (id, glid, bg, lb, lbid, hj, gcl) VALUES (90, 5, 1, '工程', 0, 500, 1)");

    project::recalcproject(s);
    auto total = [&](int unit) { return d().scalar("SELECT je FROM hzb WHERE glid = ?", {unit}).toDouble(); };
    EXPECT_MONEY_EQ(total(3), 100);
    EXPECT_MONEY_EQ(total(4), 250);
    EXPECT_MONEY_EQ(total(5), 77);
    EXPECT_EQ(s.curunit, 3);
}

namespace {

// Every stored value of the project's rows, resources, resource summary
// and unit variables.
std::vector<std::string> projectdump(db::Database& d) {
    return test::storedrows(d, {"SELECT * FROM tjb ORDER BY id",
                                "SELECT id, cjid, dedj, scdj, shl FROM hlb ORDER BY id, stid",
                                "SELECT cjid, lb, shl, mc, dedj, scdj FROM rcj ORDER BY cjid, lb",
                                "SELECT glid, syid, bl, je FROM xtbl ORDER BY glid, syid, bl"});
}

}  // namespace

// Option 31 with the unit's sheets repriced by their roll-ups leaves every
// row of every unit, the resource summary and the unit's variables as
// marking every row of the project first and recalculating do.
TEST_F(Recalc, Option31LeavesWhatMarkingEveryRowFirstLeaves) {
    const auto build = [this] {
        threesheets();
        for (const char* table : {"hlb", "rcj", "rcj1", "cjb", "xtbl"})
            d().execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        // Items priced from resources (stale totals), a parent and an item
        // of another unit with their marks.
        for (qint64 item : {11, 21, 31}) {
            d().execute("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) "
                        "VALUES (?, 1, '000101', '普工', '工日', 92, 99.36, 0.85, 1, 1)",
                        {item});
            d().execute("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) "
                        "VALUES (?, 1, '040101', '水泥', 't', 310, 334.8, 0.12, 1, 2)",
                        {item});
        }
        d().execute("UPDATE tjb SET gcl = 2.5 WHERE id = 11");
        d().execute("UPDATE tjb SET zjid = 1 WHERE id IN (10, 20)");
        d().execute("INSERT INTO tjb (id, glid, bg, lb, fy, zjid) VALUES (50, 4, 1, '子目', '9', 1)");
        d().execute("INSERT INTO tjb (id, glid, bg, lb, zjid) VALUES (51, 3, 2, '子目', 1)");
        s.cursheet = 1;
        s.pricesdirty = true;
        s.recalcflags = {true, true, true, true, true};
    };
    build();
    const std::vector<std::string> start = projectdump(d());
    s.optionflags[31] = -1;
    RecalcReport r = loadjs(s, 1, 0);
    EXPECT_TRUE(r.failed.isEmpty()) << r.failed.join(" | ").toStdString();
    const std::vector<std::string> repriced = projectdump(d());

    build();
    ASSERT_EQ(projectdump(d()), start);
    d().execute("UPDATE tjb SET zjid = 0");
    s.optionflags[31] = 0;
    r = loadjs(s, 1, 0);
    EXPECT_TRUE(r.failed.isEmpty()) << r.failed.join(" | ").toStdString();
    const std::vector<std::string> plain = projectdump(d());
    ASSERT_EQ(repriced.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(repriced[i], plain[i]);
    EXPECT_NE(plain, start);
    EXPECT_EQ(zjid(50), 0);  // another unit's row is marked for its own roll-up
    EXPECT_EQ(zjid(51), 0);  // as is a row of a sheet no roll-up here reaches
}
