#pragma once
// Pieces shared by the database layer's own files: the open connection, its
// cache of prepared statements, a prepared-statement wrapper that binds
// QVariant values, and the error text.
#include "platform/db/database.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>
#include <sqlite3.h>

namespace gj::db::detail {

// What a prepared statement's columns are, read from it once and kept with
// it in the cache: which are Yes/No and their names. SQLite prepares a
// statement anew (when the schema changed under it) only as it steps, and
// counts each time; each part holds for the count it was read at.
struct StatementShape {
    int yesNoAt = -1;  // the statement's re-prepare count when yesNo was read; -1: not read
    std::vector<signed char> yesNo;  // per column: 1 when declared Yes/No
    int namesAt = -1;  // the same for names
    QStringList names;
    QHash<QString, int> index;  // names' index (nameIndex), made with them when asked for; empty: not made
    // The UTF-8 bytes of each text parameter, bound without a copy
    // (SQLITE_STATIC), and one more to convert the next text into: kept
    // with the statement, their memory serves every later use of it. A
    // text stays here until its parameter is bound anew or the bindings
    // are cleared (which the statement does before it is kept or
    // finalized).
    // (Vectors, not strings: a short string keeps its bytes inside itself,
    // and would carry them away from where SQLite reads them when swapped.)
    std::vector<std::vector<char>> texts;
    std::vector<char> spare;
};

// Lower-cased column name -> position; a repeated name (joins may give two
// "id") finds the first.
QHash<QString, int> nameIndex(const QStringList& names);

// Prepared statements of one connection kept for reuse, by SQL text. A
// statement is taken out while it runs and given back reset, so the same
// text in use twice at once (a nested call) gets a second statement. The
// least recently given back go first when more than `capacity` are idle.
class StatementCache {
public:
    static constexpr int kCapacity = 160;
    StatementCache() = default;
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // An idle statement prepared from exactly this text under schema
    // `generation`; nullptr when none. Statements of an older generation
    // are dropped: a kept statement reads the schema again only when it
    // steps, so its columns would tell the old schema until then.
    // *shape gets what was kept of its columns, *place where the text's
    // statements are kept (null when none is): giving the statement back
    // there needs no second look-up of the text.
    struct Slot;
    sqlite3_stmt* take(const QString& sql, quint64 generation, StatementShape* shape,
                       std::shared_ptr<Slot>* place);
    // Keeps a statement (reset, bindings cleared) and what is known of its
    // columns for the next take, in `place` while that still holds the
    // text's statements; one prepared under an older generation is
    // finalized instead.
    void give(const QString& sql, sqlite3_stmt* stmt, quint64 generation, StatementShape&& shape,
              const std::shared_ptr<Slot>& place);
    // The transaction guard's own statement that opens (BEGIN, SAVEPOINT)
    // or ends (COMMIT, RELEASE) `level`, null until prepared; kept apart
    // from the texts callers run, so that none of theirs can take one
    // prepared past the authorizer's refusal.
    sqlite3_stmt*& guardStatement(int level, bool ending);
    // Finalizes every idle statement (before the connection closes).
    void clear();
    int idleCount() const { return m_idle; }

private:
    struct Kept {
        sqlite3_stmt* stmt = nullptr;
        StatementShape shape;
    };
public:
    struct Slot {
        std::vector<Kept> statements;
        quint64 lastGiven = 0;
        bool held = true;  // false once taken out of m_slots
    };

private:
    QHash<QString, std::shared_ptr<Slot>> m_slots;
    std::vector<sqlite3_stmt*> m_guard;  // two per level: opening, ending
    quint64 m_clock = 0;
    quint64 m_generation = 0;
    int m_idle = 0;
};

// A table or view found in the schema (any case), with its stored spelling.
struct TableRef {
    QString schema;  // "main" or an attached database
    QString name;
    bool isView = false;
    QString qualified() const;  // quoted, schema-qualified unless main
};
struct ColumnDetail {
    ColumnInfo info;
    QString declared;
    QString defaultSql;  // the column's DEFAULT expression; empty when none
    bool primaryKey = false;
};

// One open SQLite connection. Recordsets keep a weak reference, so a
// recordset outliving its database reports "closed" instead of crashing.
struct Connection {
    sqlite3* db = nullptr;
    QString path;  // empty for in-memory databases
    OpenMode mode = OpenMode::ReadWrite;
    bool readOnly = false;
    int depth = 0;             // open Transaction levels
    bool internalTxn = false;  // set while the guard itself issues BEGIN/SAVEPOINT...
    bool deniedTxn = false;    // the authorizer refused a transaction statement
    // Open AuthorizerScopes. A statement prepared while one is open passed
    // that scope's check: it is kept for reuse under a scope that allows
    // exactly the same (scopeKey), never outside one or under another, so
    // a stricter check is never skipped.
    int authorizerScopes = 0;
    QString scopeKey;  // what the innermost open scope allows
    // The innermost open AuthorizerScope and its check: the program's
    // authorizer hands every decision to it while one is open. The
    // connection's authorizer is set once; setting it again would make
    // SQLite prepare every kept statement anew at its next step.
    void* scope = nullptr;
    int (*scopecheck)(void*, int, const char*, const char*, const char*, const char*) = nullptr;
    // Counts statements that change the schema (tables, indexes, views,
    // triggers, attached databases), as the authorizer sees them prepared.
    quint64 schemaGeneration = 0;
    StatementCache cache;
    // The tables of main looked up by name (found or not) and their
    // columns, as read while main's schema cookie and schemaGeneration
    // stood at these values: a project's cells are stored one by one, each
    // looking its table and column up again.
    struct SchemaCache {
        qint64 cookie = -1;
        quint64 generation = 0;
        QHash<QString, std::optional<TableRef>> tables;  // by the name asked for
        QHash<QString, QList<ColumnDetail>> columns;     // by the stored name
    } schema;
};

// "<sqlite message> (file <path>)" for the connection's last error.
QString errorText(const Connection& c, const QString& what = {});
// The fault an engine result code stands for (with the system's error number
// for files that cannot be opened or written, and the engine's text for a
// missing table or column, whose name goes to *name).
DbFault classify(int code, int sysErrno, const QString& engineText, QString* name);
// Throws the connection's last error, its fault told apart by the engine's
// result code (and, for a file that cannot be opened or written, the
// system's).
[[noreturn]] void fail(const Connection& c, const QString& what = {});
// Throws a failure the database layer words itself.
[[noreturn]] void failText(const Connection& c, const QString& text);
[[noreturn]] void failFault(const Connection& c, DbFault fault, const QString& text, const QString& name = {});

class Statement {
public:
    // Prepares exactly one statement; more than one (or none) is an error.
    // The statement comes from the connection's cache when one is idle
    // there, and goes back to it at the end.
    Statement(Connection& c, const QString& sql);
    // Prepares the first statement of utf8 starting at *offset and advances
    // *offset past it; isNull() when only blanks and comments were left.
    Statement(Connection& c, const QByteArray& utf8, int* offset);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isNull() const { return m_stmt == nullptr; }
    void bindAll(const QVariantList& params);
    void bind(int index1, const QVariant& value);
    // true: a row is ready; false: done. Errors throw.
    bool step();
    // Runs the statement to its end; the rows it changed, 0 for a statement
    // that changes nothing (DDL, a SELECT).
    int run();
    // Back to the start, bindings kept.
    void reset();
    // 1 when column i is declared Yes/No (read back as -1/0). Inline: a
    // reader of many rows asks it for every number it reads.
    bool isYesNo(int i) const {
        if (!m_yesNoRead) readYesNo();
        return m_shape.yesNo[size_t(i)] != 0;
    }
    int columnCount() const;
    QString columnName(int i) const;
    // Every column's name, as columnName gives it.
    const QStringList& columnNames() const;
    // Their index by lower-cased name (detail::nameIndex), kept with them.
    const QHash<QString, int>& columnIndex() const;
    // Whether the statement was kept from an earlier use of its text.
    bool reused() const { return m_reused; }
    QString declaredType(int i) const;
    QVariant value(int i) const;
    QString sqlText() const;
    sqlite3_stmt* handle() const { return m_stmt; }

private:
    Connection& m_c;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_cacheKey;  // the SQL text (and scope) it goes back to the cache under
    std::shared_ptr<StatementCache::Slot> m_place;  // where it was kept, when it was
    quint64 m_generation = 0;  // the schema generation it was prepared under
    bool m_reused = false;
    // Which columns are Yes/No (read back as -1/0), checked once in the
    // statement's life at its first use: the kept answer when the statement
    // was not prepared anew since it was read, else read again.
    void readYesNo() const;
    mutable bool m_yesNoRead = false;
    mutable StatementShape m_shape;
    // Binds text as its UTF-8 bytes, kept in m_shape.texts.
    int bindtext(int index1, QStringView text);
};

// The UTF-8 bytes QString::toUtf8 makes of `text`, written into `out`
// (its memory reused): a surrogate that is not half of a pair becomes '?'.
void utf8of(QStringView text, std::vector<char>& out);

// Whether a declared column type reads as Yes/No (as kindFromDeclared
// finds it), without building strings for the common ASCII types.
bool declaredYesNo(const char* declared);

// Marks the connection as running the guard's own transaction statements.
class InternalTxnScope {
public:
    explicit InternalTxnScope(Connection& c) : m_c(c) { m_c.internalTxn = true; }
    ~InternalTxnScope() { m_c.internalTxn = false; }

private:
    Connection& m_c;
};

// The authorizer every connection runs with (userData: its Connection):
// transaction statements only from the guard. AuthorizerScope puts it back.
int programAuthorizer(void* userData, int action, const char* a1, const char* a2, const char* a3, const char* a4);

// Registers the program's SQL functions (len, format, round, iif, nz, ...)
// and the LIKE matcher on a new connection.
void registerFunctions(sqlite3* db);

// LIKE with '%', '_', an escape character and [..] classes ("[!..]" negated,
// "a-z" ranges), compared without case. Used by the like() override and
// exposed for tests.
bool likeMatch(const QString& pattern, const QString& text, QChar escape);

}  // namespace gj::db::detail

namespace gj::db {

struct Database::Impl {
    std::shared_ptr<detail::Connection> conn;
};

}  // namespace gj::db

namespace gj::db::detail {

// The open connection behind a Database (or Recordset) implementation
// pointer; throws when closed.
template <class P>
Connection& need(const P& d) {
    if (!d || !d->conn || !d->conn->db) throw DbError(DbFault::Other, {}, QStringLiteral("The database is not open."));
    return *d->conn;
}

// Looks a name up: first in main, then "alias.table" in an attached database.
bool resolveTable(Connection& c, const QString& name, TableRef* out);
TableRef requireTable(Connection& c, const QString& name);

QList<ColumnDetail> tableColumns(Connection& c, const TableRef& t);

}  // namespace gj::db::detail
