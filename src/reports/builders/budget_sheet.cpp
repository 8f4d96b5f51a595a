// The budget sheet builders: fee-program lines under each division (option
// 27) and the printed form of the budget rows.
#include <QSet>
#include <array>
#include <cmath>
#include <functional>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "calc/rollup.h"
#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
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
    QString code, name, rate, formula, variable, layer;

    // The row that works out the total (variable hj) carries the division's
    // sums; the rows after it (unit price, adjustments) are no part of them.
    bool total() const { return variable.trimmed().compare(QStringLiteral("hj"), Qt::CaseInsensitive) == 0; }
    // A unit price (variable dj) summed over a division's items is no amount.
    bool unitprice() const { return variable.trimmed().compare(QStringLiteral("dj"), Qt::CaseInsensitive) == 0; }
    // The fee program names a rate for it: the line prints it in %.
    bool rated() const { return !rate.isEmpty(); }
};

QList<FeeRow> feerows(db::Database& db, const BuildContext& ctx, const QString& program) {
    QList<FeeRow> rows;
    budget::eachrow(db,
                    QStringLiteral("SELECT row, mc1, mc, fl1, gs, dh, LayerID FROM zjb WHERE fy = ? AND mc1 IS NOT NULL "
                                   "AND glid = ? ORDER BY row"),
                    {program, budget::unitvalue(ctx)}, [&](const QVariantList& v) {
                        rows.append({int(budget::storednumber(v[0]).value_or(0)), v[1].toString(), v[2].toString(),
                                     v[3].toString(), v[4].toString(), v[5].toString(), v[6].toString().trimmed()});
                    });
    return rows;
}

// The costs per unit a sheet row holds that a fee line may be (rgf … zcf
// the parts of its unit price, glf and lr the fees beside it): the same
// figures the fee summary sums, each per unit times the quantity.
const QStringList& costfields() {
    static const QStringList fields{QStringLiteral("rgf"), QStringLiteral("clf"), QStringLiteral("jxf"),
                                    QStringLiteral("zcf"), QStringLiteral("glf"), QStringLiteral("lr")};
    return fields;
}

// The cost of the sheet a fee line is: its code names it, or, without a
// rate, its formula is that cost times the quantity; empty when none.
QString costfield(const FeeRow& fee) {
    const QString code = fee.variable.trimmed().toLower();
    if (costfields().contains(code)) return code;
    if (fee.rated()) return {};
    QString formula = fee.formula.toLower();
    formula.remove(QLatin1Char(' '));
    for (const QString& field : costfields())
        if (formula == field + QStringLiteral("*gcl")) return field;
    return {};
}

// What the builder reads of a division row: its fee values F1 … F40 by
// fee-row number (index 0 unused) and its costs (costfields) times its
// quantity.
using FeeValues = std::array<QVariant, budget::kFeeValueFields + 1>;
struct DivisionValues {
    FeeValues fees;
    QHash<QString, double> costs;
};
std::optional<DivisionValues> divisionvalues(db::Database& db, const BuildContext& ctx, qint64 id) {
    const auto row = budget::firstrow(
        db,
        QStringLiteral("SELECT %1, coalesce(gcl, 0), %2 FROM tjb WHERE id = ? AND glid = ?")
            .arg(budget::feevaluefields(), costfields().join(QStringLiteral(", "))),
        {id, budget::unitvalue(ctx)});
    if (!row) return std::nullopt;
    DivisionValues values;
    for (int i = 0; i < budget::kFeeValueFields && i < row->size(); ++i) values.fees[size_t(i + 1)] = row->at(i);
    const double gcl = budget::storednumber(row->value(budget::kFeeValueFields)).value_or(0);
    for (qsizetype i = 0; i < costfields().size(); ++i)
        values.costs.insert(costfields()[i],
                            budget::storednumber(row->value(budget::kFeeValueFields + 1 + int(i))).value_or(0) * gcl);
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

// An item line's parts rounded to make its total as printed. With `shown`
// (one per layout.partcols), the parts as the line then prints them
// (nullopt for an empty cell); the total as printed, nullopt when the line
// has none.
std::optional<double> apportionline(BuildContext& ctx, const LineParts& layout, int row,
                                    std::vector<std::optional<double>>* shown = nullptr) {
    Cells c(ctx);
    const auto whole = num::numberOf(c.at(row, layout.totalcol));
    if (shown) shown->assign(size_t(layout.partcols.size()), std::nullopt);
    if (layout.partcols.isEmpty()) return whole ? std::optional<double>(printed(*whole, layout.decimals)) : std::nullopt;
    QList<int> columns, at;
    QList<double> parts;
    columns.reserve(layout.partcols.size());
    parts.reserve(layout.partcols.size());
    for (qsizetype k = 0; k < layout.partcols.size(); ++k) {
        const auto v = num::numberOf(c.at(row, layout.partcols[k]));
        if (!v) continue;
        columns << layout.partcols[k];
        at << int(k);
        parts << *v;
        if (shown) (*shown)[size_t(k)] = printed(*v);
    }
    if (!whole) return std::nullopt;
    if (columns.isEmpty()) return printed(*whole, layout.decimals);
    const QList<double> shares = itemcosts(parts, printed(*whole, layout.decimals), layout.decimals);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        c.setat(row, columns[i], budget::amount(shares[i]));
        if (shown) (*shown)[size_t(at[i])] = printed(shares[i]);
    }
    return printed(*whole, layout.decimals);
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
    // The program that prices a row: its own, else (none, or the no-fee
    // program 0) the sheet's.
    const auto pricedby = [&standard](const QString& fy) {
        const QString f = fy.trimmed();
        return f.isEmpty() || f == QLatin1String("0") ? standard : f;
    };

    // The positions every row uses, looked up once.
    const int kindcol = c.column(QStringLiteral("类别")), idcol = c.column(QStringLiteral("序号")),
              indexcol = c.column(QStringLiteral("索引")), qtycol = c.column(QStringLiteral("工程量")),
              pricecol = c.column(QStringLiteral("单价")), totalcol = c.column(QStringLiteral("合价")),
              codecol = c.column(QStringLiteral("编码")), materialcol = c.column(QStringLiteral("主材费")),
              materialtotalcol = c.column(QStringLiteral("主材合计")), equipmentcol = c.column(QStringLiteral("设备费")),
              equipmenttotalcol = c.column(QStringLiteral("设备购置费"));

    // A report that prints the equipment beside the works' money (a power
    // budget's 设备费: its price per unit and its amount, transport in it,
    // the works' 合价 holding none of it) keeps its equipment lines as the
    // sheet gives them.
    const bool equipmentbeside = !hasE && equipmenttotalcol > 0 && placesat(ctx, equipmenttotalcol).has_value();

    // First pass: equipment and main-material amounts of the item rows.
    for (int r = 1; r <= c.rows(); ++r) {
        const QString kind = c.at(r, kindcol);
        const auto id = budget::idof(c.at(r, idcol));
        if (!id) continue;
        if (kind == QStringLiteral("设备")) {
            const budget::UnitRow* v = storedrow(*id);
            if (!v || equipmentbeside) continue;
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
            // A report that works out the main material an item's total
            // holds (none where its fee program leaves it out) keeps its
            // figure.
            if (!num::numberOf(c.at(r, materialtotalcol))) c.putat(r, materialtotalcol, total);
            if (kind == QStringLiteral("主材") && !hasM) c.putat(r, totalcol, total);
        }
    }

    // The columns a division closes with and the grand total carries: the
    // six amounts, and the parts of the total the sheet prints by their
    // query's names. The parts a heading prints are its items' (their
    // sums, as printed); its total and its equipment bought are its own.
    std::vector<int> sumcols;
    for (const QString& name : kSumColumns) sumcols.push_back(c.column(name));
    for (const char* name : kTotalParts)
        if (const int col = c.headercolumn(QString::fromUtf8(name)); col > 0) sumcols.push_back(col);
    const size_t ncols = sumcols.size();
    constexpr size_t materialsum = 4;  // 主材合计 in sumcols
    const QList<int> partcols = partcolumns(c);
    std::vector<bool> itemmade(ncols);
    for (size_t i = 0; i < ncols; ++i) itemmade[i] = sumcols[i] > 0 && partcols.contains(sumcols[i]);
    const int feescol = c.headercolumn(QStringLiteral("取费合计"));
    size_t feesindex = ncols;  // 取费合计 in sumcols
    for (size_t i = 0; i < ncols; ++i)
        if (feescol > 0 && sumcols[i] == feescol) feesindex = i;

    // Second pass, bottom up. The item rows are priced as the sheet prices
    // them (the total less its main material where the report shows that
    // apart, outside the total, and prices are not composite), each item's
    // costs making its total as printed. What each heading prints is summed
    // from them: the parts of the items within it (an item under another
    // item is in that one's total), and apart the equipment a program of
    // its own prices straight under a heading of the works (its division's
    // fee program totals its items without it); each heading is done when
    // the pass reaches it, all its rows standing below it. Under each
    // division its lines are inserted (a blank row, the transport lines,
    // 小计, a blank row, the fee lines); their figures are written once
    // every division has its lines, when the fee lines of the divisions
    // side by side are made to add up to the estimate's figures.
    // (A report that prints what a total holds beyond its costs, 取费合计,
    // prints its main material as one of the parts of the total: an item
    // keeps its whole total there.)
    const bool lessmaterial = !(ctx.compositeprices || !hasM) && feescol <= 0;
    const LineParts itemparts = lineparts(ctx);
    // Each summed column's place among the item's parts (-1: none).
    std::vector<int> partindex(ncols, -1);
    for (size_t i = 0; i < ncols; ++i)
        if (itemmade[i]) partindex[i] = int(itemparts.partcols.indexOf(sumcols[i]));
    std::vector<std::optional<double>> partsshown;
    const auto printedat = [&](int r, size_t i) {
        return sumcols[i] > 0 ? printed(num::val(c.at(r, sumcols[i])), i == 0 ? itemparts.decimals : 2) : 0.0;
    };
    struct Made {
        std::vector<double> items, apart;
        double totals = 0;  // its own items' totals (a bill's), as printed
        int count = 0;      // the items within it
        void take(const Made& m) {
            for (size_t i = 0; i < items.size(); ++i) {
                items[i] += m.items[i];
                apart[i] += m.apart[i];
            }
            count += m.count;
        }
    };
    // By a heading's id: the items right under it, and all within it.
    // (References into the maps stay good while they grow.)
    std::unordered_map<qint64, Made> own, made;
    const auto sumsof = [&](std::unordered_map<qint64, Made>& map, qint64 id) -> Made& {
        Made& m = map[id];
        if (m.items.empty()) m.items.assign(ncols, 0.0), m.apart.assign(ncols, 0.0);
        return m;
    };
    // What a heading's line prints, column by column of sumcols.
    const auto headingvalues = [&](int r, qint64 id) {
        std::vector<double> out(ncols);
        const auto m = made.find(id);
        for (size_t i = 0; i < ncols; ++i) out[i] = m != made.end() && itemmade[i] ? m->second.items[i] : printedat(r, i);
        return out;
    };

    struct Block {
        qint64 division = 0;  // 0: a heading without a row id
        // Rows, counted from the buffer's last row: rows inserted above keep
        // them.
        int heading = 0, sub = 0;
        QList<FeeRow> program;  // every coded row of its fee program
        std::vector<std::pair<int, int>> shown;  // the fee lines printed: row, index into program
        std::optional<DivisionValues> values;
    };
    std::vector<Block> blocks;  // bottom up: the page's last division first
    QHash<QString, QList<FeeRow>> programs;
    const auto programrows = [&](const QString& fy) -> const QList<FeeRow>& {
        auto it = programs.find(fy);
        if (it == programs.end()) it = programs.insert(fy, feerows(*db, ctx, fy));
        return *it;
    };
    std::vector<double> values(ncols);
    std::vector<int> roots;  // the rows of the sheet's top, counted from the buffer's last row
    qint64 lastparent = -1;
    const budget::UnitRow* parent = nullptr;
    Made* under = nullptr;
    QString handled;  // the division handled last (its 索引)
    bool indexed = false;  // a row below has an 索引
    int root = 0;  // a top row seen, once its own lines are in
    for (int r = c.rows(); r >= 1; --r) {
        if (root > 0) roots.push_back(c.rows() - root), root = 0;
        QString g = c.at(r, indexcol);
        const QString kind = c.at(r, kindcol);
        const auto id = budget::idof(c.at(r, idcol));
        const budget::UnitRow* v = id ? storedrow(*id) : nullptr;
        if (kindlisted(kind, kItemKinds)) {
            if (!g.isEmpty()) indexed = true;
            if (!v) continue;
            if (!(equipmentbeside && v->kind == budget::UnitRow::Kind::Equipment)) {
                c.putat(r, pricecol, v->dj);
                c.putat(r, totalcol, lessmaterial ? v->hjlessmaterial : v->hj);
            }
            const std::optional<double> total = apportionline(ctx, itemparts, r, &partsshown);
            // (An item of the unit's top: the grand total takes it as it is.)
            if (!stored.contains(v->parent)) roots.push_back(c.rows() - r);
            if (v->parent != lastparent) {
                lastparent = v->parent;
                parent = storedrow(v->parent);
                under = parent && !parent->item() ? &sumsof(own, v->parent) : nullptr;
            }
            if (!v->item() || !under) continue;
            for (size_t i = 0; i < ncols; ++i)
                values[i] = i == 0 ? total.value_or(0)
                                   : partindex[i] >= 0 ? partsshown[size_t(partindex[i])].value_or(0) : printedat(r, i);
            const bool apart = v->kind == budget::UnitRow::Kind::Equipment &&
                               parent->kind != budget::UnitRow::Kind::Bill && pricedby(v->fy) != pricedby(parent->fy);
            for (size_t i = 0; i < ncols; ++i) {
                if (itemmade[i]) under->items[i] += values[i];
                if (apart && (i == 0 || itemmade[i])) under->apart[i] += values[i];
            }
            under->totals += values[0];
            ++under->count;
            continue;
        }
        if (v && !v->item()) {
            // A heading: what is within it is done. A bill's 合价 is its
            // 综合单价, rounded, times its quantity, a few cents off its
            // items' totals: the difference is part of the fees of the bill
            // and of the headings above it, as the line of it the sheet
            // prints under the bill's items.
            if (const auto o = own.find(*id); o != own.end()) {
                if (feesindex < ncols && v->kind == budget::UnitRow::Kind::Bill && v->hj.isValid() && !v->hj.isNull())
                    o->second.items[feesindex] += printed(
                        printed(budget::storednumber(v->hj).value_or(0), itemparts.decimals) - o->second.totals,
                        itemparts.decimals);
                sumsof(made, *id).take(o->second);
            }
            if (const auto m = made.find(*id); m != made.end()) {
                const Made& within = m->second;
                // It prints its items' parts (as the sheet's other builders
                // leave it), so its 小计 is the line itself.
                for (size_t i = 0; i < ncols; ++i)
                    if (itemmade[i]) c.putat(r, sumcols[i], within.items[i]);
                if (const budget::UnitRow* p = storedrow(v->parent); p && !p->item())
                    sumsof(made, v->parent).take(within);
            }
            if (!stored.contains(v->parent)) root = r;
        }
        // A sheet whose items stand under its top row without divisions
        // gets the fee lines of that row: a budget sheet with fees prints
        // the fees of its items whatever their headings.
        if (g.isEmpty() && handled.isEmpty() && kind == QStringLiteral("工程") && indexed) g = c.at(r, idcol);
        if (g.isEmpty()) continue;
        indexed = true;
        if (g == handled) continue;
        handled = g;
        const auto division = budget::idof(g);
        const budget::UnitRow* stated = division ? storedrow(*division) : nullptr;
        const QList<FeeRow>& rows = programrows(stated && !stated->fy.isEmpty() ? stated->fy : standard);
        if (rows.isEmpty()) continue;

        // The transport lines of its equipment, by kind.
        struct Transport {
            const char* text;
            double a, b;
        };
        std::vector<Transport> transports;
        for (const TransportKind& t : kTransportKinds) {
            if (!division) break;
            const auto sums = budget::firstrow(
                *db,
                QStringLiteral("SELECT sum(sbyf * gcl), sum(sbdj * gcl) FROM tjb WHERE dwxs = ? AND fy = ? "
                               "AND lb = '设备' AND glid = ?"),
                {*division, QString::fromUtf8(t.kind), unit});
            if (!sums || sums->at(0).isNull()) continue;
            transports.push_back({t.text, budget::storednumber(sums->at(0)).value_or(0),
                                  budget::storednumber(sums->at(1)).value_or(0)});
        }
        Block block;
        block.division = division.value_or(0);
        block.program = rows;
        block.values = division ? divisionvalues(*db, ctx, *division) : std::nullopt;
        // Shown: every coded row of the program (with option 28, those
        // whose amount for the division is neither empty nor 0); none
        // where the division row is not found.
        std::vector<int> shown;
        for (qsizetype k = 0; k < rows.size() && block.values; ++k) {
            const FeeRow& fee = rows[k];
            if (fee.code.isEmpty()) continue;
            if (ctx.options[28] != 0 &&
                (fee.unitprice() || budget::storednumber(feevalue(block.values->fees, fee.row)).value_or(0) == 0))
                continue;
            shown.push_back(int(k));
        }
        const int X = r;
        c.insert(X + 1, int(transports.size() + shown.size()) + 3);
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
        const int sub = X + n + 1;
        c.put(sub, QStringLiteral("名称"), QStringLiteral("小计："));
        int j = X + n + 2;
        for (const int k : shown) {
            const FeeRow& fee = rows[k];
            const int line = ++j;
            if (ctx.options[30] != 0) c.put(line, QStringLiteral("编码"), fee.code);
            c.put(line, QStringLiteral("名称"), fee.name);
            if (fee.rated()) {
                c.put(line, QStringLiteral("工程量"), fee.rate);
                c.put(line, QStringLiteral("单位"), QStringLiteral("%"));
            } else {
                c.put(line, QStringLiteral("单位"), QStringLiteral("元"));
            }
            block.shown.push_back({c.rows() - line, k});
        }
        block.heading = c.rows() - X;
        block.sub = c.rows() - sub;
        blocks.push_back(std::move(block));
    }
    if (root > 0) roots.push_back(c.rows() - root);
    for (Block& b : blocks) {
        b.heading = c.rows() - b.heading;
        b.sub = c.rows() - b.sub;
        for (auto& line : b.shown) line.first = c.rows() - line.first;
    }

    // Each division's 小计 is its heading as printed (its transport lines
    // show what of its equipment's price is transport: they are within
    // it); what its fee program's total leaves out is apart.
    QSet<qint64> divisions;
    for (const Block& b : blocks) divisions.insert(b.division);
    // The headings from `from` up (`from` first), while they are headings
    // of the unit (a file whose rows stand in a ring is read no further).
    const auto eachheading = [&](qint64 from, auto&& f) {
        int depth = 0;
        for (qint64 at = from; at != 0 && depth < 64; ++depth) {
            const budget::UnitRow* h = storedrow(at);
            if (!h || h->item()) return;
            f(at);
            at = h->parent;
        }
    };
    struct Figures {
        std::vector<double> sub, apart;
        std::vector<std::optional<double>> exact;  // per program row: the line's amount, unrounded
        std::vector<bool> own;  // per program row: the line is a figure of the page (a column's)
        bool outermost = true;  // within no other division printed
    };
    std::vector<Figures> figures(blocks.size());
    for (size_t k = 0; k < blocks.size(); ++k) {
        const Block& b = blocks[k];
        Figures& f = figures[k];
        f.sub = headingvalues(b.heading, b.division);
        const auto m = made.find(b.division);
        f.apart = m != made.end() ? m->second.apart : std::vector<double>(ncols, 0.0);
        if (const budget::UnitRow* v = storedrow(b.division))
            eachheading(v->parent, [&](qint64 at) { f.outermost = f.outermost && !divisions.contains(at); });
    }

    // The amounts of the fee lines. A line of a cost the page prints in a
    // column of its own (人工费 …) is that column's figure of the 小计 (what
    // the total leaves out taken off); a line of a cost the sheet holds per
    // unit (企业管理费 as glf, 利润 as lr) is that cost of the division,
    // which is what the fee summary sums; any other line is the division's
    // fee value. The total line is the 小计 less what the total leaves out;
    // a line that sums other lines is the sum of them as printed.
    QHash<QString, int> titled;  // a part column's title → its index in sumcols
    for (const ColumnDef& col : ctx.report.definition().detail.columns)
        if (col.visible)
            for (size_t i = 0; i < ncols; ++i)
                if (itemmade[i] && c.at(0, sumcols[i]) == col.field && !titled.contains(col.title.trimmed()))
                    titled.insert(col.title.trimmed(), int(i));
    const auto sums = [](const FeeRow& by, const FeeRow& line) {
        return by.row != line.row && feerowsums(by.formula, by.rated(), by.layer, line.row, line.layer);
    };
    for (size_t k = 0; k < blocks.size(); ++k) {
        const Block& b = blocks[k];
        Figures& f = figures[k];
        const qsizetype lines = b.program.size();
        f.exact.assign(size_t(lines), std::nullopt);
        f.own.assign(size_t(lines), false);
        if (!b.values) continue;
        const auto m = made.find(b.division);
        const int count = m != made.end() ? m->second.count : 0;
        for (qsizetype l = 0; l < lines; ++l) {
            const FeeRow& fee = b.program[l];
            const auto value = budget::storednumber(feevalue(b.values->fees, fee.row));
            if (fee.unitprice()) continue;
            if (fee.total()) {
                f.exact[size_t(l)] = f.sub[0] - f.apart[0];
                f.own[size_t(l)] = true;
                continue;
            }
            // (The fee value is the same cost summed unrounded: within the
            // rounding of the items' figures of it.)
            const auto col = titled.constFind(fee.name.trimmed());
            if (!fee.rated() && col != titled.constEnd() && value) {
                const double printedcost = f.sub[size_t(*col)] - f.apart[size_t(*col)];
                if (std::abs(*value - printedcost) <= 0.01 + 0.005 * count) {
                    f.exact[size_t(l)] = printedcost;
                    f.own[size_t(l)] = true;
                    continue;
                }
            }
            if (const QString field = costfield(fee); !field.isEmpty())
                f.exact[size_t(l)] = b.values->costs.value(field);
            else
                f.exact[size_t(l)] = value;
        }
    }

    // The fee lines of the divisions side by side add up to the estimate's
    // own figures where their amounts make them but for rounding, each
    // division its own figure to the cent but for the units of the last
    // place the rounding leaves over, which go where their rounding took
    // most (as the fee budget shares them out among its divisions, so one
    // division's fee prints one figure on both): a line of a cost the sheet
    // holds per unit (企业管理费 as
    // glf, 利润 as lr) to the unit's sum of that cost over the sheet, the
    // figure the fee summary takes (glf of sheet 1, jglf of the measures
    // sheet), any other line to the fee summary's line of its name.
    struct Shared {
        std::function<bool(const FeeRow&)> is;
        double figure;
    };
    std::vector<Shared> shared;
    const QString prefix = standard == QLatin1String("1")    ? QString()
                           : standard == QLatin1String("10") ? QStringLiteral("j")
                                                             : QStringLiteral("-");
    if (prefix != QLatin1String("-"))
        budget::eachrow(*db, QStringLiteral("SELECT bl, je FROM xtbl WHERE glid = ? ORDER BY rowid"), {unit},
                        [&](const QVariantList& v) {
                            const QString name = v[0].toString().trimmed();
                            const auto je = budget::storednumber(v[1]);
                            if (!je || !name.startsWith(prefix)) return;
                            const QString field = name.mid(prefix.size());
                            if (!costfields().contains(field)) return;
                            shared.push_back({[field](const FeeRow& fee) { return costfield(fee) == field; }, *je});
                        });
    QSet<QString> named;
    budget::eachrow(*db, QStringLiteral("SELECT mc, je FROM hzb WHERE glid = ? ORDER BY syid, row, id"), {unit},
                    [&](const QVariantList& v) {
                        const QString name = v[0].toString().trimmed();
                        const auto je = budget::storednumber(v[1]);
                        if (name.isEmpty() || !je || named.contains(name)) return;
                        named.insert(name);
                        shared.push_back({[name](const FeeRow& fee) {
                                              return costfield(fee).isEmpty() && fee.name.trimmed() == name;
                                          },
                                          *je});
                    });
    std::vector<std::vector<std::optional<double>>> amounts(blocks.size());
    for (size_t k = 0; k < blocks.size(); ++k) {
        amounts[k].assign(figures[k].exact.size(), std::nullopt);
        for (size_t l = 0; l < figures[k].exact.size(); ++l)
            if (figures[k].exact[l]) amounts[k][l] = printed(*figures[k].exact[l]);
    }
    // The one line of a block's program that `is` (a line no other line of
    // its program sums, with an amount of its own): its index, -1 when none
    // or more than one is.
    const auto leaf = [&](size_t k, const std::function<bool(const FeeRow&)>& is) {
        const QList<FeeRow>& program = blocks[k].program;
        int found = -1;
        for (qsizetype l = 0; l < program.size(); ++l) {
            if (!is(program[l])) continue;
            if (found >= 0) return -1;
            found = int(l);
        }
        if (found < 0 || figures[k].own[size_t(found)] || !figures[k].exact[size_t(found)]) return -1;
        for (const FeeRow& by : program)
            if (sums(by, program[found])) return -1;
        return found;
    };
    for (const Shared& line : shared) {
        std::vector<std::pair<size_t, int>> lines;  // block, line
        double exact = 0;
        bool complete = true;
        for (size_t k = 0; k < blocks.size() && complete; ++k) {
            if (!figures[k].outermost) continue;
            const int l = leaf(k, line.is);
            complete = l >= 0;
            if (!complete) continue;
            lines.push_back({k, l});
            exact += *figures[k].exact[size_t(l)];
        }
        if (!complete || lines.empty() || std::abs(line.figure - exact) >= 0.01) continue;
        QList<double> parts;
        for (const auto& [k, l] : lines) parts << *figures[k].exact[size_t(l)];
        const QList<double> shares = apportion(parts, printed(line.figure));
        for (size_t i = 0; i < lines.size(); ++i) amounts[lines[i].first][size_t(lines[i].second)] = shares[qsizetype(i)];
    }
    // The lines that sum other lines, from the lines they sum.
    for (size_t k = 0; k < blocks.size(); ++k) {
        const QList<FeeRow>& program = blocks[k].program;
        std::vector<int> state(size_t(program.size()), 0);  // 0 to do, 1 doing, 2 done
        std::function<void(qsizetype)> work = [&](qsizetype l) {
            if (state[size_t(l)] != 0) return;
            state[size_t(l)] = 1;
            const FeeRow& by = program[l];
            if (!by.total() && !by.unitprice() && !figures[k].own[size_t(l)]) {
                std::optional<double> sum;
                for (qsizetype m = 0; m < program.size(); ++m) {
                    if (!sums(by, program[m])) continue;
                    work(m);
                    if (amounts[k][size_t(m)]) sum = sum.value_or(0) + *amounts[k][size_t(m)];
                }
                if (sum) amounts[k][size_t(l)] = printed(*sum);
            }
            state[size_t(l)] = 2;
        };
        for (qsizetype l = 0; l < program.size(); ++l) work(l);
    }

    // The figures written: the 小计, the fee lines (a rate's line its base,
    // 100 × its amount over its rate, in whole yuan), and the division's
    // total fee line (else its last fee line) its totals.
    for (size_t k = 0; k < blocks.size(); ++k) {
        const Block& b = blocks[k];
        const Figures& f = figures[k];
        for (size_t i = 0; i < ncols; ++i)
            if (sumcols[i] > 0) c.putat(b.sub, sumcols[i], f.sub[i]);
        double moved = 0;  // main-material amount moved out of a fee line
        int last = 0;
        bool totalshown = false;
        for (const auto& [line, l] : b.shown) {
            const FeeRow& fee = b.program[l];
            if (!totalshown) last = line;
            if (fee.total()) totalshown = true;
            const std::optional<double> a = amounts[k][size_t(l)];
            if (!a) continue;
            const double rate = num::val(fee.rate);
            if (rate != 0) c.put(line, QStringLiteral("单价"), num::roundHalfEven(100 * *a / rate, 0));
            c.put(line, QStringLiteral("合价"), *a);
            if (fee.formula.toLower() == QStringLiteral("-dejgc*gcl") && hasM) {
                c.put(line, QStringLiteral("主材合计"), *a);
                moved += *a;
                c.clear(line, QStringLiteral("合价"));
            }
        }
        if (last <= 0) continue;
        for (size_t i = 1; i < ncols; ++i) {
            if (sumcols[i] <= 0) continue;
            c.putat(last, sumcols[i], f.sub[i] - f.apart[i] + (i == materialsum ? moved : 0.0));
        }
    }

    // The grand total is the sheet's top row (its rows without a parent:
    // every row of the sheet is within it) as printed.
    if (ctx.reportitemid == 0) {
        std::vector<double> grand(ncols, 0.0);
        for (const int root : roots) {
            const int r = c.rows() - root;
            const auto id = budget::idof(c.at(r, idcol));
            const budget::UnitRow* v = id ? storedrow(*id) : nullptr;
            if (!v) continue;
            const std::vector<double> line = headingvalues(r, *id);  // (an item's: its own)
            for (size_t i = 0; i < ncols; ++i) grand[i] += line[i];
        }
        c.append();
        const int row = c.append();
        c.put(row, QStringLiteral("名称"), QStringLiteral("总计："));
        for (size_t i = 0; i < ncols; ++i)
            if (sumcols[i] > 0) c.putat(row, sumcols[i], grand[i]);
    }
}

void apportionbudgetline(BuildContext& ctx, int row) { apportionline(ctx, lineparts(ctx), row); }

void budgetlinefigures(BuildContext& ctx) {
    Cells c(ctx);
    const int kindcol = c.column(QStringLiteral("类别")), idcol = c.column(QStringLiteral("序号")),
              pricecol = c.column(QStringLiteral("单价")), totalcol = c.column(QStringLiteral("合价")),
              feecol = c.headercolumn(QStringLiteral("取费"));
    if (kindcol <= 0 || totalcol <= 0) return;
    const auto totalplaces = placesat(ctx, totalcol);
    const int totaldecimals = totalplaces ? totalplaces->most : 2;

    // An item's unit price prints as the sheet shows it, to the sheet's
    // places (a price an import or a fee program stores to more places is
    // the sheet's figure rounded), where the report's column would print
    // more; the fees and tax beside it (a power budget's 取费) are what the
    // price printed holds beyond the costs printed.
    const auto priceplaces = placesat(ctx, pricecol);
    const int sheetplaces = num::patternDecimals(ctx.session.pricefmt);
    if (priceplaces && sheetplaces >= 0 && priceplaces->most > sheetplaces)
        for (int r = 1; r <= c.rows(); ++r) {
            if (!calc::isitemkind(c.at(r, kindcol)) || c.at(r, kindcol).isEmpty()) continue;
            const auto p = num::numberOf(c.at(r, pricecol));
            if (!p) continue;
            const double shown = printed(*p, qMax(sheetplaces, priceplaces->least));
            if (shown == *p) continue;
            double costs = 0;
            for (const char* part : {"人工费", "材料费", "机械费"})
                costs += printed(c.number(r, QString::fromUtf8(part)).value_or(0));
            const auto fee = num::numberOf(c.at(r, feecol));
            // The fees and tax are the price less its costs (as the query
            // worked them), now of the price printed.
            if (fee && std::abs(*fee - (*p - costs)) < 0.01) c.setat(r, feecol, budget::amount(shown - costs));
            c.setat(r, pricecol, budget::amount(shown));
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
