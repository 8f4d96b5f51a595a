// The bill rule library opener and the main-material, equipment and price
// library trees.
#include "libraries/bill_library.h"
#include "libraries/material_libraries.h"
#include "libraries/quota_library.h"
#include "support/test_support.h"
#include "library_fixtures.h"

using namespace gj::libraries;
namespace libs = gj::test::libs;

namespace {

// A bill library guiding 库一 (key 3): chapter 一 with sub-chapters, chapter
// 二 at level 1 with items directly, a five-level branch and a repeated ORD.
const QString kBill = QStringLiteral(
    "CREATE TABLE qdxx (id Long Integer, mc Text(100));INSERT INTO qdxx VALUES (3,'库一');"
    "INSERT INTO qdxx VALUES (4,'无章节');"
    "CREATE TABLE zydyb (deid Long Integer, QDZY Long Integer);"
    "INSERT INTO zydyb VALUES (3,200);INSERT INTO zydyb VALUES (3,100);"
    "CREATE TABLE qdzj (ID Long Integer, PID Long Integer, ORD Long Integer, MC Text(100), RULE Memo Text);"
    "INSERT INTO qdzj VALUES (100,0,5,'一 土石方',NULL);"
    "INSERT INTO qdzj VALUES (200,0,9,'二 砌筑',NULL);"
    "INSERT INTO qdzj VALUES (110,100,6,'土方工程',NULL);"
    "INSERT INTO qdzj VALUES (120,100,7,'回填',NULL);"
    "INSERT INTO qdzj VALUES (121,120,8,'回填甲',NULL);"
    "INSERT INTO qdzj VALUES (122,121,20,'回填乙',NULL);"
    "INSERT INTO qdzj VALUES (123,122,21,'回填丙',NULL);"
    "INSERT INTO qdzj VALUES (124,123,22,'第六层',NULL);"
    "INSERT INTO qdzj VALUES (130,100,6,'重复的ORD',NULL);"
    "INSERT INTO qdzj VALUES (131,130,30,'重复之下',NULL);"
    "CREATE TABLE qdxm (xmid Long Integer, bh Text(20), mc Text(100), dw Text(20), RULE Memo Text, zjid Long Integer);"
    "INSERT INTO qdxm VALUES (1,'010101003','挖沟槽土方','m3','',110);"
    "INSERT INTO qdxm VALUES (2,'010101001','平整场地','m2','',110);"
    "INSERT INTO qdxm VALUES (3,'010401001','砖基础','m3','',200);"
    "INSERT INTO qdxm VALUES (4,'010103001','回填方','m3','',123);"
    "INSERT INTO qdxm VALUES (5,'010103002','余方弃置','m3','',124);"
    "INSERT INTO qdxm VALUES (6,'010103003','不该出现','m3','',120);");

// The extra statements run after kBill, so they can add process tables or delete guide rows that
// the base script has just inserted.
QString billWith(const QString& name, const QString& extra) {
    return libs::makeDb(libs::inHome(QStringLiteral("定额文件/") + name + QStringLiteral(".qdk")), kBill + extra);
}

}  // namespace

TEST(OpenQdk, VersionComesFromTheProcessTables) {
    // Each script adds one process table to the same base library, and that table's name decides
    // the version. ZYXM1 is in capitals, so the lookup has to ignore case. Plain zyxm is a process
    // table too, but it gives no version and leaves the string empty.
    struct Case {
        const char* tables;
        const char* version;
    } cases[] = {{"CREATE TABLE zyxm2 (zyid Long, nrid Long, mc Text);", "V5.0"},
                 {"CREATE TABLE ZYXM1 (zyid Long, nrid Long, mc Text);", "V4.0"},
                 {"CREATE TABLE newzyxm (zyid Long, xmid Long, mc Text);", "V3.0"},
                 {"CREATE TABLE zyxm (zyid Long, nrid Long, mc Text);", ""}};
    for (const Case& c : cases) {
        // Every round builds the same file, 版本.qdk. Declaring the state inside the loop releases
        // the previous round's database before the file is built again, and no version can carry
        // over into the case that expects an empty one.
        LibraryState st;
        openqdk(st, billWith(QStringLiteral("版本"), QString::fromUtf8(c.tables)));
        EXPECT_EQ(st.billlibversion, QString::fromUtf8(c.version)) << c.tables;
    }
}

TEST(OpenQdk, ChapterTreeForTheQuotaLibrary) {
    LibraryState st;
    // This .dde is not created by the test. Its base name is what counts: 库一 equals mc in the qdxx
    // row with id 3, and that id becomes quotalibkey and the suffix of the guide table.
    st.quotalibpath = libs::inHome(QStringLiteral("定额文件/库一.dde"));
    // Key 3 has guide rows for chapters 200 and 100, and ORD 5 and 9 put 100 first. Chapter 130
    // repeats ORD 6, so its child 131 lands under 土方工程. Chapter 123 stands on level five and lists
    // its bill although it has a sub-chapter; 124 below it is cut off together with bill 5. Bill 6
    // belongs to 120, which has sub-chapters above level five, so it is left out.
    openqdk(st, billWith(QStringLiteral("清单"), {}));
    EXPECT_EQ(st.quotalibkey, 3);
    EXPECT_EQ(st.guidetable(), QStringLiteral("DYB_3"));
    // Top chapters in ORD order; a chapter without sub-chapters lists its
    // bills by code; five levels at most; a repeated ORD gets no node and its
    // children go under the last node of its level.
    EXPECT_EQ(st.billchapters->outline(),
              (QStringList{QStringLiteral("一 土石方 [i5]"), QStringLiteral("  土方工程 [i6]"),
                           QStringLiteral("    [010101001] 平整场地"), QStringLiteral("    [010101003] 挖沟槽土方"),
                           QStringLiteral("    重复之下 [i30]"), QStringLiteral("  回填 [i7]"),
                           QStringLiteral("    回填甲 [i8]"), QStringLiteral("      回填乙 [i20]"),
                           QStringLiteral("        回填丙 [i21]"), QStringLiteral("          [010103001] 回填方"),
                           QStringLiteral("二 砌筑 [i9]"), QStringLiteral("  [010401001] 砖基础")}));
    // The selection falls on the second node of the tree, which is a sub-chapter here because
    // chapter 一 has some.
    ASSERT_TRUE(st.billselected.isValid());
    EXPECT_EQ(st.billselected.data().toString(), QStringLiteral("土方工程"));
    // The key i6 belongs to chapter 110, as 130 with the same ORD got no node. Its child 0 is
    // 010101001, which was inserted after 010101003, because bills are sorted by code.
    const QStandardItem* bill = st.billchapters->node(QStringLiteral("i6"))->child(0);
    EXPECT_EQ(bill->data(ImageRole).toInt(), 2);
    EXPECT_EQ(bill->data(SelectedImageRole).toInt(), 3);
}

TEST(OpenQdk, SecondNodeIsTheFirstBillWhenTheFirstChapterHasNoSubChapters) {
    LibraryState st;
    st.quotalibpath = QStringLiteral("/x/库一.dde");
    // With guide row 100 gone, 二 砌筑 is the sole top chapter. It has no sub-chapters, so the node
    // after it is its bill, and the selection must cope with a node that is no chapter.
    openqdk(st, billWith(QStringLiteral("清单"), QStringLiteral("DELETE FROM zydyb WHERE QDZY=100;")));
    ASSERT_TRUE(st.billselected.isValid());
    EXPECT_EQ(st.billselected.data().toString(), QStringLiteral("[010401001] 砖基础"));
}

TEST(OpenQdk, WithoutGuideRowsTheTreeAndKeyStay) {
    LibraryState st;
    st.quotalibpath = QStringLiteral("/x/库一.dde");
    // This first call gives the baseline: key 3 and the tree of 库一, which the calls below must not
    // disturb.
    openqdk(st, billWith(QStringLiteral("清单"), {}));
    const QStringList tree = st.billchapters->outline();
    // The two names fail at different steps. The first has no qdxx row at all; the second is found
    // with id 4 but has no zydyb rows. Even then the key must stay 3 and not become 4, or key and
    // tree would belong to different libraries.
    for (const char* library : {"不在清单库里", "无章节"}) {
        st.quotalibpath = QStringLiteral("/x/") + QString::fromUtf8(library) + QStringLiteral(".dde");
        openqdk(st, QString());
        EXPECT_EQ(st.billchapters->outline(), tree) << library;
        EXPECT_EQ(st.quotalibkey, 3) << library;
    }
    // A bill file that cannot be opened leaves the open one in place.
    const gj::db::Database* before = st.billlibdb.get();
    // Comparing addresses shows that the Database object itself was kept, not closed and opened
    // again. The raw pointer owns nothing; st.billlibdb does.
    openqdk(st, libs::inHome(QStringLiteral("定额文件/没有这个.qdk")));
    EXPECT_EQ(st.billlibdb.get(), before);
}

// The kinds are 0 for zck and BWZCK, 1 for ZZK, 2 for BWCLK and 3 for pwk, in either letter case.
// The last three paths have another kind's word in a folder name, so a search through the whole
// path would give the wrong kind.
TEST(OpenZck, KindIsTakenFromTheFileNameOnly) {
    EXPECT_EQ(mainmatkindforfile(QStringLiteral("/a/主材文件/x.zck")), 0);
    EXPECT_EQ(mainmatkindforfile(QStringLiteral("/a/主材文件/x.BWZCK")), 0);
    EXPECT_EQ(mainmatkindforfile(QStringLiteral("/a/主材文件/x.ZZK")), 1);
    EXPECT_EQ(mainmatkindforfile(QStringLiteral("/a/zck/x.pwk")), 3);
    EXPECT_EQ(mainmatkindforfile(QStringLiteral("C:\\zck\\x.BWCLK")), 2);
    EXPECT_EQ(mainmatkindforfile(QStringLiteral("/pwk目录/x.BWCLK")), 2);
}

TEST(OpenZck, ZckTreeReadsTheLevelColumnsByName) {
    // The level columns stand in another order than ch, zh, jh, xh.
    const QString path = libs::makeDb(libs::inHome(QStringLiteral("主材文件/主材.zck")), QStringLiteral(
        "CREATE TABLE zcsyb (btm Text(100), xh Short Integer, sybid Text(20), jh Short Integer, zh Short Integer,"
        " ch Short Integer);"
        "INSERT INTO zcsyb VALUES ('门窗',0,'01',0,0,1);"
        "INSERT INTO zcsyb VALUES ('木门',0,'0101',0,1,1);"
        "INSERT INTO zcsyb VALUES ('成品门',0,'010101',1,1,1);"
        "INSERT INTO zcsyb VALUES ('实木门',1,'01010101',1,1,1);"
        "INSERT INTO zcsyb VALUES ('窗',0,'0102',0,2,1);"
        "INSERT INTO zcsyb VALUES ('木门',0,'0103',0,3,1);"
        "INSERT INTO zcsyb VALUES ('铝窗',0,'010301',1,3,1);"
        "CREATE TABLE zcb (bm Text(20), mc Text(100), sybid Text(20));"));
    {
        // The workbooks are created as b before a, and one ends in .XLS, so the expected list
        // shows sorting by name and an extension test that ignores case. The block closes both
        // files before the folder is read.
        QFile a(libs::inHome(QStringLiteral("主材文件/b价格.xls")));
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        QFile b(libs::inHome(QStringLiteral("主材文件/a价格.XLS")));
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    }
    LibraryState st;
    // A stale kind is planted here so that the 0 expected below can only come from the opener.
    st.mainmatlibkind = 3;
    // The level follows from how many of ch, zh, jh and xh are set: 成品门 has 1, 1, 1, 0 and is
    // level 3, 实木门 has all four and is level 4. The caption doubles as the node key, which is why
    // a second 木门 cannot be added.
    openzck(st, path);
    EXPECT_EQ(st.mainmatlibkind, 0);
    ASSERT_TRUE(st.mainmatlibdb);
    // The second 木门 gets no node; 铝窗 goes under the level-2 node added last (窗).
    EXPECT_EQ(st.mainmatchapters->outline(),
              (QStringList{QStringLiteral("门窗 [门窗]"), QStringLiteral("  木门 [木门]"),
                           QStringLiteral("    成品门 [成品门]"), QStringLiteral("      实木门 [实木门]"),
                           QStringLiteral("  窗 [窗]"), QStringLiteral("    铝窗 [铝窗]"), QStringLiteral("a价格"),
                           QStringLiteral("b价格")}));
    // Workbooks are added after the library's own nodes, so the last node added is b价格. It uses
    // image 6 whether selected or not.
    EXPECT_EQ(st.mainmatchapters->addedOrder().last()->data(ImageRole).toInt(), 6);
    EXPECT_EQ(st.mainmatchapters->addedOrder().last()->data(SelectedImageRole).toInt(), 6);
}

TEST(OpenZck, ZzkTreeHasThreeLevels) {
    // Both PID -1 and PID NULL mark a top row. Rows 1, 3 and 4 share ORD 1 without clashing, since
    // the node key here is made from ID and ORD just sorts. Row 5 would be level four and gets no
    // node.
    const QString path = libs::makeDb(libs::inHome(QStringLiteral("主材文件/主材.zzk")), QStringLiteral(
        "CREATE TABLE ZCLB (ID Long Integer, PID Long Integer, ORD Long Integer, MC Text(100));"
        "INSERT INTO ZCLB VALUES (1,-1,1,'一');INSERT INTO ZCLB VALUES (2,NULL,2,'二');"
        "INSERT INTO ZCLB VALUES (3,1,1,'一一');INSERT INTO ZCLB VALUES (4,3,1,'一一一');"
        "INSERT INTO ZCLB VALUES (5,4,1,'第四层');"));
    LibraryState st;
    openzck(st, path);
    EXPECT_EQ(st.mainmatlibkind, 1);
    EXPECT_EQ(st.mainmatchapters->outline(),
              (QStringList{QStringLiteral("一 [i1]"), QStringLiteral("  一一 [i3]"), QStringLiteral("    一一一 [i4]"),
                           QStringLiteral("二 [i2]")}));
}

TEST(OpenZck, CataloguesByLayerLengthTrimmedOnlyForPwkAndEquipment) {
    // Three characters make one level, so '001' is level 1 and '001001' level 2, while '0010' fits
    // no level. '002 ' has four characters until it is trimmed, which makes 水泥 the row that tells
    // trimming kinds from the others.
    const QString rows = QStringLiteral(
        "INSERT INTO C VALUES (1,'001','钢材  ');INSERT INTO C VALUES (2,'001001','圆钢 ');"
        "INSERT INTO C VALUES (3,'0010','四位');INSERT INTO C VALUES (4,'002 ','水泥');");
    // The rows are inserted into a table named C, which is renamed afterwards, so one script
    // serves each catalogue name.
    auto catalogue = [&](const QString& rel, const QString& table) {
        QString script = QStringLiteral("CREATE TABLE C (ID Long Integer, Layer Text(20), Name Text(100));") + rows;
        script += QStringLiteral("ALTER TABLE C RENAME TO ") + table + QLatin1Char(';');
        return libs::makeDb(libs::inHome(rel), script);
    };
    LibraryState st;
    openzck(st, catalogue(QStringLiteral("主材文件/目录.pwk"), QStringLiteral("TBLMATERIALCATALOG")));
    EXPECT_EQ(st.mainmatlibkind, 3);
    EXPECT_EQ(st.mainmatchapters->outline(),
              (QStringList{QStringLiteral("钢材 [钢材]"), QStringLiteral("  圆钢 [圆钢]"), QStringLiteral("水泥 [水泥]")}));

    // The same state is used again, so the new tree has to replace the old one. Untrimmed, '002 '
    // is four characters long and 水泥 disappears, and the captions and keys keep their trailing
    // blanks.
    openzck(st, catalogue(QStringLiteral("主材文件/目录.BWCLK"), QStringLiteral("tblMaterialCatalog")));
    EXPECT_EQ(st.mainmatlibkind, 2);
    EXPECT_EQ(st.mainmatchapters->outline(),
              (QStringList{QStringLiteral("钢材   [钢材  ]"), QStringLiteral("  圆钢  [圆钢 ]")}));

    openpwsbk(st, catalogue(QStringLiteral("设备库/设备.bwsbk"), QStringLiteral("TBLEQUIPMENTCATALOG")));
    EXPECT_EQ(st.equipmentchapters->childTexts(), (QStringList{QStringLiteral("钢材"), QStringLiteral("水泥")}));
    // An equipment catalogue without rows keeps the tree it had.
    openpwsbk(st, libs::makeDb(libs::inHome(QStringLiteral("设备库/空.bwsbk")),
                               QStringLiteral("CREATE TABLE TBLEQUIPMENTCATALOG (ID Long, Layer Text, Name Text);")));
    // The three nodes are 钢材, 圆钢 and 水泥 from the earlier equipment file; a tree rebuilt from the
    // empty catalogue would have none.
    EXPECT_EQ(st.equipmentchapters->nodeCount(), 3);
}

TEST(OpenZck, WorkbooksAreListedEvenWithoutALibrary) {
    // No library is built here, and QFile does not create missing folders, so the folder has to
    // exist before a.xls can be opened for writing.
    QDir().mkpath(libs::inHome(QStringLiteral("主材文件")));
    QFile a(libs::inHome(QStringLiteral("主材文件/a.xls")));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    LibraryState st;
    // The named library does not exist. The workbooks come from its folder, so they are listed all
    // the same, while the catalogue flag stays off.
    openzck(st, libs::inHome(QStringLiteral("主材文件/没有.BWCLK")));
    EXPECT_EQ(st.mainmatchapters->outline(), QStringList{QStringLiteral("a")});
    EXPECT_FALSE(st.mainmatcatalog);
}

TEST(OpenJgk, PriceTreeByNodeIdLength) {
    LibraryState st;
    // openjgk takes no path: it reads cjsyb from the quota library already open in the state, so
    // an in-memory database is enough.
    st.quotalibdb = std::make_unique<gj::db::Database>();
    st.quotalibdb->openMemory();
    // Four characters of NodeId make one level: '00020001' is level 2 and '000200010001' level 3.
    // The nine-character id fits no level, and the second 材料 repeats a key, so neither gets a
    // node.
    st.quotalibdb->executeScript(QStringLiteral(
        "CREATE TABLE cjsyb (id Long, sybid Text, NodeId Text, btm Text);"
        "INSERT INTO cjsyb VALUES (1,'1','0001','人工');INSERT INTO cjsyb VALUES (2,'2','0002','材料');"
        "INSERT INTO cjsyb VALUES (3,'3','00020001','钢材');INSERT INTO cjsyb VALUES (4,'4','000200010','九位');"
        "INSERT INTO cjsyb VALUES (5,'5','000200010001','圆钢');INSERT INTO cjsyb VALUES (6,'6','0003','材料');"));
    openjgk(st);
    EXPECT_EQ(st.pricechapters->outline(),
              (QStringList{QStringLiteral("人工 [人工]"), QStringLiteral("材料 [材料]"), QStringLiteral("  钢材 [钢材]"),
                           QStringLiteral("    圆钢 [圆钢]")}));
}

TEST(OpenByName, SettingNamesOpenOnlyPlainFiles) {
    LibraryState st;
    // A name with a folder part, relative here and absolute in the next call, is not looked up,
    // and the state is left without a library.
    openmainmatbyname(st, QStringLiteral("../../etc"));
    openequipmentbyname(st, QStringLiteral("/etc/x"));
    EXPECT_FALSE(st.mainmatlibdb);
    EXPECT_FALSE(st.equipmentlib);
}
