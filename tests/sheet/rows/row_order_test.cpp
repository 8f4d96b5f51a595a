// Moving rows with their subtree, merging repeated quota rows and the
// chapter sort of sheet 1.
#include "calc/fee_display.h"
#include "calc/fee_files.h"
#include "calc/fee_table_rows.h"
#include "calc/load_services.h"
#include "platform/common/region_database.h"
#include "platform/numbers/numbers.h"
#include "project/settings_tables.h"
#include "rows_fixture.h"
#include "sheet/row_order.h"
#include "support/project_db.h"

using namespace gj;

namespace {

class RowOrder : public test::RowsFixture {
protected:
    qint64 parentof(qint64 id) { return qint64(num(id, "dwxs")); }
    int levelof(qint64 id) { return int(num(id, "lbid")); }
    void reload() { sheet::settjb(*s, 1); }
    void move(qint64 id, int direction) {
        cursor(id);
        sheet::moverows(*s, direction);
    }
};

TEST_F(RowOrder, UpAndDownSwapSiblingsAndTheOrderSurvivesAReload) {
    move(kQ2, 1);
    EXPECT_EQ(shown(), (QList<qint64>{kTop, kDivA, kBill1, kQ2, kQ1, kBill2, kQ3, kDivC}));
    EXPECT_EQ(sheet::gridrowid(g(1), g(1).currentRow()), kQ2);
    EXPECT_EQ(s->currowid, kQ2);
    reload();
    EXPECT_EQ(shown(), (QList<qint64>{kTop, kDivA, kBill1, kQ2, kQ1, kBill2, kQ3, kDivC}));

    // A bill goes down past its next sibling with its items.
    move(kBill1, 2);
    EXPECT_EQ(shown(), (QList<qint64>{kTop, kDivA, kBill2, kQ3, kBill1, kQ2, kQ1, kDivC}));
    reload();
    EXPECT_EQ(shown(), (QList<qint64>{kTop, kDivA, kBill2, kQ3, kBill1, kQ2, kQ1, kDivC}));
}

// An impossible move (the first sibling up, the last down, the top row out)
// leaves the tree and the amounts as they were.
TEST_F(RowOrder, AnImpossibleMoveChangesNothing) {
    const QList<qint64> before = shown();
    const double top = hj(kTop);
    const struct {
        qint64 id;
        int direction;
    } cases[] = {{kQ1, 1}, {kQ2, 2}, {kTop, 3}, {kBill1, 4}, {kDivA, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.direction);
        move(c.id, c.direction);
        EXPECT_EQ(shown(), before);
        EXPECT_MONEY_EQ(hj(kTop), top);
    }
    EXPECT_EQ(levelof(kQ1), 3);
    EXPECT_EQ(parentof(kQ1), kBill1);
}

TEST_F(RowOrder, OneLevelDownMakesTheRowTheLastChildOfItsPreviousSiblingWithItsMainMaterials) {
    // A main material shown below Q2 shares Q2's parent.
    row(9, 1, 4, kBill1, 5, QStringLiteral("主材"), QStringLiteral("钢材"));
    reload();
    ASSERT_EQ(shown(), (QList<qint64>{kTop, kDivA, kBill1, kQ1, kQ2, 9, kBill2, kQ3, kDivC}));
    move(kQ2, 4);
    EXPECT_EQ(shown(), (QList<qint64>{kTop, kDivA, kBill1, kQ1, kQ2, 9, kBill2, kQ3, kDivC}));
    EXPECT_EQ(parentof(kQ2), kQ1);
    EXPECT_EQ(levelof(kQ2), 4);
    EXPECT_EQ(parentof(9), kQ1);
    EXPECT_EQ(sheet::gridrowid(g(1), g(1).currentRow()), kQ2);

    // A bill into the bill before it: the totals above follow.
    move(kBill2, 4);
    EXPECT_EQ(parentof(kBill2), kBill1);
    EXPECT_EQ(levelof(kBill2), 3);
    EXPECT_EQ(levelof(kQ3), 4);
    EXPECT_MONEY_EQ(hj(kBill1), childsum(kBill1));
    EXPECT_MONEY_EQ(hj(kDivA), childsum(kDivA));
}

TEST_F(RowOrder, OneLevelUpPutsTheRowBelowItsParentAndRetotalsTheOldParent) {
    const double top = hj(kTop);
    move(kQ1, 3);
    EXPECT_EQ(shown(), (QList<qint64>{kTop, kDivA, kBill1, kQ2, kQ1, kBill2, kQ3, kDivC}));
    EXPECT_EQ(parentof(kQ1), kDivA);
    EXPECT_EQ(levelof(kQ1), 2);
    EXPECT_EQ(sheet::gridrowid(g(1), g(1).currentRow()), kQ1);
    EXPECT_MONEY_EQ(hj(kBill1), childsum(kBill1));
    EXPECT_MONEY_EQ(hj(kDivA), childsum(kDivA));
    EXPECT_MONEY_EQ(hj(kTop), top);
    reload();
    EXPECT_EQ(shown(), (QList<qint64>{kTop, kDivA, kBill1, kQ2, kQ1, kBill2, kQ3, kDivC}));

    // The only child of a bill: the bill is left without items and priced 0.
    move(kQ3, 3);
    EXPECT_EQ(parentof(kQ3), kDivA);
    EXPECT_MONEY_EQ(hj(kBill2), 0);
    EXPECT_MONEY_EQ(hj(kTop), top);
}

// The sub-item fee program: the order goes into zjb and the fee file is
// marked changed.
TEST_F(RowOrder, AFeeProgramRowMovesInItsTableAndMarksItsFile) {
    grid::GridData& grid = g(6);
    grid.setColCount(16);
    grid.setRowCount(2);
    grid.setFixedRows(2);
    grid.setOutlineBar(true);
    d().execute(QStringLiteral("DELETE FROM zjb WHERE glid = 3 AND fy = '1'"));
    for (const char* mc : {"a", "b", "c"}) {
        const int r = grid.appendRow();
        grid.setNode(r, true, 1);
        d().execute(QStringLiteral("INSERT INTO zjb (glid, fy, mc, LayerID) VALUES (3, '1', ?, '001')"),
                    {QLatin1String(mc)});
        grid.setText(r, 15, QString::number(d().lastInsertId()));
    }
    if (!d().scalar(QStringLiteral("SELECT 1 FROM fylist WHERE id = 1 AND glid = 3")).isValid())
        d().execute(QStringLiteral("INSERT INTO fylist (id, glid, mc) VALUES (1, 3, '子目取费')"));
    d().execute(QStringLiteral("UPDATE fylist SET note = '' WHERE id = 1 AND glid = 3"));
    s->curfeefile = 1;
    s->feetablesdirty = false;
    s->curgrid = 6;
    grid.setCurrentCell(3, 1);
    sheet::moverows(*s, 1);
    QStringList order;
    for (db::Recordset r = d().query(QStringLiteral("SELECT mc FROM zjb WHERE glid = 3 AND fy = '1' ORDER BY \"row\""));
         !r.eof(); r.moveNext())
        order << r.text(QStringLiteral("mc"));
    EXPECT_EQ(order, (QStringList{"b", "a", "c"}));
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT note FROM fylist WHERE id = 1 AND glid = 3")).toString(),
              QStringLiteral("修改"));
    EXPECT_TRUE(s->feetablesdirty);
}

// The measure table, the fee summary and the project summary of a unit
// recalculated in full: each row in turn moved one place up and back down
// in its grid (the menu tools 向上移动 and 向下移动), above the table's total
// row, which sums the rows above it. The rows the summaries' formulas name
// (税金 over F1…F4) move too, and the formulas follow them: every amount,
// the tables' totals in the unit's variables and the unit's total stay
// what they were.
TEST_F(RowOrder, MovingRowsOfAFeeOrSummaryTableKeepsEveryTotal) {
    calc::loadjs(*s, 1, 0);
    db::Database& db = d();
    const auto variable = [&](const char* name) {
        return project::readxtbl(db, 3, QLatin1String(name)).value_or(0);
    };
    const auto amounts = [&](const QString& sql) {
        QStringList out;
        for (db::Recordset r = db.query(sql); !r.eof(); r.moveNext())
            out << r.text(QStringLiteral("mc")) + QLatin1Char('=') +
                       num::plainText(num::roundHalfAway(r.number(QStringLiteral("je")), 2));
        out.sort();
        return out;
    };
    const double qsf = variable("qsf"), zzj = variable("zzj");
    ASSERT_GT(qsf, 0);
    ASSERT_GT(zzj, qsf);
    const auto unitqsf = [&] { return db.scalar(QStringLiteral("SELECT qsf FROM gcgl WHERE stid = 3")).toDouble(); };
    EXPECT_NEAR(unitqsf(), qsf, 0.005);
    const struct {
        int grid;
        const char* table;
        const char* rows;   // the table's rows of the unit, with their amounts
        const char* total;  // whether the row of a key is a total row (合计)
    } cases[] = {
        {11, "csxmb", "SELECT mc, je FROM csxmb WHERE syid = 3", "SELECT hj FROM csxmb WHERE rowid = ?"},
        {13, "hzb", "SELECT mc, je FROM hzb WHERE syid = 0 AND glid = 3", "SELECT hj FROM hzb WHERE stid = ?"},
        {18, "xmb", "SELECT mc, je FROM xmb", "SELECT hj FROM xmb WHERE stid = ?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        s->curgrid = c.grid;
        if (c.grid == 11) {
            s->feetablekind = 1;
            calc::xscsb(*s, QStringLiteral("csxmb"));
        } else if (c.grid == 13) {
            s->feesummaryfile = 0;
            calc::xsjfb(*s, 0);
        } else {
            calc::xsxmb(*s);
        }
        grid::GridData& grid = g(c.grid);
        ASSERT_GT(grid.rowCount(), grid.fixedRows() + 2);
        const int key = grid.colCount() - 1;
        const auto order = [&] {
            QStringList keys;
            for (int r = grid.fixedRows(); r < grid.rowCount(); ++r) keys << grid.text(r, key);
            return keys;
        };
        const QStringList before = amounts(QString::fromLatin1(c.rows)), rows = order();
        // The rows above the first total row: a total row sums the rows
        // above it, so it stays below them.
        int firsttotal = grid.fixedRows();
        while (firsttotal < grid.rowCount() &&
               db.scalar(QString::fromLatin1(c.total), {grid.text(firsttotal, key).toLongLong()}).toInt() == 0)
            ++firsttotal;
        ASSERT_GT(firsttotal, grid.fixedRows() + 1) << "no two rows to change places";
        for (int r = grid.fixedRows() + 1; r < firsttotal; ++r) {
            const QString moved = grid.text(r, key);
            for (int direction : {1, 2}) {
                SCOPED_TRACE(QStringLiteral("row %1 direction %2").arg(r).arg(direction).toStdString());
                grid.setCurrentCell(grid.findRow(moved, grid.fixedRows(), key), 2);
                sheet::moverows(*s, direction);
                EXPECT_EQ(amounts(QString::fromLatin1(c.rows)), before);
                EXPECT_NEAR(variable("qsf"), qsf, 0.005);
                EXPECT_NEAR(variable("zzj"), zzj, 0.005);
                EXPECT_NEAR(unitqsf(), qsf, 0.005);
            }
            EXPECT_EQ(order(), rows) << "row " << r << " is back in its place";
        }
    }
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

TEST(FormulaReferences, ReferencesFollowTheirRowsAndABrokenRangeBecomesItsSum) {
    // Rows 5 and 6 changed places (a move of 6 up), then row 2 went below
    // row 4 (its block moved down past rows 3 and 4).
    const QHash<qint64, qint64> swap = {{5, 6}, {6, 5}}, down = {{2, 4}, {3, 2}, {4, 3}};
    const struct {
        const QHash<qint64, qint64>* moved;
        const char* formula;
        const char* followed;
    } cases[] = {
        {&swap, "F1+F2+F3+F4+F5", "F1+F2+F3+F4+F6"},
        {&swap, "F1:F6", "F1:F6"},
        {&swap, "F5*0.09", "F6*0.09"},
        {&swap, "F1:F5+[规费]F6", "F1+F2+F3+F4+F6+[规费]F5"},
        {&down, "F2:F3-F12", "F2+F4-F12"},
        {&down, "F1:F4", "F1:F4"},
        {&down, "zjf+jzjf", "zjf+jzjf"},
        {&down, "gcf2*f2", "gcf2*F4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc::followreferences(QString::fromUtf8(c.formula), *c.moved), QString::fromUtf8(c.followed))
            << c.formula;
}

// With no fee file chosen (curfeefile 0) the grid shows the sheet's own
// program: a row moved there marks that program changed, so its items are
// priced again, and no other file.
TEST_F(RowOrder, AMovedProgramRowMarksTheProgramTheGridShows) {
    s->curfeefile = 0;
    s->cursheet = 1;
    calc::xszjb(*s, QStringLiteral("0"));
    grid::GridData& grid = g(6);
    ASSERT_GT(grid.rowCount(), grid.fixedRows() + 1);
    d().execute(QStringLiteral("UPDATE fylist SET note = '' WHERE glid = 3"));
    s->curgrid = 6;
    grid.setCurrentCell(grid.fixedRows() + 1, 1);
    sheet::moverows(*s, 1);
    EXPECT_EQ(test::rowsof(d(), QStringLiteral("SELECT id FROM fylist WHERE glid = 3 AND note = '修改'")),
              QStringList{QStringLiteral("1")});
}

TEST_F(RowOrder, AGridWithoutOutlineIsLeftAlone) {
    grid::GridData& fees = g(13);
    fees.setColCount(3);
    fees.setRowCount(4);
    fees.setFixedRows(1);
    fees.setText(1, 1, QStringLiteral("a"));
    fees.setText(2, 1, QStringLiteral("b"));
    fees.setComboList(QStringLiteral("x|y"));
    fees.setCurrentCell(2, 1);
    s->curgrid = 13;
    sheet::moverows(*s, 1);
    EXPECT_EQ(fees.text(2, 1), QStringLiteral("b"));
    EXPECT_EQ(fees.comboList(), QStringLiteral("x|y"));
}

class Merge : public RowOrder {
protected:
    // Q2 and Q3 become copies of Q1 (name and code) with these quantities.
    void repeat(double q1, double q2, double q3, const QString& code3 = QStringLiteral("C4"),
                const QString& unit = QStringLiteral("m3")) {
        for (auto [id, q, code] : {std::tuple{kQ1, q1, QStringLiteral("C4")}, std::tuple{kQ2, q2, QStringLiteral("C4")},
                                   std::tuple{kQ3, q3, code3}})
            d().execute(QStringLiteral("UPDATE tjb SET mc = 'Q1', deh = ?, gcl = ?, dw = ?, zjid = 0 WHERE id = ?"),
                        {code, q, unit, id});
        reload();
        calc::rollupsheet(*s, 1);
    }
    int merge(ui::Answer a = ui::Answer::Yes) {
        test::prompts().answer(a);
        return sheet::mergequotarows(*s);
    }
};

TEST_F(Merge, SameNameAndCodeBecomeOneRowWithASummedFormula) {
    repeat(2, 3.5, 0.5);
    EXPECT_EQ(merge(), 2);
    EXPECT_EQ(test::prompts().texts(), QStringList{sheet::kMergeQuestion});
    EXPECT_EQ(test::prompts().shown().at(0).style, ui::Style::QuestionExclamation);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT jsgs FROM tjb WHERE id = ?"), {kQ1}).toString(),
              QStringLiteral("2+3.5+0.5"));
    EXPECT_EQ(num(kQ1, "gcl"), 6);
    for (qint64 id : {kQ2, kQ3}) {
        EXPECT_FALSE(exists(id)) << id;
        EXPECT_EQ(details(id), 0) << id;
    }
    EXPECT_EQ(shown(), (QList<qint64>{kTop, kDivA, kBill1, kQ1, kBill2, kDivC}));
    const int r = gridrow(1, kQ1);
    EXPECT_EQ(g(1).text(r, 7), QStringLiteral("2+3.5+0.5"));
    EXPECT_EQ(g(1).text(r, 8), QStringLiteral("6"));
    // Priced again for the summed quantity and rolled up.
    EXPECT_NEAR(hj(kQ1), 6 * num(kQ1, "dj"), 6 * 0.005);  // dj is rounded
    EXPECT_MONEY_EQ(hj(kBill2), 0);
    EXPECT_MONEY_EQ(hj(kDivA), childsum(kDivA));
    EXPECT_MONEY_EQ(hj(kTop), childsum(kTop));
}

TEST_F(Merge, TheFirstSameNamedRowBelowDecides) {
    struct Case {
        const char* code3;
        bool yes;
        int merged;
    } cases[] = {
        {"C4", false, 0},  // declined
        {"X9", true, 1},   // Q2 matches, Q3 has another code: passed over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code3);
        TearDown();
        SetUp();
        repeat(2, 3.5, 0.5, QString::fromLatin1(c.code3));
        EXPECT_EQ(merge(c.yes ? ui::Answer::Yes : ui::Answer::No), c.merged);
        EXPECT_TRUE(exists(kQ3));
        EXPECT_EQ(exists(kQ2), c.merged == 0);
    }
    // Q2 with another code stops Q1 taking Q3, though Q3 has Q1's code.
    TearDown();
    SetUp();
    repeat(2, 3.5, 0.5);
    d().execute(QStringLiteral("UPDATE tjb SET deh = 'X9' WHERE id = ?"), {kQ2});
    reload();
    EXPECT_EQ(merge(), 0);
    for (qint64 id : {kQ1, kQ2, kQ3}) EXPECT_TRUE(exists(id));
}

// With a unit factor the formula's terms are in the base unit, so the
// formula gives the quantity stored.
TEST_F(Merge, AUnitFactorKeepsFormulaAndQuantityInStep) {
    repeat(0.02, 0.035, 0.005, QStringLiteral("C4"), QStringLiteral("100m3"));
    EXPECT_EQ(merge(), 2);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT jsgs FROM tjb WHERE id = ?"), {kQ1}).toString(),
              QStringLiteral("(2+3.5+0.5)/100"));
    EXPECT_NEAR(num(kQ1, "gcl"), 0.06, 1e-12);
}

TEST_F(Merge, RowsWithItemsBelowThemAreNeverMerged) {
    // Two bills of one name and code, each with its items.
    d().execute(QStringLiteral("UPDATE tjb SET mc = '挖沟槽土方', deh = 'B1' WHERE id IN (?, ?)"), {kBill1, kBill2});
    reload();
    EXPECT_EQ(merge(), 0);
    for (qint64 id : {kBill1, kQ1, kQ2, kBill2, kQ3}) EXPECT_TRUE(exists(id)) << id;
}

class ChapterSort : public RowOrder {
protected:
    void SetUp() override {
        RowOrder::SetUp();
        if (HasFatalFailure()) return;
        auto regiondb = std::make_unique<db::Database>();
        regiondb->open(test::dataBuild() + QStringLiteral("/gdsd.sys"), db::OpenMode::ReadOnly);
        common::setsystemdb(std::move(regiondb));
    }
    void TearDown() override {
        common::closesystemdb();
        RowOrder::TearDown();
    }
    bool sort(ui::Answer a = ui::Answer::Yes) {
        test::prompts().answer(a);
        return sheet::sortbychapter(*s);
    }
    QList<qint64> divisions() {
        QList<qint64> ids;
        for (db::Recordset r = d().query(QStringLiteral("SELECT id FROM tjb WHERE lb = '分部' AND bg = 1 AND glid = 3 "
                                                        "ORDER BY syid"));
             !r.eof(); r.moveNext())
            ids << r.field(0).toLongLong();
        return ids;
    }
    QString text(qint64 id, const char* field) {
        return d().scalar(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(QLatin1String(field)), {id}).toString();
    }
};

TEST_F(ChapterSort, DivisionsAreMadeAgainFromTheBillCodes) {
    // A bill coded with a letter, under the empty division, and a note
    // between the two bills of the first division.
    row(9, 1, 2, kDivC, 9, QStringLiteral("清单"), QStringLiteral("砖基础"), 1);
    d().execute(QStringLiteral("UPDATE tjb SET debh = 'B010401001' WHERE id = 9"));
    row(10, 1, 2, kDivA, 5, QStringLiteral("注解"), QStringLiteral("说明"));
    row(11, 1, 2, kDivA, 5, QStringLiteral("子目"), QString());  // an empty quota row
    d().execute(QStringLiteral("UPDATE tjb SET deh = NULL WHERE id = 11"));
    reload();
    const double top = hj(kTop);

    ASSERT_TRUE(sort());
    EXPECT_EQ(test::prompts().texts(), QStringList{sheet::kSortQuestion});
    EXPECT_EQ(test::prompts().shown().at(0).style, ui::Style::QuestionInformation);
    EXPECT_FALSE(exists(kDivA));
    EXPECT_FALSE(exists(kDivC));
    EXPECT_FALSE(exists(11));
    const QList<qint64> made = divisions();
    ASSERT_EQ(made.size(), 2);
    // 010101003 and 010103001 share chapter 0101; B010401001 is 010401.
    const struct {
        const char* key;
        const char* name;
        const char* zj;
    } want[] = {{"0101", "土石方工程", "1"}, {"010401", "砖砌体", "2"}};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(want[k].key);
        EXPECT_EQ(text(made[k], "debh"), QString::fromLatin1(want[k].key));
        EXPECT_EQ(text(made[k], "mc"), QString::fromUtf8(want[k].name));
        EXPECT_EQ(text(made[k], "zj"), QString::fromLatin1(want[k].zj));
        // Their old parent went: under the 工程 row, one level below it.
        EXPECT_EQ(parentof(made[k]), kTop);
        EXPECT_EQ(levelof(made[k]), 1);
        EXPECT_EQ(num(made[k], "gcl"), 1);
    }
    EXPECT_EQ(parentof(kBill1), made[0]);
    EXPECT_EQ(parentof(kBill2), made[0]);
    EXPECT_EQ(parentof(9), made[1]);
    EXPECT_EQ(text(kBill2, "zj"), QStringLiteral("1"));
    EXPECT_EQ(text(9, "zj"), QStringLiteral("2"));
    EXPECT_EQ(levelof(kBill1), 2);
    EXPECT_EQ(levelof(kQ1), 3);
    // The note follows the new division of the bill before it.
    EXPECT_EQ(parentof(10), made[0]);
    EXPECT_EQ(levelof(10), 2);
    // Laid out again and rolled up: the total is unchanged.
    EXPECT_EQ(gridrow(1, kDivA), -1);
    EXPECT_GE(gridrow(1, made[1]), 0);
    EXPECT_MONEY_EQ(hj(kTop), top);
    EXPECT_MONEY_EQ(hj(made[0]), childsum(made[0]));
}

TEST_F(ChapterSort, NoOrNoBillsLeavesTheSheetAlone) {
    EXPECT_FALSE(sort(ui::Answer::No));
    EXPECT_TRUE(exists(kDivA));
    // Without bills nothing is asked: it says there is nothing to sort.
    d().execute(QStringLiteral("DELETE FROM tjb WHERE lb = '清单'"));
    test::prompts().clear();
    EXPECT_FALSE(sheet::sortbychapter(*s));
    EXPECT_EQ(test::prompts().texts(), QStringList{sheet::kNoBillsToSort});
    EXPECT_TRUE(exists(kDivA));
    EXPECT_TRUE(exists(kDivC));
}

// With 单项 rows a chapter gets one division per 单项.
TEST_F(ChapterSort, TwoUnitsGetADivisionEachForOneChapter) {
    d().execute(QStringLiteral("UPDATE tjb SET lb = '单项' WHERE id IN (?, ?)"), {kDivA, kDivC});
    row(9, 1, 2, kDivC, 9, QStringLiteral("清单"), QStringLiteral("挖基坑土方"), 1);
    d().execute(QStringLiteral("UPDATE tjb SET debh = '010101004' WHERE id = 9"));
    reload();
    ASSERT_TRUE(sheet::savesheetorder(*s, 1));
    ASSERT_TRUE(sort());
    const QList<qint64> made = divisions();
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(parentof(made[0]), kDivA);
    EXPECT_EQ(parentof(made[1]), kDivC);
    EXPECT_EQ(parentof(kBill1), made[0]);
    EXPECT_EQ(parentof(9), made[1]);
    EXPECT_EQ(text(made[1], "debh"), QStringLiteral("0101"));
}

// Every chapter of the shipped bill library has its name in the region file.
TEST_F(ChapterSort, TheDemoRegionNamesEveryChapterOfTheDemoBills) {
    db::Database bills;
    bills.open(test::dataBuild() + QStringLiteral("/定额文件/演示工程量清单.qdk"), db::OpenMode::ReadOnly);
    int seen = 0;
    for (db::Recordset r = bills.query(QStringLiteral("SELECT bh FROM qdxm")); !r.eof(); r.moveNext(), ++seen) {
        const QString key = sheet::chapterkey(r.text(QStringLiteral("bh")));
        EXPECT_FALSE(common::systemdb()
                         ->scalar(QStringLiteral("SELECT mc FROM dqmc WHERE syid = ?"), {key})
                         .toString()
                         .isEmpty())
            << key.toStdString();
    }
    EXPECT_GT(seen, 0);
}

TEST(ChapterKey, DigitsTakeFourLettersTakeTheNextSix) {
    EXPECT_EQ(sheet::chapterkey(QStringLiteral("010101003")), QStringLiteral("0101"));
    EXPECT_EQ(sheet::chapterkey(QStringLiteral("B010401001")), QStringLiteral("010401"));
    EXPECT_EQ(sheet::chapterkey(QString()), QString());
}

}  // namespace
