#include "exchange/bidxml/bid_document.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <array>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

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

// The costs a project or unit list splits its total into, each a figure
// of the unit's fee summary. The format names gcgl.jzf and gcgl.qsf for the
// bill items and the measures, but gcgl.qsf holds the 总价措施 table's total
// alone (the measures sheet's items are in gcgl.azf) and gcgl.jzf the items
// of sheet 1 without the overhead, profit and price difference a quota
// budget adds in its summary. So both are read from the summary's top lines
// (its total lines left out): the measures are the lines named for
// measures, the bill items the lines that are neither measures, other
// items, statutory fees nor tax (分部分项工程费 of a bill project; 直接工程费,
// 企业管理费, 利润 and 价差 of a quota budget). A unit without such lines takes
// gcgl.jzf and gcgl.qsf. Other items, statutory fees and tax are the unit's
// qtf and its gcgl.gf and gcgl.sl, which the summary's lines of those names
// write.
struct ListCosts {
    double items = 0, measures = 0, other = 0, lawfee = 0, tax = 0;
};

// A unit's bill items and measures.
std::pair<double, double> unititemsandmeasures(db::Database& db, qint64 unit, const QVariant& jzf, const QVariant& qsf) {
    db::Query q(db, QStringLiteral(
                        "SELECT sum(CASE WHEN measure THEN je END), count(CASE WHEN measure THEN 1 END), "
                        "sum(CASE WHEN NOT measure AND NOT other THEN je END), count(*) FROM (SELECT je, "
                        "coalesce(mc, '') LIKE '%措施%' AS measure, (coalesce(mc, '') LIKE '%其他项目%' OR "
                        "coalesce(mc, '') LIKE '%规费%' OR coalesce(mc, '') LIKE '%税金%' OR "
                        "lower(coalesce(bl, '')) IN ('qtf', 'gf', 'sj')) AS other FROM hzb WHERE glid = ? AND "
                        "syid = 0 AND length(LayerID) = 3 AND coalesce(hj, 0) = 0)"));
    q.bind({unit});
    std::pair<double, double> c{storednumber(jzf).value_or(0), storednumber(qsf).value_or(0)};
    if (!q.next()) return c;
    if (q.number(3).value_or(0) > 0) c.first = q.number(2).value_or(0);
    if (q.number(1).value_or(0) > 0) c.second = q.number(0).value_or(0);
    return c;
}

// The costs of a unit's list, or with no unit given of the project's: its
// bill items and measures those of every unit project (the leaves below the
// single projects).
ListCosts listcosts(db::Database& db, const BidTreeRow& row, std::optional<qint64> unit, double other) {
    ListCosts c;
    c.other = other;
    c.lawfee = storednumber(row.gf).value_or(0);
    c.tax = storednumber(row.sl).value_or(0);
    if (unit) {
        std::tie(c.items, c.measures) = unititemsandmeasures(db, *unit, row.jzf, row.qsf);
        return c;
    }
    db::Recordset units = db.query(
        QStringLiteral("SELECT stid, jzf, qsf FROM gcgl AS g WHERE length(syid) > 6 AND NOT EXISTS (SELECT 1 FROM gcgl "
                       "AS c WHERE length(c.syid) > length(g.syid) AND substr(c.syid, 1, length(g.syid)) = g.syid)"));
    for (; !units.eof(); units.moveNext()) {
        const auto [items, measures] =
            unititemsandmeasures(db, units.field(0).toLongLong(), units.field(1), units.field(2));
        c.items += items;
        c.measures += measures;
    }
    c.items = num::roundHalfEven(c.items, 2);
    c.measures = num::roundHalfEven(c.measures, 2);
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
    // The statement again from the top with other values; its first row.
    bool first(const QVariantList& params) {
        m_q.bind(params);
        return m_q.next();
    }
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
        "id, lb, lbid, deh, mc, note, dw, gcl, xmtz, nr, dj, dj1, rgf, clf, zcf, sbf, jxf, glf, lr, gf, sj, hj, scrgf, "
        "scclf, scjxf, fy, bg";

    // The columns of the parts a row's price is made of, as the unit price
    // line (dh "dj") of the row's fee program adds them: labour, material
    // and machines at market prices (scrgf, scclf, scjxf) where it adds
    // those, else at quota prices; overhead and profit only where it adds
    // them (a quota budget prices its items without and charges them in its
    // summary). So a rate's parts add up to the rate. Without such a line,
    // the columns at quota prices with overhead and profit.
    struct PartColumns {
        const char* labour = "rgf";
        const char* material = "clf";
        const char* machine = "jxf";
        const char* overhead = "glf";  // nullptr: none in the price
        const char* profit = "lr";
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
        if (!price.trimmed().isEmpty()) {
            static const QRegularExpression name(QStringLiteral("[a-z_][a-z0-9_]*"));
            QSet<QString> names;
            for (const QRegularExpressionMatch& m : name.globalMatch(price)) names.insert(m.captured());
            if (names.contains(QStringLiteral("scrgf"))) c.labour = "scrgf";
            if (names.contains(QStringLiteral("scclf"))) c.material = "scclf";
            if (names.contains(QStringLiteral("scjxf"))) c.machine = "scjxf";
            if (!names.contains(QStringLiteral("glf"))) c.overhead = nullptr;
            if (!names.contains(QStringLiteral("lr"))) c.profit = nullptr;
        }
        return *m_parts.insert(fy, c);
    }
    // The parts of a row's price, from labour to tax, in the order every
    // priced element of the files writes them; a part the price leaves out
    // is 0, and so is an empty equipment part where `equipmentzero` says.
    static void setparts(XmlNode e, const SheetRows& rs, const PartColumns& parts, bool equipmentzero) {
        auto f = [&rs](const char* column) { return column ? storedtext(rs.field(QLatin1String(column))) : kZero; };
        e.set(QStringLiteral("LaborRate"), f(parts.labour));
        e.set(QStringLiteral("MaterialRate"), f(parts.material));
        e.set(QStringLiteral("MainMaterialRate"), f("zcf"));
        e.set(QStringLiteral("EquipmentRate"), equipmentzero ? storedor(rs.field(QStringLiteral("sbf")), kZero) : f("sbf"));
        e.set(QStringLiteral("MachineRate"), f(parts.machine));
        e.set(QStringLiteral("RestRate"), kZero);
        e.set(QStringLiteral("OverheadRate"), f(parts.overhead));
        e.set(QStringLiteral("ProfitRate"), f(parts.profit));
        e.set(QStringLiteral("RiskRate"), kZero);
        e.set(QStringLiteral("LawfeeRate"), perquantity(rs.field(QStringLiteral("gf")), rs.field(QStringLiteral("gcl"))));
        e.set(QStringLiteral("TaxRate"), f("sj"));
    }
    QHash<QString, PartColumns> m_parts;  // by fee program

    // A heading of the bill sheet as the file holds it: its level (lbid),
    // the title it is written as or folded into, and how deep that title
    // stands (0 the table itself, 1 a title, 2 a title within one).
    struct Heading {
        int level;
        XmlNode node;
        int depth;
    };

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
        // The title of the last 单项 or 分部 (the table before one): the
        // format nests titles two deep.
        Heading division{-1, table, 0};
        // The headings below the divisions a project list makes (分项, and
        // 子项 below them) that the rows read stand in, by level: each the
        // title it is written as, or the title it is folded into.
        std::vector<Heading> headings;
        int billlevel = 0;  // the level of the bill whose norm is current
        while (rs.next()) {
            const QString lb = rs.text(QStringLiteral("lb"));
            const int level = rs.field(QStringLiteral("lbid")).toInt();
            if (lb == QStringLiteral("单项") || (lb == QStringLiteral("分部") && !nested)) {
                if (lb == QStringLiteral("单项")) nested = true;
                toptitle = title(table, rs);
                container = *toptitle;
                division = {level, container, 1};
                headings.clear();
                norm.reset();
            } else if (lb == QStringLiteral("分部")) {
                container = title(*toptitle, rs);
                division = {level, container, 2};
                headings.clear();
                norm.reset();
            } else if (lb == QStringLiteral("清单")) {
                norm = billitem(container, rs, partcolumns(rs)).append(QStringLiteral("BQNorm"));
                billlevel = level;
            } else if ((lb == QStringLiteral("分项") || lb == QStringLiteral("子项")) && !(norm && level > billlevel)) {
                // A heading under no bill is no quota item: a title within
                // the one it stands in, or that title itself where the
                // format nests no deeper, so its bills stand in it.
                while (!headings.empty() && headings.back().level >= level) headings.pop_back();
                const Heading parent = headings.empty() ? division : headings.back();
                if (parent.depth < 2)
                    headings.push_back({level, title(parent.node, rs), parent.depth + 1});
                else
                    headings.push_back({level, parent.node, parent.depth});
                container = headings.back().node;
                norm.reset();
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
        setparts(b, rs, parts, false);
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
        setparts(n, rs, parts, kind.equipmentzero);
        n.set(QStringLiteral("Rate"), f("dj"));
        n.set(kind.total, f("hj"));
        n.set(QStringLiteral("Remark"), f("note"));
        usages(n.append(kind.usage), kind.usageitem, rs.field(QStringLiteral("id")).toLongLong());
    }

    // ---- measure table ----
    //
    // Every measure the unit's 措施项目费 is made of, each once, so that their
    // totals add up to it: the items of the measures sheet (sheet 10), under
    // the heading each stands in, then the lines of the measure table (csxmb,
    // 总价措施) and of the other-measures table (qtcsf), each under the row
    // that groups it or under a title for its table. An item of the sheet is
    // a bill, or a row standing in a heading under no bill; its norm lists
    // the rows below it (a row under no bill first itself). A line of a table
    // that names a row of the sheet by its code in its base is priced by that
    // row: the row's direct children are its norm, and the row with what lies
    // below it is not listed again among the sheet's items. Titles and items
    // are numbered 1, 2 … in the unit, as they come from three tables whose
    // own numbers overlap.

    int m_measuretitles = 0, m_measureitems = 0;

    // A line of a measure table: a row whose amount the table's total
    // counts as it stands. The table sums its top rows (not its total
    // rows); a row worked out by a formula or a rate is one amount, the
    // rows below it its details; a row without either sums the rows
    // directly below it, which are counted in its place. A row without a
    // name or an amount is none.
    struct FeeLine {
        QString layer;
        QVariant bl, mc, dw, gcl, note, gs, fl, rgf, clf, jxf, glf, lr, je;
        bool total = false;
    };
    struct FeeGroup {
        std::optional<FeeLine> head;  // the top row whose lines these are; none: the table's own title
        std::vector<FeeLine> lines;
    };
    std::vector<FeeGroup> feegroups(const QString& table) {
        std::vector<FeeLine> rows;
        db::Recordset rs = m_db.query(QStringLiteral("SELECT LayerID, bl, mc, dw, gcl, note, gs, fl, rgf, clf, jxf, "
                                                     "glf, lr, je, coalesce(hj, 0) <> 0 FROM ") +
                                          m_db.quotedTable(table) + QStringLiteral(" WHERE syid = ? ORDER BY id, rowid"),
                                      {m_unit});
        for (; !rs.eof(); rs.moveNext()) {
            FeeLine l;
            l.layer = rs.text(QStringLiteral("LayerID"));
            QVariant* fields[] = {&l.bl, &l.mc, &l.dw, &l.gcl, &l.note, &l.gs, &l.fl,
                                  &l.rgf, &l.clf, &l.jxf, &l.glf, &l.lr, &l.je};
            for (int i = 0; i < 13; ++i) *fields[i] = rs.field(i + 1);
            l.total = rs.field(14).toLongLong() != 0;
            rows.push_back(std::move(l));
        }
        auto below = [&rows](const FeeLine& row) {
            std::vector<const FeeLine*> out;
            for (const FeeLine& o : rows)
                if (o.layer.size() == row.layer.size() + 3 && o.layer.startsWith(row.layer)) out.push_back(&o);
            return out;
        };
        // A row summing the rows below it, not an amount of its own.
        auto sums = [&below](const FeeLine& row) {
            return storedtext(row.gs).trimmed().isEmpty() && storedtext(row.fl).isEmpty() && !below(row).empty();
        };
        std::function<void(const FeeLine&, std::vector<FeeLine>&, int)> collect =
            [&](const FeeLine& row, std::vector<FeeLine>& lines, int depth) {
                if (row.total || depth > 20) return;
                if (sums(row)) {
                    for (const FeeLine* o : below(row)) collect(*o, lines, depth + 1);
                    return;
                }
                const bool named = !storedtext(row.mc).trimmed().isEmpty();
                if (named || storednumber(row.je).value_or(0) != 0) lines.push_back(row);
            };
        std::vector<FeeGroup> groups;
        std::optional<size_t> alone;  // the group of the top rows that are lines themselves
        for (const FeeLine& row : rows) {
            if (row.layer.size() != 3 || row.total) continue;
            if (sums(row)) {
                FeeGroup g{row, {}};
                collect(row, g.lines, 0);
                if (!g.lines.empty()) groups.push_back(std::move(g));
                continue;
            }
            if (!alone) {
                alone = groups.size();
                groups.push_back({});
            }
            collect(row, groups[*alone].lines, 0);
        }
        if (alone && groups[*alone].lines.empty()) groups.erase(groups.begin() + qsizetype(*alone));
        return groups;
    }

    // The first row of the measures sheet coded as a line's base: the row
    // that prices the line; none for an empty base or 0.
    std::optional<qint64> pricingrow(const QVariant& base) {
        const QString code = storedtext(base);
        if (code.isEmpty()) return std::nullopt;
        if (const auto v = num::numberOf(code); v && *v == 0) return std::nullopt;
        const QVariant id = m_db.scalar(
            QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND bg = 10 AND deh = ? ORDER BY syid, id LIMIT 1"),
            {m_unit, code});
        if (!id.isValid() || id.isNull()) return std::nullopt;
        return id.toLongLong();
    }

    void measuretable(XmlNode table) {
        m_measuretitles = m_measureitems = 0;
        const std::vector<FeeGroup> measures = feegroups(QStringLiteral("csxmb"));
        const std::vector<FeeGroup> others = feegroups(QStringLiteral("qtcsf"));
        QSet<qint64> priced;
        for (const auto* groups : {&measures, &others})
            for (const FeeGroup& g : *groups)
                for (const FeeLine& l : g.lines)
                    if (const auto row = pricingrow(l.gs)) priced.insert(*row);
        sheetmeasures(table, priced);
        feemeasures(table, measures, QStringLiteral("总价措施项目"), QStringLiteral("qsf"));
        feemeasures(table, others, QStringLiteral("其他措施项目"), QStringLiteral("dlf"));
    }

    XmlNode measuretitle(XmlNode table, const QVariant& ordcode, const QVariant& name, const QVariant& note) {
        XmlNode t = table.append(QStringLiteral("MeasureTitle"));
        t.set(QStringLiteral("MeasureTitleID"), QString::number(++m_measuretitles));
        t.set(QStringLiteral("OrdCode"), storedtext(ordcode));
        t.set(QStringLiteral("Name"), storedtext(name));
        t.set(QStringLiteral("Remark"), storedtext(note));
        return t;
    }

    // The measures sheet's items under their headings. The sheet's outline
    // is read first (a few fields a row), as each title is written whole.
    void sheetmeasures(XmlNode table, const QSet<qint64>& priced) {
        struct Node {
            qint64 parent = 0;
            QString lb;
            QVariant deh, mc, note;
            bool filled = false;
        };
        QHash<qint64, Node> nodes;
        std::vector<qint64> order;
        {
            db::Query q(m_db, QStringLiteral("SELECT id, dwxs, lb, deh, mc, note, ") + QLatin1String(kFilledRow) +
                                  QStringLiteral(" FROM tjb WHERE glid = ? AND bg = 10 ORDER BY syid, id"));
            q.bind({m_unit});
            while (q.next()) {
                const qint64 id = q.value(0).toLongLong();
                nodes.insert(id, {q.value(1).toLongLong(), q.text(2), q.value(3), q.value(4), q.value(5),
                                  q.value(6).toLongLong() != 0});
                order.push_back(id);
            }
        }
        static const QSet<QString> headingkinds = {QStringLiteral("工程"), QStringLiteral("单项"), QStringLiteral("分部"),
                                                    QStringLiteral("分项"), QStringLiteral("子项")};
        auto heading = [&](qint64 id) {
            const auto it = nodes.constFind(id);
            return it != nodes.cend() && headingkinds.contains(it->lb);
        };
        // A heading under the sheet's top row through headings: what stands
        // in it is in the sheet's total. (Bounded walk: a damaged outline
        // may loop.)
        auto intree = [&](qint64 id) {
            for (int depth = 0; depth < 64 && heading(id); ++depth) {
                const Node& n = nodes[id];
                if (n.lb == QStringLiteral("工程")) return true;
                id = n.parent;
            }
            return false;
        };
        // The row priced by a line, or a row below it.
        auto inpriced = [&](qint64 id) {
            for (int depth = 0; depth < 64 && nodes.contains(id); ++depth) {
                if (priced.contains(id)) return true;
                id = nodes[id].parent;
            }
            return false;
        };
        struct Title {
            qint64 heading;
            std::vector<qint64> items;
        };
        std::vector<Title> titles;
        QHash<qint64, size_t> titleof;           // heading → its title
        QHash<qint64, std::vector<qint64>> below;  // item → the rows under it, in sheet order
        QSet<qint64> items;
        for (const qint64 id : order) {
            const Node& n = nodes[id];
            if (heading(id) || !n.filled || inpriced(id)) continue;
            if (intree(n.parent)) {
                if (n.lb == QStringLiteral("内容") || n.lb == QStringLiteral("注解")) continue;
                items.insert(id);
                auto it = titleof.constFind(n.parent);
                if (it == titleof.cend()) {
                    it = titleof.insert(n.parent, titles.size());
                    titles.push_back({n.parent, {}});
                }
                titles[*it].items.push_back(id);
                continue;
            }
            if (n.lb == QStringLiteral("内容")) continue;
            // The item it stands under, however deep.
            qint64 up = n.parent;
            for (int depth = 0; depth < 64 && nodes.contains(up) && !items.contains(up); ++depth) up = nodes[up].parent;
            if (items.contains(up)) below[up].push_back(id);
        }
        SheetRows rs(m_db, QStringLiteral("SELECT ") + QLatin1String(kRowFields) + QStringLiteral(" FROM tjb WHERE id = ?"),
                     {qint64(0)});
        for (const Title& t : titles) {
            const Node& h = nodes[t.heading];
            XmlNode title = measuretitle(table, h.deh, h.mc, h.note);
            for (const qint64 id : t.items) {
                if (!rs.first({id})) continue;
                XmlNode item = sheetmeasureitem(title, rs);
                // A row under no bill is its own norm, with what lies below it.
                std::vector<qint64> norms;
                if (nodes[id].lb != QStringLiteral("清单")) norms.push_back(id);
                const std::vector<qint64> under = below.value(id);
                norms.insert(norms.end(), under.begin(), under.end());
                if (norms.empty()) continue;
                XmlNode norm = item.append(QStringLiteral("MeasureNorm"));
                for (const qint64 r : norms)
                    if (rs.first({r})) normitem(norm, rs, measurerow());
            }
        }
    }

    // An item of the measures sheet, priced by quantity and unit price as
    // a bill item is.
    XmlNode sheetmeasureitem(XmlNode title, const SheetRows& rs) {
        auto f = [&rs](const char* name) { return storedtext(rs.field(QLatin1String(name))); };
        const PartColumns& parts = partcolumns(rs);
        XmlNode m = title.append(QStringLiteral("MeasureItem"));
        m.set(QStringLiteral("MeasureItemID"), QString::number(++m_measureitems));
        m.set(QStringLiteral("OrdCode"), f("deh"));
        m.set(QStringLiteral("Name"), f("mc"));
        m.set(QStringLiteral("Unit"), f("dw"));
        m.set(QStringLiteral("Quantity"), storedor(rs.field(QStringLiteral("gcl")), kZero));
        // Priced by the bidder: competitive.
        m.set(QStringLiteral("NoncompetitiveCost"), QStringLiteral("False"));
        m.set(QStringLiteral("Remark"), f("note"));
        m.set(QStringLiteral("CostBase"), QString());
        m.set(QStringLiteral("CostRate"), QStringLiteral("1"));
        m.set(QStringLiteral("Rate"), f("dj"));
        setparts(m, rs, parts, true);
        m.set(QStringLiteral("Total"), f("hj"));
        return m;
    }

    // The lines of a measure table, each group under its head row or, for
    // lines standing alone, under a title named for the table and coded by
    // the table's variable (qsf, dlf), as the fee summary names it.
    void feemeasures(XmlNode table, const std::vector<FeeGroup>& groups, const QString& name, const QString& code) {
        for (const FeeGroup& g : groups) {
            XmlNode title = g.head ? measuretitle(table, g.head->bl, g.head->mc, g.head->note)
                                   : measuretitle(table, code, name, QVariant());
            for (const FeeLine& l : g.lines) measureitem(title, l);
        }
    }

    void measureitem(XmlNode title, const FeeLine& l) {
        XmlNode m = title.append(QStringLiteral("MeasureItem"));
        m.set(QStringLiteral("MeasureItemID"), QString::number(++m_measureitems));
        m.set(QStringLiteral("OrdCode"), storedtext(l.bl));
        m.set(QStringLiteral("Name"), storedtext(l.mc));
        m.set(QStringLiteral("Unit"), storedtext(l.dw));
        m.set(QStringLiteral("Quantity"), storedor(l.gcl, kZero));
        m.set(QStringLiteral("NoncompetitiveCost"), kTrue);
        m.set(QStringLiteral("Remark"), storedtext(l.note));
        m.set(QStringLiteral("CostBase"), storedtext(l.gs));
        m.set(QStringLiteral("CostRate"), fractionrate(l.fl));
        m.set(QStringLiteral("Rate"), kZero);
        m.set(QStringLiteral("LaborRate"), storedor(l.rgf, kZero));
        m.set(QStringLiteral("MaterialRate"), storedor(l.clf, kZero));
        m.set(QStringLiteral("MainMaterialRate"), kZero);
        m.set(QStringLiteral("EquipmentRate"), kZero);
        m.set(QStringLiteral("MachineRate"), storedor(l.jxf, kZero));
        m.set(QStringLiteral("RestRate"), kZero);
        m.set(QStringLiteral("OverheadRate"), storedor(l.glf, kZero));
        m.set(QStringLiteral("ProfitRate"), storedor(l.lr, kZero));
        m.set(QStringLiteral("RiskRate"), kZero);
        m.set(QStringLiteral("LawfeeRate"), kZero);
        m.set(QStringLiteral("TaxRate"), kZero);
        m.set(QStringLiteral("Total"), storedtext(l.je));
        if (const auto row = pricingrow(l.gs)) measurenorms(m, *row);
    }

    // The quota rows of the measures sheet that price a line: the direct
    // children of the row its base names.
    void measurenorms(XmlNode item, qint64 head) {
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
