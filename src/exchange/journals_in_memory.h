#pragma once
// Statement journals kept in memory while an import writes its rows into
// the project in one long transaction.
#include <QString>
#include <optional>

#include "platform/db/database.h"

namespace gj::exchange {

// Each row an import writes goes in through the row engine, whose steps
// open and release savepoints of their own: SQLite keeps the pages a
// savepoint changes in a statement journal, on disk once it outgrows
// 64 KB, so thousands of rows would write each touched page to a
// temporary file again and again. For the import the journal is kept in
// memory; the setting is put back after. Outside a transaction only (SQLite
// refuses it inside one: the import then runs with the journal on disk).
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
