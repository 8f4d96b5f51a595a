#pragma once
// A session over a copy of a demo template (unit 3; the bill-of-quantities one unless chosen),
// with helpers that put item rows into it.
#include <QFile>
#include <QString>
#include <memory>

#include "app/app_state.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "project/window_hooks.h"
#include "sheet/refresh_row.h"
#include "sheet/sheet_loader.h"
#include "sheet/sheet_services.h"
#include "support/test_support.h"

namespace gj::test {

class SheetFixture : public ::testing::Test {
protected:
    std::unique_ptr<project::ProjectSession> s;
    // The shipped template the session works on (a derived fixture may pick
    // the quota-budget one before SetUp).
    QString templatename = QStringLiteral("演示清单计价");

    void SetUp() override {
        app::resetappstate();
        const QString copy = tempDir() + QStringLiteral("/~$") + templatename + QStringLiteral(".vxqd");
        ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/模板文件/") + templatename + QStringLiteral(".vxqd"), copy));
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        s = std::make_unique<project::ProjectSession>(0);
        s->projectdb = std::make_unique<db::Database>();
        s->projectdb->open(copy, db::OpenMode::ReadWrite);
        s->loadsettings();
        s->curunit = 3;
    }
    void TearDown() override {
        project::windowhooks() = {};
        sheet::loadprogress() = {};
        s.reset();
    }

    db::Database& d() { return *s->projectdb; }
    grid::GridData& g(int n) { return *s->window.mstj(n); }
    // For a fixture that lays out every sheet row itself: the rows the
    // template starts with (its measures sheet's division) go first.
    void emptysheets() { d().execute(QStringLiteral("DELETE FROM tjb")); }

    // One tjb row of unit 3 (or `glid`).
    void row(qint64 id, int bg, int lbid, qint64 dwxs, int syid, const QString& lb, const QString& mc,
             double gcl = 0, double dj = 0, const QString& fy = {}, qint64 glid = 3) {
        const int delb = lb == QStringLiteral("清单") ? 2
                         : lb == QStringLiteral("子目") ? 3
                         : lb == QStringLiteral("主材") ? 4
                         : lb == QStringLiteral("注解") ? -1
                                                       : 0;
        // The parts of the unit price are 0 but rgf, so dj shows rgf.
        d().execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, mc, gcl, dj, hj, rgf, fy, delb, "
                                   "deh, clf, jxf, glf, zgj, lr, zcf) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                   "0, 0, 0, 0, 0, 0)"),
                    {id, glid, bg, lbid, dwxs, syid, lb, mc, gcl, dj, gcl * dj, dj, fy, delb,
                     QStringLiteral("C%1").arg(id)});
    }

    // Appends a row to the grid of sheet 1 for tjb row id (refreshed from
    // the database) and puts the cursor on it.
    int showrow(qint64 id) {
        grid::GridData& grid = g(1);
        const int r = grid.appendRow();
        grid.setText(r, grid.colCount() - 1, QString::number(id));
        int rr = r;
        sheet::refreshrow(*s, grid, rr, id);
        grid.setCurrentCell(r, 2);
        return r;
    }

    // The grid row showing a tjb id; -1 when none.
    int gridrow(int n, qint64 id) {
        grid::GridData& grid = g(n);
        return grid.findRow(QString::number(id), 2, grid.colCount() - 1);
    }
};

}  // namespace gj::test
