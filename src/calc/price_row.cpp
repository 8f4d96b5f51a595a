#include "calc/price_row.h"

#include "calc/tjb_fields.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "sheet/refresh_row.h"

namespace gj::calc {

namespace {

double readNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::UnknownType:
            return kNull;
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Double:
        case QMetaType::Bool:
            return v.toDouble();
        case QMetaType::QString: {
            double d = 0;
            return num::isNumeric(v.toString(), &d) ? d : kNull;
        }
        default:
            return kNull;
    }
}

const QStringList& quotedNames() { return TjbFields::quotednames(); }

// The row query for a set of stored fields; rebuilt only when the set
// changes (another project file).
const QString& rowQuery(const std::vector<int>& fields) {
    static std::vector<int> cachedFields;
    static QString cached;
    if (cached.isEmpty() || cachedFields != fields) {
        QString sql = QStringLiteral("SELECT lb, fy, zj");
        for (int f : fields) sql += QStringLiteral(", ") + quotedNames().at(f);
        sql += QStringLiteral(" FROM tjb WHERE id = ?");
        cached = sql;
        cachedFields = fields;
    }
    return cached;
}

// Programs are compiled per unit; a stale or foreign compilation is redone.
void ensureCompiled(project::ProjectSession& session) {
    const FeePrograms& p = session.feeformulas;
    if (session.feetablesdirty || !p.isCompiled() || p.unit() != session.curunit) composefeeformulas(session);
}

}  // namespace

PricingSettings pricingsettings(const project::ProjectSession& session, int mode) {
    PricingSettings s;
    s.sheet = session.cursheet;
    s.mode = mode;
    s.unitpricemode = session.unitpricemode != 0;
    s.option23 = session.optionflags[23] == -1;
    s.pricedecimals = num::patternDecimals(session.pricefmt);
    s.totaldecimals = num::patternDecimals(session.totalfmt);
    return s;
}

std::optional<PricingRow> readpricingrow(db::Database& db, qint64 id, const std::vector<int>& fields) {
    db::Recordset rs = db.query(rowQuery(fields), {id});
    if (rs.eof()) return std::nullopt;

    PricingRow row = PricingRow::empty();
    row.id = id;
    row.lb = rs.field(0).toString();
    row.fy = rs.field(1).toString();
    row.zj = rs.field(2).toString();
    for (size_t k = 0; k < fields.size(); ++k)
        row.values[size_t(fields[k])] = readNumber(rs.field(int(k) + 3));

    row.hasChildren = db.scalar(QStringLiteral("SELECT 1 FROM tjb WHERE dwxs = ? LIMIT 1"), {id}).isValid();

    db::Recordset r = db.query(QStringLiteral("SELECT cjid, mc, dw, note, dedj, scdj, shl, xs, cjlb FROM hlb "
                                              "WHERE id = ? ORDER BY stid"),
                               {id});
    row.resources.reserve(size_t(r.recordCount()));
    for (; !r.eof(); r.moveNext()) {
        ResourceLine line;
        line.cjid = r.field(0).toString();
        line.mc = r.field(1).toString();
        line.dw = r.field(2).toString();
        line.note = r.field(3).toString();
        line.dedj = readNumber(r.field(4));
        line.scdj = readNumber(r.field(5));
        line.shl = readNumber(r.field(6));
        line.xs = readNumber(r.field(7));
        const double cls = readNumber(r.field(8));
        if (!isNullValue(cls)) line.cjlb = int(cls);
        row.resources.push_back(std::move(line));
    }
    return row;
}

void writepricingresult(db::Database& db, const PricingRow& row, const PricingResult& result,
                        const std::vector<int>& fields) {
    QStringList sets;
    QVariantList params;
    for (int f : fields) {
        if (!result.changed[size_t(f)]) continue;
        sets << quotedNames().at(f) + QStringLiteral(" = ?");
        const double v = row.values[size_t(f)];
        params << (isNullValue(v) ? QVariant() : QVariant(v));
    }
    if (!sets.isEmpty()) {
        params << row.id;
        db.execute(QStringLiteral("UPDATE tjb SET ") + sets.join(QStringLiteral(", ")) +
                       QStringLiteral(" WHERE id = ?"),
                   params);
    }
    for (const PercentagePrice& p : result.resourcePrices)
        db.execute(QStringLiteral("UPDATE hlb SET dedj = ?, scdj = ? WHERE id = ? AND cjid = ?"),
                   {p.dedj, p.scdj, row.id, p.cjid});
}

PriceRowOutcome pricerow(project::ProjectSession& session, qint64 id, int mode) {
    if (!session.projectdb || !session.projectdb->isOpen()) return PriceRowOutcome::NoRow;
    ensureCompiled(session);
    db::Database& db = *session.projectdb;
    const std::vector<int>& fields = session.feeformulas.storedFields();

    db::Transaction tx(db);
    std::optional<PricingRow> row = readpricingrow(db, id, fields);
    if (!row) return PriceRowOutcome::NoRow;
    const PricingResult result =
        priceRowValues(*row, session.feeformulas, session.divisionrates, pricingsettings(session, mode));
    writepricingresult(db, *row, result, fields);
    tx.commit();

    switch (result.step) {
        case PricingStep::UnitPriceShortcut:
            return PriceRowOutcome::UnitPriceShortcut;
        case PricingStep::NotPriced:
            return PriceRowOutcome::NotPriced;
        case PricingStep::Priced:
            break;
    }
    return PriceRowOutcome::Priced;
}

PriceRowOutcome pricerow(project::ProjectSession& session, grid::GridData& sheetgrid, int gridrow, int mode) {
    qint64 id = 0;
    if (gridrow >= 0 && gridrow < sheetgrid.rowCount() && sheetgrid.colCount() > 0) {
        bool ok = false;
        const qint64 v = sheetgrid.text(gridrow, sheetgrid.colCount() - 1).trimmed().toLongLong(&ok);
        if (ok) id = v;
    }
    const PriceRowOutcome outcome = pricerow(session, id, mode);
    int row = gridrow;
    sheet::refreshrow(session, sheetgrid, row, id);
    return outcome;
}

}  // namespace gj::calc
