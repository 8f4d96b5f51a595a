// The fee grids of the window filled from the unit's tables: which table
// and rows, the column order the cell storage relies on (key last), the
// colours, and the project summary's layout columns.
#include <QColor>

#include "calc/fee_display.h"
#include "calc/fee_tables.h"
#include "fee_tables_fixture.h"
#include "platform/grid/grid_data.h"

using namespace gj;
using namespace gj::calc;
using FeeGrids = gj::test::FeeTablesFixture;

namespace {

// The data rows' texts of one column.
QStringList column(const grid::GridData& g, int col) {
    QStringList out;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r) out << g.text(r, col);
    return out;
}

}  // namespace

TEST_F(FeeGrids, MeasureGridShowsTheChosenTableOfTheUnit) {
    feerow("qtxmf", 2, "002", "10", {}, false, {}, {}, "计日工");
    feerow("qtxmf", 1, "001", "5", {}, false, {}, {}, "暂列金额");
    feerow("qtxmf", 3, "001001", "1", {}, false, {}, {}, "子项");
    feerow("qtxmf", 4, "003", {}, {}, true, {}, {}, "合计");
    feerow("qtxmf", 9, "001", "5", {}, false, {}, {}, "别的单位", 4);
    feerow("csxmb", 1, "001", "5", {}, false, {}, {}, "措施");
    ASSERT_TRUE(jfjs(s, "qtxmf").ok);

    for (const char* which : {"3", "qtxmf"}) {
        xscsb(s, which);
        const grid::GridData& g = *s.window.mstj(11);
        ASSERT_EQ(g.colCount(), 22);
        EXPECT_EQ(column(g, 2), QStringList({"暂列金额", "子项", "计日工", "合计"})) << which;
        EXPECT_EQ(column(g, 10), QStringList({"5", "1", "10", "15"})) << which;
        // The key that cell storage reads is the table row's rowid (the
        // tables have no key column of their own), in the last column.
        EXPECT_EQ(column(g, 21), QStringList({"2", "3", "1", "4"})) << which;
        EXPECT_EQ(column(g, 19), QStringList({"1", "3", "2", "4"})) << which;
        EXPECT_EQ(column(g, 20).first(), "001");
        EXPECT_TRUE(g.isColHidden(19));
        // Formula column painted as input; a level-2 row and the last row coloured.
        EXPECT_EQ(g.backColor(g.fixedRows(), 5), QColor(255, 255, 200));
        EXPECT_EQ(g.backColor(g.fixedRows() + 1, 2), QColor(240, 248, 255));
        EXPECT_EQ(g.backColor(g.rowCount() - 1, 2), QColor(255, 255, 200));
    }
    // Not a fee table: the grid keeps what it shows.
    xscsb(s, "tjb");
    xscsb(s, "9");
    EXPECT_EQ(column(*s.window.mstj(11), 2).size(), 4);
}

TEST_F(FeeGrids, FeeSummaryGridShowsOneFile) {
    summaryrow(1, 1, "001", "直接费", "100");
    summaryrow(1, 2, "002", "规费", "F1", 5.0);
    summaryrow(1, 3, "003", "合计", {}, {}, true);
    summaryrow(10, 1, "001", "安装直接费", "7");
    summaryrow(1, 1, "001", "别的单位", "7", {}, false, 4);
    s.feesummaryfile = 1;
    ASSERT_TRUE(jfjs(s, "hzb", {}, 2).ok);  // redisplay only through the slots, none installed here
    xsjfb(s, 1);
    const grid::GridData& g = *s.window.mstj(13);
    EXPECT_EQ(column(g, 2), QStringList({"直接费", "规费", "合计"}));
    EXPECT_EQ(column(g, 6), QStringList({"100", "5", "105"}));
    EXPECT_EQ(g.backColor(g.fixedRows() + 1, 2), QColor(240, 248, 255));  // a rated row
    EXPECT_TRUE(g.isColHidden(12));
}

TEST_F(FeeGrids, ProjectSummaryGridUsesOnlyLayoutColumnsOfTheTable) {
    d().execute(
        "INSERT INTO xmb (glid, syid, LayerID, mc, jzf, azf, je, hj) VALUES (3, 3, '001', '土建', 10, 5, 15, "
        "0)");
    d().execute("INSERT INTO xmb (glid, syid, LayerID, mc, je, hj) VALUES (4, 4, '001', '别的', 99, 0)");
    xsxmb(s);
    const grid::GridData* g = s.window.mstj(18);
    // Without a layout: syid, mc, gs, lb, jzf, sbf, azf, qsf, je, hj, note, id, LayerID, stid.
    EXPECT_EQ(g->colCount(), 15);
    EXPECT_EQ(column(*g, 2), QStringList({"土建"}));
    EXPECT_EQ(column(*g, 9), QStringList({"15"}));

    struct Layout {
        int col;
        const char* gs;
        int yc;
    } layout[] = {{1, "mc", 0},
                  {2, "jzf+azf", 0},
                  {3, "je", -1},                  // hidden: not selected
                  {4, "je; DELETE FROM xmb", 0},  // not a field expression
                  {5, "nosuchfield*2", 0},        // not a field of xmb
                  {6, "je", 0}};
    for (const Layout& l : layout)
        d().execute("INSERT INTO bg (bgid, col, mc, gs, yc) VALUES (20, ?, 'x', ?, ?)", {l.col, l.gs, l.yc});
    const QStringList refused = xsxmb(s);
    // number, mc, jzf+azf, two refused columns shown empty, je, LayerID, stid
    EXPECT_EQ(g->colCount(), 8);
    EXPECT_EQ(column(*g, 1), QStringList({"土建"}));
    EXPECT_EQ(column(*g, 2), QStringList({"15"}));
    EXPECT_EQ(column(*g, 3), QStringList({""}));
    EXPECT_EQ(column(*g, 4), QStringList({""}));
    EXPECT_EQ(column(*g, 5), QStringList({"15"}));
    // The refused columns are named, once per grid and not at every refresh.
    ASSERT_EQ(refused.size(), 2);
    EXPECT_TRUE(refused[0].startsWith("je; DELETE FROM xmb")) << refused[0].toStdString();
    EXPECT_TRUE(refused[1].startsWith("nosuchfield*2")) << refused[1].toStdString();
    ASSERT_EQ(test::prompts().texts().size(), 1);
    EXPECT_TRUE(test::prompts().firsttext().contains("nosuchfield*2"));
    xsxmb(s);
    EXPECT_EQ(test::prompts().texts().size(), 1);
    EXPECT_EQ(d().scalar("SELECT count(*) FROM xmb").toInt(), 2);
}

TEST(FeeGridOutline, LevelsFollowTheNumberingOfTheLabels) {
    struct Case {
        QStringList labels;
        QList<int> levels;
    } cases[] = {
        {{"一、", "1", "1.1", "(1)", "二、", "2"}, {1, 2, 3, 3, 1, 2}},
        {{"1", "2", "一、", "3"}, {1, 1, 1, 1}},  // digits first: digit labels stay at 1
        {{"一、", "1", "1.1", "1.1)"}, {1, 2, 3, 4}},
        {{"", "A项", "三、", "B项"}, {1, 1, 1, 1}},
        {{"A项", "十、", "10.1"}, {0, 1, 3}},
    };
    for (const Case& c : cases) {
        grid::GridData g(1, 3, 1, 1);
        g.setText(0, 1, "名称");
        for (const QString& l : c.labels) g.setText(g.appendRow(), 1, "  " + l);
        outlinebynumbering(g);
        // A hidden fixed row below the old fixed rows; the data rows follow.
        ASSERT_EQ(g.fixedRows(), 2);
        EXPECT_TRUE(g.isRowHidden(1));
        EXPECT_EQ(g.text(0, 1), "名称");
        EXPECT_TRUE(g.outlineBar());
        QList<int> levels;
        for (int r = 2; r < g.rowCount(); ++r) {
            EXPECT_TRUE(g.isNode(r));
            levels << g.outlineLevel(r);
        }
        EXPECT_EQ(levels, c.levels) << c.labels.join(' ').toStdString();
    }
}

TEST_F(FeeGrids, TheGridsTakeTheirCaptionsFromTheirLayouts) {
    feerow("qtgzf", 1, "001", "rgf", 20.0, false, {}, {}, "社会保险费");
    // Without layout rows: the program's own captions over the field names.
    s.feetablekind = 4;
    xscsb(s, "qtgzf");
    const grid::GridData& g = *s.window.mstj(11);
    ASSERT_EQ(g.fixedRows(), 2);
    EXPECT_EQ(g.text(0, 2), "项目名称");
    EXPECT_EQ(g.text(1, 2), "mc");
    EXPECT_TRUE(g.isRowHidden(1));
    EXPECT_FALSE(g.isRowHidden(0));
    // jzjc and azjc use the layout of qtgzf (14); a split caption makes two
    // caption rows; the layout hides and sizes columns.
    for (int col = 1; col <= 21; ++col)
        d().execute("INSERT INTO bg (bgid, col, mc, yc, width) VALUES (14, ?, ?, ?, 900)",
                    {col, col == 10 ? QStringLiteral("金额-合价") : QStringLiteral("列%1").arg(col), col == 3 ? -1 : 0});
    s.feetablekind = 6;
    xscsb(s, "qtgzf");
    ASSERT_EQ(g.fixedRows(), 3);
    EXPECT_EQ(g.text(0, 10), "金额");
    EXPECT_EQ(g.text(1, 10), "合价");
    EXPECT_EQ(g.text(0, 2), "列2");
    EXPECT_TRUE(g.colMerge(2));
    EXPECT_TRUE(g.isColHidden(3));
    EXPECT_EQ(g.colWidthTwips(2), 900);
    EXPECT_EQ(g.text(g.fixedRows(), 2), "社会保险费");
    // Ids and keys stay hidden whatever the layout says.
    for (int col : {19, 20, 21}) EXPECT_TRUE(g.isColHidden(col)) << col;

    // The fee summary: layout 18 or its own captions; st, id, LayerID and
    // stid hidden.
    summaryrow(0, 1, "001", "直接费", "100");
    xsjfb(s, 0);
    const grid::GridData& h = *s.window.mstj(13);
    EXPECT_EQ(h.text(0, 3), "计算公式");
    for (int col : {9, 10, 11, 12}) EXPECT_TRUE(h.isColHidden(col)) << col;
    EXPECT_FALSE(h.isColHidden(8));
}
