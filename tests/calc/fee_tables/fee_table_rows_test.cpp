// Rows of the fee tables coming and going: the references of the formulas
// follow, the row numbers and level codes are stored as the grid shows
// them, and a failure leaves table and grid as they were.
#include "calc/fee_table_rows.h"
#include "support/failing_writes.h"

#include "calc/fee_display.h"
#include "calc/fee_files.h"
#include "fee_tables_fixture.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "sheet/command_hooks.h"
#include "sheet/row_insert.h"

using namespace gj;
using namespace gj::calc;

namespace {

struct FeeRows : test::FeeTablesFixture {
    grid::GridData& g(int n) { return *s.window.mstj(n); }
    // The data rows' texts of one column of a grid.
    QStringList column(int n, int col) {
        QStringList out;
        for (int r = g(n).fixedRows(); r < g(n).rowCount(); ++r) out << g(n).text(r, col);
        return out;
    }
    QStringList rows(const QString& sql, const QVariantList& params = {}) { return test::rowsof(d(), sql, params); }
    // Fee summary 0 of unit 3 with the given formulas, one top row each,
    // shown in grid 13 with the cursor on data row `at` (1 = first).
    void summary(const QStringList& formulas, int at) {
        for (int i = 0; i < formulas.size(); ++i)
            summaryrow(0, i + 1, QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')), QStringLiteral("行%1").arg(i + 1),
                       formulas[i]);
        s.feesummaryfile = 0;
        xsjfb(s, 0);
        g(13).setCurrentCell(g(13).fixedRows() + at - 1, 2);
    }
    QStringList summaryformulas() { return rows("SELECT gs FROM hzb WHERE glid = 3 AND syid = 0 ORDER BY id"); }
};

TEST(FeeReferences, MoveAsWholeNamesAndOnlyOnce) {
    struct Case {
        const char* formula;
        RefShift mode;
        int position;
        const char* expected;
        bool changed;
    } cases[] = {
        // An insertion at row 3 moves 3 and above, each reference once.
        {"F1+F2", RefShift::Insert, 3, "F1+F2", false},
        {"F3*0.1", RefShift::Insert, 3, "F4*0.1", true},
        {"F2:F4", RefShift::Insert, 3, "F2:F5", true},
        {"F4+F3", RefShift::Insert, 3, "F5+F4", true},
        {"F3+F3", RefShift::Insert, 3, "F4+F4", true},
        // A reference is the whole number after F, in either case.
        {"F12", RefShift::Insert, 1, "F13", true},
        {"f12/2", RefShift::Insert, 2, "F13/2", true},
        {"F1+F12", RefShift::Insert, 2, "F1+F13", true},
        // Names that merely contain F and digits hold no reference; an
        // unchanged formula keeps its case.
        {"GCF1+fy12zjf+F1", RefShift::Insert, 2, "GCF1+fy12zjf+F1", false},
        {"RGF*F2", RefShift::Insert, 1, "rgf*F3", true},
        {"F01+F2", RefShift::Insert, 1, "f01+F3", true},
        // Labels and lookups are not read as formula text.
        {"[按F3计]F3", RefShift::Insert, 1, "[按f3计]F4", true},
        {"{hzb.F3}+F3", RefShift::Insert, 1, "{hzb.f3}+F4", true},
        // Deleting row 2: rows below move down, a reference to it becomes 0,
        // a range keeps the rows it still has.
        {"F3+F4", RefShift::Delete, 2, "F2+F3", true},
        {"F2+F1", RefShift::Delete, 2, "0+F1", true},
        {"F1", RefShift::Delete, 2, "F1", false},
        {"F1:F3", RefShift::Delete, 2, "F1:F2", true},
        {"F2:F4", RefShift::Delete, 2, "F2:F3", true},
        {"F1:F2", RefShift::Delete, 2, "F1:F1", true},
        {"F2:F2*0.5", RefShift::Delete, 2, "0*0.5", true},
        {"if(F3>100,F3*0.1,0)", RefShift::Delete, 2, "if(F2>100,F2*0.1,0)", true},
    };
    for (const Case& c : cases) {
        bool changed = false;
        EXPECT_EQ(shiftreferences(c.formula, c.mode, c.position, &changed), QString::fromUtf8(c.expected)) << c.formula;
        EXPECT_EQ(changed, c.changed) << c.formula;
    }
}

TEST_F(FeeRows, InsertingTheThirdRowOfASummaryMovesTheReferencesBelowIt) {
    summary({"100", "200", "F1+F2", "F3*0.1", "F2:F4"}, 2);
    const int row = insertfeerow(s, 0, 13, "hzb");
    ASSERT_EQ(row, g(13).fixedRows() + 2) << told();
    // The new row is row 3; the formulas follow in the table and the grid.
    EXPECT_EQ(summaryformulas(), (QStringList{"100", "200", "", "F1+F2", "F4*0.1", "F2:F5"}));
    EXPECT_EQ(column(13, 3), (QStringList{"100", "200", "", "F1+F2", "F4*0.1", "F2:F5"}));
    EXPECT_EQ(rows("SELECT LayerID FROM hzb WHERE glid = 3 AND syid = 0 ORDER BY id"),
              (QStringList{"001", "002", "003", "004", "005", "006"}));
    // Recalculated and shown again with the new row current.
    EXPECT_EQ(column(13, 6), (QStringList{"100", "200", "0", "300", "30", "530"}));
    EXPECT_EQ(g(13).currentRow(), row);
    EXPECT_EQ(column(13, 0), (QStringList{"1", "2", "3", "4", "5", "6"}));
}

TEST_F(FeeRows, LevelsPlaceTheNewRowAfterTheSubtreeAsLastChildOrAtTheBottom) {
    summaryrow(0, 1, "001", "一", "1");
    summaryrow(0, 2, "001001", "一.1", "1");
    summaryrow(0, 3, "002", "二", "1");
    s.feesummaryfile = 0;
    xsjfb(s, 0);
    const int first = g(13).fixedRows();
    auto layers = [&] { return rows("SELECT mc FROM hzb WHERE glid = 3 AND syid = 0 ORDER BY LayerID"); };

    // Level 0 on row 一 goes after its subtree, as its next sibling.
    g(13).setCurrentCell(first, 2);
    ASSERT_EQ(insertfeerow(s, 0, 13, "hzb"), first + 2) << told();
    EXPECT_EQ(rows("SELECT LayerID FROM hzb WHERE glid = 3 AND syid = 0 AND mc IS NULL"), QStringList{"002"});
    // Another level adds the last child of the current row.
    g(13).setCurrentCell(first, 2);
    ASSERT_EQ(insertfeerow(s, 1, 13, "hzb"), first + 2);
    EXPECT_EQ(g(13).outlineLevel(first + 2), 2);
    EXPECT_EQ(rows("SELECT LayerID FROM hzb WHERE glid = 3 AND syid = 0 ORDER BY LayerID"),
              (QStringList{"001", "001001", "001002", "002", "003"}));
    // Level 0 on the last row appends a top row.
    g(13).setCurrentCell(g(13).rowCount() - 1, 2);
    const int appended = insertfeerow(s, 0, 13, "hzb");
    ASSERT_EQ(appended, g(13).rowCount() - 1);
    EXPECT_EQ(g(13).outlineLevel(g(13).rowCount() - 1), 1);
    EXPECT_EQ(layers().size(), 6);
    EXPECT_EQ(rows("SELECT LayerID FROM hzb WHERE glid = 3 AND syid = 0 ORDER BY id").last(), "004");
}

TEST_F(FeeRows, NewRowsTakeTheDefaultsOfTheirTable) {
    // A measure table row: the unit and quantity 1, keyed by its rowid.
    s.feetablekind = 2;
    xscsb(s, "qtcsf");
    ASSERT_GE(insertfeerow(s, 0, 11, "qtcsf"), 0) << told();
    EXPECT_EQ(rows("SELECT syid, gcl, id, LayerID FROM qtcsf"), QStringList{"3|1|1|001"});
    EXPECT_EQ(column(11, 21), QStringList{rows("SELECT rowid FROM qtcsf").first()});

    // A program row belongs to the program shown (0: the sheet's own).
    s.curfeefile = 0;
    s.cursheet = 10;
    xszjb(s, "0");
    ASSERT_GE(insertfeerow(s, 0, 6, "zjb"), 0) << told();
    EXPECT_EQ(rows("SELECT glid, fy, \"row\", LayerID FROM zjb"), QStringList{"3|10|1|001"});

    // A summary row belongs to the summary shown; xmb to the unit.
    s.feesummaryfile = 7;
    xsjfb(s, 7);
    ASSERT_GE(insertfeerow(s, 0, 13, "hzb"), 0) << told();
    EXPECT_EQ(rows("SELECT glid, syid, id FROM hzb"), QStringList{"3|7|1"});
    xsxmb(s);
    ASSERT_GE(insertfeerow(s, 0, 18, "xmb"), 0) << told();
    EXPECT_EQ(rows("SELECT glid, id, LayerID FROM xmb"), QStringList{"3|1|001"});

    // An earthwork row of page kind 1 gets its total formula.
    grid::GridData& info = g(0);
    info.setColCount(8);
    info.setRowCount(2);
    info.setFixedRows(2);
    s.auxtable = "tbl土方计算";
    s.auxtablekind = 1;
    ASSERT_GE(insertfeerow(s, 0, 0, "tbl土方计算"), 0) << told();
    EXPECT_EQ(rows("SELECT glid, lb, jsgs2, layerid FROM tbl土方计算"),
              QStringList{"3|1|每基坑数*(每坑土方量+马道)|001"});
    EXPECT_EQ(info.rowCount(), 3);
    EXPECT_EQ(info.text(2, 7), rows("SELECT stid FROM tbl土方计算").first());

    // A table shown in another grid, or no table: nothing.
    EXPECT_EQ(insertfeerow(s, 0, 13, "zjb"), -1);
    EXPECT_EQ(insertfeerow(s, 0, 13, "tjb"), -1);
    EXPECT_EQ(rows("SELECT count(*) FROM zjb"), QStringList{"1"});
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << told();
}

TEST_F(FeeRows, AFailedInsertionLeavesTableAndGridAsTheyWere) {
    summary({"100", "F1*2", "F2+F1"}, 1);
    gj::test::runtriggers(d());
    d().execute("CREATE TRIGGER noorder BEFORE UPDATE OF LayerID ON hzb WHEN NEW.LayerID = '003' "
                "BEGIN SELECT RAISE(ABORT, '磁盘已满'); END");
    const int before = g(13).rowCount();
    EXPECT_EQ(insertfeerow(s, 0, 13, "hzb"), -1);
    EXPECT_EQ(summaryformulas(), (QStringList{"100", "F1*2", "F2+F1"}));
    EXPECT_EQ(rows("SELECT count(*) FROM hzb"), QStringList{"3"});
    EXPECT_EQ(g(13).rowCount(), before);
    EXPECT_EQ(column(13, 3), (QStringList{"100", "F1*2", "F2+F1"}));
    ASSERT_EQ(test::prompts().texts().size(), 1);
    EXPECT_TRUE(test::prompts().shown().first().detail.contains("磁盘已满"));  // the engine's words, in the details
    EXPECT_TRUE(test::prompts().firsttext().contains("数据未作修改"));
}

TEST_F(FeeRows, DeletingARowMovesTheReferencesBelowItAndZeroesOnesToIt) {
    summary({"100", "200", "F1+F2", "F3+F4*0", "F2*0.1"}, 2);
    const FeeRowsDeleted r = deletefeerows(s, 13, "hzb");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.rows, 1);
    // Row 2 is gone: F3, F4 name rows 2, 3 now; F2 named the deleted row.
    EXPECT_EQ(summaryformulas(), (QStringList{"100", "F1+0", "F2+F3*0", "0*0.1"}));
    EXPECT_EQ(rows("SELECT id FROM hzb WHERE glid = 3 ORDER BY LayerID"), (QStringList{"1", "2", "3", "4"}));
    // The status line names the rows changed by the numbers they now have.
    EXPECT_EQ(r.status, "已调整第2、3、4行公式中的行号；第2、4行引用了被删除的行，该引用已改为0");
    // The row above becomes current; recalculated: 100, 100, 100, 0.
    EXPECT_EQ(g(13).currentRow(), g(13).fixedRows());
    EXPECT_EQ(column(13, 6), (QStringList{"100", "100", "100", "0"}));
}

TEST_F(FeeRows, DeletingARowTakesItsSubtreeAndRenumbersTheRest) {
    feerow("qtxmf", 1, "001", "10");
    feerow("qtxmf", 2, "002", {});
    feerow("qtxmf", 3, "002001", "F1");
    feerow("qtxmf", 4, "002002", "F3*2");
    feerow("qtxmf", 5, "003", "F1+F2");
    s.feetablekind = 3;
    xscsb(s, "qtxmf");
    const int first = g(11).fixedRows();
    // A fixed row deletes nothing.
    g(11).setCurrentCell(0, 2);
    EXPECT_EQ(deletefeerows(s, 11, "qtxmf").rows, 0);
    g(11).setCurrentCell(first + 1, 2);
    const FeeRowsDeleted r = deletefeerows(s, 11, "qtxmf");
    EXPECT_EQ(r.rows, 3);
    EXPECT_EQ(rows("SELECT id, LayerID, gs FROM qtxmf WHERE syid = 3 ORDER BY id"),
              (QStringList{"1|001|10", "2|003|F1+0"}));
    EXPECT_EQ(column(11, 0), (QStringList{"1", "2"}));
    EXPECT_EQ(g(11).currentRow(), first);
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << told();
}

TEST_F(FeeRows, StoredOrderGivesNumbersAndLevelCodesFromTheOutline) {
    struct Row {
        int level;
        const char* key;  // a key without a table row uses no number
    } shown[] = {{1, "a"}, {2, "b"}, {2, "c"}, {1, "x"}, {1, "d"}, {2, "e"}, {7, "f"}};
    grid::GridData& grid = g(6);
    grid.setColCount(16);
    grid.setRowCount(2);
    grid.setFixedRows(2);
    for (const Row& r : shown) {
        const int row = grid.appendRow();
        grid.setNode(row, true, r.level);
        if (QString(r.key) == "x") {
            grid.setText(row, 15, "999");
            continue;
        }
        d().execute("INSERT INTO zjb (glid, fy, mc, LayerID) VALUES (3, '1', ?, '01')", {r.key});
        grid.setText(row, 15, QString::number(d().lastInsertId()));
    }
    ASSERT_TRUE(savetableorder(s, 6, "zjb"));
    EXPECT_EQ(rows("SELECT mc, \"row\", LayerID FROM zjb ORDER BY \"row\""),
              (QStringList{"a|1|001", "b|2|001001", "c|3|001002", "d|4|002", "e|5|002001", "f|6|002001"}));
    // Every grid row shows its position.
    EXPECT_EQ(column(6, 0), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    // An empty table name is the grid's own table.
    d().execute("UPDATE zjb SET \"row\" = 0, LayerID = ''");
    ASSERT_TRUE(savetableorder(s, 6));
    EXPECT_EQ(rows("SELECT LayerID FROM zjb WHERE mc = 'e'"), QStringList{"002001"});
}

TEST_F(FeeRows, LevelCodesAboveNineHundredNinetyNineAreWrittenInFull) {
    grid::GridData& grid = g(11);
    s.feetablekind = 1;
    xscsb(s, "csxmb");
    for (int n = 1; n <= 1000; ++n) {
        d().execute("INSERT INTO csxmb (syid, LayerID) VALUES (3, '01')");
        const int row = grid.appendRow();
        grid.setNode(row, true, 1);
        grid.setText(row, grid.colCount() - 1, QString::number(d().lastInsertId()));
    }
    ASSERT_TRUE(savetableorder(s, 11, "csxmb"));
    EXPECT_EQ(rows("SELECT id, LayerID FROM csxmb WHERE id IN (1, 999, 1000) ORDER BY id"),
              (QStringList{"1|001", "999|999", "1000|1000"}));
}

TEST_F(FeeRows, AFailedOrderChangesNoRow) {
    summary({"1", "2", "3"}, 1);
    d().execute("UPDATE hzb SET id = id + 10, LayerID = 'x'");
    gj::test::runtriggers(d());
    d().execute("CREATE TRIGGER nothird BEFORE UPDATE OF id ON hzb WHEN NEW.id = 3 "
                "BEGIN SELECT RAISE(ABORT, '拒绝'); END");
    EXPECT_FALSE(savetableorder(s, 13, "hzb"));
    EXPECT_EQ(rows("SELECT id, LayerID FROM hzb ORDER BY id"), (QStringList{"11|x", "12|x", "13|x"}));
    ASSERT_EQ(test::prompts().texts().size(), 1);
    EXPECT_TRUE(test::prompts().shown().first().detail.contains("拒绝"));
}

TEST_F(FeeRows, InsertrowHandsTheFeeGridsToTheirTables) {
    s.feesummaryfile = 0;
    xsjfb(s, 0);
    s.curgrid = 13;
    EXPECT_EQ(sheet::insertrow(s, 0, 13), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM hzb"), QStringList{"1"});
    // Grid 11 by feetablekind; a kind outside 1 … 6 names no table.
    s.feetablekind = 4;
    xscsb(s, "4");
    sheet::insertrow(s, 0, 11);
    EXPECT_EQ(rows("SELECT count(*) FROM qtgzf"), QStringList{"1"});
    s.feetablekind = 9;
    sheet::insertrow(s, 0, 11);
    EXPECT_EQ(rows("SELECT count(*) FROM qtgzf"), QStringList{"1"});
    // Grid 0 only on the earthwork page.
    s.auxtable = "gcxx";
    const int info = rows("SELECT count(*) FROM gcxx").first().toInt();
    sheet::insertrow(s, 0, 0);
    EXPECT_EQ(rows("SELECT count(*) FROM gcxx"), QStringList{QString::number(info)});
    EXPECT_EQ(rows("SELECT count(*) FROM tbl土方计算"), QStringList{"0"});
    // The project summary.
    xsxmb(s);
    sheet::insertrow(s, 1, 18);
    EXPECT_EQ(rows("SELECT count(*) FROM xmb"), QStringList{"1"});
}

TEST_F(FeeRows, EditCommandsOnTheFeeTabsInsertIntoTheCurrentGrid) {
    feerow("csxmb", 1, "001", "10");
    feerow("csxmb", 2, "002", "F1");
    s.feetablekind = 1;
    xscsb(s, "csxmb");
    s.window.uppertab = 3;
    s.curgrid = 11;
    const int first = g(11).fixedRows();
    // 插入 adds a sibling after the current row, 插入主材 a child of it.
    g(11).setCurrentCell(first, 2);
    ASSERT_TRUE(sheet::runsheetcommand(s, "miEinsert"));
    EXPECT_EQ(rows("SELECT LayerID, gs FROM csxmb ORDER BY LayerID"), (QStringList{"001|10", "002|", "003|F1"}));
    g(11).setCurrentCell(first, 2);
    ASSERT_TRUE(sheet::runsheetcommand(s, "miEzc"));
    EXPECT_EQ(rows("SELECT LayerID, gs FROM csxmb ORDER BY LayerID"),
              (QStringList{"001|10", "001001|", "002|", "003|F1"}));
    // The row references follow both: row F1 is row 1 still, the last row
    // moved from 2 to 4; on the sheet tabs 插入主材 is not run here.
    EXPECT_EQ(rows("SELECT id, gs FROM csxmb WHERE LayerID = '003'"), QStringList{"4|F1"});
    s.window.uppertab = 1;
    EXPECT_FALSE(sheet::runsheetcommand(s, "miEzc"));
    EXPECT_EQ(rows("SELECT count(*) FROM csxmb"), QStringList{"4"});
}

}  // namespace
