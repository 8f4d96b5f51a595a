#include "sheet/sheet_snapshot.h"

#include <QHash>
#include <QSet>

#include "calc/load_services.h"
#include "calc/rollup.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/sheet_loader.h"
#include "sheet/sheet_services.h"

namespace gj::sheet {
namespace {

constexpr int kTopRow = 2;

int tabofsheet(int sheet) { return sheet == 1 ? 1 : sheet == 10 ? 2 : sheet == 19 ? 8 : -1; }

// The rows of one table that belong to the sheet: tjb by unit and sheet,
// a detail table by the ids of those rows.
QString rowsof(db::Database& d, const QString& table) {
    const QString ofsheet = QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND bg = ?");
    return table == QLatin1String("tjb")
               ? QStringLiteral("SELECT * FROM tjb WHERE glid = ? AND bg = ?")
               : QStringLiteral("SELECT * FROM %1 WHERE id IN (%2)").arg(d.quotedTable(table), ofsheet);
}

// Every row of one table that `sql` selects, with the table's columns.
SheetSnapshot::Table readtable(db::Database& d, const QString& name, const QString& sql,
                               const QVariantList& params) {
    SheetSnapshot::Table kept;
    kept.name = name;
    db::Recordset rs = d.query(sql, params);
    kept.columns = rs.fieldNames();
    for (; !rs.eof(); rs.moveNext()) {
        QVariantList row;
        row.reserve(rs.fieldCount());
        for (int c = 0; c < rs.fieldCount(); ++c) row << rs.field(c);
        kept.rows << row;
    }
    return kept;
}

// Rows of a kept table back into it, as they were.
void insertrows(db::Database& d, const SheetSnapshot::Table& t, const QList<QVariantList>& rows) {
    if (rows.isEmpty()) return;
    QStringList names, marks;
    for (const QString& c : t.columns) {
        names << d.quotedColumn(t.name, c);
        marks << QStringLiteral("?");
    }
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(d.quotedTable(t.name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    for (const QVariantList& row : rows) d.execute(sql, row);
}

// A resource code as the price list compares it: without the case of
// ASCII letters (SQLite's NOCASE, the collation of the text columns).
QString nocasekey(const QString& code) {
    QString key = code;
    for (QChar& c : key)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(char16_t(c.unicode() + 32));
    return key;
}

// The resource codes that the resource records `where` selects name, with
// the contents of the mixes and machines among them, level by level.
QStringList resourcecodes(db::Database& d, const QString& where, const QVariantList& params) {
    const QString seed = QStringLiteral("SELECT cjid FROM hlb") +
                         (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
    const QString sql =
        d.hasTable(QStringLiteral("cjphb"))
            ? QStringLiteral(
                  "WITH RECURSIVE r(c) AS (%1 UNION SELECT p.cjid FROM cjphb p JOIN r ON p.phid = r.c) "
                  "SELECT c FROM r WHERE c IS NOT NULL")
                  .arg(seed)
            : seed;
    QStringList out;
    for (db::Recordset rs = d.query(sql, params); !rs.eof(); rs.moveNext())
        if (!rs.field(0).isNull()) out << rs.field(0).toString();
    return out;
}

// The price list's rows of the resources `leaving` (those the sheet's rows
// used before they were taken away) that no record of the project uses
// now: back as the snapshot kept them, with the contents of such a mix;
// a code the price list did not hold then goes.
void restorepricelist(db::Database& d, const SheetSnapshot& k, const QStringList& leaving) {
    if (leaving.isEmpty() || k.pricelist.isEmpty()) return;
    QSet<QString> used;
    for (const QString& c : resourcecodes(d, QString(), {})) used.insert(nocasekey(c));
    QSet<QString> done;
    for (const QString& code : leaving) {
        const QString key = nocasekey(code);
        if (used.contains(key) || done.contains(key)) continue;
        done.insert(key);
        for (const SheetSnapshot::Table& t : k.pricelist) {
            const QString keycolumn =
                t.name == QLatin1String("cjphb") ? QStringLiteral("phid") : QStringLiteral("cjid");
            qsizetype at = t.columns.size() - 1;
            while (at >= 0 && t.columns.at(at).compare(keycolumn, Qt::CaseInsensitive) != 0) --at;
            if (at < 0) continue;
            d.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                          .arg(d.quotedTable(t.name), d.quotedColumn(t.name, keycolumn)),
                      {code});
            QList<QVariantList> before;
            for (const QVariantList& row : t.rows)
                if (!row.value(at).isNull() && nocasekey(row.value(at).toString()) == key) before << row;
            insertrows(d, t, before);
        }
    }
}

// Rows of the unit's other sheets whose 单项 row (fbid) is gone: under the
// one the snapshot kept for them, or under none.
void restoreenclosing(db::Database& d, const SheetSnapshot& k) {
    QHash<qint64, QVariant> before;
    for (const QVariantList& row : k.enclosing.rows) before.insert(row.value(0).toLongLong(), row.value(1));
    QList<qint64> stale;
    for (db::Recordset rs = d.query(QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND bg <> ? AND fbid IS NOT NULL "
                                                   "AND fbid <> 0 AND fbid NOT IN (SELECT id FROM tjb)"),
                                    {k.unit, k.sheet});
         !rs.eof(); rs.moveNext())
        stale << rs.field(0).toLongLong();
    for (qint64 id : stale) d.execute(QStringLiteral("UPDATE tjb SET fbid = ? WHERE id = ?"), {before.value(id), id});
}

}  // namespace

QString sheetcaption(const project::ProjectSession& s, int sheet) {
    const int tab = tabofsheet(sheet);
    if (tab >= 0 && tab < s.tabvisible.captions.size() && !s.tabvisible.captions[tab].trimmed().isEmpty())
        return s.tabvisible.captions[tab].trimmed();
    return sheet == 1 ? QStringLiteral("分部分项") : sheet == 10 ? QStringLiteral("措施项目") : QStringLiteral("调试工程");
}

SheetSnapshot takesheetsnapshot(project::ProjectSession& s, int sheet, const QString& command) {
    SheetSnapshot k;
    k.unit = s.curunit.value_or(0);
    k.sheet = sheet;
    k.caption = sheetcaption(s, sheet);
    k.command = command;
    if (const grid::GridData* g = s.window.mstj(sheet)) k.shownrows = qMax(0, g->rowCount() - kTopRow - 1);
    db::Database& d = *s.projectdb;
    QStringList tables{QStringLiteral("tjb")};
    for (const QString& t : kDetailTables)
        if (d.hasTable(t)) tables << t;
    for (const QString& t : tables) k.tables << readtable(d, t, rowsof(d, t), {k.unit, sheet});
    for (const QString& t : {QStringLiteral("cjb"), QStringLiteral("cjphb")})
        if (d.hasTable(t))
            k.pricelist << readtable(d, t, QStringLiteral("SELECT * FROM %1").arg(d.quotedTable(t)), {});
    k.enclosing =
        readtable(d, QStringLiteral("tjb"), QStringLiteral("SELECT id, fbid FROM tjb WHERE glid = ? AND bg <> ?"), {k.unit, sheet});
    return k;
}

bool restoresheetsnapshot(project::ProjectSession& s, const SheetSnapshot& k) {
    if (!s.projectdb || !s.projectdb->isOpen()) return false;
    db::Database& d = *s.projectdb;
    grid::GridData* g = s.window.mstj(k.sheet);
    const int oldsheet = s.cursheet;
    try {
        db::Transaction tx(d);
        QList<qint64> now;
        for (db::Recordset rs = d.query(QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND bg = ?"), {k.unit, k.sheet});
             !rs.eof(); rs.moveNext())
            now << rs.field(0).toLongLong();
        const QStringList leaving = resourcecodes(
            d, QStringLiteral("id IN (SELECT id FROM tjb WHERE glid = ? AND bg = ?)"), {k.unit, k.sheet});
        for (qint64 id : now) deleterow(d, QStringLiteral("0"), id, QString());
        for (const SheetSnapshot::Table& t : k.tables) insertrows(d, t, t.rows);
        restorepricelist(d, k, leaving);
        restoreenclosing(d, k);
        if (g && s.curunit == k.unit) {
            s.cursheet = k.sheet;
            loadsheet(s, *g, k.sheet, 0);
            calc::rollupsheet(s, 1);
        }
        tx.commit();
    } catch (const db::DbError& e) {
        s.cursheet = oldsheet;
        if (g && s.curunit == k.unit) {
            try {
                loadsheet(s, *g, k.sheet, 0);
            } catch (const db::DbError&) {
            }
        }
        ui::tellfailure(e, kRestoreFailed + QLatin1Char('\n'));
        return false;
    }
    s.sheetchanged = -1;
    s.recalcflags[0] = true;
    s.recalcflags[1] = true;
    s.recalcflags[3] = true;
    // What the rows gave the unit goes with them: its totals, variables,
    // fee tables and summaries are worked out anew from the rows put back,
    // as 汇总计算 works them out.
    if (s.curunit == k.unit) {
        const int curgrid = s.curgrid;
        s.cursheet = k.sheet;
        calc::loadjs(s, 1, s.window.uppertab);
        s.curgrid = curgrid;
    }
    s.cursheet = oldsheet;
    return true;
}

}  // namespace gj::sheet
