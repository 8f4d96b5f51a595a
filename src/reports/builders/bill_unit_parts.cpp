#include "reports/builders/bill_unit_parts.h"

#include <cmath>

#include "reports/builders/printed_figures.h"

namespace gj::reports {

double BillUnitParts::sum() const {
    // Figures of cents, summed as cents.
    const qint64 cents = std::llround(labour * 100) + std::llround(material * 100) + std::llround(machine * 100) +
                         std::llround(mainmaterial * 100) + std::llround(overhead * 100) + std::llround(profit * 100);
    return double(cents) / 100;
}

QString billunitcolumns() { return QStringLiteral("scrgf, scclf, scjxf, zcf, glf, lr, dj"); }

BillUnitParts billunitparts(const QList<double>& figures) {
    const auto at = [&](int i) { return i < figures.size() && std::isfinite(figures[i]) ? figures[i] : 0.0; };
    QList<double> exact;
    double sum = 0;
    for (int i = 0; i < 6; ++i) {
        exact << at(i);
        sum += at(i);
    }
    BillUnitParts p;
    p.price = printed(at(6));
    // Rounded to make the price as printed where they are its parts, else
    // each its own rounding.
    QList<double> parts;
    if (std::abs(sum - at(6)) < 0.01)
        parts = apportion(exact, p.price);
    else
        for (const double v : exact) parts << printed(v);
    p.labour = parts[0];
    p.material = parts[1];
    p.machine = parts[2];
    p.mainmaterial = parts[3];
    p.overhead = parts[4];
    p.profit = parts[5];
    p.closes = std::abs(p.sum() - p.price) < 0.005;
    return p;
}

}  // namespace gj::reports
