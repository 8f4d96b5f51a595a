#pragma once
// A report adds up as a checker adds it: the figures of a page are worked
// with as the page prints them. What the builders share for that:
//   - the places a field prints with (its column's number pattern);
//   - the buffer's figures rounded to those places, so every total a
//     builder or a band sums is the sum of the figures printed;
//   - parts rounded so that they make the whole printed beside them;
//   - the line that shows where a total that must be the estimate's own
//     differs from the lines printed above it.
#include <QList>
#include <QString>
#include <optional>

#include "reports/engine/number_pattern.h"

namespace gj::grid {
class GridData;
}

namespace gj::reports {

class Report;

// The name of a line that holds what a total the estimate fixes differs
// from the printed lines it closes: a bill's (its 综合单价, rounded to the
// cent, makes its 综合合价) and any other.
inline const QString kRoundingLine = QStringLiteral("综合单价尾差");
inline const QString kTailLine = QStringLiteral("尾差");
// The line of a bill analysis that prints the equipment a bill holds
// beyond its other parts, where the bill's fee program has no line for it.
inline const QString kEquipmentLine = QStringLiteral("设备费");

// The places the report prints a record field with: the number pattern of
// the first visible detail column that shows it; nullopt when none does
// (the field is not printed as a number there).
std::optional<PrintedPlaces> fieldplaces(const Report& report, const QString& field);

// Every number of the buffer (row 0: the columns' names) in a column of a
// field the report prints with a pattern, rounded to the places printed;
// texts and empty cells stay.
void roundtoprinted(grid::GridData& buffer, const Report& report);

struct BuildContext;
// A figure of the buffer column at `position` as the report prints it (to
// its column's places; unchanged where no column prints it with a pattern).
double printedamount(const BuildContext& ctx, const QString& position, double value);

// A figure to `places`, halves away from nought, as the page prints it.
double printed(double value, int places = 2);

// Parts rounded to `places` so that they add up to `total` (a figure of
// those places): each part is its own rounding, except that the units of
// the last place the rounded parts lack (or have too many) go one each to
// the parts their rounding moved furthest the other way (the larger part
// first where two moved as far). A part that is nought stays nought while
// another can take the unit. Each part printed so is within one unit of
// the last place of what it is.
QList<double> apportion(const QList<double>& parts, double total, int places = 2);

// An item's costs (人工费 … 主材费, each per unit times its quantity) as
// the budget sheets print them: rounded to make the item's total where
// they are its parts (their exact sum is that total before its rounding:
// a quota item's), else each its own rounding (a bill item's total holds
// fees besides them).
QList<double> itemcosts(const QList<double>& exact, double total, int places = 2);

}  // namespace gj::reports
