// Reading another program's database file: the reader chosen by the file's
// first bytes, names in any case, NULL told from the empty text, missing
// tables and fields named, damaged files refused; the SQLite reader on a
// file made here, the Jet reader (mdbtools) on the public Jet sample files.
#include <QDate>
#include <QDir>
#include <QFile>
#include <sqlite3.h>

#include "platform/db/authorizer.h"
#include "platform/db/database.h"
#include "platform/db/table_source.h"
#include "support/bounded_child.h"
#include "support/test_support.h"

using namespace gj::db;

namespace {

QString made(const QString& name, const QString& script) {
    const QString path = QDir(gj::test::tempDir()).filePath(name);
    Database d;
    d.open(path, OpenMode::Create);
    d.executeScript(script);
    d.close();
    return path;
}

QString written(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(gj::test::tempDir()).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// A copy of a shared Jet sample (the originals are never touched); empty
// when the shared test data is not beside the checkout.
QString jetsample(const QString& name) {
    if (!QFile::exists(gj::test::sharedFixture(QStringLiteral("jet/") + name))) return {};
    const QString copy = QDir(gj::test::tempDir()).filePath(name);
    QFile::copy(gj::test::sharedFixture(QStringLiteral("jet/") + name), copy);
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

// Why a test of the Jet samples does not run.
QString nojetsamples() {
    return QStringLiteral("the shared Jet sample files are not in %1 (set GUJIA_SHARED_FIXTURES_DIR when configuring)")
        .arg(gj::test::sharedFixture(QStringLiteral("jet")));
}

// A test of the Jet samples skips when they are missing, or fails where the
// build was told they are there (CI, when the shared data stands beside it).
#define SKIP_WITHOUT_JET_SAMPLES(sample)                                       \
    do {                                                                       \
        if (!(sample).isEmpty()) break;                                        \
        if (GUJIA_REQUIRE_SHARED_FIXTURES) FAIL() << nojetsamples().toStdString(); \
        GTEST_SKIP() << nojetsamples().toStdString();                          \
    } while (false)

template <class F>
QString failure(F&& f) {
    try {
        f();
    } catch (const SourceError& e) {
        return e.message();
    }
    return {};
}

TEST(TableSource, SqliteFileReadsByNameInAnyCaseWithNullToldFromEmpty) {
    // The name says .mdb, the bytes say SQLite: the bytes decide.
    const QString path = made(QStringLiteral("接口.mdb"),
                              QStringLiteral("CREATE TABLE \"计价模板\" (\"zymc\" TEXT, \"Amount\" REAL, \"N\" INTEGER);"
                                             "INSERT INTO \"计价模板\" VALUES ('变电', 1.5, 7);"
                                             "INSERT INTO \"计价模板\" VALUES ('', NULL, NULL);"
                                             "INSERT INTO \"计价模板\" VALUES (NULL, 2, 3);"));
    const auto src = TableSource::open(path);
    EXPECT_EQ(src->kind(), TableSource::Kind::Sqlite);
    EXPECT_EQ(src->tables(), QStringList{QStringLiteral("计价模板")});
    EXPECT_EQ(src->columns(QStringLiteral("计价模板")),
              (QStringList{QStringLiteral("zymc"), QStringLiteral("Amount"), QStringLiteral("N")}));
    const SourceTable t = src->read(QStringLiteral("计价模板"));
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.row(0).text(QStringLiteral("ZYMC")), QStringLiteral("变电"));
    EXPECT_EQ(t.row(0).number(QStringLiteral("amount")), 1.5);
    EXPECT_FALSE(t.row(1).isNull(QStringLiteral("zymc"))) << "an empty text is no NULL";
    EXPECT_TRUE(t.row(2).isNull(QStringLiteral("zymc")));
    EXPECT_TRUE(t.row(1).isNull(QStringLiteral("Amount")));
    EXPECT_EQ(t.row(1).number(QStringLiteral("Amount")), std::nullopt);
    EXPECT_EQ(t.row(2).text(QStringLiteral("n")), QStringLiteral("3"));

    // Missing table and field are named, never read as empty.
    EXPECT_TRUE(failure([&] { src->read(QStringLiteral("gcxx")); }).contains(QStringLiteral("gcxx")));
    EXPECT_TRUE(failure([&] { t.row(0).value(QStringLiteral("dek")); }).contains(QStringLiteral("dek")));
    EXPECT_FALSE(t.row(0).has(QStringLiteral("dek")));

    // Nothing beside the file, nothing written.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
}

TEST(TableSource, RowsAreFilteredAndOrderedAsJetDoes) {
    const QString path = made(QStringLiteral("rows.db"),
                              QStringLiteral("CREATE TABLE t (k TEXT, n REAL, s INTEGER);"
                                             "INSERT INTO t VALUES ('b', 2, 1);"
                                             "INSERT INTO t VALUES ('A', 10, 2);"
                                             "INSERT INTO t VALUES (NULL, 1, 3);"
                                             "INSERT INTO t VALUES ('a', 2, 4);"
                                             "INSERT INTO t VALUES ('10', NULL, 5);"));
    const SourceTable t = TableSource::open(path)->read(QStringLiteral("t"));
    auto keys = [](const QList<SourceRow>& rows) {
        QStringList out;
        for (const SourceRow& r : rows) out << r.text(QStringLiteral("s"));
        return out;
    };
    EXPECT_EQ(keys(t.where(QStringLiteral("k"), QStringLiteral("A"))), (QStringList{"2", "4"})) << "text without case";
    EXPECT_EQ(keys(t.where(QStringLiteral("n"), 2)), (QStringList{"1", "4"}));
    EXPECT_EQ(keys(t.where(QStringLiteral("k"), 10)), (QStringList{"5"})) << "a number equals its text";
    EXPECT_TRUE(t.where(QStringLiteral("k"), QVariant()).isEmpty()) << "NULL equals nothing";
    QList<SourceRow> rows = t.rows();
    sortrows(rows, {QStringLiteral("n"), QStringLiteral("k")});
    EXPECT_EQ(keys(rows), (QStringList{"5", "3", "4", "1", "2"})) << "NULL first, numbers by value, ties by text";
}

// An 8 KB file whose table has a column SQLite computes as each row is read
// (zeroblob of 400 MB: every read of the table cost seconds and gigabytes)
// is refused when it is opened, by name.
TEST(TableSource, AFileWithAComputedColumnIsRefused) {
    const QString path = QDir(gj::test::tempDir()).filePath(QStringLiteral("计算列.mdb"));
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h,
                           "CREATE TABLE DEB (bh TEXT, big BLOB GENERATED ALWAYS AS (zeroblob(400000000)) VIRTUAL);"
                           "INSERT INTO DEB (bh) VALUES ('A1-1'), ('A1-2');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(h);
    const QString said = failure([&] { TableSource::open(path)->read(QStringLiteral("DEB")); });
    EXPECT_TRUE(said.contains(QStringLiteral("计算列.mdb"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("已损坏"))) << said.toStdString();
}

TEST(TableSource, FilesOfAnotherKindOrDamagedAreRefusedByName) {
    const QString text = written(QStringLiteral("造价.BWEPC"), "这不是数据库文件");
    EXPECT_TRUE(failure([&] { TableSource::open(text); }).contains(QStringLiteral("造价.BWEPC")));
    EXPECT_TRUE(failure([&] { TableSource::open(QDir(gj::test::tempDir()).filePath(QStringLiteral("无.mdb"))); })
                    .contains(QStringLiteral("不存在")));
    // An SQLite header over garbage.
    QByteArray broken("SQLite format 3");
    broken.append('\0');
    broken.append(QByteArray(4000, 'x'));
    EXPECT_FALSE(failure([&] { TableSource::open(written(QStringLiteral("坏.db"), broken)); }).isEmpty());
    // A Jet file cut off after its first page.
    const QString sample = jetsample(QStringLiteral("nwind.mdb"));
    SKIP_WITHOUT_JET_SAMPLES(sample);
    QFile whole(sample);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QString cut = written(QStringLiteral("cut.mdb"), whole.read(2048));
    EXPECT_FALSE(failure([&] {
                     const auto src = TableSource::open(cut);
                     for (const QString& t : src->tables()) src->read(t);
                 }).isEmpty());
}

TEST(TableSource, JetSampleFilesAreReadThroughMdbtools) {
    const QString nwind = jetsample(QStringLiteral("nwind.mdb"));
    SKIP_WITHOUT_JET_SAMPLES(nwind);
    const auto src = TableSource::open(nwind);
    EXPECT_EQ(src->kind(), TableSource::Kind::Jet);
    const QStringList tables = src->tables();
    for (const char* t : {"Customers", "Orders", "Order Details", "Products"})
        EXPECT_TRUE(tables.contains(QString::fromLatin1(t))) << t << " in " << tables.join(',').toStdString();
    EXPECT_TRUE(src->hastable(QStringLiteral("umsätze"))) << "a non-ASCII name, in any case";
    EXPECT_FALSE(src->hastable(QStringLiteral("MSysObjects"))) << "system tables are no user tables";

    const SourceTable customers = src->read(QStringLiteral("customers"));
    ASSERT_GT(customers.rowCount(), 50);
    EXPECT_TRUE(customers.hasColumn(QStringLiteral("CompanyName")));
    const QList<SourceRow> alfki = customers.where(QStringLiteral("CustomerID"), QStringLiteral("alfki"));
    ASSERT_EQ(alfki.size(), 1);
    EXPECT_EQ(alfki.first().text(QStringLiteral("City")), QStringLiteral("Berlin"));
    EXPECT_TRUE(alfki.first().isNull(QStringLiteral("Region"))) << "a NULL text field";
    int withregion = 0;
    for (const SourceRow& r : customers.rows()) withregion += r.isNull(QStringLiteral("Region")) ? 0 : 1;
    EXPECT_GT(withregion, 0);
    EXPECT_LT(withregion, customers.rowCount());

    const SourceTable details = src->read(QStringLiteral("Order Details"));
    ASSERT_GT(details.rowCount(), 0);
    const SourceRow first = details.row(0);
    EXPECT_TRUE(first.number(QStringLiteral("Quantity")).has_value());
    EXPECT_TRUE(first.number(QStringLiteral("UnitPrice")).has_value());
    const SourceTable orders = src->read(QStringLiteral("Orders"));
    ASSERT_GT(orders.rowCount(), 0);
    EXPECT_EQ(orders.row(0).value(QStringLiteral("OrderDate")).typeId(), QMetaType::QDateTime);
    EXPECT_GE(orders.row(0).value(QStringLiteral("OrderDate")).toDateTime().date().year(), 1990);

    const auto dates = TableSource::open(jetsample(QStringLiteral("DateTestDatabase.mdb")));
    EXPECT_EQ(dates->kind(), TableSource::Kind::Jet);
    ASSERT_TRUE(dates->hastable(QStringLiteral("DateTest")));
    const SourceTable t = dates->read(QStringLiteral("DateTest"));
    ASSERT_GT(t.rowCount(), 0);
    bool sawdate = false;
    for (const QString& c : t.columns())
        for (const SourceRow& r : t.rows())
            if (r.value(c).typeId() == QMetaType::QDateTime) sawdate = true;
    EXPECT_TRUE(sawdate);
}

// A Jet file read whole the way an import reads it: its tables, then each
// table's rows with every value as text, or the message refusing it.
QString readwhole(const QString& path) {
    QStringList out;
    try {
        const auto src = TableSource::open(path);
        out << src->tables().join(QLatin1Char(','));
        for (const QString& t : src->tables()) {
            try {
                const SourceTable rows = src->read(t);
                out << QStringLiteral("%1: %2 rows").arg(t).arg(rows.rowCount());
                for (const SourceRow& r : rows.rows()) {
                    QStringList values;
                    for (const QString& c : rows.columns()) values << r.text(c);
                    out << values.join(QLatin1Char('|'));
                }
            } catch (const SourceError& e) {
                out << QStringLiteral("%1 refused: %2").arg(t, e.message());
            }
        }
    } catch (const SourceError& e) {
        out << QStringLiteral("refused: ") + e.message();
    }
    return out.join(QLatin1Char('\n'));
}

// The public Jet 4 sample (tests/fixtures/jet) with some of its bytes
// changed. Its table DateTest has its definition on page 18, its rows on
// page 20 (the usage map, row 0 of page 19, marks that page alone) and the
// long text of its first row stored in the row itself at byte 85,981.
struct JetSample {
    static constexpr int kPage = 4096;
    static constexpr int kDefinition = 18 * kPage;
    static constexpr int kUsageMap = 81851;
    static constexpr int kFirstLongText = 85981;
    QByteArray bytes;

    JetSample() {
        QFile f(gj::test::fixture(QStringLiteral("jet/DateTestDatabase.mdb")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
        // The places the cases change hold what this says.
        EXPECT_EQ(bytes.size(), 67 * kPage);
        EXPECT_EQ(bytes[kDefinition], 0x02) << "a table definition page";
        EXPECT_EQ(get16(kDefinition + 45), 6) << "DateTest's columns";
        EXPECT_EQ(get32(kDefinition + 4), 0u) << "no page chained after it";
        EXPECT_EQ(bytes.mid(kUsageMap, 8), QByteArray::fromHex("0000000000000010")) << "the map marks page 20";
        EXPECT_EQ(get32(kFirstLongText), 0x80000007u) << "a long text of 7 bytes in its row";
    }
    int get16(int at) const { return quint8(bytes[at]) | quint8(bytes[at + 1]) << 8; }
    quint32 get32(int at) const { return quint32(get16(at)) | quint32(get16(at + 2)) << 16; }
    void put16(int at, int v) {
        bytes[at] = char(v);
        bytes[at + 1] = char(v >> 8);
    }
    void put32(int at, quint32 v) {
        put16(at, int(v & 0xffff));
        put16(at + 2, int(v >> 16));
    }
    // A page added at the end; its number.
    int append(const QByteArray& page) {
        bytes += page;
        return int(bytes.size() / kPage) - 1;
    }
};

// Jet files whose catalogue or tables claim more than the file holds, each
// read whole in a child whose memory may grow 512 MB: each opens and reads
// as its sound parts allow, or is refused with a message naming the table.
// Before, the catalogue's property blob took over 20 GB, the definition
// chained to itself was read as a table of 65,535 columns and no rows, the
// long text's loop never ended, and the rows of 2,000 columns each would
// have held gigabytes.
TEST(TableSource, AJetFileClaimingMoreThanItHoldsIsReadOrRefusedWithinItsMeans) {
    const QString sound = readwhole(gj::test::fixture(QStringLiteral("jet/DateTestDatabase.mdb")));
    ASSERT_TRUE(sound.startsWith(QStringLiteral("DateTest\nDateTest: 6 rows\n"))) << sound.toStdString();

    struct Case {
        const char* what;
        std::function<QByteArray()> file;
        QString expected;  // what the read gives, or a part of the refusal
    };
    const QList<Case> cases = {
        {"a catalogue property blob whose record states no length",
         [] {
             QFile f(gj::test::fixture(QStringLiteral("jet/catalogue_properties_unbounded.mdb")));
             EXPECT_TRUE(f.open(QIODevice::ReadOnly));
             return f.readAll();
         },
         sound},
        {"a definition chained to itself claiming 65,535 columns",
         [] {
             JetSample s;
             s.put16(JetSample::kDefinition + 45, 0xffff);
             s.put32(JetSample::kDefinition + 4, 18);
             return s.bytes;
         },
         QStringLiteral("DateTest refused: ")},
        {"a long text whose chain of pages comes round to itself",
         [] {
             JetSample s;
             // Row 0 of the page added: 4 bytes, a link to itself.
             const int number = s.append(QByteArray(JetSample::kPage, '\0'));
             const int at = number * JetSample::kPage;
             s.bytes[at] = 0x01;
             s.put16(at + 12, 1);
             s.put16(at + 14, JetSample::kPage - 4);
             s.put32(at + JetSample::kPage - 4, quint32(number) << 8);
             // The first row's text: 100 bytes on other pages, from there.
             s.put32(JetSample::kFirstLongText, 100);
             s.put32(JetSample::kFirstLongText + 4, quint32(number) << 8);
             return s.bytes;
         },
         QStringLiteral("DateTest refused: ")},
        {"20,000 rows of 2,000 columns on 20 pages",
         [] {
             // DateTest claims 2,000 columns, their entries on 20 pages
             // chained after its definition; 20 pages of 1,000 rows of two
             // bytes each, marked in its map.
             JetSample s;
             const int first = int(s.bytes.size() / JetSample::kPage);
             s.put16(JetSample::kDefinition + 45, 2000);
             s.put32(JetSample::kDefinition + 4, quint32(first));
             for (int k = 0; k < 20; ++k) {
                 const int at = s.append(QByteArray(JetSample::kPage, '\0')) * JetSample::kPage;
                 s.bytes[at] = 0x02;
                 s.put32(at + 4, k < 19 ? quint32(first + k + 1) : 0u);
             }
             for (int k = 0; k < 20; ++k) {
                 const int number = s.append(QByteArray(JetSample::kPage, '\0'));
                 const int at = number * JetSample::kPage;
                 s.bytes[at] = 0x01;
                 s.put32(at + 4, 18);
                 s.put16(at + 12, 1000);
                 for (int r = 0; r < 1000; ++r) s.put16(at + 14 + 2 * r, JetSample::kPage - 2 * (r + 1));
                 s.bytes[JetSample::kUsageMap + 5 + number / 8] =
                     char(s.bytes[JetSample::kUsageMap + 5 + number / 8] | (1 << (number % 8)));
             }
             return s.bytes;
         },
         QStringLiteral("DateTest refused: ")},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = written(QStringLiteral("超出%1.mdb").arg(++k), c.file());
        const gj::test::BoundedRun run = gj::test::runbounded(512, [&] { return readwhole(path); });
        ASSERT_TRUE(run.finished) << run.how.toStdString();
        if (c.expected == sound) {
            EXPECT_EQ(run.said, sound);
            continue;
        }
        EXPECT_TRUE(run.said.contains(c.expected)) << run.said.toStdString();
        EXPECT_TRUE(run.said.contains(QStringLiteral("已损坏"))) << run.said.toStdString();
        EXPECT_TRUE(run.said.contains(QStringLiteral("超出%1.mdb").arg(k))) << run.said.toStdString();
    }
}

TEST(TableSource, AnUpdatingScopeChangesColumnsAndNothingElse) {
    Database d;
    d.openMemory();
    d.execute(QStringLiteral("CREATE TABLE gcxx (bl TEXT, nr TEXT)"));
    d.execute(QStringLiteral("INSERT INTO gcxx VALUES ('ysmc', 'a')"));
    {
        AuthorizerScope scope(d, {QStringLiteral("gcxx")}, {}, {QStringLiteral("gcxx")});
        EXPECT_EQ(d.execute(QStringLiteral("UPDATE gcxx SET nr = ? WHERE bl = 'ysmc'"), {QStringLiteral("b")}), 1);
        EXPECT_THROW(d.execute(QStringLiteral("DELETE FROM gcxx")), DbError);
        EXPECT_THROW(d.execute(QStringLiteral("INSERT INTO gcxx VALUES ('x', 'y')")), DbError);
        EXPECT_THROW(d.execute(QStringLiteral("DROP TABLE gcxx")), DbError);
    }
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT group_concat(bl || '=' || nr) FROM gcxx")).toString(),
              QStringLiteral("ysmc=b"));
}

}  // namespace
