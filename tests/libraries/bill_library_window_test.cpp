// The bill rule library window without its widgets: loading, the chain of
// grids, write-back, numbering, the guide-quota range, deletion per schema
// version and the search.
#include "libraries/bill_library_window.h"
#include "support/failing_writes.h"
#include "platform/db/recordset.h"
#include "support/test_support.h"
#include "library_fixtures.h"

using namespace gj;
using namespace gj::libraries;
namespace libs = gj::test::libs;

namespace {

// Bill 1 (平整场地) has contents 1 and 2, bill 2 content 3; bill 3 none.
// Processes and guide rows hang as the version says (see processes()).
// Every write to qdxm is logged by a trigger.
const QString kCommon = QStringLiteral(
    "CREATE TABLE qdxx (id Long Integer, mc Text(100));INSERT INTO qdxx VALUES (3,'测试定额');"
    "CREATE TABLE zydyb (deid Long Integer, QDZY Long Integer);"
    "INSERT INTO zydyb VALUES (3,1);INSERT INTO zydyb VALUES (3,50);"
    "CREATE TABLE qdzj (ID Long Integer, PID Long Integer, ORD Long Integer, MC Text(100), RULE Memo Text);"
    "INSERT INTO qdzj VALUES (1,0,1,'建筑工程',NULL);INSERT INTO qdzj VALUES (2,1,2,'土石方工程',NULL);"
    "INSERT INTO qdzj VALUES (3,2,3,'土方工程',NULL);INSERT INTO qdzj VALUES (50,0,50,'安装工程',NULL);"
    "CREATE TABLE qdxm (xmid Long Integer, bh Text(20), mc Text(100), dw Text(20), RULE Memo Text,"
    " zjid Long Integer);"
    "INSERT INTO qdxm VALUES (1,'010101001','平整场地','m2','按设计图示尺寸以面积计算',3);"
    "INSERT INTO qdxm VALUES (2,'010101002','挖一般土方','m3','按体积计算',3);"
    "INSERT INTO qdxm VALUES (3,'010102001','挖一般石方 100%','m3','',3);"
    "CREATE TABLE gznr (nrid Long Integer, xmid Long Integer, mc Text(100));"
    "INSERT INTO gznr VALUES (1,1,'土方挖填');INSERT INTO gznr VALUES (2,1,'场地找平');"
    "INSERT INTO gznr VALUES (3,2,'排地表水');"
    "CREATE TABLE DYB_3 (zmid Long Integer, deh Text(20), zyid Long Integer);"
    "CREATE TABLE log (what Text(20));"
    "CREATE TRIGGER qdxm_log AFTER UPDATE ON qdxm BEGIN INSERT INTO log VALUES ('qdxm'); END;");

// Per version: the process table and rows, and the guide rows (zmid, deh,
// owner). The owner is a process (empty, V3.0), a content (V4.0) or a bill
// (V5.0).
QString processes(const QString& version) {
    // Here a process hangs straight on a bill through xmid, with no work content between.
    // Processes 1 and 2 belong to bill 1 and process 3 to bill 2, so in DYB_3 the rows 1-1, 1-2
    // and 1-3 are reached from bill 1 and 1-4 from bill 2.
    if (version == QLatin1String("V3.0"))
        return QStringLiteral(
            "CREATE TABLE newzyxm (zyid Long Integer, xmid Long Integer, mc Text(100));"
            "INSERT INTO newzyxm VALUES (1,1,'人工平整');INSERT INTO newzyxm VALUES (2,1,'机械平整');"
            "INSERT INTO newzyxm VALUES (3,2,'排水');"
            "INSERT INTO DYB_3 VALUES (1,'1-1',1);INSERT INTO DYB_3 VALUES (2,'1-2',1);"
            "INSERT INTO DYB_3 VALUES (3,'1-3',2);INSERT INTO DYB_3 VALUES (4,'1-4',3);");
    // nrid is 0 in both rows because these processes belong to no content; each bill shows the
    // same two. The DYB_3 rows are the same numbers for both versions and only their reading
    // differs: zyid 2 on row 1-3 means content 2 (of bill 1) in V4.0, but bill 2 in V5.0.
    if (version == QLatin1String("V4.0") || version == QLatin1String("V5.0")) {
        // The table name is the only difference between the V4.0 and V5.0 fixtures. No row states
        // the version, so the window has to tell the two apart by which process table is there.
        const QString t = version == QLatin1String("V4.0") ? QStringLiteral("zyxm1") : QStringLiteral("zyxm2");
        return QStringLiteral("CREATE TABLE %1 (zyid Long Integer, nrid Long Integer, mc Text(100));"
                              "INSERT INTO %1 VALUES (1,0,'挖土');INSERT INTO %1 VALUES (2,0,'运土');"
                              "INSERT INTO DYB_3 VALUES (1,'1-1',1);INSERT INTO DYB_3 VALUES (2,'1-2',1);"
                              "INSERT INTO DYB_3 VALUES (3,'1-3',2);INSERT INTO DYB_3 VALUES (4,'1-4',3);")
            .arg(t);
    }
    // Processes hang on a content through nrid: 1 and 2 on content 1, 3 on content 3. Content 2
    // has none, so only content 1 leads from bill 1 to guide rows.
    return QStringLiteral(
        "CREATE TABLE zyxm (zyid Long Integer, nrid Long Integer, mc Text(100));"
        "INSERT INTO zyxm VALUES (1,1,'人工平整');INSERT INTO zyxm VALUES (2,1,'机械平整');"
        "INSERT INTO zyxm VALUES (3,3,'排水');"
        "INSERT INTO DYB_3 VALUES (1,'1-1',1);INSERT INTO DYB_3 VALUES (2,'1-2',1);"
        "INSERT INTO DYB_3 VALUES (3,'1-3',2);INSERT INTO DYB_3 VALUES (4,'1-4',3);");
}

// Keep this in step with processes(): a version it does not know falls through to the zyxm table
// of the empty version.
const QStringList kVersions{QString(), QStringLiteral("V3.0"), QStringLiteral("V4.0"), QStringLiteral("V5.0")};

// Writes both files under the same names for each version, so a test can load only the version
// made last. The bill library is found as 测试清单 and the quota library as 测试定额, the name that also
// stands in qdxx with id 3.
void makeLibraries(const QString& version) {
    libs::makeDb(libs::inHome(QStringLiteral("定额文件/测试清单.qdk")), kCommon + processes(version));
    // Only 1-1 and 1-2 have a row in deb. The guide rows 1-3 and 1-4 have no counterpart there,
    // and the tests still expect them in the grid, so a listing must not drop guide rows whose
    // quota is not found.
    libs::makeDb(libs::inHome(QStringLiteral("定额文件/测试定额.dde")),
                 QStringLiteral("CREATE TABLE deb (deh Text(20), mc Text(100), dw Text(20), dergf Double,"
                                " declf Double, dejxf Double, ylglf Double);"
                                "INSERT INTO deb VALUES ('1-1','人工平整场地','100m2',120.5,0,0,0);"
                                "INSERT INTO deb VALUES ('1-2','机械平整场地','1000m2',30,0,210.25,0);"));
}

// Starts at row 1 because row 0 holds the headers. A grid with rowCount() 1 therefore gives an
// empty list.
QStringList column(const grid::GridData& g, int col) {
    QStringList out;
    for (int r = 1; r < g.rowCount(); ++r) out << g.text(r, col);
    return out;
}

// Reads the first field of each row, so a query must put the wanted column first. It goes through
// the window's own connection, and w must have a library open: billwindowdb() is used without a
// null check.
QStringList values(BillLibraryWindow& w, const QString& sql) {
    QStringList out;
    db::Recordset rs = w.billwindowdb()->query(sql);
    for (; !rs.eof(); rs.moveNext()) out << rs.field(0).toString();
    return out;
}

// A window loaded on the fixture with the chapter 土方工程 listed.
struct Loaded {
    // The order matters: the files must exist before dkdek looks for them, and the trigger has to
    // be running before a test edits qdxm, or the log would miss writes. A test starts with bill 1
    // in row 1 of grid 0 and its details in the other grids.
    explicit Loaded(const QString& version) {
        makeLibraries(version);
        w.dkdek(QStringLiteral("测试清单"), QStringLiteral("测试定额"));
        // The log trigger runs on the window's connection only (the
        // program runs no trigger of a file).
        if (w.billwindowdb()) gj::test::runtriggers(*w.billwindowdb());
        // A tree key is the letter i followed by the chapter number; i3 is the chapter whose zjid
        // all three bills carry.
        w.chapterclick(QStringLiteral("i3"));
    }
    // A member is built before the constructor's body runs, so this window exists before
    // makeLibraries has written the files. Its constructor must not depend on them.
    BillLibraryWindow w;
};

}  // namespace

// zydyb ties quota library 3 to the chapters 1 and 50. The tree is expected to show only the
// branch under 1; 安装工程 (50) stays out.
TEST(BillLibraryWindow, LoadsTheFirstChapterOfTheQuotaLibraryAndItsVersion) {
    for (const QString& v : kVersions) {
        makeLibraries(v);
        BillLibraryWindow w;
        w.dkdek(QStringLiteral("测试清单"), QStringLiteral("测试定额"));
        EXPECT_EQ(w.version(), v);
        // The key is the id that qdxx gives the quota library's name. It is also the number in the
        // table name DYB_3.
        EXPECT_EQ(w.billwindowkey(), 3);
        EXPECT_EQ(w.tree1().outline(),
                  QStringList({QStringLiteral("建筑工程 [i1]"), QStringLiteral("  土石方工程 [i2]"),
                               QStringLiteral("    土方工程 [i3]")}));
        // One row is the header row alone: loading fills the tree, and the bills come only with a
        // click on a chapter.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(w.msjg(i).rowCount(), 1);
        EXPECT_EQ(w.billwindowlist(), 0);
    }
}

// Nothing is loaded here, so headers, widths and hidden columns must already be set when the
// window is constructed.
TEST(BillLibraryWindow, GridsHaveTheirHeadersWidthsAndHiddenKeys) {
    BillLibraryWindow w;
    EXPECT_EQ(w.msjg(0).text(0, 1), QStringLiteral("清单编号"));
    EXPECT_EQ(w.msjg(0).colWidthTwips(2), 4995);
    EXPECT_FALSE(w.msjg(0).isColHidden(0));
    EXPECT_EQ(w.msjg(3).colCount(), 7);
    EXPECT_EQ(w.msjg(3).text(0, 6), QStringLiteral("机械费"));
    EXPECT_EQ(w.msjg(3).colAlignment(4), Qt::AlignRight);
    // Column 0 holds the row's key in each grid. It stays visible for the bills and is hidden for
    // contents, processes and guide rows.
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(w.msjg(i).isColHidden(0)) << i;
    EXPECT_EQ(w.msjg(2).text(0, 1), QStringLiteral("指引项目"));
}

// The quota name is not in qdxx, so there is no key to load a tree for. The failed load must leave
// the earlier state whole: the same outline, the three bills still listed, the version unchanged.
TEST(BillLibraryWindow, AQuotaLibraryThatTheGuideLacksLeavesTreeAndGrids) {
    Loaded l{QString()};
    const QStringList tree = l.w.tree1().outline();
    l.w.dkdek(QString(), QStringLiteral("没有的定额"));
    EXPECT_EQ(l.w.tree1().outline(), tree);
    EXPECT_EQ(column(l.w.msjg(0), 2).size(), 3);
    // The kept bill library keeps its version.
    EXPECT_EQ(l.w.version(), QString());
}

// Choosing a chapter selects its first bill, and each grid then fills from the current row of the
// one it depends on. The guide rows come out as 1-1 and 1-2 for each version because the owner is
// number 1 every time, be it process 1, content 1 or bill 1.
TEST(BillLibraryWindow, ChapterClickChainsBillContentsProcessesAndGuideRows) {
    struct Case {
        QString version;
        QStringList processes;
        QStringList guide;
    } cases[] = {
        {QString(), {QStringLiteral("人工平整"), QStringLiteral("机械平整")}, {QStringLiteral("1-1"), QStringLiteral("1-2")}},
        {QStringLiteral("V3.0"), {QStringLiteral("人工平整"), QStringLiteral("机械平整")},
         {QStringLiteral("1-1"), QStringLiteral("1-2")}},
        // V4.0: guide rows of the work content 1; V5.0: of the bill 1.
        {QStringLiteral("V4.0"), {QStringLiteral("挖土"), QStringLiteral("运土")},
         {QStringLiteral("1-1"), QStringLiteral("1-2")}},
        {QStringLiteral("V5.0"), {QStringLiteral("挖土"), QStringLiteral("运土")},
         {QStringLiteral("1-1"), QStringLiteral("1-2")}},
    };
    for (const Case& c : cases) {
        Loaded l(c.version);
        BillLibraryWindow& w = l.w;
        EXPECT_EQ(w.chapter(), 3);
        EXPECT_EQ(column(w.msjg(0), 1),
                  QStringList({QStringLiteral("010101001"), QStringLiteral("010101002"), QStringLiteral("010102001")}));
        EXPECT_EQ(w.billwindowbill(), QStringLiteral("1"));
        EXPECT_EQ(w.ruletext(), QStringLiteral("按设计图示尺寸以面积计算"));
        EXPECT_EQ(column(w.msjg(1), 1), QStringList({QStringLiteral("土方挖填"), QStringLiteral("场地找平")}));
        EXPECT_EQ(column(w.msjg(2), 1), c.processes) << c.version.toStdString();
        EXPECT_EQ(column(w.msjg(3), 1), c.guide) << c.version.toStdString();
        // Name, unit and costs come from the quota library.
        EXPECT_EQ(w.msjg(3).text(1, 2), QStringLiteral("人工平整场地"));
        // Row 2 is quota 1-2, whose dejxf in deb is 210.25; column 6 is the machine cost.
        EXPECT_EQ(w.msjg(3).text(2, 6), QStringLiteral("210.25"));
    }
}

// The row with zyid 2 is the telling one. Code 1-3 must appear on choosing process 2, content 2 or
// bill 2, depending on the version, so a listing that follows the wrong owner shows up here.
TEST(BillLibraryWindow, RowChangesFollowTheOwnerOfTheVersion) {
    {
        Loaded l{QString()};
        l.w.msjg(2).setCurrentCell(2, 1);  // process 机械平整
        EXPECT_EQ(column(l.w.msjg(3), 1), QStringList{QStringLiteral("1-3")});
        // The current list follows the grid whose cell changed last, here grid 2.
        EXPECT_EQ(l.w.billwindowlist(), 2);
        l.w.msjg(0).setCurrentCell(2, 1);  // bill 2: content 3, process 3
        EXPECT_EQ(column(l.w.msjg(1), 1), QStringList{QStringLiteral("排地表水")});
        EXPECT_EQ(column(l.w.msjg(3), 1), QStringList{QStringLiteral("1-4")});
    }
    {
        Loaded l(QStringLiteral("V4.0"));
        l.w.msjg(1).setCurrentCell(2, 1);  // content 2 owns 1-3
        EXPECT_EQ(column(l.w.msjg(3), 1), QStringList{QStringLiteral("1-3")});
    }
    {
        Loaded l(QStringLiteral("V5.0"));
        l.w.msjg(0).setCurrentCell(2, 1);  // bill 2 owns 1-3
        EXPECT_EQ(column(l.w.msjg(3), 1), QStringList{QStringLiteral("1-3")});
        // Bill 3 has no contents, yet 1-4 appears: in V5.0 the guide rows depend on the bill
        // alone.
        l.w.msjg(0).setCurrentCell(3, 1);
        EXPECT_EQ(column(l.w.msjg(3), 1), QStringList{QStringLiteral("1-4")});
    }
}

TEST(BillLibraryWindow, EditedCellsAreWrittenBackAndUnchangedOnesWriteNothing) {
    Loaded l{QString()};
    BillLibraryWindow& w = l.w;
    // The text is the one already stored. The edit is accepted, but no UPDATE may be sent; the
    // trigger would log one even if it set the same value, which is why the log is checked and not
    // the cell.
    ASSERT_TRUE(w.msjg(0).editCell(1, 2, QStringLiteral("平整场地")));
    EXPECT_TRUE(values(w, QStringLiteral("select * from log")).isEmpty());
    ASSERT_TRUE(w.msjg(0).editCell(1, 3, QStringLiteral("100m2")));
    EXPECT_EQ(values(w, QStringLiteral("select dw from qdxm where xmid=1")), QStringList{QStringLiteral("100m2")});
    // The edits below reach other tables through the row's hidden key: row 1 of grid 2 is zyid 1,
    // and row 2 of grid 1 is nrid 2.
    ASSERT_TRUE(w.msjg(2).editCell(1, 1, QStringLiteral("人工场地平整")));
    EXPECT_EQ(values(w, QStringLiteral("select mc from zyxm where zyid=1")),
              QStringList{QStringLiteral("人工场地平整")});
    ASSERT_TRUE(w.msjg(1).editCell(2, 1, QStringLiteral("场地找平压实")));
    EXPECT_EQ(values(w, QStringLiteral("select mc from gznr where nrid=2")),
              QStringList{QStringLiteral("场地找平压实")});
    // The bill number and the guide rows are not edited in place.
    EXPECT_FALSE(w.msjg(0).editCell(1, 0, QStringLiteral("9")));
    // Column 1 of the guide grid is the quota code; it changes only by adding or deleting rows.
    EXPECT_FALSE(w.msjg(3).editCell(1, 1, QStringLiteral("9-9")));
}

// Between typing and saving, the current bill can change. The window has to remember the bill from
// the start of the typing, or the text would be stored under the bill just chosen.
TEST(BillLibraryWindow, RuleTextIsStoredForTheBillCurrentWhenTypingBegan) {
    Loaded l{QString()};
    BillLibraryWindow& w = l.w;
    // Focus comes before the typed text, as it would for a user.
    w.rulefocus();
    w.ruletyped(QStringLiteral("按设计图示尺寸以建筑物首层面积计算"));
    // Leaving the row is what saves the text. The pending rule must be written before the new
    // bill's rule replaces it in the field.
    w.msjg(0).setCurrentCell(2, 1);  // another bill: the rule goes to bill 1
    EXPECT_EQ(values(w, QStringLiteral("select RULE from qdxm order by xmid")),
              QStringList({QStringLiteral("按设计图示尺寸以建筑物首层面积计算"), QStringLiteral("按体积计算"),
                           QString()}));
    EXPECT_EQ(w.ruletext(), QStringLiteral("按体积计算"));
    EXPECT_FALSE(w.ruledirty());
    // Shown, not typed: nothing is saved on the next change.
    w.chapterclick(QStringLiteral("i3"));
    // The one log row is the save of bill 1's rule. A second would mean that text merely displayed
    // had been taken for an edit.
    EXPECT_EQ(values(w, QStringLiteral("select count(*) from log")), QStringList{QStringLiteral("1")});
}

TEST(BillLibraryWindow, ChapterRenameIsStoredAndAnEmptyNameRefused) {
    Loaded l{QString()};
    QStandardItem* node = l.w.tree1().node(QStringLiteral("i2"));
    ASSERT_TRUE(node);
    // Changing the item's text stands for an edit in the tree; the window stores it in response,
    // with no separate call to save.
    node->setText(QStringLiteral("土石方"));
    EXPECT_EQ(values(l.w, QStringLiteral("select mc from qdzj where ord=2")), QStringList{QStringLiteral("土石方")});
    // An empty name is undone in the tree as well as kept out of the table, so that the two still
    // agree.
    node->setText(QString());
    EXPECT_EQ(node->text(), QStringLiteral("土石方"));
    EXPECT_EQ(values(l.w, QStringLiteral("select mc from qdzj where ord=2")), QStringList{QStringLiteral("土石方")});
}

// A new number is the largest in the table plus one, 3 + 1 = 4 for all three tables. Each added
// row becomes the parent of the next, so the calls must run in this order: bill 4, then content 4
// on it, then process 4 on that content.
TEST(BillLibraryWindow, NewBillsContentsAndProcessesTakeTheNextNumber) {
    Loaded l{QString()};
    BillLibraryWindow& w = l.w;
    w.addbill();
    EXPECT_EQ(values(w, QStringLiteral("select zjid from qdxm where xmid=4")), QStringList{QStringLiteral("3")});
    EXPECT_EQ(w.billwindowbill(), QStringLiteral("4"));
    EXPECT_EQ(w.msjg(0).text(w.msjg(0).currentRow(), 0), QStringLiteral("4"));
    // The new bill has no contents yet, so the grid must not keep those of the bill shown before.
    EXPECT_EQ(w.msjg(1).rowCount(), 1);
    w.addcontent();
    EXPECT_EQ(values(w, QStringLiteral("select xmid from gznr where nrid=4")), QStringList{QStringLiteral("4")});
    w.addprocess();
    EXPECT_EQ(values(w, QStringLiteral("select nrid from zyxm where zyid=4")), QStringList{QStringLiteral("4")});
    EXPECT_EQ(column(w.msjg(2), 0), QStringList{QStringLiteral("4")});

    // The first row of an empty table is number 1.
    w.billwindowdb()->execute(QStringLiteral("delete from gznr"));
    // With no rows there is no largest number to add to, and numbering has to begin at 1.
    w.addcontent();
    EXPECT_EQ(values(w, QStringLiteral("select nrid from gznr")), QStringList{QStringLiteral("1")});
}

TEST(BillLibraryWindow, ProcessesAreNotAddedToLibraryWideLists) {
    for (const char* v : {"V4.0", "V5.0"}) {
        Loaded l(QString::fromUtf8(v));
        // The prompts are collected across windows, so each round clears them; otherwise the
        // message of the V4.0 round would still be in the list compared for V5.0.
        test::prompts().clear();
        l.w.addprocess();
        EXPECT_EQ(test::prompts().texts(), QStringList{kNoProcessesNeeded});
        EXPECT_EQ(column(l.w.msjg(2), 1).size(), 2);
    }
    Loaded l(QStringLiteral("V3.0"));
    l.w.addprocess();
    // In V3.0 the new process is tied to the current bill, 1, and not to a content.
    EXPECT_EQ(values(l.w, QStringLiteral("select xmid from newzyxm where zyid=4")), QStringList{QStringLiteral("1")});
}

// An answer is a first code and, after the comma, a last number. The digits at the end of the code
// count up and the part before them is repeated: A2-08,10 gives the prefix A2- and 8 to 10,
// without the leading zero. An answer that cannot be read gives no codes and no flag, while a
// range that runs backwards (5 to 3) is reported as too large.
TEST(BillLibraryWindow, GuideQuotaRangeAnswers) {
    struct Case {
        const char* answer;
        QStringList codes;
        bool tooLarge;
    } cases[] = {
        {"1-1,3", {QStringLiteral("1-1"), QStringLiteral("1-2"), QStringLiteral("1-3")}, false},
        {"A2-08,10", {QStringLiteral("A2-8"), QStringLiteral("A2-9"), QStringLiteral("A2-10")}, false},
        {"12,12", {QStringLiteral("12")}, false},
        {"1-1", {QStringLiteral("1-1")}, false},
        {"1-1,x", {}, false},
        {"abc,3", {}, false},
        {"1-5,3", {}, true},
        {"1-1,99999999", {}, true},
        {"1-1,999", {}, false},  // 999 codes: checked by count below
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a flag set by an earlier answer cannot pass for this one's.
        bool tooLarge = false;
        const QStringList codes = guidequotacodes(QString::fromUtf8(c.answer), &tooLarge);
        // The table's empty list is only a placeholder for this answer. Count and last code are
        // checked in its place: 1 to 999 is still allowed, while the next test has 5000 refused.
        if (QByteArray(c.answer) == "1-1,999") {
            EXPECT_EQ(codes.size(), 999);
            EXPECT_EQ(codes.last(), QStringLiteral("1-999"));
        } else {
            EXPECT_EQ(codes, c.codes) << c.answer;
        }
        EXPECT_EQ(tooLarge, c.tooLarge) << c.answer;
    }
}

// The largest zmid in the fixture is 4, so the three new rows take 5, 6 and 7. The owner's number
// goes into zyid whatever kind of owner the version has.
TEST(BillLibraryWindow, AddedGuideQuotasCountOnFromTheLargestNumber) {
    struct Case {
        QString version;
        QString owner;
    } cases[] = {{QString(), QStringLiteral("1")},
                 {QStringLiteral("V3.0"), QStringLiteral("1")},
                 {QStringLiteral("V4.0"), QStringLiteral("1")},
                 {QStringLiteral("V5.0"), QStringLiteral("1")}};
    for (const Case& c : cases) {
        Loaded l(c.version);
        l.w.msjg(0).setCurrentCell(1, 1);
        l.w.addguidequotas(QStringLiteral("1-1,3"));
        EXPECT_EQ(values(l.w, QStringLiteral("select zmid||' '||deh||' '||zyid from DYB_3 where zmid>4")),
                  QStringList({QStringLiteral("5 1-1 ") + c.owner, QStringLiteral("6 1-2 ") + c.owner,
                               QStringLiteral("7 1-3 ") + c.owner}))
            << c.version.toStdString();
        // Two rows were there and three are added. Codes 1-1 and 1-2 now stand twice under the
        // same owner: adding does not skip codes already listed.
        EXPECT_EQ(column(l.w.msjg(3), 1).size(), 5);
    }
    // A range too large is refused with its message and adds nothing.
    Loaded l{QString()};
    test::prompts().clear();
    l.w.addguidequotas(QStringLiteral("1-1,5000"));
    EXPECT_EQ(test::prompts().texts(), QStringList{kQuotaRangeTooLarge});
    EXPECT_EQ(values(l.w, QStringLiteral("select count(*) from DYB_3")), QStringList{QStringLiteral("4")});
}

// For the empty version a guide row needs a process as owner. Bill 3 has no contents and so no
// process; the check says no quietly, without a prompt. Back on bill 1, process 1 is current and
// the answer turns to yes.
TEST(BillLibraryWindow, GuideQuotasNeedAProcessWhereProcessesOwnThem) {
    Loaded l{QString()};
    l.w.msjg(0).setCurrentCell(3, 1);  // bill 3: no contents, no processes
    test::prompts().clear();
    EXPECT_FALSE(l.w.canaddquotas());
    EXPECT_TRUE(test::prompts().texts().isEmpty());
    l.w.msjg(0).setCurrentCell(1, 1);
    EXPECT_TRUE(l.w.canaddquotas());
}

// What is left of the fixture after deleting bill 1 (plus, per case, the
// rows expected to stay).
TEST(BillLibraryWindow, DeletingABillTakesOnlyWhatHangsOnIt) {
    // With processes as owners, bill 1 leads to processes 1 and 2 and so to the guide rows 1, 2
    // and 3; only row 4, of bill 2's process, stays. In V5.0 row 3 stays too, since its zyid 2
    // means bill 2.
    struct Case {
        QString version;
        QString processesLeft;  // select of the process ids left
        QStringList processIds;
        QStringList guideLeft;  // zmid left in DYB_3
    } cases[] = {
        {QString(), QStringLiteral("select zyid from zyxm"), {QStringLiteral("3")}, {QStringLiteral("4")}},
        {QStringLiteral("V3.0"), QStringLiteral("select zyid from newzyxm"), {QStringLiteral("3")}, {QStringLiteral("4")}},
        // V4.0: guide rows of contents 1 and 2 go; the library-wide processes stay.
        {QStringLiteral("V4.0"), QStringLiteral("select zyid from zyxm1"), {QStringLiteral("1"), QStringLiteral("2")},
         {QStringLiteral("4")}},
        // V5.0: the guide rows of bill 1 go.
        {QStringLiteral("V5.0"), QStringLiteral("select zyid from zyxm2"), {QStringLiteral("1"), QStringLiteral("2")},
         {QStringLiteral("3"), QStringLiteral("4")}},
    };
    for (const Case& c : cases) {
        Loaded l(c.version);
        BillLibraryWindow& w = l.w;
        // Going to row 2 and back makes grid 0 the last one changed, with bill 1 current. Deleting
        // acts on the current list, so this decides what is deleted.
        w.msjg(0).setCurrentCell(2, 1);
        w.msjg(0).setCurrentCell(1, 1);
        ASSERT_EQ(w.billwindowlist(), 0);
        EXPECT_TRUE(w.candelete());
        EXPECT_EQ(w.deletequestion(), QStringLiteral("是否删除清单编号为[010101001]的清单项目?"));
        // The answer is set before the call because deletecurrent asks its question while it runs.
        // After No, all three bills must still be there.
        test::prompts().answer(ui::Answer::No);
        w.deletecurrent();
        EXPECT_EQ(values(w, QStringLiteral("select count(*) from qdxm")), QStringList{QStringLiteral("3")});
        test::prompts().answer(ui::Answer::Yes);
        w.deletecurrent();
        const std::string v = c.version.toStdString();
        EXPECT_EQ(values(w, QStringLiteral("select xmid from qdxm")), QStringList({QStringLiteral("2"), QStringLiteral("3")})) << v;
        EXPECT_EQ(values(w, QStringLiteral("select nrid from gznr")), QStringList{QStringLiteral("3")}) << v;
        EXPECT_EQ(values(w, c.processesLeft), c.processIds) << v;
        EXPECT_EQ(values(w, QStringLiteral("select zmid from DYB_3")), c.guideLeft) << v;
        // The grid moves on to the next bill and shows its detail.
        EXPECT_EQ(w.billwindowbill(), QStringLiteral("2"));
        EXPECT_EQ(column(w.msjg(1), 1), QStringList{QStringLiteral("排地表水")}) << v;
    }
}

TEST(BillLibraryWindow, DeletingContentsProcessesAndGuideRows) {
    {
        // A work content with its processes and their guide rows.
        Loaded l{QString()};
        // Away and back again, now in grid 1, so that the content and not the bill is the thing to
        // delete.
        l.w.msjg(1).setCurrentCell(2, 1);
        l.w.msjg(1).setCurrentCell(1, 1);
        EXPECT_EQ(l.w.deletequestion(), QStringLiteral("是否删除[土方挖填]的项目?"));
        test::prompts().answer(ui::Answer::Yes);
        l.w.deletecurrent();
        EXPECT_EQ(values(l.w, QStringLiteral("select nrid from gznr")), QStringList({QStringLiteral("2"), QStringLiteral("3")}));
        // Content 1 owned both processes of bill 1, and they owned guide rows 1 to 3. Bill 1
        // itself and content 2 are left alone.
        EXPECT_EQ(values(l.w, QStringLiteral("select zyid from zyxm")), QStringList{QStringLiteral("3")});
        EXPECT_EQ(values(l.w, QStringLiteral("select zmid from DYB_3")), QStringList{QStringLiteral("4")});
    }
    {
        // A process: the question names the process; its guide rows go.
        Loaded l(QStringLiteral("V3.0"));
        l.w.msjg(2).setCurrentCell(2, 1);
        l.w.msjg(2).setCurrentCell(1, 1);
        EXPECT_EQ(l.w.deletequestion(), QStringLiteral("是否删除[人工平整]的项目?"));
        test::prompts().answer(ui::Answer::Yes);
        l.w.deletecurrent();
        EXPECT_EQ(values(l.w, QStringLiteral("select zyid from newzyxm")), QStringList({QStringLiteral("2"), QStringLiteral("3")}));
        // Rows 1 and 2 belonged to process 1. Row 3 hangs on process 2, which stays.
        EXPECT_EQ(values(l.w, QStringLiteral("select zmid from DYB_3")), QStringList({QStringLiteral("3"), QStringLiteral("4")}));
        EXPECT_EQ(column(l.w.msjg(2), 1), QStringList{QStringLiteral("机械平整")});
    }
    {
        // Library-wide processes cannot be deleted.
        Loaded l(QStringLiteral("V4.0"));
        // candelete() depends on the current list as well as on the version, so a process row is
        // chosen first.
        l.w.msjg(2).setCurrentCell(2, 1);
        EXPECT_FALSE(l.w.candelete());
    }
    // Guide rows 1 and 2 belong to process 1 in the first case and to bill 1 in the second.
    // Deleting the second leaves its neighbour 1-1 in the grid and the rows of other owners in the
    // table.
    for (const char* v : {"", "V5.0"}) {
        // One guide row of its owner.
        Loaded l(QString::fromUtf8(v));
        l.w.msjg(3).setCurrentCell(2, 1);
        EXPECT_EQ(l.w.deletequestion(), QStringLiteral("是否删除[1-2]的项目?"));
        test::prompts().answer(ui::Answer::Yes);
        l.w.deletecurrent();
        EXPECT_EQ(values(l.w, QStringLiteral("select zmid from DYB_3")),
                  QStringList({QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")})) << v;
        EXPECT_EQ(column(l.w.msjg(3), 1), QStringList{QStringLiteral("1-1")}) << v;
    }
}

// A number is matched against the start of the bill code: 0101010 fits 010101001 and 010101002 but
// not 010102001. Other text is looked for anywhere in the name.
TEST(BillLibraryWindow, FindByCodePrefixOrName) {
    Loaded l{QString()};
    l.w.find(QStringLiteral("0101010"));
    EXPECT_EQ(column(l.w.msjg(0), 2), QStringList({QStringLiteral("平整场地"), QStringLiteral("挖一般土方")}));
    l.w.find(QStringLiteral("土方"));
    EXPECT_EQ(column(l.w.msjg(0), 2), QStringList{QStringLiteral("挖一般土方")});
    // Pattern characters are plain text.
    l.w.find(QStringLiteral("0%"));
    // If % worked as a wildcard, 0% would match all three codes, since each begins with 0.
    EXPECT_TRUE(column(l.w.msjg(0), 2).isEmpty());
    l.w.find(QStringLiteral("100%"));
    // Bill 3 has 100% in its name and is still not found: this text is taken as a code, and no
    // code begins so. With 石方 in front, the same characters are searched in the name and do match.
    EXPECT_TRUE(column(l.w.msjg(0), 2).isEmpty());
    l.w.find(QStringLiteral("石方 100%"));
    EXPECT_EQ(column(l.w.msjg(0), 2), QStringList{QStringLiteral("挖一般石方 100%")});
}

// Without qdxm both ways of listing bills fail. Each must catch its own error and show one
// message, hence two prompts, and the grid is left with its header row and no old bills.
TEST(BillLibraryWindow, AFailureWhileListingIsReported) {
    Loaded l{QString()};
    l.w.billwindowdb()->execute(QStringLiteral("drop table qdxm"));
    test::prompts().clear();
    l.w.chapterclick(QStringLiteral("i3"));
    l.w.find(QStringLiteral("土方"));
    EXPECT_EQ(test::prompts().shown().size(), 2);
    EXPECT_EQ(l.w.msjg(0).rowCount(), 1);
}
