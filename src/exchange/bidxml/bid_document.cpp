#include "exchange/bidxml/bid_document.h"

#include <QHash>
#include <QSet>
#include <array>
#include <optional>

#include "exchange/bidxml/bid_codes.h"
#include "exchange/bidxml/bid_values.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "project/settings_tables.h"

namespace gj::exchange {

namespace {

const QString kTrue = QStringLiteral("True");
const QString kZero = QStringLiteral("0");

QString number(double v) { return num::plainText(v); }

// ---- the project tree ----

bool zerototal(const QVariant& zj) {
    const auto v = storednumber(zj);
    return !v || *v == 0;
}

// Whether a row at the single-project level is a unit project with rows of
// its own: the format has no place for its tables there.
bool holdsitems(db::Database& db, const BidTreeRow& row) {
    if (!storedtext(row.lb).trimmed().isEmpty()) return true;
    return db.scalar(QStringLiteral("SELECT 1 FROM tjb WHERE glid = ? AND lb <> '工程' LIMIT 1"), {row.stid}).isValid();
}

// ---- variable sums ----

// The six sums of a ProjectList in attribute order: other items, labour,
// material, machines, overheads, profit.
using VariableSums = std::array<double, 6>;

int sumgroup(const QString& name) {
    static const QHash<QString, int> groups = {
        {QStringLiteral("qtf"), 0},   {QStringLiteral("scrgf"), 1}, {QStringLiteral("srgf"), 1},
        {QStringLiteral("scclf"), 2}, {QStringLiteral("sclf"), 2},  {QStringLiteral("dezcf"), 2},
        {QStringLiteral("desbf"), 2}, {QStringLiteral("scjxf"), 3}, {QStringLiteral("sjxf"), 3},
        {QStringLiteral("glf"), 4},   {QStringLiteral("jglf"), 4},  {QStringLiteral("lr"), 5},
        {QStringLiteral("jlr"), 5}};
    return groups.value(name, -1);
}

// Over every unit (no unit given) or over one.
VariableSums variablesums(db::Database& db, std::optional<qint64> unit) {
    VariableSums sums{};
    db::Query q(db, unit ? QStringLiteral("SELECT bl, je FROM xtbl WHERE glid = ?")
                         : QStringLiteral("SELECT bl, je FROM xtbl"));
    if (unit) q.bind({*unit});
    while (q.next()) {
        const int g = sumgroup(q.text(0).toLower());
        if (g < 0) continue;
        if (const auto v = q.number(1)) sums[size_t(g)] += *v;
    }
    return sums;
}

// The costs a project or unit list splits its total into. The format
// names gcgl.jzf and gcgl.qsf for the bill items and the measures, but
// gcgl.qsf holds the 总价措施 table's total alone (the unit-rate measures of
// the measures sheet are in gcgl.azf) and gcgl.jzf the items at the prices
// of sheet 1 without the fees a quota budget adds in its summary. So the
// measures are the 措施项目费 of the fee summary (its top lines named for
// measures, gcgl.qsf where no summary has one) and the bill items what the
// total holds besides measures, other items, statutory fees and tax: in a
// bill project its 分部分项工程费, in a quota budget its items with their
// overhead, profit and price difference. The five add up to the total.
struct ListCosts {
    double items = 0, measures = 0, other = 0, lawfee = 0, tax = 0;
};

// A unit's measures: its summary's top measure lines, else its gcgl.qsf.
double unitmeasures(db::Database& db, qint64 unit, const QVariant& qsf) {
    db::Query q(db, QStringLiteral("SELECT sum(je), count(*) FROM hzb WHERE glid = ? AND syid = 0 AND "
                                   "length(LayerID) = 3 AND coalesce(hj, 0) = 0 AND mc LIKE '%措施%'"));
    q.bind({unit});
    if (q.next() && q.number(1).value_or(0) > 0) return q.number(0).value_or(0);
    return storednumber(qsf).value_or(0);
}

// The costs of a unit's list, or with no unit given of the project's: its
// measures those of every unit project (the leaves below the single
// projects).
ListCosts listcosts(db::Database& db, const BidTreeRow& row, std::optional<qint64> unit, double other) {
    ListCosts c;
    c.other = other;
    c.lawfee = storednumber(row.gf).value_or(0);
    c.tax = storednumber(row.sl).value_or(0);
    if (unit) {
        c.measures = unitmeasures(db, *unit, row.qsf);
    } else {
        db::Recordset units = db.query(
            QStringLiteral("SELECT stid, qsf FROM gcgl AS g WHERE length(syid) > 6 AND NOT EXISTS (SELECT 1 FROM gcgl "
                           "AS c WHERE length(c.syid) > length(g.syid) AND substr(c.syid, 1, length(g.syid)) = g.syid)"));
        for (; !units.eof(); units.moveNext())
            c.measures += unitmeasures(db, units.field(0).toLongLong(), units.field(1));
        c.measures = num::roundHalfEven(c.measures, 2);
    }
    c.items = num::roundHalfEven(storednumber(row.zj).value_or(0) - c.measures - c.other - c.lawfee - c.tax, 2);
    return c;
}

void setcosts(XmlNode e, const ListCosts& c) {
    e.set(QStringLiteral("BQItemCost"), number(c.items));
    e.set(QStringLiteral("MeasureItemCost"), number(c.measures));
    e.set(QStringLiteral("OtherItemCost"), number(c.other));
    e.set(QStringLiteral("LawfeeTotal"), number(c.lawfee));
    e.set(QStringLiteral("TaxTotal"), number(c.tax));
}

void setsums(XmlNode e, const VariableSums& s) {
    e.set(QStringLiteral("LaborTotal"), number(s[1]));
    e.set(QStringLiteral("MaterialTotal"), number(s[2]));
    e.set(QStringLiteral("MachineTotal"), number(s[3]));
    e.set(QStringLiteral("OverheadTotal"), number(s[4]));
    e.set(QStringLiteral("ProfitTotal"), number(s[5]));
}

// ---- the unit's sections ----

// The rows of a statement over tjb read as it steps, never collected, each
// row's values by column name.
class SheetRows {
public:
    SheetRows(db::Database& db, const QString& sql, const QVariantList& params) : m_q(db, sql) {
        m_q.bind(params);
        for (int i = 0; i < m_q.columnCount(); ++i) m_columns.insert(m_q.columnName(i).toLower(), i);
    }
    bool next() { return m_q.next(); }
    QVariant field(const QString& name) const { return m_q.value(column(name)); }
    QString text(const QString& name) const { return m_q.text(column(name)); }

private:
    int column(const QString& name) const {
        const auto it = m_columns.constFind(name.toLower());
        if (it == m_columns.constEnd()) throw db::DbError(QStringLiteral("没有列 ") + name);
        return *it;
    }
    db::Query m_q;
    QHash<QString, int> m_columns;
};

class UnitWriter {
public:
    UnitWriter(db::Database& db, const BidResources& resources, qint64 unit)
        : m_db(db), m_res(resources), m_unit(unit), m_usages(db) {}

    void write(XmlNode e) {
        summary(e.append(QStringLiteral("Summary")));
        billtable(e.append(QStringLiteral("BQTable")));
        measuretable(e.append(QStringLiteral("MeasureTable")));
        othertable(e.append(QStringLiteral("OtherTable")));
        dayworktable(e.append(QStringLiteral("DayWorkTable")));
        unitquantities();
        evaluationmaterials(e.append(QStringLiteral("EmployerExamMaterial")));
        resourcetable(e.append(QStringLiteral("Resource")));
    }

private:
    db::Database& m_db;
    const BidResources& m_res;
    qint64 m_unit;
    UnitUsages m_usages;
    BidFeeCodes m_codes;
    // The unit's resource summary (rcj1): quantity by lower-cased code.
    QHash<QString, double> m_quantities;

    void summary(XmlNode e) {
        m_codes.bidfeeclass = 0;
        db::Recordset rs = m_db.query(
            QStringLiteral("SELECT id, bl, je, note, mc, gs, fl FROM hzb WHERE glid = ? AND syid = 0 ORDER BY id, stid"),
            {m_unit});
        for (; !rs.eof(); rs.moveNext()) {
            const QString base = storedtext(rs.field(5));
            // The class of the row's own code; a row whose base has none is 0.
            m_codes.bidfeeclass = 0;
            const QString code = m_codes.bidfeecode(QString(), base);
            XmlNode item = e.append(QStringLiteral("SummaryItem"));
            item.set(QStringLiteral("CostID"), storedtext(rs.field(0)));
            item.set(QStringLiteral("CostCode"), QStringLiteral("F") + storedtext(rs.field(0)));
            item.set(QStringLiteral("CostKind"), QString::number(m_codes.bidfeeclass));
            item.set(QStringLiteral("OrdCode"), storedtext(rs.field(1)));
            item.set(QStringLiteral("Total"), storedtext(rs.field(2)));
            item.set(QStringLiteral("Remark"), storedtext(rs.field(3)));
            item.set(QStringLiteral("Name"), storedtext(rs.field(4)));
            item.set(QStringLiteral("CostBase"), code.isEmpty() ? base : code);
            item.set(QStringLiteral("CostRate"), fractionrate(rs.field(6)));
            item.set(QStringLiteral("NoncompetitiveCost"), kTrue);
        }
    }

    // The resource rows of an item row under `e` (BQResUsageItem or
    // MeasureResUsageItem); a code the price list lacks leaves its element
    // without attributes.
    void usages(XmlNode e, const QString& itemname, qint64 row) {
        for (const UnitUsages::Usage& h : m_usages.of(row)) {
            XmlNode u = e.append(itemname);
            if (const BidResource* r = m_res.find(h.code)) {
                u.set(QStringLiteral("BQResUsageID"), QString::number(r->number));
                u.set(QStringLiteral("ResourceID"), QString::number(r->number));
                u.set(QStringLiteral("Usage"), producttext(h.shl, h.xs));
            }
        }
    }

    // ---- bill table ----

    static constexpr const char* kRowFields =
        "id, lb, deh, mc, note, dw, gcl, xmtz, nr, dj, dj1, rgf, clf, zcf, sbf, jxf, glf, lr, gf, sj, hj, scrgf, scclf, "
        "scjxf, fy, bg";

    // The labour, material and machine columns a row's price is made of:
    // the market ones (scrgf, scclf, scjxf) where the unit price line (dh
    // "dj") of the row's fee program adds them, else those at quota prices,
    // so that a rate's parts add up to the rate (a bill's 综合单价 takes
    // labour, material and machines at market prices).
    struct PartColumns {
        const char* labour = "rgf";
        const char* material = "clf";
        const char* machine = "jxf";
    };
    const PartColumns& partcolumns(const SheetRows& rs) {
        QString fy = rs.text(QStringLiteral("fy")).trimmed();
        if (fy.isEmpty()) fy = rs.text(QStringLiteral("bg")).trimmed();
        auto it = m_parts.constFind(fy);
        if (it != m_parts.cend()) return *it;
        PartColumns c;
        const QString price = m_db.scalar(QStringLiteral("SELECT gs FROM zjb WHERE glid = ? AND fy = ? AND dh = 'dj' "
                                                         "ORDER BY row LIMIT 1"),
                                          {m_unit, fy})
                                  .toString()
                                  .toLower();
        if (price.contains(QStringLiteral("scrgf"))) c.labour = "scrgf";
        if (price.contains(QStringLiteral("scclf"))) c.material = "scclf";
        if (price.contains(QStringLiteral("scjxf"))) c.machine = "scjxf";
        return *m_parts.insert(fy, c);
    }
    QHash<QString, PartColumns> m_parts;  // by fee program

    void billtable(XmlNode table) {
        SheetRows rs(m_db,
                     QStringLiteral("SELECT ") + QLatin1String(kRowFields) +
                         QStringLiteral(" FROM tjb WHERE glid = ? AND bg = 1 AND lb NOT IN "
                                        "('工程', '内容') AND (lb IN ('单项', '分部', '清单') OR ") +
                         QLatin1String(kFilledRow) + QStringLiteral(") ORDER BY syid, id"),
                     {m_unit});
        XmlNode container = table;
        std::optional<XmlNode> toptitle, norm;
        bool nested = false;  // a 单项 row was met: 分部 rows are second-level titles
        while (rs.next()) {
            const QString lb = rs.text(QStringLiteral("lb"));
            if (lb == QStringLiteral("单项") || (lb == QStringLiteral("分部") && !nested)) {
                if (lb == QStringLiteral("单项")) nested = true;
                toptitle = title(table, rs);
                container = *toptitle;
                norm.reset();
            } else if (lb == QStringLiteral("分部")) {
                container = title(*toptitle, rs);
                norm.reset();
            } else if (lb == QStringLiteral("清单")) {
                norm = billitem(container, rs, partcolumns(rs)).append(QStringLiteral("BQNorm"));
            } else if (norm) {
                // A row with no bill above it in its title has no place in
                // the format and is left out.
                normitem(*norm, rs);
            }
        }
    }

    static XmlNode title(XmlNode parent, const SheetRows& rs) {
        XmlNode t = parent.append(QStringLiteral("BQTitle"));
        t.set(QStringLiteral("Code"), storedtext(rs.field(QStringLiteral("deh"))));
        t.set(QStringLiteral("Name"), storedtext(rs.field(QStringLiteral("mc"))));
        t.set(QStringLiteral("Remark"), storedtext(rs.field(QStringLiteral("note"))));
        t.set(QStringLiteral("BQTitleID"), storedtext(rs.field(QStringLiteral("id"))));
        return t;
    }

    static XmlNode billitem(XmlNode parent, const SheetRows& rs, const PartColumns& parts) {
        auto f = [&rs](const char* name) { return storedtext(rs.field(QLatin1String(name))); };
        XmlNode b = parent.append(QStringLiteral("BQItem"));
        b.set(QStringLiteral("BQItemID"), f("id"));
        b.set(QStringLiteral("Code"), f("deh"));
        b.set(QStringLiteral("Name"), f("mc"));
        b.set(QStringLiteral("Unit"), f("dw"));
        b.set(QStringLiteral("Quantity"), f("gcl"));
        b.set(QStringLiteral("MainBQItem"), kTrue);
        b.set(QStringLiteral("Remark"), f("note"));
        b.set(QStringLiteral("Attr"), f("xmtz"));
        b.set(QStringLiteral("ProjectContent"), f("nr"));
        b.set(QStringLiteral("Rate"), f("dj"));
        b.set(QStringLiteral("LimitedRate"), f("dj1"));
        b.set(QStringLiteral("LaborRate"), f(parts.labour));
        b.set(QStringLiteral("MaterialRate"), f(parts.material));
        b.set(QStringLiteral("MainMaterialRate"), f("zcf"));
        b.set(QStringLiteral("EquipmentRate"), f("sbf"));
        b.set(QStringLiteral("MachineRate"), f(parts.machine));
        b.set(QStringLiteral("RestRate"), kZero);
        b.set(QStringLiteral("OverheadRate"), f("glf"));
        b.set(QStringLiteral("ProfitRate"), f("lr"));
        b.set(QStringLiteral("RiskRate"), kZero);
        b.set(QStringLiteral("LawfeeRate"), perquantity(rs.field(QStringLiteral("gf")), rs.field(QStringLiteral("gcl"))));
        b.set(QStringLiteral("TaxRate"), f("sj"));
        b.set(QStringLiteral("Addup"), f("hj"));
        return b;
    }

    // The two kinds of quota row: under a bill item and under a measure item.
    struct RowKind {
        QString element, usage, usageitem, total;
        bool equipmentzero;  // EquipmentRate 0 when sbf is empty
    };
    static const RowKind& billrow() {
        static const RowKind k{QStringLiteral("BQNormItem"), QStringLiteral("BQResUsage"),
                               QStringLiteral("BQResUsageItem"), QStringLiteral("Total"), false};
        return k;
    }
    static const RowKind& measurerow() {
        static const RowKind k{QStringLiteral("MeasureNormItem"), QStringLiteral("MeasureResUsage"),
                               QStringLiteral("MeasureResUsageItem"), QStringLiteral("Addup"), true};
        return k;
    }

    void normitem(XmlNode norm, const SheetRows& rs, const RowKind& kind = billrow()) {
        auto f = [&rs](const char* name) { return storedtext(rs.field(QLatin1String(name))); };
        const PartColumns& parts = partcolumns(rs);
        XmlNode n = norm.append(kind.element);
        n.set(kind.element + QStringLiteral("ID"), f("id"));
        n.set(QStringLiteral("Code"), f("deh"));
        n.set(QStringLiteral("Name"), f("mc"));
        n.set(QStringLiteral("Unit"), f("dw"));
        n.set(QStringLiteral("Quantity"), f("gcl"));
        n.set(QStringLiteral("LaborRate"), f(parts.labour));
        n.set(QStringLiteral("MaterialRate"), f(parts.material));
        n.set(QStringLiteral("MainMaterialRate"), f("zcf"));
        n.set(QStringLiteral("EquipmentRate"),
              kind.equipmentzero ? storedor(rs.field(QStringLiteral("sbf")), kZero) : f("sbf"));
        n.set(QStringLiteral("MachineRate"), f(parts.machine));
        n.set(QStringLiteral("RestRate"), kZero);
        n.set(QStringLiteral("OverheadRate"), f("glf"));
        n.set(QStringLiteral("ProfitRate"), f("lr"));
        n.set(QStringLiteral("RiskRate"), kZero);
        n.set(QStringLiteral("LawfeeRate"), perquantity(rs.field(QStringLiteral("gf")), rs.field(QStringLiteral("gcl"))));
        n.set(QStringLiteral("TaxRate"), f("sj"));
        n.set(QStringLiteral("Rate"), f("dj"));
        n.set(kind.total, f("hj"));
        n.set(QStringLiteral("Remark"), f("note"));
        usages(n.append(kind.usage), kind.usageitem, rs.field(QStringLiteral("id")).toLongLong());
    }

    // ---- measure table ----

    void measuretable(XmlNode table) {
        db::Recordset titles = m_db.query(
            QStringLiteral("SELECT id, bl, mc, note, LayerID FROM csxmb WHERE syid = ? AND substr(st, 1, 1) = '_' "
                           "ORDER BY id, rowid"),
            {m_unit});
        for (; !titles.eof(); titles.moveNext()) {
            XmlNode t = table.append(QStringLiteral("MeasureTitle"));
            t.set(QStringLiteral("MeasureTitleID"), storedtext(titles.field(0)));
            t.set(QStringLiteral("OrdCode"), storedtext(titles.field(1)));
            t.set(QStringLiteral("Name"), storedtext(titles.field(2)));
            t.set(QStringLiteral("Remark"), storedtext(titles.field(3)));
            const QString layer = titles.text(QStringLiteral("LayerID"));
            // A title without a level code has no rows below it.
            if (layer.isEmpty()) continue;
            db::Recordset items = m_db.query(
                QStringLiteral("SELECT id, bl, mc, dw, gcl, note, gs, fl, rgf, clf, jxf, glf, lr, je FROM csxmb "
                               "WHERE syid = ? AND substr(LayerID, 1, ?) = ? AND LayerID <> ? ORDER BY id, rowid"),
                {m_unit, int(layer.size()), layer, layer});
            for (; !items.eof(); items.moveNext()) measureitem(t, items);
        }
    }

    void measureitem(XmlNode title, const db::Recordset& rs) {
        auto f = [&rs](const char* name) { return storedtext(rs.field(QLatin1String(name))); };
        auto orzero = [&rs](const char* name) { return storedor(rs.field(QLatin1String(name)), kZero); };
        XmlNode m = title.append(QStringLiteral("MeasureItem"));
        m.set(QStringLiteral("MeasureItemID"), f("id"));
        m.set(QStringLiteral("OrdCode"), f("bl"));
        m.set(QStringLiteral("Name"), f("mc"));
        m.set(QStringLiteral("Unit"), f("dw"));
        m.set(QStringLiteral("Quantity"), orzero("gcl"));
        m.set(QStringLiteral("NoncompetitiveCost"), kTrue);
        m.set(QStringLiteral("Remark"), f("note"));
        m.set(QStringLiteral("CostBase"), f("gs"));
        m.set(QStringLiteral("CostRate"), fractionrate(rs.field(QStringLiteral("fl"))));
        m.set(QStringLiteral("Rate"), kZero);
        m.set(QStringLiteral("LaborRate"), orzero("rgf"));
        m.set(QStringLiteral("MaterialRate"), orzero("clf"));
        m.set(QStringLiteral("MainMaterialRate"), kZero);
        m.set(QStringLiteral("EquipmentRate"), kZero);
        m.set(QStringLiteral("MachineRate"), orzero("jxf"));
        m.set(QStringLiteral("RestRate"), kZero);
        m.set(QStringLiteral("OverheadRate"), orzero("glf"));
        m.set(QStringLiteral("ProfitRate"), orzero("lr"));
        m.set(QStringLiteral("RiskRate"), kZero);
        m.set(QStringLiteral("LawfeeRate"), kZero);
        m.set(QStringLiteral("TaxRate"), kZero);
        m.set(QStringLiteral("Total"), f("je"));
        measurenorms(m, f("gs"));
    }

    // The quota rows of the measure sheet that price a measure item: the
    // direct children of the first sheet-10 row coded as the item's base.
    void measurenorms(XmlNode item, const QString& base) {
        if (base.isEmpty()) return;
        if (const auto v = num::numberOf(base); v && *v == 0) return;
        const QVariant head = m_db.scalar(
            QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND bg = 10 AND deh = ? ORDER BY syid, id LIMIT 1"),
            {m_unit, base});
        if (!head.isValid() || head.isNull()) return;
        SheetRows rs(m_db,
                     QStringLiteral("SELECT ") + QLatin1String(kRowFields) +
                         QStringLiteral(" FROM tjb WHERE glid = ? AND bg = 10 AND dwxs = ? AND ") +
                         QLatin1String(kFilledRow) + QStringLiteral(" ORDER BY syid, id"),
                     {m_unit, head});
        std::optional<XmlNode> norm;
        while (rs.next()) {
            if (!norm) norm = item.append(QStringLiteral("MeasureNorm"));
            normitem(*norm, rs, measurerow());
        }
    }

    // ---- other items and day work ----

    // The groups of a fee table: each top row (a three-character level
    // code) with the rows below it, in id order. Rows without a name are
    // left out where `named` asks for it.
    struct Group {
        QVariantList top;
        std::vector<QVariantList> below;
    };
    std::vector<Group> groups(const QString& table, const QString& fields, bool named) {
        const QString namecheck = named ? QStringLiteral(" AND mc IS NOT NULL") : QString();
        std::vector<Group> out;
        db::Recordset tops =
            m_db.query(QStringLiteral("SELECT rowid, LayerID, ") + fields + QStringLiteral(" FROM ") + table +
                           QStringLiteral(" WHERE syid = ? AND length(LayerID) = 3") + namecheck +
                           QStringLiteral(" ORDER BY id, rowid"),
                       {m_unit});
        for (; !tops.eof(); tops.moveNext()) {
            Group g;
            for (int i = 2; i < tops.fieldCount(); ++i) g.top << tops.field(i);
            db::Recordset rs =
                m_db.query(QStringLiteral("SELECT rowid, ") + fields + QStringLiteral(" FROM ") + table +
                               QStringLiteral(" WHERE syid = ? AND substr(LayerID, 1, 3) = ?") + namecheck +
                               QStringLiteral(" ORDER BY id, rowid"),
                           {m_unit, tops.field(1)});
            for (; !rs.eof(); rs.moveNext()) {
                if (rs.field(0) == tops.field(0)) continue;  // the top row itself
                QVariantList row;
                for (int i = 1; i < rs.fieldCount(); ++i) row << rs.field(i);
                g.below.push_back(row);
            }
            out.push_back(std::move(g));
        }
        return out;
    }

    void othertable(XmlNode table) {
        // id, bl, mc, gs, fl, je, note
        for (const Group& g : groups(QStringLiteral("qtxmf"), QStringLiteral("id, bl, mc, gs, fl, je, note"), true)) {
            if (g.below.empty()) {
                otheritem(table, g.top);
                continue;
            }
            XmlNode t = table.append(QStringLiteral("OtherTitle"));
            t.set(QStringLiteral("OtherTitleID"), storedtext(g.top[0]));
            t.set(QStringLiteral("OrdCode"), storedtext(g.top[1]));
            t.set(QStringLiteral("Name"), storedtext(g.top[2]));
            t.set(QStringLiteral("Remark"), storedtext(g.top[6]));
            for (const QVariantList& row : g.below) otheritem(t, row);
        }
    }

    void otheritem(XmlNode parent, const QVariantList& row) {
        const QString base = storedtext(row[3]);
        const QString code = m_codes.bidfeecode(storedtext(row[2]), base);
        XmlNode o = parent.append(QStringLiteral("OtherItem"));
        o.set(QStringLiteral("OtherItemID"), storedtext(row[0]));
        o.set(QStringLiteral("OrdCode"), storedtext(row[1]));
        o.set(QStringLiteral("Name"), storedtext(row[2]));
        o.set(QStringLiteral("CostBase"), code.isEmpty() ? base : code);
        o.set(QStringLiteral("CostRate"), fractionrate(row[4]));
        o.set(QStringLiteral("Total"), storedtext(row[5]));
        o.set(QStringLiteral("NoncompetitiveCost"), kTrue);
        o.set(QStringLiteral("Remark"), storedtext(row[6]));
        o.set(QStringLiteral("CostKind"), kZero);
    }

    void dayworktable(XmlNode table) {
        // id, bl, mc, dw, gcl, dj, hj, note
        for (const Group& g :
             groups(QStringLiteral("jzjc"), QStringLiteral("id, bl, mc, dw, gcl, dj, hj, note"), false)) {
            if (g.below.empty()) continue;
            XmlNode t = table.append(QStringLiteral("DayWorkTitle"));
            t.set(QStringLiteral("DayWorkTitleID"), storedtext(g.top[0]));
            t.set(QStringLiteral("OrdCode"), storedtext(g.top[1]));
            t.set(QStringLiteral("Name"), storedtext(g.top[2]));
            t.set(QStringLiteral("Remark"), storedtext(g.top[7]));
            for (const QVariantList& row : g.below) {
                XmlNode d = t.append(QStringLiteral("DayWorkItem"));
                d.set(QStringLiteral("DayWorkItemID"), storedtext(row[0]));
                d.set(QStringLiteral("OrdCode"), storedtext(row[1]));
                d.set(QStringLiteral("Name"), storedtext(row[2]));
                d.set(QStringLiteral("Unit"), storedtext(row[3]));
                d.set(QStringLiteral("Quantity"), storedor(row[4], kZero));
                d.set(QStringLiteral("Rate"), storedtext(row[5]));
                d.set(QStringLiteral("Addup"), storedtext(row[6]));
                d.set(QStringLiteral("Remark"), storedtext(row[7]));
            }
        }
    }

    // ---- materials and resources ----

    void unitquantities() {
        m_quantities.clear();
        db::Query q(m_db, QStringLiteral("SELECT cjid, sum(shl) FROM rcj1 WHERE glid = ? GROUP BY cjid"));
        q.bind({m_unit});
        while (q.next())
            if (const auto v = q.number(1)) m_quantities.insert(q.text(0).toLower(), *v);
    }

    std::optional<double> unitquantity(const QString& code) const {
        const auto it = m_quantities.constFind(code.toLower());
        if (it == m_quantities.constEnd()) return std::nullopt;
        return *it;
    }

    void evaluationmaterials(XmlNode table) {
        for (const BidResource& r : m_res.rows()) {
            if (storedtext(r.zcf) != QStringLiteral("评标材料")) continue;
            // A material the unit does not use is there with nothing of it.
            const double quantity = unitquantity(r.code).value_or(0);
            const QString id = QString::number(r.number);
            XmlNode m = table.append(QStringLiteral("ProjectList"));
            m.set(QStringLiteral("EmployerExamMaterialID"), id);
            m.set(QStringLiteral("OrdCode"), id);
            m.set(QStringLiteral("Code"), r.code);
            m.set(QStringLiteral("name"), storedtext(r.mc));
            m.set(QStringLiteral("Specification"), storedtext(r.xhgg));
            m.set(QStringLiteral("Unit"), storedtext(r.dw));
            m.set(QStringLiteral("Quantity"), number(quantity));
            m.set(QStringLiteral("Rate"), storedtext(r.scdj));
            m.set(QStringLiteral("LimitedRate"), storedtext(r.scdj));
            m.set(QStringLiteral("Addup"), producttext(r.scdj, quantity));
            m.set(QStringLiteral("ProducingArea"), storedtext(r.cd));
            m.set(QStringLiteral("Supplier"), storedtext(r.cj));
            m.set(QStringLiteral("Remark"), storedtext(r.note));
            m.set(QStringLiteral("ResourceCode"), r.code);
        }
    }

    void resourcetable(XmlNode table) {
        for (const BidResource& r : m_res.rows()) {
            const auto quantity = unitquantity(r.code);
            if (!quantity) continue;  // the unit does not use it
            const QString id = QString::number(r.number);
            XmlNode item = table.append(QStringLiteral("ResourceItem"));
            item.set(QStringLiteral("JobResourceID"), id);
            item.set(QStringLiteral("ResourceID"), id);
            item.set(QStringLiteral("Code"), r.code);
            item.set(QStringLiteral("name"), storedtext(r.mc));
            item.set(QStringLiteral("Specification"), storedtext(r.xhgg));
            item.set(QStringLiteral("Unit"), storedtext(r.dw));
            item.set(QStringLiteral("Quantity"), number(*quantity));
            item.set(QStringLiteral("Rate"), storedtext(r.scdj));
            item.set(QStringLiteral("Addup"), producttext(r.scdj, *quantity));
            const auto cls = storednumber(r.cjlb);
            item.set(QStringLiteral("CostKind"), cls ? QString::number(resourcecostkind(int(*cls))) : QString());
            const auto zc = storednumber(r.zc);
            item.set(QStringLiteral("MainMaterialFlag"), zc && *zc != 0 ? kTrue : QStringLiteral("False"));
            item.set(QStringLiteral("ProducingArea"), storedtext(r.cd));
            item.set(QStringLiteral("Supplier"), storedtext(r.cj));
            item.set(QStringLiteral("Provider"), storedtext(r.zcf) == QStringLiteral("甲供材") ? QStringLiteral("1") : kZero);
            db::Query parts(m_db, QStringLiteral("SELECT cjid, sl FROM cjphb WHERE phid = ? ORDER BY rowid"));
            parts.bind({r.code});
            while (parts.next()) {
                const BidResource* c = m_res.find(parts.text(0));
                if (!c) continue;
                XmlNode u = item.append(QStringLiteral("ResourceUsage"));
                u.set(QStringLiteral("JobResourceID"), QString::number(c->number));
                u.set(QStringLiteral("ResourceID"), QString::number(c->number));
                u.set(QStringLiteral("Usage"), storedtext(parts.value(1)));
            }
        }
    }
};

}  // namespace

QString gcxxtext(db::Database& db, const QString& key) { return project::readgcxx(db, key).value_or(QString()); }

bool isbidproject(db::Database& db) {
    try {
        return db.scalar(QStringLiteral("SELECT 1 FROM xtxx WHERE mc = '计价方式' AND nr = '2' LIMIT 1")).isValid();
    } catch (const db::DbError&) {
        return true;
    }
}

BidTree readbidtree(db::Database& db) {
    BidTree tree;
    std::vector<BidTreeRow> all;
    {
        db::Recordset rs =
            db.query(QStringLiteral("SELECT stid, syid, mc, lb, zj, jzf, qsf, gf, sl FROM gcgl ORDER BY syid, stid"));
        for (; !rs.eof(); rs.moveNext()) {
            BidTreeRow r;
            r.stid = rs.field(0).toLongLong();
            r.syid = rs.text(QStringLiteral("syid"));
            r.mc = rs.field(2);
            r.lb = rs.field(3);
            r.zj = rs.field(4);
            r.jzf = rs.field(5);
            r.qsf = rs.field(6);
            r.gf = rs.field(7);
            r.sl = rs.field(8);
            all.push_back(std::move(r));
        }
    }
    // Codes of the rows left out: a row of total 0 and all below it.
    QSet<QString> zero;
    for (const BidTreeRow& r : all)
        if (zerototal(r.zj)) zero.insert(r.syid);
    auto dropped = [&zero](const QString& syid) {
        for (qsizetype n = 3; n <= syid.size(); n += 3)
            if (zero.contains(syid.left(n))) return true;
        return zero.contains(syid);
    };
    QHash<QString, int> placed;  // code of a written project or single project → its row
    for (BidTreeRow& r : all) {
        if (dropped(r.syid)) continue;
        const qsizetype length = r.syid.size();
        const QString name = storedtext(r.mc);
        if (length == 3) {
            r.level = 1;
        } else {
            const int parent = placed.value(r.syid.left(length == 6 ? 3 : 6), -1);
            if (length < 6 || parent < 0 || tree.rows[size_t(parent)].level != (length == 6 ? 1 : 2)) {
                tree.rows.clear();
                tree.refusal = QStringLiteral("工程项目[") + name +
                               QStringLiteral("]没有上级项目，工程结构有误，不能生成电子评标文件!");
                return tree;
            }
            r.level = length == 6 ? 2 : 3;
            r.parent = parent;
            if (r.level == 2 && holdsitems(db, r)) {
                tree.rows.clear();
                tree.refusal = QStringLiteral("单位工程[") + name +
                               QStringLiteral("]直接位于工程之下，电子评标文件只写入单项工程下的单位工程，"
                                              "请先把它放到一个单项工程中!");
                return tree;
            }
        }
        if (r.level < 3) placed.insert(r.syid, int(tree.rows.size()));
        tree.rows.push_back(r);
    }
    return tree;
}

void writebiddocument(db::Database& db, const BidResources& resources, const BidTree& tree, XmlSink& sink) {
    XmlOut out(sink);
    XmlNode root = out.root(QStringLiteral("ConstructProject"));
    auto gcxx = [&db](const char* key) { return gcxxtext(db, QLatin1String(key)); };
    root.set(QStringLiteral("FileType"), isbidproject(db) ? QStringLiteral("2") : kZero);
    root.set(QStringLiteral("Code"), gcxx("ysbh"));
    root.set(QStringLiteral("Name"), gcxx("ysmc"));
    root.set(QStringLiteral("Tenderee"), gcxx("zbr"));
    root.set(QStringLiteral("ConstructVersion"), gcxx("ConstructVersion"));
    root.set(QStringLiteral("TendereeProxy"), gcxx("BZDW"));
    root.set(QStringLiteral("BuildUnit"), gcxx("BuildUnit"));
    root.set(QStringLiteral("AreaKind"), QString::number(bidareakind(gcxx("dqlb"))));

    root.append(QStringLiteral("ProjectAddiInfo"));
    XmlNode tender = root.append(QStringLiteral("TenderInfo"));
    auto orzero = [&gcxx](const char* key) {
        const QString v = gcxx(key);
        return v.isEmpty() ? kZero : v;
    };
    tender.set(QStringLiteral("Tenderer"), gcxx("tbr"));
    tender.set(QStringLiteral("Total"), orzero("Total"));
    tender.set(QStringLiteral("Duration"), orzero("Duration"));
    tender.set(QStringLiteral("Deposit"), orzero("Deposit"));
    tender.set(QStringLiteral("QualityPromise"), gcxx("QualityPromise"));
    tender.set(QStringLiteral("SuretyKind"), QString::number(suretykind(gcxx("SuretyKind"))));
    tender.set(QStringLiteral("ProjectManager"), gcxx("ProjectManager"));

    // Elements of the written project and single-project rows, by row.
    QHash<int, XmlNode> elements;
    for (size_t i = 0; i < tree.rows.size(); ++i) {
        const BidTreeRow& r = tree.rows[i];
        if (r.level == 1) {
            XmlNode p = root.append(QStringLiteral("ProjectList"));
            p.set(QStringLiteral("ProjectListID"), QString::number(r.stid));
            p.set(QStringLiteral("Name"), storedtext(r.mc));
            p.set(QStringLiteral("ProjectType"), kZero);
            p.set(QStringLiteral("Speciality"), kZero);
            p.set(QStringLiteral("Total"), storedtext(r.zj));
            const VariableSums sums = variablesums(db, std::nullopt);
            setcosts(p, listcosts(db, r, std::nullopt, sums[0]));
            setsums(p, sums);
            elements.insert(int(i), p);
        } else if (r.level == 2) {
            XmlNode p = elements.value(r.parent).append(QStringLiteral("ProjectList"));
            p.set(QStringLiteral("Name"), storedtext(r.mc));
            p.set(QStringLiteral("ProjectType"), QStringLiteral("1"));
            p.set(QStringLiteral("ProjectListID"), QString::number(r.stid));
            p.set(QStringLiteral("Total"), storedtext(r.zj));
            p.set(QStringLiteral("Speciality"), kZero);
            elements.insert(int(i), p);
        } else {
            XmlNode u = elements.value(r.parent).append(QStringLiteral("ProjectList"));
            u.set(QStringLiteral("ProjectListID"), QString::number(r.stid));
            u.set(QStringLiteral("Name"), storedtext(r.mc));
            u.set(QStringLiteral("ProjectType"), QStringLiteral("2"));
            u.set(QStringLiteral("Speciality"), QString::number(specialitykind(storedtext(r.lb))));
            const VariableSums sums = variablesums(db, r.stid);
            setcosts(u, listcosts(db, r, r.stid, sums[0]));
            setsums(u, sums);
            u.set(QStringLiteral("Total"), storedtext(r.zj));
            UnitWriter(db, resources, r.stid).write(u);
        }
    }
    out.finish();
}

XmlElement biddocument(db::Database& db, const BidResources& resources, const BidTree& tree) {
    XmlTreeSink sink;
    writebiddocument(db, resources, tree, sink);
    return sink.take();
}

}  // namespace gj::exchange
