/*
 * Compares project rows with a quota library and shows the outcome in a grid. auditquotas reads
 * the rows through listrows, then passes them to examine, which fills in the two base prices, the
 * note and the restore mark. A row's note doubles as the sign of a problem when the list is
 * reduced to problems. showaudit runs the audit and writes the remaining rows into the grid.
 */
#include "prices/quota_audit.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "conversions/command_hooks.h"
#include "libraries/quota_library.h"
#include "platform/grid/grid_data.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "project/project_session.h"

namespace gj::prices {

namespace {

QString money(double v) { return QString::number(v, 'f', 2); }

// Text that is empty or no number gives nullopt, so its condition is left out rather than compared
// with 0.
std::optional<double> limit(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// The result goes into the SQL text as a column name, which cannot be bound; it is one of three
// fixed names, whatever the region class holds.
QString overheadcolumn(const QString& regionclass) {
    if (regionclass == QStringLiteral("二类")) return QStringLiteral("elglf");
    if (regionclass == QStringLiteral("三类")) return QStringLiteral("slglf");
    return QStringLiteral("ylglf");
}

// The list of step 2: the filter over every unit.
std::vector<AuditRow> listrows(db::Database& d, const AuditOptions& o) {
    QStringList where;
    QVariantList params;
    // The condition that is always true keeps the list below from being empty, which would
    // otherwise mean that no filter was given and no row is listed.
    if (o.scope == QStringLiteral("所有")) {
        where << QStringLiteral("1 = 1");
    } else if (!o.scope.isEmpty()) {
        where << QStringLiteral("lb = ?");
        params << o.scope;
    }
    const std::pair<const QString*, const char*> limits[] = {
        {&o.pricelimit, "dj > ?"}, {&o.quantitylimit, "gcl > ?"}, {&o.totallimit, "hj > ?"}};
    // Condition and value are added together, so the values stay in the order of the question
    // marks. Scope 子目 with a price limit of 100 gives "lb = ? AND dj > ?" with 子目 and 100.
    for (const auto& [text, condition] : limits)
        if (const std::optional<double> v = limit(*text)) {
            where << QString::fromLatin1(condition);
            params << *v;
        }
    std::vector<AuditRow> rows;
    if (where.isEmpty()) return rows;
    db::Recordset r = d.query(QStringLiteral("SELECT id, debh, deh, mc, dw, gcl, dj, hj FROM tjb WHERE ") +
                                  where.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY bg, syid"),
                              params);
    for (; !r.eof(); r.moveNext()) {
        AuditRow a;
        a.id = static_cast<qint64>(r.number(QStringLiteral("id")));
        a.debh = r.text(QStringLiteral("debh"));
        a.deh = r.text(QStringLiteral("deh"));
        a.mc = r.text(QStringLiteral("mc"));
        a.dw = r.text(QStringLiteral("dw"));
        a.gcl = r.number(QStringLiteral("gcl"));
        a.dj = r.number(QStringLiteral("dj"));
        a.hj = r.number(QStringLiteral("hj"));
        rows.push_back(a);
    }
    return rows;
}

// Steps 6.1 to 6.6 for one row; false when the row has no problem.
bool examine(project::ProjectSession& s, db::Database& d, db::Database& lib, const QString& overhead,
             bool contents, AuditRow& a) {
    // Stays empty both when the quota is not found and when the query fails; the two cases are
    // treated alike below.
    std::optional<double> p;
    try {
        db::Recordset q = lib.query(QStringLiteral("SELECT dergf, declf, dejxf, %1 AS glf FROM deb WHERE deh = ?").arg(overhead),
                                    {a.debh});
        if (!q.eof())
            p = q.number(QStringLiteral("dergf")) + q.number(QStringLiteral("declf")) + q.number(QStringLiteral("dejxf")) +
                q.number(QStringLiteral("glf"));
    } catch (const db::DbError&) {
    }
    // A quota the library lacks: no note, and it stays listed.
    if (!p) return true;
    a.librarybase = money(*p);
    struct Resource {
        QString code, name;
        double amount;
    };
    std::vector<Resource> resources;
    double q = 0;
    db::Recordset h = d.query(QStringLiteral("SELECT cjid, mc, dedj, shl FROM hlb WHERE id = ? ORDER BY stid"), {a.id});
    for (; !h.eof(); h.moveNext()) {
        const double amount = h.number(QStringLiteral("shl"));
        // The item's base price is the sum of quota price times consumption: 50 × 0.2 and 8 × 1.5
        // give 10 + 12 = 22.00.
        q += h.number(QStringLiteral("dedj")) * amount;
        resources.push_back({h.text(QStringLiteral("cjid")), h.text(QStringLiteral("mc")), amount});
    }
    a.itembase = money(q);
    if (resources.empty()) {
        // The note alone makes this row a problem for the caller, despite the false returned; it
        // is not marked for restoring.
        a.note = kNoItemResources;
        return false;
    }
    // Compared as shown, at two decimals.
    if (std::fabs(money(*p).toDouble() - money(q).toDouble()) <= 0.1 + 1e-9) return false;
    QStringList note = {QStringLiteral("1.基价不相等:")};
    a.bold = true;
    a.restore = true;
    if (contents) {
        int added = 0, adjustments = 0;
        QString changes;
        int librarycount = 0;
        try {
            librarycount = lib.scalar(QStringLiteral("SELECT count(*) FROM decjb WHERE deh = ?"), {a.debh}).toInt();
            for (const Resource& r : resources) {
                const QVariant stored =
                    lib.scalar(QStringLiteral("SELECT sl FROM decjb WHERE deh = ? AND cjid = ? LIMIT 1"), {a.debh, r.code});
                if (stored.isValid()) {
                    // A library amount that yields no number counts as 0, so a consumption other
                    // than 0 is then noted as changed.
                    const double l = libraries::compositionamount(s.libraries, stored).value_or(0);
                    // The tolerance keeps rounding in the last binary digits from being reported
                    // as a change.
                    if (std::fabs(l - r.amount) > 1e-9)
                        changes += r.code + QStringLiteral("\\") + r.name + QStringLiteral("\\原数量") + QString::number(l) +
                                   QStringLiteral("改为") + QString::number(r.amount) + QLatin1Char('\n');
                } else if (r.name.contains(QStringLiteral("调整")) || r.name.contains(QStringLiteral("管理费"))) {
                    // An adjustment or management fee row that the library lacks is counted apart,
                    // so that it shows neither as added nor, through the subtraction below, as
                    // deleted.
                    ++adjustments;
                } else {
                    ++added;
                }
            }
        } catch (const db::DbError&) {
        }
        const int total = static_cast<int>(resources.size());
        // The bracket is the number of resources found in the library. With 5 library rows and 6
        // resources, of which 1 is an adjustment and 2 are added, 3 were found and 5 - 3 = 2 are
        // deleted.
        const int deleted = librarycount - (total - adjustments - added);
        if (added > 0) note << QStringLiteral("2.工料机增加:%1条").arg(added);
        if (deleted != 0) note << QStringLiteral("3.工料机删除:%1条").arg(deleted);
        if (!changes.isEmpty()) note << QStringLiteral("4.消耗量被修改:\n") + changes;
    }
    a.note = note.join(QLatin1Char('\n'));
    return false;
}

}  // namespace

// Without an open project database, or when the list query fails, the result is empty and examined
// stays false. These early returns, like those for a scope or options without examination, make no
// progress call.
AuditResult auditquotas(project::ProjectSession& s, const AuditOptions& o,
                        const std::function<void(int, int)>& progress) {
    AuditResult result;
    if (!s.projectdb || !s.projectdb->isOpen()) return result;
    db::Database& d = *s.projectdb;
    try {
        result.rows = listrows(d, o);
    } catch (const db::DbError&) {
        return result;
    }
    if (o.scope != QStringLiteral("所有") && o.scope != QStringLiteral("子目")) return result;
    // Either box starts the examination, and the base prices are compared in both cases; contents
    // only decides whether notes 2 to 4 are added.
    if (!o.baseprices && !o.contents) return result;
    db::Database* lib = s.libraries.quotalibdb.get();
    result.examined = true;
    const int total = static_cast<int>(result.rows.size());
    const QString overhead = overheadcolumn(s.regionclass);
    // From the last row up, because erasing a row moves only those behind it, which are already
    // done.
    for (int i = total - 1; i >= 0; --i) {
        AuditRow& a = result.rows[i];
        bool problem = true;
        try {
            // examine returns true only for a quota without a library price; other problems show
            // by their note. Without an open library the row keeps problem true and stays listed.
            if (lib && lib->isOpen()) problem = examine(s, d, *lib, overhead, o.contents, a) || !a.note.isEmpty();
        } catch (const db::DbError&) {
            // A row that cannot be read stays without a note.
        }
        // The reference a must not be used after this, since the erase may move another row into
        // its place or leave it past the end.
        if (o.onlyproblems && !problem) result.rows.erase(result.rows.begin() + i);
        if (progress) progress(total - i, total);
    }
    // The closing call reports 0 done, so a callback has to accept the count falling back; with no
    // rows it is the only call.
    if (progress) progress(0, total);
    return result;
}

AuditResult showaudit(project::ProjectSession& s, const AuditOptions& o,
                      const std::function<void(int, int)>& progress) {
    if (const auto& enable = conversions::commandhooks().enablerestore) enable(true);
    AuditResult result = auditquotas(s, o, progress);
    grid::GridData* g = s.window.mstj(17);
    // Without the grid the audit has still run, and the caller gets its result.
    if (!g) return result;
    const int n = static_cast<int>(result.rows.size());
    // The header is released while the size changes and fixed again once the rows exist.
    g->setFixedRows(0);
    g->setRowCount(1 + n);
    g->setColCount(13);
    g->setFixedRows(1);
    g->setRowTexts(0, 0,
                   {QStringLiteral("id"), QStringLiteral("定额号"), QStringLiteral("编号"), QStringLiteral("名称"),
                    QStringLiteral("单位"), QStringLiteral("工程量"), QStringLiteral("单价"), QStringLiteral("合价"),
                    QStringLiteral("子目基价"), QString(), QStringLiteral("定额基价"), QStringLiteral("审查结果"),
                    QStringLiteral("恢复")});
    g->setColHidden(0, true);
    g->setColHidden(1, true);
    g->setCheckBoxCol(12, true);
    int widest = 0;
    for (int i = 0; i < n; ++i) {
        const AuditRow& a = result.rows[i];
        const int r = i + 1;
        g->setRowTexts(r, 0,
                       {QString::number(a.id), a.debh, a.deh, a.mc, a.dw, QString::number(a.gcl, 'g', 12),
                        QString::number(a.dj, 'f', 3), QString::number(a.hj, 'f', 3), a.itembase, QString(),
                        a.librarybase, a.note, QString()});
        g->setBold(grid::CellRange::cell(r, 8), a.bold);
        g->setCheck(grid::CellRange::cell(r, 12), a.restore ? grid::CheckState::Ticked : grid::CheckState::Cleared);
        // The longest single line counts, not the whole note, as a note may hold several lines.
        for (const QString& line : a.note.split(QLatin1Char('\n'))) widest = std::max(widest, static_cast<int>(line.size()));
    }
    // About two characters' width a character of the note, at least the header.
    if (result.examined) g->setColWidthTwips(11, std::max(1200, widest * 200));
    return result;
}

}  // namespace gj::prices
