#pragma once
// What a takeoff import sets up while its rows go into the project in one
// transaction, so that the work of each row does not grow with the rows
// before it.
#include <QString>
#include <optional>

#include "platform/db/database.h"

namespace gj::exchange {

// Temporary files in memory while the rows go in: each statement of the
// import's one long transaction keeps what it changes in a statement
// journal, which would otherwise be written out to a file as it grows.
class JournalsInMemory {
public:
    explicit JournalsInMemory(db::Database& d) : m_db(d) {
        try {
            m_before = d.scalar(QStringLiteral("PRAGMA temp_store")).toInt();
            if (m_before != 2) d.execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
        } catch (const db::DbError&) {
            m_before = 2;
        }
    }
    ~JournalsInMemory() {
        if (m_before == 2) return;
        try {
            m_db.execute(QStringLiteral("PRAGMA temp_store = ") + QString::number(m_before));
        } catch (const db::DbError&) {
        }
    }
    JournalsInMemory(const JournalsInMemory&) = delete;
    JournalsInMemory& operator=(const JournalsInMemory&) = delete;

private:
    db::Database& m_db;
    int m_before = 2;
};

}  // namespace gj::exchange
