#pragma once
// Pieces shared by the database layer's own files: the open connection, a
// prepared-statement wrapper that binds QVariant values, and the error text.
#include "platform/db/database.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>
#include <sqlite3.h>

namespace gj::db::detail {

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
};

// "<sqlite message> (file <path>)" for the connection's last error.
QString errorText(const Connection& c, const QString& what = {});
[[noreturn]] void fail(const Connection& c, const QString& what = {});
[[noreturn]] void failText(const Connection& c, const QString& text);

class Statement {
public:
    // Prepares exactly one statement; more than one (or none) is an error.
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
    int columnCount() const;
    QString columnName(int i) const;
    QString declaredType(int i) const;
    QVariant value(int i) const;
    QString sqlText() const;
    sqlite3_stmt* handle() const { return m_stmt; }

private:
    Connection& m_c;
    sqlite3_stmt* m_stmt = nullptr;
    // Per column: 1 when declared Yes/No (read back as -1/0); filled lazily.
    mutable std::vector<signed char> m_yesNo;
};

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
    if (!d || !d->conn || !d->conn->db) throw DbError(QStringLiteral("The database is not open."));
    return *d->conn;
}

// A table or view found in the schema (any case), with its stored spelling.
struct TableRef {
    QString schema;  // "main" or an attached database
    QString name;
    bool isView = false;
    QString qualified() const;  // quoted, schema-qualified unless main
};
// Looks a name up: first in main, then "alias.table" in an attached database.
bool resolveTable(Connection& c, const QString& name, TableRef* out);
TableRef requireTable(Connection& c, const QString& name);

struct ColumnDetail {
    ColumnInfo info;
    QString declared;
    QString defaultSql;  // the column's DEFAULT expression; empty when none
    bool primaryKey = false;
};
QList<ColumnDetail> tableColumns(Connection& c, const TableRef& t);

}  // namespace gj::db::detail
