#include "calc/fee_tables.h"

#include <QHash>
#include <algorithm>
#include <optional>
#include <vector>

#include "calc/fee_display.h"
#include "calc/fee_formula.h"
#include "calc/unit_values.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_references.h"
#include "project/project_session.h"
#include "project/unit_load.h"

namespace gj::calc {

namespace {

using project::ProjectSession;

const QString kHzb = QStringLiteral("hzb");
const QString kXmb = QStringLiteral("xmb");
const QString kFdjs = QStringLiteral("fdjs");
const QString kCsxmb = QStringLiteral("csxmb");

bool isfeetable(const QString& t) { return feetablenames().contains(t); }

// One row of a fee table as the run needs it.
struct FeeRow {
    qint64 key = 0;  // rowid: the fee tables have no key column of their own
    QString layer;
    QVariant id;
    QString gs;
    std::optional<double> fl;
    bool hj = false;
    std::optional<double> gcl;
    QString lb;
    double je = 0;
};

// A run of the engine: the session, the database and what went wrong.
struct Run {
    ProjectSession& s;
    db::Database& d;
    qint64 unit;
    FeeRunReport& report;
};

double value(const QString& text) {
    double v = 0;
    return num::isNumeric(text, &v) ? v : 0.0;
}

// A formula whose text the parser stopped reading before its end is taken
// as wrong, as is one the evaluator refused. The rewritten forms (ranges,
// conditions, labels, lookups) are judged by the evaluator alone.
bool formulafailed(ProjectSession& s, const QString& formula, const QString& result) {
    if (result.isEmpty()) return true;
    static const QStringList rewritten = {QStringLiteral(":"), QStringLiteral("if("), QStringLiteral("["),
                                          QStringLiteral("{")};
    for (const QString& r : rewritten)
        if (formula.contains(r)) return false;
    int depth = 0;
    for (const QChar c : formula) {
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')') && --depth < 0) return true;
    }
    if (depth != 0) return true;
    QString t = formula;
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
    return s.parser.LastErrorPosition() <= t.size();
}

// Evaluates a formula of a row; a failure gives 0 and is reported.
double evaluate(Run& r, const QString& table, const FeeRow& row, const QString& formula) {
    const QString text = r.s.fees.jsbl(formula, r.s.formulacontext(r.s.curgrid));
    if (formulafailed(r.s, formula, text)) {
        r.report.badformulas << QStringLiteral("%1 第%2行: %3").arg(table, row.id.toString(), formula);
        return 0.0;
    }
    return value(text);
}

// The scope of a table for a key and the unit: SQL text and its bound values.
struct Scope {
    QString where;
    QVariantList params;
};

Scope scopeof(const QString& table, const QString& key, qint64 unit) {
    if (table == kHzb) return {QStringLiteral("syid = ? AND glid = ?"), {value(key), unit}};
    if (table == kXmb) return {QStringLiteral("glid = ?"), {unit}};
    if (table == kFdjs) return {QStringLiteral("syid = ?"), {key}};
    return {QStringLiteral("syid = ?"), {value(key)}};
}

std::optional<double> optionalnumber(const db::Recordset& rs, const QString& field) {
    if (!rs.hasField(field)) return std::nullopt;
    return rs.numberOrNull(field);
}

std::vector<FeeRow> readrows(db::Database& d, const QString& table, const Scope& sc) {
    std::vector<FeeRow> rows;
    for (db::Recordset rs =
             d.query(QStringLiteral("SELECT rowid AS gj_rowkey, * FROM %1 WHERE %2 ORDER BY LayerID, rowid")
                         .arg(d.quotedTable(table), sc.where),
                     sc.params);
         !rs.eof(); rs.moveNext()) {
        FeeRow row;
        row.key = qint64(rs.number(QStringLiteral("gj_rowkey")));
        row.layer = rs.text(QStringLiteral("LayerID")).trimmed();
        row.id = rs.hasField(QStringLiteral("id")) ? rs.field(QStringLiteral("id")) : QVariant();
        row.gs = rs.text(QStringLiteral("gs")).trimmed();
        row.fl = optionalnumber(rs, QStringLiteral("fl"));
        row.hj = rs.hasField(QStringLiteral("hj")) && rs.number(QStringLiteral("hj")) != 0;
        row.gcl = optionalnumber(rs, QStringLiteral("gcl"));
        if (rs.hasField(QStringLiteral("lb"))) row.lb = rs.text(QStringLiteral("lb")).trimmed();
        row.je = rs.number(QStringLiteral("je"));
        rows.push_back(row);
    }
    return rows;
}

// The order of evaluation: under each top row (by LayerID) every direct
// child's subtree deepest first, then the top row. Rows whose top row is
// missing are not evaluated.
std::vector<size_t> evaluationorder(const std::vector<FeeRow>& rows) {
    auto deeperfirst = [&](size_t a, size_t b) {
        const FeeRow &x = rows[a], &y = rows[b];
        if (x.layer.size() != y.layer.size()) return x.layer.size() > y.layer.size();
        return x.layer < y.layer;
    };
    std::vector<size_t> tops, order;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].layer.size() == 3) tops.push_back(i);
    std::stable_sort(tops.begin(), tops.end(),
                     [&](size_t a, size_t b) { return rows[a].layer < rows[b].layer; });
    for (size_t t : tops) {
        const QString& top = rows[t].layer;
        std::vector<size_t> children;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].layer.size() == top.size() + 3 && rows[i].layer.startsWith(top))
                children.push_back(i);
        std::stable_sort(children.begin(), children.end(), deeperfirst);
        for (size_t c : children) {
            std::vector<size_t> subtree;
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i].layer.startsWith(rows[c].layer)) subtree.push_back(i);
            std::stable_sort(subtree.begin(), subtree.end(), deeperfirst);
            order.insert(order.end(), subtree.begin(), subtree.end());
        }
        order.push_back(t);
    }
    return order;
}

QString fmtof(const ProjectSession& s, const QString& table) {
    return table == kFdjs ? QStringLiteral("0.000") : s.totalfmt;
}

void display(ProjectSession& s, const QString& table, int show) {
    if (show != 1 && show != 2) return;
    if (table == kHzb) {
        xsjfb(s, s.feesummaryfile);
    } else if (table == kXmb) {
        xsxmb(s);
    } else if (isfeetable(table) || table == kFdjs) {
        xscsb(s, QString::number(s.feetablekind));
    }
}

void setvariable(Run& r, const QString& name, double v) {
    r.d.execute(QStringLiteral("UPDATE xtbl SET je = ? WHERE bl = ? AND glid = ?"), {v, name, r.unit});
    r.s.fees.rebl(name, v);
}

void runtable(Run& r, const QString& requested, const QString& keyin, int show);

// The class rows ("_1", "_2" ...) of a measure or other-item table become
// variables named after the table total's variable.
void classvariables(Run& r, const QString& table, const QString& name) {
    struct ClassRow {
        QString st, mc;
        double je;
    };
    std::vector<ClassRow> classes;
    for (db::Recordset rs =
             r.d.query(QStringLiteral("SELECT mc, je, st FROM %1 WHERE syid = ? ORDER BY LayerID")
                           .arg(r.d.quotedTable(table)),
                       {r.unit});
         !rs.eof(); rs.moveNext()) {
        const QString st = rs.text(QStringLiteral("st"));
        if (st.size() == 2 && st.front() == QLatin1Char('_'))
            classes.push_back({st, rs.text(QStringLiteral("mc")), rs.number(QStringLiteral("je"))});
    }
    for (const ClassRow& c : classes) {
        const QString v = name + c.st;
        if (!r.d.scalar(QStringLiteral("SELECT 1 FROM xtbl WHERE bl = ? AND glid = ?"), {v, r.unit})
                 .isValid())
            r.d.execute(QStringLiteral("INSERT INTO xtbl (glid, bl) VALUES (?, ?)"), {r.unit, v});
        r.d.execute(QStringLiteral("UPDATE xtbl SET mc = ?, je = ? WHERE bl = ? AND glid = ?"),
                    {c.mc, c.je, v, r.unit});
        r.s.fees.rebl(v, c.je);
        if (v.compare(QStringLiteral("qsf_1"), Qt::CaseInsensitive) == 0)
            r.d.execute(QStringLiteral("UPDATE gcgl SET qtf = ? WHERE stid = ?"), {c.je, r.unit});
    }
}

// The unit's fee totals from its fee summaries; a sum over no rows leaves
// the stored values as they are.
void summarytotal(Run& r, const QString& where, const QString& variable, const QString& unitfield) {
    const QVariant sum =
        r.d.scalar(QStringLiteral("SELECT sum(je) FROM hzb WHERE %1 AND glid = ?").arg(where), {r.unit});
    if (!sum.isValid() || sum.isNull()) return;
    const double v = sum.toDouble();
    setvariable(r, variable, v);
    r.d.execute(QStringLiteral("UPDATE gcgl SET %1 = ? WHERE stid = ?")
                    .arg(r.d.quotedColumn(QStringLiteral("gcgl"), unitfield)),
                {v, r.unit});
}

void runtable(Run& r, const QString& requested, const QString& keyin, int show) {
    bool isnumber = false;
    const int kind = requested.trimmed().toInt(&isnumber);
    const QString table = isnumber ? (kind >= 1 && kind <= 6 ? feetablename(kind) : QString())
                                   : requested.trimmed().toLower();
    if (table.isEmpty() || table == QStringLiteral("zjb")) return;
    if (!isfeetable(table) && table != kHzb && table != kXmb && table != kFdjs) return;
    if (!r.d.hasTable(table)) return;

    ProjectSession& s = r.s;
    QString key = keyin.trimmed();
    const bool alltheunits = key == QStringLiteral("-1");
    if (key.isEmpty()) key = table == kHzb ? QString::number(s.feesummaryfile) : QString::number(r.unit);
    const Scope sc = scopeof(table, key, r.unit);
    const QString qt = r.d.quotedTable(table);
    const int decimals = std::max(0, num::patternDecimals(fmtof(s, table)));

    // 1. Every amount in scope starts from 0, so sums see only this run.
    if (table != kFdjs)
        r.d.execute(QStringLiteral("UPDATE %1 SET je = 0 WHERE %2").arg(qt, sc.where), sc.params);

    std::vector<FeeRow> rows = readrows(r.d, table, sc);
    if (table != kFdjs)
        for (FeeRow& row : rows) row.je = 0;
    const bool hasdj = r.d.hasColumn(table, QStringLiteral("dj"));
    double lasttotal = 0, firsttotal = 0;

    for (size_t i : evaluationorder(rows)) {
        FeeRow& row = rows[i];
        // 3. The row's value: its formula, else the rows below it (in every
        // unit for the project summary), the kept amount of a utility row,
        // or the other top rows for a total row.
        double v = 0;
        if (!row.gs.isEmpty()) {
            v = evaluate(r, table, row, row.gs);
        } else if (alltheunits) {
            v = r.d.scalar(
                       QStringLiteral("SELECT sum(je) FROM %1 WHERE length(LayerID) = ? AND LayerID LIKE ?")
                           .arg(qt),
                       {row.layer.size() + 3, row.layer + QStringLiteral("%")})
                    .toDouble();
        } else if (table == kFdjs) {
            v = row.je;
        } else {
            for (const FeeRow& o : rows) {
                const bool counts =
                    row.hj ? (o.layer.size() == 3 && o.layer != row.layer)
                           : (o.layer.size() == row.layer.size() + 3 && o.layer.startsWith(row.layer));
                if (counts) v += o.je;
            }
        }
        // 4. Rate in percent (the project summary has none), then the
        // amount format.
        if (table != kXmb && row.fl) v = v * *row.fl / 100.0;
        v = num::roundHalfAway(v, decimals);
        // 5. Later rows read this row as F<id>.
        if (row.id.isValid() && !row.id.isNull()) s.fees.rebl(QStringLiteral("F") + row.id.toString(), v);

        // 6. With a quantity the value is a unit price.
        double je = v;
        QVariant dj;
        const bool quantity = isfeetable(table) && row.gcl && *row.gcl != 0;
        if (quantity) {
            dj = v;
            je = num::roundHalfAway(*row.gcl * v, decimals);
        }
        if (row.hj && isfeetable(table)) dj = 0.0;
        row.je = je;
        if (isfeetable(table) && hasdj && dj.isValid())
            r.d.execute(QStringLiteral("UPDATE %1 SET je = ?, dj = ? WHERE rowid = ?").arg(qt),
                        {je, dj, row.key});
        else
            r.d.execute(QStringLiteral("UPDATE %1 SET je = ? WHERE rowid = ?").arg(qt), {je, row.key});
        if (table == kCsxmb && row.lb == QStringLiteral("定额")) {
            // Such a row's formula names a group whose market costs the unit
            // variables define.
            const auto ctx = s.formulacontext(s.curgrid);
            r.d.execute(
                QStringLiteral("UPDATE csxmb SET rgf = ?, clf = ?, jxf = ?, glf = ?, lr = ? WHERE rowid = ?"),
                {s.fees.jsblValue(row.gs + QStringLiteral("scrgf"), ctx),
                 s.fees.jsblValue(row.gs + QStringLiteral("scclf"), ctx),
                 s.fees.jsblValue(row.gs + QStringLiteral("scjxf"), ctx),
                 s.fees.jsblValue(row.gs + QStringLiteral("glf"), ctx),
                 s.fees.jsblValue(row.gs + QStringLiteral("lr"), ctx), row.key});
        }
        if (row.hj) {
            lasttotal = v;
            if (firsttotal == 0) firsttotal = v;
        }
    }

    // 7. The row references live only for the run.
    for (const FeeRow& row : rows)
        if (row.id.isValid() && !row.id.isNull()) s.fees.scbl(QStringLiteral("F") + row.id.toString());

    if (table == kXmb) {
        // Stored for the reports only; formulas do not read them.
        const double jzmj = s.parser.constant(QStringLiteral("jzmj")).value_or(0.0);
        for (auto [name, v] :
             {std::pair{QStringLiteral("xzzj"), lasttotal}, std::pair{QStringLiteral("JTZZJ"), firsttotal},
              std::pair{QStringLiteral("jjzb"),
                        jzmj != 0 ? num::roundHalfAway(lasttotal / jzmj, decimals) : 0.0}})
            r.d.execute(QStringLiteral("UPDATE xtbl SET je = ? WHERE bl = ? AND glid = ?"),
                        {v, name, r.unit});
        display(s, table, show);
        return;
    }
    if (table == kHzb) {
        const int file = s.feesummaryfile;
        QString zj;
        for (db::Recordset rs =
                 r.d.query(QStringLiteral("SELECT zj FROM fylist WHERE glid = ? AND id = ?"), {r.unit, file});
             !rs.eof(); rs.moveNext()) {
            zj = rs.text(QStringLiteral("zj")).trimmed();
            r.d.execute(QStringLiteral("UPDATE fylist SET note = ? WHERE glid = ? AND id = ?"),
                        {num::format(lasttotal, fmtof(s, table)), r.unit, file});
            s.fees.rebl(zj, lasttotal);
        }
        const bool building = zj.compare(QStringLiteral("jzzj"), Qt::CaseInsensitive) == 0 ||
                              zj.compare(QStringLiteral("azzj"), Qt::CaseInsensitive) == 0;
        if (file == 0) {
            summarytotal(r, QStringLiteral("mc = '规费' AND syid = 0"), QStringLiteral("gf"),
                         QStringLiteral("gf"));
            summarytotal(r, QStringLiteral("mc = '税金' AND syid = 0"), QStringLiteral("sj"),
                         QStringLiteral("sl"));
            summarytotal(r, QStringLiteral("hj <> 0"), QStringLiteral("zzj"), QStringLiteral("zj"));
            if (building) {
                s.fees.rebl(QStringLiteral("xmzj"), lasttotal);
                const int kindwas = s.feetablekind;
                s.feetablekind = 1;
                runtable(r, kCsxmb, {}, 1);
                s.feetablekind = kindwas;
            }
            runtable(r, kXmb, QStringLiteral("-1"), 0);
        }
        display(s, table, show);
        return;
    }

    // Measure, other-item, price-difference and utility tables.
    s.recalcflags[4] = true;
    const QString name = feetablevariable(table);
    setvariable(r, name, lasttotal);
    if (name == QStringLiteral("qsf"))
        r.d.execute(QStringLiteral("UPDATE gcgl SET qsf = ? WHERE stid = ?"), {lasttotal, r.unit});
    if (name == QStringLiteral("qsf")) classvariables(r, kCsxmb, name);
    if (name == QStringLiteral("qtf")) classvariables(r, QStringLiteral("qtxmf"), name);
    if (name == QStringLiteral("dlf")) classvariables(r, QStringLiteral("qtcsf"), name);
    display(s, table, show);
}

// Runs work in one transaction on the current unit; a database failure
// rolls it back and is reported.
template <typename Work>
FeeRunReport intransaction(ProjectSession& s, Work work) {
    FeeRunReport report;
    if (!s.projectdb || !s.projectdb->isOpen() || !s.curunit) return report;
    db::Database& d = *s.projectdb;
    Run run{s, d, *s.curunit, report};
    try {
        db::Transaction t(d);
        work(run);
        t.commit();
    } catch (const db::DbError& e) {
        report.ok = false;
        report.badformulas.clear();
        ui::tell(QStringLiteral("费用计算失败，数据未作修改：%1").arg(e.message()), ui::Style::Exclamation);
        return report;
    }
    const QString text = feerunmessage(report);
    if (!text.isEmpty()) ui::tell(text, ui::Style::Exclamation);
    return report;
}

// ---- unit totals ----

struct PassSums {
    double zjf = 0, rgf = 0, clf = 0, jxf = 0, glf = 0, lr = 0, zcf = 0, sbf = 0;
    double scrgf = 0, scclf = 0, scjxf = 0, grs = 0, jctz = 0, zdj = 0, dezcf = 0;
};

PassSums sumpass(db::Database& d, qint64 unit, const QString& sheets) {
    PassSums p;
    const QString sql = QStringLiteral(
                            "SELECT sum(hj), sum(rgf*gcl), sum(clf*gcl), sum(jxf*gcl), sum(glf*gcl), "
                            "sum(lr*gcl), sum(zcf*gcl), "
                            "sum(sbf*gcl), sum(scrgf*gcl), sum(scclf*gcl), sum(scjxf*gcl), sum(grs), "
                            "sum(jctz), sum(zgj*gcl), "
                            "sum(dezcf*gcl) FROM tjb WHERE glid = ? AND lb = '工程' AND lbid = 0 %1")
                            .arg(sheets);
    db::Recordset rs = d.query(sql, {unit});
    if (rs.eof()) return p;
    double* out[] = {&p.zjf,   &p.rgf,   &p.clf,   &p.jxf, &p.glf,  &p.lr,  &p.zcf,  &p.sbf,
                     &p.scrgf, &p.scclf, &p.scjxf, &p.grs, &p.jctz, &p.zdj, &p.dezcf};
    for (int i = 0; i < 15; ++i) {
        const QVariant v = rs.field(i);
        *out[i] = (v.isValid() && !v.isNull()) ? num::roundHalfEven(v.toDouble(), 2) : 0.0;
    }
    return p;
}

void setunitvar(db::Database& d, qint64 unit, const QString& name, double v) {
    d.execute(QStringLiteral("UPDATE xtbl SET je = ? WHERE bl = ? AND glid = ?"), {v, name, unit});
}

void unittotals(Run& r) {
    db::Database& d = r.d;
    const qint64 unit = r.unit;
    if (!d.hasTable(QStringLiteral("xtbl")) || !d.hasTable(QStringLiteral("tjb"))) return;

    // 1. A unit without variables receives the set of the unit with the
    // highest glid (codes and captions; the amounts follow from the run).
    if (!d.scalar(QStringLiteral("SELECT 1 FROM xtbl WHERE glid = ?"), {unit}).isValid()) {
        const QVariant from = d.scalar(QStringLiteral("SELECT max(glid) FROM xtbl"));
        if (from.isValid() && !from.isNull())
            d.execute(QStringLiteral("INSERT INTO xtbl (glid, syid, bl, mc) SELECT ?, syid, bl, mc FROM xtbl "
                                     "WHERE glid = ? ORDER BY rowid"),
                      {unit, from});
        d.execute(QStringLiteral("UPDATE xtbl SET glid = ? WHERE glid = 0"), {unit});
    }

    struct Pass {
        QString group, prefix, sheets;
    };
    const Pass passes[] = {{QStringLiteral("01"), {}, QStringLiteral("AND bg = 1")},
                           {QStringLiteral("02"), QStringLiteral("j"), QStringLiteral("AND bg = 10")},
                           {QStringLiteral("03"), QStringLiteral("de"), {}}};
    double differences[2] = {0, 0};
    for (int n = 0; n < 3; ++n) {
        const Pass& pass = passes[n];
        const PassSums p = sumpass(d, unit, pass.sheets);
        const QString& x = pass.prefix;
        QHash<QString, double> values = {
            {x + "zjf", p.zjf}, {x + "rgf", p.rgf}, {x + "clf", p.clf}, {x + "jxf", p.jxf},
            {x + "glf", p.glf}, {x + "zcf", p.zcf}, {x + "sbf", p.sbf}, {x + "lr", p.lr},
            {x + "zdj", p.zdj}, {"scrgf", p.scrgf}, {"srgf", p.scrgf},  {"scclf", p.scclf},
            {"sclf", p.scclf},  {"scjxf", p.scjxf}, {"sjxf", p.scjxf},  {"jctz", p.jctz},
            {"jjctz", p.jctz},  {"agrs", p.grs},    {"jgrs", p.grs}};
        QStringList held;
        for (db::Recordset rs =
                 d.query(QStringLiteral("SELECT bl FROM xtbl WHERE glid = ? AND substr(syid, 1, 2) = ?"),
                         {unit, pass.group});
             !rs.eof(); rs.moveNext())
            held << rs.text(QStringLiteral("bl")).trimmed().toLower();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (held.contains(it.key()))
                d.execute(QStringLiteral(
                              "UPDATE xtbl SET je = ? WHERE glid = ? AND substr(syid, 1, 2) = ? AND bl = ?"),
                          {it.value(), unit, pass.group, it.key()});
        auto holds = [&](const char* name) { return held.contains(QString::fromLatin1(name)); };
        if (n == 0 && holds("zjf")) {
            setunitvar(d, unit, QStringLiteral("jzzj"), p.zjf);
            d.execute(QStringLiteral("UPDATE gcgl SET jzf = ? WHERE stid = ?"), {p.zjf, unit});
        }
        if (n == 0 && holds("zdj"))
            d.execute(QStringLiteral("UPDATE gcgl SET zdj = ? WHERE stid = ?"), {p.zdj, unit});
        if (n == 1 && holds("jzjf")) {
            setunitvar(d, unit, QStringLiteral("azzj"), p.zjf);
            d.execute(QStringLiteral("UPDATE gcgl SET azf = ? WHERE stid = ?"), {p.zjf, unit});
        }
        if (n == 2 && holds("dezjf")) setunitvar(d, unit, QStringLiteral("xmzj"), p.zjf);
        if (n == 2 && holds("desbf"))
            d.execute(QStringLiteral("UPDATE gcgl SET sbf = ? WHERE stid = ?"), {p.sbf, unit});
        if (n < 2) differences[n] = num::roundHalfEven(p.zcf - p.dezcf, 2);
    }
    // 3. Main-material price differences of sheets 1 and 10.
    setunitvar(d, unit, QStringLiteral("szcjc"), differences[0]);
    setunitvar(d, unit, QStringLiteral("jzcjc"), differences[1]);

    // 4. The total of sheet 19, when it has one.
    const QVariant special = d.scalar(
        QStringLiteral("SELECT nz(hj, 0) FROM tjb WHERE glid = ? AND bg = 19 AND lb = '工程' AND lbid = 0"),
        {unit});
    if (special.isValid()) setunitvar(d, unit, QStringLiteral("tshj"), special.toDouble());
    // 5. Estimate rows.
    setunitvar(
        d, unit, QStringLiteral("dezdj"),
        d.scalar(QStringLiteral("SELECT nz(sum(hj), 0) FROM tjb WHERE glid = ? AND lb = '估价'"), {unit})
            .toDouble());

    // 6. The additional-fee variables, made once per unit.
    if (!d.scalar(QStringLiteral("SELECT 1 FROM xtbl WHERE glid = ? AND lower(substr(bl, 1, 3)) = 'gcf'"),
                  {unit})
             .isValid()) {
        d.execute(
            QStringLiteral("INSERT INTO xtbl (glid, syid, bl, mc) VALUES (?, '08', 'gcfhj', '工程增加费')"),
            {unit});
        for (int k = 1; k <= 9; ++k)
            d.execute(QStringLiteral("INSERT INTO xtbl (glid, syid, bl, mc) VALUES (?, ?, ?, ?)"),
                      {unit, QStringLiteral("080%1").arg(k), QStringLiteral("gcf%1").arg(k),
                       QStringLiteral("工程增加费%1").arg(k)});
    }
    // 7, 8. Fee rows grouped by name; a name the quota library's
    // additional-fee table knows fills its numbered variable; all count in
    // the total.
    db::Database* lib = r.s.libraries.quotalibdb.get();
    const bool haslib = lib && lib->isOpen() && lib->hasTable(QStringLiteral("deazjjfb1"));
    double total = 0;
    for (db::Recordset rs =
             d.query(QStringLiteral("SELECT mc, nz(sum(hj), 0) AS a FROM tjb WHERE glid = ? AND "
                                    "lb = '费用' GROUP BY mc ORDER BY mc"),
                     {unit});
         !rs.eof(); rs.moveNext()) {
        const double a = rs.number(QStringLiteral("a"));
        total += a;
        QString name = rs.text(QStringLiteral("mc"));
        if (const qsizetype blank = name.indexOf(QLatin1Char(' ')); blank >= 0) name = name.left(blank);
        if (!haslib) continue;
        const QVariant k = lib->scalar(QStringLiteral("SELECT lb FROM deazjjfb1 WHERE lbmc = ?"), {name});
        if (!k.isValid() || k.isNull()) continue;
        d.execute(QStringLiteral("UPDATE xtbl SET je = ?, mc = ? WHERE glid = ? AND bl = ?"),
                  {a, name, unit, QStringLiteral("gcf") + num::plainText(k.toDouble())});
    }
    setunitvar(d, unit, QStringLiteral("gcfhj"), num::roundHalfEven(total, 2));
}

}  // namespace

const QStringList& feetablenames() {
    static const QStringList names = {QStringLiteral("csxmb"), QStringLiteral("qtcsf"), QStringLiteral("qtxmf"),
                                      QStringLiteral("qtgzf"), QStringLiteral("jzjc"),  QStringLiteral("azjc")};
    return names;
}

QString feetablename(int feetablekind) {
    return feetablekind >= 1 && feetablekind <= 6 ? feetablenames().at(feetablekind - 1) : feetablenames().first();
}

QString feetablevariable(const QString& table) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("csxmb"), QStringLiteral("qsf")},  {QStringLiteral("qtcsf"), QStringLiteral("dlf")},
        {QStringLiteral("qtxmf"), QStringLiteral("qtf")},  {QStringLiteral("qtgzf"), QStringLiteral("lxf")},
        {QStringLiteral("jzjc"), QStringLiteral("jzljc")}, {QStringLiteral("azjc"), QStringLiteral("azljc")}};
    return names.value(table.toLower(), table);
}

QString feerunmessage(const FeeRunReport& r) {
    if (r.badformulas.isEmpty()) return {};
    QStringList shown = r.badformulas.mid(0, 10);
    if (r.badformulas.size() > 10) shown << QStringLiteral("……");
    return QStringLiteral("公式有错误，以下行按 0 计算：\n") + shown.join(QLatin1Char('\n'));
}

FeeRunReport jfjs(ProjectSession& s, const QString& table, const QString& key, int show) {
    return intransaction(s, [&](Run& r) { runtable(r, table, key, show); });
}

FeeRunReport sumunittotals(ProjectSession& s) {
    return intransaction(s, [&](Run& r) { unittotals(r); });
}

FeeRunReport recalcunitfees(ProjectSession& s) {
    return intransaction(s, [&](Run& r) {
        unittotals(r);
        loadunitvars(s);
        const int kindwas = s.feetablekind;
        for (int kind : {6, 5, 4, 1, 2, 3}) {
            s.feetablekind = kind;
            runtable(r, feetablename(kind), {}, 0);
        }
        s.feetablekind = kindwas;
        display(s, feetablename(kindwas), 2);
        std::vector<int> files;
        if (r.d.hasTable(QStringLiteral("fylist")))
            for (db::Recordset rs =
                     r.d.query(QStringLiteral("SELECT id FROM fylist WHERE lb = -1 AND glid = ? "
                                              "ORDER BY rowid"),
                               {r.unit});
                 !rs.eof(); rs.moveNext())
                if (const int id = int(rs.number(QStringLiteral("id"))); id != 0) files.push_back(id);
        for (int id : files) {
            s.feesummaryfile = id;
            s.curgrid = 13;
            runtable(r, kHzb, {}, 0);
        }
        s.feesummaryfile = 0;
        runtable(r, kHzb, {}, 1);
        s.recalcflags[3] = false;
        s.recalcflags[4] = false;
    });
}

}  // namespace gj::calc
