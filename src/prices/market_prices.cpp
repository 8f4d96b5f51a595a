#include "prices/market_prices.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/resource_summary.h"
#include "prices/summary_prices.h"
#include "project/project_session.h"

namespace gj::prices {

namespace {

// Columns of the summary grid in its standard layout.
constexpr int kCodeCol = 1;

const QStringList& pricetables() {
    static const QStringList tables = {QStringLiteral("hlb"), QStringLiteral("rcj"), QStringLiteral("cjb")};
    return tables;
}

// The price `field` of `code` in hlb, rcj and cjb, and the items that use it
// marked for repricing.
void writeprice(db::Database& db, const QString& field, const QString& code, double value) {
    for (const QString& table : pricetables())
        if (db.hasTable(table) && db.hasColumn(table, field))
            db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE cjid = ?").arg(table, field), {value, code});
    db.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE id IN (SELECT id FROM hlb WHERE cjid = ?)"), {code});
}

// Whether a composite of class `cls` follows its components, by the options
// of hand-entered prices: 13 machine shifts, 20 mixes.
bool repricedbyoptions(const project::ProjectSession& s, int cls) {
    const bool machinesbyhand = s.optionflags[13] != 0;
    const bool mixesbyhand = s.optionflags[20] != 0;
    if (!machinesbyhand && !mixesbyhand) return true;
    if (machinesbyhand && mixesbyhand) return false;
    return mixesbyhand ? cls == 3 : cls == 4;
}

// The composites one level up of `code` that follow it, with their new
// price: the sum of their components' field in the price list (the
// content adjustment phbtz counting its amount).
QList<PriceChange> repricecomposites(project::ProjectSession& s, db::Database& db, const QString& field,
                                     const QString& code) {
    QList<PriceChange> out;
    if (s.optionflags[13] != 0 && s.optionflags[20] != 0) return out;
    QStringList composites;
    for (db::Recordset r = db.query(
             QStringLiteral("SELECT DISTINCT phid FROM cjphb WHERE cjid = ? AND phid <> cjid ORDER BY phid"), {code});
         !r.eof(); r.moveNext())
        composites << r.text(QStringLiteral("phid"));
    for (const QString& composite : composites) {
        const QVariant cls = db.scalar(QStringLiteral("SELECT cjlb FROM cjb WHERE cjid = ? LIMIT 1"), {composite});
        if (!repricedbyoptions(s, cls.isValid() ? cls.toInt() : 0)) continue;
        const double sum =
            db.scalar(QStringLiteral("SELECT coalesce(sum(p.sl * CASE WHEN p.cjid = 'phbtz' THEN 1 "
                                     "ELSE coalesce(c.%1, 0) END), 0) FROM cjphb p LEFT JOIN cjb c "
                                     "ON c.cjid = p.cjid WHERE p.phid = ? AND p.cjid <> p.phid")
                          .arg(field),
                      {composite})
                .toDouble();
        out.append({composite, compositeprice(sum)});
    }
    // Every sum is taken before any composite is written, so a composite
    // made of another one that changes here keeps that one's old price (one
    // level only: the next rebuild of the summary goes further).
    for (const PriceChange& c : out) writeprice(db, field, c.code, c.value);
    return out;
}

// The column of the summary grid that shows `field`: the one whose hidden
// field-name row (the last heading row) names it; -1 when none does.
int fieldcolumn(const grid::GridData& g, const QString& field) {
    if (g.fixedRows() < 1) return -1;
    for (int c = 0; c < g.colCount(); ++c)
        if (g.text(g.fixedRows() - 1, c).trimmed().compare(field, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

// The rows of the summary grid that show the changed codes take their new
// values: the price in its column and the derived cells (pricediffrow).
void showchanged(project::ProjectSession& s, const SavedPrices& saved) {
    grid::GridData* g = s.window.mstj(12);
    if (!g || g->colCount() <= kCodeCol) return;
    const int pricecol = fieldcolumn(*g, saved.field);
    for (const PriceChange& c : saved.changed) {
        for (int row = g->findRow(c.code, g->fixedRows(), kCodeCol); row >= 0;
             row = g->findRow(c.code, row + 1, kCodeCol)) {
            if (pricecol >= 0) g->setText(row, pricecol, num::plainText(c.value));
            pricediffrow(s, row);
        }
    }
}

}  // namespace

SavedPrices savescdj(project::ProjectSession& session, const QString& field, const QString& code, double value) {
    SavedPrices saved;
    saved.field = field.toLower();
    if ((saved.field != QLatin1String("scdj") && saved.field != QLatin1String("dedj")) || code.isEmpty() ||
        !session.projectdb || !session.projectdb->isOpen())
        return saved;
    db::Database& db = *session.projectdb;
    try {
        db::Transaction t(db);
        writeprice(db, saved.field, code, value);
        saved.changed.append({code, value});
        saved.changed.append(repricecomposites(session, db, saved.field, code));
        t.commit();
    } catch (const db::DbError& e) {
        ui::tell(QStringLiteral("价格未能保存，数据未作修改：\n") + e.message(), ui::Style::Exclamation);
        return SavedPrices{false, saved.field, {}};
    }
    saved.stored = true;
    session.pricesdirty = true;
    showchanged(session, saved);
    return saved;
}

}  // namespace gj::prices
