#pragma once
// A session over a copy of the power-line demo template (unit 3) with the
// demo quota library opened as a window opens it, the three sheets laid out
// and loaded into the session's grids and the unit priced: what the
// generators find when a user runs them on a new project.
#include <QFile>
#include <functional>
#include <memory>

#include "app/app_state.h"
#include "calc/load_services.h"
#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_loader.h"
#include "support/project_db.h"
#include "support/test_support.h"
#include "tools/generators/generated_rows.h"

namespace gj::test {

class GeneratorFixture : public ::testing::Test {
protected:
    std::unique_ptr<project::ProjectSession> s;

    void SetUp() override { app::resetappstate(); }
    void TearDown() override {
        sheet::loadprogress() = {};
        s.reset();
    }

    // Opens the template; `prepare` changes its rows before the window
    // would open it.
    void open(const std::function<void(db::Database&)>& prepare = {}) {
        s = std::make_unique<project::ProjectSession>(0);
        templatecopy(*s, QStringLiteral("演示送电线路"));
        if (prepare) prepare(*s->projectdb);
        s->projectpath = s->projectdb->path();
        s->curunit = 3;
        s->loadsettings();
        s->pricingmode = project::readxtxx(*s->projectdb, QStringLiteral("计价方式")).value_or(QStringLiteral("4")).toInt();
        s->quotalibname = QStringLiteral("演示建筑装饰定额");
        libraries::OpenDekContext ctx;
        ctx.project = s->projectdb.get();
        ctx.curunit = 3;
        ctx.pricingmode = s->pricingmode;
        ASSERT_TRUE(libraries::opendek(s->libraries, dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), ctx,
                                       QStringLiteral("演示建筑装饰定额")));
        sheet::loadunitsheets(*s);
        s->cursheet = 1;
        calc::loadjs(*s, 1, 1);
        ASSERT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    }

    db::Database& d() { return *s->projectdb; }
    grid::GridData& g(int n) { return *s->window.mstj(n); }
    int gridrow(int n, qint64 id) { return tools::gridrowof(g(n), id); }
    QStringList rows(const QString& sql, const QVariantList& params = {}) { return rowsof(d(), sql, params); }
    double number(qint64 id, const char* field) {
        return d().scalar(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(QLatin1String(field)), {id}).toDouble();
    }
    // The rows the template starts with have ids up to this one; rows a
    // generator adds get higher ones.
    static constexpr qint64 kLastTemplateRow = 3002;
    // Every added item row of the grid `n` below the row of `parent`, in
    // grid order, as "code|quantity": the items a user sees under the heading.
    QStringList shownunder(int n, qint64 parent) {
        QStringList out;
        grid::GridData& grid = g(n);
        const int first = gridrow(n, parent);
        if (first < 0) return out;
        const int last = grid.isNode(first) ? std::max(first, grid.subtreeEnd(first)) : first;
        for (int r = first + 1; r <= last; ++r) {
            const qint64 id = grid.text(r, grid.colCount() - 1).toLongLong();
            if (id <= kLastTemplateRow) continue;
            if (d().scalar(QStringLiteral("SELECT lb FROM tjb WHERE id = ?"), {id}).toString() != QStringLiteral("子目"))
                continue;
            out << d().scalar(QStringLiteral("SELECT deh FROM tjb WHERE id = ?"), {id}).toString() + QLatin1Char('|') +
                       num::plainText(num::roundHalfEven(number(id, "gcl"), 6));
        }
        return out;
    }
    // Every row of the grids names a row of the unit and every row of the
    // unit's sheets is shown once.
    void gridsmatchthedatabase() {
        for (int n : {1, 10}) {
            QStringList shown;
            for (int r = 2; r < g(n).rowCount(); ++r) shown << g(n).text(r, g(n).colCount() - 1);
            shown.sort();
            QStringList stored = rows(QStringLiteral("SELECT id FROM tjb WHERE glid = 3 AND bg = ?"), {n});
            stored.sort();
            EXPECT_EQ(shown, stored) << "sheet " << n;
        }
    }
};

}  // namespace gj::test
