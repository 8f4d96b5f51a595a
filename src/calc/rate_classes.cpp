#include "calc/rate_classes.h"

#include "calc/fee_display.h"
#include "calc/fee_tables.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "project/project_session.h"

namespace gj::calc {

namespace {

std::optional<double> asnumber(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || text.trimmed().isEmpty()) return std::nullopt;
    return v;
}

// The pattern of a LIKE that finds the class anywhere in st, its own
// wildcard characters taken literally (escape character "\").
QString containspattern(QString cls) {
    cls.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    cls.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    cls.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + cls + QLatin1Char('%');
}

// Writes the class's rate into column `ratecol` of the rows of `table`
// whose st names the class, within `scope` (SQL condition and its values;
// empty: every row); returns the rows written.
int applyclass(db::Database& db, const QString& table, const QString& ratecol, const QString& cls,
               const QString& scope, const QVariantList& scopevalues) {
    if (!db.hasTable(table) || !db.hasColumn(table, QStringLiteral("st")) || !db.hasColumn(table, ratecol))
        return 0;
    const QString t = db.quotedTable(table);
    const QString c = db.quotedColumn(table, ratecol);
    const QString st = db.quotedColumn(table, QStringLiteral("st"));
    QVariantList values = {containspattern(cls)};
    values << scopevalues;
    QString sql = QStringLiteral("SELECT rowid AS rid, %1 AS st FROM %2 WHERE %1 LIKE ? ESCAPE '\\'").arg(st, t);
    if (!scope.isEmpty()) sql += QStringLiteral(" AND ") + scope;
    struct Found {
        QVariant rid;
        double rate;
    };
    std::vector<Found> found;
    for (db::Recordset rs = db.query(sql, values); !rs.eof(); rs.moveNext())
        if (const auto rate = classrate(rs.text(QStringLiteral("st")), cls))
            found.push_back({rs.field(QStringLiteral("rid")), *rate});
    for (const Found& f : found)
        db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(t, c), {QString::number(f.rate), f.rid});
    return int(found.size());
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

ChangeLbResult changelb(project::ProjectSession& s, int scope, const QString& cls) {
    ChangeLbResult r;
    if (cls.isEmpty() || !s.projectdb || !s.projectdb->isOpen()) return r;
    if (scope != 0 && !s.curunit) return r;
    db::Database& db = *s.projectdb;
    const bool all = scope == 0;
    const QVariant unit = all ? QVariant() : QVariant(*s.curunit);
    {
        db::Transaction t(db);
        // 1. Fee programs.
        r.feeprogramrows = all ? applyclass(db, QStringLiteral("zjb"), QStringLiteral("fl1"), cls, {}, {})
                               : applyclass(db, QStringLiteral("zjb"), QStringLiteral("fl1"), cls,
                                            QStringLiteral("glid = ?"), {unit});
        // 2. Every measure and other-item table of the unit, whichever is
        // shown: a rate left at the old class would price the unit at it.
        for (const QString& table : feetablenames())
            r.measurerows += all ? applyclass(db, table, QStringLiteral("fl"), cls, {}, {})
                                 : applyclass(db, table, QStringLiteral("fl"), cls, QStringLiteral("syid = ?"), {unit});
        // 3. Every fee summary of the unit (of no other unit).
        r.summaryrows = all ? applyclass(db, QStringLiteral("hzb"), QStringLiteral("fl"), cls, {}, {})
                            : applyclass(db, QStringLiteral("hzb"), QStringLiteral("fl"), cls,
                                         QStringLiteral("glid = ?"), {unit});
        // 5. The unit's fee files are repriced later (chazj).
        if (scope == 1 && r.feeprogramrows > 0 && db.hasTable(QStringLiteral("fylist")))
            db.execute(QStringLiteral("UPDATE fylist SET note = '修改' WHERE glid = ?"), {unit});
        t.commit();
    }
    // 4. What the window shows of the rates written.
    if (scope == 2 || r.summaryrows > 0) xsjfb(s, s.feesummaryfile);
    if (r.measurerows > 0) xscsb(s, QString::number(s.feetablekind));
    // 5. - 6.
    if (scope == 1 && r.feeprogramrows > 0) {
        s.feetablesdirty = true;
        s.recalcflags[3] = true;
    }
    if (r.measurerows > 0 || r.summaryrows > 0) s.recalcflags[3] = true;
    return r;
}

}  // namespace gj::calc
