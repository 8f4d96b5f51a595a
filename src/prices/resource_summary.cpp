#include "prices/resource_summary.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "calc/unit_values.h"
#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/resource_list.h"
#include "project/project_session.h"

namespace gj::prices {

namespace {

// The items' consumptions of a sheet (main-material rows aside): each
// resource line's quantity times the item's, summed per resource code.
const QString kConsumptionsByCode = QStringLiteral(
    "SELECT hlb.cjid, sum(tjb.gcl * hlb.shl * hlb.xs) FROM tjb INNER JOIN hlb ON tjb.id = hlb.id "
    "WHERE tjb.bg = ? AND tjb.gcl <> 0 AND tjb.glid = ? AND coalesce(tjb.lb, '') <> '主材' GROUP BY hlb.cjid");
// The same lines one by one, and the items alone.
const QString kConsumptions = QStringLiteral(
    "SELECT hlb.cjid, tjb.gcl * hlb.shl * hlb.xs FROM tjb INNER JOIN hlb ON tjb.id = hlb.id "
    "WHERE tjb.bg = ? AND tjb.gcl <> 0 AND tjb.glid = ? AND coalesce(tjb.lb, '') <> '主材'");
const QString kConsumingItems = QStringLiteral(
    "SELECT tjb.id, tjb.gcl FROM tjb WHERE tjb.bg = ? AND tjb.gcl <> 0 AND tjb.glid = ? "
    "AND coalesce(tjb.lb, '') <> '主材'");

// The loops of a statement's plan, without the sort of a GROUP BY.
QStringList planof(db::Database& db, const QString& sql, const QVariantList& params) {
    QStringList steps = db::queryplan(db, sql, params);
    steps.removeIf([](const QString& step) { return step.startsWith(QLatin1String("USE TEMP B-TREE FOR GROUP BY")); });
    return steps;
}

// Sums per resource code as "sum(...) ... GROUP BY cjid" makes them, from
// the lines added in the order the grouped statement reads them: its sort
// keeps the lines of one code in that order, and sum() adds real values one
// after the other from 0. The codes are written as GROUP BY hands them out:
// NULL first, then in the NOCASE order. Anything whose result could differ
// from the statement's makes the whole summation give up (false): a value
// that is not a real or NULL, a code that is not text, holds a NUL, is no
// valid UTF-8 or differs from another only in case.
class CodeSums {
public:
    // The group of the code in column `column` of the current row; -1 to
    // give up.
    int group(const db::Query& q, int column) {
        if (const std::optional<QByteArrayView> code = q.utf8(column)) {
            if (const auto it = m_bycode.constFind(*code); it != m_bycode.cend()) return *it;
            if (code->contains('\0')) return -1;
            m_groups.push_back({QByteArray(code->data(), code->size())});
            // The view points into the group's own bytes, which stay put.
            m_bycode.insert(QByteArrayView(*m_groups.back().code), int(m_groups.size() - 1));
            return int(m_groups.size() - 1);
        }
        if (!q.isNull(column)) return -1;
        if (m_null < 0) {
            m_null = int(m_groups.size());
            m_groups.push_back({});
        }
        return m_null;
    }
    void add(int group, double value) {
        m_groups[size_t(group)].sum += value;
        m_groups[size_t(group)].any = true;
    }
    // Puts the groups in the order GROUP BY hands the codes out; false to
    // give up.
    bool order() {
        std::vector<std::pair<QByteArray, int>> keys;
        for (size_t g = 0; g < m_groups.size(); ++g) {
            if (!m_groups[g].code) continue;
            const QByteArray& code = *m_groups[g].code;
            if (QString::fromUtf8(code).toUtf8() != code) return false;
            keys.emplace_back(db::nocasekey(code), int(g));
        }
        std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
            return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(),
                                                b.first.end(), [](char x, char y) { return uchar(x) < uchar(y); });
        });
        for (size_t k = 1; k < keys.size(); ++k)
            if (keys[k].first == keys[k - 1].first) return false;
        m_order.clear();
        if (m_null >= 0) m_order.push_back(m_null);
        for (const auto& key : keys) m_order.push_back(key.second);
        return true;
    }
    // Into rcjsl, after order().
    void write(db::Database& db) const {
        db::Query insert(db, QStringLiteral("INSERT INTO rcjsl (cjid, shl) VALUES (?, ?)"));
        for (int g : m_order) {
            const Group& group = m_groups[size_t(g)];
            insert.run({group.code ? QVariant(QString::fromUtf8(*group.code)) : QVariant(),
                        group.any ? QVariant(group.sum) : QVariant()});
        }
    }

private:
    struct Group {
        std::optional<QByteArray> code;  // nullopt: NULL
        double sum = 0;
        bool any = false;  // a value was added (else the sum is NULL)
    };
    std::vector<Group> m_groups;
    QHash<QByteArrayView, int> m_bycode;
    int m_null = -1;
    std::vector<int> m_order;
};

// A real value of column `column`: nullopt for NULL; false to give up on
// any other value.
bool realof(const db::Query& q, int column, std::optional<double>& value) {
    value = q.real(column);
    return value || q.isNull(column);
}

// The sums read line by line through the grouped statement's own plan.
bool sumbylines(db::Database& db, const QVariantList& params, CodeSums& sums) {
    if (planof(db, kConsumptions, params) != planof(db, kConsumptionsByCode, params)) return false;
    db::Query q(db, kConsumptions);
    q.bind(params);
    std::optional<double> v;
    while (q.next()) {
        const int g = sums.group(q, 0);
        if (g < 0 || !realof(q, 1, v)) return false;
        if (v) sums.add(g, *v);
    }
    return sums.order();
}

// Whether hlb_id_cjid orders the lines of an item by code under NOCASE,
// then by rowid.
bool linesbycode(db::Database& db) {
    QStringList keys;
    for (db::Recordset rs = db.query(QStringLiteral("SELECT name, \"desc\", coll FROM pragma_index_xinfo(?) "
                                                    "WHERE key ORDER BY seqno"),
                                     {QStringLiteral("hlb_id_cjid")});
         !rs.eof(); rs.moveNext())
        keys << QStringLiteral("%1 %2 %3").arg(rs.text(QStringLiteral("name")).toLower(),
                                               rs.text(QStringLiteral("desc")),
                                               rs.text(QStringLiteral("coll")).toUpper());
    return keys == QStringList{QStringLiteral("id 0 BINARY"), QStringLiteral("cjid 0 NOCASE")};
}

// The items of a sheet by id: their place in the order the grouped
// statement reads them. A table over the ids' range when that range is not
// much larger than their number, else a hash.
class ItemPlaces {
public:
    // False when two items share an id.
    bool build(const std::vector<qint64>& ids) {
        if (ids.empty()) return true;
        const auto [lo, hi] = std::minmax_element(ids.begin(), ids.end());
        m_lo = *lo;
        const quint64 range = quint64(*hi) - quint64(*lo);
        m_dense = range < 4 * quint64(ids.size()) + 1024;
        if (m_dense) m_table.assign(size_t(range) + 1, -1);
        for (size_t i = 0; i < ids.size(); ++i) {
            if (m_dense) {
                int& place = m_table[size_t(quint64(ids[i]) - quint64(m_lo))];
                if (place >= 0) return false;
                place = int(i);
            } else {
                if (m_hash.contains(ids[i])) return false;
                m_hash.insert(ids[i], int(i));
            }
        }
        return true;
    }
    // -1 for an id no item has.
    int find(qint64 id) const {
        if (!m_dense) return m_hash.value(id, -1);
        const quint64 at = quint64(id) - quint64(m_lo);
        return at < m_table.size() ? m_table[size_t(at)] : -1;
    }

private:
    qint64 m_lo = 0;
    bool m_dense = false;
    std::vector<int> m_table;
    QHash<qint64, int> m_hash;
};

// The sums from one pass over hlb instead of a seek for every line, for a
// sheet that has a good part of the project's items. The grouped statement
// must go through the items in the order they are read here, then through
// each item's lines by hlb_id_cjid (code under NOCASE, then rowid): the
// lines of one code then come item by item, each item's in rowid order,
// which is the order they are added in here. The product is SQLite's:
// (gcl * shl) * xs, NULL from a NULL or NaN. Items sharing an id are left
// to the other ways. Lines stored in the items' order (the usual case) are
// added as they are read; otherwise they are put in that order first.
bool sumbypass(db::Database& db, const QVariantList& params, CodeSums& sums) {
    const QStringList items = planof(db, kConsumingItems, params);
    if (items.size() != 1 ||
        planof(db, kConsumptionsByCode, params) !=
            QStringList{items.first(), QStringLiteral("SEARCH hlb USING INDEX hlb_id_cjid (id=?)")} ||
        !linesbycode(db))
        return false;
    std::vector<double> quantities;  // of the items in order
    ItemPlaces places;
    {
        std::vector<qint64> ids;
        db::Query q(db, kConsumingItems);
        q.bind(params);
        while (q.next()) {
            if (q.isNull(0)) continue;  // joins no line
            const std::optional<qint64> id = q.integer(0);
            const std::optional<double> gcl = q.real(1);
            if (!id || !gcl) return false;
            ids.push_back(*id);
            quantities.push_back(*gcl);
        }
        if (!places.build(ids)) return false;
    }
    struct Line {
        int item;
        int group;
        double product;
        bool null;
    };
    // The lines of the sheet's items in rowid order, added to their sums
    // while they come in the items' order, else kept to be put in it.
    enum class Pass { Done, GiveUp, OutOfOrder };
    std::vector<Line> lines;
    std::vector<int> count;
    auto pass = [&](bool keep) {
        db::Query q(db, QStringLiteral("SELECT id, cjid, shl, xs FROM hlb ORDER BY rowid"));
        std::optional<double> shl, xs;
        int last = 0;
        while (q.next()) {
            const std::optional<qint64> id = q.integer(0);
            if (!id) {
                if (q.isNull(0)) continue;
                return Pass::GiveUp;
            }
            const int item = places.find(*id);
            if (item < 0) continue;
            if (!keep && item < last) return Pass::OutOfOrder;
            last = item;
            const int g = sums.group(q, 1);
            if (g < 0 || !realof(q, 2, shl) || !realof(q, 3, xs)) return Pass::GiveUp;
            Line line{item, g, 0, true};
            if (shl && xs) {
                // Kept in memory apart, so that no multiply-add fuses it with the sum.
                volatile double product = quantities[size_t(item)] * *shl;
                if (!std::isnan(product)) {
                    product = product * *xs;
                    line.product = product;
                    line.null = std::isnan(line.product);
                }
            }
            if (!keep) {
                if (!line.null) sums.add(line.group, line.product);
                continue;
            }
            ++count[size_t(item) + 1];
            lines.push_back(line);
        }
        return Pass::Done;
    };
    Pass done = pass(false);
    if (done == Pass::OutOfOrder) {
        sums = CodeSums();
        lines.reserve(quantities.size() * 8);
        count.assign(quantities.size() + 1, 0);
        done = pass(true);
        if (done != Pass::Done) return false;
        // The lines by item, each item's in rowid order.
        for (size_t i = 1; i < count.size(); ++i) count[i] += count[i - 1];
        std::vector<int> placed(lines.size());
        for (size_t l = 0; l < lines.size(); ++l) placed[size_t(count[size_t(lines[l].item)]++)] = int(l);
        for (int l : placed)
            if (!lines[size_t(l)].null) sums.add(lines[size_t(l)].group, lines[size_t(l)].product);
    }
    return done == Pass::Done && sums.order();
}

// Off: the grouped statement always runs (setsumshortcuts).
bool sumshortcuts = true;

// The consumptions of a sheet summed per resource code into rcjsl, exactly
// as kConsumptionsByCode gives them, without sorting the ~80,000 lines of a
// big unit by code; the grouped statement itself where that cannot be shown.
void sumconsumptions(db::Database& db, qint64 unit, int bg) {
    const QVariantList params{bg, unit};
    if (!sumshortcuts || !db::sumaddsplainly()) {
        db.execute(QStringLiteral("INSERT INTO rcjsl (cjid, shl) ") + kConsumptionsByCode, params);
        return;
    }
    // A pass over every line of the project pays once the sheet has about a
    // quarter of the project's rows.
    const qint64 rows =
        db.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = ? AND bg = ?"), {unit, bg}).toLongLong();
    const qint64 span = db.scalar(QStringLiteral("SELECT max(rowid) FROM tjb")).toLongLong();
    if (4 * rows >= span) {
        CodeSums sums;
        if (sumbypass(db, params, sums)) return sums.write(db);
    }
    if (CodeSums sums; sumbylines(db, params, sums)) return sums.write(db);
    db.execute(QStringLiteral("INSERT INTO rcjsl (cjid, shl) ") + kConsumptionsByCode, params);
}

// One sheet: consumptions per resource, main-material rows times their
// loss factor, then one level of composite components beside the composite
// itself.
void collectsheet(db::Database& db, qint64 unit, int bg) {
    sumconsumptions(db, unit, bg);
    db.execute(QStringLiteral(
                   "INSERT INTO rcjsl (cjid, shl) SELECT hlb.cjid, sum(tjb.gcl * tjb.sh * hlb.shl * hlb.xs) FROM tjb "
                   "INNER JOIN hlb ON tjb.id = hlb.id WHERE tjb.bg = ? AND tjb.gcl <> 0 AND tjb.glid = ? "
                   "AND tjb.lb = '主材' GROUP BY hlb.cjid"),
               {bg, unit});
    db.execute(QStringLiteral("INSERT INTO rcjsl1 (cjid, shl) SELECT cjid, shl FROM rcjsl"));
    db.execute(QStringLiteral(
        "INSERT INTO rcjsl1 (cjid, shl) SELECT cjphb.cjid, sum(rcjsl.shl * cjphb.sl) FROM cjphb "
        "INNER JOIN rcjsl ON cjphb.phid = rcjsl.cjid GROUP BY cjphb.cjid"));
}

// The unit-price path (sheet 1 only): each bill's resources per unit of the
// bill, times the quantity that the sheet-10 rows carrying the bill's code
// add up to; a bill without such rows contributes nothing.
void collectunitprice(db::Database& db, qint64 unit) {
    db.execute(QStringLiteral(
                   "INSERT INTO rcjsl (id1, cjid, shl) SELECT tjb.id1, hlb.cjid, sum(hlb.shl * hlb.xs * tjb.gcl) "
                   "FROM hlb INNER JOIN tjb ON hlb.id = tjb.id WHERE tjb.glid = ? AND tjb.bg = 1 "
                   "GROUP BY tjb.id1, hlb.cjid"),
               {unit});
    db.execute(QStringLiteral("UPDATE rcjsl SET gcl = 0"));
    struct Bill {
        qint64 id1;
        QString code;
    };
    QList<Bill> bills;
    for (db::Recordset rs = db.query(QStringLiteral(
             "SELECT DISTINCT tjb.id1 AS id1, tjb.deh AS deh FROM rcjsl INNER JOIN tjb ON rcjsl.id1 = tjb.id1 "
             "WHERE tjb.lb = '清单' AND tjb.bg = 1 AND tjb.glid = ? ORDER BY tjb.id1"),
             {unit});
         !rs.eof(); rs.moveNext())
        bills.append({qint64(rs.number(QStringLiteral("id1"))), rs.text(QStringLiteral("deh"))});
    for (const Bill& b : bills) {
        const QVariant qty = db.scalar(
            QStringLiteral("SELECT sum(gcl) FROM tjb WHERE debh = ? AND bg = 10 AND glid = ?"), {b.code, unit});
        if (qty.isNull()) continue;
        db.execute(QStringLiteral("UPDATE rcjsl SET gcl = ? WHERE id1 = ?"), {qty.toDouble(), b.id1});
    }
    db.execute(QStringLiteral(
        "INSERT INTO rcjsl1 (cjid, shl) SELECT cjid, sum(shl * gcl) FROM rcjsl GROUP BY cjid"));
    db.execute(QStringLiteral(
        "INSERT INTO rcjsl1 (cjid, shl) SELECT cjphb.cjid, sum(rcjsl.shl * cjphb.sl * rcjsl.gcl) FROM cjphb "
        "INNER JOIN rcjsl ON cjphb.phid = rcjsl.cjid GROUP BY cjphb.cjid"));
}

const QString kUnnamed = QStringLiteral("coalesce(rcj.mc, '') = ''");

// Rows without a name take theirs from the first source that knows the
// code: the item resources, the project price list, the library's list.
// With a library that classifies three main materials the class (sdc) and
// factor (sdcxs) come along, read as every road reads a class: 0 where the
// source has none, or one that is empty or no number.
void fillattributes(project::ProjectSession& s, db::Database& db) {
    const bool three = s.libraries.libthreemat;
    const QString hlbthree = three ? QStringLiteral(", sdc, sdcxs") : QString();
    const QString hthree =
        three ? QStringLiteral(", %1, coalesce(h.sdcxs, 0)").arg(libraries::threematerialclasssql(QStringLiteral("h.sdc")))
              : QString();
    const QString cthree =
        three ? QStringLiteral(", %1, coalesce(c.sdcxs, 0)").arg(libraries::threematerialclasssql(QStringLiteral("c.sdc")))
              : QString();
    db.execute(QStringLiteral(
                   "UPDATE rcj SET (mc, xhgg, dw, dedj, scdj, cjlb, sc, zcf%1) = (SELECT trim(h.mc), h.xhgg, h.dw, "
                   "h.dedj, h.scdj, h.cjlb, h.sc, CASE WHEN instr(h.note, '材') > 0 THEN h.note ELSE rcj.zcf END%2 "
                   "FROM hlb h WHERE h.cjid = rcj.cjid ORDER BY h.stid LIMIT 1) "
                   "WHERE %3 AND EXISTS (SELECT 1 FROM hlb h WHERE h.cjid = rcj.cjid)")
                   .arg(hlbthree, hthree, kUnnamed));
    db.execute(QStringLiteral(
                   "UPDATE rcj SET (mc, xhgg, dw, dedj, scdj, cjlb, sc%1) = (SELECT trim(c.mc), c.xhgg, c.dw, c.dedj, "
                   "c.scdj, c.cjlb, c.sc%2 FROM cjb c WHERE c.cjid = rcj.cjid LIMIT 1) WHERE %3 "
                   "AND NOT EXISTS (SELECT 1 FROM hlb h WHERE h.cjid = rcj.cjid) "
                   "AND EXISTS (SELECT 1 FROM cjb c WHERE c.cjid = rcj.cjid)")
                   .arg(hlbthree, cthree, kUnnamed));

    db::Database* lib = s.libraries.quotalibdb.get();
    if (lib && lib->isOpen() && lib->hasTable(QStringLiteral("cjb"))) {
        // A three-materials library gives its class in SCBH and SCXS, as the
        // row engine reads it; an older layout in sdc and sdcxs.
        const bool scbh = lib->hasColumn(QStringLiteral("cjb"), QStringLiteral("SCBH"));
        const QString classcolumn = scbh ? QStringLiteral("SCBH") : QStringLiteral("sdc");
        const QString factorcolumn = scbh ? QStringLiteral("SCXS") : QStringLiteral("sdcxs");
        const bool libthree = three && lib->hasColumn(QStringLiteral("cjb"), classcolumn) &&
                              lib->hasColumn(QStringLiteral("cjb"), factorcolumn);
        QStringList codes;
        for (db::Recordset rs = db.query(
                 QStringLiteral("SELECT DISTINCT cjid FROM rcj WHERE %1 "
                                "AND NOT EXISTS (SELECT 1 FROM hlb h WHERE h.cjid = rcj.cjid) "
                                "AND NOT EXISTS (SELECT 1 FROM cjb c WHERE c.cjid = rcj.cjid)")
                     .arg(kUnnamed));
             !rs.eof(); rs.moveNext())
            codes << rs.text(QStringLiteral("cjid"));
        const QString select =
            QStringLiteral("SELECT mc, xhgg, dw, dedj, scdj, cjlb, sc%1 FROM cjb WHERE cjid = ?")
                .arg(libthree ? QStringLiteral(", %1 AS sdc, %2 AS sdcxs").arg(classcolumn, factorcolumn) : QString());
        for (const QString& code : codes) {
            db::Recordset c = lib->query(select, {code});
            if (c.eof()) continue;
            db.execute(QStringLiteral("UPDATE rcj SET mc = ?, xhgg = ?, dw = ?, dedj = ?, scdj = ?, cjlb = ?, "
                                      "sc = ?, sdc = ?, sdcxs = ? WHERE cjid = ?"),
                       {c.text(QStringLiteral("mc")).trimmed(), c.field(QStringLiteral("xhgg")),
                        c.field(QStringLiteral("dw")), c.field(QStringLiteral("dedj")),
                        c.field(QStringLiteral("scdj")), c.field(QStringLiteral("cjlb")),
                        c.field(QStringLiteral("sc")),
                        libthree ? libraries::threematerialclass(c.field(QStringLiteral("sdc"))) : 0,
                        libthree ? libraries::threematerialfactor(c.field(QStringLiteral("sdcxs"))) : 0.0, code});
        }
    }
    db.execute(QStringLiteral("UPDATE rcj SET zc = -1 WHERE cjlb = 5"));
    if (three) {
        // Steel, timber, cement... of the library's three main materials are
        // main materials of the project too (a mix never is); a class that
        // is empty or no number is none.
        const QString main = QStringLiteral("coalesce(cjlb, 0) <> 4 AND %1 >= 1")
                                 .arg(libraries::threematerialclasssql(QStringLiteral("sdc")));
        db.execute(QStringLiteral("UPDATE rcj SET zc = -1 WHERE ") + main);
        db.execute(QStringLiteral("UPDATE cjb SET zc = -1 WHERE cjid IN (SELECT cjid FROM rcj WHERE %1)").arg(main));
    }
    // The price list takes the name, model and prices the summary found.
    db.execute(QStringLiteral(
        "UPDATE cjb SET (mc, xhgg, dedj, scdj) = (SELECT r.mc, r.xhgg, r.dedj, r.scdj FROM rcj r "
        "WHERE r.cjid = cjb.cjid AND r.cjlb IS NOT NULL ORDER BY r.lb LIMIT 1) "
        "WHERE cjid IN (SELECT cjid FROM rcj WHERE cjlb IS NOT NULL)"));
}

// The components' sums at the price list's market prices of the composites
// `which` selects (a condition on p.phid), each with its class: what a mix
// or machine shift is worth at the project's prices. The class is the
// price list's, else the summary's: a mix that came with a new item is in
// the price list only once the rebuild has completed it, after the
// composites are priced.
struct CompositeSum {
    QString code;
    double sum;
    int cls;
};
QList<CompositeSum> compositesums(db::Database& db, const QString& which, const QVariantList& params) {
    QList<CompositeSum> out;
    for (db::Recordset rs = db.query(QStringLiteral(
                                         "SELECT p.phid AS phid, sum(p.sl * c.scdj) AS scdj, coalesce((SELECT k.cjlb FROM "
                                         "cjb k WHERE k.cjid = p.phid LIMIT 1), (SELECT r.cjlb FROM rcj r WHERE "
                                         "r.cjid = p.phid LIMIT 1)) AS cjlb FROM cjphb p INNER JOIN cjb c ON "
                                         "p.cjid = c.cjid WHERE %1 GROUP BY p.phid")
                                         .arg(which),
                                     params);
         !rs.eof(); rs.moveNext())
        out.append({rs.text(QStringLiteral("phid")), rs.number(QStringLiteral("scdj")),
                    int(rs.number(QStringLiteral("cjlb")))});
    return out;
}

// Mixes (class 4) and machine shifts (class 3) present in the unit take the
// sum of their components at the price list's market prices, unless their
// prices are entered by hand (options 20 and 13). The items whose resource
// record held another price are marked to be priced again: the roll-up
// prices marked rows only, and a composite repriced here by any road (its
// components' prices typed, a price file, rows brought in or put back at
// other prices) must reach the items. True when the summary's market
// prices changed.
bool pricecomposites(project::ProjectSession& s, db::Database& db) {
    if (s.optionflags[13] != 0 && s.optionflags[20] != 0) return false;
    const double before = db.scalar(QStringLiteral("SELECT coalesce(sum(scdj), 0) FROM rcj")).toDouble();
    struct Composite {
        QString code;
        double price;
    };
    QList<Composite> composites;
    for (const CompositeSum& c : compositesums(db, QStringLiteral("p.phid IN (SELECT cjid FROM rcj)"), {}))
        if (c.sum != 0 && followscomponents(s, c.cls)) composites.append({c.code, compositeprice(c.sum)});
    for (const Composite& c : composites) {
        db.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE id IN (SELECT id FROM hlb WHERE cjid = ? AND "
                                  "(scdj IS NULL OR abs(scdj - ?) > 1e-9))"),
                   {c.code, c.price});
        for (const char* table : {"hlb", "cjb", "rcj"})
            db.execute(QStringLiteral("UPDATE %1 SET scdj = ? WHERE cjid = ?").arg(QLatin1String(table)),
                       {c.price, c.code});
    }
    const double after = db.scalar(QStringLiteral("SELECT coalesce(sum(scdj), 0) FROM rcj")).toDouble();
    return after != before;
}

// What the price list says of a resource wins over the item's copy, so the
// summary's market price is always the price list's.
void fromPriceList(project::ProjectSession& s, db::Database& db) {
    const QString known = QStringLiteral(" WHERE EXISTS (SELECT 1 FROM cjb c WHERE c.cjid = rcj.cjid)");
    db.execute(QStringLiteral(
                   "UPDATE rcj SET (xs, zc, zd, zcf, cd, yq, cj, note, sc, scdj, sdc, sdcxs) = (SELECT c.xs, c.zc, "
                   "c.zd, c.zcf, c.cd, c.yq, c.cj, c.note, c.sc, c.scdj, coalesce(nullif(c.sdc, ''), rcj.sdc), "
                   "coalesce(nullif(c.sdcxs, ''), rcj.sdcxs) FROM cjb c WHERE c.cjid = rcj.cjid LIMIT 1)") +
               known);
    if (!s.matpricecalc) return;
    db.execute(QStringLiteral(
                   "UPDATE rcj SET (dwyf, dwmz, zs, ycshl, ywshl, ywsh, cgbgfl, cgbgf, bsfl, bsf, bz) = (SELECT "
                   "c.dwyf, c.dwmz, c.zs, c.ycshl, c.ywshl, c.ywsh, c.cgbgfl, c.cgbgf, c.bsfl, c.bsf, c.bz "
                   "FROM cjb c WHERE c.cjid = rcj.cjid LIMIT 1)") +
               known);
}

// Codes the price list lacks are added to it (once, whatever sheet they
// come from); quotas (class 0) have no place in it.
void completepricelist(db::Database& db) {
    const QString cols =
        QStringLiteral("cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc, xs, zc, zd, zcf, cd, yq, cj, note, sdc, sdcxs");
    db.execute(QStringLiteral("INSERT INTO cjb (%1) SELECT %1 FROM rcj WHERE rowid IN (SELECT min(rowid) FROM rcj "
                              "WHERE cjid NOT IN (SELECT cjid FROM cjb WHERE cjid IS NOT NULL) GROUP BY cjid)")
                   .arg(cols));
    db.execute(QStringLiteral("DELETE FROM cjb WHERE cjlb = 0"));
}

// Empties a table row by row: a DELETE without a WHERE clause drops the
// rows at once without telling the connection's update hook, whose count of
// changes the kept sheet order checks against SQLite's own before it trusts
// the rows it kept.
void emptytable(db::Database& db, const char* table) {
    db.execute(QStringLiteral("DELETE FROM %1 WHERE true").arg(QLatin1String(table)));
}

// Returns whether market prices of composites changed.
bool rebuild(project::ProjectSession& s, db::Database& db, qint64 unit) {
    db.execute(QStringLiteral("DELETE FROM cjphb WHERE phid = cjid"));
    emptytable(db, "rcj");
    const bool unitprice = s.unitpricemode != 0;
    for (int pass = 1; pass <= (unitprice ? 1 : 2); ++pass) {
        emptytable(db, "rcjsl");
        emptytable(db, "rcjsl1");
        if (unitprice)
            collectunitprice(db, unit);
        else
            collectsheet(db, unit, pass == 1 ? 1 : 10);
        db.execute(QStringLiteral(
                       "INSERT INTO rcj (cjid, shl, lb) SELECT cjid, sum(shl), ? FROM rcjsl1 GROUP BY cjid"),
                   {pass});
    }
    fillattributes(s, db);
    const bool repriced = pricecomposites(s, db);
    fromPriceList(s, db);
    completepricelist(db);
    db.execute(QStringLiteral("DELETE FROM rcj1 WHERE glid = ?"), {unit});
    db.execute(QStringLiteral("INSERT INTO rcj1 (cjid, lb, shl, glid) SELECT cjid, lb, shl, ? FROM rcj"), {unit});
    return repriced;
}

}  // namespace

void setsumshortcuts(bool on) { sumshortcuts = on; }

double compositeprice(double sum) { return num::roundHalfAway(sum, 2); }

bool followscomponents(const project::ProjectSession& s, int cls) {
    return (cls == 3 && s.optionflags[13] == 0) || (cls == 4 && s.optionflags[20] == 0);
}

std::optional<double> compositemarketprice(const project::ProjectSession& session, db::Database& db,
                                           const QString& code, int cls) {
    if (!followscomponents(session, cls)) return std::nullopt;
    for (const CompositeSum& c : compositesums(db, QStringLiteral("p.phid = ?"), {code}))
        if (c.sum != 0) return compositeprice(c.sum);
    return std::nullopt;
}

bool rcj(project::ProjectSession& s, int lb, const std::optional<ResourceNode>& shown) {
    if (!s.projectdb || !s.projectdb->isOpen() || !s.curunit) return false;
    if (lb == 0 && !(s.recalcflags[0] && s.recalcflags[2])) return true;
    db::Database& db = *s.projectdb;
    bool repriced = false;
    try {
        db::Transaction t(db);
        repriced = rebuild(s, db, *s.curunit);
        calc::calcpricediffvars(s);
        t.commit();
    } catch (const db::DbError& e) {
        // The transaction has put everything back; the summary stays stale.
        ui::tell(QStringLiteral("工料机汇总未能完成，数据未作改动：\n") + QString::fromUtf8(e.what()),
                 ui::Style::Exclamation);
        return false;
    }
    s.recalcflags[0] = false;
    s.recalcflags[2] = true;
    if (repriced) s.pricesdirty = true;
    if (shown)
        if (grid::GridData* grid = s.window.mstj(12)) rejg(s, shown->text, shown->path, *grid);
    return true;
}

bool decomposemachines(project::ProjectSession& s, bool on, const std::optional<ResourceNode>& shown) {
    if (!s.projectdb || !s.projectdb->isOpen()) return false;
    db::Database& db = *s.projectdb;
    db::Database* lib = s.libraries.quotalibdb.get();
    try {
        db::Transaction t(db);
        const QString value = on ? QStringLiteral("1") : QStringLiteral("0");
        if (db.scalar(QStringLiteral("SELECT count(*) FROM xtxx WHERE mc = '分解材料'")).toInt() > 0)
            db.execute(QStringLiteral("UPDATE xtxx SET nr = ? WHERE mc = '分解材料'"), {value});
        else
            db.execute(QStringLiteral("INSERT INTO xtxx (mc, nr) VALUES ('分解材料', ?)"), {value});
        if (lib && lib->isOpen() && lib->hasTable(QStringLiteral("cjb")) && lib->hasTable(QStringLiteral("cjphb"))) {
            // A machine with a composition counts through its secondary
            // resources while ticked; every other machine always counts.
            db::Transaction lt(*lib);
            const QString flag = QStringLiteral(
                "CASE WHEN %1 AND EXISTS (SELECT 1 FROM cjphb p WHERE p.phid = cjb.cjid) THEN 0 ELSE -1 END");
            lib->execute(QStringLiteral("UPDATE cjb SET sc = ") + flag.arg(on ? 1 : 0) +
                         QStringLiteral(" WHERE cjlb = 3"));
            QList<QPair<QString, int>> machines;
            for (db::Recordset rs = lib->query(QStringLiteral("SELECT cjid, sc FROM cjb WHERE cjlb = 3")); !rs.eof();
                 rs.moveNext())
                machines.append({rs.text(QStringLiteral("cjid")), int(rs.number(QStringLiteral("sc")))});
            for (const auto& [code, sc] : machines)
                db.execute(QStringLiteral("UPDATE cjb SET sc = ? WHERE cjid = ?"), {sc, code});
            lt.commit();
        }
        t.commit();
    } catch (const db::DbError& e) {
        ui::tell(QStringLiteral("机械台班的计取方式未能保存：\n") + QString::fromUtf8(e.what()), ui::Style::Exclamation);
        return false;
    }
    s.recalcflags[0] = true;
    return rcj(s, 1, shown);
}

}  // namespace gj::prices
