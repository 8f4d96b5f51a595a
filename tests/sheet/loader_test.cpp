// Loading a sheet as an outline tree, refreshing it in place, refreshing rows.
#include "calc/fee_files.h"
#include "platform/numbers/numbers.h"
#include "sheet/refresh_row.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_select.h"
#include "sheet_fixture.h"

using namespace gj;
using sheet::detail::rowcolour;

namespace {

class Loader : public test::SheetFixture {
protected:
    QList<QPair<int, int>> progress;

    void SetUp() override {
        SheetFixture::SetUp();
        sheet::loadprogress() = [this](int v, int m) { progress.append({v, m}); };
        row(1, 1, 0, 0, 1, QStringLiteral("工程"), QStringLiteral("演示单位工程"));
        row(2, 1, 1, 1, 2, QStringLiteral("分部"), QStringLiteral("土石方工程"), 1, 5);
        row(3, 1, 2, 2, 3, QStringLiteral("清单"), QStringLiteral("挖沟槽土方"), 100, 20);
        row(4, 1, 3, 3, 4, QStringLiteral("子目"), QStringLiteral("人工挖沟槽"), 1, 10, QStringLiteral("5"));
        row(5, 1, 4, 3, 5, QStringLiteral("主材"), QStringLiteral("垫层材料"), 2, 3, QStringLiteral("5"));
        row(6, 1, 4, 3, 6, QStringLiteral("主材"), QStringLiteral("砂"), 0, 0);
        row(7, 1, 2, 2, 7, QStringLiteral("清单"), QStringLiteral("回填方"), 50, 8);
        row(8, 1, 1, 1, 8, QStringLiteral("分部"), QStringLiteral("砌筑工程"), 12);
        row(9, 10, 1, 2, 1, QStringLiteral("分部"), QStringLiteral("另一张表的行"));
        row(10, 1, 0, 2, 9, QStringLiteral("工程"), QStringLiteral("第二个顶行"));
        row(11, 1, 0, 0, 1, QStringLiteral("工程"), QStringLiteral("别的单位"), 0, 0, {}, 4);
        // The template's 人工费 column shows the labour at market price.
        d().execute(QStringLiteral("UPDATE tjb SET scrgf = rgf"));
        // Fee file 5 is a 子目 file in column 6's list.
        g(1).setColCount(7);
        g(1).setColComboList(6, QStringLiteral("|1\t建筑工程|5\t子目取费"));
    }
    QList<qint64> shownids() {
        QList<qint64> ids;
        for (int r = 2; r < g(1).rowCount(); ++r) ids << g(1).text(r, g(1).colCount() - 1).toLongLong();
        return ids;
    }
};

TEST_F(Loader, BuildsTheTreeWithLevelsColoursAndBillNumbers) {
    sheet::settjb(*s, 1);
    grid::GridData& grid = g(1);
    // Each id once, children of this sheet and unit only; the second top row stays at the top.
    EXPECT_EQ(shownids(), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 10}));
    QList<int> levels;
    for (int r = 2; r < grid.rowCount(); ++r) levels << grid.outlineLevel(r);
    // The main materials hang below the quota item, the second beside the first.
    EXPECT_EQ(levels, (QList<int>{0, 1, 2, 3, 4, 4, 2, 1, 0}));
    const int last = grid.colCount() - 1;
    EXPECT_EQ(grid.backColor(2, 2), rowcolour(0));
    EXPECT_EQ(grid.backColor(2, last), rowcolour(0));
    EXPECT_EQ(grid.backColor(3, 4), rowcolour(1));
    EXPECT_TRUE(grid.isBold(3, 4));
    EXPECT_EQ(grid.backColor(4, 2), rowcolour(5));  // a bill
    EXPECT_FALSE(grid.backColor(5, 2).isValid());   // a quota item has none
    // Fee file 5 is listed as a 子目 file: red, over the main-material colour too.
    EXPECT_EQ(grid.foreColor(5, 4), QColor(255, 0, 0));
    EXPECT_EQ(grid.foreColor(6, 4), QColor(255, 0, 0));
    EXPECT_EQ(grid.foreColor(7, 4).rgb(), rowcolour(6).rgb());
    // Bill numbers in column 0, bold.
    EXPECT_EQ(grid.text(4, 0), QStringLiteral("1"));
    EXPECT_EQ(grid.text(8, 0), QStringLiteral("2"));
    EXPECT_TRUE(grid.isBold(8, 0));
    EXPECT_TRUE(grid.text(5, 0).isEmpty());
    // Heading clean-up: a quantity of 1 and the price go, 12 stays; money columns empty.
    EXPECT_TRUE(grid.text(3, 8).isEmpty());
    EXPECT_TRUE(grid.text(3, 9).isEmpty());
    EXPECT_TRUE(grid.text(3, 11).isEmpty());
    EXPECT_EQ(grid.text(9, 8), QStringLiteral("12"));
    EXPECT_EQ(grid.text(4, 9), QStringLiteral("20"));
    EXPECT_EQ(grid.text(4, 11), QStringLiteral("20"));
    EXPECT_TRUE(grid.text(7, 9).isEmpty());          // 0 from column 9 on shows empty
    EXPECT_EQ(grid.text(7, 8), QStringLiteral("0"));  // the quantity of an item keeps it
    // Icons by level on depths 1 to 4.
    EXPECT_FALSE(grid.picture(2, grid.outlineCol()).isNull());
    EXPECT_FALSE(grid.picture(5, grid.outlineCol()).isNull());
    EXPECT_TRUE(grid.picture(6, grid.outlineCol()).isNull());
    // Folded at level 2.
    EXPECT_FALSE(grid.isHiddenByOutline(5));
    EXPECT_TRUE(grid.isHiddenByOutline(6));
    // The first 子目 is selected.
    EXPECT_EQ(grid.currentRow(), 5);
    EXPECT_EQ(s->currowid, 4);
    EXPECT_EQ(s->cursheet, 1);
    // Progress over the sheet's rows of every unit, then back to 0.
    ASSERT_GE(progress.size(), 3);
    EXPECT_EQ(progress.first(), qMakePair(1, 11));
    EXPECT_EQ(progress.last(), qMakePair(0, 11));
    EXPECT_EQ(progress.at(progress.size() - 2).first, 10);
}

TEST_F(Loader, SiblingsComeBySyidThenAsAddedAndNineLevelsDeepAtMost) {
    d().execute(QStringLiteral("DELETE FROM tjb"));
    // A chain eleven levels deep under heading 20; its siblings 40 and 30
    // share a syid (added in that order), 50 comes first by its syid, and
    // 60 names a parent that is not on the sheet.
    for (int i = 0; i < 11; ++i)
        row(20 + i, 1, i, i ? 19 + i : 0, 5, QStringLiteral("分部"), QStringLiteral("层%1").arg(i));
    row(40, 1, 1, 20, 7, QStringLiteral("子目"), QStringLiteral("后加同序"));
    row(39, 1, 1, 20, 7, QStringLiteral("子目"), QStringLiteral("再加同序"));
    row(50, 1, 1, 20, 2, QStringLiteral("子目"), QStringLiteral("序号最小"));
    row(60, 1, 1, 999, 1, QStringLiteral("子目"), QStringLiteral("无父行"));
    d().execute(QStringLiteral("UPDATE tjb SET dwxs = 'x' WHERE id = 60"));
    sheet::settjb(*s, 1);
    EXPECT_EQ(shownids(), (QList<qint64>{20, 50, 21, 22, 23, 24, 25, 26, 27, 28, 40, 39}));
}

TEST_F(Loader, AViewHearsOneResetForTheRebuildThenTheSelection) {
    grid::GridData& grid = g(1);
    sheet::settjb(*s, 1);
    QStringList heard;
    QObject::connect(&grid, &grid::GridData::resetDone, [&] { heard << QStringLiteral("reset"); });
    QObject::connect(&grid, &grid::GridData::outlineChanged, [&] { heard << QStringLiteral("outline"); });
    QObject::connect(&grid, &grid::GridData::rowsInserted, [&] { heard << QStringLiteral("rows"); });
    QObject::connect(&grid, &grid::GridData::cellsChanged, [&] { heard << QStringLiteral("cells"); });
    QObject::connect(&grid, &grid::GridData::currentCellChanged, [&] { heard << QStringLiteral("current"); });
    grid.setCurrentCell(3, 1);
    d().execute(QStringLiteral("DELETE FROM tjb WHERE id = 2"));
    heard.clear();
    sheet::loadsheet(*s, grid, 1, 0);
    // No row, cell or outline change one by one: one reset, then the
    // selection, where the window hears it.
    EXPECT_EQ(heard.count(QStringLiteral("reset")), 1);
    EXPECT_FALSE(heard.contains(QStringLiteral("outline")));
    EXPECT_FALSE(heard.contains(QStringLiteral("rows")));
    EXPECT_FALSE(heard.contains(QStringLiteral("cells")));
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard.last(), QStringLiteral("current"));
    EXPECT_GT(heard.lastIndexOf(QStringLiteral("current")), heard.indexOf(QStringLiteral("reset")));
    EXPECT_EQ(s->currowid, 8);  // the deleted row's place: the first 分部
}

TEST_F(Loader, ReselectsThePreviousRowElseTheFirstQuotaItem) {
    sheet::settjb(*s, 1);
    g(1).setCurrentCell(8, 4);
    sheet::settjb(*s, 1);
    EXPECT_EQ(g(1).currentRow(), 8);
    EXPECT_EQ(s->currowid, 7);
    d().execute(QStringLiteral("DELETE FROM tjb WHERE id = 7"));
    sheet::settjb(*s, 1);
    EXPECT_EQ(s->currowid, 4);
    // No 子目: the first 分部, then row 2.
    d().execute(QStringLiteral("DELETE FROM tjb WHERE id = 4"));
    g(1).setCurrentCell(2, 1);
    d().execute(QStringLiteral("UPDATE tjb SET lbid = 5 WHERE id = 1"));  // the top row is gone from the top
    sheet::settjb(*s, 1);
    EXPECT_EQ(g(1).text(g(1).currentRow(), 3), QStringLiteral("工程"));  // id 10, row 2
    EXPECT_EQ(s->currowid, 10);
}

TEST_F(Loader, ABillSevenDeepHasNoColourUntilItsRowIsRefreshed) {
    d().execute(QStringLiteral("DELETE FROM tjb"));
    const char* kinds[] = {"工程", "分部", "分项", "子项", "子项", "子项", "清单"};
    for (int i = 0; i < 7; ++i)
        row(100 + i, 1, i, i ? 99 + i : 0, i, QString::fromUtf8(kinds[i]), QStringLiteral("深%1").arg(i), 3, 2);
    sheet::settjb(*s, 1);
    const int bill = gridrow(1, 106);
    ASSERT_EQ(bill, 8);
    EXPECT_FALSE(g(1).backColor(bill, 2).isValid());
    EXPECT_EQ(g(1).backColor(bill - 1, 2), rowcolour(5));  // a heading at depth 6 (level 5)
    s->cursheet = 1;
    int r = -1;
    sheet::refreshrow(*s, g(1), r, 106);
    EXPECT_EQ(r, bill);
    EXPECT_EQ(g(1).backColor(bill, 2), rowcolour(5));
}

TEST_F(Loader, RefreshInPlaceKeepsStylesAndSelection) {
    sheet::settjb(*s, 1);
    grid::GridData& grid = g(1);
    grid.setCurrentCell(9, 4);
    s->currowid = 8;
    d().execute(QStringLiteral("UPDATE tjb SET mc = '砌体', gcl = 0.5 WHERE id = 8"));
    d().execute(QStringLiteral("UPDATE tjb SET dj = 30, rgf = 30 WHERE id = 3"));
    d().execute(QStringLiteral("DELETE FROM tjb WHERE id = 7"));
    const QColor before = grid.backColor(4, 2);
    sheet::loadsheet(*s, grid, 1, 2);
    EXPECT_EQ(grid.text(9, 4), QStringLiteral("砌体"));
    EXPECT_TRUE(grid.text(9, 8).isEmpty());  // 0.5 sorts before "1"
    EXPECT_EQ(grid.text(4, 9), QStringLiteral("30"));
    EXPECT_EQ(grid.text(8, 4), QStringLiteral("回填方"));  // not found: left as it is
    EXPECT_EQ(grid.backColor(4, 2), before);
    EXPECT_EQ(grid.currentRow(), 9);
    EXPECT_EQ(s->currowid, 8);
    EXPECT_EQ(grid.rowCount(), 11);
}

// The fee-file list of the unit marks the rows on an item's own program
// ("子目费用…") red when the sheet is loaded; others keep their colour.
TEST_F(Loader, RowsOnAnItemsOwnProgramFromTheFeeListShowRed) {
    d().execute(QStringLiteral("DELETE FROM fylist WHERE glid = 3"));
    d().execute(QStringLiteral("INSERT INTO fylist (id, lb, mc, glid) VALUES (1, 1, '建筑工程', 3), "
                               "(5, 1, '子目费用文件', 3)"));
    g(1).setColComboList(6, QString());
    calc::loadfylist(*s);
    EXPECT_EQ(g(1).colComboList(6), QStringLiteral("0\t不取费|1\t建筑工程|5\t子目费用文件|"));
    sheet::settjb(*s, 1);
    grid::GridData& grid = g(1);
    EXPECT_EQ(grid.foreColor(5, 4), QColor(255, 0, 0));  // fy 5
    EXPECT_EQ(grid.foreColor(6, 4), QColor(255, 0, 0));
    EXPECT_NE(grid.foreColor(4, 4), QColor(255, 0, 0));  // the bill
}

TEST_F(Loader, RefreshrowFillsStylesAndFindsRowsById) {
    sheet::settjb(*s, 1);
    grid::GridData& grid = g(1);
    s->cursheet = 1;
    // An unknown id changes nothing and leaves the row argument empty.
    int none = -1;
    sheet::refreshrow(*s, grid, none, 777);
    EXPECT_EQ(none, -1);
    // A main material below a labour row takes its level; only styles are added.
    grid.setText(5, 3, QStringLiteral("人工"));
    grid.setOutlineLevel(5, 3);
    grid.setBackColor({6, 2, 6, 3}, QColor(1, 2, 3));
    d().execute(QStringLiteral("UPDATE tjb SET mc = '中砂' WHERE id = 5"));
    int r = 6;
    sheet::refreshrow(*s, grid, r, 5);
    EXPECT_EQ(grid.text(6, 4), QStringLiteral("中砂"));
    EXPECT_EQ(grid.outlineLevel(6), 3);
    EXPECT_EQ(grid.foreColor(6, 4), QColor(255, 0, 0));  // its fee file rule comes last
    EXPECT_EQ(grid.backColor(6, 2), QColor(1, 2, 3));
    // The next main material sits beside it, in the main-material colour.
    int next = 7;
    sheet::refreshrow(*s, grid, next, 6);
    EXPECT_EQ(grid.outlineLevel(7), 3);
    EXPECT_EQ(grid.foreColor(7, 4).rgb(), rowcolour(6).rgb());
    // A heading row: level colour, bold, clean-up.
    grid.setText(3, 8, QStringLiteral("x"));
    int h = -1;
    sheet::refreshrow(*s, grid, h, 2);
    EXPECT_EQ(h, 3);
    EXPECT_TRUE(grid.text(3, 8).isEmpty());
    EXPECT_EQ(grid.backColor(3, 5), rowcolour(1));
    EXPECT_TRUE(grid.isBold(3, 4));
}

// A row redrawn again and again reads it through the sheet's list as it is
// at that moment: a list changed between two redraws shows at once; a
// column the table lacks keeps its cell.
TEST_F(Loader, RefreshrowFollowsTheListAsItChanges) {
    sheet::settjb(*s, 1);
    grid::GridData& grid = g(1);
    s->cursheet = 1;
    QString& list = s->sheetfieldlists[size_t(calc::sheetkind(1))];
    const QStringList columns = list.split(QLatin1Char(','));
    ASSERT_GT(columns.size(), 4);
    ASSERT_EQ(columns.at(3).trimmed(), QStringLiteral("mc"));
    const int r = gridrow(1, 4);
    const auto refreshed = [&] {
        int at = r;
        sheet::refreshrow(*s, grid, at, 4);
        return grid.text(r, 4);
    };
    EXPECT_EQ(refreshed(), QStringLiteral("人工挖沟槽"));
    // The unit of the row through the list with dw where mc stood.
    QStringList changed = columns;
    changed[3] = QStringLiteral("dw");
    list = changed.join(QLatin1Char(','));
    d().execute(QStringLiteral("UPDATE tjb SET dw = 'm3' WHERE id = 4"));
    EXPECT_EQ(refreshed(), QStringLiteral("m3"));
    // A column the table lacks: the cell keeps what it showed, the others
    // still follow the row.
    changed[3] = QStringLiteral("extra1");
    d().execute(QStringLiteral("UPDATE tjb SET dw = 'm2', gcl = 7 WHERE id = 4"));
    list = changed.join(QLatin1Char(','));
    EXPECT_EQ(refreshed(), QStringLiteral("m3"));
    EXPECT_EQ(grid.text(r, 8), QStringLiteral("7"));
    // Back to the list as it was.
    list = columns.join(QLatin1Char(','));
    d().execute(QStringLiteral("UPDATE tjb SET mc = '改名' WHERE id = 4"));
    EXPECT_EQ(refreshed(), QStringLiteral("改名"));
}

TEST_F(Loader, ASheetWithoutRowsOrListShowsItsHeaderOnly) {
    d().execute(QStringLiteral("DELETE FROM tjb"));
    sheet::settjb(*s, 0);
    for (int n : {1, 10, 19}) {
        EXPECT_EQ(g(n).rowCount(), 2) << n;
        EXPECT_EQ(g(n).fixedRows(), 2) << n;
    }
    EXPECT_EQ(s->currowid, 0);
    EXPECT_EQ(g(10).text(1, 9), QStringLiteral("综合单价"));
}

// Values of every stored kind for rows 3 to 9. Per row: deh, hzlb1 (an
// integer column), note (text), dj1 (a number column), check3 (Yes/No),
// gcl, hj, mc; each kind in a column where 0 shows and one where it does not.
const char* const kAwkwardValues[] = {
    "deh = '0', hzlb1 = 9007199254740993, note = '0', dj1 = 0.1 + 0.2, check3 = 1, hj = 9.2e18",
    "deh = NULL, hzlb1 = 0, note = x'41ff', dj1 = 1e20, check3 = 2.5, gcl = NULL, hj = -9.2e18",
    "deh = 12, hzlb1 = 'abc', note = '', dj1 = NULL, check3 = 'x', gcl = 0, hj = 0, mc = NULL",
    "deh = ' 0', hzlb1 = -9223372036854775808, note = ' 0', dj1 = -2.5e-7, check3 = NULL, dwxs = 1.0",
    "deh = 'x', hzlb1 = 2.5, note = 7, dj1 = 'abc', check3 = 0, hj = -0.0, gcl = -0.0",
    "deh = CAST(x'41ff42' AS TEXT), hzlb1 = 9223372036854775807, note = x'30', dj1 = x'', check3 = 0.4, "
    "hj = 1e-300, mc = CAST(x'efbbbf41' AS TEXT)",
    "deh = '1.50', hzlb1 = '0', note = '演示子目名称很长的一段', dj1 = 1523.82539999999, check3 = -1, "
    "hj = 123456789012.345, mc = 'éè', gcl = 1e16",
};

// The rebuild writes each value into an empty cell of a new row; the
// in-place rewrite writes the same values over what the rows show. Both
// must show the same: awkward values of every stored kind, in columns
// where a 0 shows and where it shows empty, in Yes/No columns and a column
// the select cannot read.
TEST_F(Loader, TheRebuildShowsWhatTheRewriteOfTheSameValuesShows) {
    d().execute(QStringLiteral("DELETE FROM tjb"));
    row(1, 1, 0, 0, 1, QStringLiteral("工程"), QStringLiteral("顶行"));
    for (qint64 id = 2; id <= 6; ++id)
        row(id, 1, 1, 1, int(id), QStringLiteral("子目"), QStringLiteral("子目%1").arg(id), 2, 3);
    row(7, 1, 1, 1, 7, QStringLiteral("子目"), QStringLiteral("别的单位"), 2, 3, {}, 4);
    row(8, 10, 1, 1, 8, QStringLiteral("子目"), QStringLiteral("别的表"), 2, 3);
    // Per row: deh, hzlb1 (an integer column), note (text), dj1 (a number
    // column), check3 (Yes/No), gcl, dwxs.
    struct Values {
        qint64 id;
        const char* sql;
    };
    const Values values[] = {
        {2, "deh = '0', hzlb1 = 9007199254740993, note = '0', dj1 = 0.1 + 0.2, check3 = 1"},
        {3, "deh = NULL, hzlb1 = 0, note = x'41ff', dj1 = 1e20, check3 = 2.5, gcl = NULL"},
        {4, "deh = 12, hzlb1 = 'abc', note = '', dj1 = NULL, check3 = 'x', gcl = 0, hj = 0"},
        {5, "deh = ' 0', hzlb1 = -9223372036854775808, note = ' 0', dj1 = -2.5e-7, check3 = NULL, dwxs = 1.0"},
        {6, "deh = 'x', hzlb1 = 2.5, note = 7, dj1 = 'abc', check3 = 0, hj = -0.0"},
    };
    for (const Values& v : values)
        d().execute(QStringLiteral("UPDATE tjb SET %1 WHERE id = ?").arg(QLatin1String(v.sql)), {v.id});
    // Grid columns 1 to 14: k 0 to 7 keep a 0, from k 8 (grid column 9) on it shows empty.
    s->sheetfieldlists[0] =
        QStringLiteral("deh,mc,lb,dwxs,check3,fy,gcl*dj,gcl,hj,hzlb1,note,dj1,nosuchcol,id");
    grid::GridData& grid = g(1);
    const QStringList errors = sheet::loadsheet(*s, grid, 1, 0);
    EXPECT_EQ(errors.size(), 1);  // nosuchcol
    ASSERT_EQ(shownids(), (QList<qint64>{1, 2, 3, 4, 5, 6}));

    using Cells = std::vector<std::pair<QString, grid::CheckState>>;
    auto cells = [&] {
        Cells all;
        for (int r = 2; r < grid.rowCount(); ++r)
            for (int c = 0; c < grid.colCount(); ++c) all.emplace_back(grid.text(r, c), grid.check(r, c));
        return all;
    };
    const Cells rebuilt = cells();
    sheet::loadsheet(*s, grid, 1, 2);
    const Cells rewritten = cells();
    ASSERT_EQ(rebuilt.size(), rewritten.size());
    for (size_t i = 0; i < rebuilt.size(); ++i) {
        const int r = 2 + int(i) / grid.colCount(), c = int(i) % grid.colCount();
        EXPECT_EQ(rebuilt[i].first, rewritten[i].first) << "row " << r << " column " << c;
        EXPECT_EQ(rebuilt[i].second, rewritten[i].second) << "row " << r << " column " << c;
    }

    // What the values show, told outright.
    const int r2 = gridrow(1, 2), r3 = gridrow(1, 3), r4 = gridrow(1, 4), r5 = gridrow(1, 5), r6 = gridrow(1, 6);
    EXPECT_EQ(grid.text(r2, 1), QStringLiteral("0"));                  // a text 0 before column 9 stays
    EXPECT_EQ(grid.text(r2, 10), QStringLiteral("9007199254740993"));  // every digit of a big integer
    EXPECT_TRUE(grid.text(r2, 11).isEmpty());                         // a text 0 from column 9 on
    EXPECT_EQ(grid.text(r2, 12), num::plainText(0.1 + 0.2));
    EXPECT_EQ(grid.check(r2, 5), grid::CheckState::Ticked);
    EXPECT_TRUE(grid.text(r3, 1).isEmpty());
    EXPECT_TRUE(grid.text(r3, 10).isEmpty());  // an integer 0 from column 9 on
    EXPECT_EQ(grid.text(r3, 11), QString::fromUtf8(QByteArray("\x41\xff")));
    EXPECT_EQ(grid.check(r3, 5), grid::CheckState::Ticked);
    EXPECT_EQ(grid.text(r4, 1), QStringLiteral("12"));
    EXPECT_EQ(grid.text(r4, 8), QStringLiteral("0"));  // a number 0 before column 9 stays
    EXPECT_TRUE(grid.text(r4, 9).isEmpty());
    EXPECT_EQ(grid.text(r4, 10), QStringLiteral("abc"));
    EXPECT_EQ(grid.check(r4, 5), grid::CheckState::Cleared);
    EXPECT_EQ(grid.text(r5, 1), QStringLiteral(" 0"));
    EXPECT_EQ(grid.text(r5, 10), QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(grid.text(r5, 11), QStringLiteral(" 0"));
    EXPECT_EQ(grid.text(r5, 4), QStringLiteral("1"));  // a parent named by a number
    EXPECT_EQ(grid.check(r5, 5), grid::CheckState::Cleared);
    EXPECT_EQ(grid.text(r6, 10), num::plainText(2.5));
    EXPECT_EQ(grid.text(r6, 11), QStringLiteral("7"));
    EXPECT_EQ(grid.text(r6, 12), QStringLiteral("abc"));
    EXPECT_TRUE(grid.text(r6, 9).isEmpty());  // -0.0
    for (int r : {r2, r3, r4, r5, r6}) EXPECT_TRUE(grid.text(r, 13).isEmpty()) << r;  // nosuchcol
}

// The in-place rewrite reads each value as stored and writes only the
// cells whose text changes; the plain way reads every value as a QVariant
// and writes it through fillrow, then cleans up the heading rows. Over the
// same stale grid both must leave every cell as the other does: texts,
// boxes and styles, on rows of the unit's sheet, of another unit and of
// another sheet, and again when the rewrite runs over its own result.
TEST_F(Loader, TheRewriteInPlaceShowsWhatFillrowShowsOverStaleCells) {
    d().execute(QStringLiteral("DELETE FROM tjb"));
    row(1, 1, 0, 0, 1, QStringLiteral("工程"), QStringLiteral("顶行"), 1, 5);
    row(2, 1, 1, 1, 2, QStringLiteral("分部"), QStringLiteral("土石方工程"), 0.5, 5);
    for (qint64 id = 3; id <= 9; ++id)
        row(id, 1, 2, 2, int(id), QStringLiteral("子目"), QStringLiteral("子目%1").arg(id), 2, 3);
    row(10, 1, 2, 2, 10, QStringLiteral("子目"), QStringLiteral("别的单位"), 2, 3, {}, 4);
    row(11, 10, 2, 2, 11, QStringLiteral("子目"), QStringLiteral("别的表"), 2, 3);
    s->sheetfieldlists[0] =
        QStringLiteral("deh,mc,lb,dwxs,check3,fy,gcl*dj,gcl,hj,hzlb1,note,dj1,nosuchcol,id");
    grid::GridData& grid = g(1);
    sheet::loadsheet(*s, grid, 1, 0);
    const int last = grid.colCount() - 1;
    // Rows of another unit and of another sheet shown by hand.
    for (qint64 id : {10, 11}) grid.setText(grid.appendRow(), last, QString::number(id));
    grid.setRowHidden(4, true);

    // The values change after the load.
    for (qint64 id = 3; id <= 9; ++id)
        d().execute(QStringLiteral("UPDATE tjb SET %1 WHERE id = ?").arg(QLatin1String(kAwkwardValues[id - 3])), {id});
    d().execute(QStringLiteral("UPDATE tjb SET mc = '改了', hj = 0 WHERE id IN (10, 11)"));
    d().execute(QStringLiteral("UPDATE tjb SET mc = 'x', gcl = 1 WHERE id = 1"));

    // What the grid showed before, some of it the text the value shows.
    auto stale = [&] {
        const QStringList texts = {QStringLiteral("陈旧的文字很长很长"), QStringLiteral("0"), QStringLiteral("1.5"),
                                   QString(), QStringLiteral("abc"), QStringLiteral("12"), QStringLiteral("子目"),
                                   QStringLiteral("x")};
        for (int r = 2; r < grid.rowCount(); ++r)
            for (int c = 1; c < last; ++c) {
                grid.setText(r, c, texts[(r * 3 + c) % texts.size()]);
                grid.setCheck(grid::CellRange::cell(r, c), (r + c) % 3 ? grid::CheckState::Ticked
                                                                      : grid::CheckState::Cleared);
            }
    };
    struct Cell {
        QString text;
        grid::CheckState check;
        bool bold;
        QRgb back, fore;
        bool operator==(const Cell&) const = default;
    };
    auto cells = [&] {
        std::vector<Cell> all;
        for (int r = 0; r < grid.rowCount(); ++r)
            for (int c = 0; c < grid.colCount(); ++c)
                all.push_back({grid.text(r, c), grid.check(r, c), grid.isBold(r, c), grid.backColor(r, c).rgba(),
                               grid.foreColor(r, c).rgba()});
        return all;
    };
    auto hidden = [&] {
        QList<bool> rows;
        for (int r = 0; r < grid.rowCount(); ++r) rows << grid.isRowHidden(r) << grid.isHiddenByOutline(r);
        return rows;
    };
    auto same = [&](const std::vector<Cell>& want, const std::vector<Cell>& got) {
        ASSERT_EQ(want.size(), got.size());
        for (size_t i = 0; i < want.size(); ++i) {
            const int r = int(i) / grid.colCount(), c = int(i) % grid.colCount();
            EXPECT_EQ(want[i].text, got[i].text) << "row " << r << " column " << c;
            EXPECT_TRUE(want[i] == got[i]) << "row " << r << " column " << c;
        }
    };

    // The plain way: each shown row's record as QVariants through fillrow.
    stale();
    const sheet::SheetSelect select = sheet::compileselect(d(), s->sheetfieldlists[0]);
    for (int r = 2; r < grid.rowCount(); ++r) {
        db::Recordset rs = sheet::sheetquery(d(), select, false, QStringLiteral("id = ?"),
                                                  {grid.text(r, last).toLongLong()});
        if (rs.eof()) continue;
        sheet::detail::fillrow(grid, r, rs, select, false);
        if (!sheet::kItemKinds.contains(grid.text(r, 3))) sheet::detail::headingcleanup(*s, grid, r, 1);
    }
    const std::vector<Cell> plain = cells();
    const QList<bool> plainhidden = hidden();
    // The values reached the grid.
    const int r3 = gridrow(1, 3), r8 = gridrow(1, 8);
    EXPECT_EQ(grid.text(r3, 12), num::plainText(0.1 + 0.2));
    EXPECT_EQ(grid.text(r8, 1), QString::fromUtf8(QByteArray("\x41\xff\x42")));
    EXPECT_EQ(grid.text(gridrow(1, 10), 2), QStringLiteral("改了"));

    stale();
    sheet::loadsheet(*s, grid, 1, 2);
    {
        SCOPED_TRACE("over stale cells");
        same(plain, cells());
    }
    EXPECT_EQ(hidden(), plainhidden);
    sheet::loadsheet(*s, grid, 1, 2);
    {
        SCOPED_TRACE("over its own result");
        same(plain, cells());
    }
}

// A row redrawn reads its values as stored into the grid; the plain way
// reads them as QVariants and writes them through fillrow in refresh mode.
// Over the same stale cells both must leave every cell alike, for values
// of every kind, a column the select cannot read and a Yes/No column.
TEST_F(Loader, ARedrawnRowShowsWhatFillrowShowsOfItsValues) {
    d().execute(QStringLiteral("DELETE FROM tjb"));
    row(1, 1, 0, 0, 1, QStringLiteral("工程"), QStringLiteral("顶行"), 1, 5);
    row(2, 1, 1, 1, 2, QStringLiteral("分部"), QStringLiteral("土石方工程"), 0.5, 5);
    for (qint64 id = 3; id <= 9; ++id)
        row(id, 1, 2, 2, int(id), QStringLiteral("子目"), QStringLiteral("子目%1").arg(id), 2, 3);
    s->sheetfieldlists[0] =
        QStringLiteral("deh,mc,lb,dwxs,check3,fy,gcl*dj,gcl,hj,hzlb1,note,dj1,nosuchcol,id");
    s->cursheet = 1;
    grid::GridData& grid = g(1);
    sheet::loadsheet(*s, grid, 1, 0);
    for (qint64 id = 3; id <= 9; ++id)
        d().execute(QStringLiteral("UPDATE tjb SET %1 WHERE id = ?").arg(QLatin1String(kAwkwardValues[id - 3])), {id});

    const int last = grid.colCount() - 1;
    const QStringList texts = {QStringLiteral("陈旧的文字"), QStringLiteral("0"), QStringLiteral("1.5"), QString(),
                               QStringLiteral("abc"), QStringLiteral("12")};
    auto stale = [&](int r) {
        for (int c = 1; c < last; ++c) {
            grid.setText(r, c, texts[(r * 3 + c) % texts.size()]);
            grid.setCheck(grid::CellRange::cell(r, c),
                          (r + c) % 3 ? grid::CheckState::Ticked : grid::CheckState::Cleared);
        }
    };
    using Cells = std::vector<std::pair<QString, grid::CheckState>>;
    auto cellsof = [&](int r) {
        Cells all;
        for (int c = 0; c < grid.colCount(); ++c) all.emplace_back(grid.text(r, c), grid.check(r, c));
        return all;
    };
    const sheet::SheetSelect select = sheet::compileselect(d(), s->sheetfieldlists[0]);
    // The item rows: a heading row is cleaned up after it is filled.
    for (qint64 id = 3; id <= 9; ++id) {
        SCOPED_TRACE(id);
        const int r = gridrow(1, id);
        ASSERT_GE(r, 0);
        stale(r);
        db::Recordset rs = sheet::sheetquery(d(), select, false, QStringLiteral("id = ?"), {id});
        ASSERT_FALSE(rs.eof());
        sheet::detail::fillrow(grid, r, rs, select, true);
        const Cells plain = cellsof(r);
        stale(r);
        int at = r;
        sheet::refreshrow(*s, grid, at, id);
        const Cells redrawn = cellsof(r);
        ASSERT_EQ(plain.size(), redrawn.size());
        for (int c = 1; c < last; ++c) {
            EXPECT_EQ(plain[size_t(c)].first, redrawn[size_t(c)].first) << "column " << c;
            EXPECT_EQ(plain[size_t(c)].second, redrawn[size_t(c)].second) << "column " << c;
        }
    }
    // A column the select cannot read keeps what it showed.
    const int r3 = gridrow(1, 3);
    grid.setText(r3, 13, QStringLiteral("留着"));
    int at = r3;
    sheet::refreshrow(*s, grid, at, 3);
    EXPECT_EQ(grid.text(r3, 13), QStringLiteral("留着"));
    EXPECT_EQ(grid.text(r3, 12), num::plainText(0.1 + 0.2));
}

}  // namespace
