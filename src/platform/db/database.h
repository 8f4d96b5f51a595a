#pragma once
// The program's database layer. Every database the program keeps (projects,
// libraries, price files, the region file) is an SQLite file; this layer gives
// it the behaviour the estimating code expects of its database engine:
//  - values are bound, never pasted into SQL text;
//  - tables and columns keep their declared kind (Text(n), Memo, Integer,
//    Long, Double, Yes/No, AutoNumber) in the declared type, so amounts get
//    REAL affinity and divide as reals;
//  - text columns compare without case (COLLATE NOCASE);
//  - Yes/No is stored as -1 / 0;
//  - NULL stays NULL: a read never turns NULL into 0 or "" unasked;
//  - nested transactions are savepoints owned by the database;
//  - triggers stored in a file never run (the program uses none);
//  - a prepared statement is kept per connection and reused by its SQL text
//    (statement_cache.cpp); query.h runs one in place, row by row, for code
//    that reads many rows or runs one statement many times.
//
// SQL functions on every connection (sql_functions.cpp): len, format(v, "0.00"),
// round(v, n) halves to even (replaces SQLite's), iif (SQLite's own), nz,
// val, mid, left, right, instr([start,] s, sub) without case, cstr, cdbl,
// isnull (-1/0), and a LIKE with [..] classes. NULL in gives NULL out (nz and
// isnull excepted); a bad argument (cdbl('abc'), mid(s, 0)) is an SQL error.
// LEFT, RIGHT and ISNULL are SQLite keywords: call them quoted,
// "left"(s, 2), "right"(s, 2), "isnull"(x).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

#include "platform/common/user_error.h"

struct sqlite3;

namespace gj::db {

// What is wrong when a database file fails, as the user is told it.
enum class DbFault {
    Other,          // a statement of the program failed for another reason
    Damaged,        // the file is no database, or it is damaged
    MissingTable,   // a table the program reads is not in the file
    MissingColumn,  // a column the program reads is not in its table
    DiskFull,       // the disk is full
    NoPermission,   // the file or its folder may not be written (or read)
    Busy,           // another program holds the file
    ReadWrite,      // the disk or the network failed under a read or a write
    Missing,        // the file does not exist
};

// A database failure. message() is the text to show the user: in Chinese,
// naming the file as the user knows it (shownname: the user's own file for
// a working copy) and saying what is wrong with it; detail() keeps the
// database engine's own words and the path it worked on.
class DbError : public common::UserError {
public:
    // A failure the program words itself: shown as it is, without detail.
    explicit DbError(const QString& message) : common::UserError(message) {}
    // A failure of the database file `file` (empty: a database in memory);
    // `name` is the table or column concerned, when one is.
    DbError(DbFault fault, const QString& file, const QString& detail, const QString& name = {});
    DbFault fault() const { return m_fault; }
    const QString& file() const { return m_file; }

private:
    DbFault m_fault = DbFault::Other;
    QString m_file;
};

// The user's words for a fault of the file shown as `shown` (empty: no
// file), with the table or column `name` where the fault has one.
QString faulttext(DbFault fault, const QString& shown, const QString& name = {});

// The name a database file is shown under in messages: its own path, or
// the user's file the program made it a working copy of. The project layer
// names a working copy when it takes it into use and forgets it when it
// lets it go.
void setshownname(const QString& path, const QString& shown);
void clearshownname(const QString& path);
QString shownname(const QString& path);

// Kinds of column the program's tables use.
enum class ColumnKind {
    Text,        // Text(n): short text, NOCASE
    Memo,        // long text, NOCASE
    Integer,     // 16-bit integer
    Long,        // 32-bit integer
    Double,      // REAL
    YesNo,       // -1 / 0
    AutoNumber,  // INTEGER PRIMARY KEY AUTOINCREMENT
    DateTime,    // ISO text
    Binary,      // BLOB
};

// Integer, Long, Double and Yes/No columns hold numbers.
inline bool isNumberKind(ColumnKind kind) {
    return kind == ColumnKind::Integer || kind == ColumnKind::Long || kind == ColumnKind::Double ||
           kind == ColumnKind::YesNo;
}

struct ColumnDef {
    QString name{};
    ColumnKind kind = ColumnKind::Text;
    int size = 0;           // Text(n): n; 0 means 255
    QVariant defaultValue{};  // null: no default
    bool notNull = false;
};

struct ColumnInfo {
    QString name{};  // as stored
    ColumnKind kind = ColumnKind::Text;
    int size = 0;
};

enum class OpenMode { Create, ReadOnly, ReadWrite };

class Recordset;
class Database;
class AuthorizerScope;
class Query;

// Scoped transaction. The outermost one is BEGIN/COMMIT, inner ones are
// savepoints. Rolled back in the destructor unless commit() ran.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();

private:
    Database* m_db;
    int m_level;
    bool m_done = false;
};

class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;

    // Opens (or creates) the file. Create makes a new file and fails when
    // one exists. Throws DbError naming the file when it cannot be opened
    // or is not a database.
    void open(const QString& path, OpenMode mode);
    // Opens `path` for writing where this user may write the file, else for
    // reading only (a library in a shared, read-only program folder): what
    // only reads it works, and a write is refused as a permission fault
    // (DbFault::NoPermission). Any other failure is thrown as open throws it.
    void openWritableOrReadOnly(const QString& path);
    // An in-memory database, for scratch work and tests.
    void openMemory();
    void close();
    bool isOpen() const;
    bool isReadOnly() const;
    QString path() const;

    // Runs one statement with bound parameters; returns the changed row count.
    int execute(const QString& sql, const QVariantList& params = {});
    // Runs several statements without parameters (scripts of the data build).
    void executeScript(const QString& sql);
    // First column of the first row; a null QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // A read-only recordset over a query.
    Recordset query(const QString& sql, const QVariantList& params = {});
    // An editable recordset over one table, optionally filtered and ordered:
    // where and orderBy are SQL written by the program, values bound.
    Recordset table(const QString& table, const QString& where = {},
                    const QVariantList& params = {}, const QString& orderBy = {});
    qint64 lastInsertId() const;

    // Schema.
    void createTable(const QString& name, const QList<ColumnDef>& columns);
    void addColumn(const QString& table, const ColumnDef& column);
    void dropTable(const QString& name);
    bool hasTable(const QString& name) const;
    bool hasColumn(const QString& table, const QString& column) const;
    // The stored spelling of a table name matched in any case; empty when absent.
    QString tableName(const QString& name) const;
    QStringList tables() const;
    // The views of the file. The program makes none; a view carrying the
    // name of a table the program reads stands for a damaged or foreign file.
    QStringList views() const;
    QList<ColumnInfo> columns(const QString& table) const;
    // Checks a table name exists and gives it quoted for SQL; throws otherwise.
    QString quotedTable(const QString& name) const;
    QString quotedColumn(const QString& table, const QString& column) const;

    // Copies rows between tables (of this or an attached database) by column
    // name: columns present in both are copied, the rest are left to defaults.
    int copyRowsByName(const QString& fromTable, const QString& toTable,
                       const QString& where = {}, const QVariantList& params = {});
    // INSERT ... SELECT by name: each column of the SELECT goes to the
    // target column of the same name (any case); a name the target lacks is
    // an error. Use instead of "INSERT INTO t SELECT ...", which SQLite fills
    // by position.
    int insertSelectByName(const QString& toTable, const QString& selectSql,
                           const QVariantList& params = {});

    // Writes a compacted copy of this database to target: VACUUM INTO a
    // temporary file beside it, checked, then renamed over the target.
    void compact(const QString& target);
    // VACUUM INTO exactly `target`, which must be missing or empty; what
    // has been committed goes in, as one consistent file. On a failure the
    // journal SQLite made beside the target is removed; the target itself
    // is the caller's.
    void vacuumInto(const QString& target);
    // PRAGMA integrity_check == "ok".
    bool integrityOk();

    // Open transaction levels (0 when none); see Transaction.
    int transactionDepth() const;

    sqlite3* handle() const;

private:
    friend class Transaction;
    friend class Recordset;
    friend class AuthorizerScope;  // authorizer.h
    friend class Query;            // query.h
    void begin(int level);
    void commitLevel(int level);
    void rollbackLevel(int level);
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The text a column of the given kind is declared with. Each keeps the kind
// readable and gives SQLite the right affinity:
//   Text(n) "Text(50)"  Memo "Memo Text"  (TEXT affinity, COLLATE NOCASE)
//   Integer "Short Integer"  Long "Long Integer"  YesNo "YesNo Integer" (INTEGER)
//   Double "Double" (REAL)  AutoNumber "INTEGER" PRIMARY KEY AUTOINCREMENT
//   DateTime "DateTime Text"  Binary "Binary Blob"
QString declaredType(ColumnKind kind, int size);
// The kind and size read back from a declared type; also reads the usual
// SQL spellings (VARCHAR(n), INTEGER, REAL, BOOLEAN, ...) of hand-written
// scripts. A plain "INTEGER" is Long; columns() reports the INTEGER PRIMARY
// KEY column as AutoNumber.
ColumnInfo kindFromDeclared(const QString& declared);
// Quotes an identifier for SQL.
QString quoteIdentifier(const QString& name);

// Pattern translation for LIKE. Jet patterns use * ? # [..]; ADO patterns
// use % _ [..]. Both become SQLite LIKE patterns with '\' as escape character,
// to be used as "x LIKE ? ESCAPE '\'". Every connection's LIKE (replacing
// SQLite's) compares without case and understands [abc], [a-z] and [!a-z]
// classes; Jet '#' becomes [0-9]; Jet "[]" (the empty string) is dropped; an unclosed '['
// is a literal. ADO "[^..]" is taken as "[!..]".
enum class PatternSyntax { Jet, Ado };
QString likePattern(const QString& pattern, PatternSyntax syntax);
// User text to be found anywhere / at the start: escaped and wrapped.
QString likeContains(const QString& userText);
QString likeStartsWith(const QString& userText);

}  // namespace gj::db
