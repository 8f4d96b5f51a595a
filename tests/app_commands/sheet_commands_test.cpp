// The sheet commands of the main window on a loaded unit: cut, copy and
// paste ranges, the routes of delete and insert, 增加主材, outline,
// bookmarks, 汇总计算, units to one unit, the 换 mark, provisional items,
// deleting a fee file and the guide-price lookup.
#include "app_commands/commands_fixture.h"

#include <sqlite3.h>

#include "calc/fee_tables.h"
#include "calc/rollup.h"
#include "sheet/row_delete.h"

using namespace gj;

namespace {

class SheetCommands : public test::CommandsFixture {
protected:
    QList<qint64> buffered() { return sheet::copybuffer().ids; }
};

TEST_F(SheetCommands, CutAndCopyTakeTheRangeWithTheDescendantsOfItsLastRowInEitherDirection) {
    struct Case {
        const char* tool;
        qint64 cursor, end;
        QList<qint64> rows;
        const char* kind;
    };
    const QList<Case> cases = {
        {"miECopy", kBill1, kBill1, {kBill1, kQ1, kQ2}, "1"},
        // Made upwards: the same rows.
        {"miECopy", kQ2, kBill1, {kBill1, kQ1, kQ2}, "1"},
        {"miECopy", kQ1, kQ1, {kQ1}, "1"},
        // A cut of a heading whose last child is a parent reaches that
        // child's own children too.
        {"miECut", kBill1, kBill2, {kBill1, kQ1, kQ2, kBill2, kQ3}, "0"},
        {"miECut", kDivA, kDivA, {kDivA, kBill1, kQ1, kQ2, kBill2, kQ3}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        sheet::clearcopybuffer();
        bars.setenabled("miEPaste", false);
        cursor(c.cursor, 1, c.end);
        run(QString::fromLatin1(c.tool));
        EXPECT_EQ(buffered(), c.rows);
        EXPECT_EQ(sheet::copybuffer().kind, QString::fromLatin1(c.kind));
        EXPECT_EQ(sheet::copybuffer().sourcegrid, 1);
        EXPECT_TRUE(bars.tool("miEPaste")->enabled);
    }
}

// 分部 土石方工程 cut with all below it, its second bill moved under a 分项
// first: pasting on that 分项 (inside the cut) would put the copies under
// a row the cut then deletes. Refused, nothing changes; pasted on the next
// 分部 instead, the rows move whole and the unit keeps its total.
TEST_F(SheetCommands, ACutIsNotPastedIntoItsOwnRowsAndElsewhereMovesWhole) {
    constexpr qint64 kPart = 30;
    row(kPart, 1, 2, kDivA, 6, QStringLiteral("分项"), QStringLiteral("分项 3"));
    d().execute("UPDATE tjb SET dwxs = ?, lbid = 3, syid = 7 WHERE id = ?", {kPart, kBill2});
    d().execute("UPDATE tjb SET lbid = 4, syid = 8 WHERE id = ?", {kQ3});
    d().execute("UPDATE tjb SET syid = 9 WHERE id = ?", {kDivC});
    sheet::settjb(*s, 0);
    calc::rollupsheet(*s, 1);
    const double total = hj(kTop);
    ASSERT_GT(total, 0);
    ASSERT_NEAR(hj(kPart), hj(kQ3), 0.005);
    const QList<qint64> before = shown();

    cursor(kDivA);
    run("miECut");
    ASSERT_EQ(buffered(), (QList<qint64>{kDivA, kBill1, kQ1, kQ2, kPart, kBill2, kQ3}));
    cursor(kPart);
    run("miEPaste");
    EXPECT_EQ(test::prompts().texts(), QStringList{sheet::kNoPasteIntoCut});
    EXPECT_EQ(shown(), before);
    EXPECT_NEAR(hj(kTop), total, 0.005);
    EXPECT_EQ(buffered().size(), 7) << "the cut is kept for a paste elsewhere";
    // The repair of 汇总计算 finds nothing to remove.
    test::prompts().clear();
    run("miEzjs");
    for (qint64 id : before) EXPECT_TRUE(exists(id)) << id;
    EXPECT_NEAR(hj(kTop), total, 0.005);

    // Beside the other 分部: the seven rows go there with new ids.
    cursor(kDivC);
    run("miEPaste");
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
    for (qint64 id : {kDivA, kBill1, kQ1, kQ2, kPart, kBill2, kQ3}) EXPECT_FALSE(exists(id)) << id;
    EXPECT_EQ(shown().size(), before.size());
    EXPECT_EQ(shown().value(1), kDivC);
    EXPECT_NEAR(hj(kTop), total, 0.005);
    EXPECT_EQ(d().scalar("SELECT count(*) FROM tjb WHERE glid = 3 AND bg = 1").toInt(), before.size());
}

TEST_F(SheetCommands, OutsideTheSheetsTheCellTextGoesToTheClipboardAndNothingIsCut) {
    grid::GridData& fees = g(13);
    fees.setRowCount(4);
    fees.setColCount(4);
    fees.setText(2, 2, QStringLiteral("直接工程费"));
    fees.setCurrentCell(2, 2);
    s->curgrid = 13;
    run("miECut");
    EXPECT_EQ(calls, QStringList{"clipboard 直接工程费"});
    EXPECT_EQ(fees.text(2, 2), QStringLiteral("直接工程费"));
    EXPECT_TRUE(sheet::copybuffer().empty());
}

TEST_F(SheetCommands, PasteRunsOnlyWithSomethingCopiedAndStaysOnWhileRowsAreCopied) {
    const int rows = g(1).rowCount();
    run("miEPaste");
    EXPECT_EQ(g(1).rowCount(), rows);
    cursor(kQ3);
    run("miECopy");
    EXPECT_TRUE(bars.tool("miEPaste")->enabled);
    run("miEPaste");
    EXPECT_EQ(g(1).rowCount(), rows + 1);
    EXPECT_TRUE(bars.tool("miEPaste")->enabled);
    run("miEPaste");
    EXPECT_EQ(g(1).rowCount(), rows + 2);
    // A cut goes once: its rows then stand where they were pasted.
    cursor(kQ3);
    run("miECut");
    cursor(kQ1);
    run("miEPaste");
    EXPECT_EQ(g(1).rowCount(), rows + 2);
    EXPECT_FALSE(bars.tool("miEPaste")->enabled);
    EXPECT_TRUE(sheet::copybuffer().empty());
}

TEST_F(SheetCommands, DeleteGoesByTabAndGridAndAnEditInProgressOnlyLosesItsText) {
    struct Case {
        int tab, grid, node;
        QStringList expected;
    };
    const QList<Case> cases = {
        {1, 4, 0, {"Command1 3"}}, {2, 6, 0, {"Command1 17"}}, {8, 8, 0, {}}, {1, 9, 0, {"Command1 6"}},
        // Information pages before the ninth hold no rows.
        {0, 0, 8, {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        s->window.uppertab = c.tab;
        s->curgrid = c.grid;
        port->nodeindex = c.node;
        run("miEDelete");
        EXPECT_EQ(calls, c.expected) << c.tab << "/" << c.grid;
    }
    EXPECT_TRUE(test::prompts().texts().isEmpty());

    // An edit of a sheet cell in progress.
    calls.clear();
    s->window.uppertab = 1;
    s->curgrid = 1;
    cursor(kQ1);
    g(1).setEditable(true);
    ASSERT_TRUE(g(1).beginEdit(gridrow(1, kQ1), 4));
    run("miEDelete");
    EXPECT_EQ(calls, QStringList{"clearedit 1"});
    EXPECT_TRUE(exists(kQ1));
    g(1).cancelEdit();

    // Any other grid of a sheet tab: the current sheet's rows.
    s->curgrid = 3;
    test::prompts().answer(ui::Answer::Yes);
    run("miEDelete");
    EXPECT_FALSE(exists(kQ1));
}

TEST_F(SheetCommands, DeleteOnTheFeeSummaryShowsTheStatusOfTheRowsItRenumbered) {
    s->window.uppertab = 5;
    s->curgrid = 13;
    s->feesummaryfile = 0;
    calc::jfjs(*s, QStringLiteral("hzb"), {}, 2);
    grid::GridData& fees = g(13);
    ASSERT_GT(fees.rowCount(), 4);
    fees.setCurrentCell(fees.fixedRows() + 1, 2);
    test::prompts().answer(ui::Answer::Yes);
    run("miEDelete");
    EXPECT_EQ(test::prompts().texts().value(0), sheet::kDeleteFeeRowQuestion);
    EXPECT_FALSE(bars.tool("text")->caption.isEmpty());
}

TEST_F(SheetCommands, InsertPressesThePanelButtonsAndAddsQuantityLinesItself) {
    for (const auto& [grid, expected] : QList<QPair<int, QStringList>>{
             {4, {"Command1 28"}}, {6, {"Command1 16"}}, {8, {"Frmaddgcf"}}}) {
        calls.clear();
        s->curgrid = grid;
        run("miEinsert");
        EXPECT_EQ(calls, expected) << grid;
    }
    cursor(kQ1);
    s->currowid = kQ1;
    s->curgrid = 9;
    const int lines = d().scalar("SELECT count(*) FROM gcl WHERE id = ?", {kQ1}).toInt();
    run("miEinsert");
    EXPECT_EQ(d().scalar("SELECT count(*) FROM gcl WHERE id = ?", {kQ1}).toInt(), lines + 1);
    // The sheet's own grid: a quota row (M17's insertion).
    s->curgrid = 1;
    cursor(kQ1);
    const int rows = g(1).rowCount();
    run("miEinsert");
    EXPECT_EQ(g(1).rowCount(), rows + 1);
}

TEST_F(SheetCommands, AddMaterialFillsTheDialogFromTheCurrentRow) {
    cursor(kQ1);
    const int r = gridrow(1, kQ1);
    g(1).setText(r, 5, QStringLiteral("100m3"));
    g(1).setText(r, 8, QStringLiteral("0.25"));
    run("miEzc");
    run("miESB");
    EXPECT_EQ(calls, (QStringList{"Frmbczc 增加主材 5-主材 Q1 m3 25", "Frmbczc 增加设备 6-设备 Q1 m3 25"}));
    // A unit without a number: the quantity as it stands.
    calls.clear();
    g(1).setText(r, 5, QStringLiteral("t"));
    run("miEzc");
    EXPECT_EQ(calls, QStringList{"Frmbczc 增加主材 5-主材 Q1 t 0.25"});
}

TEST_F(SheetCommands, TheDialogsOkAddsTheMaterialAsARowWithItsResourceLinkedToTheItem) {
    cursor(kQ1);
    prices::MaterialEntry e = prices::materialentryfor(*s, true);
    e.name = QStringLiteral("钢筋");
    e.unit = QStringLiteral("t");
    e.quantity = QStringLiteral("2");
    e.quotaprice = QStringLiteral("4000");
    e.marketprice = QStringLiteral("4200");
    const double bill = hj(kBill1);
    ASSERT_TRUE(prices::addmaterialrow(*s, e));
    const qint64 id = s->currowid;
    EXPECT_EQ(tjbtext(id, "lb"), QStringLiteral("主材"));
    EXPECT_EQ(tjbtext(id, "deh"), QStringLiteral("zcf001"));
    EXPECT_EQ(tjbtext(id, "tz"), QString::number(kQ1));
    EXPECT_EQ(d().scalar("SELECT cjlb FROM hlb WHERE id = ?", {id}).toInt(), 5);
    EXPECT_EQ(d().scalar("SELECT scdj FROM hlb WHERE id = ?", {id}).toDouble(), 4200);
    // Priced and rolled up into the bill.
    EXPECT_GT(hj(id), 0);
    EXPECT_MONEY_EQ(hj(kBill1), bill + hj(id));
    // A missing name is refused before anything is written.
    e.name.clear();
    const int rows = g(1).rowCount();
    EXPECT_FALSE(prices::addmaterialrow(*s, e));
    EXPECT_EQ(test::prompts().lasttext(), prices::kNeedName);
    EXPECT_EQ(g(1).rowCount(), rows);
}

TEST_F(SheetCommands, TheOutlineToggleOpensEverythingThenFoldsToTheFirstBillsLevel) {
    run("miEfindde");
    EXPECT_TRUE(bars.tool("miEfindde")->checked);
    for (int r = 2; r < g(1).rowCount(); ++r) EXPECT_FALSE(g(1).isHiddenByOutline(r)) << r;
    for (int r = 2; r < g(1).rowCount(); ++r) EXPECT_FALSE(g(1).isCollapsed(r)) << r;
    run("miEfindde");
    EXPECT_FALSE(bars.tool("miEfindde")->checked);
    // Folded as the sheet loads at its bills' level: the bills stay open,
    // what lies deeper is closed.
    EXPECT_FALSE(g(1).isCollapsed(gridrow(1, kBill1)));
    EXPECT_TRUE(g(1).isCollapsed(gridrow(1, kQ1)));
    EXPECT_FALSE(g(1).isHiddenByOutline(gridrow(1, kQ1)));
}

TEST_F(SheetCommands, BookmarksAreFoundBackwardAndForwardAndANoHitChangesNothing) {
    s->curgrid = 1;
    const qint64 icon = g(1).picture(gridrow(1, kQ1), 0).cacheKey();
    for (qint64 id : {kQ1, kQ3}) {
        cursor(id);
        run("miEsetbq");
        EXPECT_EQ(g(1).picture(gridrow(1, id), 0).cacheKey(), app::bookmarkpicture().cacheKey());
    }
    cursor(kTop);
    run("miEsetbq2");
    EXPECT_EQ(g(1).currentRow(), gridrow(1, kQ1));
    EXPECT_EQ(g(1).currentCol(), 1);
    run("miEsetbq2");
    EXPECT_EQ(g(1).currentRow(), gridrow(1, kQ3));
    run("miEsetbq2");
    EXPECT_EQ(g(1).currentRow(), gridrow(1, kQ3));
    run("miEsetbq1");
    EXPECT_EQ(g(1).currentRow(), gridrow(1, kQ1));
    run("miEsetbq1");
    EXPECT_EQ(g(1).currentRow(), gridrow(1, kQ1));
    // Set twice: the mark goes and the row's own icon is back.
    run("miEsetbq");
    EXPECT_NE(g(1).picture(gridrow(1, kQ1), 0).cacheKey(), app::bookmarkpicture().cacheKey());
    EXPECT_EQ(g(1).picture(gridrow(1, kQ1), 0).isNull(), icon == QImage().cacheKey());
}

TEST_F(SheetCommands, RecalculationOnTheSheetsRepairsLinksFirstAndSaysWhatItRemoved) {
    row(90, 1, 3, 999, 20, QStringLiteral("子目"), QStringLiteral("孤立子目"), 1, 10);
    d().execute("UPDATE tjb SET zjid = 0 WHERE id = ?", {kQ1});
    run("miEzjs");
    EXPECT_FALSE(exists(90));
    EXPECT_TRUE(bars.tool("text")->caption.contains(QStringLiteral("1")));
    EXPECT_EQ(num(kQ1, "zjid"), 1);
    EXPECT_TRUE(test::prompts().texts().isEmpty());
}

TEST_F(SheetCommands, RecalculationOfTheFeeSummaryResetsTheFileOnlyAfterSeparateFiles) {
    s->window.uppertab = 5;
    s->feesummaryfile = 7;
    run("miEzjs");
    EXPECT_EQ(s->feesummaryfile, 7);
    d().execute("INSERT INTO fylist (id, mc, lb, glid) VALUES (12, '单独取费', -1, 3)");
    run("miEzjs");
    EXPECT_EQ(s->feesummaryfile, 0);
}

// Every row of every table of the project, to compare a whole project.
QStringList everyrow(db::Database& d) {
    QStringList rows;
    for (const QString& table : d.tables())
        for (db::Recordset rs = d.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(db::quoteIdentifier(table)));
             !rs.eof(); rs.moveNext()) {
            QStringList values{table};
            for (int k = 0; k < rs.fieldCount(); ++k) values << rs.field(k).toString();
            rows << values.join(QLatin1Char('|'));
        }
    return rows;
}

// 汇总计算 writes the whole unit in one transaction: one commit of the
// project (one sync of the disk), however many steps keep transactions of
// their own, with every row repriced.
TEST_F(SheetCommands, RecalculationIsOneCommitOfTheProject) {
    s->optionflags[31] = -1;
    d().execute("UPDATE hlb SET scdj = 150 WHERE id = ?", {kQ1});
    const double before = hj(kQ1);
    int commits = 0;
    sqlite3_commit_hook(
        d().handle(), [](void* n) { return ++*static_cast<int*>(n), 0; }, &commits);
    run("miEzjs");
    sqlite3_commit_hook(d().handle(), nullptr, nullptr);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(d().transactionDepth(), 0);
    EXPECT_GT(hj(kQ1), before) << "the new market price reached the row";
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

// A project from an older build whose price list holds a code twice (in
// two spellings) never gets the index of one row a code: 汇总计算 goes
// through on it as on any other, and the price list stays as it was.
TEST_F(SheetCommands, RecalculationRunsOnAProjectWhosePriceListHoldsACodeTwice) {
    s->optionflags[31] = -1;
    d().execute("DROP INDEX IF EXISTS cjb_cjid_unique");
    d().execute("INSERT INTO cjb (cjid, mc, cjlb) VALUES ('CL-9', '旧材料', 2), ('cl-9', '旧材料', 2)");
    d().execute("UPDATE hlb SET scdj = 150 WHERE id = ?", {kQ1});
    const double before = hj(kQ1);
    // Twice: the index is still not there the second time.
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        test::prompts().clear();
        run("miEzjs");
        EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
        EXPECT_GT(hj(kQ1), before) << "the new market price reached the row";
        EXPECT_EQ(d().scalar("SELECT count(*) FROM cjb WHERE cjid = 'CL-9'").toInt(), 2);
    }
}

// A 汇总计算 stopped at spread moments once it has written rows (an
// interrupt, after which SQLite may end the transaction itself and a later
// write would commit on its own): every table of the project is as it was
// before the command, and the user is told. The next 汇总计算 goes through.
TEST_F(SheetCommands, ARecalculationStoppedMidwayLeavesEveryTableAsItWas) {
    s->optionflags[31] = -1;
    d().execute("UPDATE hlb SET scdj = 150 WHERE id = ?", {kQ1});
    const double before = hj(kQ1);
    struct Stop {
        sqlite3* db;
        sqlite3_int64 at;  // the rows changed when it stops
        bool done = false;
    };
    // Of the 280 rows one 汇总计算 changes here: in the resource summary,
    // in the roll-ups, in the fee tables, near the end.
    for (int after : {30, 100, 200, 270}) {
        SCOPED_TRACE(after);
        const QStringList rows = everyrow(d());
        Stop stop{d().handle(), sqlite3_total_changes64(d().handle()) + after};
        sqlite3_progress_handler(
            d().handle(), 1,
            [](void* p) {
                auto* st = static_cast<Stop*>(p);
                if (st->done || sqlite3_total_changes64(st->db) < st->at) return 0;
                st->done = true;
                return 1;
            },
            &stop);
        test::prompts().clear();
        run("miEzjs");
        sqlite3_progress_handler(d().handle(), 0, nullptr, nullptr);
        ASSERT_TRUE(stop.done) << "the command wrote too little to be stopped there";
        EXPECT_EQ(d().transactionDepth(), 0);
        EXPECT_TRUE(everyrow(d()) == rows) << "a table changed";
        EXPECT_TRUE(test::prompts().lasttext().startsWith(app::kRecalculationTakenBack))
            << test::prompts().lasttext().toStdString();
    }

    test::prompts().clear();
    run("miEzjs");
    EXPECT_GT(hj(kQ1), before);
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

TEST(FormulaWithoutFactor, TakesOffOnlyTheDivisionThatEndsTheFormula) {
    struct Case {
        const char* formula;
        double factor;
        const char* expected;
    };
    const QList<Case> cases = {
        {"(25)/100", 100, "25"},
        {"(2*3+4)/100", 100, "2*3+4"},
        {"25/100", 100, "25"},
        // ")/10" inside ")/100" is not a division by 10.
        {"(5)/100", 10, "((5)/100)*10"},
        // The division ends no whole formula.
        {"2+3/100", 100, "(2+3/100)*100"},
        {"(1+2)*(3)/100", 100, "((1+2)*(3)/100)*100"},
        {"40", 100, "(40)*100"},
        {"", 100, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::formulawithoutfactor(QString::fromUtf8(c.formula), c.factor), QString::fromUtf8(c.expected))
            << c.formula;
}

TEST_F(SheetCommands, UnitsToOneUnitConvertsQuantityFormulaAndResourcesOfEachQuotaRow) {
    const int q1 = gridrow(1, kQ1), q2 = gridrow(1, kQ2), q3 = gridrow(1, kQ3);
    d().execute("UPDATE tjb SET dw = '100m3', jsgs = '(25)/100', gcl = 0.25, zjid = 0 WHERE id = ?", {kQ1});
    // No formula: the quantity is multiplied.
    d().execute("UPDATE tjb SET dw = '10m2', jsgs = '', gcl = 2, zjid = 0 WHERE id = ?", {kQ2});
    calc::rollupsheet(*s, 1);
    const double top = hj(kTop);
    for (const auto& [r, texts] : QList<QPair<int, QStringList>>{{q1, {"100m3", "(25)/100", "0.25"}},
                                                                  {q2, {"10m2", "", "2"}}}) {
        g(1).setText(r, 5, texts[0]);
        g(1).setText(r, 7, texts[1]);
        g(1).setText(r, 8, texts[2]);
    }
    // A bare number as unit is left alone.
    g(1).setText(q3, 5, "10");

    test::prompts().answer(ui::Answer::No);
    run("miEdw");
    EXPECT_EQ(tjbtext(kQ1, "dw"), QStringLiteral("100m3"));

    test::prompts().answer(ui::Answer::Yes);
    run("miEdw");
    EXPECT_EQ(test::prompts().lasttext(), app::kUnitsToOneQuestion);
    EXPECT_EQ(tjbtext(kQ1, "dw"), QStringLiteral("m3"));
    EXPECT_EQ(tjbtext(kQ1, "jsgs"), QStringLiteral("25"));
    EXPECT_EQ(num(kQ1, "gcl"), 25);
    EXPECT_NEAR(d().scalar("SELECT xs FROM hlb WHERE id = ?", {kQ1}).toDouble(), 0.01, 1e-12);
    EXPECT_EQ((QStringList{g(1).text(q1, 5), g(1).text(q1, 7), g(1).text(q1, 8)}),
              (QStringList{"m3", "25", "25"}));
    EXPECT_EQ(tjbtext(kQ2, "dw"), QStringLiteral("m2"));
    EXPECT_EQ(num(kQ2, "gcl"), 20);
    EXPECT_EQ(tjbtext(kQ3, "dw"), QStringLiteral("m3"));
    EXPECT_EQ(num(kQ3, "gcl"), 1);
    // The amounts stay: the same work in another unit.
    EXPECT_MONEY_EQ(hj(kTop), top);
}

TEST(ChangeMark, AppendsOrCutsAtTheFirstMark) {
    EXPECT_EQ(app::togglechangemark("A1-1"), QStringLiteral("A1-1换"));
    EXPECT_EQ(app::togglechangemark(app::togglechangemark("A1-1")), QStringLiteral("A1-1"));
    EXPECT_EQ(app::togglechangemark("A1-1换2"), QStringLiteral("A1-1"));
}

TEST_F(SheetCommands, TheChangeMarkGoesOnTheQuotaRowsOfADownwardSelectionOnly) {
    cursor(kQ2, 1, kQ1);
    run("miEhs1");
    EXPECT_EQ(tjbtext(kQ1, "deh"), QStringLiteral("C4"));
    cursor(kBill1, 1, kQ3);
    run("miEhs1");
    for (qint64 id : {kQ1, kQ2, kQ3}) EXPECT_EQ(tjbtext(id, "deh"), QStringLiteral("C%1换").arg(id));
    EXPECT_EQ(tjbtext(kBill2, "deh"), QStringLiteral("010103001001"));
    EXPECT_EQ(g(1).text(gridrow(1, kQ1), 2), QStringLiteral("C4换"));
}

TEST_F(SheetCommands, AProvisionalItemBecomesAnEstimateAtPriceZero) {
    cursor(kBill1);
    run("miEzdj");
    EXPECT_TRUE(test::prompts().texts().isEmpty());
    cursor(kQ1);
    test::prompts().answer(ui::Answer::No);
    run("miEzdj");
    EXPECT_EQ(tjbtext(kQ1, "lb"), QStringLiteral("子目"));
    test::prompts().answer(ui::Answer::Yes);
    run("miEzdj");
    EXPECT_EQ(test::prompts().lasttext(), app::kProvisionalQuestion);
    EXPECT_EQ(tjbtext(kQ1, "lb"), QStringLiteral("估价"));
    EXPECT_EQ(g(1).text(gridrow(1, kQ1), 3), QStringLiteral("估价"));
}

TEST_F(SheetCommands, DeletingAFeeFileTakesTheSelectedOneAndNeverTheDefault) {
    d().execute("INSERT INTO fylist (id, mc, lb, glid) VALUES (12, '单独取费', -1, 3)");
    d().execute("INSERT INTO hzb (syid, glid, mc) VALUES (12, 3, '直接费')");
    const int defaults = d().scalar("SELECT count(*) FROM hzb WHERE syid = 0 AND glid = 3").toInt();
    port->feefile = app::FeeFileItem{0, QStringLiteral("默认取费")};
    run("tooljfdel");
    EXPECT_EQ(test::prompts().texts(), QStringList{app::kDefaultFeeFileKept});
    EXPECT_EQ(d().scalar("SELECT count(*) FROM hzb WHERE syid = 0 AND glid = 3").toInt(), defaults);

    // The list shows file 12 while the summary shown is the default one.
    s->feesummaryfile = 0;
    port->feefile = app::FeeFileItem{12, QStringLiteral("单独取费")};
    test::prompts().answer(ui::Answer::No);
    run("tooljfdel");
    EXPECT_EQ(d().scalar("SELECT count(*) FROM fylist WHERE id = 12").toInt(), 1);
    test::prompts().answer(ui::Answer::Yes);
    run("tooljfdel");
    EXPECT_EQ(test::prompts().lasttext(), app::deletefeefilequestion(QStringLiteral("单独取费")));
    EXPECT_EQ(d().scalar("SELECT count(*) FROM fylist WHERE id = 12").toInt(), 0);
    EXPECT_EQ(d().scalar("SELECT count(*) FROM hzb WHERE syid = 12").toInt(), 0);
    EXPECT_EQ(d().scalar("SELECT count(*) FROM hzb WHERE syid = 0 AND glid = 3").toInt(), defaults);
    EXPECT_EQ(calls, QStringList{"removefeefile"});
}

TEST_F(SheetCommands, TheGuidePriceLookupTakesTheFirstWordOfTheName) {
    cursor(kQ1);
    g(1).setText(gridrow(1, kQ1), 4, QStringLiteral("螺纹钢 HRB400"));
    run("midxj");
    grid::GridData& summary = g(12);
    summary.setRowCount(4);
    summary.setColCount(4);
    summary.setText(2, 2, QStringLiteral("水泥 42.5"));
    summary.setCurrentCell(2, 2);
    s->curgrid = 12;
    run("miExj");
    summary.setSelectionEnd(3, 2);
    run("miExj");
    EXPECT_EQ(calls, (QStringList{"findjg 1 螺纹钢", "findjg 1 水泥", "findjg 0 "}));
}

}  // namespace
