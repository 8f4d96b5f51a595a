#pragma once
// A stricter authorizer for statements built from text that travels with a
// project file (column expressions of the sheet layouts): while a scope is
// alive, statements prepared on the database may only select, read columns
// of the named tables and call the named SQL functions. Everything else
// (writes, other tables, pragmas, attach, transactions, unknown functions)
// makes the statement fail to prepare with "not authorized". The program's
// own authorizer is put back when the scope ends.
//
// Recordsets read their rows when they are opened, so a query run inside
// the scope is checked and read entirely under it.
//
// A scope may also let statements change columns of named tables (UPDATE
// only): statements shipped with the program's interface databases, whose
// values are bound. Inserting, deleting and every schema change stay refused.
#include <QSet>
#include <QString>
#include <QStringList>

#include "platform/db/database.h"

namespace gj::db {

class AuthorizerScope {
public:
    // tables and functions compare without case.
    AuthorizerScope(Database& db, const QStringList& tables, const QStringList& functions);
    // The same, letting UPDATE change the columns of `updatable` (which are
    // readable too).
    AuthorizerScope(Database& db, const QStringList& tables, const QStringList& functions,
                    const QStringList& updatable);
    ~AuthorizerScope();
    AuthorizerScope(const AuthorizerScope&) = delete;
    AuthorizerScope& operator=(const AuthorizerScope&) = delete;

    // Statements refused while the scope was alive, as "action object"
    // texts (for messages and tests).
    const QStringList& refused() const { return m_refused; }

private:
    static int check(void* self, int action, const char* a1, const char* a2, const char* a3, const char* a4);
    Database& m_db;
    QSet<QString> m_tables;
    QSet<QString> m_functions;
    QSet<QString> m_updatable;
    QStringList m_refused;
    AuthorizerScope* m_outer = nullptr;
    QString m_outerKey;
    QString key() const;
};

}  // namespace gj::db
