// The resource summary builders: the "other material" lines of per-bill
// tables, then the class grouping the title asks for, with the run's cost
// names and the rows sorted by bill and class.
#include <utility>

#include "platform/grid/grid_sort.h"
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

}  // namespace gj::reports
