// Edits on the information pages (grid 0): the transport distances and loss
// rates, the terrain coefficients and the earthwork rows of the demo
// template.
#include "detail_edits_fixture.h"
#include "sheet/row_delete.h"

namespace gj::test {
namespace {

// Each test opens a page in grid 0 with showpage, or fills a grid by hand, makes one or more edits
// and then compares the grid with the project database. The typed edits go through edit(grid, row,
// column, text); the tick and the delete command call the sheet functions directly. Rows are
// counted from fixedRows(), so the heading rows do not matter.
class InfoPageEdit : public DetailEditFixture {
protected:
    // Items with a material type and a transport kind, as the site-transport
    // generator leaves them.
    void transported(qint64 id, const QString& subtype, int kind) {
        // The loss factor sh starts at the neutral 1 and zjid at 1, so a test can tell an item the
        // edit reached (sh changed, zjid back to 0) from one it left alone.
        row(id, 1, 3, kBill, int(id), QStringLiteral("子目"), QStringLiteral("运输"), 1, 10, QStringLiteral("1"));
        d().execute(QStringLiteral("UPDATE tjb SET subtype = ?, yslb = ?, sh = 1, zjid = 1 WHERE id = ?"),
                    {subtype, kind, id});
    }
    // Material and kind must both match, because one material can stand under several transport
    // kinds. A missing row is reported as a non-fatal failure and gives -1, which callers pass on
    // as the row to edit.
    int transportrow(const QString& material, const QString& kind) {
        for (int r = g(0).fixedRows(); r < g(0).rowCount(); ++r)
            if (g(0).text(r, 1) == material && g(0).text(r, 0) == kind) return r;
        ADD_FAILURE() << material.toStdString();
        return -1;
    }
};

TEST_F(InfoPageEdit, ALossRateSetsTheLossFactorOfThatMaterialAndTransportKind) {
    transported(70, QStringLiteral("砂石"), 1);
    transported(71, QStringLiteral("砂石"), 2);
    transported(72, QStringLiteral("水泥"), 1);
    showpage(QStringLiteral("工程运距设置"));
    const int r = transportrow(QStringLiteral("砂石"), QStringLiteral("1"));
    // Cleared first, so that the true checked at the end can only come from this edit.
    s->pricesdirty = false;
    ASSERT_TRUE(edit(0, r, 2, QStringLiteral("3")));
    // A rate of 3 % gives 1 + 3 / 100 = 1.03 for item 70. Item 71 has the same material but
    // another kind, and item 72 the same kind but another material; both must keep sh and zjid as
    // they were.
    struct Case {
        qint64 id;
        double sh;
        int zjid;
    } cases[] = {{70, 1.03, 0}, {71, 1, 1}, {72, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_DOUBLE_EQ(number(c.id, QStringLiteral("sh")), c.sh);
        EXPECT_EQ(number(c.id, QStringLiteral("zjid")), c.zjid);
    }
    EXPECT_TRUE(s->pricesdirty);
    // The page's own table keeps the rate as typed, 3, and not the factor 1.03 the items get.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT 损耗率 FROM tbl工程运距设置 WHERE SortID = 1")).toDouble(), 3);
}

TEST_F(InfoPageEdit, ADistanceOnAParentRowGoesDownItsSubtree) {
    showpage(QStringLiteral("工程运距设置"));
    grid::GridData& g0 = g(0);
    const int first = g0.fixedRows();
    // The first row heads the next two; the fourth stands beside it.
    g0.setNode(first, true, 1);
    g0.setNode(first + 1, true, 2);
    g0.setNode(first + 2, true, 2);
    // Back on level 1, this row ends the subtree of the first row, so the distance must stop
    // before it.
    g0.setNode(first + 3, true, 1);
    ASSERT_TRUE(edit(0, first, 4, QStringLiteral("25")));
    // Read from the table and not from the grid, to show that the rows below the edited one were
    // stored too. SortID 1 to 4 are the first four rows of the page.
    const QList<QVariant> distances = [&] {
        QList<QVariant> v;
        for (int sort = 1; sort <= 4; ++sort)
            v << value(QStringLiteral("SELECT 汽车 FROM tbl工程运距设置 WHERE SortID = ?"), {sort});
        return v;
    }();
    // The fourth row keeps the 12 it had in the template; the parent and its two children take 25.
    EXPECT_EQ(distances, (QList<QVariant>{25.0, 25.0, 25.0, 12.0}));
    for (int r = first; r < first + 3; ++r) EXPECT_EQ(g0.text(r, 4), QStringLiteral("25"));
    // Filling the child rows must not leave the cursor on one of them.
    EXPECT_EQ(g0.currentRow(), first);
}

TEST_F(InfoPageEdit, TerrainSharesAndCoefficientsMakeTheTotalsTheItemFeesTake) {
    // The first fee follows the terrain row by its tz and starts at 0, so a written total shows.
    // The second has another tz and must keep its 0.5 to the end.
    d().execute(QStringLiteral("INSERT INTO gcf (id, tz, xs) VALUES (?, '建筑工程地形增加', 0), (?, '其他', 0.5)"),
                {kQuota, kQuota100});
    showpage(QStringLiteral("综合地形增加系数"));
    const int r = g(0).fixedRows();  // 建筑工程地形增加: 丘陵 1.2 × 30 %, 一般山地 1.5 × 10 %
    ASSERT_EQ(g(0).text(r, 0), QStringLiteral("建筑工程地形增加"));
    // The cases build on each other, so their order matters. A share of 40 makes 1.2 × 0.40 =
    // 0.48, and with the mountain part 1.5 × 0.10 = 0.15 the total is 0.63. The coefficient 2 then
    // makes 2 × 0.40 = 0.8 and 0.95. The last edit changes neither total, and pagesshown, which
    // runs on through the loop, stays at 2.
    struct Case {
        int col;
        const char* typed;
        double hilltotal, total;
        int pages;  // the page shown again
    } cases[] = {
        {4, "40", 0.48, 0.63, 1},   // 丘陵比例
        {3, "2", 0.8, 0.95, 2},     // 丘陵系数
        {1, "1.1", 0.8, 0.95, 2},   // 平地系数: only stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(edit(0, r, c.col, QString::fromUtf8(c.typed)));
        db::Recordset t = d().query(QStringLiteral("SELECT * FROM tbl工程综合地形增加系数 WHERE 名称 = '建筑工程地形增加'"));
        EXPECT_NEAR(t.number(QStringLiteral("丘陵合计")), c.hilltotal, 1e-9);
        EXPECT_NEAR(t.number(QStringLiteral("合计")), c.total, 1e-9);
        // The fee takes the new total in the same edit, with no separate recalculation by the
        // test.
        EXPECT_NEAR(value(QStringLiteral("SELECT xs FROM gcf WHERE tz = '建筑工程地形增加'")).toDouble(), c.total, 1e-9);
        EXPECT_EQ(pagesshown, c.pages);
    }
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT 平地 FROM tbl工程综合地形增加系数 WHERE 名称 = '建筑工程地形增加'")).toDouble(),
                     1.1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT xs FROM gcf WHERE tz = '其他'")).toDouble(), 0.5);
}

TEST_F(InfoPageEdit, AnEarthworkRowShowsWhatItsTableWorkedOut) {
    // gcl1 is left out of the insert, so the result cell starts empty and a figure in it later
    // must come from the edit.
    d().execute(QStringLiteral("INSERT INTO tbl土方计算 (glid, lb, jclx, tz, heigh, Length, Width, jsgs1, MD, KS) "
                               "VALUES (3, 1, '', '', 1, 10, 2, 'L*W*H', 0, 1)"));
    showpage(QStringLiteral("土方计算"));
    const int r = g(0).fixedRows();
    ASSERT_EQ(g(0).text(r, 5), QString());  // gcl1 not worked out yet
    // Column 2 is the height: L*W*H becomes 10 × 2 × 1.5 = 30.
    ASSERT_TRUE(edit(0, r, 2, QStringLiteral("1.5")));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT gcl1 FROM tbl土方计算")).toDouble(), 30);
    EXPECT_EQ(g(0).text(r, 5), QStringLiteral("30"));
    // The result cell was refreshed in place; the page was not shown again for it.
    EXPECT_EQ(pagesshown, 0);
}

TEST_F(InfoPageEdit, AWordInANumberFieldIsRefusedAndTheCellShowsItsValueAgain) {
    showpage(QStringLiteral("工程运距设置"));
    const int r = g(0).fixedRows();
    const QString before = g(0).text(r, 4);
    // The result of edit is not checked here; what counts is the restored cell and the single
    // message.
    edit(0, r, 4, QStringLiteral("远"));
    EXPECT_EQ(g(0).text(r, 4), before);
    // Fatal on purpose, since the next line reads the first message.
    ASSERT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().texts()[0].contains(QStringLiteral("只能输入数字")));
}

TEST_F(InfoPageEdit, TickingTheBillOfTheGuideTicksItsWorkContents) {
    grid::GridData& guide = g(2);
    guide.setColCount(4);
    guide.setRowCount(5);
    guide.setFixedRows(1);
    const char* kinds[] = {"", "清单", "内容", "子目", "内容"};
    for (int r = 1; r < 5; ++r) guide.setText(r, 1, QString::fromUtf8(kinds[r]));
    guide.setCheckBoxCol(0, true);
    // The tick is set on the grid by hand and afteredit called directly, because a tick types no
    // text that edit could enter.
    guide.setCheck({1, 0, 1, 0}, grid::CheckState::Ticked);
    s->editoldtext.clear();
    guide.setCurrentCell(1, 0);
    sheet::afteredit(*s, 2, 1, 0);
    EXPECT_EQ(guide.check(2, 0), grid::CheckState::Ticked);
    // The 子目 row stays unticked although the 内容 row below it is ticked: the tick spreads by the
    // kind in column 1 and is not stopped by a row of another kind in between.
    EXPECT_NE(guide.check(3, 0), grid::CheckState::Ticked);
    EXPECT_EQ(guide.check(4, 0), grid::CheckState::Ticked);
}

// 删除 on the 暂列金额 page: asked first; 是 takes the current row of the
// current unit, and only it (another unit's sum stands at the same rowid
// place in its own page).
TEST_F(InfoPageEdit, TheDeleteCommandTakesTheCurrentProvisionalSumOfTheUnit) {
    // 甲 and 乙 belong to the current unit. 丙 has the same syid and id as 甲 but another glid, so a
    // delete that ignored the unit could reach it.
    const qint64 unit = *s->curunit;
    d().execute(QStringLiteral("DELETE FROM zlje"));
    d().execute(
        QStringLiteral(
            "INSERT INTO zlje (glid, syid, id, mc, je) VALUES (?, '1', 1, '甲', 10), (?, '1', 2, '乙', 20), "
            "(?, '1', 1, '丙', 30)"),
        {unit, unit, unit + 1000});
    showpage(QStringLiteral("暂列金额"));
    grid::GridData& g0 = g(0);
    ASSERT_EQ(g0.rowCount() - g0.fixedRows(), 2);
    // The cursor stands on the second row, 乙, so deleting simply the first row would fail the
    // test.
    g0.setCurrentCell(g0.fixedRows() + 1, 1);
    // Earlier messages are dropped because the list is compared as a whole below: exactly one
    // question may have been asked.
    test::prompts().clear();
    test::prompts().answer(ui::Answer::No);
    // Answering no reports 0 rows, and the same call with yes then still finds 乙 to delete.
    EXPECT_EQ(sheet::deleterows(*s, 1, 0).rows, 0);
    EXPECT_EQ(test::prompts().texts(), QStringList{sheet::kDeleteFeeRowQuestion});
    test::prompts().answer(ui::Answer::Yes);
    EXPECT_EQ(sheet::deleterows(*s, 1, 0).rows, 1);
    EXPECT_EQ(g0.rowCount() - g0.fixedRows(), 1);
    EXPECT_EQ(g0.text(g0.fixedRows(), 0), QStringLiteral("甲"));
    QStringList left;
    for (db::Recordset rs = d().query(QStringLiteral("SELECT mc FROM zlje ORDER BY mc")); !rs.eof();
         rs.moveNext())
        left << rs.text(QStringLiteral("mc"));
    // 丙 is still there although the page never showed it; the query's order puts it before 甲.
    EXPECT_EQ(left, (QStringList{"丙", "甲"}));
}

}  // namespace
}  // namespace gj::test
