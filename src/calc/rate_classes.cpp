#include "calc/rate_classes.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace gj::calc {

namespace {

std::optional<double> asnumber(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || text.trimmed().isEmpty()) return std::nullopt;
    return v;
}

// Writes the class's rate into column `ratecol` of every row of `table`
// whose st names it; returns the rows changed.
int applyclass(db::Database& db, const QString& table, const QString& ratecol, const QString& cls) {
    if (!db.hasTable(table) || !db.hasColumn(table, QStringLiteral("st")) || !db.hasColumn(table, ratecol))
        return 0;
    const QString t = db.quotedTable(table);
    const QString c = db.quotedColumn(table, ratecol);
    const QString st = db.quotedColumn(table, QStringLiteral("st"));
    // instr, not like: the class text may hold % or _.
    db::Recordset rs = db.query(QStringLiteral("SELECT rowid AS rid, %1 AS st FROM %2 WHERE instr(%1, ?) > 0").arg(st, t),
                                {cls});
    int changed = 0;
    for (; !rs.eof(); rs.moveNext()) {
        const auto rate = classrate(rs.text(QStringLiteral("st")), cls);
        if (!rate) continue;
        db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(t, c),
                   {QString::number(*rate), rs.field(QStringLiteral("rid"))});
        ++changed;
    }
    return changed;
}

}  // namespace

std::optional<double> classrate(const QString& ratetext, const QString& cls) {
    if (cls.isEmpty()) return std::nullopt;
    const int p = ratetext.indexOf(cls);
    if (p < 0) return std::nullopt;
    QString r = ratetext.left(p);
    for (int i = 0; i < 8 && !asnumber(r); ++i) {
        if (const int bar = r.indexOf(QLatin1Char('|')); bar >= 0)
            r = r.mid(bar + 1);
        else if (const int br = r.indexOf(QLatin1Char('[')); br >= 0)
            r = r.left(br);
        else
            break;
    }
    return asnumber(r);
}

ChangeLbResult changelb(db::Database& db, int scope, const QString& cls) {
    Q_UNUSED(scope);  // every unit: the one scope the new-project path uses
    ChangeLbResult r;
    if (cls.isEmpty()) return r;
    r.feeprogramrows = applyclass(db, QStringLiteral("zjb"), QStringLiteral("fl1"), cls);
    r.measurerows = applyclass(db, QStringLiteral("csxmb"), QStringLiteral("fl"), cls);
    r.summaryrows = applyclass(db, QStringLiteral("hzb"), QStringLiteral("fl"), cls);
    return r;
}

}  // namespace gj::calc
