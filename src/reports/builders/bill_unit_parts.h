#pragma once
// A bill's 综合单价 and its parts per unit of the bill, as every report that
// prints them prints them (the bill analyses' lettered lines, the 小计 of
// 分部分项工程量清单综合单价分析表 and of 表-09): one figure for one part of
// one bill, whichever page shows it.
//
// The rule: the parts are the bill's own per-unit figures as the sheet
// holds them (人工费 scrgf, 材料费 scclf, 机械费 scjxf, 主材费 zcf, 管理费 glf,
// 利润 lr), each to the cent, and 设备费, what the equipment under the bill
// (a pump the works hold, priced by a program of its own) adds to its price
// beyond those parts, per unit of the bill; where they are the parts of its 综合单价 (their
// exact sum is its unrounded price) they are rounded so that they add up
// to the 综合单价 printed (`apportion`: each within a cent of its own
// rounding); otherwise each is its own rounding, and the page says on a
// line of its own what the 综合单价 holds beyond them. A page that prints
// 材料费 with the main material in it prints the sum of the two parts as
// printed.
#include <QList>
#include <QString>

namespace gj::reports {

struct BillUnitParts {
    double labour = 0, material = 0, machine = 0, mainmaterial = 0, overhead = 0, profit = 0, equipment = 0;
    double price = 0;     // the 综合单价, to the cent
    bool closes = false;  // the parts add up to the price

    double sum() const;
    // The seven parts from `parts`, in the order labour, material, machine,
    // main material, overhead, profit, equipment.
    void setparts(const QList<double>& parts);
};

// The columns of a bill's row of tjb that hold its per-unit figures, in
// the order billunitparts() takes them (the last one worked out from the
// equipment rows under the bill, so a query selecting them names its bill
// table tjb, unaliased); billunitnames() names each as the query gives it.
QString billunitcolumns();
QStringList billunitnames();

// The printed parts from the bill's figures: `figures` the values of
// billunitcolumns() in their order (an empty one counts as 0).
BillUnitParts billunitparts(const QList<double>& figures);

}  // namespace gj::reports
