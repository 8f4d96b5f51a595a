// The cost summary builders: the unit summary's provisional total, rates in
// calculation texts, the fee budget by division, the single projects and
// divisions before a summary, and measure-cost rows without an amount.
#include <QRegularExpression>
#include <QSet>
#include <array>
#include <cmath>
#include <functional>

#include "calc/rollup.h"
#include "platform/numbers/numbers.h"
#include "reports/engine/report.h"
#include "reports/builders/budget_builders.h"
#include "reports/builders/budget_support.h"
#include "reports/builders/builder_helpers.h"
#include "reports/builders/printed_figures.h"

namespace gj::reports {

using budget::Cells;
using budget::sizeunit;

void unitsummaryprovisional(BuildContext& ctx) {
    Cells c(ctx);
    if (!c.has(QStringLiteral("暂估价")) || c.rows() < 1) return;
    if (c.text(1, QStringLiteral("计算方法")).compare(QStringLiteral("zjf"), Qt::CaseInsensitive) != 0) return;
    c.put(1, QStringLiteral("暂估价"), budget::parametertext(ctx.report, QStringLiteral("zdj")));
}

void ratesubstitution(BuildContext& ctx) {
    Cells c(ctx);
    if (!c.has(QStringLiteral("计算方法"))) return;
    for (int r = 1; r <= c.rows(); ++r) {
        const QString t = c.text(r, QStringLiteral("计算方法"));
        const qsizetype at = t.indexOf(QStringLiteral("$f"), 0, Qt::CaseInsensitive);
        if (at < 0) continue;
        QString rate = c.text(r, QStringLiteral("费率"));
        if (rate.startsWith(QLatin1Char('.'))) {
            rate.prepend(QLatin1Char('0'));
            c.put(r, QStringLiteral("费率"), rate);
        }
        c.put(r, QStringLiteral("计算方法"), t.left(at) + rate + t.mid(at + 2));
    }
}

namespace {

// One line of a fee program: its code (dh), name, place in the program's
// outline (LayerID), formula (gs) and rate (fl1).
struct FeeLine {
    QString code;
    QString name;
    QString layer;
    QString formula;
    std::optional<double> rate;
};
using FeeProgramLines = QHash<QString, QHash<int, FeeLine>>;  // fee file → row → line

// An item of the sheet as the fee budget counts it.
struct BudgetItem {
    QString feefile;  // the program that priced it
    double hj = 0;    // its total as the sheet shows it
    // Equipment priced by a program of its own (设备原价, 运杂费, …): no
    // line of the report's program holds it, though its total is part of
    // the works (the fee summary's 直接工程费).
    bool equipment = false;
    // A fee row of the sheet (费用: an item fee such as a terrain increase)
    // that no line of the report's program holds, though its total is part
    // of the sheet's: its name, and whether it is so.
    QString name;
    bool apart = false;
    // Its costs per unit as the sheet holds them (rgf … lr) times its
    // quantity, as the budget sheets print them (itemcosts).
    QHash<QString, double> amounts;
    std::array<double, budget::kFeeValueFields + 1> f{};  // its fee-row values, by row
};

// The costs per unit a sheet row holds (rgf … zcf are its unit price's
// parts, glf and lr fees beside it).
const QStringList& costfields() {
    static const QStringList fields{QStringLiteral("rgf"), QStringLiteral("clf"), QStringLiteral("jxf"),
                                    QStringLiteral("zcf"), QStringLiteral("glf"), QStringLiteral("lr")};
    return fields;
}

// The cost of the sheet a fee line is (its code names it, or, without a
// rate, its formula is that cost times the quantity), empty when none:
// such a line is what the sheet, the fee summary and the budget sheets
// count (a quota's overhead per unit is the sheet's own, rounded, times
// the quantity, not the rate worked on the item again). A line at a rate
// of a cost (规费 at 25 % of RGF*gcl) is a fee, no cost.
QString costfield(const FeeLine& line) {
    const QString code = line.code.toLower();
    if (costfields().contains(code)) return code;
    if (line.rate) return {};
    for (const QString& field : costfields())
        if (line.formula == field + QStringLiteral("*gcl")) return field;
    return {};
}

// The row of `own` that is the same line as `line`: the one of the line's
// code, else of its name, else one that works out the same base at the
// same rate (a formula of the item's costs, no other row's value).
std::optional<int> sameline(const FeeLine& line, const QHash<int, FeeLine>& own) {
    static const QRegularExpression rowreference(QStringLiteral("[Ff][0-9]"));
    const auto find = [&own](const std::function<bool(const FeeLine&)>& same) -> std::optional<int> {
        std::optional<int> found;
        for (auto it = own.cbegin(); it != own.cend(); ++it)
            if (same(*it) && (!found || it.key() < *found)) found = it.key();
        return found;
    };
    if (!line.code.isEmpty())
        if (const auto r = find([&](const FeeLine& l) { return l.code.compare(line.code, Qt::CaseInsensitive) == 0; }))
            return r;
    if (const auto r = find([&](const FeeLine& l) { return l.name.trimmed() == line.name.trimmed(); })) return r;
    if (line.formula.isEmpty() || line.formula.contains(rowreference)) return std::nullopt;
    return find([&](const FeeLine& l) {
        return l.formula.compare(line.formula, Qt::CaseInsensitive) == 0 && l.rate == line.rate;
    });
}

// What an item adds to a line of the report's program: its value of that
// row when the item was priced by the same program, else its value of the
// same line of its own program (sameline); a line its program has none of
// is the sum of the line's sub-lines (an item whose program has 企业管理费
// but no 间接费 puts its 企业管理费 into 间接费 too), else nothing. The total
// line (code hj) takes the item's total as the sheet shows it, whatever
// program priced it.
double lineamount(const BudgetItem& item, int row, const QString& program, const FeeProgramLines& programs,
                  int depth = 0) {
    const QHash<int, FeeLine> lines = programs.value(program);
    const FeeLine line = lines.value(row);
    if (line.code.compare(QStringLiteral("hj"), Qt::CaseInsensitive) == 0) return item.hj;
    if (const QString field = costfield(line); !field.isEmpty()) return item.amounts.value(field);
    if (item.feefile == program) return row >= 1 && row <= budget::kFeeValueFields ? item.f[size_t(row)] : 0;
    if (const auto same = sameline(line, programs.value(item.feefile)))
        return *same >= 1 && *same <= budget::kFeeValueFields ? item.f[size_t(*same)] : 0;
    double sum = 0;
    if (line.layer.isEmpty() || depth > 8) return sum;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        if (it->layer.size() == line.layer.size() + 3 && it->layer.startsWith(line.layer))
            sum += lineamount(item, it.key(), program, programs, depth + 1);
    return sum;
}

}  // namespace

void costbudgettable(BuildContext& ctx) {
    db::Database* db = budget::projectdb(ctx);
    Cells c(ctx);
    const bool sheet10 = ctx.query.contains(QStringLiteral("='10'"));
    const int sheet = sheet10 ? 10 : 1;
    const QString program = QString::number(sheet);
    const std::optional<double> base =
        budget::parameternumber(ctx.report, sheet10 ? QStringLiteral("jzjf") : QStringLiteral("zjf"));
    const QString perkm = budget::parametertext(ctx.report, QStringLiteral("jzmj"));
    const std::optional<double> length = num::numberOf(perkm);

    // The division columns 费用1 … 费用K stand side by side among the fields.
    int first = -1, lastfee = -1;
    for (int f = 0; f < ctx.report.fieldcount(); ++f) {
        const QString name = ctx.report.fieldname(f);
        if (name.contains(QStringLiteral("费用"))) lastfee = f;
        if (name == QStringLiteral("费用1")) first = f;
    }
    if (first < 0) return;
    const int count = lastfee - first + 1;
    QList<int> feecolumns;  // buffer column of 费用k (0: none)
    for (int k = 1; k <= count; ++k) feecolumns << c.headercolumn(QStringLiteral("费用%1").arg(k));
    const int totalcolumn = c.headercolumn(QStringLiteral("合计"));
    const int share = c.headercolumn(QStringLiteral("比例"));
    const int perunit = c.headercolumn(QStringLiteral("单位投资"));

    // The columns are the divisions right under the sheet's top row, which
    // together make the sheet's total, in sheet order. Divisions beyond the
    // report's columns, and items standing under the top row itself, go
    // into the last column, then named 其他; a column without a division
    // is not shown.
    FeeProgramLines programs;
    QList<qint64> divisions;
    QHash<qint64, QString> divisionnames;
    QList<BudgetItem> items;
    QList<int> itemcolumn;  // per item: its column (0 … count − 1)
    QList<bool> shown;      // per column: whether a division fills it
    if (db) {
        budget::eachrow(*db, QStringLiteral("SELECT fy, \"row\", dh, mc, LayerID, gs, fl1 FROM zjb WHERE glid = ?"),
                        {budget::unitvalue(ctx)}, [&](const QVariantList& v) {
                            QString formula = v[5].toString();
                            formula.remove(QLatin1Char(' '));
                            programs[v[0].toString().trimmed()].insert(
                                v[1].toInt(), {v[2].toString().trimmed(), v[3].toString(), v[4].toString().trimmed(),
                                               formula, num::numberOf(v[6].toString())});
                        });
        struct SheetRow {
            qint64 parent = 0;
            int level = 0;
            QString kind;
            BudgetItem item;
        };
        QHash<qint64, SheetRow> rows;
        QList<qint64> order;
        budget::eachrow(*db,
                        QStringLiteral("SELECT id, dwxs, lbid, lb, fy, mc, hj, gcl, %1, %2 FROM tjb WHERE bg = ? AND "
                                       "glid = ? ORDER BY syid, id")
                            .arg(costfields().join(QStringLiteral(", ")), budget::feevaluefields()),
                        {sheet, budget::unitvalue(ctx)}, [&](const QVariantList& v) {
                            SheetRow r;
                            r.parent = v[1].toLongLong();
                            r.level = v[2].toInt();
                            r.kind = v[3].toString();
                            const QString fy = v[4].toString().trimmed();
                            // Without a fee file (or with the no-fee file 0)
                            // an item is priced by the rows of the sheet's.
                            r.item.feefile = fy.isEmpty() || fy == QLatin1String("0") ? program : fy;
                            r.item.hj = budget::storednumber(v[6]).value_or(0);
                            r.item.equipment = r.kind == QStringLiteral("设备") && r.item.feefile != program;
                            r.item.name = v[5].toString().trimmed();
                            r.item.apart = r.kind == QStringLiteral("费用");
                            const double gcl = budget::storednumber(v[7]).value_or(0);
                            const int fees = 8 + int(costfields().size());  // where the fee values start
                            QList<double> parts;  // the unit price's parts, rgf … zcf
                            for (int i = 0; i < costfields().size(); ++i) {
                                const double amount = budget::storednumber(v[8 + i]).value_or(0) * gcl;
                                if (i < 4)
                                    parts << amount;
                                else
                                    r.item.amounts.insert(costfields()[i], amount);
                            }
                            const QList<double> printedparts = itemcosts(parts, r.item.hj);
                            for (int i = 0; i < 4; ++i) r.item.amounts.insert(costfields()[i], printedparts[i]);
                            for (int n = 1; n <= budget::kFeeValueFields && fees + n - 1 < v.size(); ++n)
                                r.item.f[size_t(n)] = budget::storednumber(v[fees + n - 1]).value_or(0);
                            const qint64 id = v[0].toLongLong();
                            if (!rows.contains(id)) order << id;
                            rows.insert(id, r);
                            if (!calc::isitemkind(r.kind) && r.level == 1) divisionnames.insert(id, v[5].toString());
                        });
        const auto istop = [&](qint64 id) { return rows.contains(id) && rows[id].level == 0; };
        for (const qint64 id : order)
            if (divisionnames.contains(id) && istop(rows[id].parent)) divisions << id;
        // The items the roll-up totals into the headings (those whose parent
        // is a heading, not an item), each with the division it stands in
        // (-1: none).
        QList<qint64> itemdivision;
        for (const qint64 id : order) {
            const SheetRow& r = rows[id];
            if (!calc::isitemkind(r.kind) || (rows.contains(r.parent) && calc::isitemkind(rows[r.parent].kind)))
                continue;
            qint64 at = r.parent;
            QSet<qint64> seen;
            while (rows.contains(at) && !divisions.contains(at) && !seen.contains(at)) {
                seen.insert(at);
                at = rows[at].parent;
            }
            items << r.item;
            itemdivision << (divisions.contains(at) ? at : -1);
        }
        const bool needother = itemdivision.contains(-1) || divisions.size() > count;
        const int own = needother ? qMin(int(divisions.size()), count - 1) : int(divisions.size());
        const int othercolumn = needother ? own : -1;
        for (const qint64 d : std::as_const(itemdivision)) {
            const int k = d < 0 ? -1 : int(divisions.indexOf(d));
            itemcolumn << (k >= 0 && k < own ? k : othercolumn);
        }
        for (int k = 0; k < count; ++k) {
            const QString field = QStringLiteral("费用%1").arg(k + 1);
            QString title;
            if (k < own)
                title = splitnumberprefix(divisionnames.value(divisions[k]),
                                          {QStringLiteral(" "), QStringLiteral("."), QStringLiteral("、"),
                                           QStringLiteral(")"), QStringLiteral("）")})
                            .name;
            else if (k == othercolumn)
                title = QStringLiteral("其他");
            if (!title.isEmpty()) ctx.report.settitletext(field, title);
            shown << !title.isEmpty();
        }
        // The columns shown share the width of all, so the grid still runs
        // from margin to margin (a column not shown keeps none: run again,
        // the report finds the same width to share).
        QList<ColumnDef*> columns;
        double width = 0;
        for (int k = 0; k < count; ++k)
            if (ColumnDef* col = ctx.report.column(QStringLiteral("费用%1").arg(k + 1))) {
                columns << col;
                width += col->width;
            }
        const qsizetype showing = shown.count(true);
        if (columns.size() == count && showing > 0)
            for (int k = 0; k < count; ++k) {
                columns[k]->visible = shown[k];
                columns[k]->width = shown[k] ? width / double(showing) : 0;
            }
    }

    // ---- the lines, as a checker adds them ----
    // A line the program works from other lines (直接费 of 直接工程费 and
    // 措施费) is the sum of them as printed; the program's total line (code
    // hj) closes every line above it that no other one sums, so the page's
    // 合计 holds each line it stands under. A line whose amount is each
    // item's total (a direct cost of quota items, a power budget's total) is
    // the sheet's, column by column; where the lines it sums do not make it,
    // a line of the difference stands right above it. Any other line is its
    // items' amounts: each division's to the cent, rounded so that they add
    // up to the line's 合计, which is the sheet's figure (its top row's, the
    // fee summary's).
    const QHash<int, FeeLine> programlines = programs.value(program);
    // The unit's fee summary, its lines' amounts by name (the first of a
    // name, in its order).
    QHash<QString, double> feesummary;
    if (db)
        budget::eachrow(*db, QStringLiteral("SELECT mc, je FROM hzb WHERE glid = ? ORDER BY syid, row, id"),
                        {budget::unitvalue(ctx)}, [&](const QVariantList& v) {
                            const QString name = v[0].toString().trimmed();
                            const auto je = budget::storednumber(v[1]);
                            if (!name.isEmpty() && je && !feesummary.contains(name)) feesummary.insert(name, *je);
                        });
    struct Line {
        int row = 0;     // its buffer row (a line of the difference: none)
        int feerow = 0;  // its row of the program
        FeeLine fee;
        int parent = -1;       // the line that sums it
        QString name = kTailLine;  // a line of no row of the program: its name
        QList<int> children;   // the lines it sums (its line of the difference last)
        bool items = false;    // each item's amount of it is the item's total
        bool fixed = false;    // it is the sheet's, its parts leave a difference
        QList<double> exact;   // per column, unrounded
        QList<double> cells;   // per column, printed
        double sum = 0;        // its 合计, printed
        double share = 0, perunit = 0;
    };
    QList<Line> lines;
    int total = -1;  // the program's total line
    QList<double> itemtotals(count, 0.0);  // per column, the items' totals
    QList<double> equipmenttotals(count, 0.0);  // per column, the equipment's
    for (qsizetype i = 0; i < items.size(); ++i)
        if (itemcolumn[i] >= 0) {
            itemtotals[itemcolumn[i]] += items[i].hj;
            if (items[i].equipment) equipmenttotals[itemcolumn[i]] += items[i].hj;
        }
    for (int r = 1; r <= c.rows(); ++r) {
        const auto feerow = budget::idof(c.text(r, QStringLiteral("序号")));
        if (!feerow || !programlines.contains(int(*feerow))) continue;
        Line l;
        l.row = r;
        l.feerow = int(*feerow);
        l.fee = programlines.value(l.feerow);
        l.exact = QList<double>(count, 0.0);
        l.items = !items.isEmpty();
        for (qsizetype i = 0; i < items.size(); ++i) {
            const double a = lineamount(items[i], l.feerow, program, programs);
            if (itemcolumn[i] >= 0) l.exact[itemcolumn[i]] += a;
            // Equipment of its own program makes no line's amount its total:
            // the first line of the items' totals holds it in a line of its
            // own (below).
            if (!items[i].equipment && printed(a) != printed(items[i].hj)) l.items = false;
        }
        if (l.fee.code.compare(QStringLiteral("hj"), Qt::CaseInsensitive) == 0) total = int(lines.size());
        lines << l;
    }
    // A fee row stands apart only where every line but the total leaves it
    // out.
    for (BudgetItem& item : items)
        if (item.apart)
            for (const Line& l : std::as_const(lines))
                if (l.fee.code.compare(QStringLiteral("hj"), Qt::CaseInsensitive) != 0 &&
                    printed(lineamount(item, l.feerow, program, programs)) != 0)
                    item.apart = false;
    QList<double> aparttotals(count, 0.0);  // per column, those fee rows'
    QStringList apartnames;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].apart && itemcolumn[i] >= 0) {
            aparttotals[itemcolumn[i]] += items[i].hj;
            if (!items[i].name.isEmpty() && !apartnames.contains(items[i].name)) apartnames << items[i].name;
        }
    const auto sumsline = [&](const Line& by, const Line& l) {
        return feerowsums(by.fee.formula, by.fee.rate.has_value(), by.fee.layer, l.feerow, l.fee.layer);
    };
    for (int a = 0; a < lines.size(); ++a)
        for (int b = 0; b < lines.size(); ++b)
            if (a != b && b != total && lines[b].parent < 0 && sumsline(lines[a], lines[b])) {
                lines[b].parent = a;
                lines[a].children << b;
            }
    if (total >= 0) {
        // The total closes every line no other line sums: the sheet's own
        // total when its program sums them all.
        bool all = true;
        for (int b = 0; b < lines.size(); ++b)
            if (b != total && lines[b].parent < 0) {
                all = all && sumsline(lines[total], lines[b]);
                lines[b].parent = total;
                lines[total].children << b;
            }
        lines[total].items = lines[total].items && all;
    }
    const auto shownsum = [&](const QList<double>& cells) {
        double sum = 0;
        for (int k = 0; k < count; ++k)
            if (k < shown.size() && shown[k]) sum += cells[k];
        return printed(sum);
    };
    bool equipmentplaced = false;
    // Bottom up, so that every line's children are worked out before it.
    // (Lines are appended while this runs: they are reached by index.)
    std::function<void(int)> work = [&](int at) {
        if (!lines[at].cells.isEmpty()) return;
        const QList<int> children = lines[at].children;
        for (const int child : children) work(child);
        QList<double> cells(count, 0.0);
        if (children.isEmpty()) {
            // Its divisions, rounded to make its 合计: the fee summary's
            // figure of the line where the items' amounts make it but for
            // its rounding (1,223.305 of 企业管理费 is the fee summary's
            // 1,223.30, never a 1,223.31 of its own), else their sum.
            QList<double> exact;
            double sum = 0;
            for (int k = 0; k < count; ++k)
                if (k < shown.size() && shown[k]) {
                    exact << lines[at].exact[k];
                    sum += lines[at].exact[k];
                }
            const auto summary = feesummary.constFind(lines[at].fee.name.trimmed());
            const double whole =
                summary != feesummary.constEnd() && std::abs(*summary - sum) < 0.01 ? printed(*summary) : sum;
            const QList<double> parts = apportion(exact, whole);
            for (int k = 0, i = 0; k < count; ++k)
                if (k < shown.size() && shown[k]) cells[k] = parts[i++];
            lines[at].cells = cells;
            lines[at].sum = shownsum(cells);
            return;
        }
        for (const int child : children)
            for (int k = 0; k < count; ++k) cells[k] += lines[child].cells[k];
        if (lines[at].items) {
            // The equipment the works hold, in a line of its own right above
            // the first line (bottom up) of the items' totals, so the lines
            // it sums make it.
            if (!equipmentplaced) {
                equipmentplaced = true;
                QList<double> equipment(count, 0.0);
                bool any = false;
                for (int k = 0; k < count; ++k) {
                    if (k >= shown.size() || !shown[k]) continue;
                    equipment[k] = printed(equipmenttotals[k]);
                    any = any || equipment[k] != 0;
                }
                if (any) {
                    Line e;
                    e.parent = at;
                    e.name = QStringLiteral("设备费");
                    e.cells = equipment;
                    e.sum = shownsum(equipment);
                    lines << e;
                    lines[at].children << int(lines.size() - 1);
                    for (int k = 0; k < count; ++k) cells[k] += equipment[k];
                }
            }
            // The sheet's fee rows that no line above holds, in a line
            // named for them.
            {
                QList<double> apart(count, 0.0);
                bool any = false;
                for (int k = 0; k < count; ++k) {
                    if (k >= shown.size() || !shown[k]) continue;
                    apart[k] = printed(aparttotals[k]);
                    any = any || apart[k] != 0;
                }
                if (any) {
                    Line a;
                    a.parent = at;
                    a.name = apartnames.isEmpty() ? QStringLiteral("费用") : apartnames.join(QStringLiteral("、"));
                    a.cells = apart;
                    a.sum = shownsum(apart);
                    lines << a;
                    lines[at].children << int(lines.size() - 1);
                    for (int k = 0; k < count; ++k) cells[k] += apart[k];
                    aparttotals.fill(0.0);
                }
            }
            // The sheet's totals; what the lines above leave of them: the
            // rounding of the items' amounts.
            QList<double> tail(count, 0.0);
            bool any = false;
            for (int k = 0; k < count; ++k) {
                if (k >= shown.size() || !shown[k]) continue;
                tail[k] = printed(itemtotals[k] - cells[k]);
                any = any || tail[k] != 0;
                cells[k] = printed(itemtotals[k]);
            }
            if (any) {
                Line t;
                t.parent = at;
                t.cells = tail;
                t.sum = shownsum(tail);
                lines << t;
                lines[at].children << int(lines.size() - 1);
                lines[at].fixed = true;
            }
        }
        for (int k = 0; k < count; ++k) cells[k] = printed(cells[k]);
        lines[at].cells = cells;
        lines[at].sum = shownsum(cells);
    };
    for (int at = 0; at < lines.size(); ++at)
        if (lines[at].parent < 0) work(at);

    // Shares of the page's total (else of the sheet's works) and the
    // figures per unit of size: the total's 100 and its own per unit, each
    // line's children rounded to make their parent's.
    const double whole = total >= 0 ? lines[total].sum : base.value_or(0);
    const bool pershares = whole != 0;
    const bool perlength = length && *length != 0;
    std::function<void(int)> divide = [&](int at) {
        const QList<int> children = lines[at].children;
        QList<double> shares, perunits;
        for (const int child : children) {
            shares << (pershares ? lines[child].sum * 100 / whole : 0);
            perunits << (perlength ? lines[child].sum / *length : 0);
        }
        const QList<double> s1 = apportion(shares, lines[at].share), s2 = apportion(perunits, lines[at].perunit);
        for (qsizetype i = 0; i < children.size(); ++i) {
            Line& child = lines[children[i]];
            child.share = total >= 0 ? s1[i] : printed(shares[i]);
            child.perunit = total >= 0 ? s2[i] : printed(perunits[i]);
            divide(children[i]);
        }
    };
    for (int at = 0; at < lines.size(); ++at) {
        if (lines[at].parent >= 0) continue;
        lines[at].share = pershares ? printed(lines[at].sum * 100 / whole) : 0;
        lines[at].perunit = perlength ? printed(lines[at].sum / *length) : 0;
        divide(at);
    }

    // The lines of no row (the equipment, the difference) go in right above
    // the lines they close, in the order they were made (the equipment
    // above the difference); each line is numbered in its order.
    const auto write = [&](int r, const Line& l) {
        for (int k = 0; k < count && k < shown.size(); ++k)
            if (shown[k] && feecolumns[k] > 0) c.setat(r, feecolumns[k], budget::amount(l.cells[k]));
        c.setat(r, totalcolumn, budget::amount(l.sum));
        if (pershares) c.setat(r, share, budget::amount(l.share));
        if (perkm.isEmpty())
            c.setat(r, perunit, budget::amount(l.sum));
        else if (perlength)
            c.setat(r, perunit, budget::amount(l.perunit));
    };
    for (const Line& l : std::as_const(lines))
        if (l.row > 0) write(l.row, l);
    for (int at = 0; at < int(lines.size()); ++at) {
        const Line& l = lines[at];
        if (l.row > 0) continue;
        const int r = lines[l.parent].row;
        c.insert(r);
        for (Line& other : lines)
            if (other.row >= r) ++other.row;
        c.put(r, QStringLiteral("名称"), l.name);
        write(r, l);
    }
    int number = 0;
    for (int r = 1; r <= c.rows(); ++r)
        if (budget::idof(c.text(r, QStringLiteral("序号")))) c.put(r, QStringLiteral("序号"), QString::number(++number));

    // The figures per unit of size have a name of their own, which names
    // what they divide: each line's amount (the page's 合计 on its closing
    // line) per unit, not the project's investment per unit, which the
    // other reports of the catalogue call 经济指标 and 单位投资.
    const QString unit = db ? sizeunit(*db) : QString();
    const QString perwhat = unit.isEmpty() ? QStringLiteral("km") : unit;
    const QString perunitname = QStringLiteral("合计指标(元/%1)").arg(perwhat);
    ctx.report.settitletext(QStringLiteral("单位投资"), perunitname);

    // Under the lines, each column's share of the total and its amount per
    // unit of size, from the total line, each rounded to make the 合计's.
    const int shares = c.append();
    const int investment = c.append();
    c.put(shares, QStringLiteral("名称"), QStringLiteral("各项占总计(%)"));
    c.put(investment, QStringLiteral("名称"), perunitname);
    if (total < 0) return;
    const Line& t = lines[total];
    QList<double> columnshares, columnperunits;
    QList<int> columnsshown;
    for (int k = 0; k < count && k < shown.size(); ++k)
        if (shown[k] && feecolumns[k] > 0) {
            columnsshown << feecolumns[k];
            columnshares << (pershares ? t.cells[k] * 100 / whole : 0);
            columnperunits << (perlength ? t.cells[k] / *length : 0);
        }
    if (pershares) {
        const QList<double> v = apportion(columnshares, 100);
        for (qsizetype i = 0; i < columnsshown.size(); ++i) c.setat(shares, columnsshown[i], budget::amount(v[i]));
        c.setat(shares, totalcolumn, budget::amount(100));
    }
    if (perlength) {
        const QList<double> v = apportion(columnperunits, t.perunit);
        for (qsizetype i = 0; i < columnsshown.size(); ++i) c.setat(investment, columnsshown[i], budget::amount(v[i]));
        c.setat(investment, totalcolumn, budget::amount(t.perunit));
    }
}

void projectsummaryrows(BuildContext& ctx) {
    db::Database* db = budget::projectdb(ctx);
    if (!db) return;
    Cells c(ctx);
    // The figures per measure are stated in yuan per the unit of the
    // project's size: the column's title names it ("经济指标(元/km)" over a
    // line's length).
    if (ColumnDef* perunit = ctx.report.column(QStringLiteral("经济指标")))
        ctx.report.settitletext(perunit->name, budget::perunittitle(perunit->title, sizeunit(*db)));
    const std::optional<double> area = budget::parameternumber(ctx.report, QStringLiteral("JZMJ"));
    int at = 1;
    budget::eachrow(*db,
                    QStringLiteral("SELECT mc, hj, sbf, zgj FROM tjb WHERE bg = 1 AND glid = ? AND lb IN ('单项', '分部') "
                                   "ORDER BY syid"),
                    {budget::unitvalue(ctx)}, [&](const QVariantList& v) {
                        const NumberPrefix p = splitnumberprefix(
                            v[0].toString(),
                            {QStringLiteral(" "), QStringLiteral("、"), QStringLiteral(")"), QStringLiteral("）")});
                        const int r = at++;
                        c.insert(r);
                        c.put(r, QStringLiteral("序号"), p.prefix);
                        c.put(r, QStringLiteral("名称"), p.name.trimmed());
                        // A division's amount is its works and the equipment
                        // bought for it, so its 其中:设备购置费 is a part of
                        // it (as the total budget counts a single work).
                        const auto hj = budget::storednumber(v[1]);
                        const auto sbf = budget::storednumber(v[2]);
                        if (hj) {
                            const double whole = *hj + sbf.value_or(0);
                            c.put(r, QStringLiteral("合价"), whole);
                            if (area && *area != 0) c.put(r, QStringLiteral("经济指标"), whole / *area);
                        }
                        c.put(r, QStringLiteral("设备购置费"), v[2]);
                        c.put(r, QStringLiteral("暂估价"), v[3]);
                    });
}

void zerofeerowfilter(BuildContext& ctx) {
    Cells c(ctx);
    if (!c.has(QStringLiteral("金额"))) return;
    for (int r = c.rows(); r >= 1; --r) {
        const QString amount = c.text(r, QStringLiteral("金额"));
        double v = 0;
        if (amount.isEmpty() || (num::isNumeric(amount, &v) && v == 0)) c.remove(r);
    }
}

}  // namespace gj::reports
