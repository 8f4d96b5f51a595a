#include "platform/db/authorizer.h"

#include <sqlite3.h>

#include <array>

#include "platform/db/db_internal.h"

namespace gj::db {

namespace {
// What a scope made from two lists allows: the lists as given, their names
// in lower case and the scope's key.
struct Allowed {
    QStringList tables, functions;
    QSet<QString> tableset, functionset;
    QString key;
};
}  // namespace

AuthorizerScope::AuthorizerScope(Database& db, const QStringList& tables, const QStringList& functions)
    : m_db(db) {
    // A few lists come again and again (a sheet's reads, row after row):
    // the sets and key of the last ones are kept and shared, not made again.
    thread_local std::array<Allowed, 4> kept;
    thread_local size_t next = 0;
    const Allowed* known = nullptr;
    for (const Allowed& a : kept)
        if (!a.key.isEmpty() && a.tables == tables && a.functions == functions) known = &a;
    if (known) {
        m_tables = known->tableset;
        m_functions = known->functionset;
    } else {
        for (const QString& t : tables) m_tables.insert(t.toLower());
        for (const QString& f : functions) m_functions.insert(f.toLower());
        Allowed& a = kept[next];
        next = (next + 1) % kept.size();
        a = {tables, functions, m_tables, m_functions, key()};
        known = &a;
    }
    if (!db.handle()) return;
    detail::Connection& c = detail::need(db.d);
    ++c.authorizerScopes;
    // Nested scopes put the outer one back when they end.
    m_outer = static_cast<AuthorizerScope*>(c.scope);
    m_outerKey = c.scopeKey;
    c.scope = this;
    c.scopecheck = &AuthorizerScope::check;
    c.scopeKey = known->key;
}

// What the scope allows, the same text for every scope that allows the same.
QString AuthorizerScope::key() const {
    const auto sorted = [](const QSet<QString>& set) {
        QStringList l(set.begin(), set.end());
        l.sort();
        return l.join(QLatin1Char(','));
    };
    return sorted(m_tables) + QLatin1Char('|') + sorted(m_functions) + QLatin1Char('|') + sorted(m_updatable);
}

AuthorizerScope::AuthorizerScope(Database& db, const QStringList& tables, const QStringList& functions,
                                 const QStringList& updatable)
    : AuthorizerScope(db, tables + updatable, functions) {
    for (const QString& t : updatable) m_updatable.insert(t.toLower());
    if (m_db.handle()) detail::need(m_db.d).scopeKey = key();
}

AuthorizerScope::~AuthorizerScope() {
    if (!m_db.handle()) return;
    detail::Connection& c = detail::need(m_db.d);
    if (c.authorizerScopes > 0) --c.authorizerScopes;
    c.scope = m_outer;
    c.scopeKey = m_outerKey;
}

int AuthorizerScope::check(void* self, int action, const char* a1, const char* a2, const char*, const char*) {
    auto* s = static_cast<AuthorizerScope*>(self);
    auto name = [](const char* t) { return t ? QString::fromUtf8(t).toLower() : QString(); };
    switch (action) {
        case SQLITE_SELECT:
            return SQLITE_OK;
        case SQLITE_READ:
            if (s->m_tables.contains(name(a1))) return SQLITE_OK;
            s->m_refused << QStringLiteral("read %1.%2").arg(name(a1), name(a2));
            return SQLITE_DENY;
        case SQLITE_UPDATE:
            if (s->m_updatable.contains(name(a1)) && !name(a1).startsWith(QLatin1String("sqlite_"))) return SQLITE_OK;
            s->m_refused << QStringLiteral("update %1.%2").arg(name(a1), name(a2));
            return SQLITE_DENY;
        case SQLITE_FUNCTION:
            if (s->m_functions.contains(name(a2))) return SQLITE_OK;
            s->m_refused << QStringLiteral("function %1").arg(name(a2));
            return SQLITE_DENY;
        default:
            s->m_refused << QStringLiteral("action %1").arg(action);
            return SQLITE_DENY;
    }
}

}  // namespace gj::db
