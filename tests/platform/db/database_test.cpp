/*
 * Exercises the SQLite layer of gj::db on real files and in memory: opening and refusing files,
 * running statements, nested transactions, schema lookup and compacting. Each test makes its files
 * in the test's program folder and lets a Database go out of scope before the file is altered,
 * reopened or looked for in a listing. Failures are expected as DbError and matched by parts of
 * their detail text. Some files are patched byte by byte or made with the plain sqlite3 calls, to
 * get contents the layer would not write itself. Several tests run as a chain on one database,
 * where a later step relies on rows or tables left by an earlier one.
 */
#include "platform/db/database.h"
#include "platform/db/authorizer.h"

#include <QDateTime>
#include <functional>
#include "platform/db/recordset.h"
#include "support/test_support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <sqlite3.h>

using namespace gj::db;

namespace {

// Files go in the test's own fresh program folder.
QString dbPath(const QString& name = QStringLiteral("test.vxqd")) {
    // Some tests count all files in this folder, so an additional file made there changes their
    // expected number.
    return QDir(gj::test::programFolder()).filePath(name);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Asserts that f throws DbError whose detail (the engine's and the layer's
// own words) contains every given text.
template <class F>
void expectDbError(F&& f, const QStringList& mustContain) {
    // Runs f and fails when nothing is thrown. Each text is searched without regard to case, and
    // each one that is not found is reported separately. Exceptions of other types are not caught
    // here and reach the test framework.
    try {
        f();
        ADD_FAILURE() << "no DbError thrown";
    } catch (const DbError& e) {
        for (const QString& s : mustContain)
            EXPECT_TRUE(e.detail().contains(s, Qt::CaseInsensitive))
                << e.detail().toStdString() << " lacks " << s.toStdString();
    }
}

// A small database file with one table of three rows.
QString makeSample(const QString& path) {
    Database db;
    db.open(path, OpenMode::Create);
    db.createTable("tjb", {{"id", ColumnKind::Long}, {"bh", ColumnKind::Text, 20}, {"hj", ColumnKind::Double}});
    // Gives the rows (1, B1, 1.5), (2, B2, 3.0) and (3, B3, 4.5), on which the sums, counts and
    // texts of later tests are built.
    for (int i = 1; i <= 3; ++i) db.execute("INSERT INTO tjb (id, bh, hj) VALUES (?, ?, ?)", {i, QString("B%1").arg(i), i * 1.5});
    return path;
}

}  // namespace

// ---------------------------------------------------------------- open

TEST(Database, OpenModes) {
    // The blocks below share this one file and must stay in order: the first stores 7, the
    // read-only block finds it, and the read-write block changes it to 8.
    const QString path = dbPath();
    {
        Database db;
        db.open(path, OpenMode::Create);
        EXPECT_TRUE(db.isOpen());
        EXPECT_FALSE(db.isReadOnly());
        db.execute("CREATE TABLE t (x Long Integer)");
        db.execute("INSERT INTO t VALUES (?)", {7});
    }
    // Create refuses an existing file and leaves it alone.
    {
        Database db;
        // The error must name the file. That the refused Create changed nothing is shown by the
        // next block, which still reads 7.
        expectDbError([&] { db.open(path, OpenMode::Create); }, {"already exists", QFileInfo(path).fileName()});
        EXPECT_FALSE(db.isOpen());
    }
    {
        Database db;
        db.open(path, OpenMode::ReadOnly);
        EXPECT_TRUE(db.isReadOnly());
        EXPECT_EQ(db.scalar("SELECT x FROM t").toInt(), 7);
        expectDbError([&] { db.execute("INSERT INTO t VALUES (1)"); }, {"readonly"});
    }
    {
        Database db;
        db.open(path, OpenMode::ReadWrite);
        // execute returns the number of rows changed, here the single row of t.
        EXPECT_EQ(db.execute("UPDATE t SET x = ?", {8}), 1);
        EXPECT_EQ(db.scalar("SELECT x FROM t").toInt(), 8);
    }
    // One object is used for both attempts, so a failed open must leave it ready for another.
    Database db;
    expectDbError([&] { db.open(dbPath("missing.vxqd"), OpenMode::ReadWrite); }, {"does not exist", "missing.vxqd"});
    expectDbError([&] { db.open(dbPath("missing.vxqd"), OpenMode::ReadOnly); }, {"missing.vxqd"});
    // SQLite can create a file that it is asked to open, so a refused open must also be shown to
    // leave no empty file behind.
    EXPECT_FALSE(QFileInfo::exists(dbPath("missing.vxqd")));
}

TEST(Database, ForeignAndDamagedFilesGiveAnErrorNamingTheFile) {
    // Random bytes, a text file, and the first half of a real database.
    const QString random = dbPath("random.dde");
    QByteArray bytes(64 * 1024, '\0');
    for (char& b : bytes) b = char(QRandomGenerator::global()->bounded(256));
    writeFile(random, bytes);
    const QString text = dbPath("notes.vxqd");
    writeFile(text, "This is a text file, not a database.\n");
    for (const QString& path : {random, text}) {
        // Both modes are tried, since a file that is no database must be refused for reading as
        // well as for writing.
        for (OpenMode mode : {OpenMode::ReadOnly, OpenMode::ReadWrite}) {
            Database db;
            expectDbError([&] { db.open(path, mode); }, {QFileInfo(path).fileName()});
            EXPECT_FALSE(db.isOpen());
        }
    }

    // A real database cut in half, and one with pages overwritten in the middle.
    auto makeBig = [](const QString& path) {
        // 2000 rows of 200 characters make about 400 KB, so the middle of the file lies in the
        // rows of the table. The single transaction spares a separate commit for each row. The
        // Database closes at the end of the lambda, before the file is damaged.
        Database db;
        db.open(path, OpenMode::Create);
        db.createTable("big", {{"id", ColumnKind::Long}, {"mc", ColumnKind::Memo}});
        Transaction tx(db);
        for (int i = 0; i < 2000; ++i) db.execute("INSERT INTO big VALUES (?, ?)", {i, QString(200, QChar('x'))});
        tx.commit();
    };
    const QString truncated = dbPath("truncated.vxqd");
    makeBig(truncated);
    {
        QFile f(truncated);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The header still states the old number of pages, so a file of half the length
        // contradicts it. This damage is found while opening, unlike the overwritten pages further
        // down.
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    {
        Database db;
        expectDbError([&] { db.open(truncated, OpenMode::ReadOnly); }, {"truncated.vxqd", "malformed"});
    }
    const QString scribbled = dbPath("scribbled.vxqd");
    makeBig(scribbled);
    {
        QFile f(scribbled);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Overwriting in the middle keeps the length and the first page as they were; only content
        // pages are hit, which opening alone does not notice.
        ASSERT_TRUE(f.seek(f.size() / 2));
        f.write(QByteArray(8192, char(0x5a)));
    }
    // The header is intact, so it opens; the check and the read fail cleanly.
    Database db;
    db.open(scribbled, OpenMode::ReadWrite);
    EXPECT_FALSE(db.integrityOk());
    expectDbError([&] { db.query("SELECT * FROM big"); }, {"scribbled.vxqd", "malformed"});
    // compact has to read the damaged pages and fails. The error names the target, and no
    // half-written copy may remain there.
    expectDbError([&] { db.compact(dbPath("copy.vxqd")); }, {"copy.vxqd"});
    EXPECT_FALSE(QFileInfo::exists(dbPath("copy.vxqd")));
}

// A file whose header asks for write-ahead mode makes SQLite put "-wal"
// and "-shm" beside it, even for reading; whether the file then opens or
// not, nothing of that is left beside the file.
TEST(Database, WriteAheadHeadersLeaveNothingBesideTheFile) {
    const QString source = dbPath(QStringLiteral("source.vxqd"));
    {
        Database d;
        d.open(source, OpenMode::Create);
        d.execute(QStringLiteral("CREATE TABLE t (a TEXT)"));
        d.execute(QStringLiteral("INSERT INTO t VALUES ('x')"));
    }
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The good file is kept as bytes. Each case starts from this image, so the change of one case
    // can't carry over to the next.
    const QByteArray good = f.readAll();
    f.close();
    const struct {
        // The offsets follow SQLite's file header: the page size takes bytes 16 and 17, the write
        // version byte 18, the read version byte 19. The last case sets the page size to 0x0101,
        // which is 257 and no power of two, and the read version to 2.
        const char* name;
        int at;
        QByteArray bytes;  // written over the header at `at`
        bool opens;
    } cases[] = {
        // Read version 2 with another write version: still write-ahead mode.
        {"write version 1, read version 2", 18, QByteArray("\x01\x02", 2), true},
        {"both versions 2", 18, QByteArray("\x02\x02", 2), true},
        // A page size that is no power of two: refused after the log was made.
        {"bad page size, read version 2", 16, QByteArray("\x01\x01\x00\x02", 4), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so that the listing at the end can demand exactly one file.
        const QString dir = QDir(gj::test::programFolder()).filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString path = QDir(dir).filePath(QStringLiteral("外来.vxqd"));
        QByteArray bytes = good;
        // The replaced range is as long as the new bytes, so the rest of the header keeps its
        // offsets.
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        writeFile(path, bytes);
        {
            // The inner scope closes the connection before the folder is listed. While it is open,
            // SQLite may rightly have its helper files there.
            Database d;
            if (c.opens) {
                d.open(path, OpenMode::ReadOnly);
                EXPECT_EQ(d.scalar(QStringLiteral("SELECT a FROM t")).toString(), QStringLiteral("x"));
            } else {
                EXPECT_THROW(d.open(path, OpenMode::ReadOnly), DbError);
            }
        }
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("外来.vxqd")});
    }
}

// A file SQLite can only read (its header names a write version SQLite does
// not know: a damaged or newer file), opened for writing, is refused as
// read-only; the refused connection is closed, not left holding the file
// open with the statement that looked at it.
TEST(Database, AFileRefusedForWritingIsLeftClosed) {
    const QString path = makeSample(dbPath(QStringLiteral("只读.vxqd")));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Byte 18 of the header is the write version. SQLite reads a file with a higher value than
        // it knows but refuses to write it.
        ASSERT_TRUE(f.seek(18));
        ASSERT_EQ(f.write("\x41", 1), 1);
    }
    // Counts the open descriptors of this process that point to the file, by following the links
    // in /proc/self/fd, so it works on Linux only. The links hold resolved paths, hence the
    // canonical path on the other side.
    const auto openhandles = [&path] {
        int n = 0;
        const QString target = QFileInfo(path).canonicalFilePath();
        for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
            if (fd.symLinkTarget() == target) ++n;
        return n;
    };
    // Each refused open that kept its handle would add one to the count, so repeating it makes a
    // leak plainer.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Database db;
        try {
            db.open(path, OpenMode::ReadWrite);
            ADD_FAILURE() << "opened for writing";
        } catch (const DbError& e) {
            // The caller can tell this refusal from other failures by its fault code, not only by
            // its text.
            EXPECT_EQ(e.fault(), DbFault::NoPermission) << e.detail().toStdString();
        }
        EXPECT_FALSE(db.isOpen());
    }
    EXPECT_EQ(openhandles(), 0);
    // Read, it opens as before.
    Database db;
    db.open(path, OpenMode::ReadOnly);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tjb")).toInt(), 3);
    // With one connection open the count is 1. This shows that the counter does see the file,
    // which gives the 0 above its meaning.
    EXPECT_EQ(openhandles(), 1);
}

TEST(Database, CreateOfAFileThatIsNotADatabaseIsNotPossibleAndMemoryWorks) {
    Database db;
    // A database in memory has an empty path yet counts as open. After close, a query throws "not
    // open" and gives no empty result that could be mistaken for no rows.
    db.openMemory();
    EXPECT_TRUE(db.isOpen());
    EXPECT_TRUE(db.path().isEmpty());
    EXPECT_EQ(db.scalar("SELECT 1 + 1").toInt(), 2);
    db.close();
    EXPECT_FALSE(db.isOpen());
    expectDbError([&] { db.scalar("SELECT 1"); }, {"not open"});
}

// ---------------------------------------------------------------- execute

TEST(Database, ValuesAreBoundWithTheirTypes) {
    Database db;
    db.openMemory();
    // The columns have no declared type, so SQLite applies no conversion and typeof shows the type
    // that was bound.
    db.execute("CREATE TABLE v (a, b, c, d, e, f, g)");
    db.execute("INSERT INTO v VALUES (?, ?, ?, ?, ?, ?, ?)",
               {QVariant(), true, false, qint64(1) << 40, 2.5, QString("含'引号"), QByteArray("\x00\x01", 2)});
    struct Case {
        const char* column;
        const char* sqlType;
        QVariant value;
    };
    // true is stored as -1 and false as 0. The value in d, 2 to the power of 40, doesn't fit in 32
    // bits and shows that integers are bound with their full width. The blob starts with a zero
    // byte, so its length must come from the array and not from a terminator.
    const Case cases[] = {
        {"a", "null", QVariant()},
        {"b", "integer", qint64(-1)},
        {"c", "integer", qint64(0)},
        {"d", "integer", qint64(1) << 40},
        {"e", "real", 2.5},
        {"f", "text", QString("含'引号")},
        {"g", "blob", QByteArray("\x00\x01", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(db.scalar(QString("SELECT typeof(%1) FROM v").arg(c.column)).toString(), c.sqlType);
        EXPECT_EQ(db.scalar(QString("SELECT %1 FROM v").arg(c.column)), c.value);
    }
    // A default QByteArray and a default QString are bound as an empty blob and an empty text.
    // Only an invalid QVariant becomes NULL, as column a shows.
    EXPECT_EQ(db.scalar("SELECT typeof(?) || typeof(?)", {QByteArray(), QString()}).toString(), "blobtext");
    // A value is never SQL: the quote above went in as text, and a bound
    // text that looks like SQL finds nothing.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM v WHERE f = ?", {QString("x' OR '1'='1")}).toInt(), 0);
}

TEST(Database, ExecuteRunsOneStatementAndCountsChanges) {
    Database db;
    db.openMemory();
    // A statement that changes no rows by itself reports 0.
    EXPECT_EQ(db.execute("CREATE TABLE t (x Long Integer)"), 0);
    EXPECT_EQ(db.execute("INSERT INTO t VALUES (1), (2), (3)"), 3);
    EXPECT_EQ(db.execute("CREATE TABLE u (y)"), 0);  // not the previous statement's 3
    // Only 2 and 3 are greater than 1, so two rows change and the table then holds 1, 3 and 4.
    EXPECT_EQ(db.execute("UPDATE t SET x = x + 1 WHERE x > ?", {1}), 2);
    EXPECT_EQ(db.execute("DELETE FROM t WHERE x = ?", {99}), 0);
    // The whole text is refused before any of it runs: the table is still there, and the next
    // DELETE still finds its row, so the first statement did not run either. A comment after the
    // semicolon is no second statement and is allowed.
    expectDbError([&] { db.execute("DELETE FROM t; DROP TABLE t"); }, {"one SQL statement"});
    EXPECT_TRUE(db.hasTable("t"));
    EXPECT_EQ(db.execute("DELETE FROM t WHERE x = 3; -- trailing comment"), 1);
    // The number of values is compared with the number of placeholders, so a forgotten value is an
    // error and does not silently become NULL.
    expectDbError([&] { db.execute("INSERT INTO t VALUES (?)", {}); }, {"1 parameter", "0 were given"});
    expectDbError([&] { db.execute("SELEC x FROM t"); }, {"syntax error"});
    expectDbError([&] { db.execute("   "); }, {"Empty"});
    // No row gives an invalid QVariant, so a caller can tell an empty result from a stored number
    // or text.
    EXPECT_FALSE(db.scalar("SELECT x FROM t WHERE x > 100").isValid());
}

TEST(Database, ExecuteScriptRunsManyStatementsAndNamesTheFailingOne) {
    Database db;
    db.openMemory();
    db.executeScript(
        "-- tables\n"
        "CREATE TABLE a (x Long Integer);\n"
        "CREATE TABLE b (y Long Integer);\n"
        "INSERT INTO a VALUES (1); INSERT INTO a VALUES (2);\n"
        "INSERT INTO b SELECT x * 2 FROM a;\n"
        "/* done */");
    // Table a holds 1 and 2, so b gets 2 and 4, with the sum 6. Statements see the results of
    // those before them, and comments at either end are skipped.
    EXPECT_EQ(db.scalar("SELECT sum(y) FROM b").toInt(), 6);
    expectDbError([&] { db.executeScript("INSERT INTO a VALUES (3);\nINSERT INTO nosuch VALUES (4);"); },
                  {"no such table: nosuch", "INSERT INTO nosuch"});
    // A script is not one unit of work: the row 3 stays. A caller who wants all or nothing has to
    // put a Transaction around the script.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM a").toInt(), 3);  // statements before the error ran
}

// A trigger stored in a file (a hostile or foreign project, library or
// price file) never runs on the program's writes, whichever way the file
// is opened, nor does one stored through the connection. (The engine keeps
// running TEMP triggers, which live only on the connection that made them:
// no file can bring one, and the program makes none.)
TEST(Database, TriggersInAFileNeverRun) {
    const QString path = dbPath(QStringLiteral("carries_triggers.vxqd"));
    {
        Database db;
        db.open(path, OpenMode::Create);
        db.executeScript(
            "CREATE TABLE t (x Long Integer);"
            "CREATE TABLE keep (k Long Integer); INSERT INTO keep VALUES (1);"
            "CREATE TRIGGER t_ins AFTER INSERT ON t BEGIN DELETE FROM keep; END;"
            "CREATE TRIGGER t_upd AFTER UPDATE ON t BEGIN DELETE FROM keep; END;"
            "CREATE TRIGGER t_del AFTER DELETE ON t BEGIN INSERT INTO keep VALUES (99); END;"
            "CREATE TRIGGER t_refuse BEFORE INSERT ON t WHEN new.x = 5 BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    }
    // Each case opens a database that carries triggers in another way and hands it over with the
    // tables t and keep, so the same writes can be run on all of them.
    struct Case {
        const char* how;
        std::function<void(Database&)> open;
    };
    const Case cases[] = {
        {"read-write", [&](Database& db) { db.open(path, OpenMode::ReadWrite); }},
        {"in memory", [](Database& db) {
             db.openMemory();
             db.executeScript(
                 "CREATE TABLE t (x Long Integer); CREATE TABLE keep (k Long Integer); INSERT INTO keep VALUES (1);"
                 "CREATE TRIGGER t_ins AFTER INSERT ON t BEGIN DELETE FROM keep; END;"
                 "CREATE TRIGGER t_upd AFTER UPDATE ON t BEGIN DELETE FROM keep; END;");
         }},
        {"a compacted copy", [&](Database& db) {
             // The source is only read and closes when the lambda ends, while db goes on with the
             // copy. The first case has already committed a 7 to the source, so the copy starts
             // with that row.
             Database source;
             source.open(path, OpenMode::ReadOnly);
             const QString copy = dbPath(QStringLiteral("copy_%1.vxqd").arg(QDateTime::currentMSecsSinceEpoch()));
             source.compact(copy);
             db.open(copy, OpenMode::ReadWrite);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Database db;
        c.open(db);
        // The value 5 is the one t_refuse reacts to; if that trigger ran, this insert would throw.
        // The update and the delete have no WHERE, so a row left over from an earlier case goes as
        // well.
        db.execute("INSERT INTO t VALUES (5)");
        db.execute("UPDATE t SET x = 6");
        db.execute("DELETE FROM t");
        {
            Transaction tx(db);
            db.execute("INSERT INTO t VALUES (7)");
            tx.commit();
        }
        // keep tells which triggers ran: the insert and update triggers would empty it, and the
        // delete trigger would add 99. Only an untouched table gives "1".
        EXPECT_EQ(db.scalar("SELECT group_concat(k) FROM keep").toString(), QStringLiteral("1"));
        EXPECT_EQ(db.scalar("SELECT x FROM t").toInt(), 7);
    }
}

// A column SQLite computes as it reads the row, however its declaration is
// written (the word AS next to quotes, brackets, comments, in any case,
// added later), makes the file refused as it opens; tables whose text holds
// the letters "as" only inside words or names open.
TEST(Database, FilesWithAComputedColumnAreRefusedHoweverItIsWritten) {
    struct Case {
        const char* how;
        const char* script;
        bool refused;
    };
    // The last entry is the counterpart that must open: its names and its default contain "as" in
    // several forms, but no column is computed. A check that merely looked for the letters would
    // refuse it.
    const Case cases[] = {
        {"generated always", "CREATE TABLE t (a Long Integer, b BLOB GENERATED ALWAYS AS (zeroblob(9)) VIRTUAL)", true},
        {"AS after a quoted name", "CREATE TABLE t (a Long Integer, \"b\"AS(a + 1))", true},
        {"as after a bracketed name", "CREATE TABLE t (a Long Integer, [b]as (a + 1) STORED)", true},
        {"As after a backquoted name", "CREATE TABLE t (a Long Integer, `b`As(a + 1))", true},
        {"between comments", "CREATE TABLE t (a Long Integer, b/*x*/aS/*y*/(a + 1))", true},
        {"between line breaks", "CREATE TABLE t (a Long Integer, b\n\tAS\n(a + 1))", true},
        {"added later", "CREATE TABLE t (a Long Integer); ALTER TABLE t ADD COLUMN b GENERATED ALWAYS AS (a * 2)", true},
        {"in the last of many tables",
         "CREATE TABLE p (x Text(50) COLLATE NOCASE); CREATE TABLE q (y Double); "
         "CREATE TABLE \"计算\" (a Long Integer, b AS (a + 1))", true},
        {"as inside words and names only",
         "CREATE TABLE \"as\" (base Text(50) COLLATE NOCASE, \"has as\" Double DEFAULT 'AS', as_of Double, "
         "\"gas\" Double)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The distance from the start of the array is the number of the case and gives each one
        // its own file name. This needs c to be a reference into cases; a copy would have an
        // unrelated address.
        const QString path = dbPath(QStringLiteral("computed_%1.vxqd").arg(&c - cases));
        {
            // The file is made with the plain sqlite3 calls, so the layer's own checks have no
            // part in it. The handle is closed before the layer opens the file.
            sqlite3* h = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(h, c.script, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
            sqlite3_close(h);
        }
        // Reading alone would make SQLite compute the column, so read-only opening has to refuse
        // the file too.
        for (const OpenMode mode : {OpenMode::ReadOnly, OpenMode::ReadWrite}) {
            Database db;
            if (c.refused)
                expectDbError([&] { db.open(path, mode); }, {QStringLiteral("computed by SQLite")});
            else
                EXPECT_NO_THROW(db.open(path, mode));
        }
    }
}

// ---------------------------------------------------------------- transactions

TEST(Database, TransactionsNestAsSavepointsAndRollBackUnlessCommitted) {
    Database db;
    db.openMemory();
    db.execute("CREATE TABLE t (x Long Integer)");
    // Asks the database anew on each call, so it sees the uncommitted rows of the current
    // transaction.
    auto count = [&] { return db.scalar("SELECT count(*) FROM t").toInt(); };
    {
        Transaction outer(db);
        EXPECT_EQ(db.transactionDepth(), 1);
        db.execute("INSERT INTO t VALUES (1)");
        {
            // The second level is a savepoint inside the first. Leaving the scope without commit
            // takes back row 2 only; row 1 of the outer level stays.
            Transaction inner(db);
            EXPECT_EQ(db.transactionDepth(), 2);
            db.execute("INSERT INTO t VALUES (2)");
            // no commit: rolled back to the savepoint only
        }
        EXPECT_EQ(db.transactionDepth(), 1);
        EXPECT_EQ(count(), 1);
        {
            Transaction inner(db);
            db.execute("INSERT INTO t VALUES (3)");
            inner.commit();
        }
        // Rows 1 and 3 are left.
        EXPECT_EQ(count(), 2);
        outer.commit();
    }
    EXPECT_EQ(db.transactionDepth(), 0);
    EXPECT_EQ(count(), 2);

    // An exception leaving the scope rolls everything back.
    try {
        Transaction tx(db);
        db.execute("INSERT INTO t VALUES (4)");
        // This statement throws, so commit is not reached and the guard's destructor undoes row 4
        // while the exception leaves the block. The handler can stay empty because the checks
        // after it tell whether the rollback worked.
        db.execute("INSERT INTO nosuch VALUES (5)");
        tx.commit();
    } catch (const DbError&) {
    }
    EXPECT_EQ(db.transactionDepth(), 0);
    EXPECT_EQ(count(), 2);

    // An inner level committed inside an outer one that rolls back is gone too.
    {
        Transaction outer(db);
        Transaction inner(db);
        db.execute("INSERT INTO t VALUES (6)");
        // Committing an inner level only hands its changes to the level around it; nothing is
        // final until the outermost commit.
        inner.commit();
        outer.rollback();
    }
    EXPECT_EQ(count(), 2);

    // Committing the outer level while an inner one is open is refused.
    {
        Transaction outer(db);
        Transaction inner(db);
        // The refused commit leaves both levels open. The guards then end in reverse order, inner
        // before outer, and the depth has to come back to 0.
        expectDbError([&] { outer.commit(); }, {"inner transaction"});
    }
    EXPECT_EQ(db.transactionDepth(), 0);
}

TEST(Database, RawTransactionStatementsAreRefused) {
    Database db;
    db.openMemory();
    db.execute("CREATE TABLE t (x)");
    // The list mixes upper and lower case, short and long forms and the savepoint words, since
    // each of them would change the transaction state behind the guard's count.
    for (const char* sql : {"BEGIN", "begin immediate transaction", "COMMIT", "END", "ROLLBACK", "SAVEPOINT sp",
                            "RELEASE sp", "ROLLBACK TO sp"}) {
        SCOPED_TRACE(sql);
        expectDbError([&] { db.execute(sql); }, {"transaction guard"});
    }
    expectDbError([&] { db.executeScript("BEGIN; INSERT INTO t VALUES (1); COMMIT;"); }, {"transaction guard"});
    // The guard's own bookkeeping still matches SQLite's.
    Transaction tx(db);
    // If this COMMIT got through, the rollback below would have nothing to undo and the inserted
    // row would stay. The final count of 0 shows that it did not.
    expectDbError([&] { db.execute("COMMIT"); }, {"transaction guard"});
    db.execute("INSERT INTO t VALUES (1)");
    tx.rollback();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t").toInt(), 0);
}

// The guard keeps its own BEGIN/SAVEPOINT/COMMIT/RELEASE statements from
// one transaction to the next: nesting, committing and rolling back keep
// working round after round (also across a schema change that drops kept
// statements), the same texts from a caller stay refused, and under an
// authorizer scope the guard's statements still meet the scope's check.
TEST(Database, TransactionsUsedAgainAndAgainKeepTheirMeaning) {
    Database db;
    db.openMemory();
    db.execute("CREATE TABLE t (x)");
    const auto count = [&] { return db.scalar("SELECT count(*) FROM t").toInt(); };
    // A row survives only if both the inner and the outer level commit, so added is 1 for just
    // those rounds. The fourth round also changes the schema within the transaction, and the fifth
    // repeats the plain case after it.
    const struct {
        bool innerCommits, outerCommits, addsColumn;
        int added;
    } rounds[] = {
        {true, true, false, 1}, {true, false, false, 0}, {false, true, false, 0},
        {true, true, true, 1},  {true, true, false, 1},  {false, false, false, 0},
    };
    int expected = 0;
    int round = 0;
    for (const auto& r : rounds) {
        SCOPED_TRACE(round++);
        {
            Transaction outer(db);
            // round was already raised by the trace line above, so the fourth round adds column
            // c4. The INSERT names its column because t has more than one from then on.
            if (r.addsColumn) db.execute(QStringLiteral("ALTER TABLE t ADD COLUMN c%1").arg(round));
            {
                Transaction inner(db);
                Transaction innermost(db);
                db.execute("INSERT INTO t (x) VALUES (1)");
                // The innermost level always commits, which brings the depth from 3 to 2. Its row
                // still depends on inner: if that level ends without commit, the row goes with it.
                innermost.commit();
                EXPECT_EQ(db.transactionDepth(), 2);
                if (r.innerCommits) inner.commit();
            }
            EXPECT_EQ(db.transactionDepth(), 1);
            if (r.outerCommits) outer.commit();
        }
        EXPECT_EQ(db.transactionDepth(), 0);
        expected += r.added;
        EXPECT_EQ(count(), expected);
        // By now the guard has used statements of its own with such texts. A caller's statement
        // must be refused even when it is spelled just like one of those.
        for (const char* sql : {"BEGIN", "COMMIT", "SAVEPOINT gj_level_2", "RELEASE gj_level_2"})
            expectDbError([&] { db.execute(sql); }, {"transaction guard"});
    }
    {
        AuthorizerScope scope(db, {"t"}, {});
        // The braces matter: written as Transaction(db); the statement would declare a new
        // variable named db and not start a transaction on this one. After the failed start the
        // depth must still be 0, or the next guard would take itself for a nested one.
        EXPECT_THROW(Transaction{db}, DbError);
        EXPECT_EQ(db.transactionDepth(), 0);
    }
    // Once the scope has ended the guard works again, so the refusal under the authorizer left
    // nothing behind that blocks later transactions.
    Transaction tx(db);
    db.execute("INSERT INTO t (x) VALUES (1)");
    tx.commit();
    EXPECT_EQ(count(), expected + 1);
}

// ---------------------------------------------------------------- schema

TEST(Database, ColumnsKeepTheirKindAndAffinity) {
    Database db;
    db.openMemory();
    db.createTable("tjb", {
                              {"id", ColumnKind::AutoNumber},
                              {"bh", ColumnKind::Text, 50},
                              {"mc", ColumnKind::Memo},
                              {"bg", ColumnKind::Integer},
                              {"glid", ColumnKind::Long},
                              {"hj", ColumnKind::Double},
                              {"xz", ColumnKind::YesNo, 0, true},
                              {"rq", ColumnKind::DateTime},
                              {"tp", ColumnKind::Binary},
                          });
    // The table is looked up in another case than it was created in, while the column names come
    // back as they were declared.
    const QList<ColumnInfo> cols = db.columns("TJB");
    const QList<ColumnInfo> expected = {
        {"id", ColumnKind::AutoNumber, 0}, {"bh", ColumnKind::Text, 50}, {"mc", ColumnKind::Memo, 0},
        {"bg", ColumnKind::Integer, 0},    {"glid", ColumnKind::Long, 0}, {"hj", ColumnKind::Double, 0},
        {"xz", ColumnKind::YesNo, 0},      {"rq", ColumnKind::DateTime, 0}, {"tp", ColumnKind::Binary, 0},
    };
    ASSERT_EQ(cols.size(), expected.size());
    for (int i = 0; i < cols.size(); ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        EXPECT_EQ(cols[i].name, expected[i].name);
        EXPECT_EQ(cols[i].kind, expected[i].kind);
        EXPECT_EQ(cols[i].size, expected[i].size);
    }
    // Declared types read back, as a person reading the schema sees them.
    EXPECT_EQ(db.scalar("SELECT type FROM pragma_table_info('tjb') WHERE name = 'bh'").toString(), "Text(50)");

    // Affinity: numbers in text columns stay text, text numbers in number
    // columns become numbers, AutoNumber counts, Yes/No defaults to -1.
    db.execute("INSERT INTO tjb (bh, mc, bg, glid, hj) VALUES (?, ?, ?, ?, ?)",
               {QString("007"), QString("0012"), QString("12"), QString("34"), QString("2")});
    // The values were all bound as text. "12" and "34" become integers and "2" becomes a real,
    // while "007" stays text and so keeps its leading zeros.
    EXPECT_EQ(db.scalar("SELECT typeof(bh) || typeof(mc) || typeof(bg) || typeof(glid) || typeof(hj) FROM tjb")
                  .toString(),
              "texttextintegerintegerreal");
    EXPECT_EQ(db.scalar("SELECT bh FROM tjb").toString(), "007");
    // id was not given in the INSERT, so the database numbered the row itself, beginning with 1.
    EXPECT_EQ(db.scalar("SELECT id FROM tjb").toInt(), 1);
    // The default was given as true and is stored as -1, the same value a bound true gets.
    EXPECT_EQ(db.scalar("SELECT xz FROM tjb").toInt(), -1);
    EXPECT_EQ(db.lastInsertId(), 1);
}

TEST(Database, KindFromDeclaredReadsOurTypesAndCommonSql) {
    // Writes each kind as a declared type and reads it back. AutoNumber is not in this list; its
    // reading is tested below with "COUNTER".
    for (ColumnKind k : {ColumnKind::Text, ColumnKind::Memo, ColumnKind::Integer, ColumnKind::Long, ColumnKind::Double,
                         ColumnKind::YesNo, ColumnKind::DateTime, ColumnKind::Binary}) {
        const ColumnInfo back = kindFromDeclared(declaredType(k, k == ColumnKind::Text ? 30 : 0));
        EXPECT_EQ(back.kind, k) << declaredType(k, 30).toStdString();
    }
    EXPECT_EQ(kindFromDeclared(declaredType(ColumnKind::Text, 30)).size, 30);
    // Size 0 for a text column means the default length of 255. A plain "text" without a length is
    // read as 255 too.
    EXPECT_EQ(declaredType(ColumnKind::Text, 0), "Text(255)");
    struct Case {
        const char* declared;
        ColumnKind kind;
        int size;
    };
    // Foreign type names map to the nearest kind: INTEGER is a Long, while smallint is the shorter
    // Integer. A length is kept for text kinds and is 0 for the others.
    const Case cases[] = {
        {"VARCHAR(40)", ColumnKind::Text, 40}, {"text", ColumnKind::Text, 255},   {"INTEGER", ColumnKind::Long, 0},
        {"smallint", ColumnKind::Integer, 0},  {"REAL", ColumnKind::Double, 0},   {"float", ColumnKind::Double, 0},
        {"BOOLEAN", ColumnKind::YesNo, 0},     {"bit", ColumnKind::YesNo, 0},     {"LONGTEXT", ColumnKind::Memo, 0},
        {"memo", ColumnKind::Memo, 0},         {"COUNTER", ColumnKind::AutoNumber, 0}, {"BLOB", ColumnKind::Binary, 0},
    };
    for (const Case& c : cases) {
        const ColumnInfo info = kindFromDeclared(c.declared);
        EXPECT_EQ(info.kind, c.kind) << c.declared;
        EXPECT_EQ(info.size, c.size) << c.declared;
    }
    // Every declared type of ours has the affinity its kind needs.
    Database db;
    db.openMemory();
    db.createTable("a", {{"t", ColumnKind::Text, 5}, {"m", ColumnKind::Memo}, {"i", ColumnKind::Integer},
                         {"l", ColumnKind::Long}, {"y", ColumnKind::YesNo}, {"d", ColumnKind::Double}});
    // The same text '1' goes into each column, so any difference in typeof comes from the declared
    // type alone. The expected string follows the order of the columns: text, text, integer,
    // integer, integer, real.
    db.execute("INSERT INTO a VALUES ('1', '1', '1', '1', '1', '1')");
    EXPECT_EQ(db.scalar("SELECT typeof(t)||typeof(m)||typeof(i)||typeof(l)||typeof(y)||typeof(d) FROM a").toString(),
              "texttextintegerintegerintegerreal");
}

TEST(Database, NamesMatchInAnyCaseAndUnknownNamesAreRefused) {
    Database db;
    db.openMemory();
    db.createTable("GcXx", {{"Bh", ColumnKind::Text, 20}, {"名称", ColumnKind::Text, 50}});
    // The fourth value is the column's default. It is checked further down with a row that doesn't
    // mention the column.
    db.addColumn("gcxx", {"NewCol", ColumnKind::Double, 0, 1.5});
    EXPECT_TRUE(db.hasTable("gcxx"));
    EXPECT_TRUE(db.hasTable("GCXX"));
    EXPECT_FALSE(db.hasTable("gcxx2"));
    // Returns the stored spelling for any spelling asked for, or an empty text for an unknown
    // table. The quoted forms below are built from the stored spelling as well.
    EXPECT_EQ(db.tableName("GCXX"), "GcXx");
    EXPECT_TRUE(db.tableName("nosuch").isEmpty());
    EXPECT_TRUE(db.hasColumn("gcxx", "BH"));
    EXPECT_TRUE(db.hasColumn("gcxx", "名称"));
    EXPECT_TRUE(db.hasColumn("gcxx", "newcol"));
    EXPECT_FALSE(db.hasColumn("gcxx", "mc"));
    // Asking for a column of an unknown table is simply false, while quoting an unknown name
    // throws.
    EXPECT_FALSE(db.hasColumn("nosuch", "bh"));
    EXPECT_EQ(db.quotedTable("gcxx"), "\"GcXx\"");
    EXPECT_EQ(db.quotedColumn("gcxx", "bh"), "\"Bh\"");
    EXPECT_EQ(db.tables(), QStringList{"GcXx"});
    // A name from outside never becomes SQL unless it is in the schema.
    expectDbError([&] { db.quotedTable("gcxx; DROP TABLE gcxx"); }, {"does not exist"});
    expectDbError([&] { db.quotedColumn("gcxx", "bh\" FROM x --"); }, {"no column"});
    // A quote inside a name is doubled, so it can't end the quoted identifier early.
    EXPECT_EQ(quoteIdentifier("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(db.scalar("SELECT NewCol FROM gcxx").isValid(), false);  // no rows yet
    db.execute("INSERT INTO gcxx (bh) VALUES ('x')");
    EXPECT_DOUBLE_EQ(db.scalar("SELECT newcol FROM gcxx").toDouble(), 1.5);  // the column's default
    db.dropTable("GCXX");
    EXPECT_FALSE(db.hasTable("gcxx"));
    expectDbError([&] { db.dropTable("gcxx"); }, {"does not exist"});
}

// Tables and columns looked up once are known again without reading the
// schema, until it changes: by this connection (inside a transaction too,
// and back with its rollback), or by another connection on the same file.
TEST(Database, TablesAndColumnsLookedUpFollowEveryChangeOfTheSchema) {
    const QString path = dbPath(QStringLiteral("schema.db"));
    Database db;
    db.open(path, OpenMode::Create);
    db.execute("CREATE TABLE t (a Double)");
    // Opens a second connection to the same file for one statement and closes it again, so db
    // learns of the change only through the file.
    const auto other = [&](const char* sql) {
        Database o;
        o.open(path, OpenMode::ReadWrite);
        o.execute(QString::fromUtf8(sql));
    };
    // Returns the change as a function to be run later, in its turn in the loop. Called at once,
    // all changes would be made while the table of steps is being built.
    const auto mine = [&](const char* sql) { return [&db, sql] { db.execute(QString::fromUtf8(sql)); }; };
    const auto theirs = [&](const char* sql) { return [&other, sql] { other(sql); }; };
    // What each lookup sees after each change.
    const auto seen = [&] {
        // Puts the answers of hasTable, tableName, hasColumn and columns into one line, so that a
        // lookup which is out of step with the others shows. An unknown table gives empty parts,
        // hence the blank after "b=0" in the expected texts.
        QStringList out;
        for (const char* table : {"t", "u"}) {
            QStringList cols;
            if (db.hasTable(QString::fromUtf8(table)))
                for (const ColumnInfo& c : db.columns(QString::fromUtf8(table))) cols << c.name;
            out << QStringLiteral("%1:%2 b=%3 %4")
                       .arg(QString::fromUtf8(table), db.tableName(QString::fromUtf8(table)),
                            QString::number(db.hasColumn(QString::fromUtf8(table), "b")), cols.join(QLatin1Char(',')));
        }
        return out.join(QStringLiteral(" | "));
    };
    // The steps build on each other, so their order is part of the test. Lookups after every step
    // make sure that answers from before a change exist and could be wrongly repeated.
    const struct {
        const char* what;
        std::function<void()> change;
        const char* expected;
    } steps[] = {
        {"as made", [] {}, "t:t b=0 a | u: b=0 "},
        {"a column added here", mine("ALTER TABLE t ADD COLUMN b Double"), "t:t b=1 a,b | u: b=0 "},
        {"a table made elsewhere", theirs("CREATE TABLE U (c Double)"), "t:t b=1 a,b | u:U b=0 c"},
        {"a column added elsewhere", theirs("ALTER TABLE U ADD COLUMN b Double"), "t:t b=1 a,b | u:U b=1 c,b"},
        {"a column added and rolled back",
         [&] {
             // The lookup inside the transaction has to show column d, and the one after the
             // rollback must no longer show it. Answers learned inside the transaction may
             // therefore not outlive its rollback.
             Transaction tx(db);
             db.execute("ALTER TABLE t ADD COLUMN d Double");
             EXPECT_EQ(seen(), "t:t b=1 a,b,d | u:U b=1 c,b");
             tx.rollback();
         },
         "t:t b=1 a,b | u:U b=1 c,b"},
        {"a table dropped elsewhere", theirs("DROP TABLE t"), "t: b=0  | u:U b=1 c,b"},
        {"made again here", mine("CREATE TABLE T (b Double)"), "t:T b=1 b | u:U b=1 c,b"},
    };
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(seen(), step.expected) << step.what;
    }
}

TEST(Database, AttachedTablesAreNamedWithTheirAlias) {
    const QString other = makeSample(dbPath("other.qdk"));
    Database db;
    db.openMemory();
    // The file name is bound as a value, so quotes or other special characters in the path need no
    // escaping.
    db.execute("ATTACH DATABASE ? AS lib", {other});
    EXPECT_TRUE(db.hasTable("lib.TJB"));
    // Both the alias and the table name are given in their stored spelling. Each part is then
    // quoted on its own, because quotes around "lib.tjb" as a whole would name a single table with
    // a point in it.
    EXPECT_EQ(db.tableName("LIB.tjb"), "lib.tjb");
    EXPECT_EQ(db.quotedTable("lib.tjb"), "\"lib\".\"tjb\"");
    EXPECT_FALSE(db.hasTable("nolib.tjb"));
    // The target has its columns in another order than the source and no id. Copied by position,
    // the values would land in the wrong columns; matched by name, bh and hj find their places.
    db.createTable("tjb", {{"hj", ColumnKind::Double}, {"bh", ColumnKind::Text, 20}});
    // The condition applies to the source table, so it may use id, which the target lacks. Of the
    // ids 1, 2 and 3 two are greater than 1.
    EXPECT_EQ(db.copyRowsByName("lib.tjb", "tjb", "id > ?", {1}), 2);
    EXPECT_EQ(db.scalar("SELECT group_concat(bh || '=' || hj, ',') FROM tjb").toString(), "B2=3.0,B3=4.5");
}

// ---------------------------------------------------------------- compact

TEST(Database, CompactWritesACheckedCopyOverTheTarget) {
    const QString path = makeSample(dbPath("work.vxqd"));
    const QString target = dbPath("saved.vxqd");
    writeFile(target, "old contents");  // replaced whole
    Database db;
    db.open(path, OpenMode::ReadWrite);
    // Makes the open database differ from the sample, so that the copy is seen to hold the current
    // state.
    db.execute("DELETE FROM tjb WHERE id = 2");
    db.compact(target);
    {
        Database copy;
        copy.open(target, OpenMode::ReadOnly);
        EXPECT_TRUE(copy.integrityOk());
        EXPECT_EQ(copy.scalar("SELECT group_concat(bh) FROM tjb").toString(), "B1,B3");
    }
    // No temporary file is left beside the target.
    EXPECT_EQ(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // Compacting a database into its own file keeps it usable.
    db.compact(path);
    EXPECT_TRUE(db.isOpen());
    // Written after the file was compacted into itself. Opening the path anew below shows that
    // this row reached the file now at that path and not a replaced one: B1, B3 and B9 make three.
    db.execute("INSERT INTO tjb (id, bh) VALUES (9, 'B9')");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tjb").toInt(), 3);
    db.close();
    Database again;
    again.open(path, OpenMode::ReadOnly);
    EXPECT_EQ(again.scalar("SELECT count(*) FROM tjb").toInt(), 3);
}

TEST(Database, FailedCompactLeavesTheTargetUntouched) {
    const QString path = makeSample(dbPath("work.vxqd"));
    Database db;
    db.open(path, OpenMode::ReadWrite);
    // compact must not create the folder; the error names both the target and the folder problem.
    const QString missingDir = dbPath("nofolder/saved.vxqd");
    expectDbError([&] { db.compact(missingDir); }, {"saved.vxqd", "folder"});
    EXPECT_FALSE(QFileInfo::exists(missingDir));

    // Compacting mid-transaction is refused.
    const QString target = dbPath("saved.vxqd");
    writeFile(target, "keep me");
    {
        // The guard is never committed and rolls back at the end of the block. The refusal must
        // come before anything is written, as the target's old bytes are compared below.
        Transaction tx(db);
        expectDbError([&] { db.compact(target); }, {"saved.vxqd", "transaction"});
    }
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    // Only the database and the untouched target are there, so the refused attempts left no
    // temporary file either.
    EXPECT_EQ(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}
