/*
 * Gives report builders their access to cells, parameters and the project database. Cells resolves
 * a field position to a buffer column and works directly on the run's buffer, where row 0 holds
 * the headers and column 0 stands for a missing position, so the put family ignores both. Numbers
 * pass through amount on their way into a cell and come back through number or idof. The query
 * helpers catch DbError and report it as false, nullopt or an empty result, so a builder can carry
 * on after a failed statement.
 */
#include "reports/builders/budget_support.h"

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"

namespace gj::reports::budget {

// The header takes row 0, so this is also the number of data rows; with the header alone it is 0
// and a loop from 1 to rows() does nothing.
int Cells::rows() const { return m_ctx.buffer.rowCount() - 1; }
int Cells::columns() const { return m_ctx.buffer.colCount() - 1; }

QString Cells::text(int row, const QString& position) const {
    const int c = column(position);
    return c > 0 ? m_ctx.buffer.text(row, c) : QString();
}

void Cells::put(int row, const QString& position, const QString& text) { putat(row, column(position), text); }

void Cells::put(int row, const QString& position, double value) { putat(row, column(position), value); }

void Cells::put(int row, const QString& position, const QVariant& value) { putat(row, column(position), value); }

void Cells::putat(int row, int column, const QString& text) {
    if (column > 0 && row > 0) m_ctx.buffer.setText(row, column, text);
}

void Cells::putat(int row, int column, double value) {
    if (column > 0 && row > 0) m_ctx.buffer.setText(row, column, amount(value));
}

void Cells::putat(int row, int column, const QVariant& value) {
    if (column <= 0 || row <= 0 || !value.isValid() || value.isNull()) return;
    // A number held as text keeps its stored spelling, while numeric types are formatted by
    // amount, so they look the same as values written through the double overload.
    if (const auto n = storednumber(value); n && value.typeId() != QMetaType::QString)
        putat(row, column, amount(*n));
    else
        putat(row, column, value.toString());
}

std::optional<double> Cells::number(int row, const QString& position) const { return num::numberOf(text(row, position)); }

QString Cells::at(int row, int column) const { return column > 0 ? m_ctx.buffer.text(row, column) : QString(); }

void Cells::setat(int row, int column, const QString& text) {
    // The column here comes from the caller, not from the field positions, so it is checked
    // against the buffer's width as well.
    if (column > 0 && row > 0 && column < m_ctx.buffer.colCount()) m_ctx.buffer.setText(row, column, text);
}

int Cells::headercolumn(const QString& name) const {
    // The search starts at column 1, which leaves 0 free to mean that no header matched.
    for (int c = 1; c < m_ctx.buffer.colCount(); ++c)
        if (m_ctx.buffer.text(0, c).compare(name, Qt::CaseInsensitive) == 0) return c;
    return 0;
}

// Rows from `row` on move down by `count`, so row numbers and a rows() result taken earlier no
// longer fit.
void Cells::insert(int row, int count) { m_ctx.buffer.insertRows(row, count); }
int Cells::append() { return m_ctx.buffer.appendRow(); }
void Cells::remove(int row) { m_ctx.buffer.removeRows(row, 1); }

QString amount(double value) { return num::plainText(value); }

std::optional<double> storednumber(const QVariant& value) { return db::storedNumber(value); }

std::optional<qint64> idof(const QString& text) {
    // Plain digits (the common case) read at once: what numberOf gives them.
    if (!text.isEmpty() && text.size() <= 15) {
        // Fifteen digits stay below 10^15, so v cannot overflow and a double would hold the same
        // value exactly. "207" builds up as 2, 20, 207; a sign, point or space leaves the text to
        // numberOf.
        qint64 v = 0;
        bool digits = true;
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u < u'0' || u > u'9') {
                digits = false;
                break;
            }
            v = v * 10 + (u - u'0');
        }
        if (digits) return v;
    }
    const auto n = num::numberOf(text);
    // The round trip through qint64 lets whole numbers through only: 12.5 becomes 12, differs, and
    // is no id.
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
    // All records are read before the first call of `row`, so a failure while reading means no
    // calls at all. A DbError thrown by `row` itself also ends up here and gives false, with the
    // earlier records already handled.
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

QString sizeunit(db::Database& db) {
    QString unit, caption;
    // The order by id makes the first non-empty entry of each kind win. A failed statement leaves
    // both texts empty, so the result is empty too.
    eachrow(db, QStringLiteral("SELECT bl, mc, nr FROM gcxx WHERE bl IN ('JZDW', 'jzmj') ORDER BY id"), {},
            [&](const QVariantList& v) {
                if (v[0].toString() == QLatin1String("JZDW")) {
                    if (unit.isEmpty()) unit = v[2].toString().trimmed();
                } else if (caption.isEmpty()) {
                    caption = v[1].toString().trimmed();
                }
            });
    if (!unit.isEmpty()) return unit;
    // Full-width brackets become ASCII ones so that a single search covers both spellings.
    caption.replace(QStringLiteral("（"), QStringLiteral("(")).replace(QStringLiteral("）"), QStringLiteral(")"));
    const qsizetype open = caption.lastIndexOf(QLatin1Char('('));
    if (!caption.endsWith(QLatin1Char(')')) || open < 0) return {};
    // For "面积(m2)" the size is 6 and open is 2, so mid(3, 2) gives "m2".
    return caption.mid(open + 1, caption.size() - open - 2).trimmed();
}

QString perunittitle(const QString& title, const QString& unit, bool wan) {
    if (unit.isEmpty()) return title;
    for (const QString& open : {QStringLiteral("(万元/"), QStringLiteral("(元/")}) {
        const qsizetype at = title.indexOf(open);
        const qsizetype end = at < 0 ? -1 : title.indexOf(QLatin1Char(')'), at);
        // Without a closing bracket end is -1 and the title falls through to the added form.
        // "单位投资(万元/km)" with unit "m2" becomes "单位投资(万元/m2)"; `wan` plays no part when a bracket
        // is replaced.
        if (end > at) return title.left(at + open.size()) + unit + title.mid(end);
    }
    return title + (wan ? QStringLiteral("(万元/%1)") : QStringLiteral("(元/%1)")).arg(unit);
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

QHash<qint64, UnitRow> unitrows(db::Database& db, const QVariant& unit, qsizetype expected) {
    QHash<qint64, UnitRow> rows;
    if (expected > 0) rows.reserve(expected);
    static const QByteArray ownmaterial = QStringLiteral("甲供材").toUtf8();
    // The kinds by their stored text, read without making a string of it.
    static const QByteArray bill = QStringLiteral("清单").toUtf8(), division = QStringLiteral("分部").toUtf8(),
                            equipment = QStringLiteral("设备").toUtf8();
    static const QList<QByteArray> items = [] {
        QList<QByteArray> out;
        for (const char* k : {"子目", "估价", "人工", "材料", "机械", "主材", "配合比", "费用"}) out << QByteArray(k);
        return out;
    }();
    const auto kindof = [&](const db::Query::Cell& cell) {
        using K = UnitRow::Kind;
        // An empty kind counts as an item, as calc::isitemkind counts it.
        if (cell.kind == db::Query::Cell::Null || cell.bytes.isEmpty()) return K::Item;
        if (cell.kind != db::Query::Cell::Text) return K::Heading;
        if (cell.bytes == bill) return K::Bill;
        if (cell.bytes == division) return K::Division;
        if (cell.bytes == equipment) return K::Equipment;
        for (const QByteArray& k : items)
            if (cell.bytes == k) return K::Item;
        return K::Heading;
    };
    try {
        db::Query q(db, QStringLiteral("SELECT id, rowid, zcdj, gcf, sh, sbdj, gcl, fy, dj, hj, hj - ifnull(dezcf, 0), "
                                       "dwxs, lb FROM tjb WHERE glid = ?"));
        q.bind({unit});
        // The cells follow the column order of the SELECT, so a column added there changes the
        // indexes below and both counts of 13.
        db::Query::Cell cells[13];
        while (q.next()) {
            q.cells(0, 13, cells);
            const std::optional<double> id = cells[0].number();
            if (!id || *id != double(qint64(*id))) continue;
            const qint64 rowid = cells[1].integer;
            // An unchanged size after the operator[] below means the id was already present.
            // Testing rowid alone would fail, since a new entry starts at 0 and would be skipped.
            // For rowids 9, 3 and 12 under one id, 9 is stored, 3 replaces it and 12 is passed
            // over.
            const qsizetype known = rows.size();
            UnitRow& r = rows[qint64(*id)];
            if (rows.size() == known && r.rowid < rowid) continue;
            r.rowid = rowid;
            r.zcdj = cells[2].number();
            r.ownmaterial = cells[3].kind == db::Query::Cell::Text && cells[3].bytes == ownmaterial;
            r.sh = cells[4].number();
            r.sbdj = cells[5].number();
            r.gcl = cells[6].number();
            r.fy = cells[7].kind == db::Query::Cell::Null ? QString() : q.text(7);
            r.dj = cells[8].value();
            r.hj = cells[9].value();
            r.hjlessmaterial = cells[10].value();
            const std::optional<double> parent = cells[11].number();
            // A missing or fractional parent is stored as 0, the same as the field's default.
            r.parent = parent && *parent == double(qint64(*parent)) ? qint64(*parent) : 0;
            r.kind = kindof(cells[12]);
        }
    } catch (const db::DbError&) {
        rows.clear();  // as every look-up failing: nothing found
    }
    return rows;
}

const QString& feevaluefields() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const QString fields = [] {
        QStringList names;
        for (int i = 1; i <= kFeeValueFields; ++i) names << QStringLiteral("F%1").arg(i);
        return names.join(QStringLiteral(", "));
    }();
    return fields;
}

}  // namespace gj::reports::budget
