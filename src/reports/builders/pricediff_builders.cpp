// The price-difference builders: the compilation-year table's division
// lines and per-unit differences, and the resource tables' zero lines, part
// headings and class subtotals.
#include <QHash>
#include <map>
#include <optional>

#include "platform/numbers/numbers.h"
#include "reports/builders/budget_builders.h"
#include "reports/builders/budget_support.h"
#include "reports/builders/builder_helpers.h"
#include "reports/builders/printed_figures.h"

namespace gj::reports {

using budget::Cells;

namespace {

// First pass: the sheet's divisions under the fee row that adds the
// adjustment.
void divisionlines(BuildContext& ctx) {
    db::Database* db = budget::projectdb(ctx);
    if (!db) return;
    Cells c(ctx);
    const int sheet = ctx.query.contains(QStringLiteral("from azjc")) ? 10 : 1;
    int anchor = 0;
    for (int r = 1; r <= c.rows() && anchor == 0; ++r)
        if (c.text(r, QStringLiteral("计算基数")).contains(QStringLiteral("jctz"))) anchor = r;
    if (anchor == 0) return;
    const QString levels = ctx.title.contains(QStringLiteral("明细")) ? QStringLiteral("jctz <> 0 AND lbid <> 0")
                                                                      : QStringLiteral("lbid <= 2 AND lbid <> 0");
    const int prefixcolumn = c.has(QStringLiteral("序号")) ? c.column(QStringLiteral("序号")) + 1 : 0;
    int i = 0;
    budget::eachrow(*db,
                    QStringLiteral("SELECT mc, rgf, clf, jxf, jctz, jcxs FROM tjb WHERE bg = ? AND delb = 0 AND %1 "
                                   "AND glid = ? ORDER BY syid")
                        .arg(levels),
                    {sheet, budget::unitvalue(ctx)}, [&](const QVariantList& v) {
                        const int r = anchor + 1 + i++;
                        c.insert(r);
                        const NumberPrefix p = splitnumberprefix(
                            v[0].toString(), {QStringLiteral(" "), QStringLiteral(")"), QStringLiteral("、")});
                        c.setat(r, prefixcolumn, p.prefix);
                        c.put(r, QStringLiteral("名称"), p.name);
                        c.put(r, QStringLiteral("人工费"), v[1]);
                        c.put(r, QStringLiteral("材料费"), v[2]);
                        c.put(r, QStringLiteral("机械费"), v[3]);
                        c.put(r, QStringLiteral("金额"), v[4]);
                        c.put(r, QStringLiteral("费率"), v[5]);
                    });
}

// Second pass: columns found by their header; quota and main-material rows
// show their difference per unit.
void perunitdifferences(BuildContext& ctx) {
    Cells c(ctx);
    int quantity = 0, total = 0;
    for (int col = 1; col <= c.columns(); ++col) {
        const QString h = c.at(0, col);
        if (h == QStringLiteral("数量")) quantity = col;
        if (h == QStringLiteral("市场价")) ctx.positions.set(QStringLiteral("单价"), col);
        if (h == QStringLiteral("定额价")) ctx.positions.set(QStringLiteral("定额合价"), col);
        if (h == QStringLiteral("价差")) ctx.positions.set(QStringLiteral("价差合计"), col);
        if (h == QStringLiteral("总价差")) total = col;
    }
    if (quantity == 0 || total == 0) return;
    for (int r = 1; r <= c.rows(); ++r) {
        const QString kind = c.text(r, QStringLiteral("类别"));
        if (kind != QStringLiteral("子目") && kind != QStringLiteral("主材")) continue;
        double q = 0;
        if (!num::isNumeric(c.at(r, quantity), &q) || q == 0) q = 1;
        c.setat(r, quantity, QString());
        c.clear(r, QStringLiteral("单价"));
        c.clear(r, QStringLiteral("定额合价"));
        c.clear(r, QStringLiteral("价差合计"));
        if (const auto z = num::numberOf(c.at(r, total))) c.setat(r, total, budget::amount(*z / q));
    }
}

// Class subtotals (option 11): above each run of one class, a line of
// the run's sums as its lines print them.
void classsubtotals(BuildContext& ctx) {
    Cells c(ctx);
    const QString diff = QStringLiteral("价差合计");
    // A mix counts as material; an unreadable class too.
    const auto classof = [&](int r) {
        const auto k = budget::idof(c.text(r, QStringLiteral("类别")));
        if (!k) return qint64(2);
        return *k == 4 ? qint64(2) : *k;
    };
    struct Sums {
        double diff = 0, quota = 0, market = 0;
    };
    std::map<qint64, Sums> sums;
    for (int r = c.rows(); r >= 1; --r) {
        const QString text = c.text(r, QStringLiteral("类别"));
        if (text.isEmpty()) continue;
        const auto raw = budget::idof(text);
        if (!raw || *raw < 1 || *raw >= qint64(ctx.costnames.size())) continue;
        const qint64 k = *raw == 4 ? 2 : *raw;
        if (*raw == 4) c.put(r, QStringLiteral("类别"), QStringLiteral("2"));
        Sums& s = sums[k];
        // As the lines print them: each subtotal is the sum of its lines.
        s.diff += printedamount(ctx, diff, num::val(c.text(r, diff)));
        s.quota += printedamount(ctx, QStringLiteral("定额合价"), num::val(c.text(r, QStringLiteral("定额合价"))));
        s.market += printedamount(ctx, QStringLiteral("市场合价"), num::val(c.text(r, QStringLiteral("市场合价"))));
        // The top of a run of one class: the header row, a heading or a
        // blank row above it, or a row of another class.
        const bool top = r == 1 || c.text(r - 1, QStringLiteral("类别")).isEmpty() || classof(r - 1) != k;
        if (!top) continue;
        c.insert(r);
        c.put(r, QStringLiteral("名称"), QStringLiteral("[%1价差]:").arg(ctx.costnames[size_t(k)].left(2)));
        c.put(r, QStringLiteral("单位"), QStringLiteral("元"));
        c.put(r, diff, s.diff);
        c.put(r, QStringLiteral("定额合价"), s.quota);
        c.put(r, QStringLiteral("市场合价"), s.market);
        s = Sums{};
    }
}

// The price differences of the two parts of the works (the variables szjc
// and jzjc, the report's parameters), as the estimate holds them: where the
// unit's price-difference tables (their totals jzljc and azljc, which the
// fee summary's 价差 adds) hold the same difference but for their lines'
// rounding, the parts are rounded so that they add up to it, so the page
// and the fee summary print one 价差; otherwise each is its parameter.
QHash<QString, double> partdifferences(const BuildContext& ctx) {
    QHash<QString, double> parts;
    for (const char* name : {"szjc", "jzjc"})
        if (const auto v = budget::parameternumber(ctx.report, QString::fromLatin1(name)))
            parts.insert(QString::fromLatin1(name), *v);
    db::Database* db = budget::projectdb(ctx);
    if (!db) return parts;
    const auto variable = [&](const char* name) -> std::optional<double> {
        const auto row = budget::firstrow(*db, QStringLiteral("SELECT je FROM xtbl WHERE glid = ? AND lower(bl) = ?"),
                                          {budget::unitvalue(ctx), QString::fromLatin1(name)});
        return row && !row->isEmpty() ? budget::storednumber(row->first()) : std::nullopt;
    };
    const auto entity = variable("szjc"), measures = variable("jzjc");
    const auto building = variable("jzljc"), installation = variable("azljc");
    if (!entity || !measures || !building) return parts;
    const double tables = printed(*building) + printed(installation.value_or(0));
    // Each table line (labour, material, machines of either table) rounded
    // on its own: half a cent each at most.
    if (std::abs(*entity + *measures - tables) > 0.03 + 1e-9) return parts;
    const QList<double> shares = apportion({*entity, *measures}, tables);
    parts.insert(QStringLiteral("szjc"), shares[0]);
    parts.insert(QStringLiteral("jzjc"), shares[1]);
    return parts;
}

}  // namespace

void yearpricediff(BuildContext& ctx, int pass) {
    if (pass == 1)
        divisionlines(ctx);
    else
        perunitdifferences(ctx);
}

void pricedifftotals(BuildContext& ctx) {
    Cells c(ctx);
    const int source = ctx.query.contains(QStringLiteral("lb as 来源 from")) ? c.columns() : 0;
    const QString diff = QStringLiteral("价差合计");

    // A resource's difference is the resource tab's: its quantity times the
    // difference of its prices, to the cent (as the buffer holds it), not
    // the difference of its two amounts each rounded on its own.

    if (ctx.options[8] != 0 && c.has(diff) && ctx.title.contains(QStringLiteral("价差")))
        for (int r = c.rows(); r >= 1; --r) {
            const QString t = c.text(r, diff);
            double v = 0;
            if (t.isEmpty() || (num::isNumeric(t, &v) && v == 0)) c.remove(r);
        }

    if (source > 0) {
        struct Part {
            const char* mark;
            const char* heading;
            const char* parameter;
        };
        const QHash<QString, double> parts = partdifferences(ctx);
        for (const Part& part : {Part{"2", "[措施项目]:", "jzjc"}, Part{"1", "[实体项目]:", "szjc"}}) {
            for (int r = 1; r <= c.rows(); ++r) {
                if (c.at(r, source) != QString::fromUtf8(part.mark)) continue;
                c.insert(r);
                c.put(r, QStringLiteral("编码"), QString::fromUtf8(part.heading));
                c.setat(r, source, QString::fromUtf8(part.mark));
                if (const auto v = parts.constFind(QString::fromUtf8(part.parameter)); v != parts.cend())
                    c.put(r, diff, *v);
                break;
            }
        }
    }

    if (ctx.options[11] != 0 && c.has(QStringLiteral("类别"))) classsubtotals(ctx);

    // A part's difference is the estimate's (its fee tables' 价差), its
    // resources' a few cents off it: a line right under the part's heading
    // holds what they leave, so the part's lines add up to its heading.
    if (source > 0 && c.has(diff))
        for (int r = c.rows(); r >= 1; --r) {
            const QString heading = c.text(r, QStringLiteral("编码"));
            const auto whole = c.number(r, diff);
            if ((heading != QStringLiteral("[实体项目]:") && heading != QStringLiteral("[措施项目]:")) || !whole) continue;
            // Its resources: the lines up to the next part's heading that
            // are no subtotal (a subtotal has no class).
            double lines = 0;
            for (int k = r + 1; k <= c.rows(); ++k) {
                const QString next = c.text(k, QStringLiteral("编码"));
                if (next == QStringLiteral("[实体项目]:") || next == QStringLiteral("[措施项目]:")) break;
                if (!c.text(k, QStringLiteral("类别")).isEmpty() || !c.has(QStringLiteral("类别")))
                    lines += printedamount(ctx, diff, c.number(k, diff).value_or(0));
            }
            const double tail = printed(printedamount(ctx, diff, *whole) - lines);
            if (tail == 0) continue;
            c.insert(r + 1);
            c.put(r + 1, QStringLiteral("名称"), kTailLine);
            c.put(r + 1, QStringLiteral("单位"), QStringLiteral("元"));
            c.setat(r + 1, source, c.at(r, source));
            c.put(r + 1, diff, tail);
        }
}

}  // namespace gj::reports
