// The project database as the creation routine makes it, the two upgrades
// of older files, and the check a file passes before it is trusted.
#include "project/project_schema.h"

#include <QDir>
#include <QFile>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "project/project_error.h"
#include "project/settings_tables.h"
#include "support/test_support.h"

using namespace gj;
using gj::db::ColumnKind;
using gj::project::ProjectCheck;

namespace {

// Keeps the order in which the database reports the columns, so comparing two such lists checks
// position as well as presence.
QStringList columnNames(db::Database& d, const QString& table) {
    QStringList out;
    for (const auto& c : d.columns(table)) out << c.name;
    return out;
}

// Runs a query that yields one number. The params fill the ? marks in order, and the first value
// comes back as an int, which suits the count(*) queries used below.
int rowCount(db::Database& d, const QString& sql, const QVariantList& params = {}) {
    return d.scalar(sql, params).toInt();
}

// Each test gets a fixture of its own, and with it a fresh in-memory database filled by the
// creation routine. Tests may therefore drop indexes, add rows or repeat a code without putting
// anything back.
struct NewProject : ::testing::Test {
    db::Database d;
    void SetUp() override {
        d.openMemory();
        project::createprojectdatabase(d);
    }
};

// Compares what creation made with the schema description it is meant to follow. The table check
// is an ASSERT because a column comparison on an absent table would tell nothing more. This proves
// only that the two agree; the next test pins the layouts themselves.
TEST_F(NewProject, HasEveryDescribedTableWithItsColumnsInOrder) {
    for (const auto& t : project::projectschema()) {
        ASSERT_TRUE(d.hasTable(t.name)) << t.name.toStdString();
        EXPECT_EQ(columnNames(d, t.name), t.columnNames()) << t.name.toStdString();
    }
}

// The layouts are written out by hand here instead of being taken from projectschema(). Moving a
// column in the description changes description and database alike, so the test above would still
// pass and only this one would fail.
TEST_F(NewProject, FixedLayoutsKeepTheirOrder) {
    struct Case {
        const char* table;
        QStringList leading;
    };
    const QList<Case> cases = {
        // Emptying a row relies on id and dwxs standing among the first eight.
        {"tjb", {"id", "glid", "bg", "syid", "lbid", "dwxs", "fbid", "dxid"}},
        {"jzjc", {"syid", "id",  "bl",  "mc", "dw", "lb",  "gs", "gs1", "fl",   "rgf",
                  "clf",  "jxf", "glf", "lr", "dj", "gcl", "je", "hj",  "note", "st"}},
        {"azjc", {"syid", "id",  "bl",  "mc", "dw", "lb",  "gs", "gs1", "fl",   "rgf",
                  "clf",  "jxf", "glf", "lr", "dj", "gcl", "je", "hj",  "note", "st"}},
        {"fbmc",
         {"id", "zj", "fbid", "deh", "mc", "lb", "lbid", "dw", "dj", "gcl", "hj", "sbf", "bg", "syid",
          "id1"}},
        {"fylist", {"id", "lb", "mc", "zj", "note", "glid"}},
        {"xtxx", {"mc", "nr"}},
        {"sdclist", {"sdc", "mc"}},
        // The resource summary appends by position into these.
        {"cjb",
         {"cjid", "mc", "xhgg", "dw", "dedj", "scdj", "cjlb", "sc", "xs", "zc", "zd", "zcf", "cd", "yq", "cj",
          "note", "sdc", "sdcxs"}},
        {"rcj1", {"cjid", "lb", "shl", "glid"}},
        {"rcjsl", {"cjid", "shl"}},
    };
    for (const auto& c : cases) {
        // Just the leading columns are compared. For tjb eight names are listed: a new column
        // after dxid passes, while one put in before dxid shifts the rest and fails. A table with
        // fewer columns than listed gives a shorter list and fails too.
        const QStringList names = columnNames(d, QString::fromLatin1(c.table));
        EXPECT_EQ(names.mid(0, c.leading.size()), c.leading) << c.table;
    }
}

// Looks up single columns by name wherever they stand, so this test is about kind and declared
// length, not order.
TEST_F(NewProject, ColumnsHaveTheKindsTheLayoutFixes) {
    struct Case {
        const char* table;
        const char* column;
        ColumnKind kind;
        int size;  // 0: not checked
    };
    const QList<Case> cases = {
        {"tjb", "delb", ColumnKind::Integer, 0},    {"tjb", "F31", ColumnKind::Double, 0},
        {"tjb", "F40", ColumnKind::Double, 0},      {"tjb", "grs", ColumnKind::Double, 0},
        {"tjb", "lrf", ColumnKind::Double, 0},      {"tjb", "check3", ColumnKind::YesNo, 0},
        {"tjb", "SUBTYPE", ColumnKind::Text, 0},    {"tjb", "lbmc1", ColumnKind::Text, 0},
        {"tjb", "fy", ColumnKind::Text, 0},         {"tjb", "zj", ColumnKind::Text, 0},
        {"hlb", "gcl", ColumnKind::Double, 0},      {"hlb", "deh", ColumnKind::Text, 50},
        {"hlb", "cjlb1", ColumnKind::Integer, 0},   {"hlb", "stid", ColumnKind::AutoNumber, 0},
        {"gcf", "id1", ColumnKind::Long, 0},        {"gcgl", "stid", ColumnKind::AutoNumber, 0},
        {"xmb", "lb", ColumnKind::Text, 20},        {"xmb", "qsf", ColumnKind::Double, 0},
        {"fylist", "id", ColumnKind::Double, 0},    {"fylist", "lb", ColumnKind::Double, 0},
        {"fylist", "mc", ColumnKind::Text, 80},     {"fylist", "zj", ColumnKind::Text, 20},
        {"fylist", "note", ColumnKind::Text, 80},   {"jzjc", "syid", ColumnKind::Integer, 0},
        {"jzjc", "bl", ColumnKind::Text, 50},       {"jzjc", "mc", ColumnKind::Text, 100},
        {"azjc", "hj", ColumnKind::YesNo, 0},       {"azjc", "st", ColumnKind::Text, 100},
        {"fbmc", "deh", ColumnKind::Text, 50},      {"fbmc", "syid", ColumnKind::Integer, 0},
        {"sdclist", "sdc", ColumnKind::Integer, 0}, {"sdclist", "mc", ColumnKind::Text, 100},
    };
    for (const auto& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        // Without this flag a column that is absent would match nothing in the loop, run no
        // expectation and pass unnoticed.
        bool found = false;
        for (const auto& info : d.columns(table)) {
            // SQLite takes column names without regard to case, so a difference in case between
            // this list and the table is not a difference in layout.
            if (info.name.compare(QLatin1String(c.column), Qt::CaseInsensitive) != 0) continue;
            found = true;
            EXPECT_EQ(info.kind, c.kind) << c.table << "." << c.column;
            if (c.size) {
                EXPECT_EQ(info.size, c.size) << c.table << "." << c.column;
            }
        }
        EXPECT_TRUE(found) << c.table << "." << c.column;
    }
}

TEST_F(NewProject, ValuesFollowTheColumnRules) {
    // A variable inserted without a unit belongs to the template set.
    d.execute(QStringLiteral("INSERT INTO xtbl (bl, je) VALUES ('tfl', 1)"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT glid FROM xtbl WHERE bl='tfl'")).toInt(), 0);
    // Amounts divide as reals even when written as whole numbers.
    d.execute(QStringLiteral("INSERT INTO tjb (id, glid, gcl, hj) VALUES (1, 3, 3, 10)"));
    // SQLite divides two integers to an integer, which would give 3 for 10/3. A result near 3.3333
    // shows that the columns turned the whole numbers of the INSERT into reals.
    EXPECT_NEAR(d.scalar(QStringLiteral("SELECT hj/gcl FROM tjb WHERE id=1")).toDouble(), 10.0 / 3, 1e-9);
    // Text compares without case.
    d.execute(QStringLiteral("UPDATE tjb SET deh='AB-01' WHERE id=1"));
    // The query names no collation, so 'ab-01' finds 'AB-01' only because the column itself
    // carries one that ignores case.
    EXPECT_EQ(rowCount(d, QStringLiteral("SELECT count(*) FROM tjb WHERE deh='ab-01'")), 1);
    // Each per-item table numbers its rows itself.
    d.execute(QStringLiteral("INSERT INTO hlb (id, cjid) VALUES (1, 'a')"));
    d.execute(QStringLiteral("INSERT INTO hlb (id, cjid) VALUES (1, 'b')"));
    // Both rows have id 1 and neither INSERT gives a stid. count(DISTINCT) leaves out nulls, so 2
    // means that each row received a number and that the numbers differ.
    EXPECT_EQ(rowCount(d, QStringLiteral("SELECT count(DISTINCT stid) FROM hlb")), 2);
}

// A new database must start where the upgrades end. Otherwise the first opening of a new project
// would run upgrade steps on tables that already have their final form.
TEST_F(NewProject, IsAtTheCurrentVersionWithTheThreeMaterialClasses) {
    EXPECT_EQ(project::readxtxx(d, QStringLiteral("文件版本")), QStringLiteral("7"));
    EXPECT_EQ(project::readxtxx(d, QStringLiteral("次版本")), QStringLiteral("1.0"));
    EXPECT_EQ(project::readxtxx(d, QStringLiteral("子版本")), QStringLiteral("1.0"));
    // Ordering by rowid gives the order in which the rows were inserted, so the sequence of the
    // classes is checked along with their numbers and names.
    db::Recordset rs = d.query(QStringLiteral("SELECT sdc, mc FROM sdclist ORDER BY rowid"));
    QStringList got;
    for (; !rs.eof(); rs.moveNext())
        got << QStringLiteral("%1 %2").arg(rs.field(0).toInt()).arg(rs.text("mc"));
    EXPECT_EQ(got, (QStringList{"1 非三材", "2 钢材", "3 钢筋", "4 木材", "5 水泥"}));
    // The upgrade returns the steps it ran; an empty list means it found nothing to do.
    EXPECT_TRUE(project::upgradeprojectdatabase(d).isEmpty());
    EXPECT_TRUE(project::checkprojectfile(d).ok());
}

// DROP INDEX without IF EXISTS fails on an unknown name, so the loop also requires that creation
// made these five indexes. They are then to be made again on a database that already holds its
// tables.
TEST_F(NewProject, MissingIndexesAreMadeAndEarlierNamesDropped) {
    // A file from an earlier build: no indexes but one under an old name.
    for (const QString& name : {QStringLiteral("tjb_id"), QStringLiteral("hlb_id_cjid"), QStringLiteral("hlb_cjid"),
                                QStringLiteral("cjb_cjid"), QStringLiteral("tjb_dwxs_glid_bg_syid")})
        d.execute(QStringLiteral("DROP INDEX %1").arg(name));
    // Stands for the index an earlier build left on tjb(id). It must be replaced by tjb_id, not
    // kept beside it, since each extra index has to be maintained on every write.
    d.execute("CREATE INDEX gj_tjb_id ON tjb(id)");
    project::ensureprojectindexes(d);
    // Gives 1 or 0, as index names are unique within a database. The name is bound as a parameter.
    const auto have = [&](const char* name) {
        return rowCount(d, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?",
                        {QString::fromLatin1(name)});
    };
    for (const char* name : {"tjb_id", "tjb_dwxs_glid_bg_syid", "tjb_glid_bg_lb_id1", "tjb_id1_glid_bg_syid", "hlb_id_cjid",
                             "hlb_cjid", "cjb_cjid"})
        EXPECT_EQ(have(name), 1) << name;
    // Seven names were just found: the five dropped above and two that were never dropped, so the
    // routine adds what is absent and leaves the rest. The old name must be gone.
    EXPECT_EQ(have("gj_tjb_id"), 0);
    // A resource of one item is found through the item, never through its
    // code, which thousands of items share.
    const auto plan = [&](const char* sql) {
        // EXPLAIN QUERY PLAN gives one row per step, with the readable text in its fourth column,
        // field 3. The steps are joined because a query may need several, such as a search and a
        // separate sort, and the index name may stand in any of them.
        QString text;
        for (db::Recordset rs = d.query(QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(sql)); !rs.eof();
             rs.moveNext())
            text += rs.field(3).toString();
        return text;
    };
    // hlb_cjid exists as well, so for the two statements that name both id and cjid the planner
    // has a choice, and the test holds it to the index that starts from the item. An UPDATE is
    // planned like a SELECT, as it must first find its rows.
    for (const char* sql : {"SELECT * FROM hlb WHERE id = 5", "SELECT * FROM hlb WHERE id = 5 AND cjid = '000101'",
                            "UPDATE hlb SET scdj = 1 WHERE id = 5 AND cjid = '000101'"})
        EXPECT_TRUE(plan(sql).contains("hlb_id_cjid")) << sql << ": " << plan(sql).toStdString();
    // Checks the planner's choice with three columns fixed and the rows wanted in syid order.
    // Changing the columns of an index, or adding one that the planner prefers, can break this
    // although every query still returns the right rows.
    EXPECT_TRUE(plan("SELECT * FROM tjb WHERE dwxs = 5 AND glid = 3 AND bg = 1 ORDER BY syid")
                    .contains("tjb_dwxs_glid_bg_syid"));
    // A bill's rows are found by its number, on its sheet or on any, and
    // not by reading the whole sheet in order.
    for (const char* sql : {"SELECT * FROM tjb WHERE id1 = 5 AND bg = 1 AND lb = '清单' AND glid = 3 ORDER BY syid",
                            "SELECT gcl FROM tjb WHERE id1 = 5 AND (0 = 0 OR bg = 0) AND lb = '清单' AND glid = 3 "
                            "ORDER BY bg, syid, id",
                            "SELECT deh FROM tjb WHERE id1 = 5 AND (1 = 0 OR bg = 1) AND delb >= 3 AND glid = 3 "
                            "ORDER BY syid, id"})
        EXPECT_TRUE(plan(sql).contains("tjb_id1_glid_bg_syid")) << sql << ": " << plan(sql).toStdString();
}

// Goes through the life of the unique index on cjid: it refuses a second row with the same code,
// is left out while a file already repeats one, and is made once the repetition is gone.
TEST_F(NewProject, ThePriceListHoldsACodeOnceWhereTheFileAllows) {
    d.execute("INSERT INTO cjb (cjid, mc) VALUES ('020101', '水泥')");
    EXPECT_THROW(d.execute("INSERT INTO cjb (cjid, mc) VALUES ('020101', '水泥')"), db::DbError);
    // An older file whose price list already repeats a code opens as it
    // was, with its other indexes made.
    d.execute("DROP INDEX cjb_cjid_unique");
    // This one is dropped so that the run below has another index to make. Finding it afterwards
    // proves that the routine carries on although the unique index cannot be built.
    d.execute("DROP INDEX hlb_cjid");
    // The same INSERT that was refused above now succeeds, because the unique index has been
    // dropped.
    d.execute("INSERT INTO cjb (cjid, mc) VALUES ('020101', '水泥')");
    // Must not throw: SQLite cannot build a unique index over repeated values, and a user's older
    // file still has to open.
    project::ensureprojectindexes(d);
    EXPECT_EQ(rowCount(d, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'hlb_cjid'"), 1);
    // Both rows are still there, so the routine does not remove repeated codes to make room for
    // its index.
    EXPECT_EQ(rowCount(d, "SELECT count(*) FROM cjb WHERE cjid = '020101'"), 2);
    // Once the repetition is gone the next opening makes the index.
    d.execute("DELETE FROM cjb WHERE rowid = (SELECT max(rowid) FROM cjb)");
    project::ensureprojectindexes(d);
    // The DELETE took the row with the highest rowid, the repeated one. One row per code remains,
    // so the same call that had to leave the index out before can now make it.
    EXPECT_EQ(rowCount(d, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'cjb_cjid_unique'"), 1);
}

// The count of 5 shows that the refused call did not insert the material classes a second time; a
// repeat would have given 10.
TEST_F(NewProject, ASecondCreationIsRefused) {
    EXPECT_THROW(project::createprojectdatabase(d), project::ProjectError);
    EXPECT_EQ(rowCount(d, QStringLiteral("SELECT count(*) FROM sdclist")), 5);
}

// An older project file: 文件版本 7 without the rows 次版本 and 子版本, so
// without fbmc, sdclist and the two later hlb fields.
struct OldProject : ::testing::Test {
    db::Database d;
    void SetUp() override {
        d.openMemory();
        // The two hlb rows are there before the table has a deh column, so the tests can see what
        // an upgrade puts into rows that already exist.
        d.executeScript(QStringLiteral(
            "CREATE TABLE xtxx (mc Text(50) COLLATE NOCASE, nr Memo Text COLLATE NOCASE);"
            "CREATE TABLE tjb (id Long Integer, glid Long Integer);"
            "CREATE TABLE zjb (glid Long Integer, fy Text(20));"
            "CREATE TABLE hlb (id Long Integer, lb Short Integer, cjid Text(50) COLLATE NOCASE, shl Double);"
            "INSERT INTO xtxx VALUES ('文件版本', '7');"
            "INSERT INTO hlb VALUES (1, 1, '00001', 0.5);"
            "INSERT INTO hlb VALUES (2, 1, '00002', 1.5);"));
    }
    // Gives each row as "mc=nr" in the order of insertion. One comparison then shows a wrong
    // value, a row entered twice and the order in which the upgrades left their marks.
    QStringList versionRows() {
        QStringList out;
        db::Recordset rs = d.query(QStringLiteral("SELECT mc, nr FROM xtxx ORDER BY rowid"));
        for (; !rs.eof(); rs.moveNext()) out << rs.text("mc") + QLatin1Char('=') + rs.text("nr");
        return out;
    }
};

TEST_F(OldProject, GainsBothUpgradesOnceAndASecondRunChangesNothing) {
    const auto ran = project::upgradeprojectdatabase(d);
    // The steps are reported in the order they ran. The minor one brings fbmc, sdclist and the row
    // 次版本, the next one the hlb fields and the row 子版本, and the last one the table checked below.
    EXPECT_EQ(ran, (QList<project::SchemaStep>{project::SchemaStep::MinorVersion, project::SchemaStep::SubVersion,
                                               project::SchemaStep::TransportWeights}));
    // The expected columns come from the schema description, so an upgraded file must end up with
    // the same table as a newly created one.
    EXPECT_EQ(columnNames(d, "tbl工地运输重量"), project::schematable("tbl工地运输重量")->columnNames());
    EXPECT_EQ(versionRows(), (QStringList{"文件版本=7", "次版本=1.0", "子版本=1.0"}));
    EXPECT_EQ(columnNames(d, "fbmc"), project::schematable("fbmc")->columnNames());
    EXPECT_EQ(rowCount(d, QStringLiteral("SELECT count(*) FROM sdclist")), 5);
    EXPECT_TRUE(d.hasColumn("hlb", "cjlb1"));
    // Both rows that were there before the upgrade must have received '0' in the new field instead
    // of staying null.
    EXPECT_EQ(rowCount(d, QStringLiteral("SELECT count(*) FROM hlb WHERE deh='0'")), 2);

    // A row added after the upgrade keeps its own code through a second run.
    d.execute(QStringLiteral("INSERT INTO hlb (id, cjid, deh) VALUES (3, '00003', 'A1-1')"));
    // If the fill ran again over the whole table, row 3 would lose 'A1-1' to '0'.
    EXPECT_TRUE(project::upgradeprojectdatabase(d).isEmpty());
    project::addfbmcsdclist(d);  // even called directly
    // A direct call goes past the choice of steps in upgradeprojectdatabase, so the function must
    // itself notice that the fields and the version row exist.
    project::addhlbfields(d);
    EXPECT_EQ(versionRows(), (QStringList{"文件版本=7", "次版本=1.0", "子版本=1.0"}));
    EXPECT_EQ(rowCount(d, QStringLiteral("SELECT count(*) FROM sdclist")), 5);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT deh FROM hlb WHERE id=3")).toString(), QStringLiteral("A1-1"));
}

TEST_F(OldProject, AnExistingReportTableIsKeptAndCompleted) {
    // fbmc as an earlier upgrade made it (14 fields, no id1), with a row.
    d.executeScript(QStringLiteral(
        "CREATE TABLE fbmc (id Short Integer, zj Short Integer, fbid Short Integer, deh Text(50), mc "
        "Text(100),"
        " lb Text(20), lbid Short Integer, dw Text(20), dj Double, gcl Double, hj Double, sbf Double,"
        " bg Short Integer, syid Short Integer);"
        "INSERT INTO fbmc (id, mc) VALUES (7, '土方工程');"));
    // The step meets a table it would otherwise create. It must add what the table lacks and still
    // do the rest of its work: fill sdclist and write the version row.
    project::addfbmcsdclist(d);
    EXPECT_EQ(project::readxtxx(d, QStringLiteral("次版本")), QStringLiteral("1.0"));
    EXPECT_EQ(rowCount(d, QStringLiteral("SELECT count(*) FROM sdclist")), 5);
    // Dropping and recreating fbmc would also give it the right columns but lose this row.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT mc FROM fbmc WHERE id=7")).toString(),
              QStringLiteral("土方工程"));
    EXPECT_TRUE(d.hasColumn("fbmc", "id1"));  // what the unit-price report preparation inserts
}

// A version row says that its step is complete. If one were written although the step failed, the
// file would claim fields that hlb does not have.
TEST_F(OldProject, AFailingStepIsAnErrorAndLeavesNoVersionRow) {
    d.execute(QStringLiteral("DROP TABLE hlb"));
    // The exception is caught by hand because its message is examined: it must name the table that
    // stopped the step.
    try {
        project::addhlbfields(d);
        FAIL() << "expected a refusal";
    } catch (const project::ProjectError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("hlb"))) << e.message().toStdString();
    }
    // readxtxx gives no value when the row is absent, which differs from a row with an empty text.
    EXPECT_FALSE(project::readxtxx(d, QStringLiteral("子版本")).has_value());
    // Opening runs the minor upgrade, which does not need hlb, then stops
    // at the failing one.
    EXPECT_THROW(project::upgradeprojectdatabase(d), project::ProjectError);
    // The steps are not undone together: what the minor upgrade did before the failure stays in
    // the file.
    EXPECT_EQ(project::readxtxx(d, QStringLiteral("次版本")), QStringLiteral("1.0"));
    EXPECT_TRUE(d.hasTable("sdclist"));
    EXPECT_FALSE(project::readxtxx(d, QStringLiteral("子版本")).has_value());
}

// ---- checkprojectfile ----

QString writeFile(const QString& name, const QByteArray& bytes) {
    // Writes exactly the given bytes, so an empty array makes a file of length zero. The QFile
    // closes when the function returns, which puts the content on disk before the caller uses the
    // path.
    const QString path = QDir(gj::test::tempDir()).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QString makeDatabase(const QString& name, const QString& script) {
    // The check under test takes a path and opens the file itself, so this must be a real file,
    // closed again before the path is handed out.
    const QString path = QDir(gj::test::tempDir()).filePath(name);
    db::Database d;
    d.open(path, db::OpenMode::Create);
    if (!script.isEmpty()) d.executeScript(script);
    d.close();
    return path;
}

// Each case gives a file and the expected outcome; the loop below then checks the message that
// belongs to that outcome.
TEST(CheckProjectFile, RefusesWhatIsNoUsableProject) {
    // The smallest tables a file with a version needs here. Column lists are kept short because
    // the cases turn on which tables exist and on the version row.
    const QString tables = QStringLiteral(
        "CREATE TABLE tjb (id Long Integer); CREATE TABLE zjb (glid Long Integer);"
        "CREATE TABLE xtxx (mc Text(50) COLLATE NOCASE, nr Memo Text);");
    struct Case {
        const char* what;
        QString path;
        ProjectCheck expected;
        const char* fault = "";  // what the refusal's second line says of the file
    };
    // A database whose pages after the first are overwritten.
    const QString damaged = makeDatabase("damaged.vxqd", tables + "INSERT INTO xtxx VALUES ('文件版本','7');");
    {
        QFile f(damaged);
        // ReadWrite keeps the content, where WriteOnly would cut the file to nothing. Bytes 0 to
        // 99 are SQLite's file header and stay whole, so the file still passes for a database;
        // from byte 100 on its first page is unreadable. That separates "damaged" from "another
        // kind of file".
        f.open(QIODevice::ReadWrite);
        f.seek(100);
        f.write(QByteArray(4000, '\xff'));
    }
    // The version is compared as a number: 7.0 equals 7, 6.99 is not rounded up, and the spaces
    // around 12.5 do not matter. A row that is present but empty, null or no number counts as too
    // old, while a file without the row, or without xtxx at all, is accepted.
    const QList<Case> cases = {
        {"a text file", writeFile("a.vxqd", "not a database at all, just some text"),
         ProjectCheck::BadFormat, "不是工程文件（是另一种文件）"},
        {"an empty file", writeFile("b.vxqd", ""), ProjectCheck::BadFormat, "是空文件"},
        {"a missing file", QDir(gj::test::tempDir()).filePath("none.vxqd"), ProjectCheck::BadFormat, "不存在"},
        {"a damaged file", damaged, ProjectCheck::BadFormat, "已损坏"},
        {"a folder", gj::test::tempDir(), ProjectCheck::BadFormat, "是文件夹"},
        {"no tjb", makeDatabase("c.vxqd", "CREATE TABLE zjb (glid Long Integer);"), ProjectCheck::BadFormat,
         "缺少数据表[tjb]"},
        {"no zjb", makeDatabase("d.vxqd", "CREATE TABLE tjb (id Long Integer);"), ProjectCheck::BadFormat,
         "缺少数据表[zjb]"},
        {"no version row", makeDatabase("e.vxqd", tables), ProjectCheck::Ok},
        {"no settings table", makeDatabase("f.vxqd", "CREATE TABLE tjb (id); CREATE TABLE zjb (glid);"),
         ProjectCheck::Ok},
        {"version 7", makeDatabase("g.vxqd", tables + "INSERT INTO xtxx VALUES ('文件版本','7');"),
         ProjectCheck::Ok},
        // A newer program's file may hold what this one would drop on saving.
        {"version 12.5", makeDatabase("h.vxqd", tables + "INSERT INTO xtxx VALUES ('文件版本',' 12.5 ');"),
         ProjectCheck::TooNew},
        {"version 7.0", makeDatabase("h2.vxqd", tables + "INSERT INTO xtxx VALUES ('文件版本','7.0');"),
         ProjectCheck::Ok},
        {"version 6", makeDatabase("i.vxqd", tables + "INSERT INTO xtxx VALUES ('文件版本','6');"),
         ProjectCheck::TooOld},
        {"version 6.99", makeDatabase("j.vxqd", tables + "INSERT INTO xtxx VALUES ('文件版本','6.99');"),
         ProjectCheck::TooOld},
        {"version not a number",
         makeDatabase("k.vxqd", tables + "INSERT INTO xtxx VALUES ('文件版本','七');"), ProjectCheck::TooOld},
        {"version empty", makeDatabase("l.vxqd", tables + "INSERT INTO xtxx VALUES ('文件版本','');"),
         ProjectCheck::TooOld},
        {"version null", makeDatabase("m.vxqd", tables + "INSERT INTO xtxx VALUES ('文件版本',NULL);"),
         ProjectCheck::TooOld},
    };
    for (const auto& c : cases) {
        const auto r = project::checkprojectfile(c.path);
        EXPECT_EQ(r.outcome, c.expected) << c.what;
        if (c.expected == ProjectCheck::BadFormat) {
            // The system's message, then the file by name and what is wrong with it.
            const QStringList lines = r.message.split(QLatin1Char('\n'));
            // An ASSERT, because the checks below read lines[1], which does not exist in a message
            // of one line.
            ASSERT_EQ(lines.size(), 2) << c.what << ": " << r.message.toStdString();
            EXPECT_EQ(lines[0], QStringLiteral("工程文件格式不对，请与当地代理商联系！")) << c.what;
            EXPECT_TRUE(lines[1].startsWith(QStringLiteral("文件[%1]").arg(c.path))) << c.what << ": " << lines[1].toStdString();
            EXPECT_TRUE(lines[1].contains(QString::fromUtf8(c.fault))) << c.what << ": " << lines[1].toStdString();
        }
        if (c.expected == ProjectCheck::TooOld) {
            EXPECT_EQ(r.message, QStringLiteral("当前文件版本太低,不能打开！")) << c.what;
        }
        // The one case with this outcome stores ' 12.5 ' with spaces, so finding "(12.5)" also
        // shows that the message gives the trimmed version. The 7 is the version this program
        // writes.
        if (c.expected == ProjectCheck::TooNew) {
            // Both versions are named.
            EXPECT_TRUE(r.message.contains("(12.5)")) << r.message.toStdString();
            EXPECT_TRUE(r.message.contains("(7)")) << r.message.toStdString();
        }
        if (c.expected == ProjectCheck::Ok) {
            EXPECT_TRUE(r.message.isEmpty()) << c.what;
        }
    }
}

// The file holds version 5 and is refused. A check that upgraded, or wrote anything else before
// refusing, would change the bytes compared at the end.
TEST(CheckProjectFile, LeavesTheFileAsItWas) {
    const QString path =
        makeDatabase("old.vxqd",
                     "CREATE TABLE tjb (id); CREATE TABLE zjb (glid);"
                     "CREATE TABLE xtxx (mc, nr); INSERT INTO xtxx VALUES ('文件版本','5');");
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray before = f.readAll();
    // Closed so that the check runs without a second handle on the file, and because a QFile that
    // is still open cannot be opened again below. The new open reads from the start.
    f.close();
    EXPECT_EQ(project::checkprojectfile(path).outcome, ProjectCheck::TooOld);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
}

}  // namespace
