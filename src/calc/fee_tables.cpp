#include "calc/fee_tables.h"

#include <QHash>
#include <algorithm>
#include <optional>
#include <vector>

#include "calc/fee_display.h"
#include "calc/fee_files.h"
#include "calc/fee_formula.h"
#include "calc/project_summary.h"
#include "calc/unit_values.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/sheet_loader.h"

namespace gj::calc {

namespace {

using project::ProjectSession;

const QString kHzb = QStringLiteral("hzb");
const QString kXmb = QStringLiteral("xmb");
const QString kFdjs = QStringLiteral("fdjs");
const QString kZjb = QStringLiteral("zjb");
const QString kCsxmb = QStringLiteral("csxmb");

bool isfeetable(const QString& t) { return feetablenames().contains(t); }

// One row of a fee table as the run needs it.
struct FeeRow {
    qint64 key = 0;  // rowid: the six fee tables have no key column of their own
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

// The scope of a table for a key and the unit: SQL text and its bound values.
struct Scope {
    QString where;
    QVariantList params;
};

// One table evaluated for one key: what its rows are read by and what the
// run keeps of its total rows.
struct TableRun {
    QString table;             // one of the fixed names, never a caller's text
    QString qt;                // the table as quoted in SQL
    bool alltheunits = false;  // key "-1": rows without formula sum the rows below them in every unit
    Scope scope;
    QString fmt;  // the amount format: totalfmt, fdjs "0.000"
    int decimals = 2;
    double lasttotal = 0, firsttotal = 0;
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

Scope scopeof(const QString& table, const QString& key, qint64 unit) {
    if (table == kHzb) return {QStringLiteral("syid = ? AND glid = ?"), {value(key), unit}};
    if (table == kXmb) return {QStringLiteral("glid = ?"), {unit}};
    if (table == kFdjs) return {QStringLiteral("syid = ?"), {key}};
    return {QStringLiteral("syid = ?"), {value(key)}};
}

// The table a caller names: one of the fixed names (any case), or 1 … 6 in
// feetablekind numbering; empty for anything else.
QString tableof(const QString& requested) {
    const QString t = requested.trimmed().toLower();
    bool isnumber = false;
    const int kind = t.toInt(&isnumber);
    if (isnumber) return kind >= 1 && kind <= 6 ? feetablename(kind) : QString();
    if (isfeetable(t) || t == kHzb || t == kXmb || t == kFdjs || t == kZjb) return t;
    return {};
}

// A row reference (F and digits, any case) as the parser holds it.
bool isrowreference(const QString& name) {
    if (name.size() < 2 || name.front().toUpper() != QLatin1Char('F')) return false;
    for (qsizetype i = 1; i < name.size(); ++i)
        if (name.at(i) < QLatin1Char('0') || name.at(i) > QLatin1Char('9')) return false;
    return true;
}

// References left by an earlier run (a table whose run failed half-way, the
// project summary's column references f1 …) would be read where this run
// promises 0 for a row not yet evaluated: they go before the run starts.
void dropreferences(ProjectSession& s) {
    for (const QString& name : s.parser.constantNames())
        if (isrowreference(name)) s.fees.scbl(name);
}

std::optional<double> optionalnumber(const db::Recordset& rs, const QString& field) {
    if (!rs.hasField(field)) return std::nullopt;
    return rs.numberOrNull(field);
}

// The rows in scope. A total row is one whose hj is set: not null and not
// 0, so a 1 or a True written by another program counts as well as -1.
std::vector<FeeRow> readrows(db::Database& d, const TableRun& t) {
    const QString total = d.hasColumn(t.table, QStringLiteral("hj"))
                              ? QStringLiteral("(hj IS NOT NULL AND hj <> 0)")
                              : QStringLiteral("0");
    std::vector<FeeRow> rows;
    for (db::Recordset rs = d.query(QStringLiteral("SELECT rowid AS gj_rowkey, %1 AS gj_total, * FROM %2 "
                                                   "WHERE %3 ORDER BY LayerID, rowid")
                                        .arg(total, t.qt, t.scope.where),
                                    t.scope.params);
         !rs.eof(); rs.moveNext()) {
        FeeRow row;
        row.key = qint64(rs.number(QStringLiteral("gj_rowkey")));
        row.layer = rs.text(QStringLiteral("LayerID")).trimmed();
        row.id = rs.hasField(QStringLiteral("id")) ? rs.field(QStringLiteral("id")) : QVariant();
        row.gs = rs.text(QStringLiteral("gs")).trimmed();
        row.fl = optionalnumber(rs, QStringLiteral("fl"));
        row.hj = rs.number(QStringLiteral("gj_total")) != 0;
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

// The value of a row before its rate: its formula; else, for the project
// summary over every unit, the rows directly below it in any unit; the
// kept amount of a utility row; the other top rows for a total row; its
// direct children otherwise.
double rowvalue(Run& r, const TableRun& t, const FeeRow& row, const std::vector<FeeRow>& rows) {
    if (!row.gs.isEmpty()) return evaluate(r, t.table, row, row.gs);
    if (t.alltheunits)
        return r.d
            .scalar(QStringLiteral("SELECT sum(je) FROM %1 WHERE length(LayerID) = ? AND substr(LayerID, 1, ?) = ?")
                        .arg(t.qt),
                    {row.layer.size() + 3, row.layer.size(), row.layer})
            .toDouble();
    if (t.table == kFdjs) return row.je;
    double v = 0;
    for (const FeeRow& o : rows) {
        const bool counts = row.hj ? (o.layer.size() == 3 && o.layer != row.layer)
                                   : (o.layer.size() == row.layer.size() + 3 && o.layer.startsWith(row.layer));
        if (counts) v += o.je;
    }
    return v;
}

// Writes the row's value: its amount, or with a quantity its unit price and
// amount; a total row of the six tables has no unit price; a 定额 row of
// the measure table also gets its cost split from the group its formula
// names.
void writerow(Run& r, const TableRun& t, FeeRow& row, double v) {
    ProjectSession& s = r.s;
    const bool sixtable = isfeetable(t.table);
    double je = v;
    QVariant dj;
    if (sixtable && row.gcl && *row.gcl != 0) {
        dj = v;
        je = num::roundHalfAway(*row.gcl * v, t.decimals);
    }
    if (row.hj && sixtable) dj = 0.0;
    row.je = je;
    if (dj.isValid())
        r.d.execute(QStringLiteral("UPDATE %1 SET je = ?, dj = ? WHERE rowid = ?").arg(t.qt), {je, dj, row.key});
    else
        r.d.execute(QStringLiteral("UPDATE %1 SET je = ? WHERE rowid = ?").arg(t.qt), {je, row.key});
    if (t.table == kCsxmb && row.lb == QStringLiteral("定额")) {
        const auto ctx = s.formulacontext(s.curgrid);
        r.d.execute(QStringLiteral("UPDATE csxmb SET rgf = ?, clf = ?, jxf = ?, glf = ?, lr = ? WHERE rowid = ?"),
                    {s.fees.jsblValue(row.gs + QStringLiteral("scrgf"), ctx),
                     s.fees.jsblValue(row.gs + QStringLiteral("scclf"), ctx),
                     s.fees.jsblValue(row.gs + QStringLiteral("scjxf"), ctx),
                     s.fees.jsblValue(row.gs + QStringLiteral("glf"), ctx),
                     s.fees.jsblValue(row.gs + QStringLiteral("lr"), ctx), row.key});
    }
}

// Steps 1 to 6: every row in scope evaluated once, in order; the row
// references removed again at the end.
void evaluaterows(Run& r, TableRun& t) {
    ProjectSession& s = r.s;
    // 1. Every amount in scope starts from 0, so sums see only this run.
    if (t.table != kFdjs)
        r.d.execute(QStringLiteral("UPDATE %1 SET je = 0 WHERE %2").arg(t.qt, t.scope.where), t.scope.params);
    std::vector<FeeRow> rows = readrows(r.d, t);
    if (t.table != kFdjs)
        for (FeeRow& row : rows) row.je = 0;

    for (size_t i : evaluationorder(rows)) {
        FeeRow& row = rows[i];
        // 3. - 4. The value, its rate in percent (the project summary has
        // none) and the amount format.
        double v = rowvalue(r, t, row, rows);
        if (t.table != kXmb && row.fl) v = v * *row.fl / 100.0;
        v = num::roundHalfAway(v, t.decimals);
        // 5. Later rows read this row as F<id>, before any quantity.
        if (row.id.isValid() && !row.id.isNull()) s.fees.rebl(QStringLiteral("F") + row.id.toString(), v);
        // 6.
        writerow(r, t, row, v);
        if (row.hj) {
            t.lasttotal = v;
            if (t.firsttotal == 0) t.firsttotal = v;
        }
    }
    // 7. The row references live only for the run.
    for (const FeeRow& row : rows)
        if (row.id.isValid() && !row.id.isNull()) s.fees.scbl(QStringLiteral("F") + row.id.toString());
}

void setvariable(Run& r, const QString& name, double v) {
    r.d.execute(QStringLiteral("UPDATE xtbl SET je = ? WHERE bl = ? AND glid = ?"), {v, name, r.unit});
    r.s.fees.rebl(name, v);
}

// The class rows (a code "_" and one character: "_1", "_2" ...) of a
// measure or other-item table of the unit become variables named after the
// table total's variable (qsf_1 ...), made on the first run.
void classvariables(Run& r, const QString& table, const QString& name) {
    struct ClassRow {
        QString st, mc;
        double je;
    };
    std::vector<ClassRow> classes;
    for (db::Recordset rs = r.d.query(QStringLiteral("SELECT mc, je, st FROM %1 WHERE length(st) = 2 AND "
                                                     "substr(st, 1, 1) = '_' AND syid = ? ORDER BY LayerID, rowid")
                                          .arg(r.d.quotedTable(table)),
                                      {r.unit});
         !rs.eof(); rs.moveNext())
        classes.push_back({rs.text(QStringLiteral("st")), rs.text(QStringLiteral("mc")), rs.number(QStringLiteral("je"))});
    for (const ClassRow& c : classes) {
        const QString v = name + c.st;
        if (!r.d.scalar(QStringLiteral("SELECT 1 FROM xtbl WHERE bl = ? AND glid = ?"), {v, r.unit}).isValid())
            r.d.execute(QStringLiteral("INSERT INTO xtbl (glid, bl) VALUES (?, ?)"), {r.unit, v});
        r.d.execute(QStringLiteral("UPDATE xtbl SET mc = ?, je = ? WHERE bl = ? AND glid = ?"), {c.mc, c.je, v, r.unit});
        r.s.fees.rebl(v, c.je);
        if (v.compare(QStringLiteral("qsf_1"), Qt::CaseInsensitive) == 0)
            r.d.execute(QStringLiteral("UPDATE gcgl SET qtf = ? WHERE stid = ?"), {c.je, r.unit});
    }
}

// The unit's fee totals from its fee summaries. A sum over no rows is 0:
// a summary without such a line has no such fee, and the unit must not
// keep the figure of a line that is gone or was given another code.
void summarytotal(Run& r, const QString& where, const QString& variable, const QString& unitfield) {
    const double v =
        r.d.scalar(QStringLiteral("SELECT coalesce(sum(je), 0) FROM hzb WHERE %1 AND glid = ?").arg(where), {r.unit})
            .toDouble();
    setvariable(r, variable, v);
    r.d.execute(QStringLiteral("UPDATE gcgl SET %1 = ? WHERE stid = ?")
                    .arg(r.d.quotedColumn(QStringLiteral("gcgl"), unitfield)),
                {v, r.unit});
}

void runtable(Run& r, const QString& requested, const QString& keyin, int show);

// Measure, other-item, price-difference and utility tables: the total as
// the table's variable (and the unit's measure total), the class rows.
void publishfeetable(Run& r, const TableRun& t) {
    r.s.recalcflags[4] = true;
    const QString name = feetablevariable(t.table);
    setvariable(r, name, t.lasttotal);
    if (name == QStringLiteral("qsf")) {
        r.d.execute(QStringLiteral("UPDATE gcgl SET qsf = ? WHERE stid = ?"), {t.lasttotal, r.unit});
        classvariables(r, kCsxmb, name);
    }
    if (name == QStringLiteral("qtf")) classvariables(r, QStringLiteral("qtxmf"), name);
    if (name == QStringLiteral("dlf")) classvariables(r, QStringLiteral("qtcsf"), name);
}

// The project summary: its totals stored for the reports (formulas do not
// read them), the table shown and its cost columns split.
void publishprojectsummary(Run& r, const TableRun& t) {
    ProjectSession& s = r.s;
    const double jjzb =
        value(s.fees.jsbl(num::format(t.lasttotal, t.fmt) + QStringLiteral("/jzmj"), s.formulacontext(s.curgrid)));
    for (auto [name, v] : {std::pair{QStringLiteral("xzzj"), t.lasttotal},
                           std::pair{QStringLiteral("JTZZJ"), t.firsttotal}, std::pair{QStringLiteral("jjzb"), jjzb}})
        r.d.execute(QStringLiteral("UPDATE xtbl SET je = ? WHERE bl = ? AND glid = ?"), {v, name, r.unit});
    xsxmb(s);
    splitsummary(s);
}

// A fee summary: its file's total; for the default summary also the unit's
// 规费, 税金 and total, the measure table when the summary is the building or
// installation cost, and last the project summary over every unit.
void publishsummary(Run& r, const TableRun& t) {
    ProjectSession& s = r.s;
    const int file = s.feesummaryfile;
    QString zj;
    for (db::Recordset rs =
             r.d.query(QStringLiteral("SELECT zj FROM fylist WHERE glid = ? AND id = ?"), {r.unit, file});
         !rs.eof(); rs.moveNext()) {
        zj = rs.text(QStringLiteral("zj")).trimmed();
        r.d.execute(QStringLiteral("UPDATE fylist SET note = ? WHERE glid = ? AND id = ?"),
                    {num::format(t.lasttotal, t.fmt), r.unit, file});
        s.fees.rebl(zj, t.lasttotal);
    }
    if (file != 0) return;
    const bool building = zj.compare(QStringLiteral("jzzj"), Qt::CaseInsensitive) == 0 ||
                          zj.compare(QStringLiteral("azzj"), Qt::CaseInsensitive) == 0;
    // The lines are found by their codes (bl), as the quick wizard and the
    // bid files find them: a user may name them as the contract does
    // (增值税 for 税金).
    summarytotal(r, QStringLiteral("lower(trim(coalesce(bl, ''))) = 'gf' AND syid = 0"), QStringLiteral("gf"),
                 QStringLiteral("gf"));
    summarytotal(r, QStringLiteral("lower(trim(coalesce(bl, ''))) = 'sj' AND syid = 0"), QStringLiteral("sj"),
                 QStringLiteral("sl"));
    summarytotal(r, QStringLiteral("hj IS NOT NULL AND hj <> 0"), QStringLiteral("zzj"), QStringLiteral("zj"));
    if (building) {
        s.fees.rebl(QStringLiteral("xmzj"), t.lasttotal);
        const int kindwas = s.feetablekind;
        s.feetablekind = 1;
        runtable(r, kCsxmb, {}, 1);
        s.feetablekind = kindwas;
    }
    runtable(r, kXmb, QStringLiteral("-1"), 0);
}

// The grid that shows `table` refreshed in place: formula, amount and unit
// price of every row read again by the key in its last column, the row
// numbers written again. The columns are found by the field-name row (the
// last fixed row). Grid 11 is refreshed only while it shows that table: its
// keys are row numbers of the table on display.
void refreshinplace(ProjectSession& s, int gridindex, const QString& table) {
    grid::GridData* g = s.window.mstj(gridindex);
    if (!g || g->fixedRows() < 1 || g->colCount() < 2) return;
    if (gridindex == 11 && feetableshown(*g) != table) return;
    const int names = g->fixedRows() - 1;
    int cgs = -1, cje = -1, cdj = -1;
    for (int c = g->colCount() - 3; c >= 1; --c) {
        const QString n = g->text(names, c).trimmed().toLower();
        if (n == QStringLiteral("gs")) cgs = c;
        if (n == QStringLiteral("je")) cje = c;
        if (n == QStringLiteral("dj")) cdj = c;
    }
    const bool sixtable = isfeetable(table);
    const QString sql = sixtable ? QStringLiteral("SELECT gs, je, dj FROM %1 WHERE rowid = ? AND syid = ?")
                                       .arg(s.projectdb->quotedTable(table))
                                 : QStringLiteral("SELECT gs, je FROM hzb WHERE stid = ? AND glid = ?");
    for (int row = g->fixedRows(); row < g->rowCount(); ++row) {
        bool ok = false;
        const qint64 key = g->text(row, g->colCount() - 1).trimmed().toLongLong(&ok);
        if (ok) {
            db::Recordset rs = s.projectdb->query(sql, {key, *s.curunit});
            if (!rs.eof()) {
                if (cgs >= 0) g->setText(row, cgs, rs.text(QStringLiteral("gs")));
                if (cje >= 0) g->setText(row, cje, sheet::detail::celltext(rs.field(QStringLiteral("je"))));
                if (cdj >= 0 && sixtable) g->setText(row, cdj, sheet::detail::celltext(rs.field(QStringLiteral("dj"))));
            }
        }
        g->setText(row, 0, QString::number(row - g->fixedRows() + 1));
    }
    // The summary's columns fitted to the amounts now shown, as its display
    // fits them (else the amounts were cut to the width of the zeros shown
    // before the first recalculation).
    if (gridindex == 13) {
        g->autoSizeColumns(2, 8);
        g->fillColumn(8, 400);
    }
}

// 9. The table shown again: 1 in place (the summary and the six tables) or
// by its display, 2 by its display; other values show nothing.
void display(ProjectSession& s, const QString& table, int show) {
    if (show != 1 && show != 2) return;
    if (table == kXmb) {
        xsxmb(s);
    } else if (table == kZjb) {
        xszjb(s, QString::number(s.curfeefile));
    } else if (table == kHzb) {
        if (show == 1)
            refreshinplace(s, 13, table);
        else
            xsjfb(s, s.feesummaryfile);
    } else if (show == 1) {
        refreshinplace(s, 11, table);
    } else {
        xscsb(s, QString::number(s.feetablekind));
    }
}

void runtable(Run& r, const QString& requested, const QString& keyin, int show) {
    ProjectSession& s = r.s;
    TableRun t;
    t.table = tableof(requested);
    if (t.table.isEmpty()) return;
    if (t.table == kZjb) {  // shown, never evaluated
        display(s, t.table, show);
        return;
    }
    if (!r.d.hasTable(t.table)) return;
    QString key = keyin.trimmed();
    t.alltheunits = key == QStringLiteral("-1");
    if (key.isEmpty()) key = t.table == kHzb ? QString::number(s.feesummaryfile) : QString::number(r.unit);
    t.qt = r.d.quotedTable(t.table);
    t.scope = scopeof(t.table, key, r.unit);
    t.fmt = t.table == kFdjs ? QStringLiteral("0.000") : s.totalfmt;
    t.decimals = std::max(0, num::patternDecimals(t.fmt));

    dropreferences(s);
    evaluaterows(r, t);
    if (t.table == kXmb)
        publishprojectsummary(r, t);
    else if (t.table == kHzb)
        publishsummary(r, t);
    else
        publishfeetable(r, t);
    // The project summary was shown and split as it was published; showing
    // it again would lose the split's grid-only cells (a ratio row's 100).
    if (t.table != kXmb) display(s, t.table, show);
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
        ui::tellfailure(e, QStringLiteral("费用计算失败，数据未作修改："));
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
    bool rows = false;  // the pass found a top row
};

PassSums sumpass(db::Database& d, qint64 unit, const QString& sheets, const UnitSheets& unitsheets) {
    PassSums p;
    const QString sql = QStringLiteral(
                            "SELECT sum(hj), sum(rgf*gcl), sum(clf*gcl), sum(jxf*gcl), sum(glf*gcl), "
                            "sum(lr*gcl), sum(zcf*gcl), "
                            "sum(sbf*gcl), sum(scrgf*gcl), sum(scclf*gcl), sum(scjxf*gcl), sum(grs), "
                            "sum(jctz), sum(zgj*gcl), "
                            "sum(dezcf*gcl), count(*) FROM tjb WHERE glid = ? AND lb = '工程' AND lbid = 0 %1")
                            .arg(sheets);
    const UnitSheets::Statement st =
        sheets.isEmpty() ? unitsheets.narrowed(sql, {unit}) : UnitSheets::Statement{sql, {unit}};
    db::Recordset rs = d.query(st.sql, st.params);
    if (rs.eof()) return p;
    double* out[] = {&p.zjf,   &p.rgf,   &p.clf,   &p.jxf, &p.glf,  &p.lr,  &p.zcf,  &p.sbf,
                     &p.scrgf, &p.scclf, &p.scjxf, &p.grs, &p.jctz, &p.zdj, &p.dezcf};
    for (int i = 0; i < 15; ++i) {
        const QVariant v = rs.field(i);
        *out[i] = (v.isValid() && !v.isNull()) ? num::roundHalfEven(v.toDouble(), 2) : 0.0;
    }
    p.rows = rs.field(15).toLongLong() > 0;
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

    const UnitSheets unitsheets(d, unit);
    struct Pass {
        QString group, prefix, sheets;
    };
    const Pass passes[] = {{QStringLiteral("01"), {}, QStringLiteral("AND bg = 1")},
                           {QStringLiteral("02"), QStringLiteral("j"), QStringLiteral("AND bg = 10")},
                           {QStringLiteral("03"), QStringLiteral("de"), {}}};
    double differences[2] = {0, 0};
    for (int n = 0; n < 3; ++n) {
        const Pass& pass = passes[n];
        const PassSums p = sumpass(d, unit, pass.sheets, unitsheets);
        const QString& x = pass.prefix;
        QHash<QString, double> values = {
            {x + "zjf", p.zjf}, {x + "rgf", p.rgf}, {x + "clf", p.clf}, {x + "jxf", p.jxf},
            {x + "glf", p.glf}, {x + "zcf", p.zcf}, {x + "sbf", p.sbf}, {x + "lr", p.lr},
            {x + "zdj", p.zdj}, {"scrgf", p.scrgf}, {"srgf", p.scrgf},  {"scclf", p.scclf},
            {"sclf", p.scclf},  {"scjxf", p.scjxf}, {"sjxf", p.scjxf},  {"jctz", p.jctz},
            {"jjctz", p.jctz},  {"agrs", p.grs},    {"jgrs", p.grs}};
        // A pass without a top row zeroes every variable of its group.
        if (!p.rows)
            d.execute(QStringLiteral("UPDATE xtbl SET je = 0 WHERE glid = ? AND substr(syid, 1, 2) = ?"),
                      {unit, pass.group});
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
    const UnitSheets::Statement estimates =
        unitsheets.narrowed(QStringLiteral("SELECT nz(sum(hj), 0) FROM tjb WHERE glid = ? AND lb = '估价'"), {unit});
    setunitvar(d, unit, QStringLiteral("dezdj"), d.scalar(estimates.sql, estimates.params).toDouble());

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
    const UnitSheets::Statement fees = unitsheets.narrowed(
        QStringLiteral("SELECT mc, nz(sum(hj), 0) AS a FROM tjb WHERE glid = ? AND lb = '费用' GROUP BY mc ORDER BY mc"),
        {unit});
    for (db::Recordset rs = d.query(fees.sql, fees.params); !rs.eof(); rs.moveNext()) {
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
