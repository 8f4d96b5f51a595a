#include "sheet/row_details.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "sheet/sheet_services.h"

namespace gj::sheet {

RowCopier::RowCopier(db::Database& source, db::Database& target, const QString& table,
                     const QStringList& skip, const QStringList& overridden)
    : m_target(target) {
    const QString from = source.tableName(table);
    const QString to = target.tableName(table);
    if (from.isEmpty() || to.isEmpty()) return;
    QHash<QString, QString> sourcecols;
    for (const db::ColumnInfo& c : source.columns(from)) sourcecols.insert(c.name.toLower(), c.name);
    QSet<QString> skipped, given;
    for (const QString& c : skip) skipped.insert(c.toLower());
    for (const QString& c : overridden) given.insert(c.toLower());
    QStringList quoted, marks;
    for (const db::ColumnInfo& c : target.columns(to)) {
        const QString low = c.name.toLower();
        if (skipped.contains(low)) continue;
        const bool over = given.contains(low);
        if (!over && !sourcecols.contains(low)) continue;
        m_columns << low;
        m_read << (over ? QString() : sourcecols.value(low));
        quoted << db::quoteIdentifier(c.name);
        marks << QStringLiteral("?");
    }
    if (quoted.isEmpty()) return;
    m_insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(db::quoteIdentifier(to), quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

void RowCopier::insert(const db::Recordset& rs, const QVariantMap& overrides) {
    if (m_insert.isEmpty()) return;
    QVariantList values;
    for (int i = 0; i < m_columns.size(); ++i)
        values << (m_read[i].isEmpty() ? overrides.value(m_columns[i]) : rs.field(m_read[i]));
    m_target.execute(m_insert, values);
}

int copyrowsbyname(db::Database& source, db::Database& target, const QString& table, const QString& where,
                   const QVariantList& params, const QStringList& skip, const QVariantMap& overrides,
                   const QString& orderby) {
    QStringList given;
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) given << it.key();
    RowCopier copier(source, target, table, skip, given);
    if (!copier.valid()) return 0;
    QVariantMap lower;
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        lower.insert(it.key().toLower(), it.value());
    QString select = QStringLiteral("SELECT * FROM %1").arg(db::quoteIdentifier(source.tableName(table)));
    if (!where.isEmpty()) select += QStringLiteral(" WHERE ") + where;
    if (!orderby.isEmpty()) select += QStringLiteral(" ORDER BY ") + orderby;
    db::Recordset rs = source.query(select, params);
    int copied = 0;
    for (; !rs.eof(); rs.moveNext(), ++copied) copier.insert(rs, lower);
    return copied;
}

QString copyrowdetails(db::Database& source, db::Database& target, const QString& lb, qint64 oldid,
                       qint64 newid) {
    const QVariantMap newrow{{QStringLiteral("id"), newid}};
    const QStringList skip{QStringLiteral("stid")};
    const QString byid = QStringLiteral("id = ?");
    if (!lb.isEmpty() && kKindsWithDetails.contains(lb)) {
        for (const char* t : {"hlb", "hsb", "gcf", "gcl", "cjhlb"})
            copyrowsbyname(source, target, QString::fromLatin1(t), byid, {oldid}, skip, newrow,
                           QStringLiteral("rowid"));
        // The price-list rows of the copied resources that the project lacks.
        if (!source.hasTable(QStringLiteral("cjb")) || !target.hasTable(QStringLiteral("cjb"))) return {};
        db::Recordset codes = target.query(
            QStringLiteral("SELECT DISTINCT cjid FROM hlb WHERE id = ? AND cjid IS NOT NULL"), {newid});
        for (; !codes.eof(); codes.moveNext()) {
            const QString code = codes.text(QStringLiteral("cjid"));
            if (target.scalar(QStringLiteral("SELECT COUNT(*) FROM cjb WHERE cjid = ?"), {code}).toInt() > 0)
                continue;
            // One row per code, the first the source holds.
            copyrowsbyname(source, target, QStringLiteral("cjb"),
                           QStringLiteral("rowid = (SELECT min(rowid) FROM cjb WHERE cjid = ?)"), {code});
        }
    } else if (lb == QStringLiteral("清单")) {
        copyrowsbyname(source, target, QStringLiteral("tznr"), byid, {oldid}, skip, newrow,
                       QStringLiteral("rowid"));
    }
    return {};
}

}  // namespace gj::sheet
