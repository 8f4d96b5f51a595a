// The resource summary builders: the "other material" lines of per-bill
// tables, then the class grouping the title asks for, with the run's cost
// names and the rows sorted by bill and class.
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "platform/grid/grid_data.h"
#include "platform/grid/grid_sort.h"
#include "platform/numbers/numbers.h"
#include "reports/builders/budget_builders.h"
#include "reports/builders/budget_support.h"
#include "reports/builders/builder_helpers.h"
#include "reports/builders/printed_figures.h"

namespace gj::reports {

using budget::Cells;

void othermaterialtotals(BuildContext& ctx) {
    db::Database* db = budget::projectdb(ctx);
    if (!db) return;
    Cells c(ctx);
    // The amount's neighbour takes it too, unless another position names it
    // (a bill analysis's group: a line written there would leave its bill).
    const int after = amountneighbour(ctx);
    // Per unit of the bill (a quota row's xs holds its bill's quantity),
    // except in an analysis of whole bills, whose lines are the bill's.
    const QString per = ctx.title.contains(QStringLiteral("合价分析表")) ? QString() : QStringLiteral(" / tjb.xs");
    const QString sql = QStringLiteral("SELECT sum(hlb.dedj * hlb.xs * hlb.shl * tjb.gcl%1), "
                                       "sum(hlb.scdj * hlb.xs * hlb.shl * tjb.gcl%1) "
                                       "FROM hlb INNER JOIN tjb ON tjb.id = hlb.id WHERE tjb.id1 = ? AND hlb.cjid = ? "
                                       "AND tjb.glid = ?")
                            .arg(per);
    for (int r = 1; r <= c.rows(); ++r) {
        const QString name = c.text(r, QStringLiteral("名称"));
        if (name != QStringLiteral("其他材料") && name != QStringLiteral("其他船机")) continue;
        const auto bill = budget::idof(c.text(r, QStringLiteral("索引")));
        if (!bill) continue;
        // The bill's rows of this unit only: bill numbers restart in each unit.
        const auto sums = budget::firstrow(*db, sql, {*bill, c.text(r, QStringLiteral("编码")), budget::unitvalue(ctx)});
        if (!sums || sums->at(0).isNull()) continue;
        c.put(r, QStringLiteral("定额单价"), QStringLiteral("1"));
        c.put(r, QStringLiteral("单价"), QStringLiteral("1"));
        c.put(r, QStringLiteral("消耗量"), sums->at(0));
        c.put(r, QStringLiteral("定额合价"), sums->at(0));
        c.put(r, QStringLiteral("市场合价"), sums->at(1));
        c.setat(r, after, c.text(r, QStringLiteral("市场合价")));
    }
}

namespace {

// One grouping of the resource classes: the cost names 2 … 6 it sets
// (empty: unchanged) and each old class's new number (0: kept).
struct Grouping {
    const char* title;  // nullptr: any other title
    std::array<const char*, 5> names;
    std::array<int, 9> newclass;
};
constexpr const char* kMachine = "\x01";  // stands for the region's machine name
const Grouping kGroupings[] = {
    {"主材材料", {"材料费", kMachine, "管理费", nullptr, nullptr}, {0, 0, 2, 3, 2, 2, 2, 0, 4}},
    {"主材设备", {"主材设备费", "材料费", kMachine, "管理费", nullptr}, {0, 0, 3, 4, 3, 2, 2, 0, 5}},
    {"主材及设备", {"材料费", kMachine, "主材设备费", "管理费", nullptr}, {0, 0, 0, 0, 2, 4, 4, 0, 5}},
    {nullptr, {"材料费", kMachine, "主材费", "设备费", "管理费"}, {0, 0, 0, 0, 2, 4, 5, 0, 6}},
};

}  // namespace

void resourceregrouping(BuildContext& ctx) {
    Cells c(ctx);
    const Grouping* grouping = &kGroupings[3];
    for (const Grouping& g : kGroupings)
        if (g.title && ctx.title.contains(QString::fromUtf8(g.title))) {
            grouping = &g;
            break;
        }
    const QString machine =
        ctx.regioncode == QStringLiteral("5") ? QStringLiteral("船舶机械使用费") : QStringLiteral("机械费");
    for (size_t i = 0; i < grouping->names.size(); ++i) {
        const char* name = grouping->names[i];
        if (!name) continue;
        ctx.costnames[i + 2] = name == kMachine ? machine : QString::fromUtf8(name);
    }

    // Equipment left out: its line shows no price and no amount, its quota
    // price included (a price beside an amount of 0 would say otherwise).
    const bool noequipment = ctx.title.contains(QStringLiteral("不计设备"));
    int from = c.column(QStringLiteral("单价"));
    if (const int quota = c.column(QStringLiteral("定额单价")); quota > 0 && (from <= 0 || quota < from)) from = quota;
    const int through = c.has(QStringLiteral("市场合价")) ? c.column(QStringLiteral("市场合价")) + 1 : 0;
    for (int r = c.rows(); r >= 1; --r) {
        const auto old = budget::idof(c.text(r, QStringLiteral("类别")));
        if (!old || *old < 1 || *old > 8) continue;
        if (const int now = grouping->newclass[size_t(*old)]) c.put(r, QStringLiteral("类别"), QString::number(now));
        if (noequipment && *old == 6 && from > 0 && through > 0)
            for (int col = from; col <= through; ++col) c.setat(r, col, QStringLiteral("0"));
    }

    // The rows sorted by the columns from 索引 to 类别, leftmost first.
    const int last = c.column(QStringLiteral("类别"));
    const int first = c.has(QStringLiteral("索引")) ? c.column(QStringLiteral("索引")) : last;
    if (last <= 0 || c.rows() < 2) return;
    grid::sortnumeric(ctx.buffer, grid::CellRange{1, first, c.rows(), last});
}

void resourcegroupheadings(BuildContext& ctx) {
    Cells c(ctx);
    if (ctx.options[11] == 0 || !c.has(QStringLiteral("类别"))) return;
    // From the bottom: a run of rows of one class (and one bill) gets its
    // heading above its first row, with the run's amounts as its rows
    // print them (the heading is the sum of the lines under it).
    const auto keyof = [&](int r) {
        return std::pair{c.text(r, QStringLiteral("索引")), c.text(r, QStringLiteral("类别"))};
    };
    double quota = 0, market = 0;
    for (int r = c.rows(); r >= 1; --r) {
        const auto key = keyof(r);
        const auto cls = budget::idof(key.second);
        if (!cls || *cls < 1 || *cls >= qint64(ctx.costnames.size())) continue;
        quota += printedamount(ctx, QStringLiteral("定额合价"),
                               c.number(r, QStringLiteral("定额合价")).value_or(0));
        market += printedamount(ctx, QStringLiteral("市场合价"),
                                c.number(r, QStringLiteral("市场合价")).value_or(0));
        if (r > 1 && keyof(r - 1) == key) continue;
        c.insert(r);
        c.put(r, QStringLiteral("名称"), QStringLiteral("[%1]:").arg(ctx.costnames[size_t(*cls)]));
        c.put(r, QStringLiteral("单位"), QStringLiteral("元"));
        c.put(r, QStringLiteral("定额合价"), quota);
        c.put(r, QStringLiteral("市场合价"), market);
        quota = market = 0;
    }
}

namespace {

// The buffer column of the first of `names` the report prints as a number,
// with its places; column 0 when none.
std::pair<int, PrintedPlaces> printedcolumn(BuildContext& ctx, std::initializer_list<const char*> names) {
    const Cells c(ctx);
    for (const char* name : names) {
        const int col = c.headercolumn(QString::fromUtf8(name));
        if (col <= 0) continue;
        if (const auto places = fieldplaces(ctx.report, ctx.buffer.text(0, col))) return {col, *places};
    }
    return {0, {}};
}

std::optional<double> cellnumber(const BuildContext& ctx, int row, int col) {
    if (col <= 0) return std::nullopt;
    return num::numberOf(ctx.buffer.text(row, col));
}

// A resource list's counted amount: 金额 where it prints one (the grouped
// lists), else 市场合价.
int countedcolumn(BuildContext& ctx) {
    const auto [counted, places] = printedcolumn(ctx, {"金额"});
    return counted > 0 ? counted : printedcolumn(ctx, {"市场合价"}).first;
}

// Whether row `r` is a resource's line: it carries a resource code (in
// the column `code`, where the list has one); headings ("[人工费]:", a
// part's "[分部分项]:") and closing lines carry none.
bool resourceline(const BuildContext& ctx, int r, int code) {
    if (code <= 0) return true;
    const QString text = ctx.buffer.text(r, code).trimmed();
    return !text.isEmpty() && !text.startsWith(QLatin1Char('['));
}

}  // namespace

std::optional<double> resourcelistfigures(BuildContext& ctx) {
    if (!ctx.query.contains(QStringLiteral("rcj"), Qt::CaseInsensitive) ||
        !(ctx.title.contains(QStringLiteral("工料机汇总")) ||
          ctx.title.contains(QStringLiteral("汇总工料机"))))
        return std::nullopt;
    const auto [quantity, quantityplaces] = printedcolumn(ctx, {"数量", "消耗量"});
    const auto [market, marketplaces] = printedcolumn(ctx, {"市场合价"});
    if (quantity <= 0 || market <= 0) return std::nullopt;
    Cells c(ctx);
    const int counted = countedcolumn(ctx);
    const int kind = c.headercolumn(QStringLiteral("类别"));
    const int code = c.headercolumn(QStringLiteral("编码"));
    // Equipment that the title leaves out of the amounts counts nothing.
    const bool noequipment = ctx.title.contains(QStringLiteral("不计设备"));
    const auto isequipment = [&](int r) { return kind > 0 && ctx.buffer.text(r, kind).trimmed() == QLatin1String("6"); };

    // The total the resource tab shows: each resource's amount to the cent
    // as its row shows it (a list by origin lists a resource once for each
    // part of the works: its row is the sum of its lines), summed; and of
    // that, the equipment's.
    QHash<QString, double> resources;
    QSet<QString> equipment;
    qint64 lines = 0;
    for (int r = 1; r <= c.rows(); ++r) {
        const auto v = cellnumber(ctx, r, counted);
        if (!v || !resourceline(ctx, r, code)) continue;
        const QString key = code > 0 ? ctx.buffer.text(r, code).trimmed() : QString::number(r);
        resources[key] += *v;
        if (isequipment(r)) equipment.insert(key);
        ++lines;
    }
    qint64 cents = 0, equipmentcents = 0;
    for (auto it = resources.cbegin(); it != resources.cend(); ++it) {
        const qint64 amount = std::llround(printed(it.value()) * 100);
        cents += amount;
        if (equipment.contains(it.key())) equipmentcents += amount;
    }
    // Where the unit's fee summary prices its works' resources as its
    // 直接工程费 and 价差 (a quota budget whose resources are all its items'
    // at market prices) and the resources' amounts, each rounded, stand off
    // them by no more than their rounding, the list closes at the figure the
    // fee summary, the fee budget and the books print: every list of the
    // catalogue at one figure (a list without the equipment at that figure
    // less the equipment's amounts, which it prints as nought).
    if (db::Database* db = budget::projectdb(ctx)) {
        const QString fee = QStringLiteral("SELECT je FROM hzb WHERE glid = ? AND syid = 0 AND mc = ?");
        const auto direct =
            budget::firstrow(*db, fee, {budget::unitvalue(ctx), QStringLiteral("直接工程费")});
        const auto difference = budget::firstrow(*db, fee, {budget::unitvalue(ctx), QStringLiteral("价差")});
        const auto figure = [](const std::optional<QVariantList>& row) {
            return row && !row->isEmpty() ? budget::storednumber(row->first()) : std::nullopt;
        };
        if (const auto d = figure(direct), p = figure(difference); d && p) {
            const qint64 estimate = std::llround(printed(*d) * 100) + std::llround(printed(*p) * 100);
            if (2 * std::abs(estimate - cents) <= lines) cents = estimate;
        }
    }
    if (noequipment) cents -= equipmentcents;

    // Each line prints the window's amounts (its quantity times its price,
    // to the cent) and its quantity to the places that make them its
    // printed quantity times its printed prices: at least the places the
    // column prints, more (up to its most) where the quantity has them.
    struct Amount {
        int price = 0, amount = 0;
        PrintedPlaces priceplaces, amountplaces;
    };
    QList<Amount> amounts;
    struct Named {
        const char* price;
        const char* unitprice;
        const char* amount;
    };
    for (const Named& n : {Named{"定额价", "定额单价", "定额合价"}, Named{"市场价", "市场单价", "市场合价"}}) {
        const auto [price, priceplaces] = printedcolumn(ctx, {n.price, n.unitprice});
        const auto [amount, amountplaces] = printedcolumn(ctx, {n.amount});
        if (price > 0 && amount > 0) amounts.append({price, amount, priceplaces, amountplaces});
    }
    for (int r = 1; r <= c.rows(); ++r) {
        if (const auto q = cellnumber(ctx, r, quantity)) {
            int places = quantityplaces.least;
            for (; places < quantityplaces.most; ++places) {
                const double shown = num::roundHalfAway(*q, places);
                const bool makes = std::all_of(amounts.cbegin(), amounts.cend(), [&](const Amount& a) {
                    const auto p = cellnumber(ctx, r, a.price), was = cellnumber(ctx, r, a.amount);
                    return !p || !was ||
                           printedvalue(shown * printedvalue(*p, a.priceplaces), a.amountplaces) ==
                               printedvalue(*was, a.amountplaces);
                });
                if (makes) break;
            }
            c.putat(r, quantity, num::plainText(num::roundHalfAway(*q, places)));
        }
        for (const Amount& a : amounts) {
            const auto was = cellnumber(ctx, r, a.amount);
            if (!was) continue;
            const double now = printedvalue(*was, a.amountplaces);
            // The counted amount beside it is the same amount.
            if (a.amount == market && counted != market) {
                const auto same = cellnumber(ctx, r, counted);
                if (same && std::abs(*same - *was) <= 1e-9 * std::max(1.0, std::abs(*was)))
                    c.putat(r, counted, now);
            }
            c.putat(r, a.amount, now);
        }
    }
    return double(cents) / 100;
}

void resourcelisttail(BuildContext& ctx, double total) {
    const int counted = countedcolumn(ctx);
    if (counted <= 0) return;
    Cells c(ctx);
    // The resources' counted amounts as printed.
    const int code = c.headercolumn(QStringLiteral("编码"));
    const int name = c.headercolumn(QStringLiteral("名称"));
    qint64 cents = 0;
    int closing = 0;  // a list by origin's line 合计: of both parts
    for (int r = 1; r <= c.rows(); ++r) {
        if (name > 0 && ctx.buffer.text(r, name).trimmed() == QStringLiteral("合计:")) closing = r;
        if (!resourceline(ctx, r, code)) continue;
        if (const auto v = cellnumber(ctx, r, counted)) cents += std::llround(printed(*v) * 100);
    }
    const qint64 tail = std::llround(total * 100) - cents;
    if (tail == 0) return;
    // After the classes: before the closing line, which then holds it too.
    int r = 0;
    if (closing > 0) {
        c.insert(closing);
        r = closing++;
        if (const auto whole = cellnumber(ctx, closing, counted)) c.putat(closing, counted, printed(*whole) + double(tail) / 100);
    } else {
        r = c.append();
    }
    const int unit = c.headercolumn(QStringLiteral("单位"));
    if (name > 0) ctx.buffer.setText(r, name, kTailLine);
    if (unit > 0) ctx.buffer.setText(r, unit, QStringLiteral("元"));
    c.putat(r, counted, double(tail) / 100);
}

}  // namespace gj::reports
