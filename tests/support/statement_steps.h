#pragma once
// The work SQLite does on one connection while this object lives: the
// virtual machine's steps of every statement run there (the rows each one
// reads and writes, as well as the statements). A test of how work grows
// with the rows counts these, never a time.
#include <sqlite3.h>

#include <QtGlobal>

#include "platform/db/database.h"

namespace gj::test {

class StatementSteps {
public:
    explicit StatementSteps(db::Database& d) : m_handle(d.handle()) {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_PROFILE, &StatementSteps::ended, this);
    }
    ~StatementSteps() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    StatementSteps(const StatementSteps&) = delete;
    StatementSteps& operator=(const StatementSteps&) = delete;

    qint64 steps() const { return m_steps; }

private:
    // A statement that ends gives its steps since it last ended.
    static int ended(unsigned, void* self, void* statement, void*) {
        static_cast<StatementSteps*>(self)->m_steps +=
            sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 1);
        return 0;
    }
    sqlite3* m_handle;
    qint64 m_steps = 0;
};

}  // namespace gj::test
