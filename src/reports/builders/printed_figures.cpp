/*
 * Turns stored figures into the figures a page prints. A column's number pattern gives its places
 * through fieldplaces, which both roundtoprinted and printedamount use to round buffer figures.
 * Where rounded parts must still meet a total, apportion shares out the difference in whole units
 * of the last place, and itemcosts decides whether an item's costs are such parts.
 */
#include "reports/builders/printed_figures.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "reports/builders/build_context.h"
#include "reports/engine/report.h"

namespace gj::reports {

std::optional<PrintedPlaces> fieldplaces(const Report& report, const QString& field) {
    // A visible column of the field whose format yields no places is passed over, so a later
    // column can still answer.
    for (const ColumnDef& c : report.definition().detail.columns)
        if (c.visible && c.field.compare(field, Qt::CaseInsensitive) == 0)
            if (const auto places = printedplaces(c.format)) return places;
    return std::nullopt;
}

void roundtoprinted(grid::GridData& buffer, const Report& report) {
    for (int c = 1; c < buffer.colCount(); ++c) {
        const auto places = fieldplaces(report, buffer.text(0, c));
        if (!places) continue;
        for (int r = 1; r < buffer.rowCount(); ++r) {
            const QString text = buffer.text(r, c);
            if (text.isEmpty()) continue;
            const auto value = num::numberOf(text);
            if (!value) continue;
            const double rounded = printedvalue(*value, *places);
            // Written only when rounding changes the value, so other cells keep their text as it
            // was.
            if (rounded != *value) buffer.setText(r, c, num::plainText(rounded));
        }
    }
}

double printedamount(const BuildContext& ctx, const QString& position, double value) {
    const int column = ctx.positions.at(position);
    const auto places = column > 0 ? fieldplaces(ctx.report, ctx.buffer.text(0, column)) : std::nullopt;
    return places ? printedvalue(value, *places) : value;
}

double printed(double value, int places) { return num::roundHalfAway(value, places); }

QList<double> apportion(const QList<double>& parts, double total, int places) {
    const double unit = std::pow(10.0, places);
    const qsizetype n = parts.size();
    std::vector<qint64> units(static_cast<size_t>(n));
    // Counting in whole units keeps the sums exact. With 0.333, 0.333, 0.334 and total 1 at two
    // places, the units are 33, 33, 33 and one is missing; the third part moved furthest, so it
    // becomes 0.34.
    for (qsizetype i = 0; i < n; ++i) units[size_t(i)] = qint64(std::llround(printed(parts[i], places) * unit));
    qint64 missing = std::llround(printed(total, places) * unit) -
                     std::accumulate(units.begin(), units.end(), qint64(0));
    if (missing != 0 && n > 0) {
        // Which parts take a unit: those the rounding moved furthest the
        // other way, then the larger ones; nought only when nothing else can.
        const int sign = missing > 0 ? 1 : -1;
        std::vector<qsizetype> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), qsizetype(0));
        // Positive when rounding moved the part against the correction, so giving it a unit brings
        // it back towards its exact value.
        const auto moved = [&](qsizetype i) { return sign * (parts[i] * unit - double(units[size_t(i)])); };
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            const bool za = parts[a] == 0, zb = parts[b] == 0;
            if (za != zb) return zb;
            const double ma = moved(a), mb = moved(b);
            // Differences this small are floating-point noise and count as a tie, which the larger
            // size settles; the stable sort keeps the given order after that.
            if (std::abs(ma - mb) > 1e-9) return ma > mb;
            return std::abs(parts[a]) > std::abs(parts[b]);
        });
        // Wraps round when more units are missing than there are parts, and ends because each step
        // brings the count one nearer to zero.
        for (qsizetype k = 0; missing != 0; k = (k + 1) % n) {
            units[size_t(order[size_t(k)])] += sign;
            missing -= sign;
        }
    }
    QList<double> out;
    out.reserve(n);
    for (const qint64 u : units) out << double(u) / unit;
    return out;
}

QList<double> itemcosts(const QList<double>& exact, double total, int places) {
    const double sum = std::accumulate(exact.begin(), exact.end(), 0.0);
    // Half a unit of the last place is the most that rounding the total can move it: at two places
    // a sum of 10.004 belongs to a total of 10.00, while 10.02 does not.
    if (std::abs(sum - total) <= 0.5 * std::pow(10.0, -places) + 1e-9) return apportion(exact, total, places);
    QList<double> out;
    for (const double v : exact) out << printed(v, places);
    return out;
}

}  // namespace gj::reports
