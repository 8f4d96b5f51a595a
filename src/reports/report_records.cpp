#include "reports/report_records.h"

#include <QDate>

#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/info_pages.h"
#include "project/project_session.h"
#include "reports/engine/report.h"

namespace gj::reports {
namespace {

QString celltext(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    if (v.typeId() == QMetaType::Double) return num::plainText(v.toDouble());
    return v.toString();
}

QVariant fieldvalue(const QString& cell, int code) {
    if (cell.isEmpty()) return QString();
    double d = 0;
    const bool numeric = num::isNumeric(cell, &d);
    if (code != 1 && !numeric) {
        // A date field takes a date text as it is written.
        if (code == 8) {
            const QDate date = QDate::fromString(cell.left(10), Qt::ISODate);
            if (date.isValid()) return date;
        }
        return 0.0;
    }
    switch (code) {
    case 1: return cell;
    case 3:
    case 5: return d;
    case 7: return d != 0;
    case 8: return QDate(1899, 12, 30).addDays(qint64(d));
    default: return cell;
    }
}

}  // namespace

std::optional<BoundQuery> bindparameters(const QString& query, const Report& report) {
    BoundQuery out;
    bool quoted = false;
    for (qsizetype i = 0; i < query.size(); ++i) {
        const QChar c = query.at(i);
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (c != QLatin1Char('[')) {
            out.sql += c;
            continue;
        }
        const qsizetype close = query.indexOf(QLatin1Char(']'), i + 1);
        const QString name = close < 0 ? QString() : query.mid(i + 1, close - i - 1).trimmed();
        if (quoted) {
            // Inside a literal a parameter joins the literal as a bound
            // value ('a[x]b' reads 'a' || ? || 'b'); any other "[…]" is
            // literal text (a pattern class).
            if (close < 0 || !report.hasparameter(name)) {
                out.sql += c;
                continue;
            }
            out.sql += QStringLiteral("' || ? || '");
            out.params << QVariant(report.parametertext(name));
            i = close;
            continue;
        }
        if (close < 0) return std::nullopt;
        if (!report.hasparameter(name)) return std::nullopt;
        out.sql += QLatin1Char('?');
        out.params << (report.parameterisnumber(name) ? QVariant(report.parameternumber(name))
                                                      : QVariant(report.parametertext(name)));
        i = close;
    }
    return out;
}

std::optional<int> fetchreportrecords(project::ProjectSession& session, Report& report, QString& query, int& flag) {
    (void)flag;
    grid::GridData& buffer = session.window.msbb();
    buffer.setFixedRows(0);
    buffer.setFixedCols(0);
    buffer.setRowCount(1);
    buffer.setColCount(1);
    buffer.clearCells({0, 0, 0, 0});
    if (!session.projectdb || !session.projectdb->isOpen()) return std::nullopt;

    const auto bound = bindparameters(query, report);
    if (!bound) return std::nullopt;
    const auto data = project::runpagequery(*session.projectdb, bound->sql, bound->params);
    if (!data) return std::nullopt;
    buffer.setColCount(int(data->columns.size()) + 1);
    for (int c = 0; c < data->columns.size(); ++c) buffer.setText(0, c + 1, data->columns[c]);
    buffer.setRowCount(int(data->rows.size()) + 1);
    for (int r = 0; r < data->rows.size(); ++r) {
        const QVariantList& row = data->rows[r];
        for (int c = 0; c < row.size(); ++c) {
            const QString text = celltext(row[c]);
            if (!text.isEmpty()) buffer.setText(r + 1, c + 1, text);
        }
    }

    // Each field takes the buffer column of its own query column.
    QList<std::pair<int, int>> matched;  // field, buffer column
    for (int f = 0; f < report.fieldcount(); ++f)
        for (int c = 0; c < data->columns.size(); ++c)
            if (data->columns[c].compare(report.fieldname(f), Qt::CaseInsensitive) == 0) {
                matched.append({f, c + 1});
                break;
            }
    int handed = 0;
    for (int r = 1; r < buffer.rowCount(); ++r) {
        if (buffer.isRowHidden(r)) continue;
        report.append();
        for (const auto& [f, c] : matched) report.setvalue(f, fieldvalue(buffer.text(r, c), report.fieldtypecode(f)));
        report.post();
        ++handed;
    }
    return handed;
}

}  // namespace gj::reports
