// Statements kept for reuse and queries run in place: a kept statement
// follows schema changes, never skips a stricter authorizer, survives a
// failure and a nested use of its own text, and a query outliving its
// database fails cleanly; values read as a recordset reads them.
#include "platform/db/authorizer.h"
#include "platform/db/db_internal.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordset.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

using namespace gj::db;

namespace {

struct QueryTest : ::testing::Test {
    Database db;
    void SetUp() override {
        db.openMemory();
        db.execute("CREATE TABLE t (id Long Integer, mc Text(20), hj Double, ok YesNo Integer)");
        db.execute("INSERT INTO t VALUES (1, 'a', 1.5, -1), (2, 'b', NULL, 0), (3, '12.5', 7, 1)");
        db.execute("CREATE TABLE secret (pw Text(20))");
    }
};

}  // namespace

TEST_F(QueryTest, ReadsInPlaceAsARecordsetReads) {
    Query q(db, "SELECT id, mc, hj, ok FROM t ORDER BY id");
    QList<QVariantList> rows;
    while (q.next()) rows << QVariantList{q.value(0), q.value(1), q.value(2), q.value(3)};
    Recordset rs = db.query("SELECT id, mc, hj, ok FROM t ORDER BY id");
    for (const QVariantList& row : rows) {
        ASSERT_FALSE(rs.eof());
        for (int k = 0; k < 4; ++k) EXPECT_EQ(row[k], rs.field(k)) << k;
        rs.moveNext();
    }
    EXPECT_TRUE(rs.eof());

    // Numbers: a Yes/No column as -1/0 however it was stored, a text that is
    // a plain number, nothing for NULL or other text.
    q.bind({});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.number(2), 1.5);
    EXPECT_EQ(q.number(3), -1.0);
    EXPECT_FALSE(q.number(1).has_value());
    ASSERT_TRUE(q.next());
    EXPECT_FALSE(q.number(2).has_value());
    EXPECT_TRUE(q.isNull(2));
    EXPECT_EQ(q.text(2), QString());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.number(1), 12.5);
    EXPECT_EQ(q.number(3), -1.0);  // SQL's TRUE
    ASSERT_TRUE(q.utf8(1).has_value());
    EXPECT_EQ(q.utf8(1)->toByteArray(), QByteArray("12.5"));
    EXPECT_FALSE(q.utf8(2).has_value());
    EXPECT_FALSE(q.next());
}

// cells() reads a row as cell() reads each column, and a cell's number
// and value are what number() and value() give: every kind of stored value, in a column with no
// type and in a Yes/No one, whose values are kept as stored (Blob
// affinity) so that each kind reaches the reader.
TEST_F(QueryTest, CellsReadAsCellAndTheirNumberAsNumber) {
    db.execute("CREATE TABLE v (plain, yn YesNo Blob)");
    const char* const values[] = {"NULL", "0", "1", "-7", "9007199254740993", "-9223372036854775808", "2.5",
                                  "0.0", "-0.0", "1e308", "'12.5'", "' 3 '", "'+4'", "'1e3'", "'abc'", "''",
                                  "CAST(x'ff41' AS TEXT)", "x'00ff'", "x''"};
    for (const char* v : values) db.execute(QStringLiteral("INSERT INTO v VALUES (%1, %1)").arg(QLatin1String(v)));
    const auto same = [](const Query::Cell& a, const Query::Cell& b) {
        return a.kind == b.kind && a.integer == b.integer && std::memcmp(&a.real, &b.real, sizeof a.real) == 0 &&
               a.bytes == b.bytes && (a.bytes.data() == nullptr) == (b.bytes.data() == nullptr);
    };
    const auto bits = [](std::optional<double> n) {
        quint64 b = 0;
        if (n) std::memcpy(&b, &*n, sizeof b);
        return std::make_pair(n.has_value(), b);
    };
    Query q(db, "SELECT rowid, plain, yn FROM v ORDER BY rowid");
    int row = 0;
    while (q.next()) {
        SCOPED_TRACE(values[row++]);
        Query::Cell c[3];
        q.cells(0, 3, c);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(same(c[i], q.cell(i))) << i;
            EXPECT_EQ(bits(c[i].number()), bits(q.number(i))) << i;
            const QVariant v = c[i].value(), w = q.value(i);
            EXPECT_EQ(v.typeId(), w.typeId()) << i;
            EXPECT_EQ(v, w) << i;
        }
        // A column on its own, as a reader that skips the rest takes it.
        Query::Cell one;
        q.cells(2, 1, &one);
        EXPECT_TRUE(same(one, q.cell(2)));
    }
    EXPECT_EQ(row, int(std::size(values)));
}

TEST_F(QueryTest, RunsAgainWithNewValuesAndCountsChanges) {
    Query up(db, "UPDATE t SET hj = ? WHERE id = ?");
    EXPECT_EQ(up.run({10.0, 1}), 1);
    EXPECT_EQ(up.run({20.0, 9}), 0);
    up.bind(1, 30.0).bind(2, 2);
    EXPECT_EQ(up.run(), 1);
    EXPECT_EQ(db.scalar("SELECT hj FROM t WHERE id = 1").toDouble(), 10);
    EXPECT_EQ(db.scalar("SELECT hj FROM t WHERE id = 2").toDouble(), 30);
    Query sel(db, "SELECT id FROM t");
    EXPECT_EQ(sel.run(), 0);  // a select changes nothing
    EXPECT_THROW(up.bind({1}), DbError);  // two parameters are needed
}

TEST_F(QueryTest, AKeptStatementFollowsTheSchema) {
    const QString sql = "SELECT * FROM t ORDER BY id";
    EXPECT_EQ(db.query(sql).fieldCount(), 4);
    db.execute("ALTER TABLE t ADD COLUMN zj Text(10)");
    EXPECT_EQ(db.query(sql).fieldCount(), 5);
    db.execute("DROP TABLE t");
    db.execute("CREATE TABLE t (only_one Double)");
    db.execute("INSERT INTO t VALUES (4.5)");
    Recordset rs = db.query("SELECT * FROM t");
    EXPECT_EQ(rs.fieldCount(), 1);
    EXPECT_EQ(rs.field(0).toDouble(), 4.5);
    db.execute("DROP TABLE t");
    EXPECT_THROW(db.query(sql), DbError);
}

// Another connection changing the schema is seen by no counter of this
// one: a kept statement is prepared anew as it next steps, and what was
// kept of its columns (names and their index, which are Yes/No) is read
// again with it.
TEST(Query, AKeptStatementFollowsASchemaChangedByAnotherConnection) {
    const QString path = QDir(gj::test::programFolder()).filePath(QStringLiteral("shape.vxqd"));
    QFile::remove(path);
    Database db;
    db.open(path, OpenMode::Create);
    db.execute("CREATE TABLE t (a Double, ok YesNo Integer)");
    db.execute("INSERT INTO t VALUES (2, 5)");
    const auto other = [&](const char* sql) {
        Database o;
        o.open(path, OpenMode::ReadWrite);
        o.executeScript(QString::fromUtf8(sql));
    };
    const QString sql = QStringLiteral("SELECT * FROM t");
    // What each reader gives: the recordset's names and values, the
    // query's names, values and numbers.
    const auto seen = [&] {
        QStringList out;
        Recordset rs = db.query(sql);
        for (int i = 0; i < rs.fieldCount(); ++i) out << rs.fieldNames().at(i) + "=" + rs.field(i).toString();
        out << "OK=" + (rs.hasField("OK") ? rs.field("Ok").toString() : "none");
        Query q(db, sql);
        EXPECT_TRUE(q.next());
        for (int i = 0; i < q.columnCount(); ++i)
            out << q.columnName(i) + ":" + q.value(i).toString() + "/" + QString::number(q.number(i).value_or(99));
        out << db.scalar("SELECT ok FROM t").toString();
        return out.join(QLatin1Char(' '));
    };
    const struct {
        const char* change;
        const char* expected;
    } steps[] = {
        {"", "a=2 ok=-1 OK=-1 a:2/2 ok:-1/-1 -1"},
        {"ALTER TABLE t ADD COLUMN zj Text(10); UPDATE t SET zj = 'x'",
         "a=2 ok=-1 zj=x OK=-1 a:2/2 ok:-1/-1 zj:x/99 -1"},
        {"DROP TABLE t; CREATE TABLE t (ok Double, a YesNo Integer); INSERT INTO t VALUES (5, 2)",
         "ok=5 a=-1 OK=5 ok:5/5 a:-1/-1 5"},
        {"DROP TABLE t; CREATE TABLE t (b Text(5), ok YesNo Integer); INSERT INTO t VALUES ('3', 0)",
         "b=3 ok=0 OK=0 b:3/3 ok:0/0 0"},
    };
    for (const auto& step : steps) {
        if (*step.change) other(step.change);
        EXPECT_EQ(seen(), step.expected) << step.change;
        EXPECT_EQ(seen(), step.expected) << "again after " << step.change;
    }
}

TEST_F(QueryTest, AStricterAuthorizerIsNeverSkippedByAKeptStatement) {
    const QString sql = "SELECT pw FROM secret";
    db.query(sql);  // prepared and kept without a scope
    {
        AuthorizerScope scope(db, {"t"}, {});
        EXPECT_THROW(db.query(sql), DbError);
        EXPECT_THROW(Query(db, sql), DbError);
        EXPECT_NO_THROW(db.query("SELECT id FROM t"));
    }
    // A statement taken before the scope and given back under it runs
    // after the scope as before.
    {
        Query before(db, "SELECT mc FROM t");
        AuthorizerScope scope(db, {"t"}, {});
    }
    EXPECT_NO_THROW(db.query(sql));
    EXPECT_EQ(db.query("SELECT mc FROM t").recordCount(), 3);
}

// A statement kept under a scope serves only a scope that allows exactly
// as much: the same text under a stricter scope is checked again.
TEST_F(QueryTest, AStatementKeptUnderAScopeServesNoStricterScope) {
    const QString read = "SELECT pw FROM secret";
    const QString write = "UPDATE t SET mc = ? WHERE id = 1";
    for (int round = 0; round < 2; ++round) {  // the second round takes kept statements
        {
            AuthorizerScope scope(db, {"secret", "t"}, {});
            EXPECT_NO_THROW(db.query(read));
        }
        {
            AuthorizerScope scope(db, {"t"}, {});
            EXPECT_THROW(db.query(read), DbError);
            EXPECT_EQ(scope.refused(), QStringList{"read secret.pw"});
        }
        {
            AuthorizerScope scope(db, {}, {}, {"t"});
            EXPECT_NO_THROW(db.execute(write, {"x"}));
        }
        {
            AuthorizerScope scope(db, {"t"}, {});
            EXPECT_THROW(db.execute(write, {"y"}), DbError);
        }
        {
            // Scopes of the same tables that differ in their functions.
            AuthorizerScope scope(db, {"t"}, {"upper"});
            EXPECT_NO_THROW(db.query("SELECT upper(mc) FROM t"));
        }
        {
            AuthorizerScope scope(db, {"T"}, {"lower"});
            EXPECT_THROW(db.query("SELECT upper(mc) FROM t"), DbError);
            EXPECT_NO_THROW(db.query("SELECT lower(mc) FROM t"));
        }
        {
            // The inner scope decides while it is open, the outer one after.
            AuthorizerScope outer(db, {"secret", "t"}, {});
            {
                AuthorizerScope inner(db, {"t"}, {});
                EXPECT_THROW(db.query(read), DbError);
            }
            EXPECT_NO_THROW(db.query(read));
        }
    }
    EXPECT_EQ(db.scalar("SELECT mc FROM t WHERE id = 1").toString(), "x");
}

// Where temporary data goes is set anew: the statements kept that read the
// temporary database are prepared again, not stepped on a closed file.
TEST_F(QueryTest, ChangingTheTemporaryStoreKeepsKeptStatementsSound) {
    for (const char* store : {"MEMORY", "FILE", "DEFAULT"}) {
        EXPECT_EQ(db.scalar("PRAGMA temp.schema_version").toInt(), 0);
        db.execute(QStringLiteral("PRAGMA temp_store = %1").arg(QLatin1String(store)));
        EXPECT_EQ(db.scalar("PRAGMA temp.schema_version").toInt(), 0) << store;
        EXPECT_EQ(db.query("SELECT id FROM t").recordCount(), 3);
    }
}

TEST_F(QueryTest, TheSameTextInUseTwiceAndAfterAFailure) {
    Query outer(db, "SELECT id FROM t WHERE id >= ? ORDER BY id");
    outer.bind({1});
    QList<qint64> pairs;
    while (outer.next()) {
        // The same text again while the first still steps.
        Recordset inner = db.query("SELECT id FROM t WHERE id >= ? ORDER BY id", {outer.value(0)});
        pairs << outer.value(0).toLongLong() * 10 + inner.recordCount();
    }
    EXPECT_EQ(pairs, (QList<qint64>{13, 22, 31}));

    db.execute("CREATE TABLE u (k Long Integer NOT NULL)");
    const QString insert = "INSERT INTO u (k) VALUES (?)";
    EXPECT_THROW(db.execute(insert, {QVariant()}), DbError);
    EXPECT_EQ(db.execute(insert, {5}), 1);
    EXPECT_EQ(db.scalar("SELECT k FROM u").toInt(), 5);

    // More texts than the connection keeps: the first still runs right.
    for (int i = 0; i < 400; ++i) db.scalar(QStringLiteral("SELECT %1 + id FROM t WHERE id = 1").arg(i));
    EXPECT_EQ(db.scalar("SELECT 7 + id FROM t WHERE id = 1").toInt(), 8);
    EXPECT_EQ(db.scalar("SELECT 0 + id FROM t WHERE id = 1").toInt(), 1);
}

// A statement goes back to where its text's statements are kept without
// looking the text up again; when that place was given up meanwhile (its
// other statements pushed out by newer texts, or all dropped), it is kept
// anew under its text and found by the next take, never lost.
TEST(Query, AStatementGoesBackWhereItsTextIsKeptEvenWhenThatPlaceWasGivenUp) {
    using gj::db::detail::StatementCache;
    using gj::db::detail::StatementShape;
    Database db;
    db.openMemory();
    sqlite3* h = db.handle();
    const auto prepare = [&](const QString& sql) {
        const QByteArray u = sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(h, u.constData(), int(u.size()), &st, nullptr), SQLITE_OK);
        return st;
    };
    const auto statements = [&] {
        int n = 0;
        for (sqlite3_stmt* st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st)) ++n;
        return n;
    };
    const int before = statements();
    const QString x = QStringLiteral("SELECT 1");
    const struct {
        const char* what;
        bool pushOut;  // newer texts push x's other statement out
        bool dropAll;  // everything kept is dropped (as when the schema changes)
    } cases[] = {{"kept place", false, false}, {"pushed out", true, false}, {"all dropped", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StatementCache cache;
        sqlite3_stmt* first = prepare(x);
        sqlite3_stmt* second = prepare(x);
        cache.give(x, first, 0, {}, {});
        cache.give(x, second, 0, StatementShape{0, {}, 0, {QStringLiteral("one")}, {}, {}, {}}, {});
        StatementShape shape;
        std::shared_ptr<StatementCache::Slot> place;
        ASSERT_EQ(cache.take(x, 0, &shape, &place), second);
        EXPECT_EQ(shape.names, QStringList{QStringLiteral("one")});
        if (c.pushOut)
            for (int i = 0; i < StatementCache::kCapacity; ++i) {
                const QString other = QStringLiteral("SELECT %1").arg(i + 2);
                cache.give(other, prepare(other), 0, {}, {});
            }
        if (c.dropAll) cache.clear();
        cache.give(x, second, 0, std::move(shape), place);
        StatementShape again;
        std::shared_ptr<StatementCache::Slot> placeAgain;
        EXPECT_EQ(cache.take(x, 0, &again, &placeAgain), second);
        EXPECT_EQ(again.names, QStringList{QStringLiteral("one")});
        cache.give(x, second, 0, std::move(again), placeAgain);
        cache.clear();
    }
    // Every statement made here was finalized by the caches: none was lost.
    EXPECT_EQ(statements(), before);
}

TEST(Query, OutlivingItsDatabaseFailsCleanly) {
    const QString path = QDir(gj::test::programFolder()).filePath(QStringLiteral("kept.vxqd"));
    auto db = std::make_unique<Database>();
    db->open(path, OpenMode::Create);
    db->execute("CREATE TABLE t (x Long Integer)");
    db->execute("INSERT INTO t VALUES (1)");
    auto q = std::make_unique<Query>(*db, "SELECT x FROM t");
    db->scalar("SELECT x FROM t");  // the same text kept as well
    db->close();
    EXPECT_THROW(q->next(), DbError);
    q.reset();
    db.reset();
    // The file was let go: it can be removed and made again.
    EXPECT_TRUE(QFile::remove(path));
    Database again;
    again.open(path, OpenMode::Create);
    EXPECT_TRUE(again.isOpen());
}

// Text parameters are bound without SQLite copying them: what is
// stored must still be exactly the bytes QString::toUtf8 gives (a lone
// surrogate included), whichever way the value was bound and however often
// a kept statement was bound again, with the caller's strings gone.
TEST_F(QueryTest, BoundTextsAndBlobsAreStoredAsTheirBytes) {
    const QChar high(0xD83D), low(0xDE00);
    const struct {
        const char* what;
        QVariant value;
    } cases[] = {
        {"plain", QStringLiteral("C20 concrete")},
        {"empty text is not NULL", QString("")},
        {"Chinese", QStringLiteral("挖一般土方 三类土")},
        {"a pair of surrogates", QString(high) + low},
        {"a lone high surrogate", QString("a") + high + QString("b")},
        {"a lone low surrogate at the end", QString("a") + low},
        {"a reversed pair", QString(low) + high},
        {"a lone high surrogate at the very end", QString("ab") + high},
        {"a pair after a lone high surrogate", QString(high) + high + low},
        {"two-byte letters and noncharacters", QString::fromUtf16(u"Café µ \uFFFE\uFFFF\u07FF\u0800")},
        {"an embedded NUL", QString::fromUtf16(u"x\0y", 3)},
        {"a long text", QString(100000, QChar(u'汉'))},
        {"a character, converted", QVariant::fromValue(QChar(u'斤'))},
        {"a blob", QByteArray("\x00\x01\xff", 3)},
    };
    const auto expected = [](const QVariant& v) {
        return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
    };
    db.execute("CREATE TABLE s (n Long Integer, v Memo)");
    {
        Query ins(db, "INSERT INTO s VALUES (?, ?)");
        int n = 0;
        for (const auto& c : cases) {
            // The same kept statement bound again each time, from a copy that
            // is gone before the row is written.
            ins.bind(2, QVariant(c.value)).bind(1, n++);
            EXPECT_EQ(ins.run(), 1) << c.what;
        }
    }
    for (const auto& c : cases) db.execute("INSERT INTO s VALUES (-1, ?)", {QVariant(c.value)});

    Query hex(db, "SELECT hex(?), typeof(?1)");
    Query stored(db, "SELECT hex(v), typeof(v) FROM s WHERE n = ?");
    Recordset again = db.query("SELECT hex(v) FROM s WHERE n = -1 ORDER BY rowid");
    int n = 0;
    for (const auto& c : cases) {
        const QString want = QString::fromLatin1(expected(c.value).toHex().toUpper());
        const QString type = c.value.typeId() == QMetaType::QByteArray ? "blob" : "text";
        ASSERT_TRUE(hex.bind(1, c.value).next()) << c.what;
        EXPECT_EQ(hex.value(0).toString(), want) << c.what;
        EXPECT_EQ(hex.value(1).toString(), type) << c.what;
        ASSERT_TRUE(stored.bind(1, n++).next()) << c.what;
        EXPECT_EQ(stored.value(0).toString(), want) << c.what;
        EXPECT_EQ(stored.value(1).toString(), type) << c.what;
        ASSERT_FALSE(again.eof());
        EXPECT_EQ(again.field(0).toString(), want) << c.what;
        again.moveNext();
    }

    // Texts of every length bound one after another into the same kept
    // statement, each parameter's bytes reused for the next: a shorter text
    // keeps nothing of the longer one before it, and a variant of text
    // holding nothing is NULL.
    Query echo(db, "SELECT hex(?), hex(?), typeof(?2)");
    const QString texts[] = {QString(3000, QChar(u'混')), QStringLiteral("ab"), QString(), QStringLiteral("钢筋"),
                             QString(40, QChar(u'x')), QStringLiteral("1")};
    for (const QString& t : texts)
        for (const QString& u : texts) {
            ASSERT_TRUE(echo.bind({t, u}).next());
            EXPECT_EQ(echo.value(0).toString(), QString::fromLatin1(t.toUtf8().toHex().toUpper()));
            EXPECT_EQ(echo.value(1).toString(), QString::fromLatin1(u.toUtf8().toHex().toUpper()));
            EXPECT_EQ(echo.value(2).toString(), "text");
        }
    ASSERT_TRUE(echo.bind({QString(), QVariant(QMetaType::fromType<QString>())}).next());
    EXPECT_EQ(echo.value(2).toString(), "null");

    // A parameter bound twice before the statement runs takes the second
    // value; a refused bind (no such parameter) leaves the first one bound.
    Query two(db, "SELECT ?, ?");
    two.bind(1, QStringLiteral("first")).bind(1, QStringLiteral("second")).bind(2, QStringLiteral("kept"));
    EXPECT_THROW(two.bind(3, QStringLiteral("nowhere")), DbError);
    ASSERT_TRUE(two.next());
    EXPECT_EQ(two.value(0).toString(), "second");
    EXPECT_EQ(two.value(1).toString(), "kept");
}

// Every kind of number is stored as the value it converts to, whole numbers
// as integers and the rest as reals; a variant of a kind holding no value
// is NULL.
TEST_F(QueryTest, BoundNumbersAreStoredAsTheValuesTheyConvertTo) {
    const struct {
        const char* what;
        QVariant value;
        const char* type;
    } cases[] = {
        {"int", QVariant(-7), "integer"},
        {"smallest int", QVariant(std::numeric_limits<int>::min()), "integer"},
        {"long long", QVariant(qlonglong(9007199254740993LL)), "integer"},
        {"largest long long", QVariant(std::numeric_limits<qlonglong>::max()), "integer"},
        {"unsigned int", QVariant(std::numeric_limits<uint>::max()), "integer"},
        {"short", QVariant::fromValue(short(-3)), "integer"},
        {"double", QVariant(0.1 + 0.2), "real"},
        {"negative zero", QVariant(-0.0), "real"},
        {"huge double", QVariant(1e308), "real"},
        {"float", QVariant(1.5f), "real"},
        {"Yes", QVariant(true), "integer"},
        {"int holding nothing", QVariant(QMetaType::fromType<int>()), "null"},
        {"double holding nothing", QVariant(QMetaType::fromType<double>()), "null"},
    };
    Query q(db, "SELECT ?, typeof(?1)");
    for (const auto& c : cases) {
        ASSERT_TRUE(q.bind(1, c.value).next()) << c.what;
        EXPECT_EQ(q.value(1).toString(), c.type) << c.what;
        if (QByteArray(c.type) == "integer") {
            const qlonglong want = c.value.typeId() == QMetaType::Bool ? -1 : c.value.toLongLong();
            EXPECT_EQ(q.value(0).toLongLong(), want) << c.what;
        } else if (QByteArray(c.type) == "real") {
            const double got = q.value(0).toDouble(), want = c.value.toDouble();
            EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << c.what;  // -0.0 too
        }
    }
}
