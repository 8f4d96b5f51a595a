#include "sheet/sheet_services.h"

#include <QStringList>

#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "project/unit_tree.h"
#include "project/window_hooks.h"

namespace gj::sheet {

void deleterow(db::Database& db, const QString& flag, const QVariant& id, const QString& lb) {
    double value = 0;
    if (id.isNull() || !num::isNumeric(id.toString(), &value)) return;
    const qint64 rowid = qint64(value);
    auto drop = [&](const char* table) {
        const QString t = QString::fromLatin1(table);
        if (!db.hasTable(t)) return;
        db.execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(db.quotedTable(t)), {rowid});
    };
    if (kKindsWithDetails.contains(lb))
        for (const char* t : {"hlb", "hsb", "gcf", "gcl", "cjhlb"}) drop(t);
    if (lb == QStringLiteral("清单")) drop("tznr");

    if (flag != QLatin1String("-1")) {
        db.execute(QStringLiteral("DELETE FROM tjb WHERE id = ?"), {rowid});
        return;
    }
    // The row stays with its numbers from the ninth field on cleared.
    QStringList sets;
    const QList<db::ColumnInfo> cols = db.columns(QStringLiteral("tjb"));
    for (int i = 8; i < cols.size(); ++i) {
        const db::ColumnKind k = cols[i].kind;
        if (k == db::ColumnKind::Integer || k == db::ColumnKind::Long || k == db::ColumnKind::Double)
            sets << db::quoteIdentifier(cols[i].name) + QStringLiteral(" = 0");
    }
    if (!sets.isEmpty())
        db.execute(QStringLiteral("UPDATE tjb SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = ?"),
                   {rowid});
}

void setjjlb(project::ProjectSession& session, int /*pricingmode*/, const QString& /*sorttext*/) {
    if (session.projectdb && session.projectdb->hasTable(QStringLiteral("bg"))) {
        db::Database& db = *session.projectdb;
        try {
            if (db.scalar(QStringLiteral("SELECT count(*) FROM bg WHERE bgid = 19")).toInt() == 0) {
                db::Transaction t(db);
                const QString insert =
                    QStringLiteral("INSERT INTO bg (bgid, col, mc, gs, yc, xs, width) VALUES (19, ?, ?, ?, ?, ?, ?)");
                // In the order the table holds them.
                db::Recordset rs = db.query(
                    QStringLiteral("SELECT col, mc, gs, yc, xs, width FROM bg WHERE bgid = 1 AND col <= 14 ORDER BY rowid"));
                for (int p = 0; !rs.eof(); rs.moveNext(), ++p) {
                    QVariant mc = rs.field(QStringLiteral("mc"));
                    QVariant yc = rs.field(QStringLiteral("yc"));
                    QVariant width = rs.field(QStringLiteral("width"));
                    if (p == 6 || p == 10 || p == 11 || p == 12) yc = -1;
                    if (p == 13) {
                        yc = 0;
                        mc = QStringLiteral("人工费");
                        width = 1200;
                    }
                    db.execute(insert, {rs.field(QStringLiteral("col")), mc, rs.field(QStringLiteral("gs")), yc,
                                        rs.field(QStringLiteral("xs")), width});
                }
                struct Own {
                    int col;
                    const char* mc;
                    int yc;
                    const char* gs;
                    const char* xs;
                    int width;  // 0: none
                };
                static const Own own[] = {{15, "总工日数", -1, "grs", "0.00", 1200},
                                          {16, "调整系数", 0, "jcxs", "0.00", 1200},
                                          {17, "人工合计", 0, "rgf*gcl*jcxs", "0.00", 1200},
                                          {18, "备注", -1, "note", "", 1000},
                                          {19, "章节编号", -1, "zj", "", 0},
                                          {20, "关联编号", -1, "id1", "", 0},
                                          {21, "流水号", -1, "id", "", 0}};
                for (const Own& o : own)
                    db.execute(insert, {o.col, QString::fromUtf8(o.mc), QString::fromUtf8(o.gs), o.yc,
                                        *o.xs ? QVariant(QString::fromUtf8(o.xs)) : QVariant(),
                                        o.width ? QVariant(o.width) : QVariant()});
                t.commit();
            }
        } catch (const db::DbError&) {
            // The sheet keeps the layout it has; loading the unit still runs.
        }
    }
    project::loadxm(session);
}

SheetHooks& sheethooks() {
    static SheetHooks hooks;
    return hooks;
}

void seletab(project::ProjectSession& session) {
    if (sheethooks().seletab) sheethooks().seletab(session);
}

void filloutlinegrid(project::ProjectSession& session) {
    if (sheethooks().filloutlinegrid) sheethooks().filloutlinegrid(session);
}

void relinkquotas(project::ProjectSession& session) {
    if (sheethooks().relinkquotas) {
        sheethooks().relinkquotas(session);
        return;
    }
    if (session.projectdb) project::rolluptree(*session.projectdb);
}

void savesheetorder(project::ProjectSession& session, int mode) {
    if (sheethooks().savesheetorder) sheethooks().savesheetorder(session, mode);
}

}  // namespace gj::sheet
