#pragma once
// Field positions of a report run: the buffer column of the report field
// that bears each position's name, so the titled builders and the report
// sheets address a column by what it holds (名称, 单价, 消耗量 …) whatever
// the template's field order.
//
// Two name lists exist, chosen by the fetch's flag (1 when the per-bill
// resource table was filled for this report): with the flag set 单价 is
// fed by the field "市场单价", 计算方法 by "计算公式", 索引 by "分类", 工作内容
// by "清单工作内容", 工程量 by "清单工程量", and any field whose name
// contains "消耗量" feeds 消耗量; with it clear the plain names apply,
// 清单编码 is fed by "清单定额", 设备购置费 also by "设备合计", 合价 also by
// "合计", and 分类 is a position of its own. Where two fields feed one
// position the later field wins.
//
// A position is the buffer column of the query column whose name equals
// the field's (compared without case), so a field without a same-named
// query column gives no position and a skipped query column moves nothing.
#include <QHash>
#include <QString>
#include <QStringList>

namespace gj::reports {

class Report;

struct FieldPositions {
    // position name → buffer column (1 …); absent: the report lacks it.
    QHash<QString, int> columns;

    // The column, or 0 when the position is missing: column 0 of the row
    // buffer never reaches the report, so a write there shows nowhere.
    int at(const QString& name) const { return columns.value(name, 0); }
    bool has(const QString& name) const { return at(name) > 0; }
    void set(const QString& name, int column) { columns.insert(name, column); }
};

// The names of the cost positions 1 … 7 (人工费 … 利润费).
const QStringList& costpositionnames();

// Positions of `report`'s fields over a buffer whose row 0 holds the query
// columns `columns` (query column j in buffer column j + 1).
FieldPositions findfieldpositions(const Report& report, const QStringList& columns, int flag);

}  // namespace gj::reports
