// The row/column change of the project window's grids: the head every grid
// runs, the item sheets' editability, lists and tooltips, and the branches
// of the detail and side grids.
#include <QCoreApplication>

#include "grid_events_fixture.h"
#include "platform/numbers/numbers.h"
#include "sheet/sheet_layout.h"

namespace gj::test {
namespace {

// Drives the cursor into chosen cells with moveto and checks what the move leaves behind. Results
// show up in three places: the returned GridEventResult (tool states, tab refresh, upper tab), the
// session s (current grid, sheet and row, old edit text) and the grid itself (editability, combo
// lists, tooltip). A test first fills the grid's texts or writes rows to tjb and the libraries,
// since headings, kinds, codes and ticks decide which branch a move takes. Grid state carries over
// from one move to the next, so the order of moves within a test matters.
class RowChange : public GridEventsFixture {};

TEST_F(RowChange, HeaderRowsAndOneRowGridsChangeOnlyTheCurrentGridAndSheet) {
    // The row 4 and the text "before" are marks that the move to row 1 would overwrite if the head
    // ran on, so finding them intact shows that it stopped early.
    s->lastentryrow = 4;
    s->editoldtext = QStringLiteral("before");
    g(10).setRowCount(2);
    // Both rows are fixed, so row 1 is still a header row and no data row exists.
    g(10).setFixedRows(2);
    g(10).setColCount(5);
    const sheet::GridEventResult r = moveto(10, 1, 2);
    EXPECT_EQ(s->curgrid, 10);
    EXPECT_EQ(s->cursheet, 10);
    EXPECT_EQ(s->lastentryrow, 4);
    EXPECT_EQ(s->editoldtext, QStringLiteral("before"));
    // An unset optional differs from false: the move has not decided about the undo tool at all,
    // rather than switching it off.
    EXPECT_FALSE(r.undoenabled.has_value());
    EXPECT_TRUE(calls.isEmpty());

    // A grid of one row: the head stops after the cell's text.
    grid::GridData& one = side(8, 1, 4, 0);
    // The only row is row 0, and its text must reach editoldtext. This grid gets further than the
    // header row above, which left the old text alone, but still not as far as the paste tool.
    one.setText(0, 1, QStringLiteral("甲"));
    const sheet::GridEventResult r1 = moveto(8, 0, 1);
    EXPECT_EQ(s->editoldtext, QStringLiteral("甲"));
    EXPECT_EQ(s->lastentryrow, 0);
    EXPECT_FALSE(r1.pasteenabled.has_value());
}

// Grid 10 above became both the current grid and the current sheet; grid 19 becomes only the
// current grid.
TEST_F(RowChange, SheetNineteenKeepsTheSheetMadeCurrentBefore) {
    g(19).setColCount(4);
    g(19).setRowCount(4);
    g(19).setFixedRows(2);
    // Set to a sheet other than 19, so that a move which wrongly took over the sheet would show.
    s->cursheet = 10;
    moveto(19, 3, 1);
    EXPECT_EQ(s->curgrid, 19);
    EXPECT_EQ(s->cursheet, 10);
}

TEST_F(RowChange, TheUndoToolFollowsTheGridsRingAndPasteTheCopyBuffer) {
    grid::GridData& fees = side(13, 3, 6);
    Q_UNUSED(fees);
    struct Case {
        int grid;
        // The number of the grid the rows were copied from, as text. Grid 13 accepts only its own
        // "13", while grid 1 accepts "19" as well.
        const char* copiedfrom;
        bool ring;
        bool paste;
    } cases[] = {
        {13, "", true, false},  // nothing copied
        {13, "13", false, true},
        {13, "1", false, false},
        {1, "19", true, true},  // sheets 1 and 10 take rows copied anywhere
        {1, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.grid << " " << c.copiedfrom);
        copiedfrom(QString::fromLatin1(c.copiedfrom));
        // One edit of row 2 on the grid's ring, or none.
        sheet::forgetundoentries(*s);
        // The ring was emptied just above, so this one recorded edit alone decides the undo state
        // and no case inherits an entry from the case before.
        if (c.ring) {
            grid::GridData& grid = g(c.grid);
            if (grid.text(2, grid.colCount() - 1).isEmpty()) grid.setText(2, grid.colCount() - 1, QStringLiteral("7"));
            grid.setCurrentCell(2, 1);
            sheet::undoedit(*s, c.grid, 0);
        }
        const sheet::GridEventResult r = moveto(c.grid, 2, 1);
        // Comparing with a filled optional also demands that the move set a value: an unset result
        // fails here even where false is expected.
        EXPECT_EQ(r.undoenabled, std::optional<bool>(c.ring));
        EXPECT_EQ(r.pasteenabled, std::optional<bool>(c.paste));
    }
}

// One quota row plays every kind: each case writes the kind into column 3, the cell's text and the
// price into column 9, then moves there. The bill row stands in for the cases without a kind.
TEST_F(RowChange, ItemSheetCellsAreEditableByKindColumnAndHeader) {
    grid::GridData& sheet = g(1);
    // The headings below go into columns 10 to 15, so the sheet needs at least 16 columns.
    ASSERT_GE(sheet.colCount(), 16);
    const int bill = gridrow(1, kBill), quota = gridrow(1, kQuota);
    const QStringList heads = {QStringLiteral("供材方"), QStringLiteral("原价"), QStringLiteral("运输类型"),
                               QStringLiteral("单价"), QStringLiteral("工程类别"), QStringLiteral("损耗")};
    // Heading i lands in column 10 + i, so 供材方 is column 10 and 损耗 column 15. The column lists are
    // emptied once here and not between cases, so a list that a move sets can still be there for
    // later cases on the same column.
    for (int i = 0; i < heads.size(); ++i) {
        sheet.setText(0, 10 + i, QStringLiteral("材料"));
        sheet.setText(1, 10 + i, heads[i]);
        sheet.setColComboList(10 + i, QString());
    }
    sheet.setText(0, 5, QStringLiteral("合价"));
    // The transport column must offer this text unchanged, closing bar included, as the case for
    // column 12 expects.
    sheet::transporttypes() = QStringLiteral("汽车运输|人力运输|");
    struct Case {
        const char* kind;  // shown in column 3 of the quota row (empty: the bill row)
        int col;
        const char* text;
        // Written to column 9. For a 子目 it decides whether the price cell is open: 0 leaves it
        // editable, 12 locks it, while 估价 and 主材 stay editable at 12.
        double price;
        bool editable;
        const char* list;  // the column's list afterwards (nullptr: not looked at)
    } cases[] = {
        {"主材", 10, "", 0, true, "甲供材|乙供材"},
        {"子目", 10, "", 0, false, nullptr},        // a locked column on a quota row, empty cell
        {"子目", 10, "甲供材", 0, true, nullptr},   // ... whose text is in the column's list
        {"子目", 10, "丙供材", 0, false, nullptr},  // ... or not
        {"设备", 11, "", 0, true, nullptr},
        {"子目", 11, "", 0, false, nullptr},
        {"主材", 12, "", 0, true, "汽车运输|人力运输|"},
        {"设备", 12, "", 0, false, nullptr},
        {"主材", 13, "", 0, false, nullptr},        // 单价 is locked for every kind
        {"", 14, "", 0, false, nullptr},            // a 类别 column
        {"主材", 15, "", 0, true, nullptr},         // 损耗 of a main material
        {"设备", 15, "", 0, false, nullptr},
        {"", 5, "", 0, false, nullptr},             // a 合价 column on a bill
        {"估价", 9, "", 12, true, nullptr},
        {"主材", 9, "", 12, true, nullptr},
        {"子目", 9, "", 0, true, nullptr},          // an unpriced quota
        {"子目", 9, "", 12, false, nullptr},
        {"", 9, "", 0, false, nullptr},
        {"子目", 8, "", 12, true, nullptr},         // the quantity
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " column " << c.col);
        // An empty kind selects the bill row, whose own column 3 is left as it was loaded.
        const bool onbill = QByteArray(c.kind).isEmpty();
        const int r = onbill ? bill : quota;
        if (!onbill) sheet.setText(r, 3, QString::fromUtf8(c.kind));
        sheet.setText(r, c.col, QString::fromUtf8(c.text));
        // Must follow the write of c.text: in the column 9 cases both go to the same cell, and the
        // other order would blank the price.
        sheet.setText(r, 9, num::plainText(c.price));
        moveto(1, r, c.col);
        EXPECT_EQ(sheet.isEditable(), c.editable);
        if (c.list) {
            EXPECT_EQ(sheet.colComboList(c.col), QString::fromUtf8(c.list));
        }
        sheet.setText(r, c.col, QString());
    }
}

// The list is built from the rows that share the current row's debh, with equal names merged: A, B
// and A give "|A|B|". Column 4 is the name column.
TEST_F(RowChange, TheNameOfAQuotaOffersTheNamesOfRowsWithItsLibraryCode) {
    // Rows named A, B and A share the code A1-1; a row without code only
    // refreshes the lower tabs.
    d().execute(QStringLiteral("UPDATE tjb SET debh = 'A1-1', mc = 'A' WHERE id = ?"), {kQuota});
    d().execute(QStringLiteral("UPDATE tjb SET debh = 'A1-1', mc = 'B' WHERE id = ?"), {kQuota100});
    row(13, 1, 3, kBill, 6, QStringLiteral("子目"), QStringLiteral("A"));
    d().execute(QStringLiteral("UPDATE tjb SET debh = 'A1-1' WHERE id = 13"));
    load();
    const sheet::GridEventResult r = moveto(1, gridrow(1, kQuota), 4);
    EXPECT_EQ(g(1).comboList(), QStringLiteral("|A|B|"));
    EXPECT_TRUE(r.refreshtabs);
    EXPECT_EQ(s->currowid, kQuota);

    // Another column clears the list again.
    moveto(1, gridrow(1, kQuota), 5);
    EXPECT_TRUE(g(1).comboList().isEmpty());

    d().execute(QStringLiteral("UPDATE tjb SET debh = NULL WHERE id = ?"), {kQuota100});
    // Switched off beforehand, so that finding it still off shows the move left editability alone
    // on a row without a code.
    g(1).setEditable(false);
    // Drops the calls recorded by the earlier moves, so the seletab found below belongs to this
    // one.
    calls.clear();
    const sheet::GridEventResult r2 = moveto(1, gridrow(1, kQuota100), 4);
    EXPECT_TRUE(g(1).comboList().isEmpty());
    EXPECT_TRUE(r2.refreshtabs);
    EXPECT_TRUE(calls.contains(QStringLiteral("seletab")));
    EXPECT_FALSE(g(1).isEditable()) << "only the tabs are refreshed";
}

TEST_F(RowChange, TheKindColumnShowsTheQuotasNotesAsTooltip) {
    openlibraries();
    // The notes are reached in two steps: deb turns the quota code into its nrid, and dePAG is
    // then searched with that nrid in its own deh column, not with "A1-1".
    const QString nrid =
        s->libraries.quotalibdb->scalar(QStringLiteral("SELECT nrid FROM deb WHERE deh = 'A1-1'")).toString();
    db::Recordset notes =
        s->libraries.quotalibdb->query(QStringLiteral("SELECT nr, fz FROM dePAG WHERE deh = ?"), {nrid});
    ASSERT_FALSE(notes.eof()) << "the demo library has notes for A1-1";
    d().execute(QStringLiteral("UPDATE tjb SET debh = 'A1-1' WHERE id = ?"), {kQuota});
    d().execute(QStringLiteral("UPDATE tjb SET debh = 'X-404' WHERE id = ?"), {kQuota100});
    moveto(1, gridrow(1, kQuota), 3);
    EXPECT_EQ(g(1).toolTip(), QStringLiteral("工作内容:") + notes.text(QStringLiteral("nr")) +
                                  QStringLiteral("附注说明:") + notes.text(QStringLiteral("fz")));
    // A code the library does not know leaves no tooltip: every move clears it.
    moveto(1, gridrow(1, kQuota100), 3);
    EXPECT_TRUE(g(1).toolTip().isEmpty());
}

// The column's list depends on the row: a bill offers its current text followed by the names of
// its work contents, while a 内容 row and a quota under it offer the guide quotas of that content.
TEST_F(RowChange, TheCodeColumnOffersWorkContentsAndTheirGuideQuotasOnce) {
    openlibraries();
    d().execute(QStringLiteral("UPDATE tjb SET debh = '010101002' WHERE id = ?"), {kBill});
    // A 内容 row under the bill with a quota under it.
    row(20, 1, 3, kBill, 6, QStringLiteral("内容"), QStringLiteral("土方开挖"));
    // Its parent is row 20, so the guide quotas for this row have to be found through the 内容 row
    // above it.
    row(21, 1, 4, 20, 7, QStringLiteral("子目"), QStringLiteral("挖土"));
    // A second guide record of the same work content names the same quotas.
    const QVariant nrid = s->libraries.billlibdb->scalar(
        QStringLiteral("SELECT nrid FROM gznr WHERE xmid = 2 AND mc = '土方开挖'"));
    ASSERT_TRUE(nrid.isValid());
    // Without merging, the quotas behind this nrid would be listed once for each guide record, and
    // the exact comparison below would fail.
    s->libraries.billlibdb->execute(QStringLiteral("INSERT INTO zyxm2 (zyid, nrid, mc) VALUES (999, ?, '工序')"), {nrid});
    load();

    moveto(1, gridrow(1, kBill), 2);
    const QString contents = g(1).colComboList(2);
    EXPECT_TRUE(contents.startsWith(QLatin1Char('|') + g(1).text(gridrow(1, kBill), 2) + QLatin1Char('|')));
    EXPECT_TRUE(contents.contains(QStringLiteral("|土方开挖|")));
    EXPECT_TRUE(contents.contains(QStringLiteral("|运输|")));

    QStringList expected;
    // Each entry is code, name and unit parted by tabs, in this order. Name and unit are read from
    // the library, so only the four codes are fixed here.
    for (const char* deh : {"A1-1", "A1-2", "A1-17", "A1-21"}) {
        db::Recordset q = s->libraries.quotalibdb->query(QStringLiteral("SELECT mc, dw FROM deb WHERE deh = ?"),
                                                          {QString::fromLatin1(deh)});
        ASSERT_FALSE(q.eof()) << deh;
        expected << QString::fromLatin1(deh) + QLatin1Char('\t') + q.text(QStringLiteral("mc")) + QLatin1Char('\t') +
                        q.text(QStringLiteral("dw"));
    }
    const QString guides = QLatin1Char('|') + expected.join(QLatin1Char('|')) + QLatin1Char('|');
    for (const qint64 id : {qint64(20), qint64(21)}) {
        SCOPED_TRACE(id);
        // Emptied before each move, otherwise the list set for row 20 would let row 21 pass
        // without a lookup of its own.
        g(1).setColComboList(2, QString());
        moveto(1, gridrow(1, id), 2);
        EXPECT_EQ(g(1).colComboList(2), guides);
    }
    // A 内容 row that is no child of a bill gets no list.
    d().execute(QStringLiteral("UPDATE tjb SET dwxs = ?, lbid = 2 WHERE id = 20"), {kDivision});
    // Row 20 has just moved up to level 2 under the division, so its child moves from level 4 to 3
    // to stay one level below it.
    d().execute(QStringLiteral("UPDATE tjb SET lbid = 3 WHERE id = 21"));
    load();
    moveto(1, gridrow(1, 20), 2);
    EXPECT_TRUE(g(1).colComboList(2).isEmpty());
}

// On the plain page the key in column 1 of the row selects the list for column 3. With the
// earthwork table set, the column's heading in row 0 selects it instead.
TEST_F(RowChange, TheInformationPageOffersPricingModesTheFormulaButtonAndEarthworkLists) {
    openlibraries();
    grid::GridData& info = side(0, 5, 5, 2);
    info.setText(2, 1, QStringLiteral("YSLB"));
    info.setText(3, 1, QStringLiteral("djjs"));
    info.setText(4, 1, QStringLiteral("gcmc"));
    moveto(0, 2, 3);
    EXPECT_EQ(info.comboList(), QStringLiteral("|招标|投标|标底|"));
    moveto(0, 3, 3);
    EXPECT_EQ(info.comboList(), QStringLiteral("..."));
    moveto(0, 4, 3);
    EXPECT_TRUE(info.comboList().isEmpty());

    // From here the headings decide. Row 3 still holds djjs in column 1 and gave "..." before, yet
    // the last move below to the same cell gets the list for 基础形式.
    s->auxtable = QStringLiteral("tbl土方计算");
    info.setText(0, 1, QStringLiteral("地形"));
    info.setText(0, 2, QStringLiteral("土质类别"));
    info.setText(0, 3, QStringLiteral("基础形式"));
    moveto(0, 4, 1);
    EXPECT_EQ(info.comboList(), QStringLiteral("平地|丘陵|一般山地|高山大岭|泥沼|"));
    moveto(0, 4, 2);
    EXPECT_EQ(info.comboList(), QStringLiteral("一、二类土|三类土|四类土|"));
    moveto(0, 3, 3);
    EXPECT_EQ(info.comboList(), QStringLiteral("台阶式基础|板式基础|"));
}

TEST_F(RowChange, TheFeatureGridOffersUnitsAndTheBillsFeatureValues) {
    openlibraries();
    d().execute(QStringLiteral("UPDATE tjb SET debh = '010101002' WHERE id = ?"), {kBill});
    // The feature values belong to a bill, so the cursor has to stand on the bill row before grid
    // 3 is entered.
    at(kBill, 4);
    grid::GridData& features = side(3, 3, 4);
    features.setText(1, 0, QStringLiteral("土壤类别"));
    features.setText(2, 0, QStringLiteral("挖土深度"));
    // Each value is followed by its own bar and the separator is empty, so two values x and y
    // would read "x|y|", the form the combo list must have.
    const QString values = s->libraries.billlibdb
                               ->query(QStringLiteral("SELECT group_concat(z.mc || '|', '') FROM tzzb z JOIN tzxm t ON "
                                                      "t.tzid = z.tzid WHERE t.xmid = 2 AND t.mc = '土壤类别'"))
                               .field(0)
                               .toString();
    // An empty result would let the comparison below pass with no list offered at all.
    ASSERT_FALSE(values.isEmpty());
    moveto(3, 1, 2);
    EXPECT_EQ(features.comboList(), values);
    // A cell entered while a list is set gets none; the next move sets one.
    moveto(3, 1, 1);
    EXPECT_TRUE(features.comboList().isEmpty());
    moveto(3, 2, 1);
    EXPECT_TRUE(features.comboList().startsWith(QStringLiteral("|100m3|10m3|m3|")));
    EXPECT_TRUE(features.comboList().endsWith(QStringLiteral("|mm|m|kg")));
}

TEST_F(RowChange, ButtonCellsKeepTheirButtonFromRowToRow) {
    // The cursor moving down a button column keeps the button on every
    // row and never opens the editor by itself.
    int editors = 0;
    // Counts every request to open the editor on the grids passed to it; the total is checked
    // once, after the last of those grids has been moved through.
    const auto countedits = [&](grid::GridData& grid) {
        QObject::connect(&grid, &grid::GridData::editRequested, [&](int, int) { ++editors; });
    };
    // Grid 4: column 3 and a bill's composition are read-only; column 0
    // has the replace button.
    grid::GridData& comp = side(4, 4, 6);
    countedits(comp);
    at(kBill, 4);
    moveto(4, 1, 1);
    EXPECT_FALSE(comp.isEditable());
    // The same grid now shows a quota's composition, so the read-only state found next comes from
    // column 3 and not from the row's kind.
    at(kQuota, 4);
    moveto(4, 1, 3);
    EXPECT_FALSE(comp.isEditable());
    for (int row : {1, 2, 3}) {
        moveto(4, row, 0);
        EXPECT_TRUE(comp.isEditable());
        EXPECT_EQ(comp.comboList(), QStringLiteral("...")) << "row " << row;
    }
    moveto(4, 2, 1);
    EXPECT_TRUE(comp.comboList().isEmpty());

    // Grid 6: the rate column gets a button when candidate rates stand 4
    // columns from the right (without "_"); column 7 is read-only.
    grid::GridData& program = side(6, 4, 10);
    countedits(program);
    program.setText(1, 6, QStringLiteral("35一类|30二类"));
    program.setText(2, 6, QStringLiteral("F1_2"));
    // A single candidate without a bar still earns the button in grid 6; only the text with "_" in
    // row 2 does not.
    program.setText(3, 6, QStringLiteral("20三类"));
    moveto(6, 1, 5);
    EXPECT_EQ(program.comboList(), QStringLiteral("..."));
    EXPECT_TRUE(program.isEditable());
    moveto(6, 3, 5);
    EXPECT_EQ(program.comboList(), QStringLiteral("..."));
    moveto(6, 2, 5);
    EXPECT_TRUE(program.comboList().isEmpty());
    moveto(6, 1, 7);
    EXPECT_FALSE(program.isEditable());

    // Grids 11 and 13: button column 5 / 3 (计算公式 / 计算基础) on every
    // row, rate column 7 / 5 where candidates with "|" stand.
    for (const auto& [n, button, rate] : {std::tuple{11, 5, 7}, std::tuple{13, 3, 5}}) {
        SCOPED_TRACE(n);
        grid::GridData& fees = side(n, 4, 12);
        countedits(fees);
        // Column 8 is again the fourth from the right, 12 - 4. Row 2 is left empty there as the
        // case without candidates.
        fees.setText(1, 8, QStringLiteral("5|6"));
        fees.setText(3, 8, QStringLiteral("7|8"));
        // The final step returns to row 1, so the button is also checked on a row that was already
        // left once.
        for (int row : {1, 2, 3, 1}) {
            moveto(n, row, button);
            EXPECT_EQ(fees.comboList(), QStringLiteral("...")) << "row " << row;
        }
        moveto(n, 1, rate);
        EXPECT_EQ(fees.comboList(), QStringLiteral("...")) << "candidates";
        moveto(n, 3, rate);
        EXPECT_EQ(fees.comboList(), QStringLiteral("...")) << "candidates";
        moveto(n, 2, rate);
        EXPECT_EQ(fees.comboList(), QString()) << "no candidates";
        // Back on the button column in the same row: the empty list of the rate cell must not
        // stick.
        moveto(n, 2, button);
        EXPECT_EQ(fees.comboList(), QStringLiteral("..."));
    }
    // Delivers events still waiting in the queue, so that an editor request posted late is counted
    // too.
    QCoreApplication::processEvents();
    EXPECT_EQ(editors, 0) << "a move opened the editor";

    // Grid 18: the 关联工程 column has the file button.
    grid::GridData& summary = side(18, 3, 5);
    summary.setText(0, 3, QStringLiteral("关联工程"));
    moveto(18, 1, 3);
    EXPECT_EQ(summary.comboList(), QStringLiteral("..."));
    moveto(18, 1, 2);
    EXPECT_TRUE(summary.comboList().isEmpty());
}

// The names offered in column 2 must match both the chapter of the current quota and the category
// in column 1 of the fee row.
TEST_F(RowChange, ItemFeesOfferTheInstallationFeeNamesOfTheQuotasChapter) {
    openlibraries();
    // A fee table of the library for chapter 01 of category 超高费.
    const QString copy = tempDir() + QStringLiteral("/quotas.dde");
    ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), copy));
    // QFile::copy carries the source's permissions over, and a read-only source would give a copy
    // that cannot be opened for writing.
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    s->libraries.quotalibdb = std::make_unique<db::Database>();
    s->libraries.quotalibdb->open(copy, db::OpenMode::ReadWrite);
    db::Database& q = *s->libraries.quotalibdb;
    q.execute(QStringLiteral("DELETE FROM DEAZJJFB1"));  // the demo library's own rules
    const QString zj = q.scalar(QStringLiteral("SELECT zj FROM deb WHERE deh = 'A1-1'")).toString();
    // The names are inserted against their ord, 2 before 1, so the expected list shows sorting by
    // ord. 别的 has the right chapter but another category and must stay out.
    q.execute(QStringLiteral("INSERT INTO DEAZJJFB1 (qfmc, qfjs, fl, lbmc, zjid, ord) VALUES "
                             "('超高增加费', '人工费', 5, '超高费', ?, 2), "
                             "('高层增加费', '人工费', 3, '超高费', ?, 1), ('别的', '', 1, '其他', ?, 1)"),
              {zj, zj, zj});
    d().execute(QStringLiteral("UPDATE tjb SET debh = 'A1-1' WHERE id = ?"), {kQuota});
    at(kQuota, 4);
    grid::GridData& fees = side(8, 3, 12);
    fees.setText(1, 1, QStringLiteral("超高费"));
    moveto(8, 1, 2);
    EXPECT_EQ(fees.comboList(), QStringLiteral("高层增加费|超高增加费|"));
    EXPECT_TRUE(fees.isEditable());
    moveto(8, 1, 0);
    EXPECT_EQ(fees.comboList(), QStringLiteral("子目费用|措施费用"));
    moveto(8, 2, 2);  // no category
    EXPECT_TRUE(fees.comboList().isEmpty());
    moveto(8, 1, 6);
    EXPECT_FALSE(fees.isEditable());
}

// Row 2 holds the field names and the column marks, and the rows below hold one code each.
// Entering a marked column writes the cell's tick to that field of cjb for the row's code.
TEST_F(RowChange, TheResourceSummaryWritesOnlyTheTickOfScOrZcForThatCode) {
    d().execute(QStringLiteral("DELETE FROM cjb"));
    d().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, sc, zc) VALUES ('C1', '水泥', 0, 0), ('C2', '砂', 0, 0)"));
    grid::GridData& summary = side(12, 5, 16, 3);
    summary.setText(2, 3, QStringLiteral("sc"));
    summary.setText(2, 4, QStringLiteral("zc"));
    summary.setText(2, 5, QStringLiteral("dedj"));
    // Ticks in the header row mark columns 3 and 4; column 5 stays unmarked and takes the other
    // branch at the end.
    summary.setCheck(grid::CellRange::cell(2, 3), grid::CheckState::Ticked);
    summary.setCheck(grid::CellRange::cell(2, 4), grid::CheckState::Ticked);
    summary.setText(3, 1, QStringLiteral("C1"));
    // The whole text has to be compared as one code. Read as part of the SQL condition it would be
    // true for each row and would set sc of C2 as well.
    summary.setText(4, 1, QStringLiteral("C2' OR '1'='1"));
    summary.setCheck(grid::CellRange::cell(3, 3), grid::CheckState::Ticked);
    summary.setCheck(grid::CellRange::cell(4, 3), grid::CheckState::Ticked);
    // Cleared first, so that the flag found set below comes from this move.
    s->recalcflags[4] = false;
    moveto(12, 3, 3);
    EXPECT_TRUE(summary.isEditable());
    EXPECT_TRUE(s->recalcflags[4]);
    // A tick is stored as -1, not 1.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT sc FROM cjb WHERE cjid = 'C1'")).toInt(), -1);
    moveto(12, 4, 3);  // a code with a quote matches nothing
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT sc FROM cjb WHERE cjid = 'C2'")).toInt(), 0);
    moveto(12, 3, 4);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT zc FROM cjb WHERE cjid = 'C1'")).toInt(), 0);
    // An unmarked column: only dedj, and only under the material price calculation.
    moveto(12, 3, 5);
    EXPECT_FALSE(summary.isEditable());
    // -1 switches the calculation on. The same dedj column was read-only a moment ago and now
    // opens.
    s->matpricecalc = -1;
    moveto(12, 4, 5);
    EXPECT_TRUE(summary.isEditable());
    moveto(12, 3, 14);
    EXPECT_EQ(summary.comboList(), QStringLiteral("甲供材|乙供材|评标材料|暂定材料|三大材"));
}

// Column 0 of the list holds the id of the row to jump to. A hit places the cursor of that sheet
// on the row, in column 0, and names the upper tab to show.
TEST_F(RowChange, TheAuditListJumpsToTheRowInSheetOneElseSheetTen) {
    grid::GridData& audit = side(17, 4, 3);
    audit.setText(1, 0, QString::number(kQuota));
    audit.setText(2, 0, QStringLiteral("9999"));
    audit.setText(3, 0, QStringLiteral("x"));
    s->window.uppertab = 3;
    const sheet::GridEventResult r = moveto(17, 1, 1);
    EXPECT_EQ(r.uppertab, 1);
    EXPECT_EQ(g(1).currentRow(), gridrow(1, kQuota));
    EXPECT_EQ(g(1).currentCol(), 0);
    // Neither an id that no sheet has nor a text that is no number leads anywhere; -1 means that
    // the upper tab stays as it is.
    for (const int r2 : {2, 3}) {
        const sheet::GridEventResult none = moveto(17, r2, 1);
        EXPECT_EQ(none.uppertab, -1) << r2;
    }
}

}  // namespace
}  // namespace gj::test
