#include "reports/builders/budget_support.h"

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"

namespace gj::reports::budget {

int Cells::rows() const { return m_ctx.buffer.rowCount() - 1; }
int Cells::columns() const { return m_ctx.buffer.colCount() - 1; }

QString Cells::text(int row, const QString& position) const {
    const int c = column(position);
    return c > 0 ? m_ctx.buffer.text(row, c) : QString();
}

void Cells::put(int row, const QString& position, const QString& text) {
    const int c = column(position);
    if (c > 0 && row > 0) m_ctx.buffer.setText(row, c, text);
}

void Cells::put(int row, const QString& position, double value) { put(row, position, amount(value)); }

void Cells::put(int row, const QString& position, const QVariant& value) {
    if (!value.isValid() || value.isNull()) return;
    if (const auto n = storednumber(value); n && value.typeId() != QMetaType::QString)
        put(row, position, amount(*n));
    else
        put(row, position, value.toString());
}

std::optional<double> Cells::number(int row, const QString& position) const { return num::numberOf(text(row, position)); }

QString Cells::at(int row, int column) const { return column > 0 ? m_ctx.buffer.text(row, column) : QString(); }

void Cells::setat(int row, int column, const QString& text) {
    if (column > 0 && row > 0 && column < m_ctx.buffer.colCount()) m_ctx.buffer.setText(row, column, text);
}

int Cells::headercolumn(const QString& name) const {
    for (int c = 1; c < m_ctx.buffer.colCount(); ++c)
        if (m_ctx.buffer.text(0, c).compare(name, Qt::CaseInsensitive) == 0) return c;
    return 0;
}

void Cells::insert(int row, int count) { m_ctx.buffer.insertRows(row, count); }
int Cells::append() { return m_ctx.buffer.appendRow(); }
void Cells::remove(int row) { m_ctx.buffer.removeRows(row, 1); }

QString amount(double value) { return num::plainText(value); }

std::optional<double> storednumber(const QVariant& value) { return db::storedNumber(value); }

std::optional<qint64> idof(const QString& text) {
    const auto n = num::numberOf(text);
    if (!n || *n != double(qint64(*n))) return std::nullopt;
    return qint64(*n);
}

QString parametertext(const Report& report, const QString& name) {
    return report.hasparameter(name) ? report.parametertext(name) : QString();
}

std::optional<double> parameternumber(const Report& report, const QString& name) {
    if (!report.hasparameter(name)) return std::nullopt;
    if (report.parameterisnumber(name)) return report.parameternumber(name);
    return num::numberOf(report.parametertext(name));
}

db::Database* projectdb(const BuildContext& ctx) {
    db::Database* db = ctx.session.projectdb.get();
    return db && db->isOpen() ? db : nullptr;
}

QVariant unitvalue(const BuildContext& ctx) { return ctx.unit ? QVariant(*ctx.unit) : QVariant(); }

bool eachrow(db::Database& db, const QString& sql, const QVariantList& params,
             const std::function<void(const QVariantList&)>& row) {
    try {
        db::Query q(db, sql);
        q.bind(params);
        QList<QVariantList> records;
        while (q.next()) {
            QVariantList values;
            for (int i = 0; i < q.columnCount(); ++i) values << q.value(i);
            records << values;
        }
        // Read first, then let the caller write (the statement is done).
        for (const QVariantList& r : records) row(r);
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

std::optional<QVariantList> firstrow(db::Database& db, const QString& sql, const QVariantList& params) {
    try {
        db::Query q(db, sql);
        q.bind(params);
        if (!q.next()) return std::nullopt;
        QVariantList values;
        for (int i = 0; i < q.columnCount(); ++i) values << q.value(i);
        return values;
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

const QString& feevaluefields() {
    static const QString fields = [] {
        QStringList names;
        for (int i = 1; i <= kFeeValueFields; ++i) names << QStringLiteral("F%1").arg(i);
        return names.join(QStringLiteral(", "));
    }();
    return fields;
}

}  // namespace gj::reports::budget
