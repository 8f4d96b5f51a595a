#pragma once
// A run of the titled builders over a small buffer: a project database made
// by the creation routine (unit 3), a report whose fields are the buffer's
// columns, and the run's context built as the record engine builds it.
#include <gtest/gtest.h>

#include <memory>

#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "reports/builders/build_context.h"
#include "reports/engine/report.h"
#include "reports/field_positions.h"
#include "support/project_db.h"

namespace gj::test {

class BuilderFixture : public ::testing::Test {
protected:
    std::unique_ptr<project::ProjectSession> s;
    std::unique_ptr<reports::Report> report;
    std::unique_ptr<grid::GridData> buffer;
    std::unique_ptr<reports::BuildContext> ctx;

    void SetUp() override {
        s = std::make_unique<project::ProjectSession>(0);
        newprojectdb(*s);
        s->curunit = 3;
    }

    db::Database& d() { return *s->projectdb; }

    // The buffer: row 0 the column names, then one row per list of cells
    // (the report's fields are the columns, in their order).
    reports::BuildContext& run(const QString& title, const QString& query, int flag, const QStringList& columns,
                               const QList<QStringList>& rows) {
        report = std::make_unique<reports::Report>();
        reports::ReportTemplate def;
        def.title = title;
        for (const QString& c : columns) def.fields.append(reports::FieldDef{c});
        report->load(def);
        buffer = std::make_unique<grid::GridData>(int(rows.size()) + 1, int(columns.size()) + 1);
        for (int c = 0; c < columns.size(); ++c) buffer->setText(0, c + 1, columns[c]);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) buffer->setText(r + 1, c + 1, rows[r][c]);
        ctx = std::make_unique<reports::BuildContext>(reports::makebuildcontext(
            *s, *buffer, *report, query, flag, reports::findfieldpositions(*report, columns, flag)));
        return *ctx;
    }

    // The data rows, each as its cells joined by "|" ("~" before a hidden row).
    QStringList rows() const {
        QStringList out;
        for (int r = 1; r < buffer->rowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c < buffer->colCount(); ++c) cells << buffer->text(r, c);
            out << (buffer->isRowHidden(r) ? QStringLiteral("~") : QString()) + cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // One column of the data rows.
    QStringList column(const QString& name) const {
        QStringList out;
        int col = 0;
        for (int c = 1; c < buffer->colCount(); ++c)
            if (buffer->text(0, c) == name) col = c;
        for (int r = 1; r < buffer->rowCount(); ++r) out << buffer->text(r, col);
        return out;
    }
};

}  // namespace gj::test
