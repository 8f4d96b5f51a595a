/*
 * Installs an SQLite progress handler on the connection for as long as the object lives; a
 * non-zero answer from it makes SQLite interrupt the running statement.
 */
#include "platform/db/statement_limit.h"

#include <sqlite3.h>

namespace gj::db {

namespace {
constexpr int kStepsBetweenChecks = 1000;
}

StatementLimit::StatementLimit(Database& db, std::chrono::milliseconds limit, std::function<bool()> stop,
                               const common::Clock& clock)
    : m_db(db), m_limit(limit), m_stop(std::move(stop)), m_clock(clock), m_start(clock.now()) {
    if (sqlite3* h = m_db.handle()) sqlite3_progress_handler(h, kStepsBetweenChecks, &StatementLimit::check, this);
}

StatementLimit::~StatementLimit() {
    if (sqlite3* h = m_db.handle()) sqlite3_progress_handler(h, 0, nullptr, nullptr);
}

int StatementLimit::check(void* self) {
    auto* l = static_cast<StatementLimit*>(self);
    // Neither flag is ever cleared, so later statements in the same lifetime are also ended at
    // their first check.
    if (l->m_clock.now() - l->m_start > l->m_limit.count()) l->m_timedout = true;
    if (!l->m_timedout && l->m_stop && l->m_stop()) l->m_stopped = true;
    return l->m_timedout || l->m_stopped ? 1 : 0;
}

}  // namespace gj::db
