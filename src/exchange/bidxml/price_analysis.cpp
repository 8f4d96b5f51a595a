#include "exchange/bidxml/price_analysis.h"

#include <QHash>
#include <QStringList>
#include <vector>

#include "exchange/bidxml/bid_codes.h"
#include "exchange/bidxml/bid_document.h"
#include "exchange/bidxml/bid_values.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"

namespace gj::exchange {

namespace {

constexpr int kFeeColumns = 40;  // tjb F1 … F40

// The fee columns as a select list.
QString feecolumns() {
    QStringList names;
    for (int i = 1; i <= kFeeColumns; ++i) names << QStringLiteral("F%1").arg(i);
    return names.join(QStringLiteral(", "));
}

// A bill item or a row under one, with what its analysis lines read.
struct Item {
    qint64 id = 0;
    QVariant id1, fy, bg, gcl, dj, hj;
    QVariantList fees;  // F1 … F40
};

// The item of the current row of a select of id, id1, fy, bg, gcl, dj, hj,
// F1 … F40.
Item readitem(const db::Query& q) {
    Item it;
    it.id = q.value(0).toLongLong();
    it.id1 = q.value(1);
    it.fy = q.value(2);
    it.bg = q.value(3);
    it.gcl = q.value(4);
    it.dj = q.value(5);
    it.hj = q.value(6);
    for (int i = 0; i < kFeeColumns; ++i) it.fees << q.value(7 + i);
    return it;
}

// Reads the items of a select of id, id1, fy, bg, gcl, dj, hj, F1 … F40.
std::vector<Item> readitems(db::Database& db, const QString& sql, const QVariantList& params) {
    std::vector<Item> out;
    db::Query q(db, sql);
    q.bind(params);
    while (q.next()) out.push_back(readitem(q));
    return out;
}

QString itemfields() { return QStringLiteral("id, id1, fy, bg, gcl, dj, hj, ") + feecolumns(); }

// One row of a fee program (zjb).
struct ProgramRow {
    QVariant row, mc, dh, gs, fl1, note;
    QString kind, code;  // the line's CostFormula and CostCode, the same for every item
};

ProgramRow programrow(const db::Query& q) {
    ProgramRow p{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), {}, {}};
    p.kind = formulacostkind(storedtext(p.gs));
    p.code = analysiscostcode(storedtext(p.dh), p.kind);
    return p;
}

class Analysis {
public:
    Analysis(db::Database& db, const BidResources& resources, const AnalysisSettings& settings)
        : m_db(db), m_res(resources), m_settings(settings) {}

    void write(const BidTree& tree, bool items, XmlSink& sink) {
        XmlOut out(sink);
        XmlNode root = out.root(QStringLiteral("ConstructProject"));
        auto gcxx = [this](const char* key) { return gcxxtext(m_db, QLatin1String(key)); };
        root.set(QStringLiteral("FileType"), isbidproject(m_db) ? QStringLiteral("1") : QStringLiteral("0"));
        root.set(QStringLiteral("Code"), gcxx("ysbh"));
        root.set(QStringLiteral("Name"), gcxx("ysmc"));
        root.set(QStringLiteral("Tenderee"), gcxx("zbr"));
        root.set(QStringLiteral("ConstructVersion"), gcxx("ConstructVersion"));
        root.set(QStringLiteral("TendereeProxy"), gcxx("BZDW"));
        root.set(QStringLiteral("BuildUnit"), gcxx("zbr"));
        root.set(QStringLiteral("AreaKind"), QString::number(analysisareakind(m_settings.regionclass)));
        root.set(QStringLiteral("DataType"), QStringLiteral("0"));
        root.append(QStringLiteral("ConstructProject"));
        for (const BidTreeRow& r : tree.rows) {
            if (r.level != 3 || r.syid.size() != 9) continue;
            XmlNode unit = root.append(QStringLiteral("ProjectList"));
            unit.set(QStringLiteral("ProjectListID"), QString::number(r.stid));
            m_unit = r.stid;
            m_programs.clear();
            if (items)
                billitems(unit);
            else
                billrows(unit);
        }
        out.finish();
    }

private:
    db::Database& m_db;
    const BidResources& m_res;
    const AnalysisSettings& m_settings;
    qint64 m_unit = 0;
    QHash<QString, std::vector<ProgramRow>> m_programs;  // the unit's fee programs by file

    const std::vector<ProgramRow>& program(const QString& fy) {
        auto it = m_programs.find(fy);
        if (it != m_programs.end()) return *it;
        std::vector<ProgramRow> rows;
        db::Query q(m_db, QStringLiteral("SELECT row, mc, dh, gs, fl1, note FROM zjb WHERE glid = ? AND fy = ? "
                                         "ORDER BY row, stid"));
        q.bind({m_unit, fy});
        while (q.next()) rows.push_back(programrow(q));
        return *m_programs.insert(fy, std::move(rows));
    }

    std::vector<Item> bills() {
        return readitems(m_db,
                         QStringLiteral("SELECT ") + itemfields() +
                             QStringLiteral(" FROM tjb WHERE glid = ? AND lb = '清单' ORDER BY syid, id"),
                         {m_unit});
    }

    // One analysis line per row of the program, applied to the item.
    void lines(XmlNode e, const QString& name, const Item& item, const std::vector<ProgramRow>& rows) {
        for (const ProgramRow& p : rows) {
            XmlNode l = e.append(name);
            l.set(QStringLiteral("OrdCode"), storedtext(p.row));
            l.set(QStringLiteral("CostName"), storedtext(p.mc));
            l.set(QStringLiteral("Unit"), QString());
            l.set(QStringLiteral("CostFormula"), p.kind);
            l.set(QStringLiteral("CostCode"), p.code);
            l.set(QStringLiteral("CostRate"), percentrate(p.fl1));
            l.set(QStringLiteral("Total"), linetotal(item, p, p.code));
            l.set(QStringLiteral("Remark"), storedtext(p.note));
        }
    }

    // The rate in per cent as stored; 100 when it is empty.
    static QString percentrate(const QVariant& fl1) {
        const QString text = storedtext(fl1);
        if (text.isEmpty()) return QStringLiteral("100");
        const auto v = num::numberOf(text);
        return v ? num::plainText(*v) : text;
    }

    QString linetotal(const Item& item, const ProgramRow& p, const QString& code) const {
        if (code == QStringLiteral("ZMDJ")) return storedtext(item.dj);
        if (code == QStringLiteral("ZMHJ")) return storedtext(item.hj);
        // The line's share of one unit of the item: its fee column over the
        // quantity; an item of no quantity has none.
        const auto quantity = storednumber(item.gcl);
        if (!quantity || *quantity == 0) return num::format(0, m_settings.totalfmt);
        const auto row = storednumber(p.row);
        if (!row || *row < 1 || *row > kFeeColumns) return {};
        const auto fee = storednumber(item.fees.at(int(*row) - 1));
        if (!fee) return {};
        return num::format(*fee / *quantity, m_settings.totalfmt);
    }

    // A resource the item consumes, in the quantity given.
    void usage(XmlNode e, const BidResource& r, const QVariant& amount) {
        const QString id = QString::number(r.number);
        XmlNode u = e.append(QStringLiteral("BQItemResourceUsage"));
        u.set(QStringLiteral("BQResUsageID"), id);
        u.set(QStringLiteral("ResourceID"), id);
        u.set(QStringLiteral("Usage"), storedtext(amount));
        u.set(QStringLiteral("Rate"), storedtext(r.scdj));
        u.set(QStringLiteral("Addup"), producttext(r.scdj, amount));
    }
    // shl × xs of a resource row; NULL when either is no number.
    static QVariant consumption(const QVariant& shl, const QVariant& xs) {
        const auto a = storednumber(shl), b = storednumber(xs);
        return a && b ? QVariant(*a * *b) : QVariant();
    }

    // ---- the bill-item file ----

    void billitems(XmlNode unit) {
        // What each bill item consumes: quantity × consumption × coefficient
        // summed per code over its quota rows, for every bill item of the
        // unit in one query, kept here by sheet and bill number.
        QHash<QString, std::vector<std::pair<QString, QVariant>>> consumed;
        {
            db::Query q(m_db, QStringLiteral("SELECT t.bg, t.id1, h.cjid, sum(t.gcl * h.shl * h.xs) FROM tjb t "
                                             "JOIN hlb h ON h.id = t.id WHERE t.glid = ? AND t.delb >= 3 "
                                             "GROUP BY t.bg, t.id1, h.cjid ORDER BY t.bg, t.id1, h.cjid"));
            q.bind({m_unit});
            while (q.next())
                consumed[storedtext(q.value(0)) + QLatin1Char('|') + storedtext(q.value(1))].push_back(
                    {q.text(2), q.value(3)});
        }
        const std::vector<ProgramRow>& rows = program(QStringLiteral("1"));
        for (const Item& bill : bills()) {
            XmlNode e = unit.append(QStringLiteral("BQItem"));
            e.set(QStringLiteral("BQItemID"), QString::number(bill.id));
            lines(e, QStringLiteral("BQItemPriceAnalysis"), bill, rows);
            if (bill.id1.isNull() || bill.bg.isNull()) continue;
            for (const auto& [code, quantity] :
                 consumed.value(storedtext(bill.bg) + QLatin1Char('|') + storedtext(bill.id1)))
                if (const BidResource* r = m_res.find(code)) usage(e, *r, quantity);
        }
    }

    // ---- the quota-row file ----

    void billrows(XmlNode unit) {
        // The rows under each bill item, read bill by bill: a bill's rows
        // carry its number on its own sheet (each sheet numbers its bill
        // items from 1). A heading after a bill carries the bill's number
        // too, but it is no row of the bill.
        db::Query rowsof(m_db, QStringLiteral("SELECT ") + itemfields() +
                                   QStringLiteral(" FROM tjb WHERE glid = ? AND id1 = ? AND bg = ? AND lb NOT IN "
                                                  "('内容', '清单', '工程', '单项', '分部', '分项', '子项', '注解') AND ") +
                                   QLatin1String(kFilledRow) + QStringLiteral(" ORDER BY syid, id"));
        const UnitUsages usages(m_db);
        for (const Item& bill : bills()) {
            if (bill.id1.isNull() || bill.bg.isNull()) continue;
            rowsof.bind({m_unit, bill.id1, bill.bg});
            while (rowsof.next()) {
                const Item row = readitem(rowsof);
                XmlNode e = unit.append(QStringLiteral("BQNormItem"));
                e.set(QStringLiteral("BQItemID"), QString::number(bill.id));
                e.set(QStringLiteral("BQNormItemID"), QString::number(row.id));
                QString fy = storedtext(row.fy);
                if (fy.isEmpty()) fy = storedtext(row.bg);
                lines(e, QStringLiteral("BQNormItemPriceAnalysis"), row, program(fy));
                for (const UnitUsages::Usage& h : usages.of(row.id))
                    if (const BidResource* r = m_res.find(h.code)) usage(e, *r, consumption(h.shl, h.xs));
            }
        }
    }
};

}  // namespace

void writeitemanalysis(db::Database& db, const BidResources& resources, const BidTree& tree,
                       const AnalysisSettings& settings, XmlSink& sink) {
    Analysis(db, resources, settings).write(tree, true, sink);
}

void writenormanalysis(db::Database& db, const BidResources& resources, const BidTree& tree,
                       const AnalysisSettings& settings, XmlSink& sink) {
    Analysis(db, resources, settings).write(tree, false, sink);
}

XmlElement itemanalysis(db::Database& db, const BidResources& resources, const BidTree& tree,
                        const AnalysisSettings& settings) {
    XmlTreeSink sink;
    writeitemanalysis(db, resources, tree, settings, sink);
    return sink.take();
}

XmlElement normanalysis(db::Database& db, const BidResources& resources, const BidTree& tree,
                        const AnalysisSettings& settings) {
    XmlTreeSink sink;
    writenormanalysis(db, resources, tree, settings, sink);
    return sink.take();
}

}  // namespace gj::exchange
