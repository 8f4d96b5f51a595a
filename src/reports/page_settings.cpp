/*
 * Gives blank page settings their starting values and writes all twelve entries to table xtxx, one
 * row per entry, inside a single transaction.
 */
#include "reports/page_settings.h"

#include "platform/db/database.h"

namespace gj::reports {

void pagesettingdefaults(PageSettings& settings) {
    if (settings[6].isEmpty()) settings[6] = QStringLiteral("0");
    if (settings[7].isEmpty()) settings[7] = QStringLiteral("0");
    if (settings[9].isEmpty()) settings[9] = QStringLiteral("1");
}

bool storepagesettings(db::Database& db, const PageSettings& settings) {
    try {
        db::Transaction t(db);
        for (int i = 0; i < int(settings.size()); ++i) {
            // The key is built from the array index, so entry 6 is row 设置6; reordering the entries
            // would attach stored values to the wrong settings.
            const QString key = QStringLiteral("设置") + QString::number(i);
            const QString& value = settings[size_t(i)];
            const bool exists =
                db.scalar(QStringLiteral("SELECT count(*) FROM xtxx WHERE mc = ? COLLATE BINARY"), {key}).toLongLong() > 0;
            if (exists)
                db.execute(QStringLiteral("UPDATE xtxx SET nr = ? WHERE mc = ? COLLATE BINARY"), {value, key});
            else if (!value.isEmpty())
                db.execute(QStringLiteral("INSERT INTO xtxx (mc, nr) VALUES (?, ?)"), {key, value});
        }
        // Reached only when no statement threw, so a failure at entry 5 leaves entries 0 to 4
        // uncommitted too.
        t.commit();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

}  // namespace gj::reports
