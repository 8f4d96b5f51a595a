// "隐藏\显示列": layouts by upper tab, loading, renaming and OK.
#include "sheet/column_visibility.h"

#include "../sheet_fixture.h"
#include "project/settings_tables.h"
#include "sheet/sheet_layout.h"

using namespace gj;

namespace {

// Checks how the columns of a sheet grid are listed, renamed, hidden and laid out. open() selects
// an upper tab and returns its ColumnLayout, which the test keeps and passes on to renamecolumn or
// applycolumnlayout. Results are then read from three places: the layout itself, the rows of table
// bg, and the grid. Layout lists count from 0 while bg columns count from 1, so index 4 belongs to
// col 5.
class Columns : public test::SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check
        // settjb would run on a half-built fixture.
        if (HasFatalFailure()) return;
        sheet::settjb(*s, 0);
    }
    sheet::ColumnLayout open(int uppertab) {
        s->window.uppertab = uppertab;
        return sheet::loadcolumnlayout(*s);
    }
    // bgid is the layout id, which can differ from the grid number: grid 12 uses layout 16.
    QVariant yc(int bgid, int col) {
        return d().scalar("SELECT yc FROM bg WHERE bgid = ? AND col = ?", {bgid, col});
    }
};

TEST_F(Columns, LayoutOfEachUpperTab) {
    struct Case {
        int tab, feetablekind, grid, layout;
    } cases[] = {{0, 1, 0, 0},   {1, 1, 1, 1},   {2, 1, 10, 10}, {3, 1, 11, 11},
                 {3, 4, 11, 14}, {3, 5, 11, 14}, {3, 6, 11, 14}, {4, 1, 12, 16},
                 {5, 1, 13, 18}, {7, 1, 18, 20}, {8, 1, 19, 19}, {6, 1, -1, 0}};
    // The fee table kind matters for grid 11: kind 1 gives layout 11, kinds 4 to 6 give 14. Tab 6
    // has no grid, so -1 goes into layoutofgrid and comes back as layout 0.
    for (const Case& c : cases) {
        s->feetablekind = c.feetablekind;
        EXPECT_EQ(sheet::gridofuppertab(c.tab), c.grid) << c.tab;
        EXPECT_EQ(sheet::layoutofgrid(*s, c.grid), c.layout) << c.tab << " kind " << c.feetablekind;
    }
}

TEST_F(Columns, LoadListsTheCaptionsWithTheirHiddenFlags) {
    d().execute("UPDATE bg SET mc = '内容' WHERE bgid = 10 AND col = 1");
    d().execute("UPDATE bg SET yc = -1 WHERE bgid = 10 AND col = 6");
    // The height is set on grid 1 although tab 2 opens grid 10; the layout must still report 420.
    g(1).setDefaultRowHeightTwips(420);
    const sheet::ColumnLayout l = open(2);
    EXPECT_EQ(l.grid, 10);
    EXPECT_EQ(l.layoutid, 10);
    ASSERT_EQ(l.captions.size(), 35);
    EXPECT_EQ(l.captions.at(0), QStringLiteral("序号"));  // "内容" on grids 1 and 10
    EXPECT_EQ(l.captions.at(1), QStringLiteral("编号"));
    EXPECT_TRUE(l.hidden.at(5));
    EXPECT_FALSE(l.hidden.at(4));
    EXPECT_EQ(l.rowheight, QStringLiteral("420"));
}

TEST_F(Columns, AMissingLayoutIsMadeFromTheGridsHeader) {
    grid::GridData& summary = g(12);
    summary.setColCount(4);
    summary.setRowCount(2);
    summary.setFixedRows(2);
    // Row 1 is the lower of the two fixed rows and supplies the captions. Column 0 ("sc") is left
    // out, so four grid columns give three captions and three bg rows.
    summary.setRowTexts(
        1, 0, {QStringLiteral("sc"), QStringLiteral("cjid"), QStringLiteral("mc"), QStringLiteral("dw")});
    const sheet::ColumnLayout l = open(4);
    EXPECT_EQ(l.layoutid, 16);
    EXPECT_EQ(l.captions, (QStringList{"cjid", "mc", "dw"}));
    EXPECT_EQ(d().scalar("SELECT count(*) FROM bg WHERE bgid = 16 AND gs IS NULL AND width IS NULL").toInt(),
              3);
}

TEST_F(Columns, TheReportsTabListsNothingAndOkStoresOnlyTheRowHeight) {
    // With the stored height gone, the 480 read back below can only come from applycolumnlayout.
    d().execute("DELETE FROM xtxx WHERE mc = '行高'");
    sheet::ColumnLayout l = open(6);
    EXPECT_EQ(l.grid, -1);
    EXPECT_TRUE(l.captions.isEmpty());
    ASSERT_TRUE(sheet::applycolumnlayout(*s, l, {}, QStringLiteral("480")));
    EXPECT_EQ(project::readxtxx(d(), QStringLiteral("行高")).value_or(QString()), QStringLiteral("480"));
    EXPECT_EQ(g(1).defaultRowHeightTwips(), 480);
    // A word is no row height.
    ASSERT_TRUE(sheet::applycolumnlayout(*s, l, {}, QStringLiteral("高")));
    // The call still succeeds with a word as height, and the earlier 480 stays stored.
    EXPECT_EQ(project::readxtxx(d(), QStringLiteral("行高")).value_or(QString()), QStringLiteral("480"));
}

TEST_F(Columns, RenameWritesTheFirstRowOfTheRememberedCaption) {
    // The doubled quote is SQL escaping; the stored caption is 甲's, shared by columns 4 and 5 so
    // that the rename has two candidates.
    d().execute("UPDATE bg SET mc = '甲''s' WHERE bgid = 10 AND col IN (4, 5)");
    d().execute("UPDATE bg SET mc = '内容' WHERE bgid = 10 AND col = 1");
    sheet::ColumnLayout l = open(2);
    // A caption with an apostrophe is found: the table row is renamed.
    EXPECT_EQ(sheet::renamecolumn(*s, l, QStringLiteral("甲's"), QStringLiteral("名称")),
              QStringLiteral("名称"));
    EXPECT_EQ(d().scalar("SELECT mc FROM bg WHERE bgid = 10 AND col = 4").toString(), QStringLiteral("名称"));
    EXPECT_EQ(d().scalar("SELECT mc FROM bg WHERE bgid = 10 AND col = 5").toString(), QStringLiteral("甲's"));
    EXPECT_EQ(l.captions.at(3), QStringLiteral("名称"));
    EXPECT_EQ(l.captions.at(4), QStringLiteral("名称"));  // both items in the list
    // "序号" stands for "内容": the table keeps its caption.
    sheet::renamecolumn(*s, l, QStringLiteral("序号"), QStringLiteral("行号"));
    EXPECT_EQ(d().scalar("SELECT mc FROM bg WHERE bgid = 10 AND col = 1").toString(), QStringLiteral("内容"));
    EXPECT_EQ(l.captions.at(0), QStringLiteral("行号"));
}

TEST_F(Columns, OkHidesTheTickedColumnsAndLaysTheSheetOut) {
    sheet::ColumnLayout l = open(2);
    // Ticks are a copy, so l.hidden keeps the flags as loaded.
    QList<bool> ticks = l.hidden;
    ticks[4] = true;  // 单位
    ASSERT_TRUE(sheet::applycolumnlayout(*s, l, ticks, l.rowheight));
    EXPECT_NE(yc(10, 5).toInt(), 0);
    EXPECT_TRUE(g(10).isColHidden(5));
    ticks[4] = false;
    // The same layout is applied again without reloading: clearing the tick must reset yc to 0 and
    // show the column.
    ASSERT_TRUE(sheet::applycolumnlayout(*s, l, ticks, l.rowheight));
    EXPECT_EQ(yc(10, 5).toInt(), 0);
    EXPECT_FALSE(g(10).isColHidden(5));
}

TEST_F(Columns, OkGivesTheProjectSummaryItsNewUpperCaptions) {
    g(18).setColCount(12);
    g(18).setRowCount(2);
    g(18).setFixedRows(2);
    sheet::ColumnLayout l = open(7);
    ASSERT_EQ(l.layoutid, 20);
    // The caption is changed in the layout alone, without renamecolumn. Index 1 lands in grid
    // column 2 of header row 0.
    l.captions[1] = QStringLiteral("新名称");
    ASSERT_TRUE(sheet::applycolumnlayout(*s, l, l.hidden, l.rowheight));
    EXPECT_EQ(g(18).text(0, 2), QStringLiteral("新名称"));
}

}  // namespace
