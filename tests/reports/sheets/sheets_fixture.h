#pragma once
// Row buffers as the record engine leaves them (row 0 the query's column
// names from column 1, rows 1 … its records) and a session over a copy of
// a demo template for the sheets that read the project.
#include <QString>
#include <QStringList>

#include "platform/grid/grid_data.h"
#include "reports/engine/report.h"
#include "sheet/sheet_fixture.h"
#include "support/project_db.h"
#include "support/test_support.h"

namespace gj::test {

// A buffer with the given header and records (each record's cells from
// column 1).
inline void fillbuffer(grid::GridData& b, const QStringList& header, const QList<QStringList>& records = {}) {
    b.setColCount(int(header.size()) + 1);
    b.setRowCount(int(records.size()) + 1);
    for (int c = 0; c < header.size(); ++c) b.setText(0, c + 1, header[c]);
    for (int r = 0; r < records.size(); ++r)
        for (int c = 0; c < records[r].size(); ++c) b.setText(r + 1, c + 1, records[r][c]);
}

// The cells of one column, rows 1 … (hidden rows included).
inline QStringList columncells(const grid::GridData& b, const QString& header) {
    int col = 0;
    for (int c = 1; c < b.colCount(); ++c)
        if (b.text(0, c) == header) col = c;
    QStringList out;
    for (int r = 1; r < b.rowCount(); ++r) out << (col ? b.text(r, col) : QStringLiteral("<none>"));
    return out;
}

// One record row, its cells from column 1 joined by "|".
inline QString rowtext(const grid::GridData& b, int row) {
    QStringList out;
    for (int c = 1; c < b.colCount(); ++c) out << b.text(row, c);
    return out.join(QLatin1Char('|'));
}

// A report with detail columns of these names (title = name) and the given
// title cells; the title of the report as given.
inline void loadreport(reports::Report& report, const QString& title, const QStringList& columns,
                       const QStringList& titlecells = {}) {
    reports::ReportTemplate t;
    t.title = title;
    for (const QString& n : columns) {
        reports::ColumnDef c;
        c.name = n;
        c.field = n;
        c.title = n;
        t.detail.columns.append(c);
        t.fields.append({n, reports::FieldKind::Text});
    }
    for (const QString& n : titlecells) {
        reports::TitleCell cell;
        cell.name = n;
        cell.text = n;
        cell.first = columns.value(0);
        cell.last = columns.value(0);
        t.detail.titlecells.append(cell);
    }
    report.load(t);
}

// A session over a copy of a demo template (unit 3), with a row buffer and
// a report for the sheets that read the project.
class ProjectSheets : public SheetFixture {
protected:
    grid::GridData buffer;
    reports::Report report;
};

}  // namespace gj::test
