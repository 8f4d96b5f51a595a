/*
 * Sums tjb rows of the current unit and writes prices derived from those sums back to other rows.
 * For percentage items and rule quantities the path runs through sumcolumns, which gets the parent
 * rows from sumcondition and builds a single SELECT with bound values. Formula items take another
 * path: fixed sums of sheet 1 are registered in s.fees, then each formula is evaluated against
 * them. The current sheet in the session steers the results: sumcondition and pricepercentitems
 * read it, and priceformulaitems leaves it at 10 once it has found a row to price.
 */
#include "calc/derived_items.h"

#include <QSet>

#include "platform/common/shared_procedures.h"
#include "calc/field_expression.h"
#include "calc/price_row.h"
#include "calc/rollup.h"
#include "calc/tjb_fields.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "sheet/sheet_loader.h"

namespace gj::calc {

namespace {

const QString kContent = QStringLiteral("内容");

// Turns the null marker into 0 so that it cannot enter a division or be written as a price.
double nz(double v) { return isNullValue(v) ? 0.0 : v; }

// Callers dereference projectdb and curunit without another check, so this test has to come before
// either is used.
bool ready(const project::ProjectSession& s) { return s.projectdb && s.projectdb->isOpen() && s.curunit; }

// The sum expressions the derived items use; nothing else reaches SQL.
const QSet<QString>& allowedExpressions() {
    // The match is on the exact text: "rgf*gcl" is accepted, the same product written with blanks
    // is not. A new sum needs its expression added here first.
    static const QSet<QString> set = {
        QStringLiteral("grs"),          QStringLiteral("rgf*gcl"),    QStringLiteral("(rgf+jxf)*gcl"),
        QStringLiteral("gcl*unitxs"),   QStringLiteral("clf*gcl"),    QStringLiteral("jxf*gcl"),
        QStringLiteral("scrgf*gcl"),    QStringLiteral("scclf*gcl"),  QStringLiteral("scjxf*gcl"),
    };
    return set;
}

// dedj/scdj of the item's resources of one class.
void setClassPrices(db::Database& d, qint64 id, int cjlb, double dedj, double scdj) {
    // One statement sets every resource row of the class, so a class without rows in hlb simply
    // changes nothing.
    d.execute(QStringLiteral("UPDATE hlb SET dedj = ?, scdj = ? WHERE id = ? AND cjlb = ?"), {dedj, scdj, id, cjlb});
}

// Looks up the rule named by jsgs, turns its operator and operand into a filter on hzlb1, and
// divides the filtered sum by the unit factor. A sum of 250 with a factor of 10 gives 25. A result
// of 0 can therefore mean no rule, a rule that does not parse, or nothing to sum; only the
// unparsable rule adds a warning.
double ruleqty(project::ProjectSession& s, qint64 dwxs, const QString& dw, const QString& jsgs,
               const QString& expr, QStringList* warnings) {
    if (!ready(s)) return 0;
    db::Database& d = *s.projectdb;
    if (!d.hasTable(QStringLiteral("gclgl"))) return 0;
    db::Recordset rs = d.query(QStringLiteral("SELECT fh, ZMLB FROM gclgl WHERE GCLBDS = ? LIMIT 1"), {jsgs});
    if (rs.eof()) return 0;
    const QString fh = rs.field(0).toString();
    const QString zmlb = rs.field(1).toString();
    std::optional<NumberFilter> f = parseNumberFilter(fh, zmlb);
    if (!f) {
        if (warnings)
            warnings->append(QStringLiteral("工程量规则“%1”的条件“%2 %3”无效，工程量按0计算").arg(jsgs, fh, zmlb));
        return 0;
    }
    // The other filter fields keep their defaults: content rows are left out and the sheet is not
    // restricted.
    ItemFilter filter;
    filter.hzlb1 = *f;
    QString unit = dw;
    return sumcolumn(s, dwxs, expr, filter) / common::unitfactor(unit);
}

}  // namespace

// Only sheet 10 avoids the lookup of the parent row. The result can be valid and still hold no
// parents, for instance when a content row has a null dwxs, so callers must test both.
ItemNeighbourhood sumcondition(project::ProjectSession& s, qint64 dwxs) {
    ItemNeighbourhood n;
    if (!ready(s)) return n;
    if (s.cursheet == 10) {
        n.valid = true;
        n.wholeUnit = true;
        return n;
    }
    db::Database& d = *s.projectdb;
    db::Recordset p = d.query(QStringLiteral("SELECT lb, dwxs FROM tjb WHERE id = ?"), {dwxs});
    if (p.eof()) return n;
    n.valid = true;
    // The list includes the content row itself when it belongs to the unit. If content row 12
    // hangs under 5 and the children of 5 are 11, 12 and 13, the sum covers the children of 11, 12
    // and 13.
    if (p.field(0).toString() == kContent) {
        const QVariant grand = p.field(1);
        db::Recordset c = d.query(QStringLiteral("SELECT id FROM tjb WHERE dwxs = ? AND glid = ? ORDER BY syid, id"),
                                  {grand, *s.curunit});
        for (; !c.eof(); c.moveNext()) n.parents.push_back(c.field(0).toLongLong());
    } else {
        n.parents.push_back(dwxs);
    }
    return n;
}

// Both texts are trimmed and the operator is lower-cased before the comparison, so " IN " is
// accepted as "in". The numbers are returned as values to bind, while the operator is later placed
// in the SQL as text, which is why it must be on the list.
std::optional<NumberFilter> parseNumberFilter(const QString& fh, const QString& zmlb) {
    static const QStringList ops = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                    QStringLiteral(">"),  QStringLiteral("<="), QStringLiteral(">="),
                                    QStringLiteral("in")};
    NumberFilter f;
    f.op = fh.trimmed().toLower();
    if (!ops.contains(f.op)) return std::nullopt;
    QString list = zmlb.trimmed();
    if (f.op == QStringLiteral("in")) {
        // The brackets are optional: "(1,2,3)" and "1,2,3" both give the values 1, 2 and 3.
        if (list.startsWith(QLatin1Char('(')) && list.endsWith(QLatin1Char(')'))) list = list.mid(1, list.size() - 2);
        for (const QString& part : list.split(QLatin1Char(','))) {
            double v = 0;
            // One part that is not numeric rejects the whole list rather than narrowing it
            // silently.
            if (!num::isNumeric(part, &v)) return std::nullopt;
            f.values << v;
        }
    } else {
        double v = 0;
        if (!num::isNumeric(list, &v)) return std::nullopt;
        f.values << v;
    }
    if (f.values.isEmpty()) return std::nullopt;
    return f;
}

// Result i belongs to exprs[i], and the vector has the size of exprs on every return path, so
// callers may index it without checking for failure.
std::vector<double> sumcolumns(project::ProjectSession& s, qint64 dwxs, const QStringList& exprs,
                               const ItemFilter& filter) {
    std::vector<double> out(size_t(exprs.size()), kNull);
    if (!ready(s) || exprs.isEmpty()) return out;
    // One expression outside the list leaves all results null, including those of accepted
    // expressions.
    for (const QString& e : exprs)
        if (!allowedExpressions().contains(e)) return out;
    const ItemNeighbourhood n = sumcondition(s, dwxs);
    // Without this test an empty parent list would produce "IN ()" with nothing to match.
    if (!n.valid || (!n.wholeUnit && n.parents.empty())) return out;

    QStringList sums;
    for (const QString& e : exprs) sums << QStringLiteral("SUM(%1)").arg(e);
    QString sql = QStringLiteral("SELECT ") + sums.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM tjb WHERE glid = ? AND delb >= 3");
    // Values are bound by position, so each condition added below must append its placeholders and
    // its parameters in the same order.
    QVariantList params{*s.curunit};
    if (filter.bg) {
        sql += QStringLiteral(" AND bg = ?");
        params << *filter.bg;
    }
    if (filter.hzlb1) {
        // Code that fills a NumberFilter by hand must use the operator spellings of
        // parseNumberFilter and give at least one value, since the first is read unchecked below.
        const NumberFilter& f = *filter.hzlb1;
        if (f.op == QStringLiteral("in")) {
            QStringList marks;
            for (const QVariant& v : f.values) {
                marks << QStringLiteral("?");
                params << v;
            }
            sql += QStringLiteral(" AND hzlb1 IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        } else {
            // op is one of the six accepted comparison texts.
            sql += QStringLiteral(" AND hzlb1 ") + f.op + QStringLiteral(" ?");
            params << f.values.first();
        }
    }
    if (filter.hzlb2) {
        sql += QStringLiteral(" AND hzlb2 = ?");
        params << *filter.hzlb2;
    }
    if (filter.excludeContent) {
        // In SQL a null lb compared with <> is not true, so without the IS NULL branch rows with
        // no lb would drop out of the sum.
        sql += QStringLiteral(" AND (lb IS NULL OR lb <> ?)");
        params << kContent;
    }
    if (!n.wholeUnit) {
        QStringList marks;
        for (qint64 p : n.parents) {
            marks << QStringLiteral("?");
            params << p;
        }
        sql += QStringLiteral(" AND dwxs IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    db::Recordset rs = s.projectdb->query(sql, params);
    // An aggregate without GROUP BY returns one row even when no item matches; its SUM fields are
    // then null.
    if (!rs.eof())
        for (int i = 0; i < exprs.size(); ++i) out[size_t(i)] = fieldvalue(rs.field(i));
    return out;
}

double sumcolumn(project::ProjectSession& s, qint64 dwxs, const QString& expr, const ItemFilter& filter) {
    // front() always has an element here, because sumcolumns returns one entry for the one
    // expression even when it gives up early.
    return nz(sumcolumns(s, dwxs, {expr}, filter).front());
}

// The three rule quantities differ only in the expression they hand to ruleqty, and each
// expression has to be in allowedExpressions or the quantity is 0.
double ruleqtyworkdays(project::ProjectSession& s, qint64 dwxs, const QString& dw, const QString& jsgs,
                       QStringList* warnings) {
    return ruleqty(s, dwxs, dw, jsgs, QStringLiteral("grs"), warnings);
}
double ruleqtylabour(project::ProjectSession& s, qint64 dwxs, const QString& dw, const QString& jsgs,
                     QStringList* warnings) {
    return ruleqty(s, dwxs, dw, jsgs, QStringLiteral("rgf*gcl"), warnings);
}
double ruleqtylabmach(project::ProjectSession& s, qint64 dwxs, const QString& dw, const QString& jsgs,
                      QStringList* warnings) {
    return ruleqty(s, dwxs, dw, jsgs, QStringLiteral("(rgf+jxf)*gcl"), warnings);
}

// Each item takes one of two routes. If the quota library supplies a base category, all resources
// of a class get the sum over that category; otherwise category 1 prices the resources row by row,
// with hoisting machines taken from category 99. Both routes write the hlb prices first and then
// call pricerow for the item.
void pricepercentitems(project::ProjectSession& s) {
    if (!ready(s)) return;
    db::Database& d = *s.projectdb;
    // deh is the key looked up in JXZMDYB, deid the one for JXLBMC; dwxs is the parent from which
    // the neighbourhood is found.
    struct Item {
        qint64 id;
        QString deh;
        QVariant deid;
        QString dw;
        qint64 dwxs;
    };
    std::vector<Item> items;
    {
        // The rows are copied out before the loop, which updates the same table.
        db::Recordset rs = d.query(QStringLiteral("SELECT id, deh, deid, dw, dwxs FROM tjb "
                                                  "WHERE glid = ? AND bg = ? AND hzlb1 = 999 ORDER BY syid, id"),
                                   {*s.curunit, s.cursheet});
        for (; !rs.eof(); rs.moveNext())
            items.push_back({rs.field(0).toLongLong(), rs.field(1).toString(), rs.field(2), rs.field(3).toString(),
                             rs.field(4).toLongLong()});
    }
    db::Database* lib = s.libraries.quotalibdb.get();
    const bool libOpen = lib && lib->isOpen();
    // featureflags[5] decides which of the two library tables is consulted, so at most one of
    // withDyb and withMc is true.
    const bool withDyb = libOpen && s.libraries.featureflags[5] && lib->hasTable(QStringLiteral("JXZMDYB"));
    const bool withMc = libOpen && !s.libraries.featureflags[5] && lib->hasTable(QStringLiteral("JXLBMC"));
    // The order matters: the first three fill dedj for classes 1 to 3, the last three scdj. Class
    // 2 thus reads entries 1 and 4.
    const QStringList six = {QStringLiteral("rgf*gcl"),   QStringLiteral("clf*gcl"),   QStringLiteral("jxf*gcl"),
                             QStringLiteral("scrgf*gcl"), QStringLiteral("scclf*gcl"), QStringLiteral("scjxf*gcl")};

    for (const Item& it : items) {
        d.execute(QStringLiteral("UPDATE tjb SET jsgs = '', gcl = 1 WHERE id = ?"), {it.id});
        QString unit = it.dw;
        double u = common::unitfactor(unit);
        // A plain percent unit always divides by 100, whatever unitfactor returned; the next line
        // keeps a factor of 0 out of the divisions.
        if (it.dw == QStringLiteral("%")) u = 100;
        if (u == 0) u = 1;

        // The base category of the library: 1 with JXZMDYB, dylb with JXLBMC.
        std::optional<double> base;
        if (withDyb) {
            if (lib->scalar(QStringLiteral("SELECT 1 FROM JXZMDYB WHERE JXZM = ? LIMIT 1"), {it.deh}).isValid())
                base = 1;
        } else if (withMc) {
            const double v = fieldvalue(lib->scalar(QStringLiteral("SELECT dylb FROM JXLBMC WHERE jxzm = ? LIMIT 1"),
                                                    {it.deid}));
            if (!isNullValue(v)) base = v;
        }
        ItemFilter filter;
        // Unlike the rule quantities, these sums also count content rows.
        filter.excludeContent = false;
        if (base) {
            filter.hzlb1 = NumberFilter{QStringLiteral("="), {*base}};
            // When the parent row is missing, the item falls through to the second route, where
            // the sums are null and the prices become 0.
            if (sumcondition(s, it.dwxs).valid) {
                const std::vector<double> sv = sumcolumns(s, it.dwxs, six, filter);
                const bool empty = isNullValue(sv[0]);
                for (int cls = 1; cls <= 3; ++cls)
                    setClassPrices(d, it.id, cls, empty ? 0 : nz(sv[size_t(cls - 1)]) / u,
                                   empty ? 0 : nz(sv[size_t(cls + 2)]) / u);
                pricerow(s, it.id, 1);
                continue;
            }
        }
        filter.hzlb1 = NumberFilter{QStringLiteral("="), {1}};
        const std::vector<double> sv = sumcolumns(s, it.dwxs, six, filter);
        QString hoist;
        {
            db::Recordset r = d.query(QStringLiteral("SELECT stid, cjid, mc, cjlb FROM hlb WHERE id = ? ORDER BY stid"),
                                      {it.id});
            for (; !r.eof(); r.moveNext()) {
                const double cls = fieldvalue(r.field(3));
                int k = -1;
                if (cls == 1) k = 0;
                else if (cls == 2) k = 1;
                else if (cls == 3) {
                    // Class 3 resources whose name contains this word are held back and priced
                    // after the loop from other rows than the remaining machines.
                    if (r.field(2).toString().contains(QStringLiteral("吊装"))) {
                        hoist = r.field(1).toString();
                        continue;
                    }
                    k = 2;
                }
                if (k < 0) continue;
                // This route divides by 100 on top of u: with u = 100 a sum of 5000 gives 0.5,
                // where the library route gives 50.
                d.execute(QStringLiteral("UPDATE hlb SET dedj = ?, scdj = ? WHERE stid = ?"),
                          {nz(sv[size_t(k)]) / u / 100, nz(sv[size_t(k + 3)]) / u / 100, r.field(0)});
            }
        }
        if (!hoist.isEmpty()) {
            ItemFilter machines;
            machines.excludeContent = false;
            machines.hzlb1 = NumberFilter{QStringLiteral("="), {99}};
            const std::vector<double> t =
                sumcolumns(s, it.dwxs, {QStringLiteral("jxf*gcl"), QStringLiteral("scjxf*gcl")}, machines);
            d.execute(QStringLiteral("UPDATE hlb SET dedj = ?, scdj = ? WHERE id = ? AND cjid = ?"),
                      {nz(t[0]) / u / 100, nz(t[1]) / u / 100, it.id, hoist});
        }
        pricerow(s, it.id, 1);
    }
}

// Works in a fixed order: collect the formula rows, clear their prices, sum sheet 1, register the
// sums, then evaluate. The sums are read once, so a price computed here does not change the values
// registered for the formulas after it.
QString priceformulaitems(project::ProjectSession& s, std::optional<qint64> id) {
    auto progressDone = [] {
        if (sheet::loadprogress()) sheet::loadprogress()(0, 0);
    };
    if (!ready(s)) return {};
    db::Database& d = *s.projectdb;
    QString sql = QStringLiteral("SELECT id, jsgs FROM tjb WHERE glid = ? AND substr(jsgs, 1, 1) = '{'");
    QVariantList params{*s.curunit};
    if (id) {
        sql += QStringLiteral(" AND id = ?");
        params << *id;
    }
    sql += QStringLiteral(" ORDER BY bg, syid, id");
    std::vector<std::pair<qint64, QString>> rows;
    for (db::Recordset rs = d.query(sql, params); !rs.eof(); rs.moveNext())
        rows.emplace_back(rs.field(0).toLongLong(), rs.field(1).toString());
    if (rows.empty()) {
        progressDone();
        return {};
    }
    s.cursheet = 10;
    // Clearing comes before the sums are read, so that an old hj of a formula row cannot feed into
    // SUM(hj).
    for (const auto& r : rows) d.execute(QStringLiteral("UPDATE tjb SET gcl = 1, dj = 0, hj = 0 WHERE id = ?"), {r.first});

    db::Recordset sums = d.query(
        QStringLiteral("SELECT SUM(hj), SUM(rgf*gcl), SUM(clf*gcl), SUM(jxf*gcl), SUM(glf*gcl), SUM(lr*gcl), "
                       "SUM(zcf*gcl), SUM(sbf*gcl), SUM(scrgf*gcl), SUM(scclf*gcl), SUM(scjxf*gcl), SUM(grs), "
                       "SUM(jctz), SUM(dezcf*gcl), SUM(zgj*gcl) FROM tjb WHERE glid = ? AND bg = 1 AND delb = 2"),
        {*s.curunit});
    // The positions follow the SELECT list and must stay in step with names below. Null sums count
    // as 0.
    std::array<double, 15> v{};
    if (!sums.eof())
        for (int i = 0; i < 15; ++i) v[size_t(i)] = nz(fieldvalue(sums.field(i)));
    auto reg = [&](const char* name, double value) {
        s.fees.rebl(QString::fromLatin1(name), num::roundHalfEven(value, 2));
    };
    // The sum of jctz is registered as "jctx", the name formulas use.
    static const char* names[15] = {"zjf",   "rgf",   "clf",   "jxf", "glf",  "lr",    "zcf", "sbf",
                                    "scrgf", "scclf", "scjxf", "grs", "jctx", "dezcf", "zgj"};
    for (int i = 0; i < 15; ++i) reg(names[i], v[size_t(i)]);
    // The differences use the unrounded sums and are rounded once: 10.006 - 5.004 registers 5.00,
    // while rounding both sums first would give 5.01.
    reg("rgjc", v[8] - v[1]);
    reg("cljc", v[9] - v[2]);
    reg("jxjc", v[10] - v[3]);

    const FormulaContext ctx = s.formulacontext(s.curgrid);
    for (const auto& r : rows) {
        // Drops the first and last character, so "{zjf*0.03}" is evaluated as "zjf*0.03". The
        // query has checked only the opening brace.
        const QString e = r.second.mid(1, r.second.size() - 2);
        const double dj = s.fees.jsblValue(e, ctx);
        // The quantity is 1, so the unit price and the total are the same number.
        d.execute(QStringLiteral("UPDATE tjb SET gcl = 1, dj = ?, hj = ? WHERE id = ?"), {dj, dj, r.first});
    }
    // Pricing a single row leaves the roll-up of the sheet to the caller.
    if (!id) rollupsheet(s, 6);
    progressDone();
    return {};
}

}  // namespace gj::calc
