#include "reports/builders/bill_unit_parts.h"

#include <cmath>

#include "reports/builders/printed_figures.h"

namespace gj::reports {

double BillUnitParts::sum() const {
    // Figures of cents, summed as cents.
    const qint64 cents = std::llround(labour * 100) + std::llround(material * 100) +
                         std::llround(machine * 100) + std::llround(mainmaterial * 100) +
                         std::llround(overhead * 100) + std::llround(profit * 100) +
                         std::llround(equipment * 100);
    return double(cents) / 100;
}

void BillUnitParts::setparts(const QList<double>& parts) {
    labour = parts.value(0);
    material = parts.value(1);
    machine = parts.value(2);
    mainmaterial = parts.value(3);
    overhead = parts.value(4);
    profit = parts.value(5);
    equipment = parts.value(6);
}

// 设备费 per unit: what each equipment row under the bill (in its sheet and
// unit) is priced at beyond the parts the bill already counts of it, over
// the bill's quantity. Equipment priced by a program of its own counts none
// of its price in those parts, so the whole of it is here.
QString billunitcolumns() {
    return QStringLiteral(
        "scrgf, scclf, scjxf, zcf, glf, lr, dj, "
        "COALESCE((SELECT SUM(COALESCE(e.hj, 0) - COALESCE(e.gcl, 0) * (COALESCE(e.scrgf, 0) + "
        "COALESCE(e.scclf, 0) "
        "+ COALESCE(e.scjxf, 0) + COALESCE(e.zcf, 0) + COALESCE(e.glf, 0) + COALESCE(e.lr, 0))) "
        "FROM tjb e WHERE e.id1 = tjb.id1 AND e.bg = tjb.bg AND e.glid = tjb.glid AND e.lb = '设备') "
        "/ NULLIF(tjb.gcl, 0), 0) AS sbdj");
}

QStringList billunitnames() {
    return {QStringLiteral("scrgf"), QStringLiteral("scclf"), QStringLiteral("scjxf"),
            QStringLiteral("zcf"),   QStringLiteral("glf"),   QStringLiteral("lr"),
            QStringLiteral("dj"),    QStringLiteral("sbdj")};
}

BillUnitParts billunitparts(const QList<double>& figures) {
    const auto at = [&](int i) { return i < figures.size() && std::isfinite(figures[i]) ? figures[i] : 0.0; };
    QList<double> exact;
    double sum = 0;
    // The parts: the six of the bill's own columns, then its equipment.
    for (const int i : {0, 1, 2, 3, 4, 5, 7}) {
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
    p.setparts(parts);
    p.closes = std::abs(p.sum() - p.price) < 0.005;
    return p;
}

}  // namespace gj::reports
