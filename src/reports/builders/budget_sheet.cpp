// The budget sheet builders: fee-program lines under each division (option
// 27) and the printed form of the budget rows.
#include <QSet>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

#include "calc/rollup.h"
#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "reports/builders/budget_builders.h"
#include "reports/builders/budget_support.h"
#include "reports/builders/builder_helpers.h"
#include "reports/builders/printed_figures.h"

namespace gj::reports {
namespace {

using budget::Cells;

const QString kItemKinds = QStringLiteral("子目估价人工材料机械主材设备配合比费用");

// The six amounts a division closes with and the grand total carries.
const std::array<QString, 6> kSumColumns = {QStringLiteral("合价"),     QStringLiteral("人工合计"),
                                             QStringLiteral("材料合计"), QStringLiteral("机械合计"),
                                             QStringLiteral("主材合计"), QStringLiteral("设备购置费")};

// Equipment kinds (tjb.fy of equipment rows) and their transport lines.
struct TransportKind {
    const char* kind;
    const char* text;
};
const TransportKind kTransportKinds[] = {{"30", "普通设备运杂费："},
                                         {"29", "主设备运杂费："},
                                         {"28", "限额价设备运杂费："},
                                         {"27", "到现场设备运杂费："},
                                         {"26", "进口设备运杂费："}};

struct FeeRow {
    int row = 0;
    QString code, name, rate, formula, variable;

    // The row that works out the total (variable hj) carries the division's
    // sums; the rows after it (unit price, adjustments) are no part of them.
    bool total() const { return variable.trimmed().compare(QStringLiteral("hj"), Qt::CaseInsensitive) == 0; }
    // A unit price (variable dj) summed over a division's items is no amount.
    bool unitprice() const { return variable.trimmed().compare(QStringLiteral("dj"), Qt::CaseInsensitive) == 0; }
};

QList<FeeRow> feerows(db::Database& db, const BuildContext& ctx, const QString& program) {
    QList<FeeRow> rows;
    budget::eachrow(db,
                    QStringLiteral("SELECT row, mc1, mc, fl1, gs, dh FROM zjb WHERE fy = ? AND mc1 IS NOT NULL AND glid = ? "
                                   "ORDER BY row"),
                    {program, budget::unitvalue(ctx)}, [&](const QVariantList& v) {
                        rows.append({int(budget::storednumber(v[0]).value_or(0)), v[1].toString(), v[2].toString(),
                                     v[3].toString(), v[4].toString(), v[5].toString()});
                    });
    return rows;
}

// A division row's fee values F1 … F40 by fee-row number (index 0 unused);
// nullopt when the row is not found.
using FeeValues = std::array<QVariant, budget::kFeeValueFields + 1>;
std::optional<FeeValues> feevalues(db::Database& db, const BuildContext& ctx, qint64 id) {
    const auto row = budget::firstrow(
        db, QStringLiteral("SELECT %1 FROM tjb WHERE id = ? AND glid = ?").arg(budget::feevaluefields()),
        {id, budget::unitvalue(ctx)});
    if (!row) return std::nullopt;
    FeeValues values;
    for (int i = 0; i < budget::kFeeValueFields && i < row->size(); ++i) values[size_t(i + 1)] = row->at(i);
    return values;
}

QVariant feevalue(const FeeValues& values, int row) {
    return row >= 1 && row <= budget::kFeeValueFields ? values[size_t(row)] : QVariant();
}

bool hascolumn(Report& report, const char* a, const char* b) {
    return report.column(QString::fromUtf8(a)) || report.column(QString::fromUtf8(b));
}

}  // namespace

namespace {

// The parts of an item's total a budget sheet prints beside it.
const std::array<QString, 4> kPartColumns = {QStringLiteral("人工合计"), QStringLiteral("材料合计"),
                                              QStringLiteral("机械合计"), QStringLiteral("主材合计")};

// Parts a sheet may print by their query's names: the main materials in
// the total (主材合价, where no 主材合计 takes them out of it), the equipment
// the works hold (设备合价) and what an item's total holds beyond its costs
// (its fees, a power budget's with tax: 取费合计).
const char* const kTotalParts[] = {"主材合价", "设备合价", "取费合计"};

// The buffer columns of the parts the sheet has: with them the parts make
// the total.
QList<int> partcolumns(const Cells& c) {
    QList<int> out;
    for (const QString& name : kPartColumns)
        if (c.has(name) && c.column(name) > 0) out << c.column(name);
    for (const char* name : kTotalParts)
        if (const int col = c.headercolumn(QString::fromUtf8(name)); col > 0) out << col;
    return out;
}

// The places a buffer column prints with (its field's column pattern);
// nullopt when no column prints it as a number.
std::optional<PrintedPlaces> placesat(const BuildContext& ctx, int column) {
    if (column <= 0) return std::nullopt;
    return fieldplaces(ctx.report, ctx.buffer.text(0, column));
}

// Where the lines of a run keep their total and its parts, and the places
// the total prints with: looked up once for every line of the run.
struct LineParts {
    int totalcol = 0;
    QList<int> partcols;
    int decimals = 2;
};

LineParts lineparts(BuildContext& ctx) {
    Cells c(ctx);
    LineParts out;
    out.totalcol = c.column(QStringLiteral("合价"));
    out.partcols = partcolumns(c);
    const auto places = placesat(ctx, out.totalcol);
    out.decimals = places ? places->most : 2;
    return out;
}

void apportionline(BuildContext& ctx, const LineParts& layout, int row) {
    if (layout.partcols.isEmpty()) return;
    Cells c(ctx);
    const auto whole = num::numberOf(c.at(row, layout.totalcol));
    if (!whole) return;
    QList<int> columns;
    QList<double> parts;
    columns.reserve(layout.partcols.size());
    parts.reserve(layout.partcols.size());
    for (const int col : layout.partcols) {
        const auto v = num::numberOf(c.at(row, col));
        if (!v) continue;
        columns << col;
        parts << *v;
    }
    if (columns.isEmpty()) return;
    const QList<double> shares = itemcosts(parts, printed(*whole, layout.decimals), layout.decimals);
    for (qsizetype i = 0; i < columns.size(); ++i) c.setat(row, columns[i], budget::amount(shares[i]));
}

}  // namespace

void budgetwithfees(BuildContext& ctx) {
    db::Database* db = budget::projectdb(ctx);
    if (!db) return;
    // One read of the file for the whole run, not a lock taken and let go
    // for each statement; the builder writes nothing, so it ends rolled back.
    db::Transaction read(*db);
    Cells c(ctx);
    const QVariant unit = budget::unitvalue(ctx);
    const QHash<qint64, budget::UnitRow> stored = budget::unitrows(*db, unit, c.rows());
    const auto storedrow = [&stored](qint64 id) -> const budget::UnitRow* {
        const auto it = stored.constFind(id);
        return it == stored.constEnd() ? nullptr : &*it;
    };
    const bool hasM = hascolumn(ctx.report, "主材合计", "材设费");
    const bool hasE = hascolumn(ctx.report, "设备合计", "设备合价");
    const bool hasZF = hascolumn(ctx.report, "主材费", "主材");
    const bool hasEQ = hascolumn(ctx.report, "设备", "设备单价");

    QString standard = QStringLiteral("1");
    if (ctx.query.contains(QStringLiteral("bg=10"))) standard = QStringLiteral("10");
    if (ctx.query.contains(QStringLiteral("bg=19"))) standard = QStringLiteral("19");

    // The positions every row uses, looked up once.
    const int kindcol = c.column(QStringLiteral("类别")), idcol = c.column(QStringLiteral("序号")),
              indexcol = c.column(QStringLiteral("索引")), qtycol = c.column(QStringLiteral("工程量")),
              pricecol = c.column(QStringLiteral("单价")), totalcol = c.column(QStringLiteral("合价")),
              codecol = c.column(QStringLiteral("编码")), materialcol = c.column(QStringLiteral("主材费")),
              materialtotalcol = c.column(QStringLiteral("主材合计")), equipmentcol = c.column(QStringLiteral("设备费")),
              equipmenttotalcol = c.column(QStringLiteral("设备购置费"));

    // First pass: equipment and main-material amounts of the item rows.
    for (int r = 1; r <= c.rows(); ++r) {
        const QString kind = c.at(r, kindcol);
        const auto id = budget::idof(c.at(r, idcol));
        if (!id) continue;
        if (kind == QStringLiteral("设备")) {
            const budget::UnitRow* v = storedrow(*id);
            if (!v) continue;
            const double price = v->sbdj.value_or(0);
            const double total = v->gcl.value_or(0) * price;
            c.putat(r, equipmentcol, price);
            if (!hasEQ) c.putat(r, pricecol, price);
            c.putat(r, equipmenttotalcol, total);
            if (!hasE) c.putat(r, totalcol, total);
        } else if (kind == QStringLiteral("子目") || kind == QStringLiteral("主材")) {
            const budget::UnitRow* v = storedrow(*id);
            if (!v) continue;
            if (v->ownmaterial) c.putat(r, codecol, QStringLiteral("甲供材"));
            // An empty factor counts whole.
            const double factor = v->sh.value_or(1);
            const double price = factor * v->zcdj.value_or(0);
            c.putat(r, materialcol, price);
            if (kind == QStringLiteral("主材") && !hasZF) c.putat(r, pricecol, price);
            const double total = num::val(c.at(r, qtycol)) * price;
            c.putat(r, materialtotalcol, total);
            if (kind == QStringLiteral("主材") && !hasM) c.putat(r, totalcol, total);
        }
    }

    // Second pass, bottom up: item rows repriced, fee lines under each
    // division, each division closed with its sums.
    QString program = standard;
    QList<FeeRow> rows = feerows(*db, ctx, program);
    int P = 0, sub = 0, top = 0, last = 0;
    QString handled;  // the division handled last (its 索引)
    double moved = 0;  // main-material amount moved out of a fee line
    // The item's total, less its main material when the report shows that
    // apart and prices are not composite.
    const bool lessmaterial = !(ctx.compositeprices || !hasM);
    const LineParts itemparts = lineparts(ctx);

    // The columns a division closes with and the grand total carries: the
    // six amounts, and the parts of the total the sheet prints by their
    // query's names.
    std::vector<int> sumcols;
    for (const QString& name : kSumColumns) sumcols.push_back(c.column(name));
    for (const char* name : kTotalParts)
        if (const int col = c.headercolumn(QString::fromUtf8(name)); col > 0) sumcols.push_back(col);
    std::vector<double> grand(sumcols.size(), 0.0);
    constexpr size_t materialsum = 4;  // 主材合计 in sumcols
    // The equipment the works hold is priced by an equipment program of its
    // own: the division's fee program totals its items without it, so its
    // total line holds none, and the grand total adds it beside the totals.
    const int equipmentparts = c.headercolumn(QStringLiteral("设备合价"));
    // A division within another is in that one's totals: only the outermost
    // divisions make the grand total. Only headings stand above a division:
    // the unit's items and bills are not read.
    QHash<qint64, std::pair<qint64, QString>> tree;  // id → parent, kind
    budget::eachrow(*db,
                    QStringLiteral("SELECT id, dwxs, lb FROM tjb WHERE glid = ? AND coalesce(lb, '') NOT IN "
                                   "('清单', '子目', '估价', '人工', '材料', '机械', '主材', '设备', '配合比', '费用')"),
                    {unit},
                    [&](const QVariantList& v) {
                        tree.insert(v[0].toLongLong(), {v[1].toLongLong(), v[2].toString()});
                    });
    const auto nested = [&tree](qint64 id) {
        QSet<qint64> seen{id};
        for (qint64 at = tree.value(id).first; tree.contains(at) && !seen.contains(at);
             at = tree.value(at).first) {
            if (tree.value(at).second == QStringLiteral("分部")) return true;
            seen.insert(at);
        }
        return false;
    };
    bool subnested = false;  // the division of the 小计 row lies within another

    const auto close = [&] {
        if (sub <= 0) return;
        for (const int sumcol : sumcols) {
            if (sumcol <= 0) continue;  // nothing to sum nor to write
            double sum = 0;
            for (int r = top; r < sub; ++r) sum += printed(num::val(c.at(r, sumcol)));
            c.putat(sub, sumcol, sum);
        }
        // The division's total fee line (else its last fee line) carries its
        // totals; without fee lines the 小计 row does.
        const int carrier = last > 0 ? last : sub;
        if (last > 0)
            for (size_t i = 1; i < sumcols.size(); ++i) {
                if (sumcols[i] <= 0 || sumcols[i] == equipmentparts) continue;
                if (i == materialsum)
                    c.putat(last, sumcols[i], num::val(c.at(sub, sumcols[i])) + moved);
                else
                    c.setat(last, sumcols[i], c.at(sub, sumcols[i]));
            }
        // The fee program's total works from its items' unrounded values: a
        // cent or two off the sum of their printed totals, its costs make it
        // as printed.
        if (last > 0 && totalcol > 0) {
            const auto whole = num::numberOf(c.at(last, totalcol));
            QList<int> cols;
            QList<double> parts;
            for (const int col : itemparts.partcols)
                if (const auto v = num::numberOf(c.at(last, col))) {
                    cols << col;
                    parts << printed(*v, itemparts.decimals);
                }
            const double sum = std::accumulate(parts.cbegin(), parts.cend(), 0.0);
            if (whole && !cols.isEmpty() && std::abs(printed(*whole, itemparts.decimals) - sum) < 0.05) {
                const QList<double> shares =
                    apportion(parts, printed(*whole, itemparts.decimals), itemparts.decimals);
                for (qsizetype i = 0; i < cols.size(); ++i) c.setat(last, cols[i], budget::amount(shares[i]));
            }
        }
        for (size_t i = 0; i < sumcols.size() && !subnested; ++i) {
            if (sumcols[i] <= 0) continue;
            if (sumcols[i] != equipmentparts) {
                grand[i] += printed(num::val(c.at(carrier, sumcols[i])));
                continue;
            }
            const double equipment = printed(num::val(c.at(sub, sumcols[i])));
            grand[i] += equipment;
            if (last > 0) grand[0] += equipment;
        }
        moved = 0;
    };

    for (int r = c.rows(); r >= 1; --r) {
        QString g = c.at(r, indexcol);
        // A sheet whose items stand under its top row without divisions
        // gets the fee lines of that row: a budget sheet with fees prints
        // the fees of its items whatever their headings.
        if (g.isEmpty() && handled.isEmpty() && c.at(r, kindcol) == QStringLiteral("工程") && P > 0)
            g = c.at(r, idcol);
        const auto division = budget::idof(g);
        if (!g.isEmpty()) {
            QString own = standard;
            if (division) {
                const budget::UnitRow* v = storedrow(*division);
                if (v && !v->fy.isEmpty()) own = v->fy;
            }
            if (own != program) {
                program = own;
                rows = feerows(*db, ctx, program);
            }
            P = r;
        }
        const QString kind = c.at(r, kindcol);
        if (kindlisted(kind, kItemKinds)) {
            if (const auto id = budget::idof(c.at(r, idcol))) {
                if (const budget::UnitRow* v = storedrow(*id)) {
                    c.putat(r, pricecol, v->dj);
                    c.putat(r, totalcol, lessmaterial ? v->hjlessmaterial : v->hj);
                    apportionline(ctx, itemparts, r);
                }
            }
            continue;
        }
        if (!g.isEmpty() && g != handled) {
            if (!rows.isEmpty()) {
                int X = r;
                close();
                // The division's costs make its total as printed, so its
                // 小计 does too.
                apportionline(ctx, itemparts, r);
                // The division's lines are worked out first, then their rows
                // go in below it at once: a blank row, the transport lines,
                // 小计, a blank row, the fee lines.
                struct Transport {
                    const char* text;
                    double a, b;
                };
                std::vector<Transport> transports;
                for (const TransportKind& t : kTransportKinds) {
                    if (!division) break;
                    const auto v = budget::firstrow(
                        *db,
                        QStringLiteral("SELECT sum(sbyf * gcl), sum(sbdj * gcl) FROM tjb WHERE dwxs = ? AND fy = ? "
                                       "AND lb = '设备' AND glid = ?"),
                        {*division, QString::fromUtf8(t.kind), unit});
                    if (!v || v->at(0).isNull()) continue;
                    transports.push_back({t.text, budget::storednumber(v->at(0)).value_or(0),
                                          budget::storednumber(v->at(1)).value_or(0)});
                }
                struct FeeLine {
                    const FeeRow* fee;
                    QVariant value;
                    double amount;
                };
                std::vector<FeeLine> feelines;
                const std::optional<FeeValues> values =
                    division ? feevalues(*db, ctx, *division) : std::optional<FeeValues>();
                for (const FeeRow& fee : rows) {
                    if (!values || fee.code.isEmpty()) continue;
                    const QVariant value = fee.unitprice() ? QVariant() : feevalue(*values, fee.row);
                    const double amount = budget::storednumber(value).value_or(0);
                    if (ctx.options[28] != 0 && amount == 0) continue;
                    feelines.push_back({&fee, value, amount});
                }
                c.insert(X + 1, int(transports.size() + feelines.size()) + 3);

                int n = 1;
                for (const Transport& t : transports) {
                    const int line = X + n + 1;
                    c.put(line, QStringLiteral("名称"), QString::fromUtf8(t.text));
                    c.put(line, QStringLiteral("单位"), QStringLiteral("%"));
                    if (t.b != 0) c.put(line, QStringLiteral("工程量"), 100 * num::roundHalfEven(t.a / t.b, 3));
                    c.put(line, QStringLiteral("设备费"), t.b);
                    c.put(line, QStringLiteral("设备购置费"), t.a);
                    if (!hasE) {
                        c.put(line, QStringLiteral("合价"), t.a);
                        c.put(line, QStringLiteral("单价"), t.b);
                    }
                    ++n;
                }
                c.put(X + n + 1, QStringLiteral("名称"), QStringLiteral("小计："));
                sub = X + n + 1;
                subnested = division && nested(*division);
                last = 0;
                X = X + n + 2;

                int j = 0;
                bool totalshown = false;
                for (const FeeLine& f : feelines) {
                    const FeeRow& fee = *f.fee;
                    const int line = X + j + 1;
                    if (!totalshown) last = line;
                    if (fee.total()) totalshown = true;
                    ++j;
                    if (ctx.options[30] != 0) c.put(line, QStringLiteral("编码"), fee.code);
                    c.put(line, QStringLiteral("名称"), fee.name);
                    double rate = 0;
                    if (!fee.rate.isEmpty()) {
                        rate = num::val(fee.rate);
                        c.put(line, QStringLiteral("工程量"), fee.rate);
                        c.put(line, QStringLiteral("单位"), QStringLiteral("%"));
                    } else {
                        c.put(line, QStringLiteral("单位"), QStringLiteral("元"));
                    }
                    if (rate != 0 && !f.value.isNull())
                        c.put(line, QStringLiteral("单价"), num::roundHalfEven(100 * f.amount / rate, 0));
                    c.put(line, QStringLiteral("合价"), f.value);
                    if (fee.formula.toLower() == QStringLiteral("-dejgc*gcl") && hasM) {
                        c.put(line, QStringLiteral("主材合计"), c.text(line, QStringLiteral("合价")));
                        moved = num::val(c.text(line, QStringLiteral("合价")));
                        c.clear(line, QStringLiteral("合价"));
                    }
                }
            }
            handled = g;
        }
        top = P;
    }
    close();

    if (ctx.reportitemid == 0) {
        c.append();
        const int row = c.append();
        c.put(row, QStringLiteral("名称"), QStringLiteral("总计："));
        for (size_t i = 0; i < sumcols.size(); ++i)
            if (sumcols[i] > 0) c.putat(row, sumcols[i], grand[i]);
    }
}

void apportionbudgetline(BuildContext& ctx, int row) { apportionline(ctx, lineparts(ctx), row); }

void budgetlinefigures(BuildContext& ctx) {
    Cells c(ctx);
    const int kindcol = c.column(QStringLiteral("类别")), idcol = c.column(QStringLiteral("序号")),
              qtycol = c.column(QStringLiteral("工程量")), pricecol = c.column(QStringLiteral("单价")),
              totalcol = c.column(QStringLiteral("合价")), feecol = c.headercolumn(QStringLiteral("取费"));
    if (kindcol <= 0 || totalcol <= 0) return;

    // A unit price the sheet works back from its item's total (a power
    // budget's items hold their fees and tax in the total): printed to the
    // fewest places, from the column's own, that give the total again; the
    // fees and tax beside it what it holds beyond the costs printed. Where
    // the sheet prints the equipment's amount in a column of its own (a
    // power budget's 设备费), the quantity times the price makes the two
    // amounts together: an equipment line's 合价 holds nothing of it.
    const auto priceplaces = placesat(ctx, pricecol);
    const auto totalplaces = placesat(ctx, totalcol);
    const int totaldecimals = totalplaces ? totalplaces->most : 2;
    const int equipmentcol =
        placesat(ctx, c.column(QStringLiteral("设备购置费"))) ? c.column(QStringLiteral("设备购置费")) : 0;
    if (qtycol > 0 && priceplaces && priceplaces->most > priceplaces->least)
        for (int r = 1; r <= c.rows(); ++r) {
            if (!calc::isitemkind(c.at(r, kindcol)) || c.at(r, kindcol).isEmpty()) continue;
            const auto q = num::numberOf(c.at(r, qtycol));
            const auto p = num::numberOf(c.at(r, pricecol));
            auto h = num::numberOf(c.at(r, totalcol));
            if (h && equipmentcol > 0) *h += num::numberOf(c.at(r, equipmentcol)).value_or(0);
            if (!q || !p || !h || *q == 0) continue;
            const double total = printed(*h, totaldecimals);
            if (printed(*q * printed(*p, priceplaces->least), totaldecimals) == total) continue;
            for (int k = priceplaces->least; k <= priceplaces->most; ++k) {
                const double worked = printed(*h / *q, k);
                if (printed(*q * worked, totaldecimals) != total) continue;
                double costs = 0;
                for (const char* part : {"人工费", "材料费", "机械费"})
                    costs += printed(c.number(r, QString::fromUtf8(part)).value_or(0));
                const auto fee = num::numberOf(c.at(r, feecol));
                // The fees and tax are the price less its costs (as the query
                // worked them), now of the price printed.
                if (fee && std::abs(*fee - (*p - costs)) < 0.01) c.setat(r, feecol, budget::amount(worked - costs));
                c.setat(r, pricecol, budget::amount(worked));
                break;
            }
        }

    // Each item's costs make its total as printed; each heading's costs are
    // those of the items under it, as printed.
    const QList<int> parts = partcolumns(c);
    if (parts.isEmpty()) return;
    const LineParts layout = lineparts(ctx);
    for (int r = 1; r <= c.rows(); ++r)
        if (calc::isitemkind(c.at(r, kindcol)) && !c.at(r, kindcol).isEmpty()) apportionline(ctx, layout, r);
    db::Database* db = budget::projectdb(ctx);
    if (!db || idcol <= 0) return;
    QHash<qint64, std::pair<qint64, QString>> tree;  // id → parent, kind
    budget::eachrow(*db, QStringLiteral("SELECT id, dwxs, lb FROM tjb WHERE glid = ?"), {budget::unitvalue(ctx)},
                    [&](const QVariantList& v) {
                        tree.insert(v[0].toLongLong(), {v[1].toLongLong(), v[2].toString()});
                    });

    // A bill's 合价 is its 综合单价, rounded to the cent, times its quantity,
    // a few cents off what its items' totals make: a line under its items
    // holds the difference, so the lines printed make the bill's 合价.
    const auto totalof = [&](int r) { return printed(num::numberOf(c.at(r, totalcol)).value_or(0), totaldecimals); };
    // Where the sheet prints what a total holds beyond its costs, the
    // difference is part of it: the bill's price adds it as it adds its fees.
    const int feescol = c.headercolumn(QStringLiteral("取费合计"));
    const qsizetype feespart = parts.indexOf(feescol);
    QList<std::pair<qint64, double>> tails;  // each bill's difference
    for (int b = c.rows(); b >= 1; --b) {
        const auto bill = budget::idof(c.at(b, idcol));
        if (!bill || c.at(b, kindcol) != QStringLiteral("清单") || !num::numberOf(c.at(b, totalcol))) continue;
        int last = 0;
        double items = 0;
        for (int r = b + 1; r <= c.rows(); ++r) {
            const auto id = budget::idof(c.at(r, idcol));
            if (!id || tree.value(*id).first != *bill || !calc::isitemkind(c.at(r, kindcol))) continue;
            last = r;
            items += totalof(r);
        }
        const double tail = printed(totalof(b) - items, totaldecimals);
        if (last == 0 || tail == 0) continue;
        c.insert(last + 1);
        c.put(last + 1, QStringLiteral("名称"), kRoundingLine);
        c.put(last + 1, QStringLiteral("单位"), QStringLiteral("元"));
        c.put(last + 1, QStringLiteral("索引"), QString::number(*bill));  // under the bill, as its items
        c.setat(last + 1, totalcol, budget::amount(tail));
        if (feespart >= 0) {
            c.setat(last + 1, feescol, budget::amount(tail));
            tails.append({*bill, tail});
        }
    }
    QHash<qint64, int> headingrow;  // a heading's id → its line
    for (int r = 1; r <= c.rows(); ++r)
        if (const auto id = budget::idof(c.at(r, idcol)); id && !calc::isitemkind(c.at(r, kindcol)))
            headingrow.insert(*id, r);
    QHash<int, QList<double>> sums;  // a heading's line → its items' costs, column by column of `parts`
    for (int r = 1; r <= c.rows(); ++r) {
        const QString kind = c.at(r, kindcol);
        const auto id = budget::idof(c.at(r, idcol));
        if (!id || kind.isEmpty() || !calc::isitemkind(kind)) continue;
        // An item under another item is counted in that item's total.
        qint64 at = tree.value(*id).first;
        if (tree.contains(at) && calc::isitemkind(tree.value(at).second)) continue;
        QSet<qint64> seen;
        for (; tree.contains(at) && !seen.contains(at); at = tree.value(at).first) {
            seen.insert(at);
            const auto line = headingrow.constFind(at);
            if (line == headingrow.constEnd()) continue;
            QList<double>& s = sums[*line];
            s.resize(parts.size());
            for (qsizetype i = 0; i < parts.size(); ++i) s[i] += printed(num::val(c.at(r, parts[i])));
        }
    }
    // A bill's difference is in the bill's fees and those of the headings
    // above it.
    for (const auto& [bill, tail] : tails) {
        QSet<qint64> seen;
        for (qint64 at = bill; tree.contains(at) && !seen.contains(at); at = tree.value(at).first) {
            seen.insert(at);
            const auto line = headingrow.constFind(at);
            if (line == headingrow.constEnd()) continue;
            QList<double>& s = sums[*line];
            s.resize(parts.size());
            s[feespart] += tail;
        }
    }
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        for (qsizetype i = 0; i < parts.size(); ++i)
            c.setat(it.key(), parts[i], budget::amount(printed(it.value()[i])));
}

void budgetrowdressing(BuildContext& ctx) {
    Cells c(ctx);
    db::Database* db = budget::projectdb(ctx);
    const QVariant unit = budget::unitvalue(ctx);
    const bool haskind = c.has(QStringLiteral("类别"));
    const QString kinds = QStringLiteral("子目估价人工材料机械主材设备配合比费用注解清单内容");
    const QStringList separators{QStringLiteral(" "), QStringLiteral("、"), QStringLiteral(")"), QStringLiteral("）")};
    const bool keepsheet10 =
        ctx.regioncode == QStringLiteral("#") && ctx.query.contains(QStringLiteral("bg=10"));
    const bool analysis = ctx.title.contains(QStringLiteral("分析表"));
    int bill = 1, item = 1;
    // The positions every row uses, looked up once.
    const int kindcol = c.column(QStringLiteral("类别")), idcol = c.column(QStringLiteral("序号")),
              codecol = c.column(QStringLiteral("编码")), nofeecol = c.column(QStringLiteral("不取费"));

    for (int r = 1; r <= c.rows(); ++r) {
        const QString kind = c.at(r, kindcol);
        const QString number = c.at(r, idcol);
        if (!haskind || !kindlisted(kind, kinds)) {
            // A division: its number prefix in 序号, no amounts, no code.
            const QString name = c.text(r, QStringLiteral("名称"));
            bool found = false;
            for (const QString& s : separators) found = found || name.contains(s);
            const NumberPrefix p = splitnumberprefix(name, separators);
            if (found && (p.prefix.contains(QLatin1Char('.')) || p.prefix.size() <= 2)) {
                c.put(r, QStringLiteral("序号"), p.prefix);
                c.put(r, QStringLiteral("名称"), p.name);
            } else {
                c.clear(r, QStringLiteral("序号"));
            }
            const auto qty = c.number(r, QStringLiteral("工程量"));
            if ((!qty || *qty <= 1) && !keepsheet10) {
                c.clear(r, QStringLiteral("工程量"));
                c.clear(r, QStringLiteral("单价"));
            }
            for (const QString& cost : costpositionnames()) c.clear(r, cost);
            if (analysis)
                for (int col = 8; col <= c.columns(); ++col)
                    if (c.at(0, col).contains(QStringLiteral("单价"))) c.setat(r, col, QString());
            c.clear(r, QStringLiteral("编码"));
        } else {
            if (ctx.options[44] == 0 && !kind.isEmpty() && QStringLiteral("主材设备").contains(kind) &&
                c.at(r, codecol) != QStringLiteral("甲供材"))
                c.putat(r, codecol, QString());
            if (haskind && num::isNumeric(number)) {
                c.putat(r, idcol, QString());
                if (ctx.options[19] == 0 && kindlisted(kind, QStringLiteral("子目估价"))) {
                    c.putat(r, idcol,
                            bill == 1 ? QString::number(item)
                                      : QString::number(bill - 1) + QLatin1Char('.') + QString::number(item));
                    ++item;
                }
            }
        }

        if (ctx.options[17] != 0 && kind == QStringLiteral("单项")) item = 1;
        if (nofeecol > 0 && kind == QStringLiteral("估价") && c.at(r, nofeecol) == QStringLiteral("0"))
            c.put(r, QStringLiteral("名称"), c.text(r, QStringLiteral("名称")) + QStringLiteral("【取费】"));
        if (kind == QStringLiteral("内容")) {
            c.clear(r, QStringLiteral("工程量"));
            c.clear(r, QStringLiteral("单价"));
        }
        if (kind == QStringLiteral("清单")) {
            const int running = bill;
            c.put(r, QStringLiteral("序号"), QString::number(bill));
            ++bill;
            item = 1;
            if (c.has(QStringLiteral("清单编码")) && db) {
                // The bill's own number when the row's id names a bill of
                // this unit; else the running number stands for it.
                QVariant id1 = running;
                if (const auto id = budget::idof(number)) {
                    const auto own = budget::firstrow(
                        *db, QStringLiteral("SELECT id1 FROM tjb WHERE id = ? AND lb = '清单' AND glid = ?"), {*id, unit});
                    if (own && !own->at(0).isNull()) id1 = own->at(0);
                }
                QStringList names, codes;
                budget::eachrow(*db,
                                QStringLiteral("SELECT deh, mc FROM tjb WHERE id1 = ? AND lb = '子目' AND glid = ? "
                                               "ORDER BY syid"),
                                {id1, unit}, [&](const QVariantList& v) {
                                    const QString mc = v[1].toString();
                                    if (mc.isEmpty()) return;
                                    names << QStringLiteral("%1.%2").arg(names.size() + 1).arg(mc);
                                    codes << QStringLiteral("[%1] %2").arg(v[0].toString(), mc);
                                });
                const QString crlf = QStringLiteral("\r\n");
                c.put(r, QStringLiteral("清单编码"), c.text(r, QStringLiteral("清单编码")) + crlf + names.join(crlf));
                c.put(r, QStringLiteral("清单定额号"), c.text(r, QStringLiteral("清单定额号")) + crlf + codes.join(crlf));
            }
        }
    }

    // The measures list holds the sheet's bills and the items standing under
    // no bill side by side, each priced on its own: they take one run of
    // numbers (numbered as above, an item after a bill would read as one of
    // its items, and a bill would take a number an item has).
    if (ctx.title.contains(QStringLiteral("措施项目清单与计价表")) && haskind) {
        int line = 0;
        for (int r = 1; r <= c.rows(); ++r)
            if (kindlisted(c.at(r, kindcol), QStringLiteral("子目估价清单"))) c.putat(r, idcol, QString::number(++line));
    }
}

}  // namespace gj::reports
