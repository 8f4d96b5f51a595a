#include "prices/price_list.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

#include "calc/price_row.h"
#include "libraries/quota_library.h"
#include "platform/common/program_state.h"
#include "platform/common/shared_procedures.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordset.h"
#include "project/project_session.h"
#include "project/window_slots.h"
#include "prices/resource_summary.h"
#include "sheet/code_entry.h"
#include "sheet/refresh_row.h"
#include "sheet/row_insert.h"

namespace gj::prices {

namespace {

bool listed(db::Database& d, const QString& code) {
    return d.scalar(QStringLiteral("SELECT 1 FROM cjb WHERE cjid = ? LIMIT 1"), {code}).isValid();
}

db::Database* openlibrary(project::ProjectSession& s) {
    db::Database* lib = s.libraries.quotalibdb.get();
    return lib && lib->isOpen() && lib->hasTable(QStringLiteral("cjb")) ? lib : nullptr;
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
        put(QStringLiteral("sdc"), r.hasField(cls) ? libraries::threematerialclass(r.field(cls)) : 0);
        put(QStringLiteral("sdcxs"), r.hasField(factor) ? libraries::threematerialfactor(r.field(factor)) : 0.0);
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
// item marked for repricing where that changes a price. Only the records
// whose prices differ are written: a resource used all over a large project
// mostly has them already, and rewriting them all made each paste or entry
// cost as much as the project is large. The records of the code are read
// once, for both questions: whether a price differs counting a missing one
// as 0 (the item is repriced) and whether a price is not the very value
// listed (the record is written).
void followpricelist(db::Database& d, const QString& code) {
    db::Recordset p = d.query(QStringLiteral("SELECT dedj, scdj FROM cjb WHERE cjid = ? LIMIT 1"), {code});
    if (p.eof()) return;
    const QVariant quota = p.field(0);
    const QVariant market = p.field(1);
    const QString differs =
        QStringLiteral("(coalesce(dedj, 0) <> coalesce(?1, 0) OR coalesce(scdj, 0) <> coalesce(?2, 0))");
    const QString other = QStringLiteral("(dedj IS NOT ?1 OR scdj IS NOT ?2)");
    QVariantList items;
    QVariantList records;
    for (db::Recordset r = d.query(QStringLiteral("SELECT id, rowid, ") + differs + QStringLiteral(", ") + other +
                                       QStringLiteral(" FROM hlb WHERE cjid = ?3 AND cjlb <= 4 AND (") + differs +
                                       QStringLiteral(" OR ") + other + QStringLiteral(")"),
                                   {quota, market, code});
         !r.eof(); r.moveNext()) {
        if (r.field(2).toLongLong() != 0) items << r.field(0);
        if (r.field(3).toLongLong() != 0) records << r.field(1);
    }
    if (!items.isEmpty()) {
        db::Query mark(d, QStringLiteral("UPDATE tjb SET zjid = 0 WHERE id = ?"));
        for (const QVariant& id : items) mark.run({id});
    }
    if (!records.isEmpty()) {
        db::Query write(d, QStringLiteral("UPDATE hlb SET dedj = ?, scdj = ? WHERE rowid = ?"));
        for (const QVariant& rowid : records) write.run({quota, market, rowid});
    }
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

namespace {

// The number of a variant code read as the stored UTF-8 (the base and "-"
// are as many bytes as characters, and a number is ASCII digits, so its
// bytes are its characters): what follows "base-" when that is ASCII
// digits, a final line break aside, as the pattern's end allows.
std::optional<qint64> variantnumber(const std::optional<QByteArrayView>& found, qsizetype baselength) {
    if (!found || found->size() <= baselength + 1) return std::nullopt;
    QByteArrayView number = found->sliced(baselength + 1);
    if (number.endsWith('\n')) number.chop(1);
    if (number.isEmpty() || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return number.toLongLong();
}

// Every code of the range is the base and "-" in some ASCII case.
const QString kVariantRange = QStringLiteral("cjid COLLATE NOCASE >= ? AND cjid COLLATE NOCASE < ?");

// The largest number of a variant of the ASCII base in use, read whole.
qint64 readlastvariant(db::Database& d, const QString& base) {
    qint64 last = 0;
    db::Query q(d, QStringLiteral("SELECT DISTINCT cjid FROM hlb WHERE ") + kVariantRange);
    q.bind({base + QLatin1Char('-'), base + QLatin1Char('.')});
    while (q.next())
        if (const std::optional<qint64> n = variantnumber(q.utf8(0), base.size())) last = std::max(last, *n);
    return last;
}

// The temporary table a record deleted or recoded while a numbering scope
// lives leaves a line in (its triggers write it).
const QString kRecoded = QStringLiteral("gj_hlb_recoded");

}  // namespace

struct VariantNumbering::State {
    db::Database& d;
    struct Kept {
        qint64 last = 0;   // the largest number in use
        qint64 seen = 0;   // the largest stid read
    };
    QHash<QString, Kept> bases;  // by the base in lower case
    qint64 recoded = 0;          // lines of kRecoded when the bases were read
};

namespace {
VariantNumbering::State* numbering = nullptr;
}

VariantNumbering::VariantNumbering(db::Database& d) {
    if (numbering) return;
    d.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (n INTEGER)").arg(kRecoded));
    d.execute(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1_d AFTER DELETE ON main.hlb "
                             "BEGIN INSERT INTO %1 VALUES (1); END")
                  .arg(kRecoded));
    d.execute(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1_u AFTER UPDATE OF cjid ON main.hlb "
                             "BEGIN INSERT INTO %1 VALUES (1); END")
                  .arg(kRecoded));
    m_state = std::make_unique<State>(State{d, {}, 0});
    m_state->recoded = d.scalar(QStringLiteral("SELECT count(*) FROM temp.%1").arg(kRecoded)).toLongLong();
    numbering = m_state.get();
}

VariantNumbering::~VariantNumbering() {
    if (!m_state) return;
    numbering = nullptr;
    try {
        for (const char* t : {"_d", "_u"})
            m_state->d.execute(QStringLiteral("DROP TRIGGER IF EXISTS temp.%1%2").arg(kRecoded, QLatin1String(t)));
        m_state->d.execute(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(kRecoded));
    } catch (const db::DbError&) {
        // Temporary objects: they go with the connection.
    }
}

namespace {

// The largest number of a variant of the ASCII base in use.
qint64 lastvariant(db::Database& d, const QString& base) {
    VariantNumbering::State* n = numbering && &numbering->d == &d ? numbering : nullptr;
    if (!n) return readlastvariant(d, base);
    const qint64 recoded = d.scalar(QStringLiteral("SELECT count(*) FROM temp.%1").arg(kRecoded)).toLongLong();
    if (recoded != n->recoded) {
        n->bases.clear();
        n->recoded = recoded;
    }
    const QString key = base.toLower();
    auto it = n->bases.find(key);
    if (it == n->bases.end()) {
        it = n->bases.insert(key, {readlastvariant(d, base), 0});
    } else {
        // Only the records added since the last read: stid is the table's
        // own key, which the read goes by (never an index, whose every
        // entry the read would pass through).
        db::Query q(d, QStringLiteral("SELECT cjid FROM hlb NOT INDEXED WHERE stid > ? AND ") + kVariantRange);
        q.bind({it->seen, base + QLatin1Char('-'), base + QLatin1Char('.')});
        while (q.next())
            if (const std::optional<qint64> v = variantnumber(q.utf8(0), base.size())) it->last = std::max(it->last, *v);
    }
    it->seen = d.scalar(QStringLiteral("SELECT max(stid) FROM hlb")).toLongLong();
    return it->last;
}

}  // namespace

QString resourcecode(project::ProjectSession& s, const QString& code, const QString& name, double price,
                     qint64 rowid) {
    if (!s.projectdb || !s.projectdb->isOpen()) return code;
    db::Database& d = *s.projectdb;
    const QString others = rowid != 0 ? QStringLiteral(" AND id <> ?") : QString();
    QVariantList same = {name, price};
    if (rowid != 0) same << rowid;
    const QString samename = QStringLiteral("SELECT cjid, mc FROM hlb WHERE mc = ? AND abs(coalesce(scdj, 0) - ?) < 0.005");
    // 1. A record of another item with this name and price under a
    // variant (or under this very code) lends its code.
    db::Recordset first = d.query(samename + others + QStringLiteral(" ORDER BY stid LIMIT 1"), same);
    if (!first.eof()) {
        const QString found = first.text(QStringLiteral("cjid"));
        if (first.text(QStringLiteral("mc")) == name &&
            (found.contains(QLatin1Char('-')) || found.compare(code, Qt::CaseInsensitive) == 0))
            return found;
    }
    // 2. A plain code no other item uses stays.
    if (!code.contains(QLatin1Char('-'))) {
        QVariantList used = {code};
        if (rowid != 0) used << rowid;
        if (!d.scalar(QStringLiteral("SELECT 1 FROM hlb WHERE cjid = ?") + others + QStringLiteral(" LIMIT 1"), used)
                 .isValid())
            return code;
    }
    // The summary no longer shows the resources as they are.
    s.recalcflags[0] = true;
    s.recalcflags[2] = true;
    // 3. A variant asked for: the last code of this name and price.
    if (code.contains(QLatin1Char('-'))) {
        db::Recordset r = d.query(samename + others + QStringLiteral(" ORDER BY cjid DESC LIMIT 1"), same);
        if (!r.eof()) return r.text(QStringLiteral("cjid"));
    }
    // 4. A new variant: the base, "-" and one more than the largest number
    // in use after it (codes that merely begin with the base are others').
    const QString base = code.section(QLatin1Char('-'), 0, 0);
    // A base of plain ASCII is looked up as a range of codes, which the
    // index of the codes answers (codes compare without ASCII case, as the
    // program compares them everywhere); another base by a scan that folds
    // every case.
    qint64 last = 0;
    bool ascii = true;
    for (const QChar c : base) ascii = ascii && c.unicode() < 0x80;
    if (ascii) return base + QLatin1Char('-') + QString::number(lastvariant(d, base) + 1);
    const QRegularExpression variant(QStringLiteral("^") + QRegularExpression::escape(base) + QStringLiteral("-(\\d+)$"),
                                     QRegularExpression::CaseInsensitiveOption);
    db::Recordset r = d.query(QStringLiteral("SELECT DISTINCT cjid FROM hlb WHERE cjid LIKE ? ESCAPE '\\'"),
                              {db::likeStartsWith(base + QLatin1Char('-'))});
    for (; !r.eof(); r.moveNext()) {
        const QRegularExpressionMatch m = variant.match(r.text(QStringLiteral("cjid")));
        if (m.hasMatch()) last = std::max(last, m.captured(1).toLongLong());
    }
    return base + QLatin1Char('-') + QString::number(last + 1);
}

namespace {

// The main-material rows of setmainmaterial.
struct MainMaterial {
    QString code, unit, name;
    double shl = 0;
    qint64 stid = 0;
};

// The market price a new main-material row of `code` takes: the last
// record of another item with a price, else of a variant of the code, else
// the user's supplementary library entry of that code and name.
std::optional<std::pair<double, double>> mainmaterialprice(db::Database& d, const MainMaterial& m, qint64 row) {
    for (const QString& where : {QStringLiteral("cjid = ?"), QStringLiteral("cjid LIKE ? ESCAPE '\\'")}) {
        const QString key = where.startsWith(QLatin1String("cjid =")) ? m.code : db::likeStartsWith(m.code + QLatin1Char('-'));
        db::Recordset r = d.query(QStringLiteral("SELECT dedj, scdj FROM hlb WHERE ") + where +
                                      QStringLiteral(" AND id <> ? AND coalesce(scdj, 0) <> 0 ORDER BY stid DESC LIMIT 1"),
                                  {key, row});
        if (!r.eof()) return std::make_pair(r.number(QStringLiteral("dedj")), r.number(QStringLiteral("scdj")));
    }
    db::Database* user = common::programstate().supplementdb.get();
    if (user && user->isOpen() && user->hasTable(QStringLiteral("cjb"))) {
        db::Recordset r = user->query(QStringLiteral("SELECT dedj, scdj FROM cjb WHERE cjid = ? AND mc = ? ORDER BY rowid LIMIT 1"),
                                      {m.code, m.name});
        if (!r.eof()) return std::make_pair(r.number(QStringLiteral("dedj")), r.number(QStringLiteral("scdj")));
    }
    return std::nullopt;
}

}  // namespace

QString mainmaterialsize(project::ProjectSession& s, const QVariant& deid, const QString& code) {
    db::Database* lib = s.libraries.quotalibdb.get();
    if (!s.libraries.featureflags[6] || !lib || !lib->isOpen() || !lib->hasTable(QStringLiteral("zck"))) return {};
    return lib->scalar(QStringLiteral("SELECT XHGG FROM zck WHERE zmid = ? AND clh = ? LIMIT 1"), {deid, code})
        .toString()
        .trimmed();
}

namespace {

bool on(const project::ProjectSession& s, int option) {
    return option >= 0 && option < int(s.optionflags.size()) && s.optionflags[size_t(option)] == -1;
}

}  // namespace

int setmainmaterial(project::ProjectSession& s, qint64 rowid) {
    if (!s.projectdb || !s.projectdb->isOpen()) return 0;
    grid::GridData* g = s.window.mstj(s.cursheet);
    if (!g) return 0;
    db::Database& d = *s.projectdb;
    const int itemrow = g->currentRow();
    QList<int> added;  // grid rows of the new rows, to take back on a failure
    int made = 0;
    try {
        db::Transaction t(d);
        // 1. The item.
        QVariant deid = 0;
        QString unit;
        double quantity = 1;
        if (db::Recordset r = d.query(QStringLiteral("SELECT deid, dw, gcl FROM tjb WHERE id = ?"), {rowid}); !r.eof()) {
            deid = r.field(QStringLiteral("deid"));
            unit = r.text(QStringLiteral("dw"));
            quantity = r.number(QStringLiteral("gcl"));
        }
        QString rest = unit;
        double f = common::unitfactor(rest);
        const bool hasfactor = rest != unit && f != 0;
        if (f == 0) f = 1;
        const QString factortext = num::plainText(f);
        // 2. Each main material and piece of equipment.
        QList<MainMaterial> materials;
        for (db::Recordset h = d.query(QStringLiteral("SELECT stid, cjid, dw, shl, mc FROM hlb WHERE id = ? AND cjlb IN (5, 6) "
                                                      "ORDER BY stid"),
                                       {rowid});
             !h.eof(); h.moveNext())
            materials.append({h.text(QStringLiteral("cjid")), h.text(QStringLiteral("dw")), h.text(QStringLiteral("mc")),
                              h.number(QStringLiteral("shl")), h.field(QStringLiteral("stid")).toLongLong()});
        for (const MainMaterial& m : materials) {
            // 2.1 A row of its own below the item; a refused insertion
            // leaves the material in the item.
            const int gridrow = sheet::insertrow(s, sheet::kKindMaterial, s.cursheet);
            if (gridrow <= 0) continue;
            added.append(gridrow);
            const qint64 n = s.currowid;
            QString code = m.code;
            const sheet::CodeEntryResult filled = sheet::fillrowfromcode(s, 4, s.cursheet, code, false);
            if (filled.outcome == sheet::CodeEntryOutcome::Failed) throw db::DbError(filled.message);
            if (filled.outcome != sheet::CodeEntryOutcome::Filled) {
                // A code the quota library does not list: the row goes again
                // and the material stays in the item.
                d.execute(QStringLiteral("DELETE FROM tjb WHERE id = ?"), {n});
                d.execute(QStringLiteral("DELETE FROM hlb WHERE id = ?"), {n});
                g->removeRows(gridrow, 1);
                added.removeLast();
                g->setCurrentCell(gridrow - 1, std::max(g->currentCol(), 0));
                continue;
            }
            // The item's record now stands as this row: it counts as no
            // other item's use of the code.
            d.execute(QStringLiteral("DELETE FROM hlb WHERE stid = ?"), {m.stid});
            // 2.2 Its size and type.
            const QString size = mainmaterialsize(s, deid, m.code);
            if (!size.isEmpty())
                d.execute(QStringLiteral("UPDATE hlb SET mc = ? WHERE id = ? AND cjid = ?"), {size, n, m.code});
            // 2.3 Its price, and the code for that price.
            QString newcode;
            if (const auto price = mainmaterialprice(d, m, n)) {
                d.execute(QStringLiteral("UPDATE hlb SET dedj = ?, scdj = ? WHERE id = ? AND cjid = ?"),
                          {price->first, price->second, n, m.code});
                newcode = resourcecode(s, m.code, m.name, price->second, n);
                d.execute(QStringLiteral("UPDATE hlb SET cjid = ? WHERE id = ? AND cjid = ?"), {newcode, n, m.code});
            }
            // 2.4 Its quantity.
            const double p = f * quantity;
            const QString ptext = num::plainText(p);
            QString formula;
            double q = 0, sh = 0;
            if (hasfactor && m.unit.startsWith(factortext)) {
                formula = QStringLiteral("(") + ptext + QStringLiteral(")/") + factortext;
                q = p / f;
                sh = m.shl / f;
            } else if (on(s, 4)) {
                const double c = m.shl / f;
                QString ctext = num::plainText(c);
                if (ctext.startsWith(QLatin1Char('.'))) ctext.prepend(QLatin1Char('0'));
                formula = ptext + QLatin1Char('*') + ctext;
                q = c * p;
                sh = 1;
            } else {
                formula = ptext + QStringLiteral("*1");
                q = p;
                sh = m.shl / f;
            }
            // 2.5 The row.
            QList<QPair<QString, QVariant>> fields = {{QStringLiteral("jsgs"), formula},
                                                      {QStringLiteral("gcl"), q},
                                                      {QStringLiteral("sh"), sh},
                                                      {QStringLiteral("tz"), QString::number(rowid)}};
            if (!size.isEmpty()) fields.append({QStringLiteral("mc"), size});
            if (!newcode.isEmpty()) fields.append({QStringLiteral("deh"), newcode});
            QStringList sets;
            QVariantList values;
            for (const auto& [field, value] : fields) {
                sets << field + QStringLiteral(" = ?");
                values << value;
            }
            d.execute(QStringLiteral("UPDATE tjb SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", "))),
                      values + QVariantList{n});
            d.execute(QStringLiteral("UPDATE hlb SET gcl = ? WHERE id = ?"), {q, n});
            calc::pricerow(s, *g, g->currentRow(), 1);
            ++made;
        }
        // 3. The item again, without the materials that now stand on rows.
        g->setCurrentCell(itemrow, std::max(g->currentCol(), 0));
        s.currowid = rowid;
        if (itemrow >= 0) calc::pricerow(s, *g, itemrow, 1);
        t.commit();
    } catch (const db::DbError& e) {
        // The rows shown for the new records go with them.
        for (auto it = added.crbegin(); it != added.crend(); ++it)
            if (*it < g->rowCount()) g->removeRows(*it, 1);
        if (itemrow >= 0 && itemrow < g->rowCount()) {
            g->setCurrentCell(itemrow, std::max(g->currentCol(), 0));
            int r = itemrow;
            sheet::refreshrow(s, *g, r, rowid);
        }
        s.currowid = rowid;
        ui::tellfailure(e, kMainMaterialsFailed);
        return 0;
    }
    return made;
}

}  // namespace gj::prices
