#include "calc/unit_values.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "calc/fee_formula.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"

namespace gj::calc {

namespace {

using project::ProjectSession;
using Amount = std::optional<double>;

Amount amountof(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok) return d;
    return num::numberOf(v.toString());
}

// ---- the ten cost sums of a set of item rows ----

// s0 sum(hj), s1…s3 labour, material, machines at quota prices, s4 overhead,
// s5 profit, s6 main materials, s7…s9 labour, material, machines at market
// prices (all times the quantity); quantity: sum(gcl*unitxs).
struct CostSums {
    std::array<Amount, 10> s;
    Amount quantity;
};

// The eleven terms summed, in the order of CostSums.
const QStringList& costterms() {
    static const QStringList terms = {
        QStringLiteral("hj"),        QStringLiteral("rgf*gcl"),   QStringLiteral("clf*gcl"), QStringLiteral("jxf*gcl"),
        QStringLiteral("glf*gcl"),   QStringLiteral("lr*gcl"),    QStringLiteral("zcf*gcl"), QStringLiteral("scrgf*gcl"),
        QStringLiteral("scclf*gcl"), QStringLiteral("scjxf*gcl"), QStringLiteral("gcl*unitxs")};
    return terms;
}

QString costsumsql(const QString& where) {
    static const QString sums = [] {
        QStringList s;
        for (const QString& t : costterms()) s << QStringLiteral("sum(%1)").arg(t);
        return s.join(QStringLiteral(", "));
    }();
    return QStringLiteral("SELECT ") + sums + QStringLiteral(" FROM tjb WHERE glid = ? AND ") + where;
}

// The rows are the unit's tjb rows matching `where`, a fixed condition of
// this file with its values bound; read through `sheets` when given.
CostSums costsums(db::Database& d, qint64 unit, const QString& where, const QVariantList& params = {},
                  const UnitSheets* sheets = nullptr) {
    CostSums c;
    QVariantList p{unit};
    p += params;
    UnitSheets::Statement st{costsumsql(where), p};
    if (sheets) st = sheets->narrowed(st.sql, st.params);
    db::Recordset rs = d.query(st.sql, st.params);
    if (rs.eof()) return c;
    for (int i = 0; i < 10; ++i) c.s[size_t(i)] = amountof(rs.field(i));
    c.quantity = amountof(rs.field(10));
    return c;
}

Amount plus(Amount a, Amount b) { return a && b ? Amount(*a + *b) : std::nullopt; }
Amount minus(Amount a, Amount b) { return a && b ? Amount(*a - *b) : std::nullopt; }

// A base name of a family and its value from the ten sums.
Amount basevalue(const CostSums& c, const QString& base) {
    const auto& s = c.s;
    if (base.isEmpty()) return s[0];
    if (base == QLatin1String("zjf")) return plus(plus(s[1], s[2]), s[3]);
    if (base == QLatin1String("rgf")) return s[1];
    if (base == QLatin1String("clf")) return s[2];
    if (base == QLatin1String("jxf")) return s[3];
    if (base == QLatin1String("glf")) return s[4];
    if (base == QLatin1String("lr")) return s[5];
    if (base == QLatin1String("zcf")) return s[6];
    if (base == QLatin1String("sczjf")) return plus(plus(s[7], s[8]), s[9]);
    if (base == QLatin1String("scrgf")) return s[7];
    if (base == QLatin1String("scclf")) return s[8];
    if (base == QLatin1String("scjxf")) return s[9];
    if (base == QLatin1String("rgjc")) return minus(s[7], s[1]);
    if (base == QLatin1String("cljc")) return minus(s[8], s[2]);
    if (base == QLatin1String("jxjc")) return minus(s[9], s[3]);
    return std::nullopt;
}

// A family value is the sum in cents, a tie away from zero. Sums of
// products carry binary noise (76 - 66.365 is 9.63499999999999…), so the
// tie is judged on the amount to 9 decimals.
void addcents(ProjectSession& s, const QString& name, Amount v) {
    if (v) s.fees.jrbl(name, num::roundHalfAway(num::roundHalfEven(*v, 9), 2));
}

// Defines prefix + separator + base for each base (the empty base: the
// prefix alone).
void addfamily(ProjectSession& s, const QString& prefix, const CostSums& c, const QStringList& bases,
               const QString& separator = {}) {
    for (const QString& base : bases)
        addcents(s, base.isEmpty() ? prefix : prefix + separator + base, basevalue(c, base));
}

const QStringList& tickbases() {
    static const QStringList b = {QString(),
                                  QStringLiteral("zjf"),
                                  QStringLiteral("rgf"),
                                  QStringLiteral("clf"),
                                  QStringLiteral("jxf"),
                                  QStringLiteral("glf"),
                                  QStringLiteral("lr"),
                                  QStringLiteral("zcf"),
                                  QStringLiteral("scrgf"),
                                  QStringLiteral("scclf"),
                                  QStringLiteral("scjxf")};
    return b;
}
const QStringList& earthbases() {
    static const QStringList b =
        tickbases() + QStringList{QStringLiteral("rgjc"), QStringLiteral("cljc"), QStringLiteral("jxjc")};
    return b;
}
const QStringList& feefilebases() {
    static const QStringList b = {QString(),
                                  QStringLiteral("zjf"),
                                  QStringLiteral("rgf"),
                                  QStringLiteral("clf"),
                                  QStringLiteral("jxf"),
                                  QStringLiteral("glf"),
                                  QStringLiteral("lr"),
                                  QStringLiteral("zcf"),
                                  QStringLiteral("sczjf"),
                                  QStringLiteral("scrgf"),
                                  QStringLiteral("scclf"),
                                  QStringLiteral("scjxf"),
                                  QStringLiteral("rgjc"),
                                  QStringLiteral("cljc"),
                                  QStringLiteral("jxjc")};
    return b;
}
const QStringList& provisionalbases() {
    static const QStringList b = tickbases().mid(1);
    return b;
}

// ---- the window's formulas ----

// The unit's variables are amounts of the unit, evaluated as the fee tables
// evaluate theirs (to the total format), whichever grid the user works in:
// a unit stores the same figures whatever tab had it recalculated.
constexpr int kUnitVariablesGrid = 11;

Amount evaluate(ProjectSession& s, const QString& formula) {
    return num::numberOf(s.fees.jsbl(formula, s.formulacontext(kUnitVariablesGrid)));
}

struct Unit {
    ProjectSession& s;
    db::Database& d;
    qint64 id;
    UnitSheets sheets;
};

// 2. Stored variables, first value of a name kept.
void storedvariables(Unit& u) {
    for (db::Recordset rs = u.d.query(
             QStringLiteral("SELECT bl, je FROM xtbl WHERE glid = ? AND bl IS NOT NULL ORDER BY rowid"),
             {u.id});
         !rs.eof(); rs.moveNext())
        u.s.fees.jrbl(rs.text(QStringLiteral("bl")), rs.field(QStringLiteral("je")));
}

// 3, 4. The seven summary rows, made once, then evaluated and stored.
void summaryvariables(Unit& u) {
    struct Summary {
        const char* syid;
        const char* bl;
        const char* mc;
    };
    static const Summary rows[] = {{"0310", "rgfhj", "总市场人工费"}, {"0311", "clfhj", "总市场材料费"},
                                   {"0312", "jxfhj", "总市场机械费"}, {"0313", "zjfhj", "总市场直接费"},
                                   {"0314", "dezjfhj", "定额直接费"}, {"0315", "js_dezjfhj", "措施直接费"},
                                   {"0316", "fsf", "风险费"}};
    if (!u.d.scalar(QStringLiteral("SELECT 1 FROM xtbl WHERE glid = ? AND bl = 'rgfhj'"), {u.id}).isValid())
        for (const Summary& r : rows)
            u.d.execute(
                QStringLiteral("INSERT INTO xtbl (glid, syid, bl, mc) VALUES (?, ?, ?, ?)"),
                {u.id, QString::fromLatin1(r.syid), QString::fromLatin1(r.bl), QString::fromUtf8(r.mc)});
    static const std::pair<const char*, const char*> formulas[] = {
        {"rgfhj", "scrgf+srgf"},    {"clfhj", "scclf+sclf"},          {"jxfhj", "scjxf+sjxf"},
        {"dezjfhj", "rgf+clf+jxf"}, {"js_dezjfhj", "jrgf+jclf+jjxf"}, {"zjfhj", "rgfhj+clfhj+jxfhj"}};
    for (const auto& [name, formula] : formulas) {
        const Amount v = evaluate(u.s, QString::fromLatin1(formula));
        if (!v) continue;
        u.s.fees.rebl(QString::fromLatin1(name), *v);
        u.d.execute(QStringLiteral("UPDATE xtbl SET je = ? WHERE bl = ? AND glid = ?"),
                    {*v, QString::fromLatin1(name), u.id});
    }
}

// 5. Building and installation totals, in the parser only.
void buildingandinstallation(Unit& u) {
    auto replace = [&](const QString& name, Amount v) {
        if (v) u.s.fees.rebl(name, *v);
    };
    QList<std::pair<QString, QString>> files;  // zj, note
    if (u.d.hasTable(QStringLiteral("fylist")))
        for (db::Recordset rs = u.d.query(QStringLiteral("SELECT zj, note FROM fylist WHERE glid = ? AND "
                                                         "zj IN ('jzzj', 'azzj') ORDER BY rowid"),
                                          {u.id});
             !rs.eof(); rs.moveNext())
            files.append({rs.text(QStringLiteral("zj")).toLower(), rs.text(QStringLiteral("note"))});
    if (files.isEmpty()) {
        replace(QStringLiteral("jzzj"), evaluate(u.s, QStringLiteral("zjf")));
        replace(QStringLiteral("azzj"), evaluate(u.s, QStringLiteral("jzjf")));
        replace(QStringLiteral("xmzj"), evaluate(u.s, QStringLiteral("zjf+jzjf+sbf+jsbf")));
        return;
    }
    for (const auto& [zj, note] : files) replace(zj, num::numberOf(note));
    replace(QStringLiteral("xmzj"), evaluate(u.s, QStringLiteral("jzzj+azzj")));
}

// 6. The risk fee of the unit's top rows.
void riskfee(Unit& u) {
    const UnitSheets::Statement st = u.sheets.narrowed(
        QStringLiteral("SELECT sum(qyglf) FROM tjb WHERE lb = '工程' AND lbid = 0 AND glid = ?"), {u.id});
    const Amount v = amountof(u.d.scalar(st.sql, st.params));
    if (!v) return;
    u.d.execute(QStringLiteral("UPDATE xtbl SET je = ? WHERE bl = 'fsf' AND glid = ?"), {*v, u.id});
    u.s.fees.rebl(QStringLiteral("fsf"), *v);
}

// 7. Owner-supplied materials at market price, sheets 1 and 10.
void ownersupplied(Unit& u) {
    if (!u.d.hasTable(QStringLiteral("rcj"))) return;
    for (const auto& [lb, name] : {std::pair{1, "jgc"}, std::pair{2, "jjgc"}}) {
        const Amount v =
            amountof(u.d.scalar(QStringLiteral("SELECT sum(scdj*shl*xs) FROM rcj WHERE zcf = '甲供材' "
                                               "AND lb = ? AND nz(sc, 0) <> 0"),
                                {lb}));
        if (v) u.s.fees.jrbl(QString::fromLatin1(name), *v);
    }
}

// 8. The building area of the project information.
void buildingarea(Unit& u) {
    if (!u.d.hasTable(QStringLiteral("gcxx"))) return;
    const QVariant nr = u.d.scalar(QStringLiteral("SELECT nr FROM gcxx WHERE bl = 'jzmj' ORDER BY rowid"));
    if (nr.isValid() && !nr.toString().trimmed().isEmpty()) u.s.fees.jrbl(QStringLiteral("jzmj"), nr);
}

// 9 (and 12's division families). The tick columns in their order, the
// layout flag that switches each on and its tag.
struct Tick {
    const char* column;
    int flag;
    const char* tag;
};
constexpr Tick kTicks[] = {{"check3", 2, "bqf"}, {"check1", 0, "gjf"}, {"check2", 1, "spt"}};

// The ticked 子目 rows of sheet 1, or of one division (its id and sheet),
// under `prefix` (empty for the unit).
void tickfamilies(Unit& u, const QString& prefix, std::optional<std::pair<qint64, int>> division = {}) {
    for (const Tick& t : kTicks) {
        if (!u.s.libraries.featureflags[size_t(t.flag)]) continue;
        const QString tick = QStringLiteral("nz(%1, 0) <> 0").arg(QLatin1String(t.column));
        const CostSums c =
            division ? costsums(u.d, u.id,
                                QStringLiteral("lb = '子目' AND ") + tick +
                                    QStringLiteral(" AND fbid = ? AND bg = ?"),
                                {division->first, division->second})
                     : costsums(u.d, u.id,
                                QStringLiteral("lb = '子目' AND ") + tick + QStringLiteral(" AND bg = 1"));
        if (!c.s[0]) continue;
        addfamily(u.s, prefix + QLatin1String(t.tag), c, tickbases(), QStringLiteral("_"));
    }
}

// 10. Earthwork and rockwork of sheet 1 once their quantity reaches the
// threshold.
void earthandrock(Unit& u) {
    const std::tuple<int, double, const char*> kinds[] = {{90, u.s.libraries.earthqty, "tf"},
                                                          {91, u.s.libraries.earthqtyvalue, "sf"}};
    for (const auto& [hzlb1, threshold, prefix] : kinds) {
        if (threshold == 0) continue;
        const CostSums c =
            costsums(u.d, u.id, QStringLiteral("lb = '子目' AND hzlb1 = ? AND bg = 1"), {hzlb1});
        if (!c.quantity || *c.quantity < threshold || !c.s[0]) continue;
        addfamily(u.s, QString::fromLatin1(prefix), c, earthbases());
    }
}

// 11. Per sub-item fee file (the files any unit of the project uses).
const QString kFileRows = QStringLiteral("lb = '子目' AND fy = ?");

// The files and their sums, each file by its own statement.
std::vector<std::pair<QString, CostSums>> filesonebyone(Unit& u) {
    QStringList files;
    for (db::Recordset rs =
             u.d.query(QStringLiteral("SELECT fy FROM tjb WHERE fy IS NOT NULL GROUP BY fy ORDER BY fy"));
         !rs.eof(); rs.moveNext())
        if (const QString fy = rs.text(QStringLiteral("fy")); !fy.isEmpty()) files << fy;
    std::vector<std::pair<QString, CostSums>> out;
    for (const QString& fy : files) out.emplace_back(fy, costsums(u.d, u.id, kFileRows, {fy}));
    return out;
}

// Off: every fee file is summed by its own statement (setfeefilesums).
bool feefilesums = true;

// The same sums from one pass over the unit's sub-item rows instead of a
// pass per file after a grouping of the whole table. A file no sub-item row
// of the unit uses has no sum (its family is never made), so only the
// unit's files are needed, in the order GROUP BY fy hands them out (NOCASE).
// A file's rows are those its statement's "fy = ?" finds under the column's
// NOCASE collation, whichever spelling of the name the grouping handed out;
// the name itself differs only in ASCII case between spellings, which the
// parser's names ignore. Each file's terms are added as its statement adds
// them: in the order its plan reads the rows, which must be the plan of the
// pass, and as SQLite 3.40's sum() adds reals, one after the other from 0
// (a NaN sum is NULL). Anything whose result could differ gives up (false):
// a term that is not a real or NULL, a name that is not text, holds a NUL
// or is no valid UTF-8, a later SQLite (whose sum() compensates).
bool filesinonepass(Unit& u, std::vector<std::pair<QString, CostSums>>& out) {
    if (!db::sumaddsplainly()) return false;
    constexpr int kTerms = 11;
    struct File {
        QByteArray name;  // the first spelling read
        std::array<double, kTerms> sum{};
        std::array<bool, kTerms> any{};
    };
    std::vector<File> files;
    QHash<QByteArray, int> bykey;
    const QString pass = QStringLiteral("SELECT fy, ") + costterms().join(QStringLiteral(", ")) +
                         QStringLiteral(" FROM tjb WHERE glid = ? AND lb = '子目' AND fy IS NOT NULL");
    try {
        db::Query q(u.d, pass);
        q.bind({u.id});
        QByteArray key;
        while (q.next()) {
            const std::optional<QByteArrayView> name = q.utf8(0);
            if (!name || name->contains('\0')) return false;
            key = db::nocasekey(*name);
            auto it = bykey.constFind(key);
            if (it == bykey.cend()) {
                it = bykey.insert(key, int(files.size()));
                files.push_back({QByteArray(name->data(), name->size())});
            }
            File& f = files[size_t(*it)];
            for (int t = 0; t < kTerms; ++t) {
                if (const std::optional<double> v = q.real(t + 1)) {
                    f.sum[size_t(t)] += *v;
                    f.any[size_t(t)] = true;
                } else if (!q.isNull(t + 1)) {
                    return false;
                }
            }
        }
        std::vector<std::pair<QByteArray, int>> order;
        for (auto it = bykey.cbegin(); it != bykey.cend(); ++it) order.emplace_back(it.key(), it.value());
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
            return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                                [](char x, char y) { return uchar(x) < uchar(y); });
        });
        const QStringList passplan = db::queryplan(u.d, pass, {u.id});
        out.clear();
        for (const auto& [key, at] : order) {
            const File& f = files[size_t(at)];
            const QString name = QString::fromUtf8(f.name);
            if (name.toUtf8() != f.name) return false;
            if (name.isEmpty()) continue;
            if (db::queryplan(u.d, costsumsql(kFileRows), {u.id, name}) != passplan) return false;
            CostSums c;
            auto amount = [&](int t) {
                return f.any[size_t(t)] && !std::isnan(f.sum[size_t(t)]) ? Amount(f.sum[size_t(t)]) : std::nullopt;
            };
            for (int t = 0; t < 10; ++t) c.s[size_t(t)] = amount(t);
            c.quantity = amount(10);
            out.emplace_back(name, c);
        }
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

void feefiles(Unit& u) {
    std::vector<std::pair<QString, CostSums>> files;
    if (!feefilesums || !filesinonepass(u, files)) files = filesonebyone(u);
    for (const auto& [fy, c] : files)
        if (c.s[0]) addfamily(u.s, QStringLiteral("fy") + fy, c, feefilebases());
}

// 12. Divisions and chapters: the row's own totals under its code, else
// under its chapter number.
void divisions(Unit& u) {
    QStringList used;
    static const char* const fields[] = {"rgf", "clf", "jxf",   "glf",   "zcf",
                                         "sbf", "lr",  "scrgf", "scclf", "scjxf"};
    auto define = [&](const QString& prefix, const db::Recordset& rs) {
        auto f = [&](const char* name) { return amountof(rs.field(QString::fromLatin1(name))); };
        addcents(u.s, prefix, f("hj"));
        for (const char* name : fields) addcents(u.s, prefix + QLatin1String(name), f(name));
        addcents(u.s, prefix + QStringLiteral("dzcf"), f("dezcf"));
        addcents(u.s, prefix + QStringLiteral("rgjc"), minus(f("scrgf"), f("rgf")));
        addcents(u.s, prefix + QStringLiteral("cljc"), minus(f("scclf"), f("clf")));
        addcents(u.s, prefix + QStringLiteral("jxjc"), minus(f("scjxf"), f("jxf")));
    };
    // delb and deh are in no index: every row of the unit is looked at.
    const QString from = unitrowsbyscan(u.d, u.id) ? QStringLiteral("tjb NOT INDEXED") : QStringLiteral("tjb");
    for (db::Recordset rs = u.d.query(
             QStringLiteral(
                 "SELECT deh, hj, rgf, clf, jxf, glf, zcf, sbf, lr, zj, scrgf, scclf, scjxf, dezcf, "
                 "bg, id, lb FROM %1 WHERE glid = ? AND ((lb = '分部' AND zj IS NOT NULL) OR "
                 "(delb = 0 AND deh IS NOT NULL)) ORDER BY bg, id, rowid")
                 .arg(from),
             {u.id});
         !rs.eof(); rs.moveNext()) {
        const QString code = rs.text(QStringLiteral("deh"));
        const int sheet = int(rs.number(QStringLiteral("bg")));
        if (!code.isEmpty() && !used.contains(code)) {
            const QString prefix = num::isNumeric(code) ? QStringLiteral("j") + code : code;
            define(prefix, rs);
            used << code;
            if (sheet == 1)
                tickfamilies(u, prefix, std::pair{qint64(rs.number(QStringLiteral("id"))), sheet});
            continue;
        }
        if (rs.text(QStringLiteral("lb")) != QStringLiteral("分部")) continue;
        const QString chapter = rs.text(QStringLiteral("zj"));
        if (chapter.isEmpty() || used.contains(chapter)) continue;
        QString prefix = chapter;
        if (num::isNumeric(chapter))
            prefix = (sheet == 1 ? QStringLiteral("j") : QStringLiteral("js")) + chapter;
        define(prefix, rs);
        used << chapter;
    }
}

// 13. Provisional (估价) rows: all of them, those ticked in check3 and the
// others.
void provisional(Unit& u) {
    const QString rows = QStringLiteral("lb = '估价'");
    addfamily(u.s, QStringLiteral("zd"), costsums(u.d, u.id, rows, {}, &u.sheets), provisionalbases());
    const std::pair<const char*, const char*> parts[] = {{"zbq", " AND nz(check3, 0) <> 0"},
                                                         {"zqf", " AND nz(check3, 0) = 0"}};
    for (const auto& [prefix, tick] : parts) {
        const CostSums c = costsums(u.d, u.id, rows + QLatin1String(tick), {}, &u.sheets);
        if (c.s[0]) addfamily(u.s, QString::fromLatin1(prefix), c, provisionalbases(), QStringLiteral("_"));
    }
}

// 14. The fee bases: quota costs less provisional, earthwork, rockwork,
// check3-ticked and gj_ amounts (gj_ names come only from stored variables).
void feebases(Unit& u) {
    static const std::pair<const char*, const char*> bases[] = {
        {"zgcf", "dezjfhj-zdzjf-tfzjf-sfzjf-bqf_zjf-gj_zjf"},
        {"zgcf_rgf", "rgf-zdrgf-tfrgf-sfrgf-bqf_rgf-gj_rgf"},
        {"zgcf_clf", "clf-zdclf-tfclf-sfclf-bqf_clf-gj_clf"},
        {"zgcf_jxf", "jxf-zdjxf-tfjxf-sfjxf-bqf_jxf-gj_jxf"},
        {"zgcf_zcf", "zcf-zdzcf-tfzcf-sfzcf-bqf_zcf-gj_zcf"}};
    for (const auto& [name, formula] : bases)
        if (const Amount v = evaluate(u.s, QString::fromLatin1(formula)))
            u.s.fees.jrbl(QString::fromLatin1(name), *v);
}

}  // namespace

void setfeefilesums(bool on) { feefilesums = on; }

namespace {

// Off: UnitSheets leaves every statement as it is (setunitsheetseeks).
bool unitsheetseeks = true;

// How the two plans of a statement over the unit's rows read tjb.
const QString kWholeUnit = QStringLiteral("SEARCH tjb USING INDEX tjb_glid_bg_lb_id1 (glid=?)");
const QString kSheetByKind = QStringLiteral("SEARCH tjb USING INDEX tjb_glid_bg_lb_id1 (glid=? AND bg=? AND lb=?)");

// Whether the index keeps glid, bg and lb in ascending order, as a seek per
// sheet in ascending order reads them.
bool ascendingsheets(db::Database& d) {
    QStringList keys;
    for (db::Recordset rs = d.query(QStringLiteral("SELECT name, \"desc\" FROM pragma_index_xinfo(?) "
                                                   "WHERE key ORDER BY seqno LIMIT 3"),
                                    {QStringLiteral("tjb_glid_bg_lb_id1")});
         !rs.eof(); rs.moveNext())
        keys << rs.text(QStringLiteral("name")).toLower() + QLatin1Char(' ') + rs.text(QStringLiteral("desc"));
    return keys == QStringList{QStringLiteral("glid 0"), QStringLiteral("bg 0"), QStringLiteral("lb 0")};
}

}  // namespace

void setunitsheetseeks(bool on) { unitsheetseeks = on; }

UnitSheets::UnitSheets(db::Database& d, qint64 unit) : m_d(d) {
    if (!unitsheetseeks) return;
    try {
        if (d.scalar(QStringLiteral("SELECT 1 FROM tjb WHERE glid = ? AND bg IS NULL LIMIT 1"), {unit}).isValid())
            return;
        QVariantList sheets;
        db::Query first(d, QStringLiteral("SELECT min(bg) FROM tjb WHERE glid = ?"));
        db::Query after(d, QStringLiteral("SELECT min(bg) FROM tjb WHERE glid = ? AND bg > ?"));
        first.bind({unit});
        for (db::Query* q = &first; q->next(); q = &after) {
            if (q->isNull(0)) break;
            const std::optional<qint64> bg = q->integer(0);
            if (!bg || sheets.size() >= 64) return;
            sheets << *bg;
            after.bind({unit, *bg});
        }
        if (sheets.isEmpty() || !ascendingsheets(d)) return;
        m_sheets = sheets;
    } catch (const db::DbError&) {
        m_sheets.reset();
    }
}

bool unitrowsbyscan(db::Database& d, qint64 unit) {
    const qint64 rows = d.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = ?"), {unit}).toLongLong();
    const qint64 span = d.scalar(QStringLiteral("SELECT max(rowid) FROM tjb")).toLongLong();
    return rows > 0 && 4 * rows >= span;
}

UnitSheets::Statement UnitSheets::narrowed(const QString& sql, const QVariantList& params) const {
    if (!m_sheets) return {sql, params};
    const QString where = QStringLiteral(" WHERE ");
    const qsizetype at = sql.indexOf(where);
    if (at < 0 || sql.indexOf(where, at + 1) >= 0) return {sql, params};
    QStringList marks;
    for (qsizetype i = 0; i < m_sheets->size(); ++i) marks << QStringLiteral("?");
    Statement fast{sql.left(at + where.size()) + QStringLiteral("bg IN (") + marks.join(QLatin1Char(',')) +
                       QStringLiteral(") AND ") + sql.mid(at + where.size()),
                   *m_sheets + params};
    try {
        const QStringList plain = db::queryplan(m_d, sql, params);
        const QStringList seeks = db::queryplan(m_d, fast.sql, fast.params);
        if (plain.size() != seeks.size()) return {sql, params};
        int changed = 0;
        for (qsizetype i = 0; i < plain.size(); ++i) {
            if (plain.at(i) == seeks.at(i)) continue;
            if (plain.at(i) != kWholeUnit || seeks.at(i) != kSheetByKind) return {sql, params};
            ++changed;
        }
        if (changed != 1) return {sql, params};
    } catch (const db::DbError&) {
        return {sql, params};
    }
    return fast;
}

void loadunitvars(ProjectSession& session) {
    if (!session.projectdb || !session.projectdb->isOpen() || !session.curunit) return;
    db::Database& d = *session.projectdb;
    session.fees.clsbl();
    if (!d.hasTable(QStringLiteral("xtbl")) || !d.hasTable(QStringLiteral("tjb"))) return;
    db::Transaction t(d);
    Unit u{session, d, *session.curunit, UnitSheets(d, *session.curunit)};
    storedvariables(u);
    summaryvariables(u);
    buildingandinstallation(u);
    riskfee(u);
    ownersupplied(u);
    buildingarea(u);
    tickfamilies(u, {});
    earthandrock(u);
    feefiles(u);
    divisions(u);
    provisional(u);
    feebases(u);
    t.commit();
}

void calcpricediffvars(ProjectSession& session) {
    if (!session.projectdb || !session.projectdb->isOpen() || !session.curunit) return;
    db::Database& d = *session.projectdb;
    if (!d.hasTable(QStringLiteral("rcj")) || !d.hasTable(QStringLiteral("xtbl"))) return;
    const qint64 unit = *session.curunit;
    auto sum = [&](const QString& sql, const QVariantList& params = {}) {
        return amountof(d.scalar(sql, params)).value_or(0.0);
    };
    // Price differences: [sheet lb 1/2][class 1..3].
    double diff[2][3];
    for (int l = 0; l < 2; ++l)
        for (int c = 0; c < 3; ++c)
            diff[l][c] =
                sum(QStringLiteral("SELECT sum((scdj*xs-dedj)*shl) FROM rcj WHERE lb = ? AND cjlb = ? "
                                   "AND nz(sc, 0) <> 0"),
                    {l + 1, c + 1});
    const auto& [B1, B2, B3] = diff[0];
    const auto& [I1, I2, I3] = diff[1];
    // Material pairs: quota value, market value.
    auto pair = [&](const QString& condition, const QVariantList& params = {}) {
        return std::pair{
            sum(QStringLiteral("SELECT sum(dedj*shl) FROM rcj WHERE nz(sc, 0) <> 0 AND ") + condition,
                params),
            sum(QStringLiteral("SELECT sum(scdj*shl*xs) FROM rcj WHERE nz(sc, 0) <> 0 AND ") + condition,
                params)};
    };
    const QString supply = QStringLiteral("zcf = ?");
    const auto [M0, M1] = pair(QStringLiteral("nz(zc, 0) <> 0"));
    const auto [G0, G1] = pair(supply, {QStringLiteral("甲供材")});
    const auto [E0, E1] = pair(supply, {QStringLiteral("评标材料")});
    const auto [P0, P1] = pair(supply, {QStringLiteral("暂定材料")});
    const QVariant workdays =
        d.scalar(QStringLiteral("SELECT sum(shl) FROM rcj WHERE cjlb = 1 AND dw IN ('工日', '工时')"));

    db::Transaction t(d);
    auto write = [&](const char* group, const char* name, const QVariant& v) {
        d.execute(
            QStringLiteral("UPDATE xtbl SET je = ? WHERE glid = ? AND substr(syid, 1, 2) = ? AND bl = ?"),
            {v, unit, QString::fromLatin1(group), QString::fromLatin1(name)});
    };
    const std::pair<const char*, double> materials[] = {{"dezc", M0},  {"sczc", M1}, {"dejgc", G0},
                                                        {"scjgc", G1}, {"dezd", E0}, {"sczd", E1},
                                                        {"dezdc", P0}, {"sczdc", P1}};
    for (const auto& [name, v] : materials) write("05", name, v);

    struct Created {
        const char* syid;
        const char* bl;
        const char* mc;
    };
    static const Created created[] = {
        {"0613", "grs", "总工日"}, {"0608", "szcjc", "建筑主材价差"}, {"0612", "jzcjc", "安装主材价差"}};
    for (const Created& c : created)
        if (!d.scalar(QStringLiteral("SELECT 1 FROM xtbl WHERE bl = ? AND glid = ?"),
                      {QString::fromLatin1(c.bl), unit})
                 .isValid())
            d.execute(
                QStringLiteral("INSERT INTO xtbl (glid, syid, bl, mc) VALUES (?, ?, ?, ?)"),
                {unit, QString::fromLatin1(c.syid), QString::fromLatin1(c.bl), QString::fromUtf8(c.mc)});

    const std::pair<const char*, double> differences[] = {{"zzjc", B1 + B2 + B3 + I1 + I2 + I3},
                                                          {"zrgjc", B1 + I1},
                                                          {"zcljc", B2 + I2},
                                                          {"zjxjc", B3 + I3},
                                                          {"szjc", B1 + B2 + B3},
                                                          {"srgjc", B1},
                                                          {"scljc", B2},
                                                          {"sjxjc", B3},
                                                          {"jzjc", I1 + I2 + I3},
                                                          {"jrgjc", I1},
                                                          {"jcljc", I2},
                                                          {"jjxjc", I3}};
    for (const auto& [name, v] : differences) write("06", name, v);
    write("06", "grs", workdays.isValid() && !workdays.isNull() ? workdays : QVariant());
    t.commit();
}

}  // namespace gj::calc
