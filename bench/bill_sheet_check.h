#pragma once
// What an import of the bill workbook test::billsheet(rows) must leave in
// sheet 1 of a unit, checked by the benchmarks after each import they time:
// every part's heading (第k部分 分部工程k) holds the bills of its part, in
// the workbook's order, and their total; the sheet's top row the total of
// the parts. A fast import that puts the rows in the wrong place is no
// figure.
#include <QHash>
#include <QString>
#include <QStringList>
#include <cmath>

#include "../tests/support/xls_workbook.h"
#include "platform/db/database.h"
#include "platform/db/query.h"

namespace gj::bench {

// Empty when the sheet holds the workbook's parts as it should; otherwise
// what is wrong.
inline QString billsheetplaced(db::Database& d, qint64 unit, const test::XlsSheet& workbook) {
    // The parts' headings as the import names them (serial number, a blank,
    // name) and the names of their bills, from the workbook.
    QStringList parts;
    QHash<QString, QStringList> bills;
    for (const QVariantList& row : workbook.rows) {
        const QString first = row.value(0).toString();
        if (row.value(0).typeId() == QMetaType::QString && first.startsWith(QStringLiteral("第"))) {
            parts << first + QLatin1Char(' ') + row.value(2).toString();
        } else if (!parts.isEmpty() && row.value(1).toString().size() >= 12) {
            bills[parts.last()] << row.value(2).toString();
        }
    }
    const auto money = [](double a, double b) { return std::abs(a - b) < 0.005; };
    const auto children = [&](qint64 parent) {
        QStringList names;
        double sum = 0;
        db::Query q(d, QStringLiteral("SELECT mc, hj FROM tjb WHERE glid = ? AND bg = 1 AND dwxs = ? ORDER BY syid, id"));
        q.bind({unit, parent});
        while (q.next()) {
            names << q.text(0);
            sum += q.value(1).toDouble();
        }
        return std::pair(names, sum);
    };
    const qint64 top = d.scalar(QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND bg = 1 AND lbid = 0"), {unit})
                           .toLongLong();
    double parttotal = 0;
    for (const QString& part : parts) {
        db::Query q(d, QStringLiteral("SELECT id, hj, dwxs FROM tjb WHERE glid = ? AND bg = 1 AND mc = ?"));
        q.bind({unit, part});
        if (!q.next()) return QStringLiteral("no heading %1").arg(part);
        const qint64 id = q.value(0).toLongLong();
        const double hj = q.value(1).toDouble();
        if (q.value(2).toLongLong() != top) return QStringLiteral("%1 is not under the top row").arg(part);
        const auto [names, sum] = children(id);
        QStringList held;
        for (const QString& n : names)
            if (n.startsWith(QStringLiteral("清单项目"))) held << n;
        if (held != bills.value(part))
            return QStringLiteral("%1 holds %2 of its %3 bills").arg(part).arg(held.size()).arg(bills.value(part).size());
        if (!(hj > 0) || !money(hj, sum)) return QStringLiteral("%1 totals %2, its rows %3").arg(part).arg(hj).arg(sum);
        parttotal += hj;
    }
    const double tophj = d.scalar(QStringLiteral("SELECT hj FROM tjb WHERE id = ?"), {top}).toDouble();
    if (!money(tophj, parttotal)) return QStringLiteral("the top row totals %1, its parts %2").arg(tophj).arg(parttotal);
    return {};
}

// Empty when every quota item of the unit's sheets 1 and 10 written after
// row `after` (the rows an import brought) holds the amount of the
// quantity it holds: 合价 = 工程量 × 单价 to the cent. Otherwise the first
// item that does not, with its figures. A fast import that leaves its
// items priced at another quantity is no figure.
inline QString importeditemspriced(db::Database& d, qint64 unit, qint64 after) {
    db::Query q(d, QStringLiteral("SELECT id, deh, gcl, dj, hj FROM tjb WHERE glid = ? AND bg IN (1, 10) AND id > ? "
                                  "AND lb = '子目' ORDER BY id"));
    q.bind({unit, after});
    while (q.next()) {
        const double gcl = q.value(2).toDouble(), dj = q.value(3).toDouble(), hj = q.value(4).toDouble();
        // Half a cent either way: the amount is the product rounded to the cent.
        if (std::abs(hj - gcl * dj) > 0.005 + 1e-6)
            return QStringLiteral("%1 (row %2): 合价 %3 where 工程量 %4 × 单价 %5")
                .arg(q.text(1))
                .arg(q.value(0).toLongLong())
                .arg(hj)
                .arg(gcl)
                .arg(dj);
    }
    return {};
}

}  // namespace gj::bench
