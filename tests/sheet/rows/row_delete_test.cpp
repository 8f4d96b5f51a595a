// Deleting rows from the item sheets and the fee grids, emptying a row, and
// repairing rows whose parent is gone.
#include "platform/common/shared_procedures.h"
#include "support/failing_writes.h"
#include "rows_fixture.h"
#include "sheet/row_delete.h"

using namespace gj;
using sheet::deleterows;

namespace {

class RowDelete : public test::RowsFixture {};

TEST_F(RowDelete, AnItemGoesWithItsDetailsAndTheTotalsAboveItFollow) {
    const double q1 = hj(kQ1), top = hj(kTop), div = hj(kDivA);
    ASSERT_GT(q1, 0);
    cursor(kQ1);
    const int r = gridrow(1, kQ1);
    test::prompts().answer(ui::Answer::Yes);
    const sheet::RowsDeleted out = deleterows(*s, 1, 1);
    EXPECT_EQ(test::prompts().texts(), QStringList{sheet::deleterowquestion("Q1", "子目")});
    EXPECT_EQ(test::prompts().shown().at(0).style, ui::Style::QuestionExclamation);
    EXPECT_EQ(out.rows, 1);
    EXPECT_FALSE(exists(kQ1));
    EXPECT_EQ(details(kQ1), 0);
    EXPECT_EQ(shown(), (QList<qint64>{kTop, kDivA, kBill1, kQ2, kBill2, kQ3, kDivC}));
    // Every row above it lost exactly its amount.
    EXPECT_MONEY_EQ(hj(kBill1), childsum(kBill1));
    EXPECT_MONEY_EQ(hj(kDivA), div - q1);
    EXPECT_MONEY_EQ(hj(kTop), top - q1);
    // The cursor row now holds another row: the cursor goes to the row above.
    EXPECT_EQ(g(1).currentRow(), r - 1);
    EXPECT_EQ(s->currowid, kBill1);
    EXPECT_EQ(s->sheetchanged, -1);
    EXPECT_TRUE(s->recalcflags[0]);
}

// The answers to the first question, on a row with and without children.
TEST_F(RowDelete, TheFirstAnswerDecidesTheRange) {
    struct Case {
        qint64 at;
        ui::Answer answer;
        QList<qint64> gone;
        qint64 cursorafter;
    };
    const QList<Case> cases = {
        {kBill1, ui::Answer::Yes, {kQ1, kQ2}, kBill1},          // only what is below it
        {kBill1, ui::Answer::No, {kBill1, kQ1, kQ2}, kDivA},    // the bill with its items
        {kBill1, ui::Answer::Cancel, {}, kBill1},
        {kQ3, ui::Answer::No, {}, kQ3},
        {kTop, ui::Answer::No, {kDivA, kBill1, kQ1, kQ2, kBill2, kQ3, kDivC}, kTop},  // No on the top row: Yes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        TearDown();
        SetUp();
        const double total = hj(kTop);
        double goneamount = 0;
        for (qint64 id : c.gone)
            if (num(id, "lbid") == 3) goneamount += hj(id);
        cursor(c.at);
        test::prompts().clear();
        test::prompts().answer(c.answer);
        // Q2 is linked from sheet 10: keep the linked row.
        if (c.gone.contains(kQ2)) test::prompts().answer(ui::Answer::No);
        deleterows(*s, 1, 1);
        EXPECT_EQ(test::prompts().pendingAnswers(), 0);
        for (qint64 id : c.gone) EXPECT_FALSE(exists(id)) << id;
        EXPECT_EQ(shown().size(), 8 - c.gone.size());
        if (!c.gone.isEmpty()) {
            EXPECT_EQ(s->currowid, c.cursorafter);
        }
        EXPECT_MONEY_EQ(hj(kTop), total - goneamount);
        if (exists(kBill1)) {
            EXPECT_MONEY_EQ(hj(kBill1), childsum(kBill1));
        }
    }
}

TEST_F(RowDelete, TheTopRowAloneIsNeverDeleted) {
    // A sheet whose top row has no children.
    d().execute(QStringLiteral("DELETE FROM tjb WHERE bg = 1 AND id <> ?"), {kTop});
    sheet::settjb(*s, 1);
    cursor(kTop);
    deleterows(*s, 1, 1);
    EXPECT_EQ(test::prompts().texts(), QStringList{sheet::kCannotDeleteRow});
    EXPECT_TRUE(exists(kTop));
    EXPECT_EQ(shown(), QList<qint64>{kTop});
}

TEST_F(RowDelete, TheRangeRunsToTheEndOfTheSelectionsSubtree) {
    // From Q2 to the second bill: the bill's item goes too.
    cursor(kQ2, 1, kBill2);
    test::prompts().answer(ui::Answer::Yes);  // Q2 itself
    test::prompts().answer(ui::Answer::No);   // Q2 is linked from sheet 10: keep the linked row
    deleterows(*s, 1, 1);
    EXPECT_EQ(shown(), (QList<qint64>{kTop, kDivA, kBill1, kQ1, kDivC}));
    EXPECT_TRUE(exists(kLinked));
    EXPECT_MONEY_EQ(hj(kDivA), hj(kBill1));
    EXPECT_MONEY_EQ(hj(kTop), childsum(kTop));

    // A selection ending above the cursor row deletes nothing.
    TearDown();
    SetUp();
    test::prompts().clear();
    cursor(kQ3, 1, kBill1);
    test::prompts().answer(ui::Answer::Yes);
    deleterows(*s, 1, 1);
    EXPECT_EQ(shown().size(), 8);
}

TEST_F(RowDelete, LinkedRowsAreAskedForOnceAndGoFromTheirSheetOnYes) {
    // Q1 is linked too; the question comes once for the whole deletion.
    d().execute(QStringLiteral("UPDATE tjb SET tz = ? WHERE id = ?"), {QString::number(kQ1), kDiv10});
    const double top10 = hj(kTop10), linked = hj(kLinked);
    for (ui::Answer a : {ui::Answer::Yes, ui::Answer::No}) {
        TearDown();
        SetUp();
        d().execute(QStringLiteral("UPDATE tjb SET tz = ? WHERE id = ?"), {QString::number(kQ1), kDiv10});
        test::prompts().clear();
        cursor(kBill1);
        test::prompts().answer(ui::Answer::No);  // the bill with its items
        test::prompts().answer(a);
        deleterows(*s, 1, 1);
        EXPECT_EQ(test::prompts().texts().count(sheet::kLinkedRowsQuestion), 1);
        EXPECT_EQ(test::prompts().pendingAnswers(), 0);
        if (a == ui::Answer::Yes) {
            // The linked item and the heading linked to Q1 leave sheet 10 and tjb;
            // sheet 10's total loses the item.
            EXPECT_FALSE(exists(kLinked));
            EXPECT_FALSE(exists(kDiv10));
            EXPECT_EQ(shown(10), QList<qint64>{kTop10});
            EXPECT_MONEY_EQ(hj(kTop10), top10 - linked);
        } else {
            EXPECT_TRUE(exists(kLinked));
            EXPECT_EQ(shown(10), (QList<qint64>{kTop10, kDiv10, kLinked}));
        }
    }
}

TEST_F(RowDelete, NoToTheUnitRowQuestionKeepsItAndTheRowsAboveIt) {
    // Two 单项 rows under the top row; the second has a code.
    row(30, 1, 1, kTop, 9, QStringLiteral("单项"), QStringLiteral("单项甲"));
    row(31, 1, 1, kTop, 10, QStringLiteral("单项"), QStringLiteral("单项乙"));
    row(32, 1, 2, 31, 11, QStringLiteral("分部"), QStringLiteral("乙的分部"));
    d().execute(QStringLiteral("UPDATE tjb SET deh = '' WHERE id = 30"));
    d().execute(QStringLiteral("UPDATE tjb SET deh = '02' WHERE id = 31"));
    sheet::settjb(*s, 1);
    cursor(kDivC, 1, 31);
    test::prompts().answer(ui::Answer::Yes);  // delete 砌筑工程 …
    test::prompts().answer(ui::Answer::No);   // … but not the unit row
    deleterows(*s, 1, 1);
    EXPECT_EQ(test::prompts().lasttext(), sheet::kUnitRowQuestion);
    // The rows below it in the range were marked before and still go.
    EXPECT_FALSE(exists(32));
    EXPECT_TRUE(exists(31));
    EXPECT_TRUE(exists(30));
    EXPECT_TRUE(exists(kDivC));
}

TEST_F(RowDelete, AFailureChangesNothingAndSaysSo) {
    const QList<qint64> before = shown();
    const double top = hj(kTop);
    gj::test::runtriggers(d());
    d().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON tjb BEGIN SELECT raise(ABORT, 'locked'); END"));
    cursor(kBill1);
    test::prompts().answer(ui::Answer::No);
    test::prompts().answer(ui::Answer::No);  // keep the linked row
    const sheet::RowsDeleted out = deleterows(*s, 1, 1);
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(test::prompts().lasttext().startsWith(QStringLiteral("删除未能完成，数据未作修改")));
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(details(kQ1), 4);
    EXPECT_MONEY_EQ(hj(kTop), top);
    EXPECT_GT(hj(kQ1), 0);
}

TEST_F(RowDelete, ADeletedRowsIdIsNeverGivenAgain) {
    const qint64 next = common::nexttjbid(d());
    // The row with the highest id goes.
    cursor(kLinked, 10);
    s->cursheet = 10;
    test::prompts().answer(ui::Answer::Yes);
    deleterows(*s, 1, 10);
    ASSERT_FALSE(exists(kLinked));
    EXPECT_EQ(common::nexttjbid(d()), next);
}

TEST_F(RowDelete, EmptyingARowClearsItsAmountsByNameAndEveryDetail) {
    d().execute(QStringLiteral("UPDATE tjb SET delb = 2, check1 = -1, f3 = 7 WHERE id = ?"), {kBill1});
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, shl) VALUES (?, 'x', 1)"), {kBill1});
    sheet::deleterow(d(), QStringLiteral("-1"), kBill1, QStringLiteral("清单"));
    EXPECT_TRUE(exists(kBill1));
    EXPECT_EQ(details(kBill1), 0);  // features and resources alike
    for (const char* f : {"hj", "dj", "rgf", "gcl", "f3"}) EXPECT_EQ(num(kBill1, f), 0) << f;
    // Kind, parent, level and tick flags are no amounts.
    EXPECT_EQ(num(kBill1, "delb"), 2);
    EXPECT_EQ(num(kBill1, "check1"), -1);
    EXPECT_EQ(num(kBill1, "dwxs"), kDivA);
    EXPECT_EQ(num(kBill1, "lbid"), 2);
}

TEST_F(RowDelete, RepairDeletesOrphansPassAfterPass) {
    // A clean project.
    sheet::delenotjb(*s, 1);
    EXPECT_EQ(test::prompts().texts(), QStringList{sheet::kLinksFine});
    // A chain under a missing parent, in another unit, and a top row.
    test::prompts().clear();
    row(40, 1, 1, 999, 1, QStringLiteral("分部"), QStringLiteral("孤立"), 0, 0, {}, 4);
    row(41, 1, 2, 40, 2, QStringLiteral("子目"), QStringLiteral("孤立的子目"), 0, 0, {}, 4);
    row(42, 1, 3, 41, 3, QStringLiteral("主材"), QStringLiteral("更深"), 0, 0, {}, 4);
    row(43, 1, 0, 0, 1, QStringLiteral("工程"), QStringLiteral("另一个顶行"), 0, 0, {}, 4);
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid) VALUES (42, 'x')"));
    sheet::delenotjb(*s, 1);
    EXPECT_EQ(test::prompts().texts(), QStringList{sheet::kLinksRepaired});
    for (qint64 id : {40, 41, 42}) EXPECT_FALSE(exists(id)) << id;
    EXPECT_EQ(details(42), 0);
    EXPECT_TRUE(exists(43));
    EXPECT_EQ(shown().size(), 8);

    // Silent: no box, the count for the status band.
    test::prompts().clear();
    row(44, 1, 1, 998, 1, QStringLiteral("分部"), QStringLiteral("孤立"));
    const sheet::LinksRepaired quiet = sheet::delenotjb(*s, 0);
    EXPECT_TRUE(test::prompts().texts().isEmpty());
    EXPECT_EQ(quiet.rows, 1);
    EXPECT_TRUE(quiet.status.contains(QStringLiteral("1")));
}

TEST_F(RowDelete, GridsWithoutRowsOfTheirOwnDeleteNothing) {
    for (int grid : {2, 3, 4, 7}) {
        s->curgrid = grid;
        const sheet::RowsDeleted out = deleterows(*s, 1, grid);
        EXPECT_EQ(out.rows, 0);
    }
    EXPECT_TRUE(test::prompts().texts().isEmpty());
    EXPECT_EQ(shown().size(), 8);
}

}  // namespace
