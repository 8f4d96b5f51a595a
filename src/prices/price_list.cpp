#include "prices/price_list.h"

#include <QSet>

#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "project/project_session.h"
#include "project/window_slots.h"
#include "prices/resource_summary.h"

namespace gj::prices {

namespace {

bool listed(db::Database& d, const QString& code) {
    return d.scalar(QStringLiteral("SELECT 1 FROM cjb WHERE cjid = ? LIMIT 1"), {code}).isValid();
}

db::Database* openlibrary(project::ProjectSession& s) {
    db::Database* lib = s.libraries.quotalibdb.get();
    return lib && lib->isOpen() && lib->hasTable(QStringLiteral("cjb")) ? lib : nullptr;
}

// The three-materials class of a price-list row as the project stores it:
// 1 when the source gives a class that is not empty and, as a number, at
// least 1 (a class that is no number counts too), else 0.
int threematerialclass(const QVariant& v) {
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return 0;
    bool ok = false;
    const double n = t.toDouble(&ok);
    return !ok || n >= 1 ? 1 : 0;
}

// The sc tick as the project stores it: on unless the source says off.
int pricedifferencetick(const db::Recordset& r) {
    if (!r.hasField(QStringLiteral("sc")) || r.isNull(QStringLiteral("sc"))) return -1;
    const QString t = r.text(QStringLiteral("sc")).trimmed().toLower();
    return t == QLatin1String("0") || t == QLatin1String("false") ? 0 : -1;
}

// One resource's price-list record in `from` (a project's or a library's
// cjb); an empty recordset when `from` does not hold it.
db::Recordset pricerecord(db::Database& from, const QString& code) {
    if (!from.hasTable(QStringLiteral("cjb"))) return {};
    return from.query(QStringLiteral("SELECT * FROM cjb WHERE cjid = ? LIMIT 1"), {code});
}

// Lists the resource of record `r` in the project's price list, values
// bound; the prices `prices` (quota, market) in place of the record's when
// given. The coefficient is 1 where the source gives none, so that the
// market price reaches the summary's totals. A three-materials library
// gives its class and coefficient in scbh and SCXS.
void listrecord(project::ProjectSession& s, db::Database& to, db::Recordset& r, bool fromlibrary,
                const std::optional<std::pair<QVariant, QVariant>>& prices = std::nullopt) {
    const bool three = s.libraries.libthreemat;
    QStringList cols;
    QVariantList values;
    auto put = [&](const QString& c, const QVariant& v) {
        if (!to.hasColumn(QStringLiteral("cjb"), c)) return;
        cols << c;
        values << v;
    };
    for (const char* name : {"cjid", "mc", "xhgg", "dw", "dedj", "scdj", "cjlb", "cj", "zcf", "sybh"}) {
        const QString c = QString::fromLatin1(name);
        if (r.hasField(c)) put(c, r.field(c));
    }
    if (prices) {
        const auto price = [&](const QString& c, const QVariant& v) {
            const int i = int(cols.indexOf(c));
            if (i >= 0) values[i] = v;
            else put(c, v);
        };
        price(QStringLiteral("dedj"), prices->first);
        price(QStringLiteral("scdj"), prices->second);
    }
    put(QStringLiteral("sc"), pricedifferencetick(r));
    const QVariant xs = r.hasField(QStringLiteral("xs")) ? r.field(QStringLiteral("xs")) : QVariant();
    put(QStringLiteral("xs"), xs.isNull() || !xs.isValid() ? QVariant(1.0) : xs);
    if (three) {
        const QString cls = fromlibrary && r.hasField(QStringLiteral("scbh")) ? QStringLiteral("scbh") : QStringLiteral("sdc");
        const QString factor =
            fromlibrary && r.hasField(QStringLiteral("SCXS")) ? QStringLiteral("SCXS") : QStringLiteral("sdcxs");
        put(QStringLiteral("sdc"), r.hasField(cls) ? threematerialclass(r.field(cls)) : 0);
        put(QStringLiteral("sdcxs"), r.hasField(factor) && !r.text(factor).trimmed().isEmpty() ? r.number(factor) : 0.0);
    } else if (r.hasField(QStringLiteral("sdc"))) {
        put(QStringLiteral("sdc"), r.field(QStringLiteral("sdc")));
        put(QStringLiteral("sdcxs"), r.field(QStringLiteral("sdcxs")));
    }
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
    to.execute(QStringLiteral("INSERT INTO cjb (%1) SELECT %2 WHERE NOT EXISTS (SELECT 1 FROM cjb WHERE cjid = ?)")
                   .arg(cols.join(u','), marks.join(u',')),
               values + QVariantList{r.field(QStringLiteral("cjid"))});
}

db::Database* sourceproject(project::ProjectSession& s, int sourceslot) {
    if (sourceslot == s.slot()) return nullptr;
    project::ProjectSession* other = project::windowslots().session(sourceslot);
    if (!other || other == &s || !other->projectdb || !other->projectdb->isOpen()) return nullptr;
    return other->projectdb.get();
}

// Marks the items whose records of `code` are about to take other prices.
void markusers(db::Database& d, const QString& code, const QString& field, const QVariant& price) {
    d.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE id IN (SELECT id FROM hlb WHERE cjid = ? AND "
                             "coalesce(%1, 0) <> coalesce(?, 0))")
                  .arg(field),
              {code, price});
}

// A plain resource the price list lacks: listed from the source project,
// else from the library, at the prices the items gave it last (the price
// a caller just wrote into a record wins over the source's).
void listresource(project::ProjectSession& s, db::Database& d, const QString& code, db::Database* source) {
    db::Recordset latest = d.query(
        QStringLiteral("SELECT dedj, scdj FROM hlb WHERE cjid = ? ORDER BY stid DESC LIMIT 1"), {code});
    std::optional<std::pair<QVariant, QVariant>> prices;
    if (!latest.eof()) prices = std::make_pair(latest.field(0), latest.field(1));
    if (source) {
        db::Recordset r = pricerecord(*source, code);
        if (!r.eof()) return listrecord(s, d, r, false, prices);
    }
    if (db::Database* lib = openlibrary(s)) {
        db::Recordset r = pricerecord(*lib, code);
        if (!r.eof()) listrecord(s, d, r, true, prices);
    }
}

// A listed resource: every record of it takes the price list's prices, its
// item marked for repricing where that changes a price.
void followpricelist(db::Database& d, const QString& code) {
    db::Recordset p = d.query(QStringLiteral("SELECT dedj, scdj FROM cjb WHERE cjid = ? LIMIT 1"), {code});
    if (p.eof()) return;
    d.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE id IN (SELECT id FROM hlb WHERE cjid = ? AND cjlb <= 4 "
                             "AND (coalesce(dedj, 0) <> coalesce(?, 0) OR coalesce(scdj, 0) <> coalesce(?, 0)))"),
              {code, p.field(0), p.field(1)});
    d.execute(QStringLiteral("UPDATE hlb SET dedj = ?, scdj = ? WHERE cjid = ? AND cjlb <= 4"),
              {p.field(0), p.field(1), code});
}

// A mix or machine whose composition the project does not know yet: its
// components into the project's cjphb and price list, the balancing
// component phbtz for a library price above or below their sum, and the
// prices of its records from the sums.
void bringcomposition(project::ProjectSession& s, db::Database& d, const QString& code, db::Database* source) {
    if (d.scalar(QStringLiteral("SELECT 1 FROM cjphb WHERE phid = ? LIMIT 1"), {code}).isValid()) return;
    db::Database* lib = openlibrary(s);
    // The composition from the project the rows came from, else the library.
    db::Database* from = nullptr;
    if (source && source->hasTable(QStringLiteral("cjphb")) &&
        source->scalar(QStringLiteral("SELECT 1 FROM cjphb WHERE phid = ? LIMIT 1"), {code}).isValid())
        from = source;
    else if (lib && lib->hasTable(QStringLiteral("cjphb")))
        from = lib;
    if (!from) return;
    struct Part {
        QString code;
        double sl;
    };
    QList<Part> parts;
    for (db::Recordset c = from->query(QStringLiteral("SELECT cjid, sl FROM cjphb WHERE phid = ? ORDER BY rowid"), {code});
         !c.eof(); c.moveNext()) {
        double sl = c.number(QStringLiteral("sl"));
        if (from == lib) sl = libraries::compositionamount(s.libraries, c.field(QStringLiteral("sl"))).value_or(0);
        parts.append({c.text(QStringLiteral("cjid")), sl});
    }
    if (parts.isEmpty()) return;
    // Components' prices: the source window's project (this one unless
    // rows came from another), else the library.
    db::Database& prices = source ? *source : d;
    double quotasum = 0, marketsum = 0;
    for (const Part& p : parts) {
        d.execute(QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) VALUES (?, ?, ?)"), {code, p.code, p.sl});
        db::Recordset r = pricerecord(prices, p.code);
        bool fromlibrary = false;
        if (r.eof() && lib) {
            r = pricerecord(*lib, p.code);
            fromlibrary = true;
        }
        if (!r.eof()) {
            listrecord(s, d, r, fromlibrary);
            quotasum += r.number(QStringLiteral("dedj")) * p.sl;
        }
        const QVariant market = d.scalar(QStringLiteral("SELECT scdj FROM cjb WHERE cjid = ? LIMIT 1"), {p.code});
        if (market.isValid()) marketsum += market.toDouble() * p.sl;
    }
    quotasum = compositeprice(quotasum);
    marketsum = compositeprice(marketsum);
    if (!lib) return;
    db::Recordset own = lib->query(QStringLiteral("SELECT dedj, scdj FROM cjb WHERE cjid = ? LIMIT 1"), {code});
    if (own.eof()) return;
    const double libquota = own.number(QStringLiteral("dedj"));
    const double libmarket = own.number(QStringLiteral("scdj"));
    if (libquota != 0 && compositeprice(libquota - quotasum) != 0) {
        const double balance = compositeprice(libquota - quotasum);
        d.execute(QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) VALUES (?, 'phbtz', ?)"), {code, balance});
        marketsum = compositeprice(marketsum + balance);
    }
    // The records of the mix, and its row of the price list with them.
    auto setprice = [&](const QString& field, double price) {
        markusers(d, code, field, price);
        for (const char* table : {"hlb", "cjb"})
            d.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE cjid = ?").arg(QLatin1String(table), field),
                      {price, code});
    };
    if (quotasum != 0 && libquota == 0) setprice(QStringLiteral("dedj"), quotasum);
    if (marketsum != 0 && marketsum != libmarket) setprice(QStringLiteral("scdj"), marketsum);
}

}  // namespace

void addtopricelist(project::ProjectSession& s, const QString& code, int sourceslot) {
    addtopricelist(s, code, sourceproject(s, sourceslot));
}

void addtopricelist(project::ProjectSession& s, const QString& code, db::Database* source) {
    if (!s.projectdb || !s.projectdb->isOpen() || code.isEmpty()) return;
    db::Database& d = *s.projectdb;
    if (source == &d || (source && !source->isOpen())) source = nullptr;
    db::Transaction tx(d);
    if (listed(d, code)) followpricelist(d, code);
    else listresource(s, d, code, source);
    bringcomposition(s, d, code, source);
    tx.commit();
}

QString resourcecode(project::ProjectSession& s, const QString& base, const QString& name, double price,
                     qint64 rowid) {
    if (!s.projectdb || !s.projectdb->isOpen()) return base;
    db::Database& d = *s.projectdb;
    // Codes of this base in use by other rows, with their name and price.
    const QString pattern = db::likeStartsWith(base + QLatin1Char('-'));
    db::Recordset r = d.query(QStringLiteral("SELECT cjid, mc, scdj FROM hlb WHERE (cjid = ? OR cjid LIKE ? ESCAPE '\\') "
                                             "AND id <> ?"),
                              {base, pattern, rowid});
    QSet<QString> used;
    for (; !r.eof(); r.moveNext()) {
        const QString code = r.text(QStringLiteral("cjid"));
        if (r.text(QStringLiteral("mc")) == name && qAbs(r.number(QStringLiteral("scdj")) - price) < 0.005) return code;
        used.insert(code.toLower());
    }
    if (!used.contains(base.toLower())) return base;
    for (int n = 1;; ++n) {
        const QString code = base + QLatin1Char('-') + QString::number(n);
        if (!used.contains(code.toLower())) return code;
    }
}

int setmainmaterial(project::ProjectSession& s, qint64 rowid) {
    if (!s.projectdb || !s.projectdb->isOpen()) return 0;
    db::Database* lib = s.libraries.mainmatlibdb.get();
    if (!lib || !lib->isOpen()) return 0;
    db::Database& d = *s.projectdb;
    const int kind = s.libraries.mainmatlibkind;
    QString sql;
    if (kind == 0 && lib->hasTable(QStringLiteral("zcb")))
        sql = QStringLiteral("SELECT bm AS code, xhgg AS model, dj AS price FROM zcb WHERE mc = ? LIMIT 1");
    else if (kind == 1 && lib->hasTable(QStringLiteral("ZCDM")) && lib->hasTable(QStringLiteral("ZCDJ")))
        sql = QStringLiteral("SELECT ZCDM.CLH AS code, '' AS model, ZCDJ.YSJ AS price FROM ZCDM INNER JOIN ZCDJ "
                             "ON ZCDJ.CLH = ZCDM.CLH WHERE ZCDM.CLM = ? LIMIT 1");
    if (sql.isEmpty()) return 0;
    int changed = 0;
    db::Transaction tx(d);
    for (db::Recordset h = d.query(QStringLiteral("SELECT stid, mc FROM hlb WHERE id = ? AND cjlb IN (5, 6)"), {rowid});
         !h.eof(); h.moveNext()) {
        db::Recordset m = lib->query(sql, {h.text(QStringLiteral("mc"))});
        if (m.eof()) continue;
        d.execute(QStringLiteral("UPDATE hlb SET cjid = ?, xhgg = ?, dedj = ?, scdj = ? WHERE stid = ?"),
                  {m.text(QStringLiteral("code")), m.text(QStringLiteral("model")), m.number(QStringLiteral("price")),
                   m.number(QStringLiteral("price")), h.field(0)});
        ++changed;
    }
    tx.commit();
    return changed;
}

}  // namespace gj::prices
