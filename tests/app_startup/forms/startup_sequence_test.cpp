// The start sequence driven offscreen in a temporary program folder: splash,
// product configuration, main window, command line, and the end.
#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTest>

#include "app/app_state.h"
#include "app/forms/main_window.h"
#include "app/forms/splash_form.h"
#include "app/forms/startup_controller.h"
#include "app/startup_hooks.h"
#include "app/working_copy.h"
#include "app_startup/startup_test_util.h"
#include "project/window_slots.h"
#include "support/held_project.h"
#include "support/http_responder.h"

namespace {

using gj::app::StartupController;

class StartupSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        gj::app::resetappstate();
        gj::app::resetstartuphooks();
        auto& hooks = gj::app::startuphooks();
        hooks.loadwizard = [this] { calls << "loadwizard"; };
        hooks.showwizard = [this] { calls << "showwizard"; };
        hooks.hidewizard = [this] { calls << "hidewizard"; };
        hooks.wizardvisible = [] { return false; };
    }
    void TearDown() override {
        controller.reset();
        gj::app::resetstartuphooks();
        gj::app::resetappstate();
    }

    StartupController& make(const QStringList& args) {
        controller = std::make_unique<StartupController>(gj::test::programFolder(), args);
        controller->setEndProgram([this] { ++ended; });
        return *controller;
    }
    bool waitStarted() {
        return QTest::qWaitFor([&] { return controller->ticked(); }, 5000);
    }

    QStringList calls;
    int ended = 0;
    std::unique_ptr<StartupController> controller;
};

TEST_F(StartupSequenceTest, SplashThenMainWindowAfterOneSecond) {
    gj::test::writeHomeText("RIRevaDid.ini", "sname=Demo Title\nver=版本:测试\ntel=服务热线\nfjg=0\nzck=1");
    gj::test::writeHomeFile("gdsd.sys", "");
    gj::test::writeHomeFile("模板文件/房建.vxqd", "");
    gj::test::writeHomeFile("帮助文件/说明.txt", "");
    StartupController& c = make({"gujia"});
    QElapsedTimer clock;
    clock.start();
    c.start();

    ASSERT_TRUE(c.splash());
    EXPECT_TRUE(c.splash()->isVisible());
    EXPECT_EQ(c.splash()->versionLabel()->text(), QStringLiteral("版本:测试"));
    // fjg=0 touched the main window: it exists, still hidden.
    ASSERT_TRUE(c.mainWindow());
    EXPECT_FALSE(c.mainWindow()->isVisible());
    EXPECT_TRUE(calls.isEmpty());

    ASSERT_TRUE(waitStarted());
    EXPECT_GE(clock.elapsed(), 900);
    gj::app::MainWindow* main = c.mainWindow();
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(c.splash()->isVisible());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("demo title"));
    EXPECT_EQ(gj::app::appstate().region.regioncode, QStringLiteral("G"));
    EXPECT_EQ(calls, (QStringList{"loadwizard", "showwizard"}));

    ASSERT_TRUE(main->templateMenu());
    EXPECT_EQ(main->templateMenu()->objectName(), QStringLiteral("popgc"));
    EXPECT_EQ(main->templateMenu()->title(), QStringLiteral("单位工程"));
    ASSERT_EQ(main->templateMenu()->actions().size(), 1);
    EXPECT_EQ(main->templateMenu()->actions().first()->objectName(), QStringLiteral("newgc0"));
    EXPECT_EQ(main->templateMenu()->actions().first()->text(), QStringLiteral("房建(&1)"));
    ASSERT_TRUE(main->helpFileMenu());
    EXPECT_EQ(main->helpFileMenu()->actions().first()->text(), QStringLiteral("说明.txt(&1)"));
    EXPECT_TRUE(main->progressBar()->isVisible());
    auto* text1 = main->findChild<QLabel*>("text1");
    ASSERT_TRUE(text1);
    EXPECT_EQ(text1->text(), QStringLiteral("服务热线"));
}

TEST_F(StartupSequenceTest, ToolDecisionsReachTheToolsTheWindowHas) {
    gj::test::writeHomeText("RIRevaDid.ini", "wz=0\nzck=1\nname=Acme");
    StartupController& c = make({"gujia"});
    c.start();
    gj::app::MainWindow* main = c.mainWindow();
    ASSERT_TRUE(main);
    // Tools as the bars will have them: one action shown in two bands.
    auto* help = new QMenu(main);
    help->setObjectName("popHelp");
    auto* other = new QMenu(main);
    other->setObjectName("barbz");
    auto* site = new QAction("site", main);
    site->setObjectName("miHwz");
    help->addAction(site);
    other->addAction(site);
    auto* midzck = new QAction("zck", main);
    midzck->setObjectName("midzck");
    midzck->setVisible(false);
    auto* degl = new QMenu(main);
    degl->setObjectName("popdegl");
    degl->addAction(midzck);
    auto* outside = new QAction("web", main);
    outside->setObjectName("miHjc");  // in no popHelp band: untouched
    ASSERT_TRUE(waitStarted());
    EXPECT_FALSE(site->isVisible());
    EXPECT_TRUE(midzck->isVisible());
    EXPECT_TRUE(outside->isVisible());
    EXPECT_EQ(site->text(), QStringLiteral("访问acme网站"));
}

TEST_F(StartupSequenceTest, CommandLineProjectIsOpenedWithoutTheWizard) {
    const QString file = gj::test::tempDir() + "/Work/Mixed Case/Plan.VXQD";
    const int slot = gj::test::holdproject(file);
    // The path as the shell hands it over (its quotes are the shell's).
    StartupController& c = make({"gujia", "--home", gj::test::programFolder(), file});
    c.start();
    ASSERT_TRUE(waitStarted());
    // The file is found and its window brought forward (the main window's
    // own activation): no message, no wizard, no second window.
    EXPECT_EQ(calls, (QStringList{"loadwizard", "hidewizard"}));
    EXPECT_TRUE(gj::test::prompts().texts().isEmpty());
    EXPECT_EQ(gj::project::windowslots().current(), gj::project::windowslots().session(slot));
    for (int n = 0; n < gj::project::WindowSlots::kSlotCount; ++n)
        EXPECT_EQ(gj::project::windowslots().taken(n), n == slot) << n;
}

TEST_F(StartupSequenceTest, CommandLineTakeoffFileIsImported) {
    StartupController& c = make({"gujia", "/data/prj/quantities.QFRT"});
    c.start();
    ASSERT_TRUE(waitStarted());
    EXPECT_EQ(calls, QStringList{"loadwizard"});
    ASSERT_EQ(gj::test::prompts().texts().size(), 1);
    EXPECT_TRUE(gj::test::prompts().firsttext().contains("/data/prj/quantities.QFRT"));
}

TEST_F(StartupSequenceTest, NoWizardWhenAWindowIsCurrent) {
    StartupController& c = make({"gujia"});
    gj::app::startuphooks().loadwizard = [this] {
        calls << "loadwizard";
        gj::app::windowslots().takeslot(gj::test::programFolder() + "/~$x.vxqd");
    };
    c.start();
    ASSERT_TRUE(waitStarted());
    EXPECT_EQ(calls, QStringList{"loadwizard"});
}

TEST_F(StartupSequenceTest, SilentVersionCheckRunsBeforeTheWizardOnlyWithoutACommandLine) {
    gj::test::HttpResponder server;
    server.serve("/09/gd.txt", QByteArray("V0.1,2024-05-01"));
    gj::test::writeHomeText("RIRevaDid.ini", "upurl=" + server.base() + "\nsjb=gd.txt\nver=版本:V0.1");
    StartupController& c = make({"gujia"});
    int requestsAtWizard = -1;
    gj::app::startuphooks().showwizard = [&] {
        calls << "showwizard";
        requestsAtWizard = int(server.requests().size());
    };
    c.start();
    ASSERT_TRUE(waitStarted());
    EXPECT_EQ(calls, (QStringList{"loadwizard", "showwizard"}));
    EXPECT_EQ(server.requests(), QStringList{"/09/gd.txt"});
    EXPECT_EQ(requestsAtWizard, 1);
    // The same version: silent, and the good file is kept for later runs.
    EXPECT_TRUE(gj::test::prompts().texts().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(gj::test::programFolder() + "/版本信息.txt"));
    EXPECT_FALSE(QFileInfo::exists(gj::test::programFolder() + "/gd.txt"));

    // With a file on the command line there is no check.
    controller.reset();
    calls.clear();
    gj::app::resetappstate();
    StartupController& d = make({"gujia", "/p/plan.vxqd"});
    d.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.ticked(); }, 5000));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(StartupSequenceTest, MousePressHidesTheSplash) {
    StartupController& c = make({"gujia"});
    c.start();
    ASSERT_TRUE(c.splash()->isVisible());
    QTest::mouseClick(c.splash(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(c.splash()->isVisible());
    ASSERT_TRUE(waitStarted());
}

TEST_F(StartupSequenceTest, ClosingTheMainWindowEndsAfterTheSweep) {
    const QString copy = gj::test::writeHomeFile("~$old.vxqd", "db");
    const QString held = gj::test::writeHomeFile("~$open.vxqd", "db");
    const QString unsaved = gj::test::writeHomeFile("~$other.vxqd", "db");
    gj::app::markdiscardable(copy);  // recovery offered it and the user declined
    gj::app::WorkingCopyLock lock;
    ASSERT_TRUE(lock.acquire(held));
    StartupController& c = make({"gujia"});
    c.start();
    ASSERT_TRUE(waitStarted());

    auto& slots_ = gj::app::windowslots();
    auto r = slots_.takeslot(held);
    ASSERT_TRUE(r.ok());
    r.session->projectpath = "/u/open.vxqd";
    bool keep = true;
    gj::app::startuphooks().unloadprojectwindow = [&](int slot) {
        if (!keep) slots_.releaseslot(slot);
    };

    // The user keeps the project open: the program goes on.
    c.mainWindow()->close();
    QTest::qWait(50);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(c.mainWindow()->isVisible());
    EXPECT_TRUE(gj::app::appstate().tag.isEmpty());
    EXPECT_TRUE(QFile::exists(copy));

    // Closing the project sweeps at once (the last window closed) without
    // ending anything; then the main window's close ends the program.
    keep = false;
    slots_.releaseslot(r.session->slot());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(copy); }, 2000));
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(QFile::exists(held));  // still locked by its holder

    lock.release();
    c.mainWindow()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended == 1; }, 2000));
    // A window that went without the close question (no save, no backup)
    // and another project's left work stay for the next start's recovery.
    EXPECT_TRUE(QFile::exists(held));
    EXPECT_TRUE(QFile::exists(unsaved));
    EXPECT_TRUE(gj::app::appstate().shuttingdown());
    EXPECT_FALSE(c.mainWindow()->isVisible());
    gj::app::cleardiscardable();
}

TEST_F(StartupSequenceTest, QuitBeforeTheSplashTimerEndsCleanly) {
    gj::test::writeHomeFile("~$left.vxqd", "db");
    StartupController& c = make({"gujia"});
    c.start();
    c.requestQuit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended == 1; }, 2000));
    // A left copy nobody declined is never swept unasked.
    EXPECT_TRUE(QFile::exists(gj::test::programFolder() + "/~$left.vxqd"));
    QTest::qWait(1200);  // the splash timer does not show the main window any more
    EXPECT_FALSE(c.ticked());
    EXPECT_TRUE(calls.isEmpty());
}

}  // namespace
