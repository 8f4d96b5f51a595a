#pragma once
// The per-period quantities of a progress file and the series of its chart.
// A quantity typed on a division row (分部) is a share of the whole
// division: every row under it gets its total quantity × the share.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace gj::db {
class Database;
}

namespace gj::tools {

// The rows the progress grid shows: mode 0 the rows of outline level below
// 2 (按章节调整), any other mode all rows (按所有子目调整), by sheet and order.
QString progressgridsql(int mode);

// The period (quantity column) of the progress table named `period`, quoted
// for SQL; nullopt when the table has no such period column.
std::optional<QString> periodcolumn(db::Database& progress, const QString& period);

// A quantity typed into the cell of row `id` and the column of `period`:
// stored on the row; on a 分部 row also, as a share, on every row under it
// (its own items: the rows after it on its sheet, up to the next row of its
// level or above). False, nothing changed, when the text is no number, the
// period is no column or there is no row `id`. An empty text clears the
// row's cell.
bool setperiodquantity(db::Database& progress, qint64 id, const QString& period, const QString& text);

// Adjusts the quantities of one period by a factor (tzjd) on the rows `ids`:
// a row is adjusted when its level is above 0, its kind is not 费用 and
// factor × total + the sum of all its period quantities stays below its
// total. With `bychapter` every row of the adjusted row's division (the
// 分部 it is or stands in, and the rows under that) gets total × factor,
// else the row alone. Returns, by adjusted row, the value its
// cell shows (factor × total). One transaction.
QMap<qint64, double> adjustperiod(db::Database& progress, const QList<qint64>& ids, const QString& period,
                                  double factor, bool bychapter);

// The chart of the periods: one label per period (the year shown only when
// it changes) and the running totals of each series of the chosen analysis.
// A point the series has no value for is nullopt (only the first series has
// a value in every period; the others where their field is not 0).
struct ChartSeries {
    QString name;
    QList<std::optional<double>> values;
};
struct ProgressChart {
    QStringList labels;
    QList<ChartSeries> series;
    double maximum = 0;  // the project total of the first period
};
// bycost false: 计划, 实际, 收款, 未收; true: 计划收入, 实际收入, 计划成本,
// 实际成本, 工程利润.
ProgressChart progresschart(db::Database& progress, bool bycost);
// The labels of period names: a name with "年" whole for the first one and
// whenever its year changes, else the part after "年".
QStringList periodlabels(const QStringList& names);

// The chart types of the list, "number-caption"; 3D ones are drawn as their
// 2D counterparts.
QStringList charttypes();

}  // namespace gj::tools
