// Price files: what is refused on opening, lookups by code, and the three
// writers (from a quota library, a copy, a project's changed prices), each
// of which leaves the old file as it was when it fails.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "prices/price_file.h"
#include "project/project_session.h"
#include "support/project_db.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

using prices::PriceFile;
using prices::PriceFileHeader;

// A file that cannot be opened reads as an empty array. A before/after comparison therefore also
// fails if the file has been deleted, as long as the first reading had content.
QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so an existing file is replaced whole. The QFile closes when the helper
// returns, which puts the data on disk before a caller reads the path again. A failed ASSERT
// leaves this helper but not the calling test, which goes on with its next statement.
void writebytes(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A database file made from a script.
QString makedb(const QString& path, const QString& script) {
    // The database object lives for this call alone, so no test still holds this handle when it
    // reads the path as bytes, opens it again or has it replaced.
    db::Database d;
    d.open(path, db::OpenMode::Create);
    if (!script.isEmpty()) d.executeScript(script);
    return path;
}

// The full set of tables that PriceFile::open accepts in these tests. The code columns are 20 wide
// here and 12 in the library below, which lets a test tell which of the two a new file took its
// width from.
const char* const kTables =
    "CREATE TABLE jgk (cjid Text(20), scdj Double);"
    "CREATE TABLE jgsy (cjid Text(20), cjid1 Text(20), scdj Double, note Text(60));"
    "CREATE TABLE xt (mc Text(50), yj Text(50), Version Text(10), zy Text(40));";

// A quota library price list: codes of 12 characters, one price equal to
// its quota price.
const char* const kLibrary =
    "CREATE TABLE cjb (cjid Text(12), mc Text(100), dedj Double, scdj Double);"
    "INSERT INTO cjb VALUES ('00001', '综合工日', 120, 150);"
    "INSERT INTO cjb VALUES ('04001', '水泥 32.5', 380, 380);"
    "INSERT INTO cjb VALUES ('04003', '中砂', 60, 95.5);";

// Names of the folder's entries other than the given ones: leftovers of a
// failed write would show here.
QStringList others(const QString& folder, const QStringList& expected) {
    // Hidden and system entries are listed too, so a temporary file with a leading dot is not
    // missed. Expected names are struck from the list. One that is absent goes unnoticed, so a
    // test must check by other means that its target exists.
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : expected) left.removeAll(e);
    return left;
}

// The table name is joined into the statement as text, since SQL parameters stand for values and
// not for names. Pass it literal table names.
int rows(db::Database& d, const QString& table) {
    return d.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

// Each case builds one file, opens it as a price file, and then opens the same file as an adjusted
// list, which asks for less. The refusal must name the file, because the message is what the user
// has to go by.
TEST(PriceFileOpen, RefusesFilesThatAreNoPriceFilesNamingThemAndChangingNothing) {
    const QString dir = tempDir();
    struct Case {
        const char* name;
        QByteArray text;        // a file that is no database, when set
        const char* script;     // else the tables it holds
        bool adjustedlistopens; // whether it passes as a .tzcl
    };
    // The last three cases each lack one thing: the jgsy table, the xt table, or the scdj column
    // of jgk. All three still open as an adjusted list, and all three have a jgk table. The two
    // that fail there as well are plain text and a database without jgk.
    const Case cases[] = {
        {"text.vxjg", "这不是价格文件", nullptr, false},
        {"empty-db.vxjg", {}, "CREATE TABLE other (a Text(5));", false},
        {"no-jgsy.vxjg", {}, "CREATE TABLE jgk (cjid Text(20), scdj Double); CREATE TABLE xt (mc Text(50), "
                             "yj Text(50), Version Text(10), zy Text(40));", true},
        {"no-xt.vxjg", {}, "CREATE TABLE jgk (cjid Text(20), scdj Double); CREATE TABLE jgsy (cjid Text(20), "
                           "cjid1 Text(20), scdj Double, note Text(60));", true},
        {"jgk-without-scdj.vxjg", {}, "CREATE TABLE jgk (cjid Text(20)); CREATE TABLE jgsy (cjid Text(20), "
                                      "cjid1 Text(20), scdj Double, note Text(60)); CREATE TABLE xt (mc Text(50), "
                                      "yj Text(50), Version Text(10), zy Text(40));", true},
    };
    for (const Case& c : cases) {
        const QString path = dir + QLatin1Char('/') + QString::fromUtf8(c.name);
        // A null script selects the plain-text branch, so a case sets either text or script. If
        // both were set, the script would win and the text would be ignored.
        if (c.script)
            makedb(path, QString::fromUtf8(c.script));
        else
            writebytes(path, c.text);
        // Taken after the file is complete and before the first open, so a later difference can
        // come from nothing but the attempt to open it.
        const QByteArray before = bytes(path);
        QString error;
        EXPECT_EQ(PriceFile::open(path, &error), nullptr) << c.name;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.name))) << error.toStdString();
        EXPECT_EQ(bytes(path), before) << c.name;
        // This runs after the byte comparison, so the check that nothing changed covers open and
        // not openadjustedlist.
        EXPECT_EQ(PriceFile::openadjustedlist(path, &error) != nullptr, c.adjustedlistopens) << c.name;
    }
    QString error;
    // A path with no file behind it is refused in the same way, with a null result and a message
    // that holds the file name.
    EXPECT_EQ(PriceFile::open(dir + QStringLiteral("/missing.vxjg"), &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("missing.vxjg")));
}

// The rows are chosen so that a wrong rule gives a different answer: a code listed twice, a code
// in lower case, a code whose price is NULL, and alternatives inserted in descending order.
TEST(PriceFileOpen, LooksUpTheFirstRowOfACodeAndItsAlternativesInOrder) {
    const QString path = makedb(tempDir() + QStringLiteral("/p.vxjg"),
                                QString::fromUtf8(kTables) + QStringLiteral(
                                    "INSERT INTO jgk VALUES ('04001', 410);"
                                    "INSERT INTO jgk VALUES ('04001', 999);"
                                    "INSERT INTO jgk VALUES ('a1', 12.5);"
                                    "INSERT INTO jgk VALUES ('E1', NULL);"
                                    "INSERT INTO jgsy VALUES ('04001', '04001-2', 430, '普通硅酸盐 P.O 42.5');"
                                    "INSERT INTO jgsy VALUES ('04001', '04001-1', 405, '');"
                                    "INSERT INTO xt VALUES ('二季度', '信息价', 'V2.0', '演示建筑装饰定额');"));
    QString error;
    auto f = PriceFile::open(path, &error, true);
    ASSERT_NE(f, nullptr) << error.toStdString();
    // 04001 has the rows 410 and 999, inserted in that order. The first one counts, so neither the
    // last nor the highest price may win.
    EXPECT_EQ(f->price(QStringLiteral("04001")), 410.0);
    EXPECT_EQ(f->price(QStringLiteral("A1")), 12.5);  // codes compare without case
    // A code whose price is NULL and a code that is not in the file both give nullopt, so callers
    // cannot tell the two apart by the result.
    EXPECT_EQ(f->price(QStringLiteral("E1")), std::nullopt);
    EXPECT_EQ(f->price(QStringLiteral("99999")), std::nullopt);
    // 04001-2 was inserted before 04001-1 and must come first, so the alternatives keep the order
    // of their rows and are not sorted by code.
    const auto alt = f->alternatives(QStringLiteral("04001"));
    ASSERT_EQ(alt.size(), 2);
    EXPECT_EQ(alt[0].cjid1, QStringLiteral("04001-2"));
    EXPECT_EQ(alt[0].scdj, 430.0);
    EXPECT_EQ(alt[0].note, QStringLiteral("普通硅酸盐 P.O 42.5"));
    // Qt treats a null and an empty QString as equal, so this holds whether the empty note comes
    // back as one or the other.
    EXPECT_EQ(alt[1].note, QString());
    // A code that has a price but no row in jgsy gives an empty list and not an error.
    EXPECT_TRUE(f->alternatives(QStringLiteral("a1")).isEmpty());
    const PriceFileHeader h = f->header();
    EXPECT_EQ(h.mc, QStringLiteral("二季度"));
    EXPECT_EQ(h.yj, QStringLiteral("信息价"));
    EXPECT_EQ(h.version, QStringLiteral("V2.0"));
    EXPECT_EQ(h.zy, QStringLiteral("演示建筑装饰定额"));
}

// The target already exists with a price of its own and two header rows. If the writer added to
// the old file instead of replacing it, the counts would be 4 prices and 3 headers rather than 3
// and 1.
TEST(PriceFileCreate, TakesEveryLibraryPriceAndOneHeaderAndReplacesAnOldFileWhole) {
    const QString dir = tempDir();
    const QString lib = makedb(dir + QStringLiteral("/lib.dde"), QString::fromUtf8(kLibrary));
    const QString target = dir + QStringLiteral("/新文件.vxjg");
    // An older file of that name with other rows and two header rows.
    makedb(target, QString::fromUtf8(kTables) + QStringLiteral("INSERT INTO jgk VALUES ('OLD', 1);"
                                                               "INSERT INTO xt VALUES ('a', '', 'V2.0', '');"
                                                               "INSERT INTO xt VALUES ('b', '', 'V2.0', '');"));
    // The header fields are given in the order mc, yj, version, zy. The version is passed empty
    // here, yet the file reads back V2.0, so the writer fills it in. An empty yj is left as it is.
    const QString error =
        prices::createpricefile(target, lib, {QStringLiteral("新文件"), QString(), QString(), QStringLiteral("演示定额")});
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    auto f = PriceFile::open(target, nullptr, true);
    ASSERT_NE(f, nullptr);
    db::Database& d = f->db();
    EXPECT_EQ(rows(d, QStringLiteral("jgk")), 3);  // the equal price too, nothing of the old file
    EXPECT_EQ(f->price(QStringLiteral("04001")), 380.0);
    EXPECT_EQ(f->price(QStringLiteral("04003")), 95.5);
    EXPECT_EQ(f->price(QStringLiteral("OLD")), std::nullopt);
    EXPECT_EQ(rows(d, QStringLiteral("jgsy")), 0);
    EXPECT_EQ(rows(d, QStringLiteral("xt")), 1);
    const PriceFileHeader h = f->header();
    EXPECT_EQ(h.mc, QStringLiteral("新文件"));
    EXPECT_EQ(h.yj, QString());  // an empty basis stays empty
    EXPECT_EQ(h.version, QStringLiteral("V2.0"));
    EXPECT_EQ(h.zy, QStringLiteral("演示定额"));
    // The code column is as wide as the library's.
    for (const db::ColumnInfo& c : d.columns(QStringLiteral("jgk"))) {
        // The old target had a width of 20 and the library has 12, so 12 shows that the width was
        // taken from the library.
        if (c.name == QStringLiteral("cjid")) {
            EXPECT_EQ(c.size, 12);
        }
    }
    // Besides the library and the target nothing may remain in the folder, which also rules out a
    // working file left behind by a successful write.
    EXPECT_EQ(others(dir, {QStringLiteral("lib.dde"), QStringLiteral("新文件.vxjg")}), QStringList());
}

// Three kinds of bad library are tried: a file that is no database, a database without cjb, and a
// path with no file. Each is used once against an existing target and once against a new name.
TEST(PriceFileCreate, AnUnreadableLibraryMakesNoFileAndKeepsTheOldOne) {
    const QString dir = tempDir();
    const QString target = makedb(dir + QStringLiteral("/a.vxjg"),
                                  QString::fromUtf8(kTables) + QStringLiteral("INSERT INTO jgk VALUES ('X', 5);"));
    const QByteArray before = bytes(target);
    const QString notdb = dir + QStringLiteral("/bad.dde");
    writebytes(notdb, "not a database at all");
    // This one opens as a database and fails only when its price list is wanted, so the failure
    // comes at a later step than with the text file.
    const QString nocjb = makedb(dir + QStringLiteral("/nocjb.dde"), QStringLiteral("CREATE TABLE deb (deh Text(20));"));
    for (const QString& lib : {notdb, nocjb, dir + QStringLiteral("/missing.dde")}) {
        const QString error = prices::createpricefile(target, lib, {QStringLiteral("a"), {}, {}, {}});
        EXPECT_FALSE(error.isEmpty()) << lib.toStdString();
        EXPECT_EQ(bytes(target), before) << lib.toStdString();
        // A new name gets no file at all.
        EXPECT_FALSE(prices::createpricefile(dir + QStringLiteral("/new.vxjg"), lib, {}).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/new.vxjg")));
    }
    // Checked once after the loop, so it covers the leftovers of all six failed attempts, three
    // libraries with two targets each.
    EXPECT_EQ(others(dir, {QStringLiteral("a.vxjg"), QStringLiteral("bad.dde"), QStringLiteral("nocjb.dde")}),
              QStringList());
}

TEST(PriceFileCopy, KeepsTheSourceHeaderAndRefusesItselfAndNonPriceFiles) {
    const QString dir = tempDir();
    const QString source = makedb(dir + QStringLiteral("/源.vxjg"),
                                  QString::fromUtf8(kTables) + QStringLiteral(
                                      "INSERT INTO jgk VALUES ('04001', 410);"
                                      "INSERT INTO xt VALUES ('源文件', '2026年二季度信息价', 'V2.0', '演示建筑装饰定额');"));
    // The source must stay identical through one good copy and two refused attempts to copy it
    // onto itself, so its bytes are taken before the first of them.
    const QByteArray original = bytes(source);
    const QString target = dir + QStringLiteral("/复制.vxjg");
    // The writers report through their return value: an empty string means success and any other
    // text is the error message.
    ASSERT_EQ(prices::copypricefile(source, target), QString());
    auto f = PriceFile::open(target, nullptr, true);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->header().mc, QStringLiteral("源文件"));
    EXPECT_EQ(f->header().yj, QStringLiteral("2026年二季度信息价"));
    EXPECT_EQ(f->header().zy, QStringLiteral("演示建筑装饰定额"));
    EXPECT_EQ(f->price(QStringLiteral("04001")), 410.0);

    // The same file under another spelling of its path, and through a link.
    EXPECT_FALSE(prices::copypricefile(source, dir + QStringLiteral("/./源.vxjg")).isEmpty());
    // The link has a name of its own but leads to the source, so comparing path strings would not
    // recognise it. Writing through it would put the source at risk while it is being read.
    ASSERT_TRUE(QFile::link(source, dir + QStringLiteral("/link.vxjg")));
    EXPECT_FALSE(prices::copypricefile(source, dir + QStringLiteral("/link.vxjg")).isEmpty());
    EXPECT_EQ(bytes(source), original);

    // A source that is no price file leaves the target as it was.
    const QString bad = dir + QStringLiteral("/bad.vxjg");
    writebytes(bad, "text");
    // By now the target holds the good copy made above, so this is the state that a failed copy
    // must leave untouched.
    const QByteArray copied = bytes(target);
    const QString error = prices::copypricefile(bad, target);
    EXPECT_TRUE(error.contains(QStringLiteral("bad.vxjg"))) << error.toStdString();
    EXPECT_EQ(bytes(target), copied);
}

// Each test gets a fresh folder and a fresh project whose price list starts empty. The tests fill
// it with add and then save it to a price file in the same folder.
class SavePriceFile : public ::testing::Test {
protected:
    std::unique_ptr<project::ProjectSession> s;
    QString dir;
    void SetUp() override {
        // The folder must exist before the project database is created in it. That database,
        // p.vxqd, is why the leftover check further down expects this name.
        dir = tempDir();
        s = std::make_unique<project::ProjectSession>(0);
        newprojectdb(*s, dir + QStringLiteral("/p.vxqd"));
        // This name is what savepricefile is expected to write as zy in the header.
        s->libraries.quotalibname = QStringLiteral("演示建筑装饰定额");
        // Clearing the list makes the rows a test adds the only ones, so the expected code sets
        // and row counts are exact.
        s->projectdb->execute(QStringLiteral("DELETE FROM cjb"));
    }
    // Adds one resource with its quota price dedj and its market price scdj. A resource counts as
    // changed when the two differ, so add("00001", 120, 150) is saved and add("04001", 380, 380)
    // is not.
    void add(const char* code, double dedj, QVariant scdj) {
        s->projectdb->execute(QStringLiteral("INSERT INTO cjb (cjid, dedj, scdj) VALUES (?, ?, ?)"),
                              {QString::fromUtf8(code), dedj, scdj});
    }
};

TEST_F(SavePriceFile, WritesOnlyChangedPricesWithTheTitleAndLibraryInItsHeader) {
    add("00001", 120, 150);
    add("04001", 380, 380);
    add("04003", 60, 95.5);
    const QString target = dir + QStringLiteral("/我的材价.vxjg");
    ASSERT_EQ(prices::savepricefile(*s, target), QString());
    auto f = PriceFile::open(target, nullptr, true);
    ASSERT_NE(f, nullptr);
    // 150 differs from 120 and 95.5 from 60, so these two codes are written. 04001 stands at 380
    // in both columns and is left out, whereas createpricefile takes such rows as well.
    EXPECT_EQ(f->codes(), (QSet<QString>{QStringLiteral("00001"), QStringLiteral("04003")}));
    EXPECT_EQ(f->price(QStringLiteral("04003")), 95.5);
    EXPECT_EQ(rows(f->db(), QStringLiteral("jgsy")), 0);
    EXPECT_EQ(rows(f->db(), QStringLiteral("xt")), 1);
    const PriceFileHeader h = f->header();
    // Both mc and yj are the target's file name without folder and extension, as savepricefile is
    // given no separate title or basis.
    EXPECT_EQ(h.mc, QStringLiteral("我的材价"));
    EXPECT_EQ(h.yj, QStringLiteral("我的材价"));
    EXPECT_EQ(h.version, QStringLiteral("V2.0"));
    EXPECT_EQ(h.zy, QStringLiteral("演示建筑装饰定额"));
}

// Having nothing to save is not an error: the result is still a valid price file that opens, with
// its header row and no prices.
TEST_F(SavePriceFile, NoChangedPriceGivesAnEmptyJgkAndOneHeaderRow) {
    add("04001", 380, 380);
    const QString target = dir + QStringLiteral("/same.vxjg");
    ASSERT_EQ(prices::savepricefile(*s, target), QString());
    auto f = PriceFile::open(target, nullptr, true);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(rows(f->db(), QStringLiteral("jgk")), 0);
    EXPECT_EQ(rows(f->db(), QStringLiteral("xt")), 1);
}

// Two failures are tried: a source that cannot be read while an old target exists, and a target
// folder that does not exist.
TEST_F(SavePriceFile, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
    add("00001", 120, 150);
    const QString target = makedb(dir + QStringLiteral("/old.vxjg"),
                                  QString::fromUtf8(kTables) + QStringLiteral("INSERT INTO jgk VALUES ('X', 5);"));
    const QByteArray before = bytes(target);
    // The project's price list cannot be read.
    s->projectdb->execute(QStringLiteral("ALTER TABLE cjb RENAME COLUMN scdj TO scdj_gone"));
    EXPECT_FALSE(prices::savepricefile(*s, target).isEmpty());
    EXPECT_EQ(bytes(target), before);
    // The project database and the old target are all that may be in the folder, so a partly
    // written file would show up here.
    EXPECT_EQ(others(dir, {QStringLiteral("old.vxjg"), QStringLiteral("p.vxqd")}), QStringList());
    // A folder that does not exist.
    EXPECT_FALSE(prices::savepricefile(*s, dir + QStringLiteral("/none/x.vxjg")).isEmpty());
}

// The shipped demo price files: each a price file of the demo library whose
// basis says it is demo data, covering most of its priced resources at
// plausible market prices, some at the quota price, with alternatives that
// quote the prices of the same file.
TEST(DemoPriceFiles, AreDemoPriceFilesOfTheDemoLibrary) {
    const QString root = dataBuild() + QStringLiteral("/价格文件");
    const QStringList files = {root + QStringLiteral("/演示市场价格.vxjg"),
                               root + QStringLiteral("/演示建筑装饰定额/2026年第一季度信息价.vxjg"),
                               root + QStringLiteral("/演示建筑装饰定额/2026年第二季度信息价.vxjg")};
    db::Database lib;
    lib.open(dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), db::OpenMode::ReadOnly);
    // Labour, materials and main materials the library prices (not mixes
    // or machine shifts, which are summed from their compositions).
    QHash<QString, double> quota;
    // The quota prices are keyed by code for the comparisons below. The keys also set the range of
    // codes a demo file may list, since a code outside these three classes fails the test.
    for (db::Recordset rs = lib.query(QStringLiteral("SELECT cjid, dedj, cjlb FROM cjb WHERE cjlb IN (1, 2, 5)"));
         !rs.eof(); rs.moveNext())
        quota.insert(rs.text(QStringLiteral("cjid")), rs.number(QStringLiteral("dedj")));
    for (const QString& path : files) {
        QString error;
        auto f = PriceFile::open(path, &error, true);
        ASSERT_NE(f, nullptr) << error.toStdString();
        const PriceFileHeader h = f->header();
        EXPECT_TRUE(h.yj.contains(QStringLiteral("演示"))) << h.yj.toStdString();
        EXPECT_EQ(h.zy, QStringLiteral("演示建筑装饰定额"));
        EXPECT_EQ(h.version, QStringLiteral("V2.0"));
        EXPECT_EQ(rows(f->db(), QStringLiteral("xt")), 1);
        const QSet<QString> codes = f->codes();
        int equal = 0;
        for (const QString& code : codes) {
            // ASSERT rather than EXPECT, because value() gives 0 for an unknown code, and the
            // check below would then pass it off as a resource without a quota price.
            ASSERT_TRUE(quota.contains(code)) << code.toStdString();
            const double market = *f->price(code);
            const double q = quota.value(code);
            // A ratio needs a quota price above zero. With a quota price of 100 the market price
            // must lie strictly between 80 and 160. With a quota price of 0 it just has to be
            // positive.
            if (q > 0) {
                EXPECT_GT(market, q * 0.8) << code.toStdString();
                EXPECT_LT(market, q * 1.6) << code.toStdString();  // labour rises most
            } else {
                EXPECT_GT(market, 0) << code.toStdString();  // main materials
            }
            if (market == q) ++equal;
        }
        // The multiplication comes first because this is integer arithmetic: 45 resources give 405
        // / 10 = 40 codes, whereas 9 / 10 on its own would be 0 and the check would demand
        // nothing.
        EXPECT_GE(codes.size(), quota.size() * 9 / 10);
        // At least six prices must equal the quota price, but fewer than half of them, so a file
        // shows both unchanged and changed prices.
        EXPECT_GT(equal, 5);
        EXPECT_LT(equal, codes.size() / 2);
        int alternatives = 0;
        for (const QString& code : codes)
            for (const prices::PriceAlternative& a : f->alternatives(code)) {
                ++alternatives;
                // The right side is an optional. An alternative whose code has no price in this
                // file compares unequal and fails, so the check covers both that the code is
                // present and that the prices agree.
                EXPECT_EQ(a.scdj, f->price(a.cjid1)) << a.cjid1.toStdString();
                EXPECT_FALSE(a.note.isEmpty());
            }
        // The count runs over all codes of one file, so four alternatives under a single code are
        // enough.
        EXPECT_GE(alternatives, 4);
    }
}

}  // namespace
}  // namespace gj::test
