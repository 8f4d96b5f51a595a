#pragma once
// A bound on the statements a database runs while a StatementLimit lives:
// a statement still running after `limit`, or once `stop` answers true (a
// user pressing 取消), ends with SQLITE_INTERRUPT, a DbError to its caller.
// For statements whose cost outside text decides (a query typed by the
// user over data from another file): a join of large tables or a pile of
// nested functions otherwise runs until the program is killed.
//
// SQLite asks about every thousand steps of its machine, a few times a
// millisecond, so the bound holds within milliseconds; stop() is asked as
// often, and should be cheap (processing the window's events now and then).
#include <chrono>
#include <functional>

#include "platform/common/clock.h"
#include "platform/db/database.h"

namespace gj::db {

class StatementLimit {
public:
    // The time is `clock`'s (a test's stepped clock instead of the system's).
    StatementLimit(Database& db, std::chrono::milliseconds limit, std::function<bool()> stop = {},
                   const common::Clock& clock = common::systemclock());
    ~StatementLimit();
    StatementLimit(const StatementLimit&) = delete;
    StatementLimit& operator=(const StatementLimit&) = delete;

    // Why a statement was ended, once it was.
    bool timedout() const { return m_timedout; }
    bool stopped() const { return m_stopped; }

private:
    static int check(void* self);
    Database& m_db;
    std::chrono::milliseconds m_limit;
    std::function<bool()> m_stop;
    const common::Clock& m_clock;
    long long m_start = 0;
    bool m_timedout = false;
    bool m_stopped = false;
};

}  // namespace gj::db
