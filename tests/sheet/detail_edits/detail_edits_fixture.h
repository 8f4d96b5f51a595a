#pragma once
// Sheet 1 of the demo template (EditFixture) with the detail grids of the
// project window filled as the lower tabs and pages fill them, a writable
// copy of the demo quota library, and an edit helper that ends a cell edit
// the way the grid reports it to the after-edit.
#include <QFile>

#include "../cell_edit/edit_fixture.h"
#include "project/info_pages.h"
#include "project/window_hooks.h"
#include "sheet/after_edit.h"
#include "sheet/detail_grids.h"

namespace gj::test {

class DetailEditFixture : public EditFixture {
protected:
    int pagesshown = 0;  // loadgcxx calls

    void SetUp() override {
        EditFixture::SetUp();
        if (HasFatalFailure()) return;
        project::windowhooks().loadgcxx = [this](project::ProjectSession&) { ++pagesshown; };
        prompts().clear();
    }

    void openquotas() {
        const QString copy = tempDir() + QStringLiteral("/quotas.dde");
        ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), copy));
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        s->libraries.quotalibdb = std::make_unique<db::Database>();
        s->libraries.quotalibdb->open(copy, db::OpenMode::ReadWrite);
    }
    db::Database& q() { return *s->libraries.quotalibdb; }

    // The user changes cell (r, c) of grid n to text and leaves it.
    bool edit(int n, int r, int c, const QString& text) {
        s->editoldtext = g(n).text(r, c);
        g(n).setCurrentCell(r, c);
        g(n).setText(r, c, text);
        return sheet::afteredit(*s, n, r, c);
    }

    // Grid 0 shows the information page of that name as the page view does:
    // captions in row 0, field names in the last fixed row, the key last.
    void showpage(const QString& name) {
        const QList<project::InfoPage> pages = project::infopages(d());
        int position = 0;
        for (int i = 0; i < pages.size(); ++i)
            if (pages[i].mc == name) position = i + 1;
        ASSERT_GT(position, 0) << name.toStdString();
        const project::PagePlan plan = project::planpage(d(), position, name, s->curunit);
        ASSERT_EQ(plan.kind, project::PageKind::Side);
        project::applyplan(*s, plan);
        const auto data = project::runpagequery(d(), plan.query, plan.params);
        ASSERT_TRUE(data.has_value());
        const int fixed = plan.layout.fixedrows;
        grid::GridData& g0 = layout(0, fixed + int(data->rows.size()), int(data->columns.size()), fixed);
        for (int c = 0; c < data->columns.size(); ++c) {
            g0.setText(0, c, plan.layout.row1.value(c));
            g0.setText(fixed - 1, c, data->columns[c]);
        }
        for (int r = 0; r < data->rows.size(); ++r)
            for (int c = 0; c < data->columns.size(); ++c) g0.setText(fixed + r, c, data->rows[r][c].toString());
    }

    // Grid n with `rows` rows of `cols` columns, the first `fixed` of them
    // header rows.
    grid::GridData& layout(int n, int rows, int cols, int fixed) {
        grid::GridData& grid = g(n);
        grid.setColCount(cols);
        grid.setFixedRows(0);
        grid.setRowCount(rows);
        grid.setFixedRows(fixed);
        return grid;
    }

    QVariant value(const QString& sql, const QVariantList& params = {}) { return d().scalar(sql, params); }
};

}  // namespace gj::test
