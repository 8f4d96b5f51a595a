// Sheet layout from bg: select lists, money maps, headers, drop-downs.
#include "sheet/sheet_layout.h"

#include "libraries/library_state.h"
#include "project/unit_load.h"
#include "sheet/sheet_select.h"
#include "sheet_fixture.h"

using namespace gj;

namespace {

// The tests store column rows in the bg table, run settjb, buildsheetfields or setjjlb on them,
// and check the select lists, money maps, grid headers and drop-downs that come out. layout()
// changes the table alone, so a build call has to follow it before the session or the grids show
// the new columns. list() and map() then read the session by slot: 0 is sheet 1, 1 is sheet 10 and
// 2 is sheet 19. A field at list position k, counted from 0, stands in grid column k + 1.
class Layout : public test::SheetFixture {
protected:
    // Replaces the layout of one grid by rows (mc, gs, yc, xs, width) in col order.
    struct Col {
        // These are bare pointers, so the text behind them must live until layout() has stored it.
        const char* mc;
        const char* gs;
        int yc = 0;
        const char* xs = "";
        int width = 0;
    };
    // The old rows go first, so a shorter layout leaves no columns behind. Entries are numbered
    // from 1 in list order.
    void layout(int bgid, const QList<Col>& cols) {
        d().execute(QStringLiteral("DELETE FROM bg WHERE bgid = ?"), {bgid});
        int c = 1;
        for (const Col& x : cols)
            d().execute(QStringLiteral("INSERT INTO bg (bgid, col, mc, gs, yc, xs, width) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {bgid, c++, QString::fromUtf8(x.mc), QString::fromUtf8(x.gs), x.yc, QString::fromUtf8(x.xs),
                         x.width});
    }
    // Splitting an empty string still gives one empty entry, so a test for an empty list must look
    // at the stored string instead.
    QStringList list(int kind) { return s->sheetfieldlists[size_t(kind)].split(QLatin1Char(',')); }
    QList<int> map(int kind) {
        QList<int> out;
        for (int c : s->sheetfieldmap[size_t(kind)]) out << c;
        return out;
    }
};

TEST_F(Layout, TheDemoTemplateGivesEachSheetItsSelectListAndMoneyColumns) {
    // Sheet number 0 builds the three sheets in one call.
    sheet::settjb(*s, 0);
    const QStringList one = list(0);
    ASSERT_EQ(one.size(), 27);
    EXPECT_EQ(one.mid(1, 7), (QStringList{"deh", "lb", "mc", "dw", "fy", "jsgs", "gcl"}));
    // The template ships option 21 on: the sheet shows each row's own 综合单价
    // and 合价 as its fee program stored them.
    EXPECT_EQ(one.at(8), QStringLiteral("dj"));
    EXPECT_EQ(one.at(9), QStringLiteral("hj"));
    // Hidden columns in the middle are not read; the last four are.
    EXPECT_FALSE(one.contains(QStringLiteral("xhgg")));
    EXPECT_FALSE(one.contains(QStringLiteral("glf*gcl")));
    EXPECT_EQ(one.mid(23), (QStringList{"grs", "zj", "id1", "id"}));
    // The slots hold grid columns: dj at list position 8 gives 9, while hj at position 9 would
    // give 10 and is not there. The closing 0 is an unused slot.
    EXPECT_EQ(map(0), (QList<int>{9, 11, 12, 13, 14, 15, 16, 0}));  // dj is a money column of its own
    // Sheet 10 shows its weight columns.
    EXPECT_EQ(list(1).size(), 29);
    EXPECT_TRUE(list(1).contains(QStringLiteral("zlhj")));
    // Sheet 19 has no layout of its own here: an empty list, headers of sheet 1.
    EXPECT_TRUE(s->sheetfieldlists[2].isEmpty());
    EXPECT_EQ(g(19).text(0, 2), QStringLiteral("编号"));
    EXPECT_EQ(s->cursheet, 1);
}

TEST_F(Layout, HeadersSplitAtTheFirstHyphenMergeAndHide) {
    // A yc of -1 hides a column. The ninth entry, dj, lands in grid column 9 and has two hyphens,
    // to show which one splits the heading.
    layout(1, {{"序号", "syid", -1}, {"编号", "deh", 0, "", 1500}, {"类别", "lb"}, {"名称", "mc"}, {"单位", "dw"},
               {"取费", "fy"}, {"计算式", "jsgs"}, {"工程量", "gcl", 0, "0.00"}, {"单价(元)-综合-单价", "dj", 0, "0.00"},
               {"单价(元)-人工费", "rgf", 0, "0.00", 900}, {"甲供", "check2", 0, "check"}, {"设备单价", "sbdj", 0, "0.00"},
               {"流水号", "id", -1}});
    d().execute(QStringLiteral("UPDATE xtxx SET nr = '420' WHERE mc = '行高'"));
    // Cleared first, so the flag checked below can only have been set by this settjb call.
    s->libraries.featureflags = {};
    sheet::settjb(*s, 1);
    grid::GridData& grid = g(1);
    EXPECT_EQ(grid.text(0, 9), QStringLiteral("单价(元)"));
    EXPECT_EQ(grid.text(1, 9), QStringLiteral("综合-单价"));  // the second hyphen stays below
    EXPECT_EQ(grid.text(0, 10), QStringLiteral("单价(元)"));
    EXPECT_TRUE(grid.rowMerge(0));
    EXPECT_FALSE(grid.rowMerge(1));
    EXPECT_TRUE(grid.colMerge(2));   // 编号 above and below
    EXPECT_FALSE(grid.colMerge(9));
    // The two equal upper headings join across columns 9 and 10, while the lower row keeps their
    // separate names.
    EXPECT_TRUE(grid.mergedRanges().contains(grid::CellRange{0, 9, 0, 10}));
    // Column 1's visibility goes to column 0; column 1 is always hidden.
    EXPECT_TRUE(grid.isColHidden(0));
    EXPECT_TRUE(grid.isColHidden(1));
    EXPECT_TRUE(grid.isColHidden(13));
    EXPECT_FALSE(grid.isColHidden(2));
    EXPECT_EQ(grid.colWidthTwips(2), 1500);
    EXPECT_EQ(grid.colWidthTwips(9), 1200);  // columns 8 to 10 are 1200 whatever the layout says
    // The quantity: three places, and the further places it is held with.
    EXPECT_EQ(grid.colFormat(8), QStringLiteral("0.000###"));
    EXPECT_EQ(grid.colFormat(10), QStringLiteral("0.00"));
    EXPECT_TRUE(grid.colFormat(12).isEmpty());  // sbdj has no format
    EXPECT_TRUE(grid.colAlignment(12) & Qt::AlignRight);
    EXPECT_TRUE(grid.colAlignment(2) & Qt::AlignLeft);
    EXPECT_EQ(grid.colAlignment(3), Qt::AlignCenter);
    EXPECT_TRUE(grid.isCheckBoxCol(11));
    EXPECT_TRUE(s->libraries.featureflags[1]);
    EXPECT_FALSE(s->libraries.featureflags[0]);
    EXPECT_EQ(grid.cellAlignment(0, 4), Qt::AlignCenter);
    EXPECT_EQ(grid.defaultRowHeightTwips(), 420);
    EXPECT_EQ(grid.colComboList(5),
              QStringLiteral("|100m3|10m3|m3|100m2|10m2|m2|100m|10m|延长米|樘|吨|千克|项|宗|台|台班|套|组|座|工日|米|"
                             "元|扇|个|件|只|回路|付|支|片|mm|m|kg"));
}

TEST_F(Layout, OneSheetKeepsTheOthersListsAndCursheetEndsAt1) {
    sheet::settjb(*s, 0);
    const QString ten = s->sheetfieldlists[1];
    // Sheet 1's layout changes after the first build, so its new list below shows a real rebuild,
    // while sheet 10's must stay equal to the saved one.
    layout(1, {{"序号", "syid"}, {"编号", "deh"}, {"类别", "lb"}, {"流水号", "id"}});
    s->sheetfieldlists[2] = QStringLiteral("kept");
    for (int sheet : {10, 19}) {
        // Set to 10 before each call, so that the 1 found afterwards comes from settjb.
        s->cursheet = 10;
        sheet::settjb(*s, sheet);
        EXPECT_EQ(s->cursheet, 1) << sheet;
    }
    sheet::settjb(*s, 1);
    EXPECT_EQ(s->sheetfieldlists[0], QStringLiteral("syid,deh,lb,id"));
    EXPECT_EQ(s->sheetfieldlists[1], ten);
    // settjb(11) builds nothing but lays the headers out again.
    g(10).setText(0, 2, QStringLiteral("x"));
    s->sheetfieldlists[0] = QStringLiteral("untouched");
    sheet::settjb(*s, 11);
    EXPECT_EQ(s->sheetfieldlists[0], QStringLiteral("untouched"));
    EXPECT_EQ(g(10).text(0, 2), QStringLiteral("编号"));
}

TEST_F(Layout, TheDropRuleKeepsTheFirstThirteenAndTheLastFour) {
    // 30 rows: hidden at positions 12, 13, 25 and 26.
    QList<Col> cols;
    // names owns the bytes that Col points to; a temporary QByteArray would be gone before
    // layout() reads it.
    QList<QByteArray> names;
    for (int p = 0; p < 30; ++p) names << QByteArray("f") + QByteArray::number(p + 1);
    for (int p = 0; p < 30; ++p) cols << Col{"列", names[p].constData(), (p == 12 || p == 13 || p == 25 || p == 26) ? -1 : 0};
    layout(10, cols);
    const QString fields = sheet::buildsheetfields(*s, 10);
    const QStringList l = fields.split(QLatin1Char(','));
    // Field names count from 1 and p from 0. Hidden fields are dropped from p 13 to p 25, since 26
    // to 29 are the last four; two of the four hidden ones fall in that range, which leaves 28.
    EXPECT_TRUE(l.contains(QStringLiteral("f13")));   // p 12
    EXPECT_FALSE(l.contains(QStringLiteral("f14")));  // p 13
    EXPECT_FALSE(l.contains(QStringLiteral("f26")));  // p 25
    EXPECT_TRUE(l.contains(QStringLiteral("f27")));   // p 26
    EXPECT_EQ(l.size(), 28);
}

TEST_F(Layout, MoneyColumnsAndTheCaseOfDjBySheet) {
    // With option 21 off, dj and hj are replaced by sums of their parts.
    s->optionflags[21] = 0;
    layout(1, {{"a", "DJ"}, {"b", "rgf"}, {"c", "clf"}, {"d", "jxf"}, {"e", "zcf"}, {"f", "sbf"}, {"g", "glf"},
               {"h", "lr"}, {"i", "zgj"}, {"j", "scrgf"}, {"k", "zc"}, {"l", "rgf*gcl"}, {"m", "dj1"}});
    layout(10, {{"a", "DJ"}, {"b", "dj1"}, {"c", "zcdj"}, {"d", "sbdj*gcl"}, {"e", "zcfhj"}, {"f", "hj/2"}});
    sheet::buildsheetfields(*s, 1);
    sheet::buildsheetfields(*s, 10);
    // Lower-cased first, so DJ is replaced on sheet 1; eight slots at most.
    EXPECT_TRUE(s->sheetfieldlists[0].startsWith(QStringLiteral("rgf+clf+jxf+glf+zgj,rgf,")));
    // DJ at position 0 became a sum and takes no slot. rgf at position 1 gives 2, and so on up to
    // zgj at 8, which gives 9 and fills the eighth slot; the columns from scrgf on get none.
    EXPECT_EQ(map(0), (QList<int>{2, 3, 4, 5, 6, 7, 8, 9}));
    // Sheet 10 keeps DJ as written (not a money name); whole names only are replaced.
    EXPECT_EQ(list(1), (QStringList{"DJ", "dj1", "zcdj", "sbdj*gcl", "zcfhj", "((rgf+clf+jxf+glf+zgj)*gcl)/2"}));
    EXPECT_EQ(map(1), (QList<int>{2, 0, 0, 0, 0, 0, 0, 0}));
    // Option 21 keeps dj.
    s->optionflags[21] = -1;
    // The option is read while the list is built, so changing it needs another build.
    sheet::buildsheetfields(*s, 10);
    EXPECT_EQ(list(1).last(), QStringLiteral("hj/2"));
}

TEST_F(Layout, AColumnTjbCannotEvaluateShowsEmptyAndIsNamed) {
    // The two bad columns stand before gcl and id, to show that a failing column does not shift
    // those after it.
    layout(1, {{"序号", "syid"}, {"编号", "deh"}, {"类别", "lb"}, {"名称", "mc"}, {"坏", "nosuchfield*2"},
               {"注入", "(select 1 from xtxx)"}, {"工程量", "gcl"}, {"流水号", "id"}});
    row(1, 1, 0, 0, 2, QStringLiteral("工程"), QStringLiteral("顶"));
    row(2, 1, 1, 1, 3, QStringLiteral("分部"), QStringLiteral("土方"), 12);
    // A column that fails is reported and the load goes on; the problems come in column order.
    const QStringList problems = sheet::settjb(*s, 1);
    ASSERT_EQ(problems.size(), 2);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("nosuchfield*2")));
    EXPECT_TRUE(problems[1].contains(QStringLiteral("(select 1 from xtxx)")));
    grid::GridData& grid = g(1);
    // Two header rows plus the two rows stored above.
    ASSERT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.text(3, 4), QStringLiteral("土方"));
    EXPECT_TRUE(grid.text(3, 5).isEmpty());
    // The subquery names a real table, yet its column is treated like the unknown field and its
    // value 1 never shows.
    EXPECT_TRUE(grid.text(3, 6).isEmpty());
    EXPECT_EQ(grid.text(3, 7), QStringLiteral("12"));
    EXPECT_EQ(grid.text(3, 8), QStringLiteral("2"));  // the id
}

TEST_F(Layout, DropDownsComeFromTheLibraryTheUnitAndTheTransportSettings) {
    layout(1, {{"序号", "syid"}, {"编号", "deh"}, {"类别", "lb"}, {"名称", "mc"}, {"单位", "dw"}, {"取费", "fy"},
               {"类别一", "hzlb1"}, {"类别二", "hzlb2"}, {"工程类别", "lbmc1"}, {"运输", "SUBTYPE"}, {"流水号", "id"}});
    s->libraries.quotalibdb = std::make_unique<db::Database>();
    s->libraries.quotalibdb->open(test::dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"),
                                  db::OpenMode::ReadOnly);
    // Stored with id 2 before id 1, so the expected list proves sorting by id. The row of glid 4
    // belongs to another unit and must stay out.
    d().execute(QStringLiteral("INSERT INTO zlje (glid, syid, id, mc) VALUES (3, '工程类别', 2, '二类'), (3, '工程类别', 1, '一类'), "
                               "(4, '工程类别', 1, '别的')"));
    d().execute(QStringLiteral("DELETE FROM tbl工程运距设置"));
    // SortID puts 砂石 before 钢材 although it is stored second, the blanks around 钢材 are trimmed, and
    // the row with lb 2 is left out.
    d().execute(QStringLiteral("INSERT INTO tbl工程运距设置 (SortID, lb, 材料类型, 运输类型) VALUES (2, 1, ' 钢材 ', '0'), "
                               "(1, 1, '砂石', '0'), (3, 2, '水泥', '0')"));
    // transporttypes() hands out a stored text that outlives a call, so it is emptied to show what
    // this load writes.
    sheet::transporttypes().clear();
    sheet::settjb(*s, 1);
    EXPECT_EQ(g(1).colComboList(7), QStringLiteral("0\t一般子目|90\t土方|91\t石方|99\t吊装基数|999\t百分比子目|"));
    EXPECT_EQ(g(1).colComboList(8), QStringLiteral("0\t非泵送|1\t泵送|"));
    EXPECT_EQ(g(1).colComboList(9), QStringLiteral("|一类|二类|"));
    EXPECT_EQ(sheet::transporttypes(), QStringLiteral("砂石|钢材|"));
}

TEST_F(Layout, SetjjlbCopiesSheet1InColumnOrder) {
    // Rows stored out of column order: the copy follows col.
    d().execute(QStringLiteral("DELETE FROM bg WHERE bgid IN (1, 19)"));
    // Each heading carries its own col number, so a copy in stored order would show up as wrong
    // names.
    for (int c : {3, 1, 2, 14, 7, 4, 5, 6, 8, 9, 10, 11, 12, 13})
        d().execute(QStringLiteral("INSERT INTO bg (bgid, col, mc, gs, yc) VALUES (1, ?, ?, 'mc', 0)"),
                    {c, QStringLiteral("列%1").arg(c)});
    QList<qint64> loaded;
    // The hook stands in for the sheet load and notes which unit was current when it was called.
    project::unitloadhooks().loadsheets = [&](project::ProjectSession& x) {
        loaded << *x.curunit;
        return QStringList();
    };
    sheet::setjjlb(*s, 1, {});
    // The hooks are shared and the lambda refers to the local list, so they must be reset before
    // this test ends.
    project::unitloadhooks() = {};
    EXPECT_EQ(loaded, QList<qint64>{3});
    db::Recordset rs = d().query(QStringLiteral("SELECT col, mc, yc FROM bg WHERE bgid = 19 AND col <= 14 ORDER BY col"));
    QStringList hidden;
    for (; !rs.eof(); rs.moveNext())
        if (rs.number(QStringLiteral("yc")) != 0) hidden << rs.text(QStringLiteral("mc"));
    // The source rows all have yc 0, so these four were hidden by setjjlb itself.
    EXPECT_EQ(hidden, (QStringList{"列7", "列11", "列12", "列13"}));
    // The copy would have brought 列14 here; setjjlb gives this column its own heading.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT mc FROM bg WHERE bgid = 19 AND col = 14")).toString(),
              QStringLiteral("人工费"));
}

}  // namespace
