// The grid events in a project window: the main window's paste and undo
// tools follow the cursor, Ctrl+C puts the cell on the clipboard, a click
// writes the status band, and the bill text boxes save what was typed when
// they are left.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMainWindow>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <utility>

#include "app/app_state.h"
#include "app/bar_model.h"
#include "platform/db/database.h"
#include "platform/grid/grid_view.h"
#include "app/forms/fortb.h"
#include "project/project_session.h"
#include "project/unit_tree.h"
#include "project/window_hooks.h"
#include "sheet/command_hooks.h"
#include "sheet/row_clipboard.h"
#include "sheet/sheet_loader.h"
#include "sheet/sheet_services.h"
#include "support/test_support.h"

using namespace gj;

namespace {

class GridEventsWindow : public ::testing::Test {
protected:
    std::unique_ptr<project::ProjectSession> s;
    std::unique_ptr<QMainWindow> main;
    app::Fortb* f = nullptr;

    void SetUp() override {
        app::resetappstate();
        app::mainbars().reset();
        const QString copy = test::tempDir() + QStringLiteral("/~$演示清单计价.vxqd");
        ASSERT_TRUE(QFile::copy(test::dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), copy));
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        s = std::make_unique<project::ProjectSession>(0);
        s->workcopypath = copy;
        s->projectdb = std::make_unique<db::Database>();
        s->projectdb->open(copy, db::OpenMode::ReadWrite);
        s->loadsettings();
        s->curunit = 3;
        db::Database& d = *s->projectdb;
        const QString insert = QStringLiteral(
            "INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, mc, gcl, dj, hj, delb, dw, fy, deh) "
            "VALUES (?, 3, 1, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, '1', ?)");
        d.execute(insert, {1, 0, 0, 1, QStringLiteral("工程"), QStringLiteral("演示工程"), 0, 0, QString(), QString()});
        d.execute(insert, {2, 1, 1, 2, QStringLiteral("清单"), QStringLiteral("挖一般土方"), 50, 2,
                           QStringLiteral("m3"), QStringLiteral("010101002001")});
        project::buildunittree(*s);
        main = std::make_unique<QMainWindow>();
        f = new app::Fortb(*s, project::ProductFlags{});
        main->setCentralWidget(f);
        main->resize(1280, 860);
        main->show();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    void TearDown() override {
        main.reset();
        sheet::clearcopybuffer();
        project::windowhooks() = {};
        sheet::loadprogress() = {};
        s.reset();
    }
    grid::GridData& sheet1() { return *s->window.mstj(1); }
    int billrow() { return sheet1().findRow(QStringLiteral("2"), 2, sheet1().colCount() - 1); }
    bool toolenabled(const char* tool) {
        const app::ToolInstance* t = app::mainbars().tool(QString::fromLatin1(tool));
        return t && t->enabled;
    }
};

TEST_F(GridEventsWindow, TheToolsStatusBandAndClipboardFollowTheGrid) {
    ASSERT_GE(billrow(), 2);
    sheet::copybuffer().kind = QStringLiteral("1");
    sheet::copybuffer().sourcegrid = 19;
    sheet1().setCurrentCell(billrow(), 4);
    EXPECT_TRUE(toolenabled("miEPaste"));
    EXPECT_FALSE(toolenabled("miEundo"));
    sheet::clearcopybuffer();
    sheet1().setCurrentCell(billrow(), 5);
    EXPECT_FALSE(toolenabled("miEPaste"));

    grid::GridView* view = f->mstj(1);
    view->setFocus();
    sheet1().setCurrentCell(billrow(), 4);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("挖一般土方"));

    sheet1().setCurrentCell(billrow(), 8);
    sheet1().userMouseUp(billrow(), 8, Qt::LeftButton);
    const app::ToolInstance* text = app::mainbars().instance(QStringLiteral("barStatus"), QStringLiteral("text"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->caption.startsWith(
        QStringLiteral("共%1行,%2行,8列,合计:").arg(sheet1().rowCount() - 2).arg(billrow())))
        << text->caption.toStdString();
}

TEST_F(GridEventsWindow, ABillTextBoxLeftAfterTypingSavesIntoTheBill) {
    ASSERT_GE(billrow(), 2);
    sheet1().setCurrentCell(billrow(), 4);
    auto* work = f->findChild<QTextEdit*>(QStringLiteral("Text1(1)"));
    ASSERT_NE(work, nullptr);
    f->sstab1(1)->setCurrentIndex(1);
    QApplication::processEvents();
    work->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(work, QStringLiteral("1.dig"));
    EXPECT_EQ(s->gridevents.billtextdirty, -1);
    f->mstj(1)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(s->projectdb->scalar(QStringLiteral("SELECT nr FROM tjb WHERE id = 2")).toString(),
              QStringLiteral("1.dig"));
    EXPECT_EQ(s->gridevents.billtextdirty, 0);
}

// 工具栏风格 reaches the project window: its tool bars place captions as
// the main window's bars do for the style chosen.
TEST_F(GridEventsWindow, TheWindowsToolBarsTakeTheChosenStyle) {
    for (const auto& [style, expected] : {std::pair{1, Qt::ToolButtonTextBesideIcon},
                                          std::pair{2, Qt::ToolButtonTextUnderIcon},
                                          std::pair{3, Qt::ToolButtonTextBesideIcon},
                                          std::pair{0, Qt::ToolButtonTextUnderIcon}}) {
        f->setbarstyle(style);
        for (int bar : {0, 1}) {
            ASSERT_NE(f->abar1(bar), nullptr);
            EXPECT_EQ(f->abar1(bar)->toolButtonStyle(), expected) << "style " << style << ", bar " << bar;
        }
    }
}

// A window destroyed while a bill text box holds the focus and typed text:
// the box's last events (its focus leaving as it is destroyed) find no
// window any more, so nothing is written on the way for a window that is
// going, and nothing touches what is already gone.
TEST_F(GridEventsWindow, AWindowGoingWithTheFocusInABillTextBoxWritesNothingOnTheWay) {
    ASSERT_GE(billrow(), 2);
    sheet1().setCurrentCell(billrow(), 4);
    f->sstab1(1)->setCurrentIndex(1);
    QApplication::processEvents();
    for (int i : {1, 2}) {
        auto* box = f->findChild<QTextEdit*>(QStringLiteral("Text1(%1)").arg(i));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        QApplication::processEvents();
        QTest::keyClicks(box, QStringLiteral("typed"));
    }
    ASSERT_TRUE(f->findChild<QTextEdit*>(QStringLiteral("Text1(2)"))->hasFocus());
    const QVariant before = s->projectdb->scalar(QStringLiteral("SELECT xmtz FROM tjb WHERE id = 2"));
    main.reset();  // the window and its boxes go, the focus still in a box
    f = nullptr;
    EXPECT_EQ(s->projectdb->scalar(QStringLiteral("SELECT xmtz FROM tjb WHERE id = 2")), before);
}

}  // namespace
