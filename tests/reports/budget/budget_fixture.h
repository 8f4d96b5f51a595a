#pragma once
// A report run over a small project: the report's fields (and detail
// columns of the same names), a row buffer laid out as the query would
// load it, and item rows of unit 3 in an in-memory project database.
#include <QHash>
#include <QStringList>
#include <memory>
#include <utility>

#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "reports/builders/budget_builders.h"
#include "reports/engine/report.h"
#include "reports/field_positions.h"
#include "support/project_db.h"
#include "support/test_support.h"

namespace gj::test {

using Values = QList<std::pair<QString, QVariant>>;

class BudgetFixture : public ::testing::Test {
public:
    void SetUp() override {
        s = std::make_unique<project::ProjectSession>(0);
        newprojectdb(*s);
        s->curunit = 3;
    }

    // One row into `table` (glid 3 unless given, in tables that have one).
    void row(const QString& table, Values values) {
        bool unit = !s->projectdb->hasColumn(table, QStringLiteral("glid"));
        for (const auto& [k, v] : values) unit = unit || k == QStringLiteral("glid");
        if (!unit) values.append({QStringLiteral("glid"), 3});
        QStringList names, marks;
        QVariantList params;
        for (const auto& [k, v] : values) {
            names << k;
            marks << QStringLiteral("?");
            params << v;
        }
        s->projectdb->execute(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(','), marks.join(',')), params);
    }

    // The report's fields and detail columns are `fields`; `columns` adds
    // detail columns of no field; `formats` a field's column's number
    // pattern ("0.00").
    void setreport(const QStringList& fields, const QStringList& columns = {},
                   const QHash<QString, QString>& formats = {}) {
        reports::ReportTemplate def;
        for (const QString& f : fields) {
            def.fields.append(reports::FieldDef{f});
            def.detail.columns.append(reports::ColumnDef{f, f, f, 2, formats.value(f)});
        }
        for (const QString& c : columns) def.detail.columns.append(reports::ColumnDef{c, {}, c, 2, {}});
        report.load(def);
    }

    // The buffer as the query loads it: row 0 the column names, a row per
    // record (query column j in buffer column j + 1).
    void fill(const QStringList& header, const QList<QStringList>& rows) {
        this->header = header;
        buffer.setRowCount(0);
        buffer.setColCount(0);
        buffer.setFixedRows(0);
        buffer.setFixedCols(0);
        buffer.setColCount(int(header.size()) + 1);
        buffer.setRowCount(int(rows.size()) + 1);
        for (int c = 0; c < header.size(); ++c) buffer.setText(0, c + 1, header[c]);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) buffer.setText(r + 1, c + 1, rows[r][c]);
    }

    reports::BuildContext context(const QString& title, const QString& query, int flag = 0) {
        report.settitle(title);
        reports::BuildContext ctx(*s, buffer, report);
        ctx.title = title;
        ctx.query = query;
        ctx.flag = flag;
        ctx.positions = reports::findfieldpositions(report, header, flag);
        ctx.unit = s->curunit;
        return ctx;
    }

    // A buffer cell by its column's header.
    QString cell(int row, const QString& column) const {
        const int c = int(header.indexOf(column)) + 1;
        return c > 0 ? buffer.text(row, c) : QString();
    }
    // One column of every data row.
    QStringList column(const QString& name) const {
        QStringList out;
        for (int r = 1; r < buffer.rowCount(); ++r) out << cell(r, name);
        return out;
    }
    // Rows whose 名称 is `name`.
    int find(const QString& name, const QString& by = QStringLiteral("名称")) const {
        for (int r = 1; r < buffer.rowCount(); ++r)
            if (cell(r, by) == name) return r;
        return -1;
    }

    std::unique_ptr<project::ProjectSession> s;
    grid::GridData buffer;
    reports::Report report;
    QStringList header;
};

}  // namespace gj::test
