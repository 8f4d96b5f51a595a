// Undo of cell edits: the rings per grid kind, the question, what a restore
// stores, and entries whose row or window has gone.
#include "rows_fixture.h"
#include "sheet/after_edit.h"
#include "sheet/row_order.h"
#include "sheet/undo_edit.h"

using namespace gj;

namespace {

// Each test types into cells through type(), which runs the same afteredit step as a user's edit,
// and then takes edits back through undo(). The last argument of undoedit picks the action: 2 asks
// and restores the newest entry, 3 only reports whether the session has an entry to undo.
class UndoEdit : public test::RowsFixture {
protected:
    // forgetundoentries needs a live session, so it runs before the base TearDown resets s. s is
    // already null when a test has closed the window itself.
    void TearDown() override {
        if (s) sheet::forgetundoentries(*s);
        RowsFixture::TearDown();
    }
    // Types `text` into a cell of sheet 1 as the user would.
    void type(qint64 id, int col, const QString& text) {
        grid::GridData& grid = g(1);
        const int r = gridrow(1, id);
        grid.setCurrentCell(r, col);
        // The old text has to be taken before setText overwrites the cell, since it is what a
        // later undo puts back.
        s->editoldtext = grid.text(r, col);
        grid.setText(r, col, text);
        ASSERT_TRUE(sheet::afteredit(*s, 1, r, col));
    }
    bool undo(ui::Answer a = ui::Answer::Yes) {
        test::prompts().answer(a);
        return sheet::undoedit(*s, 1, 2);
    }
    QString field(qint64 id, const char* f) {
        return d().scalar(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(QLatin1String(f)), {id}).toString();
    }
};

TEST_F(UndoEdit, TheTwelfthEditDropsTheFirstAndElevenUndosGoBackToIt) {
    EXPECT_FALSE(sheet::undoedit(*s, 1, 3));
    // Twelve edits give the entries Q1 to n1, n1 to n2, and so on up to n11 to n12. The ring holds
    // eleven, so the twelfth edit pushes out Q1 to n1, and n1 is the oldest name that can still be
    // reached.
    for (int k = 1; k <= 12; ++k) type(kQ1, 4, QStringLiteral("n%1").arg(k));
    EXPECT_TRUE(sheet::undoedit(*s, 1, 3));
    for (int k = 12; k >= 2; --k) {
        SCOPED_TRACE(k);
        test::prompts().clear();
        EXPECT_TRUE(undo());
        const QString back = QStringLiteral("n%1").arg(k - 1);
        EXPECT_EQ(test::prompts().texts(), QStringList{sheet::undoquestion(QStringLiteral("n%1").arg(k), back)});
        EXPECT_EQ(field(kQ1, "mc"), back);
        EXPECT_EQ(g(1).text(gridrow(1, kQ1), 4), back);
    }
    // The first edit was dropped: the ring is empty, the name stays.
    EXPECT_FALSE(sheet::undoedit(*s, 1, 3));
    test::prompts().clear();
    EXPECT_FALSE(sheet::undoedit(*s, 1, 2));
    EXPECT_TRUE(test::prompts().texts().isEmpty());
    EXPECT_EQ(field(kQ1, "mc"), QStringLiteral("n1"));
}

TEST_F(UndoEdit, DecliningLosesTheEntryAndTheRestoreRecordsNone) {
    type(kQ1, 4, QStringLiteral("a"));
    type(kQ1, 4, QStringLiteral("b"));
    // Answering No still uses up the entry a to b. The next undo therefore takes the entry Q1 to a
    // and writes Q1 straight over b.
    EXPECT_FALSE(undo(ui::Answer::No));
    EXPECT_EQ(field(kQ1, "mc"), QStringLiteral("b"));
    EXPECT_TRUE(undo());
    EXPECT_EQ(field(kQ1, "mc"), QStringLiteral("Q1"));
    // Had the restore recorded itself as an edit, an entry would be waiting here.
    EXPECT_FALSE(sheet::undoedit(*s, 1, 3));
}

TEST_F(UndoEdit, AQuantityFormulaComesBackWithItsQuantityAndTheTotals) {
    type(kQ1, 7, QStringLiteral("2*2"));
    const double bill = hj(kBill1);
    type(kQ1, 7, QStringLiteral("3"));
    EXPECT_EQ(num(kQ1, "gcl"), 3);
    EXPECT_TRUE(undo());
    EXPECT_EQ(field(kQ1, "jsgs"), QStringLiteral("2*2"));
    EXPECT_EQ(num(kQ1, "gcl"), 4);
    EXPECT_EQ(g(1).text(gridrow(1, kQ1), 8), QStringLiteral("4"));
    // With a quantity of 4, a rounding error of up to 0.005 in dj can shift the total by 0.02.
    EXPECT_NEAR(hj(kQ1), 4 * num(kQ1, "dj"), 4 * 0.005);  // dj is rounded
    EXPECT_MONEY_EQ(hj(kBill1), bill);
    EXPECT_MONEY_EQ(hj(kTop), childsum(kTop));
}

TEST_F(UndoEdit, AQuantityComesBackInTheItemsUnit) {
    d().execute(QStringLiteral("UPDATE tjb SET dw = '100m3' WHERE id = ?"), {kQ1});
    sheet::settjb(*s, 1);
    const double before = num(kQ1, "gcl");
    const double top = hj(kTop);
    type(kQ1, 8, QStringLiteral("250"));  // typed in m3
    EXPECT_NEAR(num(kQ1, "gcl"), 2.5, 1e-9);
    EXPECT_TRUE(undo());
    // 250 typed in m3 is 250 / 100 = 2.5 units of 100m3. The undo must put the earlier 1 back
    // undivided; treating it as typed m3 would store 0.01.
    EXPECT_NEAR(num(kQ1, "gcl"), before, 1e-9);
    EXPECT_MONEY_EQ(hj(kTop), top);
}

// The entry names its row by id: after a move it lands on the same row.
TEST_F(UndoEdit, AnEntryFollowsItsRowAndAGoneRowIsTold) {
    type(kQ2, 4, QStringLiteral("改名"));
    cursor(kQ2);
    sheet::moverows(*s, 1);
    // The two rows have changed places, so Q1 now stands where Q2 was edited; an entry kept by row
    // number would rename Q1.
    ASSERT_EQ(gridrow(1, kQ2), gridrow(1, kBill1) + 1);
    EXPECT_TRUE(undo());
    EXPECT_EQ(field(kQ2, "mc"), QStringLiteral("Q2"));
    EXPECT_EQ(field(kQ1, "mc"), QStringLiteral("Q1"));

    type(kQ3, 4, QStringLiteral("改名"));
    // Only the grid row goes; the tjb row stays. The undo then has no row to restore into, gives
    // the message instead of the question and uses up the entry.
    g(1).removeRows(gridrow(1, kQ3));
    test::prompts().clear();
    EXPECT_FALSE(sheet::undoedit(*s, 1, 2));
    EXPECT_EQ(test::prompts().texts(), QStringList{sheet::kUndoRowGone});
    EXPECT_FALSE(sheet::undoedit(*s, 1, 3));
}

TEST_F(UndoEdit, AnotherWindowsEntryIsDroppedAndAClosedWindowLeavesNone) {
    type(kQ1, 4, QStringLiteral("a"));
    {
        // The entries are shared between sessions: an undo asked for by another one meets the
        // entry of s, drops it without a question and restores nothing.
        project::ProjectSession other(1);
        test::prompts().clear();
        EXPECT_FALSE(sheet::undoedit(other, 1, 2));
        EXPECT_TRUE(test::prompts().texts().isEmpty());
    }
    EXPECT_FALSE(sheet::undoedit(*s, 1, 3));
    EXPECT_EQ(field(kQ1, "mc"), QStringLiteral("a"));

    type(kQ1, 4, QStringLiteral("b"));
    s.reset();  // the window closes
    // Built with 0 like the fixture's own session, so an entry left behind could pass for one of
    // its own.
    project::ProjectSession next(0);
    EXPECT_FALSE(sheet::undoedit(next, 1, 3));
}

// The tool's state speaks of the window's own edits: another window's edit
// leaves it off; with the library list current the sheet's edits count.
TEST_F(UndoEdit, TheToolIsOnOnlyForTheWindowsOwnEdits) {
    type(kQ1, 4, QStringLiteral("a"));
    s->curgrid = 1;
    s->cursheet = 1;
    EXPECT_TRUE(sheet::canundo(*s));
    {
        project::ProjectSession other(1);
        other.curgrid = 1;
        other.cursheet = 1;
        EXPECT_FALSE(sheet::canundo(other));
        // Unlike an undo with 2, this query must leave the entry alone: canundo for s is still
        // true further down.
        EXPECT_FALSE(sheet::undoedit(other, 1, 3));
    }
    s->curgrid = 2;  // a pick in the library list
    EXPECT_EQ(sheet::undogrid(*s), 1);
    EXPECT_TRUE(sheet::canundo(*s));
    s->curgrid = 13;
    EXPECT_FALSE(sheet::canundo(*s));
}

TEST_F(UndoEdit, GridsWithoutRingRecordNothing) {
    for (int grid : {19, 12, 0}) {
        g(grid).setColCount(3);
        g(grid).setRowCount(3);
        g(grid).setFixedRows(1);
        g(grid).setText(1, 2, QStringLiteral("5"));
        g(grid).setCurrentCell(1, 1);
        sheet::undoedit(*s, grid, 0);
        EXPECT_FALSE(sheet::undoedit(*s, grid, 3)) << grid;
    }
}

// Grid 9 (quantity lines): the old formula is stored again by key.
TEST_F(UndoEdit, ASideGridCellIsStoredAgainByItsKey) {
    grid::GridData& lines = g(9);
    lines.setColCount(4);
    lines.setRowCount(2);
    lines.setFixedRows(1);
    const QStringList names = {QStringLiteral("th"), QStringLiteral("gs"), QStringLiteral("note"),
                               QStringLiteral("stid")};
    for (int c = 0; c < 4; ++c) lines.setText(0, c, names[c]);
    // The stid in the last column ties the grid line to its gcl record. The fixture gave Q1 a
    // single line with the formula 1, which is the text the undo has to bring back.
    const QString stid = d().scalar(QStringLiteral("SELECT stid FROM gcl WHERE id = ?"), {kQ1}).toString();
    lines.setText(1, 1, QStringLiteral("1"));
    lines.setText(1, 3, stid);
    lines.setCurrentCell(1, 1);
    s->editoldtext = QStringLiteral("1");
    lines.setText(1, 1, QStringLiteral("7+1"));
    sheet::afteredit(*s, 9, 1, 1);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT gs FROM gcl WHERE stid = ?"), {stid}).toString(),
              QStringLiteral("7+1"));
    test::prompts().answer(ui::Answer::Yes);
    EXPECT_TRUE(sheet::undoedit(*s, 9, 2));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT gs FROM gcl WHERE stid = ?"), {stid}).toString(), QStringLiteral("1"));
    EXPECT_EQ(lines.text(1, 1), QStringLiteral("1"));
    EXPECT_FALSE(sheet::undoedit(*s, 9, 3));
}

}  // namespace
