// Inserting rows into the item sheets: what each kind code makes at each
// kind of cursor row, the refusals, numbering, fee files and failures.
#include "insert_fixture.h"

#include <tuple>

#include "support/failing_writes.h"
#include "sheet/command_hooks.h"

using namespace gj;
using gj::test::prompts;
using test::InsertFixture;

namespace {

struct PlaceCase {
    const char* name;
    int sheet;
    qint64 cursorid;
    int kindcode;
    const char* lb;  // kind text written
    int delb;        // kind code stored
    qint64 dwxs;     // parent
    int lbid;        // level
    int position;    // grid row of the new row
    int outline;     // its outline level in the grid
};

// Grid rows of sheet 1 as the fixture shows them: 2 工程 … 13 注解.
const PlaceCase kPlaces[] = {
    // Headings are named by their depth below the cursor row.
    {"HeadingBelowProject", 1, 1, 0, "单项", 0, 1, 1, 14, 1},
    {"HeadingBelowSingle", 1, 2, 0, "分部", 0, 2, 2, 14, 2},
    {"HeadingBelowDivision", 1, 3, 0, "分项", 0, 3, 3, 9, 3},
    {"HeadingBelowSubdivision", 1, 9, 0, "子项", 0, 9, 4, 13, 4},
    // Kind 1 stands beside the cursor row with its level's name.
    {"SiblingHeading", 1, 3, 1, "分部", 1, 2, 2, 9, 2},
    // A heading asked for at a bill is a work-content row of it.
    {"HeadingAtBillIsContent", 1, 4, 0, "内容", 3, 4, 4, 8, 4},
    {"ContentAtBill", 1, 4, 7, "内容", 3, 4, 4, 8, 4},
    {"BillBelowDivision", 1, 3, 2, "清单", 2, 3, 3, 9, 3},
    {"BillBesideBill", 1, 4, 2, "清单", 2, 3, 3, 8, 3},
    {"QuotaBelowBill", 1, 4, 3, "子目", 3, 4, 4, 8, 4},
    // Below the item's subtree (its main material), beside it.
    {"QuotaBesideQuota", 1, 5, 3, "子目", 3, 4, 4, 8, 4},
    // At a main material: beside the item, under the item's parent, one
    // outline level up from the material.
    {"QuotaAtMaterial", 1, 6, 3, "子目", 3, 4, 4, 8, 4},
    {"MaterialBesideQuota", 1, 5, 4, "主材", 4, 4, 4, 8, 5},
    // A note goes above the cursor row, beside it.
    {"NoteAboveBill", 1, 7, -1, "注解", -1, 3, 3, 8, 3},
    // Sheets 10 and 19 need no bill above a quota item.
    {"QuotaBelowDivisionOnSheet10", 10, 21, 3, "子目", 3, 21, 2, 5, 2},
    {"QuotaBelowDivisionOnSheet19", 19, 41, 3, "子目", 3, 41, 2, 4, 2},
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class Places : public InsertFixture, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(Places, GivesKindParentLevelAndPosition) {
    const PlaceCase& c = GetParam();
    grid::GridData& grid = g(c.sheet);
    const int rowsbefore = grid.rowCount();
    at(c.sheet, c.cursorid);
    // A stale current row id does not move the insertion: the cursor decides.
    s->currowid = 12;

    const int row = sheet::insertrow(*s, c.kindcode, c.sheet);

    ASSERT_EQ(row, c.position) << prompts().texts().join(" | ").toStdString();
    EXPECT_TRUE(prompts().texts().isEmpty());
    const qint64 id = s->currowid;
    EXPECT_EQ(id, 42);  // 1 + the largest id of the project
    EXPECT_EQ(field(id, "lb").toString(), QString::fromUtf8(c.lb));
    EXPECT_EQ(field(id, "delb").toInt(), c.delb);
    EXPECT_EQ(field(id, "dwxs").toLongLong(), c.dwxs);
    EXPECT_EQ(field(id, "lbid").toInt(), c.lbid);
    EXPECT_EQ(field(id, "glid").toLongLong(), 3);
    EXPECT_EQ(field(id, "bg").toInt(), c.sheet);
    EXPECT_EQ(field(id, "syid").toInt(), c.position);
    EXPECT_EQ(field(id, "gcl").toDouble(), c.kindcode == -1 ? 0.0 : 1.0);
    EXPECT_EQ(field(id, "dj").toDouble(), 0.0);
    EXPECT_EQ(field(id, "hj").toDouble(), 0.0);
    if (c.sheet == 19)
        EXPECT_EQ(field(id, "jcxs").toDouble(), 1.0);
    else
        EXPECT_TRUE(field(id, "jcxs").isNull());

    // The grid shows it at its place, the cursor in its code cell.
    EXPECT_EQ(grid.rowCount(), rowsbefore + 1);
    EXPECT_EQ(grid.text(row, grid.colCount() - 1), QString::number(id));
    EXPECT_EQ(grid.text(row, 3), QString::fromUtf8(c.lb));
    EXPECT_TRUE(grid.isNode(row));
    EXPECT_EQ(grid.outlineLevel(row), c.outline);
    EXPECT_EQ(grid.currentRow(), row);
    EXPECT_EQ(grid.currentCol(), 2);
    EXPECT_FALSE(grid.isHiddenByOutline(row));
    EXPECT_EQ(s->cursheet, c.sheet);
    EXPECT_EQ(s->sheetchanged, -1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Places, ::testing::ValuesIn(kPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- refusals ----

struct RefusalCase {
    const char* name;
    qint64 cursorid;  // 0: the grid is emptied down to its header first
    int kindcode;
    bool option36;
    const char* message;
};

const RefusalCase kRefusals[] = {
    {"QuotaWithoutBillAbove", 3, 3, false, "请先增加清单后才可以增加子目！"},
    {"MaterialWithoutBillAbove", 9, 4, false, "请先增加清单后才可以增加子目！"},
    {"BillInEmptySheet", 0, 2, false, "对不起!需要先添加工程！"},
    {"NoteInEmptySheet", 0, -1, false, "对不起!需要先添加工程！"},
    {"BillAtNote", 12, 2, false, "注解不能添加子目！"},
    {"QuotaAtNote", 12, 3, true, "注解不能添加子目！"},
    {"QuotaAtDivisionOfSubdivisions", 8, 3, true, "不可跨层增加子目,请选择正确的分项！"},
    {"BillAtQuota", 5, 2, false, "当前行不可插入[清单]行！"},
    {"HeadingAtQuota", 5, 0, false, "当前行不可插入[工程]行！"},
    {"SiblingHeadingAtSubdivision", 9, 1, false, "当前行不可插入[工程]行！"},
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusals : public InsertFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, TellAndAddNothing) {
    const RefusalCase& c = GetParam();
    s->optionflags[36] = c.option36 ? -1 : 0;
    if (c.cursorid == 0)
        g(1).setRowCount(2);
    else
        at(1, c.cursorid);
    const int rows = g(1).rowCount();
    const int records = tjbcount();

    EXPECT_EQ(sheet::insertrow(*s, c.kindcode, 1), 0);

    EXPECT_EQ(prompts().texts(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(g(1).rowCount(), rows);
    EXPECT_EQ(tjbcount(), records);
}

// Inside a batch that holds them, the same refusals show nothing: each is
// counted once for every row refused, for the batch to tell once.
TEST_P(Refusals, AreHeldAndCountedByABatch) {
    const RefusalCase& c = GetParam();
    s->optionflags[36] = c.option36 ? -1 : 0;
    if (c.cursorid == 0) g(1).setRowCount(2);
    const int rows = g(1).rowCount();
    const int records = tjbcount();
    QList<std::pair<QString, int>> held;
    {
        const sheet::HeldRefusals refusals;
        for (int k = 0; k < 3; ++k) {
            if (c.cursorid != 0) at(1, c.cursorid);
            EXPECT_EQ(sheet::insertrow(*s, c.kindcode, 1), 0);
        }
        held = refusals.refusals();
    }
    EXPECT_EQ(prompts().texts(), QStringList{});
    EXPECT_EQ(held, (QList<std::pair<QString, int>>{{QString::fromUtf8(c.message), 3}}));
    EXPECT_EQ(g(1).rowCount(), rows);
    EXPECT_EQ(tjbcount(), records);
    // Outside it, a refusal is told again.
    if (c.cursorid != 0) at(1, c.cursorid);
    EXPECT_EQ(sheet::insertrow(*s, c.kindcode, 1), 0);
    EXPECT_EQ(prompts().texts(), QStringList{QString::fromUtf8(c.message)});
}

INSTANTIATE_TEST_SUITE_P(Messages, Refusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InsertFixture, AnEmptySheetTakesItsTopHeadingFirst) {
    // Sheet 19 without rows, and currowid still naming a bill of sheet 1:
    // nothing of that bill goes into the new top row.
    d().execute(QStringLiteral("DELETE FROM tjb WHERE bg = 19"));
    sheet::settjb(*s, 19);
    ASSERT_EQ(g(19).rowCount(), 2);
    s->currowid = 4;
    EXPECT_EQ(sheet::insertrow(*s, 0, 19), 2);
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    const qint64 top = s->currowid;
    ASSERT_NE(top, 4);
    EXPECT_EQ(field(top, "lb").toString(), QStringLiteral("工程"));
    EXPECT_EQ(field(top, "bg").toInt(), 19);
    EXPECT_EQ(field(top, "lbid").toInt(), 0);
    EXPECT_EQ(field(top, "dwxs").toLongLong(), 0);
    EXPECT_EQ(field(top, "delb").toInt(), 0);
    EXPECT_TRUE(field(top, "zj").isNull());
    EXPECT_TRUE(field(top, "fy").isNull());
    EXPECT_EQ(g(19).text(2, g(19).colCount() - 1), QString::number(top));
    // Items then go below it.
    const int item = sheet::insertrow(*s, 3, 19);
    ASSERT_GT(item, 2);
    EXPECT_EQ(field(s->currowid, "dwxs").toLongLong(), top);
    EXPECT_EQ(field(s->currowid, "lbid").toInt(), 1);
}

// Without a current unit (its last unit deleted) no row is added, neither
// to a sheet nor to a fee table: every row belongs to a unit.
TEST_F(InsertFixture, NothingIsAddedWithoutACurrentUnit) {
    d().execute(QStringLiteral("DELETE FROM tjb WHERE bg = 19"));
    sheet::settjb(*s, 19);
    s->curunit.reset();
    const int records = tjbcount();
    for (int grid : {19, 1, 11}) EXPECT_EQ(sheet::insertrow(*s, 0, grid), 0) << grid;
    EXPECT_EQ(tjbcount(), records);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM csxmb WHERE syid = 0 OR syid IS NULL")).toInt(), 0);
    EXPECT_TRUE(prompts().texts().isEmpty());
}

TEST_F(InsertFixture, RefusesANoteWhereOnlyTheTopRowStands) {
    // Sheet 10 keeps only its top row.
    g(10).setRowCount(3);
    g(10).setCurrentCell(2, 1);
    EXPECT_EQ(sheet::insertrow(*s, -1, 10), 0);
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("对不起!不能在当前位置插入注释行！")});
    EXPECT_EQ(g(10).rowCount(), 3);
}

TEST_F(InsertFixture, RefusesARowThatIsNotInTheProject) {
    // The grid shows a row the database no longer holds, and no current id.
    at(1, 7);
    d().execute(QStringLiteral("DELETE FROM tjb WHERE id = 7"));
    s->currowid = 0;
    const int records = tjbcount();
    EXPECT_EQ(sheet::insertrow(*s, 2, 1), 0);
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("对不起!请选择正确的行,再执行本操作！")});
    EXPECT_EQ(tjbcount(), records);
}

TEST_F(InsertFixture, RefusesASiblingOfARowWithoutParent) {
    d().execute(QStringLiteral("UPDATE tjb SET dwxs = NULL WHERE id = 1"));
    at(1, 1);
    const int rows = g(1).rowCount();
    EXPECT_EQ(sheet::insertrow(*s, 1, 1), 0);
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("对不起!请选择相关行,再执行本操作！")});
    EXPECT_EQ(g(1).rowCount(), rows);
}

TEST_F(InsertFixture, BillRequirementLooksAtFiveRowsAtMost) {
    // From the main material (row 7) up: 子目 6, 清单 5, 分部 4, 单项 3,
    // 工程 2. The grid's kind texts decide; take the bill out of row 5 and
    // put one in the sixth row up, then in the fifth.
    grid::GridData& grid = g(1);
    grid.setText(5, 3, QStringLiteral("分项"));
    grid.setText(2, 3, QStringLiteral("清单"));
    at(1, 6);
    EXPECT_EQ(sheet::insertrow(*s, 3, 1), 0);
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("请先增加清单后才可以增加子目！")});

    grid.setText(2, 3, QStringLiteral("工程"));
    grid.setText(3, 3, QStringLiteral("清单"));
    at(1, 6);
    EXPECT_EQ(sheet::insertrow(*s, 3, 1), 8);
    EXPECT_EQ(prompts().texts().size(), 1);
}

TEST_F(InsertFixture, OptionAllowsQuotaItemsWithoutBill) {
    s->optionflags[36] = -1;
    at(1, 9);  // a 分项 holding a bill: an item row may follow
    const int row = sheet::insertrow(*s, 3, 1);
    EXPECT_EQ(row, 13);
    EXPECT_EQ(field(s->currowid, "dwxs").toLongLong(), 9);
}

// ---- position ----

TEST_F(InsertFixture, QuotaTakesThePlaceOfAnEmptyQuotaRow) {
    // The quota row under the last bill has no code and no name yet.
    d().execute(QStringLiteral("UPDATE tjb SET deh = NULL, mc = NULL WHERE id = 11"));
    sheet::settjb(*s, 1);
    const int empty = at(1, 11);
    const int row = sheet::insertrow(*s, 3, 1);
    EXPECT_EQ(row, empty);
    EXPECT_EQ(gridrow(1, 11), empty + 1);
    EXPECT_EQ(field(s->currowid, "dwxs").toLongLong(), 10);
}

TEST_F(InsertFixture, StartsFromTheLastRowWhenTheCursorIsInTheHeader) {
    // Without the note the last row is the quota item under the last bill.
    d().execute(QStringLiteral("DELETE FROM tjb WHERE id = 12"));
    sheet::settjb(*s, 1);
    s->optionflags[36] = -1;
    g(1).setCurrentCell(1, 2);
    const int row = sheet::insertrow(*s, 3, 1);
    EXPECT_EQ(row, 13);
    EXPECT_EQ(field(s->currowid, "dwxs").toLongLong(), 10);
}

TEST_F(InsertFixture, EachInsertionStartsFromTheRowBefore) {
    at(1, 7);
    const int first = sheet::insertrow(*s, 3, 1);
    const qint64 firstid = s->currowid;
    EXPECT_EQ(first, 9);
    // Still empty: the next quota item goes above it.
    EXPECT_EQ(sheet::insertrow(*s, 3, 1), 9);
    EXPECT_EQ(gridrow(1, firstid), 10);
    // Once it has a code and a name, the next one follows it.
    g(1).setText(9, 2, QStringLiteral("1-1"));
    g(1).setText(9, 4, QStringLiteral("人工挖土方"));
    const int third = sheet::insertrow(*s, 3, 1);
    EXPECT_EQ(third, 10);
    EXPECT_EQ(field(s->currowid, "dwxs").toLongLong(), 7);
    EXPECT_EQ(s->currowid, firstid + 2);
    // The rows after them moved down intact.
    EXPECT_EQ(gridrow(1, 8), 12);
    EXPECT_EQ(g(1).outlineLevel(12), 2);
}

// ---- numbers and inherited fields ----

TEST_F(InsertFixture, DivisionsAndBillsTakeTheNextNumberOfTheirSheetAndUnit) {
    // Divisions of sheet 1 of unit 3 are 1 and 7 (sheet 10 holds 40, unit 4 holds 90).
    at(1, 3);
    sheet::insertrow(*s, 1, 1);
    EXPECT_EQ(field(s->currowid, "lb").toString(), QStringLiteral("分部"));
    EXPECT_EQ(field(s->currowid, "zj").toString(), QStringLiteral("8"));
    // Bills of sheet 1 of unit 3 are 1, 2 and 5 (sheet 10 holds 50, unit 4 90).
    at(1, 7);
    sheet::insertrow(*s, 2, 1);
    EXPECT_EQ(field(s->currowid, "id1").toLongLong(), 6);
    // Other rows keep the reference row's numbers and enclosing 单项.
    at(1, 10);
    sheet::insertrow(*s, 3, 1);
    EXPECT_EQ(field(s->currowid, "id1").toLongLong(), 5);
    EXPECT_EQ(field(s->currowid, "zj").toString(), QStringLiteral("7"));
    EXPECT_EQ(field(s->currowid, "fbid").toLongLong(), 2);
    // Below a 工程 or 单项 the enclosing row is that row.
    at(1, 2);
    sheet::insertrow(*s, 0, 1);
    EXPECT_EQ(field(s->currowid, "fbid").toLongLong(), 2);
    // The first bill of a sheet without bills is 1.
    at(19, 41);
    sheet::insertrow(*s, 2, 19);
    EXPECT_EQ(field(s->currowid, "id1").toLongLong(), 1);
}

TEST_F(InsertFixture, FeeFileIsInheritedOnlyFromSubItemPrograms) {
    // fy of the reference row → fy of the new row (null: not set).
    const struct {
        const char* fy;
        const char* expected;
    } cases[] = {{"1", "1"},     {"10", "10"},    {"25", "25"},    {"19", nullptr},
                 {"0", nullptr}, {"26", nullptr}, {"27", nullptr}, {"", nullptr}};
    for (const auto& c : cases) {
        d().execute(QStringLiteral("UPDATE tjb SET fy = ? WHERE id = 5"), {QString::fromUtf8(c.fy)});
        at(1, 5);
        ASSERT_GT(sheet::insertrow(*s, 3, 1), 0) << c.fy;
        const QVariant fy = field(s->currowid, "fy");
        if (c.expected)
            EXPECT_EQ(fy.toString(), QString::fromUtf8(c.expected)) << c.fy;
        else
            EXPECT_TRUE(fy.isNull()) << c.fy;
    }
}

TEST_F(InsertFixture, MaterialRowCarriesTheOriginCodeOfLibrariesWithAutoItems) {
    d().execute(QStringLiteral("UPDATE tjb SET yslb = 0 WHERE id = 5"));
    d().execute(QStringLiteral("UPDATE tjb SET yslb = 2 WHERE id = 4"));
    at(1, 5);
    sheet::insertrow(*s, 4, 1);
    EXPECT_TRUE(field(s->currowid, "yslb").isNull());  // library without AUTO

    s->libraries.libhasauto = true;
    at(1, 5);
    sheet::insertrow(*s, 4, 1);
    EXPECT_EQ(field(s->currowid, "yslb").toInt(), 2);  // the item's 0 gives way to its bill's
    at(1, 5);
    sheet::insertrow(*s, 3, 1);
    EXPECT_TRUE(field(s->currowid, "yslb").isNull());  // only main materials carry it
}

// ---- failures ----

TEST_F(InsertFixture, AFailedWriteLeavesGridAndProjectAsTheyWere) {
    gj::test::runtriggers(d());
    d().execute(QStringLiteral(
        "CREATE TRIGGER full_disk BEFORE INSERT ON tjb BEGIN SELECT RAISE(ABORT, '磁盘已满'); END"));
    at(1, 4);
    const int rows = g(1).rowCount();
    const int records = tjbcount();
    EXPECT_EQ(sheet::insertrow(*s, 3, 1), 0);
    ASSERT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().shown().first().detail.contains(QStringLiteral("磁盘已满")));  // the engine's words, in the details
    EXPECT_EQ(g(1).rowCount(), rows);
    EXPECT_EQ(tjbcount(), records);
    EXPECT_EQ(s->currowid, 4);
    EXPECT_EQ(g(1).currentRow(), gridrow(1, 4));
}

TEST_F(InsertFixture, OtherGridsGetNoItemRow) {
    const int records = tjbcount();
    for (int grid : {0, 2, 11, 13}) EXPECT_EQ(sheet::insertrow(*s, 3, grid), 0);
    EXPECT_EQ(tjbcount(), records);
    EXPECT_TRUE(prompts().texts().isEmpty());
}

}  // namespace

// ---- the main window's commands ----

namespace {

TEST_F(InsertFixture, InsertCommandAddsAQuotaItemOnTheSheetTabs) {
    s->window.uppertab = 1;
    s->curgrid = 1;
    at(1, 4);
    EXPECT_TRUE(sheet::runsheetcommand(*s, QStringLiteral("miEinsert")));
    EXPECT_EQ(field(s->currowid, "lb").toString(), QStringLiteral("子目"));
    EXPECT_EQ(field(s->currowid, "dwxs").toLongLong(), 4);

    // The detail panels with insert buttons of their own are not run here
    // (the main window presses their buttons); the tabs without item sheets
    // add no item row.
    const int records = tjbcount();
    for (const auto& [tab, grid, run] :
         {std::tuple{1, 4, false}, {1, 9, false}, {8, 6, false}, {3, 11, true}, {4, 12, true}}) {
        s->window.uppertab = tab;
        s->curgrid = grid;
        EXPECT_EQ(sheet::runsheetcommand(*s, QStringLiteral("miEinsert")), run) << grid;
    }
    EXPECT_EQ(tjbcount(), records);
    EXPECT_FALSE(sheet::runsheetcommand(*s, QStringLiteral("miECopy")));
}

TEST_F(InsertFixture, RenumberCommandAsksFirst) {
    d().execute(QStringLiteral("UPDATE tjb SET deh = '010101001005' WHERE id = 4"));
    prompts().answer(ui::Answer::Yes);
    EXPECT_TRUE(sheet::runsheetcommand(*s, QStringLiteral("miEsortqd")));
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("是否重新对清单编码进行重排!")});
    EXPECT_EQ(field(4, "deh").toString(), QStringLiteral("010101001001"));
}

TEST_F(InsertFixture, EditMenuRowToolsInsertTheirKindInTheCurrentSheet) {
    struct ToolCase {
        const char* tool;
        const char* lb;
    };
    for (const ToolCase& c : {ToolCase{"miEgc", "分部"}, ToolCase{"miEfb", "注解"}, ToolCase{"miEqd", "清单"}}) {
        SCOPED_TRACE(c.tool);
        s->cursheet = 1;
        at(1, 2);
        const int records = tjbcount();
        EXPECT_TRUE(sheet::runsheetcommand(*s, QString::fromLatin1(c.tool)));
        EXPECT_EQ(tjbcount(), records + 1);
        EXPECT_EQ(field(s->currowid, "lb").toString(), QString::fromUtf8(c.lb));
        EXPECT_EQ(field(s->currowid, "bg").toInt(), 1);
    }
}

}  // namespace
