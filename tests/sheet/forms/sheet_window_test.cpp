// The project window shows the current unit's sheets through the installed
// loader, with the main window's progress bar driven by the load.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>

#include "app/app_state.h"
#include "platform/db/database.h"
#include "platform/grid/grid_view.h"
#include "app/forms/fortb.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/unit_tree.h"
#include "project/unit_load.h"
#include "sheet/sheet_loader.h"
#include "sheet/sheet_services.h"
#include "support/test_support.h"

using namespace gj;

namespace {

// Fills a working copy of the template with ten rows of its own and checks that opening the
// project window loads them into sheet 1. SetUp prepares only the session; each test calls open()
// itself, so it can change the data or the sheet first and open a second window on the same
// session. open() puts a progress bar in the status bar before the load starts, since the load
// drives it. The load hooks are global and are cleared on both sides of a test.
class SheetWindow : public ::testing::Test {
protected:
    std::unique_ptr<project::ProjectSession> s;
    std::unique_ptr<QMainWindow> main;
    app::Fortb* f = nullptr;
    // A child of main, as f is, so main.reset() deletes both and the next open() assigns them
    // anew.
    QProgressBar* bar = nullptr;

    void SetUp() override {
        app::resetappstate();
        project::unitloadhooks() = {};
        const QString copy = test::tempDir() + QStringLiteral("/~$演示清单计价.vxqd");
        // QFile::copy() does not overwrite, so this also fails when a copy of that name is already
        // there.
        ASSERT_TRUE(QFile::copy(test::dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), copy));
        // The copy takes over the permissions of its source, and a read-only template would give a
        // file that cannot be opened for writing.
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        s = std::make_unique<project::ProjectSession>(0);
        s->workcopypath = copy;
        s->projectdb = std::make_unique<db::Database>();
        s->projectdb->open(copy, db::OpenMode::ReadWrite);
        s->loadsettings();
        project::buildunittree(*s);
        s->curunit = 3;
        // The window shows only the rows laid out here.
        s->projectdb->execute(QStringLiteral("DELETE FROM tjb"));
        // lbid is the outline depth and dwxs the id of the parent. The material (id 10) has depth
        // 4 but parent 8, so it belongs to the bill itself and not to the quota (id 9) just above
        // it.
        struct R {
            int id, lbid, dwxs;
            const char *lb, *deh, *mc, *dw;
            double gcl, dj;
        };
        const R rows[] = {
            {1, 0, 0, "工程", "", "演示单位工程", "", 0, 0},
            {2, 1, 1, "分部", "A.1", "土石方工程", "", 1, 0},
            {3, 2, 2, "清单", "010101003001", "挖沟槽土方 三类土 深2m内", "m3", 132, 48.6},
            {4, 3, 3, "子目", "A1-5", "人工挖沟槽土方 三类土 深度2m以内", "100m3", 1.32, 4862.1},
            {5, 2, 2, "清单", "010103001001", "回填方 夯填", "m3", 80, 39.2},
            {6, 3, 5, "子目", "A1-25", "回填土 夯填", "100m3", 0.8, 3917.5},
            {7, 1, 1, "分部", "A.4", "砌筑工程", "", 1, 0},
            {8, 2, 7, "清单", "010401001001", "砖基础 M5水泥砂浆", "m3", 24.5, 412.3},
            {9, 3, 8, "子目", "A4-1", "砖基础 水泥砂浆M5.0", "10m3", 2.45, 4123},
            {10, 4, 8, "主材", "040103", "标准砖 240×115×53", "千块", 12.9, 520},
        };
        // Numbers the rows 1 to 10 in the order of the table.
        int syid = 1;
        for (const R& r : rows) {
            // The amounts derive from quantity and unit price: for id 3, hj is 132 * 48.6 =
            // 6415.2. The four shares 0.3, 0.55, 0.05 and 0.1 add up to the whole unit price. delb
            // is 2 for a bill and 3 for every other kind of row.
            s->projectdb->execute(
                QStringLiteral("INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, deh, mc, dw, gcl, dj, hj, rgf, clf, "
                               "jxf, glf, zgj, lr, zcf, delb) VALUES (?, 3, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "0, 0, 0, ?)"),
                {r.id, r.lbid, r.dwxs, syid++, QString::fromUtf8(r.lb), QString::fromUtf8(r.deh), QString::fromUtf8(r.mc),
                 QString::fromUtf8(r.dw), r.gcl, r.dj, r.gcl * r.dj, r.dj * 0.3, r.dj * 0.55, r.dj * 0.05, r.dj * 0.1,
                 QString::fromUtf8(r.lb) == QStringLiteral("清单") ? 2 : 3});
        }
    }
    void TearDown() override {
        // The window refers to the session, which lives until the fixture itself is destroyed.
        main.reset();
        project::unitloadhooks() = {};
        sheet::loadprogress() = {};
    }
    void open() {
        main = std::make_unique<QMainWindow>();
        bar = new QProgressBar(main.get());
        main->statusBar()->addWidget(bar);
        f = new app::Fortb(*s);
        main->setCentralWidget(f);
        main->resize(1280, 800);
        main->show();
        // The window loads its unit once it stands in the main window.
        QApplication::processEvents();
    }
};

TEST_F(SheetWindow, OpeningTheWindowShowsTheUnitsRows) {
    open();
    const grid::GridData& sheet = *s->window.mstj(1);
    // Two heading rows and the ten rows of the unit, so the row with id n stands at sheet row n +
    // 1.
    ASSERT_EQ(sheet.rowCount(), 12);
    EXPECT_EQ(sheet.text(4, 4), QStringLiteral("挖沟槽土方 三类土 深2m内"));
    EXPECT_EQ(sheet.text(4, 0), QStringLiteral("1"));
    // Column 0 numbers the bills alone: ids 3, 5 and 8 get 1, 2 and 3, and id 8 stands at row 9.
    EXPECT_EQ(sheet.text(9, 0), QStringLiteral("3"));
    // Row 11 is the material with id 10, whose lbid is 4.
    EXPECT_EQ(sheet.outlineLevel(11), 4);
    EXPECT_EQ(sheet.currentRow(), 5);  // the first 子目
    EXPECT_EQ(f->mstj(1)->model()->rowCount(), 12);
    // The load ran the progress bar and left it at 0.
    EXPECT_EQ(bar->maximum(), 11);
    EXPECT_EQ(bar->value(), 0);

    f->sstab1(0)->setCurrentIndex(1);
    QApplication::processEvents();
    // The widths matter only for the picture; no later check reads the sheet.
    f->mstj(1)->resizeColumnsToContents();
    QApplication::processEvents();
    const QImage shot = main->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    shot.save(QStringLiteral("/tmp/sheet.png"));
}

TEST_F(SheetWindow, ShowingAUnitAgainLoadsItsSheetsThroughTheWindow) {
    open();
    // SetUp emptied the hooks, so a loader found here was installed by opening the window.
    ASSERT_TRUE(project::unitloadhooks().loadsheets);
    // This changes the database only. The sheet keeps the old name until loadxm() loads the unit
    // through the hook.
    s->projectdb->execute(QStringLiteral("UPDATE tjb SET mc = '挖基坑土方' WHERE id = 3"));
    project::loadxm(*s);
    EXPECT_EQ(s->window.mstj(1)->text(4, 4), QStringLiteral("挖基坑土方"));
    // A window opened on sheets that do not show the unit loads it.
    main.reset();
    // Leaves just the two heading rows, so the 12 rows expected below can come only from the load
    // of the second window.
    s->window.mstj(1)->setRowCount(2);
    open();
    EXPECT_EQ(s->window.mstj(1)->rowCount(), 12);
}

}  // namespace
