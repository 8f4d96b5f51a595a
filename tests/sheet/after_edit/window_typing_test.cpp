// Typing into sheet 1 of a project window as the user does: the cell editor
// of the window's grid view, Enter in the code cell of a new quota row
// under a bill, then a quantity; the quota ends priced from its composition
// and the bill and top row rolled up.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include "app/app_state.h"
#include "platform/db/database.h"
#include "platform/grid/grid_view.h"
#include "platform/numbers/numbers.h"
#include "app/forms/fortb.h"
#include "project/project_session.h"
#include "project/unit_tree.h"
#include "project/window_hooks.h"
#include "sheet/sheet_loader.h"
#include "sheet/sheet_services.h"
#include "support/test_support.h"

using namespace gj;

namespace {

// Drives a real project window through its cell editor and reads the results back from the
// database. SetUp opens a writable copy of the demo project, inserts a top row, a bill and an
// empty quota row, and only then builds the unit tree and the window. The test types a code and a
// quantity into the quota row and follows the price up through the bill to the top row.
class WindowTyping : public ::testing::Test {
protected:
    std::unique_ptr<project::ProjectSession> s;
    std::unique_ptr<QMainWindow> main;
    // Owned by main through setCentralWidget, so it is gone once main is reset.
    app::Fortb* f = nullptr;

    void SetUp() override {
        app::resetappstate();
        const QString copy = test::tempDir() + QStringLiteral("/~$演示清单计价.vxqd");
        ASSERT_TRUE(QFile::copy(test::dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), copy));
        // QFile::copy carries the permissions over, so a read-only template would give a copy that
        // cannot be opened for writing.
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        s = std::make_unique<project::ProjectSession>(0);
        s->workcopypath = copy;
        s->projectdb = std::make_unique<db::Database>();
        s->projectdb->open(copy, db::OpenMode::ReadWrite);
        s->loadsettings();
        s->curunit = 3;
        s->libraries.quotalibdb = std::make_unique<db::Database>();
        s->libraries.quotalibdb->open(test::dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"),
                                      db::OpenMode::ReadOnly);
        s->quotalibname = s->libraries.quotalibname = QStringLiteral("演示建筑装饰定额");
        db::Database& d = *s->projectdb;
        // The fourth value is the parent's id, giving the chain 1, 2, 3 with 0 above the top row;
        // the fixed glid of 3 matches curunit.
        const QString insert = QStringLiteral(
            "INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, mc, gcl, dj, hj, delb, dw, id1, fy, deh) "
            "VALUES (?, 3, 1, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, '1', ?)");
        d.execute(insert, {1, 0, 0, 1, QStringLiteral("工程"), QStringLiteral("演示工程"), 0, 0, QString(),
                           QVariant(), QString()});
        d.execute(insert, {2, 1, 1, 2, QStringLiteral("清单"), QStringLiteral("挖一般土方"), 50, 2,
                           QStringLiteral("m3"), 1, QStringLiteral("010101002001")});
        d.execute(insert, {3, 2, 2, 3, QStringLiteral("子目"), QString(), 0, 3, QString(), 1, QVariant()});
        project::buildunittree(*s);
        main = std::make_unique<QMainWindow>();
        f = new app::Fortb(*s, project::ProductFlags{});
        main->setCentralWidget(f);
        main->resize(1280, 860);
        main->show();
        // Several rounds, because handling one event can post others.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    void TearDown() override {
        // The window goes first because its form was built on *s; the session must outlive it.
        main.reset();
        project::windowhooks() = {};
        sheet::loadprogress() = {};
        s.reset();
    }

    grid::GridData& sheet1() { return *s->window.mstj(1); }
    // Finds a row by the id held as text in the last column. Look it up again after an edit, as
    // grid positions may shift.
    int rowof(qint64 id) { return sheet1().findRow(QString::number(id), 2, sheet1().colCount() - 1); }
    double number(qint64 id, const char* field) {
        // A column name cannot be a bound parameter, so it is put into the SQL text; only the id
        // is bound.
        return s->projectdb
            ->scalar(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(QLatin1String(field)), {id})
            .toDouble();
    }
    // Opens the cell editor of the window's sheet view, types and presses Enter.
    void typeinto(int row, int col, const QString& text) {
        grid::GridView* view = f->mstj(1);
        view->setCurrentIndex(view->cellIndex(row, col));
        QApplication::processEvents();
        view->edit(view->cellIndex(row, col));
        QApplication::processEvents();
        auto* editor = view->viewport()->findChild<QLineEdit*>();
        // A failure here leaves only this helper; the calling test carries on.
        ASSERT_NE(editor, nullptr) << "no editor in column " << col;
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt's item delegates commit on Return through a queued call, so the value is stored only
        // once events are processed.
        QApplication::processEvents();
    }
};

TEST_F(WindowTyping, AQuotaCodeAndQuantityEndPricedAndRolledUp) {
    sheet1().expandAll();
    const int r = rowof(3);
    ASSERT_GE(r, 2) << "the sheet was not loaded";
    typeinto(r, 2, QStringLiteral("A1-1"));
    EXPECT_EQ(s->projectdb->scalar(QStringLiteral("SELECT deh FROM tjb WHERE id = 3")).toString(),
              QStringLiteral("A1-1"));
    EXPECT_EQ(sheet1().currentCol(), 8);  // on to the quantity

    typeinto(rowof(3), 8, QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(number(3, "gcl"), 0.5);  // 50 m3 of a quota per 100m3
    // Only a lower bound is checked; the price read here then feeds the expected totals.
    const double dj = number(3, "dj");
    EXPECT_GT(dj, 1938);
    EXPECT_MONEY_EQ(number(3, "hj"), num::roundHalfAway(dj * 0.5, 2));
    // The bill's price is rounded before it is multiplied back, so its total can differ from the
    // quota's: 970.11 / 50 gives 19.40, and 19.40 * 50 is 970.00.
    const double billdj = num::roundHalfAway(number(3, "hj") / 50, 2);
    EXPECT_MONEY_EQ(number(2, "dj"), billdj);
    EXPECT_MONEY_EQ(number(2, "hj"), billdj * 50);
    // The bill is the only child inserted under the top row, so both totals agree.
    EXPECT_MONEY_EQ(number(1, "hj"), billdj * 50);
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

}  // namespace
