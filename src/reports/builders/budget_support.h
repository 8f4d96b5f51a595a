#pragma once
// Cell, parameter and database access the budget, summary, resource and
// price-difference builders share. Every builder runs in the chain's
// resume-next manner: a missing position skips its writes, a statement
// that fails is skipped and the builder goes on with the next one.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

#include "reports/builders/build_context.h"

namespace gj::db {
class Database;
}

namespace gj::reports::budget {

// The row buffer seen through the run's field positions.
class Cells {
public:
    explicit Cells(BuildContext& ctx) : m_ctx(ctx) {}

    bool has(const QString& position) const { return m_ctx.positions.has(position); }
    int column(const QString& position) const { return m_ctx.positions.at(position); }
    int rows() const;     // the last data row (the buffer's row count − 1)
    int columns() const;  // the last column

    // The text of a position's cell; empty when the report lacks it.
    QString text(int row, const QString& position) const;
    // Writes skip a missing position (column 0 never reaches the report).
    void put(int row, const QString& position, const QString& text);
    void put(int row, const QString& position, double value);
    // A stored value: NULL leaves the cell as it was.
    void put(int row, const QString& position, const QVariant& value);
    void clear(int row, const QString& position) { put(row, position, QString()); }

    // The number a position's cell holds, nullopt when empty or not a number.
    std::optional<double> number(int row, const QString& position) const;

    // Cells by buffer column.
    QString at(int row, int column) const;
    void setat(int row, int column, const QString& text);
    // put by a position's column (column(position)), for loops over many
    // rows that look the position up once.
    void putat(int row, int column, const QString& text);
    void putat(int row, int column, double value);
    void putat(int row, int column, const QVariant& value);

    // The first buffer column whose header (row 0) is `name` (without
    // regard to case); 0 when none.
    int headercolumn(const QString& name) const;

    // Empty rows inserted before `row` / appended at the end.
    void insert(int row, int count = 1);
    int append();
    void remove(int row);

private:
    BuildContext& m_ctx;
};

// The text a builder writes for an amount.
QString amount(double value);
// The number a stored value is; nullopt for NULL and other text.
std::optional<double> storednumber(const QVariant& value);
// A cell's text as a row id; nullopt when it is none.
std::optional<qint64> idof(const QString& text);

// The report's parameter as text; empty when the report does not declare it.
QString parametertext(const Report& report, const QString& name);
// The report's parameter as a number: nullopt when it is not declared, is
// empty or is not a number.
std::optional<double> parameternumber(const Report& report, const QString& name);

// The run's project database, nullptr when none is open.
db::Database* projectdb(const BuildContext& ctx);
// The current unit as a bound value (NULL matches no row without one).
QVariant unitvalue(const BuildContext& ctx);

// The unit the project states its size in (线路长度 in km, 电压等级 in
// kV …): the project information 规模单位 (JZDW), else the text in
// brackets that ends the caption of its size (jzmj); empty when neither.
QString sizeunit(db::Database& db);
// A title of figures per unit of the project's size (经济指标, 单位投资)
// naming that unit: the unit in its brackets ("(元/m2)", "(万元/km)")
// replaced, else "(元/unit)" (`wan`: "(万元/unit)") added; the title as it
// is when the unit is empty.
QString perunittitle(const QString& title, const QString& unit, bool wan = false);

// Runs one statement with bound values, calling `row` for each record
// (values by position); false when the statement failed (it is skipped).
bool eachrow(db::Database& db, const QString& sql, const QVariantList& params,
             const std::function<void(const QVariantList&)>& row);
// The first record, nullopt when there is none or the statement failed.
std::optional<QVariantList> firstrow(db::Database& db, const QString& sql, const QVariantList& params);

// What the budget sheet reads of one row of the unit.
struct UnitRow {
    // The kinds of row (tjb.lb) the budget sheet tells apart: an item (a
    // kind calc::isitemkind lists, 设备 among them), a bill, a division
    // (分部) and any other heading.
    enum class Kind : quint8 { Heading, Division, Bill, Item, Equipment };
    qint64 rowid = 0;
    qint64 parent = 0;  // dwxs
    Kind kind = Kind::Heading;
    std::optional<double> zcdj, sh, sbdj, gcl;  // stored numbers (storednumber)
    bool ownmaterial = false;                   // gcf is "甲供材"
    QString fy;
    QVariant dj, hj, hjlessmaterial;  // hjlessmaterial: hj - ifnull(dezcf, 0)

    bool item() const { return kind == Kind::Item || kind == Kind::Equipment; }
};
// Every row of the unit (`unit` bound as unitvalue gives it) read in one
// statement, each id to the row a look-up "WHERE id = ? AND glid = ?"
// finds first (the smallest rowid): what those look-ups give, without a
// statement a row. Empty when the statement fails. `expected`: about how
// many rows the unit has (room is made for them at once).
QHash<qint64, UnitRow> unitrows(db::Database& db, const QVariant& unit, qsizetype expected = 0);

// "F1, F2, … F40": the fee-value fields of a row, named from numbers only.
const QString& feevaluefields();
constexpr int kFeeValueFields = 40;

}  // namespace gj::reports::budget
