#include "calc/rollup.h"
#include "calc/fee_problem_run.h"
#include "calc/rollup_runs.h"

#include "platform/ui/messages.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/common/shared_procedures.h"
#include "calc/derived_items.h"
#include "calc/fee_program.h"
#include "calc/price_row.h"
#include "calc/row_pricing.h"
#include "calc/tjb_fields.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "sheet/refresh_row.h"
#include "sheet/sheet_loader.h"

namespace gj::calc {

namespace {

const QString kBill = QStringLiteral("清单");
std::atomic<long long> runs{0};
constexpr int kPerUnitFirst = 1, kPerUnitLast = 11, kTotalFirst = 12, kTotalLast = 23;
constexpr int kPerUnit2First = 24, kPerUnit2Last = 27, kHj1 = 28, kFirstFee = 29;

double nz(double v) { return isNullValue(v) ? 0.0 : v; }
bool sameValue(double a, double b) { return (isNullValue(a) && isNullValue(b)) || a == b; }
bool timesGcl(int i) { return (i >= kPerUnitFirst && i <= kPerUnitLast) || (i >= kPerUnit2First && i <= kPerUnit2Last); }

// TjbFields indexes of the sum fields, and of the fields a childless parent loses.
struct Indexes {
    std::vector<int> sum;  // by sum index; F1..F40 at the end
    std::vector<int> zeroed;
    int gcl, dj, hj, dj1, hj1, sbf, lbid, dwxs, zjid, jcxs;
};
const Indexes& idx() {
    static const Indexes x = [] {
        const TjbFields& tf = TjbFields::get();
        Indexes i;
        for (const QString& n : childsumfields()) i.sum.push_back(tf.set.indexOf(n));
        for (const char* n : {"rgf", "clf", "jxf", "zcf", "glf", "lr", "scrgf", "scclf", "scjxf", "dezcf", "jctz",
                              "zlhj", "zzjf", "zjgcf", "zjf", "csf", "jjf", "gf", "sj", "grs", "qyglf", "lrf"})
            i.zeroed.push_back(tf.set.indexOf(QString::fromLatin1(n)));
        auto f = [&](const char* n) { return tf.set.indexOf(QString::fromLatin1(n)); };
        i.gcl = f("gcl");
        i.dj = f("dj");
        i.hj = f("hj");
        i.dj1 = f("dj1");
        i.hj1 = f("hj1");
        i.sbf = f("sbf");
        i.lbid = f("lbid");
        i.dwxs = f("dwxs");
        i.zjid = f("zjid");
        i.jcxs = f("jcxs");
        return i;
    }();
    return x;
}

const QStringList& quotedNames() { return TjbFields::quotednames(); }

// "lb, fy, zj, jsgs, <every numeric field>" of tjb.
QString rowColumns() { return QStringLiteral("lb, fy, zj, jsgs, ") + quotedNames().join(QStringLiteral(", ")); }

void readValues(const db::Recordset& rs, std::vector<double>& values) {
    values.assign(size_t(quotedNames().size()), kNull);
    for (int k = 0; k < quotedNames().size(); ++k) values[size_t(k)] = fieldvalue(rs.field(k + 4));
}

void writeChanged(db::Database& d, qint64 id, const std::vector<double>& before, const std::vector<double>& after) {
    std::vector<int> changed;
    const int idField = TjbFields::get().id;
    for (size_t f = 0; f < after.size(); ++f)
        if (int(f) != idField && !sameValue(before[f], after[f])) changed.push_back(int(f));
    TjbWriter(d).write(id, changed, after);
}

TotalSettings totalsettings(const project::ProjectSession& s) {
    TotalSettings t;
    t.option38 = s.optionflags[38] == -1;
    t.pricedecimals = num::patternDecimals(s.pricefmt);
    t.totaldecimals = num::patternDecimals(s.totalfmt);
    t.feecolumns = std::clamp(s.feeformulas.feecolumncount(QString::number(s.cursheet)), 0, 40);
    return t;
}

void ensureCompiled(project::ProjectSession& s) {
    if (s.feetablesdirty || !s.feeformulas.isCompiled() || s.feeformulas.unit() != s.curunit) {
        composefeeformulas(s);
        s.feetablesdirty = false;
    }
}

void progress(int value, int maximum) {
    if (sheet::loadprogress()) sheet::loadprogress()(value, maximum);
}

bool ready(const project::ProjectSession& s) { return s.projectdb && s.projectdb->isOpen() && s.curunit; }

double roundTo(double v, int decimals, bool away) {
    if (decimals < 0) return v;
    return away ? num::roundHalfAway(v, decimals) : num::roundHalfEven(v, decimals);
}

// The sbf of a parent alone: Σ(sbf*gcl) / Q to 6 decimals, 0 when empty.
void sbfonly(project::ProjectSession& s, qint64 id) {
    db::Database& d = *s.projectdb;
    const double q0 = nz(fieldvalue(d.scalar(QStringLiteral("SELECT gcl FROM tjb WHERE id = ?"), {id})));
    const double q = q0 == 0 ? 1 : q0;
    const double sum = nz(fieldvalue(
        d.scalar(QStringLiteral("SELECT SUM(sbf*gcl) FROM tjb WHERE dwxs = ? AND glid = ?"), {id, *s.curunit})));
    d.execute(QStringLiteral("UPDATE tjb SET sbf = ? WHERE id = ?"), {num::roundHalfEven(sum / q, 6), id});
}

// Step 6: sheet-10 bills take the price of the sheet-1 bill of their code.
void copybillsfromsheet1(project::ProjectSession& s) {
    db::Database& d = *s.projectdb;
    static const QStringList copied = {"rgf", "clf", "jxf", "scrgf", "scclf", "scjxf", "zcf",
                                       "sbf", "lr",  "glf", "dezcf", "qyglf", "zcdj"};
    static const QStringList scaled = {"jctz", "grs", "zlhj", "zzjf", "zjgcf", "zjf", "csf", "jjf",
                                       "gf",   "sj",  "lrf",  "dejgc", "jgc",  "zcfhj", "hj1"};
    const QString cols = QStringLiteral("id, deh, gcl, dj, ") + copied.join(QStringLiteral(", ")) +
                         QStringLiteral(", ") + scaled.join(QStringLiteral(", "));
    db::Recordset one = d.query(QStringLiteral("SELECT ") + cols +
                                    QStringLiteral(" FROM tjb WHERE glid = ? AND bg = 1 AND lb = ? ORDER BY syid, id"),
                                {*s.curunit, kBill});
    for (; !one.eof(); one.moveNext()) {
        const double q1 = nz(fieldvalue(one.field(2)));
        const QVariant dj = one.field(3);
        db::Recordset ten = d.query(QStringLiteral("SELECT ") + cols +
                                        QStringLiteral(" FROM tjb WHERE glid = ? AND bg = 10 AND lb = ? AND debh = ?"),
                                    {*s.curunit, kBill, one.field(1)});
        for (; !ten.eof(); ten.moveNext()) {
            const double q10 = nz(fieldvalue(ten.field(2)));
            // A sheet-1 bill of quantity 0 gives nothing to scale by.
            const double k = q1 == 0 ? 0 : q10 / q1;
            QStringList sets = {QStringLiteral("dj = ?"), QStringLiteral("hj = ?")};
            QVariantList params = {dj, q10 * nz(fieldvalue(dj))};
            for (int i = 0; i < copied.size(); ++i) {
                sets << copied.at(i) + QStringLiteral(" = ?");
                params << one.field(4 + i);
            }
            for (int i = 0; i < scaled.size(); ++i) {
                const int c = 4 + int(copied.size()) + i;
                if (isNullValue(fieldvalue(ten.field(c)))) continue;
                sets << scaled.at(i) + QStringLiteral(" = ?");
                params << k * nz(fieldvalue(one.field(c)));
            }
            params << ten.field(0);
            d.execute(QStringLiteral("UPDATE tjb SET ") + sets.join(QStringLiteral(", ")) +
                          QStringLiteral(" WHERE id = ?"),
                      params);
        }
    }
}

// Step 8: rows whose quantity follows a rule.
void derivedquantities(project::ProjectSession& s, RollupReport& report) {
    db::Database& d = *s.projectdb;
    struct R {
        qint64 id, dwxs;
        QString dw, jsgs;
    };
    std::vector<R> rows;
    // Only the rows a rule below can take are read (the rules test each
    // row again): a quantity typed as a formula is no rule.
    for (db::Recordset rs = d.query(QStringLiteral("SELECT id, dwxs, dw, jsgs FROM tjb WHERE glid = ? AND bg = ? "
                                                   "AND jsgs IS NOT NULL AND jsgs <> '' "
                                                   "AND (jsgs GLOB 'grhj*' OR jsgs GLOB 'RGJXHJ*' OR jsgs GLOB 'RGHJ*' "
                                                   "OR jsgs = 'RGJXZHJ' OR jsgs GLOB 'BSLBGCL*' "
                                                   "OR instr(lower(jsgs), 'jzmj') > 0) ORDER BY syid, id"),
                                    {*s.curunit, s.cursheet});
         !rs.eof(); rs.moveNext())
        rows.push_back({rs.field(0).toLongLong(), rs.field(1).toLongLong(), rs.field(2).toString(),
                        rs.field(3).toString()});
    auto apply = [&](const R& r, double q) {
        d.execute(QStringLiteral("UPDATE tjb SET gcl = ? WHERE id = ?"), {q, r.id});
        pricerow(s, r.id, 1);
    };
    auto factor = [](const QString& dw) {
        QString u = dw;
        return common::unitfactor(u);
    };
    for (const R& r : rows)
        if (r.jsgs.startsWith(QStringLiteral("grhj"))) apply(r, ruleqtyworkdays(s, r.dwxs, r.dw, r.jsgs, &report.warnings));
    for (const R& r : rows)
        if (r.jsgs.startsWith(QStringLiteral("RGJXHJ"))) apply(r, ruleqtylabmach(s, r.dwxs, r.dw, r.jsgs, &report.warnings));
    for (const R& r : rows)
        if (r.jsgs.startsWith(QStringLiteral("RGHJ"))) apply(r, ruleqtylabour(s, r.dwxs, r.dw, r.jsgs, &report.warnings));
    for (const R& r : rows) {
        if (r.jsgs != QStringLiteral("RGJXZHJ")) continue;
        ItemFilter f;
        f.bg = 1;
        apply(r, sumcolumn(s, r.dwxs, QStringLiteral("(rgf+jxf)*gcl"), f) / factor(r.dw));
    }
    if (s.libraries.libhaszmglb) {
        for (const R& r : rows) {
            if (!r.jsgs.startsWith(QStringLiteral("BSLBGCL"))) continue;
            double c = 0;
            if (!num::isNumeric(r.jsgs.mid(7), &c)) c = 0;
            ItemFilter f;
            f.hzlb2 = c;
            apply(r, sumcolumn(s, r.dwxs, QStringLiteral("gcl*unitxs"), f) / factor(r.dw));
        }
    }
    double area = 1;
    double a = 0;
    const QVariant nr = d.scalar(QStringLiteral("SELECT nr FROM gcxx WHERE bl = 'jzmj' LIMIT 1"));
    if (num::isNumeric(nr.toString(), &a)) area = a;
    s.fees.rebl(QStringLiteral("jzmj"), area);
    const FormulaContext ctx = s.formulacontext(s.curgrid);
    for (const R& r : rows) {
        if (!r.jsgs.contains(QStringLiteral("jzmj"), Qt::CaseInsensitive)) continue;
        if (r.jsgs.compare(QStringLiteral("jzmj"), Qt::CaseInsensitive) == 0) apply(r, area / factor(r.dw));
        else apply(r, s.fees.jsblValue(r.jsgs, ctx));
    }
}

// The fee file that prices a row: its own, else (none, or the no-fee file
// 0) the sheet's.
QString pricedby(const QString& fy, int sheet) {
    const QString f = fy.trimmed();
    return f.isEmpty() || f == QLatin1String("0") ? QString::number(sheet) : f;
}

// Whether a child's fee values F1 … Fn count in its parent's. Those of
// equipment priced by a program of its own do not: its columns are that
// program's rows (设备原价, 运杂费, 设备购置费, …), not the rows of the
// parent's program the same columns hold (人工费, 材料费, …). Its amount
// still counts in the parent's total (hj) and its equipment in sbf.
bool feevaluescount(const QString& lb, const QString& fy, const QString& parentfy, int sheet) {
    return lb != QStringLiteral("设备") || pricedby(fy, sheet) == pricedby(parentfy, sheet);
}

// The children-sum query of a parent (as feevaluescount: a child's fee
// values only where it is priced as its parent is).
QString childsumquery(int sheet, int feecolumns) {
    QStringList sums;
    const QStringList& f = childsumfields();
    const QString program = QStringLiteral("COALESCE(NULLIF(NULLIF(TRIM(%1fy), ''), '0'), '%2')");
    const QString own = program.arg(QString(), QString::number(sheet));
    const QString parents = program.arg(QStringLiteral("p."), QString::number(sheet));
    for (int i = 0; i < kFirstFee + feecolumns; ++i) {
        QString e = db::quoteIdentifier(f.at(i));
        if (timesGcl(i)) e += QStringLiteral("*gcl");
        if (i == 1 && sheet == 19) e += QStringLiteral("*jcxs");
        if (i >= kFirstFee)
            e = QStringLiteral(
                    "CASE WHEN lb = '设备' AND %1 <> (SELECT %2 FROM tjb p WHERE p.id = tjb.dwxs) "
                    "THEN NULL ELSE %3 END")
                    .arg(own, parents, e);
        sums << QStringLiteral("SUM(%1)").arg(e);
    }
    return QStringLiteral("SELECT ") + sums.join(QStringLiteral(", ")) +
           QStringLiteral(", MAX(CASE WHEN COALESCE(hj,0) + COALESCE(sbf,0) <> 0 THEN 1 ELSE 0 END) "
                          "FROM tjb WHERE dwxs = ? AND glid = ?");
}

// ---- the full roll-up in memory ----
struct MemRow {
    PricingRow row;
    QString jsgs;
    std::vector<size_t> children;
};

// Whether the row is marked for repricing (zjid 0): an item so marked is
// priced by the level pass.
bool marked(const MemRow& m) {
    const double z = m.row.values[size_t(idx().zjid)];
    return !isNullValue(z) && z == 0;
}

// The rows of the current sheet of the unit, in (syid, id) order, with the
// fields the pass reads and writes; any other field keeps what the
// database holds.
struct SheetRows {
    std::vector<MemRow> rows;
    QHash<qint64, size_t> byId;
    std::vector<int> fields;  // TjbFields indexes, increasing
    bool integerIds = true;   // every row's id is stored as an integer
    ResourceStore resources;  // the lines of the rows to price, by row index
};

// The fields the pass reads or writes: those of the file that pricing with
// the unit's programs reads or sets, and those totalling reads and sets
// (the fee columns up to the sheet's count). Any other field is neither
// read nor changed by the pass, so it is not read either: its row keeps
// what the database holds.
std::vector<int> passfields(const project::ProjectSession& s) {
    const Indexes& ix = idx();
    const std::vector<char> pricing = pricingfields(s.feeformulas);
    std::vector<char> used(size_t(quotedNames().size()), 0);
    for (int f : s.feeformulas.storedFields())
        if (pricing[size_t(f)]) used[size_t(f)] = 1;
    const int nsums = kFirstFee + totalsettings(s).feecolumns;
    for (int k = 0; k < nsums && k < int(ix.sum.size()); ++k)
        if (ix.sum[size_t(k)] >= 0) used[size_t(ix.sum[size_t(k)])] = 1;
    for (int f : ix.zeroed)
        if (f >= 0) used[size_t(f)] = 1;
    for (int f : {ix.gcl, ix.dj, ix.hj, ix.dj1, ix.hj1, ix.sbf, ix.lbid, ix.dwxs, ix.zjid, ix.jcxs,
                  TjbFields::get().id})
        if (f >= 0) used[size_t(f)] = 1;
    std::vector<int> fields;
    for (int f = 0; f < int(used.size()); ++f)
        if (used[size_t(f)]) fields.push_back(f);
    return fields;
}

// The current record of a row query whose columns are lb, fy, zj, jsgs, two
// columns the caller reads, then the fields.
MemRow memrowof(const db::Query& q, const SheetRows& sheet, TextPool& texts) {
    MemRow m;
    m.row.lb = texts.text(q, 0);
    m.row.fy = texts.text(q, 1);
    m.row.zj = texts.text(q, 2);
    m.jsgs = texts.text(q, 3);
    m.row.values.assign(size_t(quotedNames().size()), kNull);
    for (size_t k = 0; k < sheet.fields.size(); ++k)
        m.row.values[size_t(sheet.fields[k])] = fieldvalue(q.number(int(k) + 6));
    m.row.id = qint64(nz(m.row.values[size_t(TjbFields::get().id)]));
    return m;
}

// The ids some row of the file names as its parent, when every parent
// field stored is an integer: then a row of an integer id has children
// exactly when its id is among them, wherever the children stand.
std::optional<std::unordered_set<qint64>> parentids(db::Database& d) {
    std::unordered_set<qint64> ids;
    db::Query q(d, QStringLiteral("SELECT DISTINCT dwxs FROM tjb WHERE dwxs IS NOT NULL"));
    while (q.next()) {
        const std::optional<qint64> id = q.integer(0);
        if (!id) return std::nullopt;
        ids.insert(*id);
    }
    return ids;
}

// The rows of the unit's current sheet as readsheetrows gives them, read in
// the order the sheet's index gives and put in (syid, id) order here, each
// row's children looked up among the parents of the file instead of by a
// query per row. None when that cannot be shown to give the same rows in
// the same order: a parent field stored as anything but an integer, a row
// whose id or syid is not an integer, or two rows of the same syid and id
// (the sorted read leaves their order to SQLite).
std::optional<SheetRows> readsheetunsorted(project::ProjectSession& s, size_t count) {
    const std::optional<std::unordered_set<qint64>> parents = parentids(*s.projectdb);
    if (!parents) return std::nullopt;
    SheetRows read;
    read.fields = passfields(s);
    QString sql = QStringLiteral("SELECT lb, fy, zj, jsgs, syid, id");
    for (int f : read.fields) sql += QStringLiteral(", ") + quotedNames().at(f);
    sql += QStringLiteral(" FROM tjb t WHERE glid = ? AND bg = ?");
    struct Key {
        qint64 syid, id;
        uint32_t at;
    };
    std::vector<Key> keys;
    keys.reserve(count);
    read.rows.reserve(count);
    db::Query q(*s.projectdb, sql);
    q.bind({*s.curunit, s.cursheet});
    TextPool texts;
    while (q.next()) {
        const std::optional<qint64> syid = q.integer(4), id = q.integer(5);
        if (!syid || !id) return std::nullopt;
        MemRow m = memrowof(q, read, texts);
        m.row.hasChildren = parents->count(*id) != 0;
        keys.push_back({*syid, *id, uint32_t(read.rows.size())});
        read.rows.push_back(std::move(m));
    }
    const auto before = [](const Key& a, const Key& b) { return a.syid != b.syid ? a.syid < b.syid : a.id < b.id; };
    if (!std::is_sorted(keys.begin(), keys.end(), before)) std::sort(keys.begin(), keys.end(), before);
    for (size_t k = 1; k < keys.size(); ++k)
        if (keys[k].syid == keys[k - 1].syid && keys[k].id == keys[k - 1].id) return std::nullopt;
    SheetRows sheet;
    sheet.fields = std::move(read.fields);
    sheet.rows.reserve(read.rows.size());
    sheet.byId.reserve(qsizetype(read.rows.size()));
    for (const Key& k : keys) {
        sheet.byId.insert(read.rows[k.at].row.id, sheet.rows.size());
        sheet.rows.push_back(std::move(read.rows[k.at]));
    }
    return sheet;
}

// One query: the rows with their fields and whether any row names them
// as parent; `where` picks the rows of tjb t, the unit and sheet bound to
// its first two parameters. The rows of the whole sheet come through
// readsheetunsorted where it gives the same.
SheetRows readsheetrows(project::ProjectSession& s, const QString& where = {}) {
    const QString picked = where.isEmpty() ? QStringLiteral("glid = ? AND bg = ?") : where;
    // The rows are counted first, so the list and the index by id take
    // their memory once.
    const QVariant count = s.projectdb->scalar(QStringLiteral("SELECT count(*) FROM tjb t WHERE ") + picked,
                                               {*s.curunit, s.cursheet});
    const size_t rows = size_t(std::max<qint64>(0, count.toLongLong()));
    if (where.isEmpty())
        if (std::optional<SheetRows> sheet = readsheetunsorted(s, rows)) return std::move(*sheet);
    SheetRows sheet;
    sheet.fields = passfields(s);
    QString sql = QStringLiteral("SELECT lb, fy, zj, jsgs, EXISTS (SELECT 1 FROM tjb c WHERE c.dwxs = t.id), "
                                 "typeof(t.id) = 'integer'");
    for (int f : sheet.fields) sql += QStringLiteral(", ") + quotedNames().at(f);
    sql += QStringLiteral(" FROM tjb t WHERE ") + picked + QStringLiteral(" ORDER BY syid, id");
    sheet.rows.reserve(rows);
    sheet.byId.reserve(qsizetype(rows));
    db::Query q(*s.projectdb, sql);
    q.bind({*s.curunit, s.cursheet});
    TextPool texts;
    while (q.next()) {
        MemRow m = memrowof(q, sheet, texts);
        m.row.hasChildren = q.number(4).value_or(0) != 0;
        if (q.number(5).value_or(0) == 0) sheet.integerIds = false;
        sheet.byId.insert(m.row.id, sheet.rows.size());
        sheet.rows.push_back(std::move(m));
    }
    return sheet;
}

// Whether the resource lines of `wanted` rows of the sheet are read faster
// by going through all lines of the file in stored order, keeping those of
// the rows wanted, than by looking up each row's lines: when those rows are
// most of the file's rows. Both give each row the same lines: each row's id
// is an integer of its own (an id shared by rows gets its lines once for
// each row through the join), and a line whose id is not an integer matches
// no row.
bool readsalllines(project::ProjectSession& s, const SheetRows& sheet, size_t wanted) {
    if (!sheet.integerIds || qsizetype(sheet.rows.size()) != sheet.byId.size()) return false;
    const qint64 all = s.projectdb->scalar(QStringLiteral("SELECT count(*) FROM tjb")).toLongLong();
    return qint64(wanted) * 5 >= all * 3;
}

// The resources of the rows marked for repricing (of every row with
// `every`), in stored order (`within` as for readsheetrows), into the
// sheet's store. Rows named in `within` are found by id, the unit and sheet
// tested, not looked up.
void readmarkedresources(project::ProjectSession& s, SheetRows& sheet, const QString& within = {},
                         bool every = false) {
    const QString columns =
        QStringLiteral("SELECT h.id, h.stid, h.cjid, h.mc, h.dw, h.note, h.dedj, h.scdj, h.shl, h.xs, h.cjlb FROM hlb h");
    const auto rowof = [&](qint64 id) -> qint64 {
        const auto it = sheet.byId.find(id);
        return it == sheet.byId.end() ? -1 : qint64(*it);
    };
    if (within.isEmpty()) {
        const size_t wanted = every ? sheet.rows.size() : size_t(std::count_if(sheet.rows.begin(), sheet.rows.end(), marked));
        if (readsalllines(s, sheet, wanted)) {
            // Every line of the file, kept for a row of the sheet (without
            // `every`, for a row marked: the lines of any other row are
            // never read); lines whose id is not stored as an integer are
            // passed over by the reader.
            const auto wantedrow = [&](qint64 id) -> qint64 {
                const qint64 r = rowof(id);
                return r >= 0 && (every || marked(sheet.rows[size_t(r)])) ? r : -1;
            };
            db::Query r(*s.projectdb, columns);
            sheet.resources.read(r, sheet.rows.size(), wantedrow, true);
            return;
        }
    }
    db::Query r(*s.projectdb, columns + QStringLiteral(" JOIN tjb t ON t.id = h.id WHERE ") +
                                  (within.isEmpty() ? QStringLiteral("t.glid = ? AND t.bg = ?")
                                                    : QStringLiteral("+t.glid = ? AND +t.bg = ?")) +
                                  (every ? QString() : QStringLiteral(" AND t.zjid = 0")) + within);
    r.bind({*s.curunit, s.cursheet});
    sheet.resources.read(r, sheet.rows.size(), rowof);
}

// Each row's children among the sheet's rows, in sheet order.
void linkchildren(SheetRows& sheet) {
    const size_t dwxs = size_t(idx().dwxs);
    for (size_t i = 0; i < sheet.rows.size(); ++i) {
        const double p = sheet.rows[i].row.values[dwxs];
        if (isNullValue(p)) continue;
        const auto it = sheet.byId.find(qint64(p));
        if (it != sheet.byId.end() && *it != i) sheet.rows[*it].children.push_back(i);
    }
}

// The rows by outline level, deepest first; with `members`, only the rows
// of those ids.
using Levels = std::map<int, std::vector<size_t>, std::greater<int>>;
Levels levelsof(const SheetRows& sheet, const QSet<qint64>* members = nullptr) {
    Levels levels;
    const size_t lbid = size_t(idx().lbid);
    for (size_t i = 0; i < sheet.rows.size(); ++i) {
        if (members && !members->contains(sheet.rows[i].row.id)) continue;
        const int l = int(nz(sheet.rows[i].row.values[lbid]));
        if (l >= 0) levels[l].push_back(i);
    }
    return levels;
}

// The sums of a parent's children, as the children-sum query gives them.
ChildSums childsumsof(const SheetRows& sheet, const MemRow& parent, int nsums, int cursheet) {
    const Indexes& ix = idx();
    ChildSums sums;
    sums.s.assign(size_t(nsums), kNull);
    for (size_t c : parent.children) {
        const std::vector<double>& v = sheet.rows[c].row.values;
        const double g = v[size_t(ix.gcl)];
        const bool fees = feevaluescount(sheet.rows[c].row.lb, sheet.rows[c].row.fy, parent.row.fy, cursheet);
        for (int k = 0; k < nsums; ++k) {
            if (k >= kFirstFee && !fees) continue;
            double x = v[size_t(ix.sum[size_t(k)])];
            if (timesGcl(k)) x *= g;
            if (k == 1 && cursheet == 19) x *= v[size_t(ix.jcxs)];
            if (isNullValue(x)) continue;
            double& acc = sums.s[size_t(k)];
            acc = isNullValue(acc) ? x : acc + x;
        }
        if (nz(v[size_t(ix.hj)]) + nz(v[size_t(ix.sbf)]) != 0) sums.anyValued = true;
    }
    return sums;
}

// Deepest level first: an item marked for repricing is priced, any other
// row totalled from its children (a bill while B10 holds gets its sbf only).
// A row's values are final once its level is done (its children stand
// deeper), so each row is written then, with the fields it changed: no copy
// of the whole sheet as read is kept, and an item's lines are moved out of
// the sheet's store into one list, whose memory serves every item. With
// `repriced`, every row counts as marked for repricing, as it was after the
// marks were written: a row pricing does not reach (or no level holds)
// keeps the mark.
void passlevels(project::ProjectSession& s, SheetRows& sheet, const Levels& levels, int mode, bool b10,
                bool repriced = false) {
    const Indexes& ix = idx();
    const PricingSettings ps = pricingsettings(s, mode);
    const TotalSettings ts = totalsettings(s);
    const int nsums = kFirstFee + ts.feecolumns;
    const int total = int(sheet.rows.size()) + 5;
    progress(0, total);
    int done = 0;
    RollupWindowState& st = rollupstate(s);
    TjbWriter writer(*s.projectdb);
    const int idField = TjbFields::get().id;
    std::vector<double> before(sheet.fields.size());
    std::vector<int> changed;
    std::vector<ResourceLine> lines;  // the lines of the row being priced; its memory kept from row to row
    ProgramLookup programs(s.feeformulas, ps.sheet);
    for (const auto& [level, members] : levels) {
        for (size_t i : members) {
            progress(++done, total);
            MemRow& m = sheet.rows[i];
            std::vector<double>& pv = m.row.values;
            for (size_t k = 0; k < sheet.fields.size(); ++k) before[k] = pv[size_t(sheet.fields[k])];
            if (repriced) pv[size_t(ix.zjid)] = 0;
            std::vector<PercentagePrice> resourcePrices;
            if (isitemkind(m.row.lb)) {
                if (marked(m)) {
                    sheet.resources.take(i, lines);
                    m.row.resources.swap(lines);
                    resourcePrices = priceRowValues(m.row, s.feeformulas, s.divisionrates, ps, &programs).resourcePrices;
                    m.row.resources.swap(lines);
                }
            } else {
                const ChildSums sums = childsumsof(sheet, m, nsums, s.cursheet);
                if (b10 && m.row.lb == kBill) {
                    double q = nz(pv[size_t(ix.gcl)]);
                    if (q == 0) q = 1;
                    pv[size_t(ix.sbf)] = num::roundHalfEven(nz(sums.s[5]) / q, 6);
                } else if (applyparenttotals(pv, m.row.lb, m.jsgs, sums, ts, true)) {
                    st.formulaflag = true;
                }
            }
            changed.clear();
            for (size_t k = 0; k < sheet.fields.size(); ++k) {
                const int f = sheet.fields[k];
                if (f != idField && !sameValue(before[k], pv[size_t(f)])) changed.push_back(f);
            }
            writer.write(m.row.id, changed, pv);
            writer.writepercentprices(m.row.id, resourcePrices);
        }
    }
    if (!repriced) return;
    const std::vector<int> mark = {ix.zjid};
    for (MemRow& m : sheet.rows) {
        double& z = m.row.values[size_t(ix.zjid)];
        if (int(nz(m.row.values[size_t(ix.lbid)])) >= 0 || sameValue(z, 0)) continue;
        z = 0;
        writer.write(m.row.id, mark, m.row.values);
    }
}

// Reads, prices, totals and writes in one transaction: what is written
// follows from what was read, whatever another connection does meanwhile.
// `repriced` as for passlevels.
void levelpass(project::ProjectSession& s, int mode, bool b10, bool repriced) {
    s.feetablesdirty = true;
    ensureCompiled(s);
    db::Transaction tx(*s.projectdb);
    SheetRows sheet = readsheetrows(s);
    if (sheet.rows.empty()) return;
    readmarkedresources(s, sheet, {}, repriced);
    linkchildren(sheet);
    passlevels(s, sheet, levelsof(sheet), mode, b10, repriced);
    tx.commit();
}

// Marks every row of the current sheet for repricing.
void markrows(project::ProjectSession& s) {
    s.projectdb->execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE glid = ? AND bg = ? "
                                        "AND (zjid IS NOT 0 OR typeof(zjid) <> 'integer')"),
                         {*s.curunit, s.cursheet});
}

// The ids of the rows a change of `ids` reaches: those rows, every row the
// full roll-up prices again whatever changed (rows marked for repricing,
// rows whose quantity follows a rule), and the ancestors of all.
QSet<qint64> reachedrows(project::ProjectSession& s, const QList<qint64>& ids) {
    QString list;
    for (qint64 id : ids) list += (list.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(id);
    db::Query q(*s.projectdb,
                QStringLiteral("WITH RECURSIVE up(id) AS ("
                               "SELECT value FROM json_each(?) "
                               "UNION SELECT id FROM tjb WHERE glid = ? AND bg = ? "
                               "AND (zjid = 0 OR (jsgs IS NOT NULL AND jsgs <> '')) "
                               "UNION SELECT t.dwxs FROM tjb t JOIN up ON t.id = up.id WHERE t.dwxs IS NOT NULL) "
                               "SELECT id FROM up"));
    q.bind({QStringLiteral("[") + list + QStringLiteral("]"), *s.curunit, s.cursheet});
    QSet<qint64> reached;
    while (q.next()) reached.insert(qint64(q.number(0).value_or(0)));
    reached.remove(0);
    return reached;
}

// The level pass over the rows of `members` alone: their children are read
// to total them, every other row keeps what it holds.
void limitedpass(project::ProjectSession& s, const QSet<qint64>& members, int mode) {
    s.feetablesdirty = true;
    ensureCompiled(s);
    QStringList ids;
    ids.reserve(members.size());
    for (qint64 id : members) ids << QString::number(id);
    const QString in = QStringLiteral("(") + ids.join(QLatin1Char(',')) + QStringLiteral(")");
    db::Transaction tx(*s.projectdb);
    // The unit and sheet are tested, not looked up: the rows come by id and
    // by parent.
    SheetRows sheet =
        readsheetrows(s, QStringLiteral("+glid = ? AND +bg = ? AND (t.id IN %1 OR t.dwxs IN %1)").arg(in));
    if (sheet.rows.empty()) return;
    readmarkedresources(s, sheet, QStringLiteral(" AND t.id IN ") + in);
    linkchildren(sheet);
    passlevels(s, sheet, levelsof(sheet, &members), mode, false);
    tx.commit();
}

// Steps 3 and 4: the grid's current row and its ancestors.
void shortrollup(project::ProjectSession& s, bool b10) {
    db::Database& d = *s.projectdb;
    grid::GridData* grid = s.window.mstj(s.cursheet);
    if (!grid || grid->colCount() == 0) return;
    const int gridrow = grid->currentRow();
    if (gridrow < 0 || gridrow >= grid->rowCount()) return;
    bool ok = false;
    const qint64 id = grid->text(gridrow, grid->colCount() - 1).trimmed().toLongLong(&ok);
    if (!ok) return;
    db::Recordset cur = d.query(QStringLiteral("SELECT lbid, dwxs, lb, jsgs, gcl, hj FROM tjb WHERE id = ?"), {id});
    if (cur.eof()) return;
    const int lbid = cur.field(0).toInt();
    qint64 parent = cur.field(1).toLongLong();
    const QString lb = cur.field(2).toString();
    if (!isitemkind(lb) && !cur.field(3).toString().contains(QLatin1Char('{'))) {
        const bool children = d.scalar(QStringLiteral("SELECT 1 FROM tjb WHERE dwxs = ? LIMIT 1"), {id}).isValid();
        if (!children) {
            pricerow(s, *grid, gridrow, 5);
        } else {
            if (b10 && lb == kBill) {
                // A bill priced from sheet 1 keeps its total; its unit price
                // follows the quantity in the price format, as the bills of
                // sheet 1 carry it (a quantity of 0 is divided by 1).
                double q = nz(fieldvalue(cur.field(4)));
                if (q == 0) q = 1;
                d.execute(QStringLiteral("UPDATE tjb SET dj = ? WHERE id = ?"),
                          {roundTo(nz(fieldvalue(cur.field(5))) / q, totalsettings(s).pricedecimals, true), id});
            } else {
                // Totalled from its children as the full roll-up totals it,
                // so that the row holds the very numbers a recalculation
                // gives (a unit price of 45.71, not the quotient of its total).
                totalparent(s, id, true);
            }
            int r = -1;
            sheet::refreshrow(s, *grid, r, id);
        }
    }
    // A parent stands above its children in the grid: look for it upwards
    // from the row below it, not through the whole sheet.
    const int last = grid->colCount() - 1;
    int below = gridrow;
    for (int n = 0; n <= lbid; ++n) {
        db::Recordset p = d.query(QStringLiteral("SELECT lb, dwxs FROM tjb WHERE id = ?"), {parent});
        if (p.eof()) break;
        const QString plb = p.field(0).toString();
        const qint64 next = p.field(1).toLongLong();
        if (isitemkind(plb)) pricerow(s, parent, 1);
        else if (b10 && plb == kBill) sbfonly(s, parent);
        else totalparent(s, parent, false);
        const QString key = QString::number(parent);
        int r = below - 1;
        while (r >= 2 && grid->text(r, last).trimmed() != key) --r;
        if (r < 2) r = -1;
        sheet::refreshrow(s, *grid, r, parent);
        if (r >= 2) below = r;
        parent = next;
    }
}

// Raised by SheetReloadFollows.
bool reloadfollows = false;

void commonend(project::ProjectSession& s, int mode) {
    s.pricesdirty = false;
    if (mode != 4 && !reloadfollows && !(s.cursheet == 10 && rollupstate(s).formulaflag)) {
        if (grid::GridData* g = s.window.mstj(s.cursheet)) sheet::loadsheet(s, *g, s.cursheet, 2);
    }
    progress(0, 0);
}

}  // namespace

RollupWindowState& rollupstate(project::ProjectSession& session) { return session.rollup; }

long long rollupruns() { return runs; }

SheetReloadFollows::SheetReloadFollows() : m_before(reloadfollows) { reloadfollows = true; }

SheetReloadFollows::~SheetReloadFollows() { reloadfollows = m_before; }

const QStringList& childsumfields() {
    static const QStringList f = [] {
        QStringList l = {"hj",  "rgf",  "clf", "jxf", "zcf", "sbf", "glf", "lr",  "scrgf", "scclf",
                         "scjxf", "dezcf", "jctz", "zlhj", "zzjf", "zjgcf", "zjf", "csf", "jjf", "gf",
                         "sj",  "grs",  "qyglf", "lrf", "dejgc", "jgc", "zcfhj", "zgj", "hj1"};
        for (int i = 1; i <= 40; ++i) l << QStringLiteral("F%1").arg(i);
        return l;
    }();
    return f;
}

bool isitemkind(const QString& lb) {
    static const QString kinds = QStringLiteral("子目估价人工材料机械主材设备配合比费用");
    return kinds.contains(lb);
}

bool applyparenttotals(std::vector<double>& v, const QString& lb, const QString& jsgs, const ChildSums& sums,
                       const TotalSettings& st, bool levelpass) {
    const Indexes& ix = idx();
    auto S = [&](int i) { return size_t(i) < sums.s.size() ? nz(sums.s[size_t(i)]) : 0.0; };
    auto set = [&](int field, double value) {
        if (field >= 0) v[size_t(field)] = value;
    };
    double q = nz(v[size_t(ix.gcl)]);
    if (q == 0) q = 1;
    const int n = std::clamp(st.feecolumns, 0, 40);

    if (levelpass && !sums.anyValued) {
        const bool formula = jsgs.contains(QLatin1Char('{'));
        if (!formula)
            for (int f : {ix.hj, ix.dj, ix.hj1, ix.dj1}) set(f, 0);
        for (int f : ix.zeroed) set(f, 0);
        for (int k = 0; k < n; ++k) set(ix.sum[size_t(kFirstFee + k)], 0);
        set(ix.sbf, num::roundHalfEven(S(5) / q, 6));
        return formula;
    }
    const bool bill = lb == kBill;
    auto priceAndTotal = [&](double sum, int djField, int hjField) {
        const double dj = roundTo(sum / q, st.pricedecimals, true);
        set(djField, dj);
        if (bill) set(hjField, st.option38 ? roundTo(sum, st.totaldecimals, true) : roundTo(q * dj, st.totaldecimals, true));
        else set(hjField, sum);
    };
    priceAndTotal(S(0), ix.dj, ix.hj);
    priceAndTotal(S(kHj1), ix.dj1, ix.hj1);
    for (int i = kPerUnitFirst; i <= kPerUnitLast; ++i) set(ix.sum[size_t(i)], num::roundHalfEven(S(i) / q, 6));
    for (int i = kPerUnit2First; i <= kPerUnit2Last; ++i) set(ix.sum[size_t(i)], num::roundHalfEven(S(i) / q, 6));
    for (int i = kTotalFirst; i <= kTotalLast; ++i) set(ix.sum[size_t(i)], num::roundHalfEven(S(i), 2));
    for (int k = 0; k < n; ++k) set(ix.sum[size_t(kFirstFee + k)], num::roundHalfEven(S(kFirstFee + k), 6));
    set(ix.sbf, num::roundHalfEven(S(5) / q, 6));
    return false;
}

void totalparent(project::ProjectSession& s, qint64 id, bool levelpass) {
    if (!ready(s)) return;
    db::Database& d = *s.projectdb;
    const TotalSettings ts = totalsettings(s);
    const int nsums = kFirstFee + ts.feecolumns;
    db::Recordset p = d.query(QStringLiteral("SELECT ") + rowColumns() + QStringLiteral(" FROM tjb WHERE id = ?"), {id});
    if (p.eof()) return;
    const QString lb = p.field(0).toString();
    const QString jsgs = p.field(3).toString();
    std::vector<double> values;
    readValues(p, values);
    const std::vector<double> before = values;

    ChildSums sums;
    sums.s.assign(size_t(nsums), kNull);
    db::Recordset rs = d.query(childsumquery(s.cursheet, ts.feecolumns), {id, *s.curunit});
    if (!rs.eof()) {
        for (int k = 0; k < nsums; ++k) sums.s[size_t(k)] = fieldvalue(rs.field(k));
        sums.anyValued = rs.field(nsums).toInt() == 1;
    }
    if (applyparenttotals(values, lb, jsgs, sums, ts, levelpass)) rollupstate(s).formulaflag = true;
    writeChanged(d, id, before, values);
}

namespace {
RollupReport rollupsheetsteps(project::ProjectSession& s, int mode, bool repriced = false);
}

namespace {
// Rule rows that could not be used priced their items at quantity 0: said
// once per roll-up.
RollupReport told(RollupReport report) {
    report.warnings.removeDuplicates();
    if (!report.warnings.isEmpty())
        ui::tell(report.warnings.join(QLatin1Char('\n')), ui::Style::Exclamation);
    return report;
}
}  // namespace

RollupReport rollupsheet(project::ProjectSession& s, int mode) {
    const FeeProblemRun run(s);
    return told(rollupsheetsteps(s, mode));
}

RollupReport rolluprows(project::ProjectSession& s, const QList<qint64>& ids) {
    if (!ready(s)) return {};
    const FeeProblemRun run(s);
    // Sheet-10 bills copied from sheet 1, percentage items and the formula
    // items of sheet 19 follow rows anywhere on the sheet.
    if ((s.cursheet == 10 && s.unitpricemode != 0) || s.cursheet == 19 || s.libraries.featureflags[4])
        return rollupsheet(s, 1);
    RollupReport report;
    RollupWindowState& st = rollupstate(s);
    ++runs;
    st.lastrollupsheet1 = s.cursheet == 1;
    s.recalcflags[1] = true;
    s.recalcflags[3] = true;
    grid::GridData* g = s.window.mstj(s.cursheet);
    if (g) sheet::renumberbills(*g, 0);
    derivedquantities(s, report);
    if (!s.projectdb->scalar(QStringLiteral("SELECT 1 FROM tjb WHERE glid = ? AND bg = ? LIMIT 1"),
                             {*s.curunit, s.cursheet})
             .isValid())
        return told(report);
    const QSet<qint64> members = reachedrows(s, ids);
    limitedpass(s, members, 1);
    s.feetablesdirty = false;
    s.pricesdirty = false;
    if (g && !(s.cursheet == 10 && st.formulaflag)) sheet::refreshrows(s, *g, s.cursheet, members);
    progress(0, 0);
    return told(report);
}

RollupReport rollupsheetrepriced(project::ProjectSession& s, int mode) {
    if (!ready(s)) return {};
    const FeeProblemRun run(s);
    // Rule rows are priced one by one before the level pass, as are
    // percentage items, and the formula items of sheet 19 after it: each
    // reads or sets its mark in the database, so the marks go first there.
    const bool inmemory =
        mode != 4 && mode != 5 && mode != 6 && s.cursheet != 19 && !s.libraries.featureflags[4] &&
        !s.projectdb
             ->scalar(QStringLiteral("SELECT 1 FROM tjb WHERE glid = ? AND bg = ? AND jsgs IS NOT NULL "
                                     "AND jsgs <> '' LIMIT 1"),
                      {*s.curunit, s.cursheet})
             .isValid();
    if (!inmemory) {
        markrows(s);
        return rollupsheet(s, mode);
    }
    return told(rollupsheetsteps(s, mode, true));
}

namespace {
RollupReport rollupsheetsteps(project::ProjectSession& s, int mode, bool repriced) {
    RollupReport report;
    if (!ready(s)) return report;
    RollupWindowState& st = rollupstate(s);
    if ((mode == 4 || mode == 5) && st.shortdeferred) return report;
    ++runs;
    st.lastrollupsheet1 = s.cursheet == 1;
    s.recalcflags[1] = true;
    s.recalcflags[3] = true;
    if (grid::GridData* g = s.window.mstj(s.cursheet)) {
        // The short roll-up follows an edit of one row: the bill numbers can
        // only have moved when that row is a bill, so the walk over the whole
        // sheet is spared for every other row.
        const int r = g->currentRow();
        const bool shortpass = mode == 4 || mode == 5;
        if (!shortpass || (r >= 2 && r < g->rowCount() && g->text(r, 3) == QStringLiteral("清单")))
            sheet::renumberbills(*g, 0);
    }
    const bool b10 = s.cursheet == 10 && s.unitpricemode != 0;

    if (mode == 4 || mode == 5) {
        ensureCompiled(s);
        shortrollup(s, b10);
        if (mode == 4) commonend(s, mode);
        return report;
    }
    // Until the level pass has written the rows, a roll-up that counts
    // every row as marked leaves the marks in the database when it fails.
    try {
        if (mode != 6) {
            if (b10) copybillsfromsheet1(s);
            if (s.libraries.featureflags[4]) pricepercentitems(s);
            derivedquantities(s, report);
        }
        // Level pass: an empty sheet ends here, without the common end.
        if (!s.projectdb->scalar(QStringLiteral("SELECT 1 FROM tjb WHERE glid = ? AND bg = ? LIMIT 1"),
                                 {*s.curunit, s.cursheet})
                 .isValid())
            return report;
        levelpass(s, mode, b10, repriced);
    } catch (...) {
        if (repriced) markrows(s);
        throw;
    }
    s.feetablesdirty = false;
    if (mode == 6) {
        s.cursheet = 10;
        st.formulaflag = false;
    } else if (s.cursheet == 19) {
        priceformulaitems(s, std::nullopt);
        return report;
    }
    commonend(s, mode);
    return report;
}

}  // namespace

}  // namespace gj::calc
