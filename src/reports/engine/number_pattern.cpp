/*
 * Turns a number pattern into its fewest and most places, then prints or rounds numbers by that
 * pair.
 */
#include "reports/engine/number_pattern.h"

#include "platform/numbers/numbers.h"

namespace gj::reports {

std::optional<PrintedPlaces> printedplaces(const QString& pattern) {
    if (pattern == QLatin1String("0")) return PrintedPlaces{0, 0};
    if (pattern.size() < 3 || !pattern.startsWith(QLatin1String("0."))) return std::nullopt;
    PrintedPlaces p;
    for (qsizetype i = 2; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // While both counts are equal no # has come yet, so "0.0#0" is refused at its last 0.
        if (c == QLatin1Char('0') && p.most == p.least) {
            ++p.least;
            ++p.most;
        } else if (c == QLatin1Char('#')) {
            ++p.most;
        } else {
            return std::nullopt;  // a 0 after a #, or any other character
        }
    }
    if (p.most > 15) return std::nullopt;
    return p;
}

// With least 3 and most 8, 1.25 is first written as 1.25000000, then cut back to 1.250.
QString printednumber(double value, const PrintedPlaces& places) {
    QString text = num::formatDecimals(value, places.most);
    if (places.most == places.least) return text;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0) return text;
    qsizetype end = text.size();
    while (end > dot + 1 + places.least && text.at(end - 1) == QLatin1Char('0')) --end;
    // Under "0.##", 5 gives "5.00", loses both zeros, then the point.
    if (end == dot + 1) --end;  // no places left: no point either
    text.truncate(end);
    return text;
}

double printedvalue(double value, const PrintedPlaces& places) { return num::roundHalfAway(value, places.most); }

}  // namespace gj::reports
