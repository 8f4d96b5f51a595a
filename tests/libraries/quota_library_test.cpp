// Opening a quota library for a window: the facts it records, the rows it
// seeds in the project, the lists and trees it rebuilds, and what a refused
// file leaves untouched.
#include "platform/common/shared_procedures.h"
#include "libraries/bill_library.h"
#include "libraries/quota_library.h"
#include "platform/db/recordset.h"
#include "support/test_support.h"
#include "library_fixtures.h"

#include <QDir>

using namespace gj::libraries;
namespace libs = gj::test::libs;

namespace {

// Gives a test one window: a library state and the project database it is opened against. The
// tests treat unit 3 as the window's own, so a project row with another glid stands for a
// different unit. Contexts made here borrow the project pointer, so the fixture has to outlive the
// calls that use them.
struct OpenedLibrary {
    LibraryState st;
    std::unique_ptr<gj::db::Database> project = libs::projectDb(gj::test::tempDir());
    // Builds a fresh context on each call, so a test can reopen with another pricing mode without
    // disturbing the state. The curunit of 3 has to agree with the glid=3 in var() and in the rows
    // the tests insert.
    OpenDekContext ctx(int pricingmode = 1) {
        OpenDekContext c;
        c.project = project.get();
        c.curunit = 3;
        c.pricingmode = pricingmode;
        return c;
    }
    double var(const QString& mc) {
        return project->scalar(QStringLiteral("select je from xtbl where mc=? and glid=3"), {mc}).toDouble();
    }
    // Counts the rows of every unit, so a row wrongly written for another unit would show up too.
    int varRows() { return project->scalar(QStringLiteral("select count(*) from xtbl")).toInt(); }
};

// NodeId spends four characters per level: 0001 is a top node and 00010001 its child. Row 3 has
// six characters and fits no level, so from there on a row's position and its node's position
// differ, which catches code that mixes up the two.
const QString kChapters = QStringLiteral(
    "CREATE TABLE deSYB (id Long Integer, syID Text(20), NodeId Text(40), BTM Text(100), NOTE Memo Text);"
    "INSERT INTO deSYB VALUES (1,'001000000','0001','土石方',NULL);"
    "INSERT INTO deSYB VALUES (2,'001001000','00010001','人工土方',NULL);"
    "INSERT INTO deSYB VALUES (3,'001002000','000102','长度不对',NULL);"
    "INSERT INTO deSYB VALUES (4,'001003000','00010003','机械土方',NULL);");

}  // namespace

// The script spells its tables in mixed case (glzyb, zmglb, Auto), so detection has to ignore
// case. One state then opens two libraries in turn, because flags and captions have to be cleared
// as well as set.
TEST(OpenDek, AcceptsLowerCaseTablesAndRecordsTableFlags) {
    OpenedLibrary w;
    const QString path = libs::quotaLibrary(
        QStringLiteral("甲"), QStringLiteral("CREATE TABLE glzyb (x Text);CREATE TABLE ZCK (zmid Long Integer);"
                                             "CREATE TABLE Auto (id Long Integer);CREATE TABLE GJDE (deh Text);"
                                             "CREATE TABLE DSMC (zj Text);CREATE TABLE zmglb (YZMID Text);"));
    // genrowsexist needs both an AUTO table in the library and a project row with yslb 5. This row
    // stays in place for the second library, so the flag can only turn false there because AUTO is
    // gone.
    w.project->execute(QStringLiteral("insert into tjb (id, glid, yslb) values (1, 3, 5)"));
    ASSERT_TRUE(opendek(w.st, path, w.ctx()));
    EXPECT_TRUE(gj::test::prompts().texts().isEmpty());
    EXPECT_TRUE(w.st.featureflags[3]);
    EXPECT_FALSE(w.st.featureflags[4]);
    EXPECT_FALSE(w.st.featureflags[5]);
    EXPECT_TRUE(w.st.featureflags[6]);
    EXPECT_TRUE(w.st.libhaszmglb);
    EXPECT_TRUE(w.st.libhasauto);
    EXPECT_TRUE(w.st.libhasgjde);
    EXPECT_FALSE(w.st.libhasbcptype);
    EXPECT_TRUE(w.st.genrowsexist);
    EXPECT_EQ(w.st.miEazgcfcaption, QStringLiteral("统一设置地形增加费"));
    EXPECT_EQ(w.st.cmdqd10caption, QStringLiteral("地形系数"));
    EXPECT_EQ(w.st.comdektext, QStringLiteral("甲"));
    EXPECT_EQ(w.st.quotalibpath, path);
    EXPECT_EQ(w.st.quotalibname, QStringLiteral("甲"));

    // The next library without DSMC and AUTO: 统一设置 with its tool tip, no generated rows.
    const QString other = libs::quotaLibrary(QStringLiteral("乙"));
    ASSERT_TRUE(opendek(w.st, other, w.ctx()));
    EXPECT_EQ(w.st.cmdqd10caption, QStringLiteral("统一设置"));
    EXPECT_EQ(w.st.cmdqd10tooltip, QStringLiteral("统一设置安装工程费"));
    EXPECT_EQ(w.st.miEazgcfcaption, QString());
    EXPECT_FALSE(w.st.libhasauto);
    EXPECT_FALSE(w.st.genrowsexist);
    EXPECT_FALSE(w.st.featureflags[6]);
}

// The library has AUTO in both halves, so only the project decides the result: first a row of the
// wrong origin, then no table to read at all.
TEST(OpenDek, GeneratedRowsCountOnlyWithAutoAndRowsOfOrigin5) {
    OpenedLibrary w;
    const QString path = libs::quotaLibrary(QStringLiteral("甲"), QStringLiteral("CREATE TABLE AUTO (id Long Integer);"));
    w.project->execute(QStringLiteral("insert into tjb (id, glid, yslb) values (1, 3, 4)"));
    ASSERT_TRUE(opendek(w.st, path, w.ctx()));
    EXPECT_FALSE(w.st.genrowsexist);
    // A project whose tjb cannot be read counts as holding generated rows.
    w.project->execute(QStringLiteral("drop table tjb"));
    // The failed read of tjb does not refuse the library; opening succeeds and the answer falls to
    // true.
    ASSERT_TRUE(opendek(w.st, path, w.ctx()));
    EXPECT_TRUE(w.st.genrowsexist);
}

// Opening is all or nothing: a refused file must change no field, keep the same database object
// open and show exactly one message.
TEST(OpenDek, RefusesOtherFilesAndKeepsTheWindowAsItWas) {
    OpenedLibrary w;
    // The good library sets values the bad files lack (chapters, 三大材, V3.0), while the first bad
    // file has an AUTO table that this one lacks. A state written before the checks finish would
    // therefore show in either direction.
    const QString good = libs::quotaLibrary(QStringLiteral("好"), kChapters +
        QStringLiteral("CREATE TABLE xtb (id Long Integer, a Text, b Text, c Text);"
                       "INSERT INTO xtb VALUES (1,'三大材','','');INSERT INTO xtb VALUES (2,'V3.0','120','35');"));
    ASSERT_TRUE(opendek(w.st, good, w.ctx()));
    // Kept only to compare identity: an equal pointer later shows that the database was not closed
    // and opened again.
    const gj::db::Database* before = w.st.quotalibdb.get();
    const QStringList tree = w.st.quotachapters->outline();

    // A real database with CJB but without DEB, so it opens and has to be refused by its tables.
    const QString noDeb = libs::makeDb(libs::inHome(QStringLiteral("定额文件/坏.dde")),
                                       QStringLiteral("CREATE TABLE CJB (cjid Text);CREATE TABLE AUTO (id Long);"));
    const QString notDb = libs::inHome(QStringLiteral("定额文件/文本.dde"));
    {
        // The inner scope destroys the QFile, which closes it and writes out the text before
        // opendek reads the file.
        QFile f(notDb);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a database at all, just some text\n");
    }
    const QString missing = libs::inHome(QStringLiteral("定额文件/没有.dde"));
    // A view standing in for a table: the file was altered by another program.
    const QString viewDeb = libs::makeDb(libs::inHome(QStringLiteral("定额文件/视图.dde")),
                                         QStringLiteral("CREATE TABLE CJB (cjid Text);CREATE TABLE d0 (id Long);"
                                                        "CREATE VIEW DEB AS SELECT * FROM d0;"));
    for (const QString& bad : {noDeb, notDb, missing, viewDeb}) {
        gj::test::prompts().clear();
        EXPECT_FALSE(opendek(w.st, bad, w.ctx())) << bad.toStdString();
        // Asserted rather than expected, because the lines below call first() on the list of
        // prompts, which must not be empty. Clearing the prompts at the top of each pass is what
        // makes one message the right count.
        ASSERT_EQ(gj::test::prompts().texts(), QStringList{kBadQuotaLibrary});
        EXPECT_EQ(gj::test::prompts().shown().first().style, gj::ui::Style::Exclamation);
        // The details name the file the user picked.
        EXPECT_TRUE(gj::test::prompts().shown().first().detail.contains(QFileInfo(bad).fileName()))
            << gj::test::prompts().shown().first().detail.toStdString();
        EXPECT_EQ(w.st.quotalibdb.get(), before);
        EXPECT_EQ(w.st.quotalibpath, good);
        EXPECT_EQ(w.st.quotalibname, QStringLiteral("好"));
        EXPECT_FALSE(w.st.libhasauto);
        EXPECT_TRUE(w.st.libthreemat);
        EXPECT_TRUE(w.st.libisv3);
        EXPECT_EQ(w.st.quotachapters->outline(), tree);
    }
}

// Each case is the content of xtb with the flags and quantities it must give. V3.0 with 120 and 35
// sets the version flag, isv3 and both quantities; V1.0 sets the version flag alone. Quantities do
// not depend on a version text: the third case takes 1000 and 200 from a row whose first column is
// empty. The 011 beside 三大材 and the class names in the second case must not be read as quantities.
TEST(OpenDek, VersionRowsAndEarthworkDefaults) {
    struct Case {
        const char* rows;
        bool threemat, v2, versionflag, isv3;
        double earth, rock;
    } cases[] = {
        {"INSERT INTO xtb VALUES (1,'V3.0','120','35');", false, false, true, true, 120, 35},
        {"INSERT INTO xtb VALUES (1,'三大材','','011');INSERT INTO xtb VALUES (2,'一类','二类','三类');"
         "INSERT INTO xtb VALUES (3,'V1.0','','');",
         true, false, true, false, 0, 0},
        {"INSERT INTO xtb VALUES (1,'三大材','','');INSERT INTO xtb VALUES (3,'','1000','200');", true, false, false,
         false, 1000, 200},
        {"", false, false, false, false, 0, 0},
    };
    // A new fixture for each case, because quantities already stored for the unit win over the
    // library's. With a shared project the 120 and 35 of the first case would hide the later ones.
    for (const Case& c : cases) {
        OpenedLibrary w;
        const QString path = libs::quotaLibrary(
            QStringLiteral("库"),
            QStringLiteral("CREATE TABLE xtb (id Long Integer, a Text, b Text, c Text);") + QString::fromUtf8(c.rows));
        ASSERT_TRUE(opendek(w.st, path, w.ctx()));
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(w.st.libthreemat, c.threemat);
        EXPECT_EQ(w.st.libv2, c.v2);
        EXPECT_EQ(w.st.libversionflag, c.versionflag);
        EXPECT_EQ(w.st.libisv3, c.isv3);
        EXPECT_DOUBLE_EQ(w.st.earthqty, c.earth);
        EXPECT_DOUBLE_EQ(w.st.earthqtyvalue, c.rock);
        // A unit without the variables gets them from the library.
        EXPECT_DOUBLE_EQ(w.var(QStringLiteral("土方量")), c.earth);
        EXPECT_DOUBLE_EQ(w.var(QStringLiteral("石方量")), c.rock);
        // Joining the two columns checks both at once, and since SQL makes the result null if
        // either is null, a half-filled row fails as well.
        EXPECT_EQ(w.project->scalar(QStringLiteral("select syid||bl from xtbl where mc='土方量'")).toString(),
                  QStringLiteral("0712tfl"));
        EXPECT_EQ(w.project->scalar(QStringLiteral("select syid||bl from xtbl where mc='石方量'")).toString(),
                  QStringLiteral("0713sfl"));
    }
}

// Each variable is settled by itself: unit 3 has its own 土方量 of 80, which beats the library's 120,
// but no 石方量, so that one is taken from the library and stored.
TEST(OpenDek, UnitKeepsItsOwnEarthworkQuantities) {
    OpenedLibrary w;
    w.project->execute(QStringLiteral("insert into xtbl (glid, syid, bl, mc, je) values (3, '0712', 'tfl', '土方量', 80)"));
    w.project->execute(QStringLiteral("insert into xtbl (glid, syid, bl, mc, je) values (4, '0713', 'sfl', '石方量', 9)"));
    const QString path = libs::quotaLibrary(QStringLiteral("库"), QStringLiteral(
        "CREATE TABLE xtb (id Long Integer, a Text, b Text, c Text);INSERT INTO xtb VALUES (1,'','120','35');"));
    ASSERT_TRUE(opendek(w.st, path, w.ctx()));
    EXPECT_DOUBLE_EQ(w.st.earthqty, 80);
    EXPECT_DOUBLE_EQ(w.st.earthqtyvalue, 35);  // unit 4's row is not unit 3's
    // Two rows inserted above plus the 石方量 seeded for unit 3.
    EXPECT_EQ(w.varRows(), 3);
    // Opening again adds nothing.
    ASSERT_TRUE(opendek(w.st, path, w.ctx()));
    EXPECT_EQ(w.varRows(), 3);
    EXPECT_DOUBLE_EQ(w.st.earthqtyvalue, 35);
}

// The added rows cover a third level (12 characters), an empty NodeId, one of 24 characters, an id
// already in use and a second top node. Node keys are "i" plus the id, so the second row with id 2
// gets no node and the first keeps its place.
TEST(OpenDek, ChapterTreeByNodeIdLengthWithProgress) {
    OpenedLibrary w;
    const QString path = libs::quotaLibrary(QStringLiteral("库"), kChapters +
        QStringLiteral("INSERT INTO deSYB VALUES (5,'001003001','000100030001','挖掘机',NULL);"
                       "INSERT INTO deSYB VALUES (6,'','','',NULL);"
                       "INSERT INTO deSYB VALUES (7,'x','000100030001000100010001','第六层',NULL);"
                       "INSERT INTO deSYB VALUES (2,'y','00010004','重复键',NULL);"
                       "INSERT INTO deSYB VALUES (9,'','0002','砌筑',NULL);"));
    QList<QPair<int, int>> steps;
    OpenDekContext ctx = w.ctx();
    ctx.progress = [&](int v, int m) { steps.append({v, m}); };
    ASSERT_TRUE(opendek(w.st, path, ctx));
    // Length 6 gets no node; the fourth row is the second child of the top node;
    // no level-5 node exists, so the row of more than 20 characters has no parent.
    EXPECT_EQ(w.st.quotachapters->outline(),
              (QStringList{QStringLiteral("土石方 [i1]"), QStringLiteral("  人工土方 [i2]"),
                           QStringLiteral("  机械土方 [i4]"), QStringLiteral("    挖掘机 [i5]"),
                           QStringLiteral("砌筑 [i9]")}));
    // Four rows of kChapters and five added here give nine reports, then a closing one with value
    // 0. Rows that get no node are counted too: the eighth report belongs to the repeated id. The
    // maximum is 9 + 1 = 10, so the last row does not reach it.
    ASSERT_EQ(steps.size(), 9 + 1);
    EXPECT_EQ(steps.first(), qMakePair(1, 10));  // rows + 1
    EXPECT_EQ(steps.at(7), qMakePair(8, 10));
    EXPECT_EQ(steps.last().first, 0);
    const QStandardItem* top = w.st.quotachapters->node(QStringLiteral("i1"));
    ASSERT_TRUE(top);
    EXPECT_EQ(top->data(ImageRole).toInt(), 2);
    EXPECT_EQ(top->data(SelectedImageRole).toInt(), 3);

    // A library without deSYB shows no chapters of the library it replaced.
    ASSERT_TRUE(opendek(w.st, libs::quotaLibrary(QStringLiteral("空")), w.ctx()));
    // The tree has to be emptied even when there is nothing to fill it with.
    EXPECT_EQ(w.st.quotachapters->nodeCount(), 0);
}

TEST(OpenDek, PriceFilesOfTheMainFolderComeFirstAndFeeFilesFallBackToIt) {
    OpenedLibrary w;
    // Creates an empty file, which is enough as only names are listed. An ASSERT inside a lambda
    // returns from the lambda alone, so a failed touch is reported but the test runs on.
    auto touch = [](const QString& rel) {
        const QString p = libs::inHome(rel);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch(QStringLiteral("价格文件/库/2024年5月.vxjg"));
    // The upper-case extension has to be matched as well, and cut off in the list like the other.
    touch(QStringLiteral("价格文件/库/2024年6月.VXJG"));
    touch(QStringLiteral("价格文件/通用.vxjg"));
    touch(QStringLiteral("取费文件/一类.vxjf"));
    touch(QStringLiteral("取费文件/说明.txt"));
    // The library has a fee folder of its own, but an empty one, so the fee files must still come
    // from the main folder. The .txt file there must not be listed.
    QDir().mkpath(libs::inHome(QStringLiteral("取费文件/库")));
    ASSERT_TRUE(opendek(w.st, libs::quotaLibrary(QStringLiteral("库")), w.ctx()));
    // Price files: those of 价格文件 first, then the library's own.
    EXPECT_EQ(w.st.pricefiles,
              (QStringList{QStringLiteral("通用"), QStringLiteral("2024年5月"), QStringLiteral("2024年6月")}));
    EXPECT_EQ(w.st.feefiles, QStringList{QStringLiteral("一类")});
    // The name given by the caller, not the file title, names the subfolder.
    ASSERT_TRUE(opendek(w.st, libs::quotaLibrary(QStringLiteral("别名")), w.ctx(), QStringLiteral("库")));
    EXPECT_EQ(w.st.pricefiles.size(), 3);
    // With no subfolder of that name only the common file is left, which also shows that the list
    // is replaced and not added to.
    ASSERT_TRUE(opendek(w.st, libs::quotaLibrary(QStringLiteral("其他")), w.ctx()));
    EXPECT_EQ(w.st.pricefiles, QStringList{QStringLiteral("通用")});
}

// The bill file links a quota library to its chapters by name: 库一 has id 1 in qdxx, zydyb leads
// from deid 1 to chapter 10, and qdzj names that 一号章. In the same way 库二 leads through 2 and 20 to
// 二号章.
TEST(OpenDek, RebuildsTheBillTreeUnlessPricingModeIs3) {
    OpenedLibrary w;
    const QString bill = libs::makeDb(libs::inHome(QStringLiteral("定额文件/清单.qdk")), QStringLiteral(
        "CREATE TABLE qdxx (id Long Integer, mc Text(100));INSERT INTO qdxx VALUES (1,'库一');"
        "INSERT INTO qdxx VALUES (2,'库二');"
        "CREATE TABLE zydyb (deid Long Integer, QDZY Long Integer);"
        "INSERT INTO zydyb VALUES (1,10);INSERT INTO zydyb VALUES (2,20);"
        "CREATE TABLE qdzj (ID Long Integer, PID Long Integer, ORD Long Integer, MC Text(100));"
        "INSERT INTO qdzj VALUES (10,0,1,'一号章');INSERT INTO qdzj VALUES (20,0,2,'二号章');"
        "CREATE TABLE qdxm (xmid Long Integer, bh Text(20), mc Text(100), zjid Long Integer);"));
    // The bill library has to be open first, otherwise opendek has no bill tree to rebuild.
    openqdk(w.st, bill);
    ASSERT_TRUE(opendek(w.st, libs::quotaLibrary(QStringLiteral("库一")), w.ctx()));
    EXPECT_EQ(w.st.billchapters->childTexts(), QStringList{QStringLiteral("一号章")});
    EXPECT_EQ(w.st.quotalibkey, 1);
    // In mode 3 the quota library still opens, but the tree and the key stay those of 库一. The same
    // library in mode 1 then moves both, so the mode alone makes the difference.
    ASSERT_TRUE(opendek(w.st, libs::quotaLibrary(QStringLiteral("库二")), w.ctx(3)));
    EXPECT_EQ(w.st.billchapters->childTexts(), QStringList{QStringLiteral("一号章")});
    EXPECT_EQ(w.st.quotalibkey, 1);
    ASSERT_TRUE(opendek(w.st, libs::quotaLibrary(QStringLiteral("库二")), w.ctx(1)));
    EXPECT_EQ(w.st.billchapters->childTexts(), QStringList{QStringLiteral("二号章")});
    // The table name follows quotalibkey, which is 2 for 库二.
    EXPECT_EQ(w.st.guidetable(), QStringLiteral("DYB_2"));
}

// Two windows stay open side by side with different keys, so a key shared between them would make
// one of the reads below go wrong.
TEST(CompositionAmount, PlainAndScrambledAmountsWithEachLibrarysKey) {
    const gj::common::ScrambleKey keyA{12, 200, 7, 99};
    const gj::common::ScrambleKey keyB{1, 2, 3, 4};
    // Builds a library marked V2.0 whose key fills the four columns of the next xtb row, one
    // number in each.
    auto v2library = [](const QString& name, const gj::common::ScrambleKey& key) {
        QString script = QStringLiteral(
            "CREATE TABLE xtb (id Long Integer, a Text, b Text, c Text, d Text);"
            "INSERT INTO xtb VALUES (1,'','V2.0','','');");
        script += QStringLiteral("INSERT INTO xtb VALUES (2,'%1','%2','%3','%4');")
                      .arg(key[0]).arg(key[1]).arg(key[2]).arg(key[3]);
        script += QStringLiteral("INSERT INTO xtb VALUES (3,'','','','');");
        return libs::quotaLibrary(name, script);
    };
    OpenedLibrary a, b;
    ASSERT_TRUE(opendek(a.st, v2library(QStringLiteral("甲"), keyA), a.ctx()));
    ASSERT_TRUE(opendek(b.st, v2library(QStringLiteral("乙"), keyB), b.ctx()));
    EXPECT_TRUE(a.st.libv2);
    EXPECT_EQ(a.st.scramblekey, keyA);
    EXPECT_EQ(b.st.scramblekey, keyB);

    const QString scrambled = gj::common::scramble(QStringLiteral("0.0365"), keyA);
    // An empty result would make the reads below meaningless, so the test stops here.
    ASSERT_FALSE(scrambled.isEmpty());
    EXPECT_EQ(compositionamount(a.st, QVariant(12.5)), std::optional<double>(12.5));
    EXPECT_EQ(compositionamount(a.st, QVariant(QStringLiteral("12.5"))), std::optional<double>(12.5));
    // The optional is asserted first because dereferencing an empty one on the next line is
    // undefined.
    ASSERT_TRUE(compositionamount(a.st, scrambled));
    EXPECT_DOUBLE_EQ(*compositionamount(a.st, scrambled), 0.0365);
    // The other window's key does not read it, and neither does a plain library.
    EXPECT_NE(compositionamount(b.st, scrambled), std::optional<double>(0.0365));
    // A state that never opened a library: numbers pass through, while scrambled text and null
    // give no value at all instead of 0.
    LibraryState plain;
    EXPECT_FALSE(compositionamount(plain, scrambled).has_value());
    EXPECT_EQ(compositionamount(plain, QVariant(3.25)), std::optional<double>(3.25));
    EXPECT_FALSE(compositionamount(plain, QVariant()).has_value());
}

// The result is an optional path made of folder, name and suffix. Blank names, dot names and names
// with a slash, backslash or colon give none, since joined to the folder they could point
// somewhere else.
TEST(LibraryFiles, NamesArePlainNamesInsideTheirFolder) {
    const auto ok = libraryfile(kQuotaFolder, QStringLiteral("演示建筑装饰定额"), QStringLiteral(".dde"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, libs::inHome(QStringLiteral("定额文件/演示建筑装饰定额.dde")));
    for (const char* bad : {"", "  ", "..", "../gdsd", "a/b", "a\\b", "/etc/passwd", "C:x", "."})
        EXPECT_FALSE(libraryfile(kQuotaFolder, QString::fromUtf8(bad), QStringLiteral(".dde"))) << bad;
}

// The first item ends at a comma or at the line end, leading blanks are skipped, and quotes keep a
// comma inside the item, so "a,b" comes back whole and without its quotes.
TEST(LibraryFiles, DmmPasswordIsTheFirstItem) {
    const QString dir = gj::test::tempDir();
    struct Case {
        const char* text;
        const char* password;
    } cases[] = {{"secret,second\nline2", "secret"},
                 {"  \"a,b\",c", "a,b"},
                 {"only\r\nmore", "only"},
                 {"", ""}};
    for (const Case& c : cases) {
        QFile f(dir + QStringLiteral("/x.dmm"));
        // All cases write the same file, so Truncate is needed to keep the tail of a longer
        // earlier text out of a shorter one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        EXPECT_EQ(libpasswordfor(f.fileName(), QStringLiteral("region")), QString::fromUtf8(c.password)) << c.text;
    }
    // The fallback passed as second argument is used only when the file is missing; the empty file
    // in the last case gives an empty password instead.
    EXPECT_EQ(libpasswordfor(dir + QStringLiteral("/none.dmm"), QStringLiteral("region")), QStringLiteral("region"));
}
