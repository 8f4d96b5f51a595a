#include "sheet/sheet_snapshot.h"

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
    for (const QString& t : tables) {
        SheetSnapshot::Table kept;
        kept.name = t;
        db::Recordset rs = d.query(rowsof(d, t), {k.unit, sheet});
        kept.columns = rs.fieldNames();
        for (; !rs.eof(); rs.moveNext()) {
            QVariantList row;
            row.reserve(rs.fieldCount());
            for (int c = 0; c < rs.fieldCount(); ++c) row << rs.field(c);
            kept.rows << row;
        }
        k.tables << kept;
    }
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
        for (qint64 id : now) deleterow(d, QStringLiteral("0"), id, QString());
        for (const SheetSnapshot::Table& t : k.tables) {
            if (t.rows.isEmpty()) continue;
            QStringList names, marks;
            for (const QString& c : t.columns) {
                names << d.quotedColumn(t.name, c);
                marks << QStringLiteral("?");
            }
            const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(d.quotedTable(t.name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            for (const QVariantList& row : t.rows) d.execute(sql, row);
        }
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
