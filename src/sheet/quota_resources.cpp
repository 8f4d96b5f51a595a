#include "sheet/quota_resources.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "prices/resource_summary.h"
#include "project/project_session.h"
#include "sheet/library_reads.h"

namespace gj::sheet {

namespace {

const QString kPercentNames = QStringLiteral("其他材料其他船机");

QString feefield(const QString& regionclass) {
    if (regionclass == QStringLiteral("二类")) return QStringLiteral("elglf");
    if (regionclass == QStringLiteral("三类")) return QStringLiteral("slglf");
    return QStringLiteral("ylglf");
}

double r2(double v) { return num::roundHalfAway(v, 2); }

struct Composition {
    QString cjid, mc, xhgg, dw;
    double dedj = 0, scdj = 0, amount = 0;
    int cjlb = 0;
    bool sc = false;
    QString cjid1, nestflag;
    QVariant scbh, scxs;
};

// The components of quota `key` (deb.id when the library is addressed by
// id, else deb.deh), with those of the quotas it nests (flag 3 in a
// version-3 library) each scaled by its amount. The quota and its nested
// quotas are given to the join as a list in the order the library holds
// them: the quota itself first, then its nested quotas by record.
LibraryRows compositionrows(project::ProjectSession& s, db::Database& lib, const QString& key) {
    const libraries::LibraryState& st = s.libraries;
    const QString nested = st.libisv3 ? QStringLiteral(" UNION ALL SELECT id, cjid, flag, sl FROM decjb WHERE flag = 3 "
                                                       "AND deh = ?")
                                      : QString();
    const QString amount = st.libv2 ? QStringLiteral("decjb.sl") : QStringLiteral("decjb.sl * j.gcl");
    const QString three = st.libthreemat ? QStringLiteral(", cjb.SCBH, cjb.SCXS") : QString();
    const QString sql = QStringLiteral("WITH j (seq, cjid1, cjid, gcl) AS (SELECT 0, ?, NULL, 1.0%1) "
                                       "SELECT cjb.cjid, cjb.mc, cjb.xhgg, cjb.dw, cjb.dedj, cjb.scdj, %2 AS amount, "
                                       "cjb.cjlb, cjb.sc, j.cjid1, j.cjid AS nestflag%3 FROM (j INNER JOIN "
                                       "decjb ON decjb.deh = j.cjid1) INNER JOIN cjb ON decjb.cjid = cjb.cjid "
                                       "ORDER BY cjb.cjlb, decjb.id, j.seq")
                            .arg(nested, amount, three);
    return libraryread(s, lib, sql, st.libisv3 ? QVariantList{key, key} : QVariantList{key});
}

std::vector<Composition> readcomposition(project::ProjectSession& s, db::Database& lib, const QString& key) {
    const libraries::LibraryState& st = s.libraries;
    const LibraryRows r = compositionrows(s, lib, key);
    std::vector<Composition> out;
    out.reserve(size_t(r.size()));
    // Each field's column found once for every row.
    const int cjid = r.column(QStringLiteral("cjid")), mc = r.column(QStringLiteral("mc")),
              xhgg = r.column(QStringLiteral("xhgg")), dw = r.column(QStringLiteral("dw")),
              dedj = r.column(QStringLiteral("dedj")), scdj = r.column(QStringLiteral("scdj")),
              amount = r.column(QStringLiteral("amount")), cjlb = r.column(QStringLiteral("cjlb")),
              sc = r.column(QStringLiteral("sc")), cjid1 = r.column(QStringLiteral("cjid1")),
              nestflag = r.column(QStringLiteral("nestflag")), scbh = r.column(QStringLiteral("SCBH")),
              scxs = r.column(QStringLiteral("SCXS"));
    for (int i = 0; i < r.size(); ++i) {
        Composition c;
        c.cjid = r.text(i, cjid);
        c.mc = r.text(i, mc);
        c.xhgg = r.text(i, xhgg);
        c.dw = r.text(i, dw);
        c.dedj = r.number(i, dedj);
        c.scdj = r.number(i, scdj);
        if (st.libv2) c.amount = libraries::compositionamount(st, r.field(i, amount)).value_or(0);
        else c.amount = r.number(i, amount);
        c.cjlb = r.field(i, cjlb).toInt();
        c.sc = r.field(i, sc).toInt() != 0;
        c.cjid1 = r.text(i, cjid1);
        c.nestflag = r.text(i, nestflag);
        if (st.libthreemat) {
            c.scbh = r.field(i, scbh);
            c.scxs = r.field(i, scxs);
        }
        out.push_back(std::move(c));
    }
    return out;
}

// The composition of quota `key`; a batch that keeps its library reads
// makes it once for each quota and library layout and keeps it with them.
const std::vector<Composition>& composition(project::ProjectSession& s, db::Database& lib, const QString& key,
                                            std::vector<Composition>& own) {
    const std::shared_ptr<LibraryReadCache> cache = s.rowengine.libraryreads;
    if (!cache) return own = readcomposition(s, lib, key);
    const libraries::LibraryState& st = s.libraries;
    // Everything the reading depends on besides the library: the layout
    // flags and the key of scrambled amounts.
    // The name is made for every quota filled: put together in place.
    QString name;
    name.reserve(40 + key.size());
    name += QLatin1String("composition ");
    for (const bool flag : {st.libisv3, st.libv2, st.libthreemat}) name += QLatin1Char(flag ? '1' : '0');
    for (size_t i = 0; i < st.scramblekey.size(); ++i) {
        name += QLatin1Char(i == 0 ? ' ' : '.');
        name += QString::number(st.scramblekey[i]);
    }
    name += QLatin1Char(' ');
    name += key;
    std::any& kept = cache->kept(lib, name);
    if (!kept.has_value()) kept = readcomposition(s, lib, key);
    return *std::any_cast<std::vector<Composition>>(&kept);
}

// What copymix gives: the components' price sum at the library's quota
// prices, and how much more they cost at the project's quota prices (a
// component whose quota price the project changed, by 电风水 or a labour
// price table, before the composite arrived).
struct MixPrices {
    double price = 0;
    double shift = 0;
};

// A mix or machine the project does not know yet: its library components
// into the project's cjphb and cjb. Gives the components' price sums, or
// nothing when the library lists no components.
std::optional<MixPrices> copymix(project::ProjectSession& s, db::Database& d, db::Database& lib, const QString& code,
                                 const QString& libcode, double libprice) {
    if (d.scalar(QStringLiteral("SELECT 1 FROM cjphb WHERE phid = ? LIMIT 1"), {code}).isValid()) return std::nullopt;
    const LibraryRows c =
        libraryread(s, lib,
                    QStringLiteral("SELECT p.cjid, p.sl, r.mc, r.xhgg, r.dw, r.dedj, r.scdj, r.cjlb, r.sc%1 "
                                   "FROM cjphb p LEFT JOIN cjb r ON r.cjid = p.cjid WHERE p.phid = ? "
                                   "ORDER BY p.id")
                        .arg(s.libraries.libthreemat ? QStringLiteral(", r.SCBH, r.SCXS") : QString()),
                    {libcode});
    if (c.empty()) return std::nullopt;
    double p = 0, shift = 0;
    for (int i = 0; i < c.size(); ++i) {
        const QString cjid = c.text(i, QStringLiteral("cjid"));
        const double sl = libraries::compositionamount(s.libraries, c.field(i, QStringLiteral("sl"))).value_or(0);
        d.execute(QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) VALUES (?, ?, ?)"), {code, cjid, sl});
        if (!c.field(i, QStringLiteral("mc")).isNull() &&
            !d.scalar(QStringLiteral("SELECT 1 FROM cjb WHERE cjid = ? LIMIT 1"), {cjid}).isValid()) {
            const bool three = s.libraries.libthreemat;
            const int sdc = three ? libraries::threematerialclass(c.field(i, QStringLiteral("SCBH"))) : 0;
            const double sdcxs = three ? libraries::threematerialfactor(c.field(i, QStringLiteral("SCXS"))) : 0.0;
            d.execute(QStringLiteral("INSERT INTO cjb (cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc, sdc, sdcxs) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {cjid, c.text(i, QStringLiteral("mc")), c.text(i, QStringLiteral("xhgg")),
                       c.text(i, QStringLiteral("dw")), c.number(i, QStringLiteral("dedj")),
                       c.number(i, QStringLiteral("scdj")), c.field(i, QStringLiteral("cjlb")).toInt(),
                       c.field(i, QStringLiteral("sc")).toInt() != 0 ? -1 : 0, sdc, sdcxs});
        }
        p += c.number(i, QStringLiteral("dedj")) * sl;
        if (const auto own = db::storedNumber(d.scalar(QStringLiteral("SELECT dedj FROM cjb WHERE cjid = ? LIMIT 1"), {cjid})))
            shift += (*own - c.number(i, QStringLiteral("dedj"))) * sl;
    }
    p = r2(p);
    if (libprice != 0 && r2(libprice - p) != 0)
        d.execute(QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) VALUES (?, 'phbtz', ?)"), {code, r2(libprice - p)});
    return MixPrices{p, r2(shift)};
}

// SQLite's NOCASE: equal but for the case of ASCII letters.
bool samenocase(const QString& a, const QString& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
        if (x != y) return false;
    }
    return true;
}

// The hlb records one item's composition writes, held back and written a
// run at a time with one INSERT for the run: a run is records of the same
// shape (a library resource, or a plain record that leaves the other
// fields at their defaults), in the order they were added. Whatever reads
// or changes the item's records in the project writes the held ones
// first; the records' codes and kinds stay known for the lookups below.
class ResourceWriter {
public:
    ResourceWriter(db::Database& d, qint64 rowid, int sheet) : m_d(d), m_rowid(rowid), m_sheet(sheet) {}

    void resource(const QString& cjid, const QString& mc, const QString& xhgg, const QString& dw, double dedj,
                  double scdj, double amount, int cjlb, bool sc, const QVariant& deh, const QVariant& cjlb1,
                  const QVariant& sdc, const QVariant& sdcxs, const QVariant& note) {
        add(Shape::Resource, cjid, dedj, cjlb);
        m_params << m_rowid << m_sheet << cjid << mc << xhgg << dw << dedj << scdj << amount << cjlb << (sc ? -1 : 0)
                 << deh << cjlb1 << sdc << sdcxs << note;
    }
    void plain(const QString& cjid, const QString& mc, const QString& dw, double price, double amount, int cjlb,
               const QString& deh) {
        add(Shape::Plain, cjid, price, cjlb);
        m_params << m_rowid << m_sheet << cjid << mc << dw << price << price << amount << cjlb << deh;
    }

    void flush() {
        if (m_held == 0) return;
        const QString& sql = insertsql(m_shape, m_held);
        const QVariantList params = std::move(m_params);
        m_params.clear();
        m_held = 0;
        m_d.execute(sql, params);
    }

    // The quota price of the first held record of code `cjid`, for when the
    // project holds no record of the code; nothing when none is held.
    std::optional<QVariant> heldprice(const QString& cjid) const {
        for (size_t i = m_written.size() - size_t(m_held); i < m_written.size(); ++i) {
            if (!samenocase(m_written[i].cjid, cjid)) continue;
            // NaN is stored as NULL.
            return std::isnan(m_written[i].dedj) ? QVariant() : QVariant(m_written[i].dedj);
        }
        return std::nullopt;
    }
    // Whether a record of kind `cjlb` was written for the item.
    bool haskind(int cjlb) const {
        return std::any_of(m_written.begin(), m_written.end(), [cjlb](const Written& w) { return w.cjlb == cjlb; });
    }

private:
    enum class Shape { Resource, Plain };
    struct Written {
        QString cjid;
        double dedj;
        int cjlb;
    };
    // Runs stay well under SQLite's limit on a statement's parameters.
    static constexpr int kMostHeld = 40;

    // The INSERT of `held` records of a shape: each text made once.
    static const QString& insertsql(Shape shape, int held) {
        static const std::array<std::array<QString, kMostHeld + 1>, 2> texts = [] {
            std::array<std::array<QString, kMostHeld + 1>, 2> t;
            for (const bool res : {true, false}) {
                const QString tuple = res ? QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?)")
                                          : QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)");
                QString sql = res ? QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, dedj, scdj, shl, cjlb, "
                                                   "xs, sc, deh, cjlb1, sdc, sdcxs, note) VALUES ")
                                  : QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, cjlb, xs, deh) "
                                                   "VALUES ");
                for (int i = 1; i <= kMostHeld; ++i) {
                    if (i > 1) sql += QStringLiteral(", ");
                    sql += tuple;
                    t[res ? 0 : 1][size_t(i)] = sql;
                }
            }
            return t;
        }();
        return texts[shape == Shape::Resource ? 0 : 1][size_t(held)];
    }

    void add(Shape shape, const QString& cjid, double dedj, int cjlb) {
        if (m_held > 0 && (shape != m_shape || m_held == kMostHeld)) flush();
        m_shape = shape;
        ++m_held;
        m_written.push_back({cjid, dedj, cjlb});
    }

    db::Database& m_d;
    const qint64 m_rowid;
    const int m_sheet;
    Shape m_shape = Shape::Resource;
    int m_held = 0;
    QVariantList m_params;
    std::vector<Written> m_written;
};

// "其他材料" / "其他船机": priced at a per cent of the row's other
// materials and mixes, or machines. Returns p x B for the class sum.
double pricepercent(db::Database& d, qint64 rowid, int cjlb, const QString& name) {
    db::Recordset r = d.query(QStringLiteral("SELECT cjid, shl FROM hlb WHERE id = ? AND dw = '%' AND cjlb = ? AND mc = ? "
                                             "LIMIT 1"),
                              {rowid, cjlb, name});
    if (r.eof()) return 0;
    const QString c = r.text(QStringLiteral("cjid"));
    const double p = r.number(QStringLiteral("shl"));
    const QString classes = cjlb == 2 ? QStringLiteral("(2, 4)") : QStringLiteral("(3)");
    db::Recordset sums = d.query(QStringLiteral("SELECT sum(dedj * shl * xs), sum(scdj * shl * xs) FROM hlb "
                                                "WHERE id = ? AND cjlb IN %1 AND cjid <> ?")
                                     .arg(classes),
                                 {rowid, c});
    const double b = sums.eof() ? 0 : sums.field(0).toDouble() / 100;
    const double m = sums.eof() ? 0 : sums.field(1).toDouble() / 100;
    d.execute(QStringLiteral("UPDATE hlb SET dedj = ?, scdj = ? WHERE id = ? AND cjid = ?"), {b, m, rowid, c});
    return p * b;
}

}  // namespace

bool rebuildresources(project::ProjectSession& s, qint64 rowid, const QString& key) {
    if (!s.projectdb || !s.projectdb->isOpen()) return false;
    db::Database* libp = s.libraries.quotalibdb.get();
    if (!libp || !libp->isOpen()) return false;
    db::Database& d = *s.projectdb;
    db::Database& lib = *libp;
    const libraries::LibraryState& st = s.libraries;
    if (d.scalar(QStringLiteral("SELECT 1 FROM hlb WHERE id = ? LIMIT 1"), {rowid}).isValid()) return false;

    const int sheet = s.cursheet;
    std::vector<Composition> own;
    const std::vector<Composition>& comp = composition(s, lib, key, own);
    ResourceWriter out(d, rowid, sheet);
    double s1 = 0, s2 = 0, s3 = 0;
    for (const Composition& c : comp) {
        QString code = c.cjid;
        // What the project says of the resource, in one read: the quota
        // price of the first record of its code ("SELECT dedj FROM hlb WHERE
        // cjid = ? LIMIT 1", the same index giving the same first record)
        // and whether there is one, and the code's price-list row ("SELECT
        // scdj, zcf FROM cjb WHERE cjid = ? LIMIT 1"; the list holds a code
        // once).
        // Read in place through the statements the database keeps prepared
        // (one resource after another asks the same); the values taken as
        // a recordset of the same reads gives them.
        QVariant found, scdjv, zcfv;
        bool used = false, listed = false;
        {
            db::Query p(d, QStringLiteral("SELECT h.dedj AS dedj, h.stid IS NOT NULL AS used, a.rowid IS NOT NULL AS "
                                          "listed, a.scdj AS scdj, a.zcf AS zcf FROM (SELECT 1) LEFT JOIN hlb h ON "
                                          "h.cjid = ?1 LEFT JOIN cjb a ON a.cjid = ?1 LIMIT 1"));
            p.bind({c.cjid});
            if (p.next()) {
                found = p.value(0);
                used = p.value(1).toInt() != 0;
                listed = p.value(2).toInt() != 0;
                scdjv = p.value(3);
                zcfv = p.value(4);
            }
        }
        // A resource the project already uses at another quota price gets
        // a code of its own in this row. The project's records come before
        // the ones this fill still holds.
        if (c.cjlb <= 3 && c.dw != QStringLiteral("元") && c.dw != QStringLiteral("%")) {
            if (!used) found = out.heldprice(c.cjid).value_or(QVariant());
            if (found.isValid() && c.dedj != 0 && r2(found.toDouble() - c.dedj) != 0) {
                code = QStringLiteral("[0]") + c.cjid;
                db::Query p(d, QStringLiteral("SELECT 1 AS listed, scdj, zcf FROM cjb WHERE cjid = ? LIMIT 1"));
                p.bind({code});
                listed = p.next();
                if (listed) {
                    scdjv = p.value(1);
                    zcfv = p.value(2);
                }
            }
        }
        // shift: what the record's quota price takes beyond the library's,
        // left out of the sums the adjustment lines balance against the
        // library's costs.
        double dedj = c.dedj, scdj = c.scdj, shift = 0;
        QString note;
        if (listed) {
            scdj = db::storedNumber(scdjv).value_or(0.0);
            // A number never reads as one of the two texts.
            const QString zcf = zcfv.typeId() == QMetaType::QByteArray ? QString::fromUtf8(zcfv.toByteArray())
                                : zcfv.typeId() == QMetaType::QString ? zcfv.toString()
                                                                      : QString();
            if (zcf == QStringLiteral("甲供材") || zcf == QStringLiteral("暂定材料")) note = zcf;
        }
        if (c.cjlb == 3 || c.cjlb == 4) {
            if (const auto p = copymix(s, d, lib, code, c.cjid, c.dedj)) {
                // The library's price is the quota price; the market price
                // is what its components cost at the project's prices, as
                // the resource summary prices the mixes already there. A
                // component's quota price the project changed moves the
                // quota price too, as it moved the composites already there
                // (a machine arriving after 电风水 costs what the machines
                // before it cost, and no price difference is left out).
                dedj = scdj = p->price;
                if (p->shift != 0 && prices::followscomponents(s, c.cjlb)) shift = r2(p->price + p->shift) - p->price;
                if (const auto market = prices::compositemarketprice(s, d, code, c.cjlb)) scdj = *market;
            }
        }
        const bool own = c.cjid1 == key;
        const QVariant deh = own ? QStringLiteral("0") : c.cjid1;
        const QVariant cjlb1 = own ? QVariant(0) : QVariant(c.nestflag.toInt());
        const QVariant sdc = st.libthreemat ? libraries::threematerialclass(c.scbh) : 0;
        const QVariant sdcxs = st.libthreemat ? libraries::threematerialfactor(c.scxs) : 0.0;
        out.resource(code, c.mc, c.xhgg, c.dw, dedj + shift, scdj, c.amount, c.cjlb, c.sc, deh, cjlb1, sdc, sdcxs,
                     note.isEmpty() ? QVariant() : QVariant(note));
        const bool percent = c.dw == QStringLiteral("%") && !c.mc.isEmpty() && kPercentNames.contains(c.mc);
        if (percent) continue;
        if (c.cjlb == 1) s1 += c.amount * dedj;
        else if (c.cjlb == 2 || c.cjlb == 4) s2 += c.amount * dedj;
        else if (c.cjlb == 3) s3 += c.amount * dedj;
    }

    const QString fee = feefield(s.regionclass);
    // The columns of deb as a read of none of its rows gives them.
    bool hasfee = false;
    try {
        hasfee = libraryread(s, lib, QStringLiteral("SELECT * FROM deb LIMIT 0")).has(fee);
    } catch (const db::DbError&) {
    }
    const QString feeexpr = hasfee ? fee : QStringLiteral("0");

    if (st.libisv3) {
        // The nested quotas in the library's order, each as its own record.
        const LibraryRows n = libraryread(
            s, lib, QStringLiteral("SELECT cjid, sl FROM decjb WHERE flag = 3 AND deh = ? ORDER BY id"), {key});
        for (int i = 0; i < n.size(); ++i) {
            const QString nested = n.text(i, QStringLiteral("cjid"));
            if (nested == key) continue;
            const LibraryRows q = libraryread(s, lib,
                                              QStringLiteral("SELECT deh, mc, dw, dergf + declf + dejxf + %1 AS price "
                                                             "FROM deb WHERE id = ?")
                                                  .arg(feeexpr),
                                              {nested});
            if (q.empty()) continue;
            const QString code = q.text(0, QStringLiteral("deh"));
            out.plain(code, q.text(0, QStringLiteral("mc")), q.text(0, QStringLiteral("dw")),
                      q.number(0, QStringLiteral("price")), n.number(i, QStringLiteral("sl")), 0, nested);
            out.flush();
            d.execute(QStringLiteral("UPDATE hlb SET deh = ? WHERE deh = ? AND id = ?"), {code, nested, rowid});
        }
    }

    // A per-cent resource is priced from the item's records; a composition
    // that lists none has nothing to price.
    for (const auto& [cjlb, name] : {std::pair{2, QStringLiteral("其他材料")}, std::pair{3, QStringLiteral("其他船机")}}) {
        const bool listed = std::any_of(comp.begin(), comp.end(), [&, cjlb = cjlb, &name = name](const Composition& c) {
            return c.cjlb == cjlb && c.dw == QStringLiteral("%") && samenocase(c.mc, name);
        });
        if (!listed) continue;
        out.flush();
        (cjlb == 2 ? s2 : s3) += pricepercent(d, rowid, cjlb, name);
    }

    const QString where = st.libversionflag ? QStringLiteral("id = ?") : QStringLiteral("deh = ?");
    const LibraryRows base = libraryread(
        s, lib, QStringLiteral("SELECT dergf, declf, dejxf, %1 AS fee FROM deb WHERE %2 LIMIT 1").arg(feeexpr, where), {key});
    if (!base.empty()) {
        const double price = s.optionflags[46] == -1 ? 0 : 1;
        const struct {
            const char* cjid;
            const char* mc;
            int cjlb;
            double diff;
        } adjustments[] = {
            {"rgtz", "A 人工调整", 1, num::roundHalfAway(base.number(0, QStringLiteral("dergf")) - s1, 6)},
            {"cltz", "B 材料调整", 2, num::roundHalfAway(base.number(0, QStringLiteral("declf")) - s2, 6)},
            {"jxtz", "C 机械调整", 3, num::roundHalfAway(base.number(0, QStringLiteral("dejxf")) - s3, 6)},
        };
        for (const auto& a : adjustments)
            if (std::abs(a.diff) > 0)
                out.plain(QString::fromLatin1(a.cjid), QString::fromUtf8(a.mc), QStringLiteral("元"), price, a.diff,
                          a.cjlb, QStringLiteral("0"));
        const double glf = base.number(0, QStringLiteral("fee"));
        // The item's records are all written by this fill (it had none).
        if (glf > 0 && !out.haskind(8))
            out.plain(QStringLiteral("glf"), QStringLiteral("管理费"), QStringLiteral("元"), 1, glf, 8, QStringLiteral("0"));
    }
    out.flush();
    return true;
}

}  // namespace gj::sheet
