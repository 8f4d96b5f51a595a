#include "platform/db/write_ahead_log.h"

#include "platform/db/database.h"

namespace gj::db {

void usewriteaheadlog(Database& db) {
    if (!db.isOpen() || db.isReadOnly() || db.path().isEmpty() || db.transactionDepth() > 0) return;
    db.scalar(QStringLiteral("PRAGMA journal_mode = WAL"));
    // FULL: each commit syncs the log (NORMAL would sync only at a
    // checkpoint, and a power failure could lose the last edits).
    db.execute(QStringLiteral("PRAGMA synchronous = FULL"));
}

bool inwriteaheadlog(Database& db) {
    return db.isOpen() &&
           db.scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
}

bool checkpointlog(Database& db) {
    if (!inwriteaheadlog(db)) return true;
    if (db.transactionDepth() > 0) return false;
    // One row: busy, the log's frames, the frames written back.
    return db.scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).toInt() == 0;
}

}  // namespace gj::db
