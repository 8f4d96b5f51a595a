// The smaller events of the grids: copy and paste keys, Enter, Home, Esc
// and the arrows, the status sum and pop-up menu of the mouse, the jump of
// a double-click, the cell buttons and the cursor moves of a command.
#include <QObject>

#include "grid_events_fixture.h"
#include "platform/common/shared_procedures.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/price_services.h"
#include "sheet/forms/sheet_events.h"
#include "support/one_file.h"

namespace gj::test {
namespace {

// Answers the input box from a queue and records its prompts.
class ScriptedInput : public ui::InputAsker {
public:
    // Taken from the front, one for each question. An empty queue answers with an empty string,
    // the same as a user who enters nothing.
    QStringList answers;
    // Grows by three strings for each question, so a test clears it before it compares the whole
    // list.
    QStringList asked;  // prompt, title and default text
    QString input(const QString& prompt, const QString& title, const QString& def) override {
        asked << prompt << title << def;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

class GridKeys : public GridEventsFixture {
protected:
    // Not owned: setInputAsker() takes the object over, and the pointer must not be used after
    // TearDown replaces the asker.
    ScriptedInput* input = nullptr;

    void SetUp() override {
        GridEventsFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that method only, so without this test
        // the setup would go on with a half-built session.
        if (HasFatalFailure()) return;
        auto asker = std::make_unique<ScriptedInput>();
        input = asker.get();
        ui::setInputAsker(std::move(asker));
    }
    void TearDown() override {
        // The asker and the chooser are global, so they are taken out here lest a later test get
        // scripted answers.
        ui::setInputAsker(nullptr);
        common::setFileChooser(nullptr);
        GridEventsFixture::TearDown();
    }
    // Passes the key straight to the sheet's handler. clip stands in for the clipboard text, so
    // the tests do not depend on the clipboard of the system.
    sheet::GridEventResult key(int n, int k, bool ctrl = false, const QString& clip = {}) {
        return sheet::keydown(*s, n, k, ctrl, clip);
    }
};

// The quota gets a labour resource first, so that a new quantity has something to be priced from.
// The total is compared within 9 * 0.005 = 0.045, because a unit price rounded to two decimals can
// be off by 0.005 and the quantity 9 multiplies that.
TEST_F(GridKeys, OnlyCtrlCopiesAndPastesAndAPastedQuantityIsRepricedAsIfTyped) {
    resource(kQuota, QStringLiteral("R1"), QStringLiteral("人工"), 1, 10, 1, QStringLiteral("工日"));
    const int r = gridrow(1, kQuota);
    moveto(1, r, 4);
    const sheet::GridEventResult plain = key(1, Qt::Key_C);
    EXPECT_FALSE(plain.clipboard.has_value());
    EXPECT_FALSE(plain.handled) << "a plain letter starts the cell editor";
    const sheet::GridEventResult copy = key(1, Qt::Key_C, true);
    EXPECT_EQ(copy.clipboard, std::optional<QString>(QStringLiteral("挖土")));

    // A plain V writes nothing into the project.
    const int q = colof(QStringLiteral("gcl"));
    moveto(1, r, q);
    key(1, Qt::Key_V, false, QStringLiteral("9"));
    EXPECT_EQ(number(kQuota, QStringLiteral("gcl")), 5);

    const double billbefore = number(kBill, QStringLiteral("hj"));
    // Empties the undo ring, so the entry found after the paste can only be the paste's own.
    sheet::forgetundoentries(*s);
    const sheet::GridEventResult paste = key(1, Qt::Key_V, true, QStringLiteral("9"));
    EXPECT_TRUE(paste.handled);
    // The after-edit put the paste on the undo ring.
    EXPECT_TRUE(sheet::undoedit(*s, 1, 3));
    // The quantity is still 9 after the undoedit() call above, so that call did not take the paste
    // back.
    EXPECT_EQ(number(kQuota, QStringLiteral("gcl")), 9);
    // Repriced from its resource and rolled up into the bill.
    EXPECT_GT(number(kQuota, QStringLiteral("dj")), 0);
    // (the unit price is rounded, the total is not taken from it)
    EXPECT_NEAR(number(kQuota, QStringLiteral("hj")), 9 * number(kQuota, QStringLiteral("dj")), 9 * 0.005);
    EXPECT_NE(number(kBill, QStringLiteral("hj")), billbefore);

    // A cell the row change left read-only takes no paste.
    moveto(1, gridrow(1, kBill), 9);
    // Confirms that the row change in moveto() locked this cell; otherwise an unchanged price
    // would not show that the lock stopped the paste.
    ASSERT_FALSE(g(1).isEditable());
    const double price = number(kBill, QStringLiteral("dj"));
    key(1, Qt::Key_V, true, QStringLiteral("77"));
    EXPECT_EQ(number(kBill, QStringLiteral("dj")), price);
}

TEST_F(GridKeys, EveryKeyOnTheSheetsRefreshesTheTabsAndClearsAList) {
    moveto(1, gridrow(1, kQuota), 5);
    // Set by hand after the move, so that there is a list for the key to clear.
    g(1).setComboList(QStringLiteral("a|b"));
    // The move may have recorded a refresh of its own; after clearing, a seletab entry must come
    // from the key.
    calls.clear();
    const sheet::GridEventResult r = key(1, Qt::Key_F2);
    EXPECT_TRUE(r.refreshtabs);
    EXPECT_TRUE(calls.contains(QStringLiteral("seletab")));
    EXPECT_TRUE(g(1).comboList().isEmpty());
    // The handler also keeps the text of the current cell as the old value for an edit that may
    // follow.
    EXPECT_EQ(s->editoldtext, g(1).text(gridrow(1, kQuota), 5));
}

TEST_F(GridKeys, EnterOnQuantityLinesWalksAndAddsALineElsewhereInsertsFromTheLibrary) {
    s->currowid = kQuota;
    // Two quantity lines, the second without a formula: that blank line decides whether Enter
    // moves on or adds a line.
    d().execute(QStringLiteral("INSERT INTO gcl (id, row, gs, gcl) VALUES (?, 1, '2*3', 6), (?, 2, '', 0)"),
                {kQuota, kQuota});
    sheet::GridEventResult r;
    {
        prices::showquantitylines(*s);
        grid::GridData& lines = g(9);
        ASSERT_EQ(lines.rowCount(), lines.fixedRows() + 2);
        const int first = lines.fixedRows();
        lines.setCurrentCell(first, 0);
        key(9, Qt::Key_Return);
        // From column 0, Enter goes to the formula in column 1 of the same line.
        EXPECT_EQ(lines.currentCol(), 1);
        // The last line has no formula: on to the next line.
        key(9, Qt::Key_Return);
        EXPECT_EQ(lines.currentRow(), first + 1);
        EXPECT_EQ(lines.currentCol(), 0);
        // Once the last line has one, Enter in a formula adds a line.
        d().execute(QStringLiteral("UPDATE gcl SET gs = '4' WHERE id = ? AND row = 2"), {kQuota});
        prices::showquantitylines(*s);
        lines.setCurrentCell(first, 1);
        // The cursor is on the first line, yet the new line is added at the end: it gets row 3 in
        // the table and the cursor lands on it, in column 0.
        r = key(9, Qt::Key_Return);
        EXPECT_TRUE(r.handled);
        EXPECT_EQ(d().scalar(QStringLiteral("SELECT MAX(row) FROM gcl WHERE id = ?"), {kQuota}).toInt(), 3);
        EXPECT_EQ(lines.rowCount(), first + 3);
        EXPECT_EQ(lines.currentRow(), first + 2);
        EXPECT_EQ(lines.currentCol(), 0);
    }
    // Enter on the library list puts its current quota into the sheet.
    openlibraries();
    // With this kind of list, the quota code is read from column 2 of grid 2, where A1-2 is placed
    // below.
    s->browserkind = 2;
    grid::GridData& list = side(2, 3, 4);
    list.setText(1, 2, QStringLiteral("A1-2"));
    list.setCurrentCell(1, 2);
    at(kQuota100);
    // Key_Enter is the key of the number pad; the quantity lines above were driven with
    // Key_Return, so both codes are covered.
    key(2, Qt::Key_Enter);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE debh = 'A1-2'")).toInt(), 1);
}

TEST_F(GridKeys, HomeOnTheFeeProgramSetsTheRowsCandidateRates) {
    d().execute(QStringLiteral("INSERT INTO zjb (glid, fy, row, mc, st) VALUES (3, '1', 1, '管理费', '35一类|30二类')"));
    const qint64 stid = d().lastInsertId();
    // With 8 columns, the rates stand in column 8 - 4 = 4 and the row's stid in the last one,
    // column 7. The handler needs that stid to store the new rates in the right zjb row.
    grid::GridData& program = side(6, 2, 8, 1);
    program.setText(0, 4, QStringLiteral("st"));  // the field of the rate candidates, 4 from the right
    program.setText(1, 4, QStringLiteral("35一类|30二类"));
    program.setText(1, 7, QString::number(stid));
    program.setCurrentCell(1, 2);

    // The cases build on each other and must keep their order: the first stores 40一类|35二类, the
    // second finds those rates and keeps them after No, the third clears them after Yes.
    struct Case {
        const char* answer;
        ui::Answer cleared;  // the answer to the clearing question, when asked
        bool asked;
        const char* stored;
    } cases[] = {
        {"40一类|35二类", ui::Answer::Yes, false, "40一类|35二类"},
        {"", ui::Answer::No, true, "40一类|35二类"},  // No keeps the old rates
        {"", ui::Answer::Yes, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        input->answers = {QString::fromUtf8(c.answer)};
        input->asked.clear();
        prompts().clear();
        // An answer is queued only where the clearing question is expected, so none is left over
        // in the first case.
        if (c.asked) prompts().answer(c.cleared);
        // Read before the key, because the input box must offer the text the cell had at that
        // moment as its default.
        const QString before = program.text(1, 4);
        const sheet::GridEventResult r = key(6, Qt::Key_Home);
        EXPECT_TRUE(r.handled);
        EXPECT_EQ(input->asked, (QStringList{QStringLiteral("设置当前行费率,费率用|分开,例:35一类|30二类"),
                                             QStringLiteral("设置费率"), before}));
        EXPECT_EQ(prompts().texts().contains(QStringLiteral("你要取消当前费率设置吗？")), c.asked);
        EXPECT_EQ(d().scalar(QStringLiteral("SELECT st FROM zjb WHERE stid = ?"), {stid}).toString(),
                  QString::fromUtf8(c.stored));
    }
}

TEST_F(GridKeys, EscArrowsAndTheMouse) {
    side(2, 3, 4);
    // Only the library list, grid 2, sends the focus back to its tree; Esc on sheet 1 does not.
    EXPECT_TRUE(key(2, Qt::Key_Escape).focuslibrarytree);
    EXPECT_FALSE(key(1, Qt::Key_Escape).focuslibrarytree);

    // Up and Down keep the row the cursor leaves.
    moveto(1, gridrow(1, kQuota), 4);
    // A value that is no row id here, so kQuota afterwards must have been written by the key. The
    // handler runs before the cursor moves, hence it keeps the row being left.
    s->currowid = 0;
    key(1, Qt::Key_Down);
    EXPECT_EQ(s->currowid, kQuota);

    // The right button opens the menu on the sheets and the fee grids, and
    // on the earthwork page.
    EXPECT_TRUE(sheet::mouseup(*s, 1, Qt::RightButton).popupmenu);
    EXPECT_TRUE(sheet::mouseup(*s, 13, Qt::RightButton).popupmenu);
    // Grid 0 serves several pages, and auxtable tells which one is shown: the same right click
    // gives no menu until the earthwork table is named there.
    side(0, 3, 4);
    EXPECT_FALSE(sheet::mouseup(*s, 0, Qt::RightButton).popupmenu);
    s->auxtable = QStringLiteral("tbl土方计算");
    EXPECT_TRUE(sheet::mouseup(*s, 0, Qt::RightButton).popupmenu);

    // Any other button: rows, the cell and the sum of the selection.
    grid::GridData& sheet = g(1);
    const int r = gridrow(1, kQuota), q = colof(QStringLiteral("gcl"));
    sheet.setCurrentCell(r, q);
    // With a single cell selected, the sum is that cell's own quantity, 5. The row and column in
    // the text are those of the cursor.
    sheet::GridEventResult one = sheet::mouseup(*s, 1, Qt::LeftButton);
    // The rows counted are those below the two heading rows.
    EXPECT_EQ(one.status, QStringLiteral("共%1行,%2行,%3列,合计:5").arg(sheet.rowCount() - 2).arg(r).arg(q));
    // Extends the selection to the second quota, so the sum becomes 5 + 5 = 10.
    sheet.setSelectionEnd(gridrow(1, kQuota100), q);
    sheet::GridEventResult two = sheet::mouseup(*s, 1, Qt::LeftButton);
    EXPECT_TRUE(two.status->endsWith(QStringLiteral("合计:10")));
    EXPECT_FALSE(two.popupmenu);
}

TEST_F(GridKeys, ADoubleClickOnAMaterialUseJumpsToTheItemAndItsComposition) {
    s->gridevents.materialuses = true;
    grid::GridData& uses = side(15, 3, 4);
    // The use is matched to the sheet by the text of column 2, so this line carries the very code
    // of the second quota, while NOWHERE below matches no row.
    uses.setText(1, 1, g(1).text(gridrow(1, kQuota100), 2));
    uses.setText(2, 1, QStringLiteral("NOWHERE"));
    grid::GridData& summary = side(12, 2, 4);
    summary.setText(1, 1, QStringLiteral("C0001"));
    // The material to find in the composition is taken from the current row of the summary, grid
    // 12, not from the list that was clicked.
    summary.setCurrentCell(1, 1);
    const sheet::GridEventResult r = sheet::doubleclick(*s, 15, 1, 1);
    EXPECT_EQ(r.uppertab, 1);
    EXPECT_EQ(r.lowertab, 3);
    EXPECT_EQ(r.compositionmaterial, std::optional<QString>(QStringLiteral("C0001")));
    EXPECT_EQ(g(1).currentRow(), gridrow(1, kQuota100));
    EXPECT_EQ(g(1).currentCol(), 0);
    grid::GridData& comp = side(4, 4, 4);
    comp.setText(2, 0, QStringLiteral("C0001"));
    // The jump only reports the material. Its line is selected in a separate call, which needs the
    // lines to be in grid 4 already and puts the cursor in column 1 of the matching one.
    sheet::selectcompositionline(*s, QStringLiteral("C0001"));
    EXPECT_EQ(comp.currentRow(), 2);
    EXPECT_EQ(comp.currentCol(), 1);

    // A code in neither sheet changes nothing.
    const sheet::GridEventResult none = sheet::doubleclick(*s, 15, 2, 1);
    // -1 means that the upper tab stays as it is.
    EXPECT_EQ(none.uppertab, -1);
    EXPECT_EQ(g(1).currentRow(), gridrow(1, kQuota100));

    // A double-click on the library list puts its current quota into the sheet.
    openlibraries();
    s->browserkind = 2;
    grid::GridData& list = side(2, 3, 4);
    list.setText(1, 2, QStringLiteral("A1-3"));
    list.setCurrentCell(1, 2);
    at(kQuota100);
    sheet::doubleclick(*s, 2, 1, 1);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE debh = 'A1-3'")).toInt(), 1);
}

TEST_F(GridKeys, CellButtonsOpenTheirDialogs) {
    grid::GridData& info = side(0, 3, 5);
    // The code in column 1 decides: DJJS in row 1 opens the price formula, while row 2, left
    // blank, opens nothing from the same column.
    info.setText(1, 1, QStringLiteral("DJJS"));
    EXPECT_EQ(sheet::cellbutton(*s, 0, 1, 3).dialog, sheet::GridDialog::MaterialPriceFormula);
    EXPECT_EQ(sheet::cellbutton(*s, 0, 2, 3).dialog, sheet::GridDialog::None);
    side(4, 3, 5);
    EXPECT_EQ(sheet::cellbutton(*s, 4, 1, 0).dialog, sheet::GridDialog::ReplaceResource);

    // Both fee grids follow the same rules: column 5 opens the rate choice, with the name from
    // column 2 in its caption, and column 3 the macro variables.
    for (const int n : {6, 13}) {
        grid::GridData& fees = side(n, 3, 10);
        fees.setText(1, 2, QStringLiteral("管理费"));
        const sheet::GridEventResult rate = sheet::cellbutton(*s, n, 1, 5);
        EXPECT_EQ(rate.dialog, sheet::GridDialog::RateChoice);
        EXPECT_EQ(rate.dialogcaption, QStringLiteral("[管理费]费率设置"));
        EXPECT_EQ(sheet::cellbutton(*s, n, 1, 3).dialog, sheet::GridDialog::MacroVariables);
    }

    grid::GridData& table = side(11, 6, 12);
    // Each entry fills one row of grid 11 and names the dialog its button in column 3 must open.
    // expectedkey is compared only for the provisional sums.
    const struct {
        const char* name;
        const char* col4;
        const char* col5;
        const char* key;  // 4 columns from the right
        sheet::GridDialog dialog;
        const char* expectedkey;
    } lines[] = {
        {"设计费", "计算", "", "", sheet::GridDialog::DesignFees, ""},
        {" 暂列金额 ", "", "", "", sheet::GridDialog::ProvisionalSums, "暂列金额"},
        {"专业工程暂估价", "明细", "100", " zg1 ", sheet::GridDialog::ProvisionalSums, "zg1"},
        {"总承包服务费", "", "100", "", sheet::GridDialog::MacroVariables, ""},
        {"", "", "", "", sheet::GridDialog::MacroVariables, ""},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Row 0 is the heading, so entry i goes to row i + 1.
        const int r = i + 1;
        table.setText(r, 2, QString::fromUtf8(lines[i].name));
        table.setText(r, 4, QString::fromUtf8(lines[i].col4));
        table.setText(r, 5, QString::fromUtf8(lines[i].col5));
        // With 12 columns, the fourth from the right is column 12 - 4 = 8.
        table.setText(r, 8, QString::fromUtf8(lines[i].key));
        const sheet::GridEventResult b = sheet::cellbutton(*s, 11, r, 3);
        EXPECT_EQ(b.dialog, lines[i].dialog);
        if (b.dialog == sheet::GridDialog::ProvisionalSums) {
            // The key is trimmed, so ' zg1 ' gives zg1. Where the key cell is empty, the trimmed
            // name takes its place, as for 暂列金额.
            EXPECT_EQ(b.dialogkey, QString::fromUtf8(lines[i].expectedkey));
            EXPECT_EQ(b.dialogcaption, table.text(r, 2).trimmed());
        }
    }
    // The column matters as well as the row: the blank row 5 gave the macro variables from column
    // 3 and gives the rate choice from column 7.
    EXPECT_EQ(sheet::cellbutton(*s, 11, 5, 7).dialog, sheet::GridDialog::RateChoice);
}

TEST_F(GridKeys, AChosenProjectFileIsStoredInTheSummaryAndNoChoiceChangesNothing) {
    // Leaves a single summary row in the table, whose stid is then put in the grid's last column
    // to tie the two together.
    d().execute(QStringLiteral("DELETE FROM xmb"));
    d().execute(QStringLiteral("INSERT INTO xmb (glid, id, mc, LayerID) VALUES (1, 1, '单项一', '001')"));
    const qint64 key = d().lastInsertId();
    // Two heading rows: row 0 has the captions and row 1 the field names, so the data starts at
    // row 2. The field name note decides which column of xmb is written.
    grid::GridData& summary = side(18, 3, 6, 2);
    summary.setText(1, 3, QStringLiteral("note"));
    summary.setText(0, 3, QStringLiteral("关联工程"));
    summary.setText(2, 5, QString::number(key));
    summary.setText(2, 3, QStringLiteral("旧.vxqd"));

    common::setFileChooser(nullptr);  // cancelled
    sheet::cellbutton(*s, 18, 2, 3);
    EXPECT_EQ(summary.text(2, 3), QStringLiteral("旧.vxqd"));
    // The old file name was put in the grid only. The field is still empty in the table, so a
    // cancelled choice wrote nothing, not even the old text.
    EXPECT_TRUE(d().scalar(QStringLiteral("SELECT note FROM xmb WHERE stid = ?"), {key}).toString().isEmpty());

    const QString file = tempDir() + QStringLiteral("/分项.vxqd");
    QFile::copy(dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), file);
    // From here on the chooser answers with this one file, and the full path is what gets stored.
    common::setFileChooser(std::make_unique<OneFile>(file));
    sheet::cellbutton(*s, 18, 2, 3);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT note FROM xmb WHERE stid = ?"), {key}).toString(), file);
}

TEST_F(GridKeys, CursorMovesInsideACommandAreDispatchedOnceAfterIt) {
    QObject context;
    sheet::installsheetevents(*s, &context);
    QList<int> applied;
    // Records the grid of each dispatched result. The lambda refers to the local list, so it must
    // not outlive this test body.
    s->gridevents.apply = [&applied](int grid, const sheet::GridEventResult&) { applied << grid; };
    const int bill = gridrow(1, kBill), quota = gridrow(1, kQuota);
    // Outside a batch, a single move is dispatched at once.
    g(1).setCurrentCell(bill, 4);
    EXPECT_EQ(applied, QList<int>{1});
    applied.clear();
    {
        // Holds the dispatch back while it is in scope. Its destructor at the closing brace runs
        // one dispatch for the three moves, for the final cell only.
        sheet::CursorBatch batch(*s);
        g(1).setCurrentCell(quota, 4);
        g(1).setCurrentCell(quota, 5);
        g(1).setCurrentCell(bill, 6);
        EXPECT_TRUE(applied.isEmpty());
        s->currowid = 4242;  // the command keeps it; the dispatch reads the final row
    }
    EXPECT_EQ(applied, QList<int>{1});
    // The 4242 set inside the batch is replaced by the id of the row where the cursor ended.
    EXPECT_EQ(s->currowid, kBill);
    EXPECT_EQ(s->editoldtext, g(1).text(bill, 6));
    // The session lives on into TearDown, while the list captured above ends with this function,
    // so the callback is removed first.
    s->gridevents.apply = nullptr;
}

TEST_F(GridKeys, TheRowPositionRollsUpAroundTheMovedRowAndTheCurrentOne) {
    // A wrong total on purpose: only a roll-up can bring the bill back to the sum of its quotas.
    d().execute(QStringLiteral("UPDATE tjb SET hj = 0 WHERE id = ?"), {kBill});
    g(1).setCurrentCell(gridrow(1, kQuota100), 4);
    s->sheetchanged = 0;
    // Names the row of the first quota while the cursor stands on the second, so the moved row and
    // the current one differ.
    sheet::rowposition(*s, 1, gridrow(1, kQuota));
    EXPECT_EQ(s->sheetchanged, -1);
    // The roll-up must leave the cursor where the user had it.
    EXPECT_EQ(g(1).currentRow(), gridrow(1, kQuota100));
    EXPECT_MONEY_EQ(number(kBill, QStringLiteral("hj")),
                    number(kQuota, QStringLiteral("hj")) + number(kQuota100, QStringLiteral("hj")));
}

}  // namespace
}  // namespace gj::test
