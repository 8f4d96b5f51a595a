#include "sheet/refresh_row.h"

#include <QStringList>

#include "calc/fee_program.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_schema.h"
#include "project/project_session.h"

namespace gj::sheet {

namespace {

// The expressions of a select list, split at the commas outside parentheses
// and quotes.
QStringList splitSelectList(const QString& list) {
    QStringList out;
    int depth = 0;
    QChar quote;
    QString cur;
    for (const QChar c : list) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty() || !out.isEmpty()) out << cur.trimmed();
    return out;
}

QString cellText(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Double:
            return num::plainText(v.toDouble());
        case QMetaType::LongLong:
        case QMetaType::Int:
            return QString::number(v.toLongLong());
        default:
            return v.toString();
    }
}

}  // namespace

void refreshrow(project::ProjectSession& session, grid::GridData& grid, int& row, qint64 id) {
    if (!session.projectdb || !session.projectdb->isOpen() || grid.colCount() < 1) return;
    if (row < 0) {
        const int found = grid.findRow(QString::number(id), 2, grid.colCount() - 1);
        if (found < 0) return;
        row = found;
    }
    if (row >= grid.rowCount()) return;

    const QStringList exprs =
        splitSelectList(session.sheetfieldlists[size_t(calc::sheetkind(session.cursheet))]);
    const project::SchemaTable* tjb = project::schematable(QStringLiteral("tjb"));
    if (!tjb) return;
    struct Read {
        int col;
        bool yesno;
    };
    QList<Read> reads;
    QStringList columns;
    for (int k = 0; k < exprs.size(); ++k) {
        const project::SchemaColumn* c = tjb->column(exprs.at(k));
        if (!c || !session.projectdb->hasColumn(QStringLiteral("tjb"), c->def.name)) continue;
        reads.append({k + 1, c->def.kind == db::ColumnKind::YesNo});
        columns << db::quoteIdentifier(c->def.name);
    }
    if (columns.isEmpty()) return;

    db::Recordset rs =
        session.projectdb->query(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                                     QStringLiteral(" FROM tjb WHERE id = ?"),
                                 {id});
    if (rs.eof()) return;
    for (int i = 0; i < reads.size(); ++i) {
        const int col = reads.at(i).col;
        if (col >= grid.colCount()) continue;
        const QVariant v = rs.field(i);
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
            grid.setText(row, col, QString());
            continue;
        }
        if (reads.at(i).yesno) {
            grid.setCheck(grid::CellRange::cell(row, col),
                          v.toLongLong() == 0 ? grid::CheckState::Cleared : grid::CheckState::Ticked);
            continue;
        }
        QString text = cellText(v);
        // Amount columns (from column 9 on) show nothing for 0.
        if (col > 8 && text == QLatin1String("0")) text.clear();
        if (grid.text(row, col) != text) grid.setText(row, col, text);
    }
}

}  // namespace gj::sheet
