// The main window's bars, offscreen: one action per tool, the bands'
// own states, the status band, and clicks reaching the dispatcher.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "app/app_state.h"
#include "app/bar_model.h"
#include "app/command_hooks.h"
#include "app/desktop_shell.h"
#include "app/forms/library_windows.h"
#include "app/forms/main_bars.h"
#include "app/forms/main_window.h"
#include "app/startup_hooks.h"
#include "calc/forms/frmjsq.h"
#include "libraries/command_hooks.h"
#include "libraries/forms/frmdek.h"
#include "project/window_slots.h"
#include "support/test_support.h"

namespace {

using gj::app::MainWindow;

class NullShell : public gj::app::Shell {
public:
    bool opendocument(const QString&) override { return false; }
    bool openurl(const QUrl&) override { return false; }
};

class MainWindowBarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gj::app::resetappstate();
        gj::app::resetcommandhooks();
        gj::app::resetstartuphooks();
        gj::libraries::resetcommandhooks();
    }
    void TearDown() override {
        window.reset();
        gj::app::resetcommandhooks();
        gj::app::resetstartuphooks();
        gj::libraries::resetcommandhooks();
        gj::app::resetappstate();
        gj::app::mainbars().reset();
    }
    MainWindow& make() {
        window = std::make_unique<MainWindow>(gj::app::appstate(), gj::test::programFolder(), nullptr,
                                              std::make_unique<NullShell>());
        return *window;
    }
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowBarsTest, EveryToolIsOneActionNamedAfterIt) {
    MainWindow& w = make();
    QSet<QString> tools;
    for (const gj::app::Band& b : gj::app::barlayout())
        if (b.kind != gj::app::BandKind::StatusBar)
            for (const auto& t : b.tools) tools.insert(t.name);
    for (const QString& name : tools) {
        const QList<QAction*> found = w.findChildren<QAction*>(name);
        EXPECT_EQ(found.size(), 1) << name.toStdString();
    }
    // Bands are there under their names, with their captions.
    ASSERT_TRUE(w.band("popFile"));
    EXPECT_EQ(w.band("popFile")->objectName(), QStringLiteral("popFile"));
    ASSERT_TRUE(w.band("popgcgl"));
    EXPECT_EQ(w.band("popgcgl")->title(), QStringLiteral("工程管理"));
    EXPECT_EQ(w.menuBar()->objectName(), QStringLiteral("mnuMain"));
    QStringList menus;
    for (QAction* a : w.menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"工程(&F)", "编辑(&E)", "数据维护(&X)", "造价接口(&S)", "造价工具(&G)",
                                  "窗口(&W)", "帮助(&H)"}));
    EXPECT_EQ(w.findChild<QAction*>("mnuFile")->menu(), w.band("popFile"));
    EXPECT_EQ(w.findChild<QAction*>("miEde")->menu(), w.band("popde"));
    ASSERT_TRUE(w.findChild<QToolBar*>("barTable"));
    ASSERT_TRUE(w.findChild<QToolBar*>("barbz"));
}

TEST_F(MainWindowBarsTest, BarsShowTheirStartStates) {
    MainWindow& w = make();
    auto* save = w.findChild<QAction*>("miFSave");
    EXPECT_TRUE(save->isVisible());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(w.findChild<QAction*>("miFdc")->isVisible());
    EXPECT_EQ(w.findChild<QAction*>("miEbd")->text(), QStringLiteral("标   底"));
    // miFnew: its action sits in popFile; the toolbar holds a button of its
    // own with the toolbar's tooltip.
    gj::app::MainBars* bars = w.bars();
    EXPECT_EQ(bars->action("miFnew")->toolTip(), QStringLiteral("新建工程"));
    QToolButton* tableNew = bars->bandButton("barTable", "miFnew");
    ASSERT_TRUE(tableNew);
    EXPECT_EQ(tableNew->text(), QStringLiteral("新建"));
    EXPECT_EQ(tableNew->toolTip(), QStringLiteral("新建项目文件"));
    QToolButton* tableInsert = bars->bandButton("barTable", "miEinsert");
    ASSERT_TRUE(tableInsert);
    EXPECT_EQ(tableInsert->text(), QStringLiteral("插入"));
    EXPECT_FALSE(tableInsert->isEnabled());
    // A menu's entry shows its access letter beside the caption.
    EXPECT_EQ(bars->action("miEinsert")->text(), QStringLiteral("插入子目(&I)"));
    // Status band.
    EXPECT_TRUE(w.findChild<QComboBox*>("comdek"));
    EXPECT_TRUE(w.findChild<QComboBox*>("comqdk"));
    EXPECT_TRUE(w.findChild<QLabel*>("text"));
    EXPECT_TRUE(w.findChild<QLabel*>("text1"));
    EXPECT_EQ(w.progressBar()->objectName(), QStringLiteral("PrgBar1"));
    EXPECT_EQ(w.findChild<QComboBox*>("comdek")->placeholderText(), QStringLiteral("选择定额库"));
}

TEST_F(MainWindowBarsTest, ShownWindowHasTheLoadsComboAndTheBandOnlyStates) {
    MainWindow& w = make();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The load shows comqdk and hides the other products' importers.
    EXPECT_TRUE(w.findChild<QComboBox*>("comqdk")->isVisible());
    EXPECT_FALSE(w.findChild<QAction*>("miFgj")->isVisible());

    // A row for band barTable only: the toolbar's miEqd shows, the menu's not.
    auto& model = gj::app::mainbars();
    model.setinband("barTable", "miEqd", gj::app::ToolProperty::Visible, true);
    // (A button past the toolbar's end sits in its extension: the holder
    // tells whether the band shows it.)
    QAction* qd = w.bars()->bandHolder("barTable", "miEqd");
    ASSERT_TRUE(qd);
    EXPECT_TRUE(qd->isVisible());
    EXPECT_FALSE(w.findChild<QAction*>("miEqd")->isVisible());
    // A change for the tool reaches every band.
    model.setvisible("miEqd", false);
    EXPECT_FALSE(qd->isVisible());
    model.setenabled("miFSave", true);
    EXPECT_TRUE(w.findChild<QAction*>("miFSave")->isEnabled());
    EXPECT_TRUE(w.bars()->bandButton("barTable", "miFSave")->isEnabled());
}

TEST_F(MainWindowBarsTest, ConfigurationDecisionsKeepToTheirBand) {
    gj::app::appstate().config.toolchanges = {
        {"popHelp", "miHwz", gj::app::ToolChange::Kind::Hide, {}},
        {"popHelp", "miHabout", gj::app::ToolChange::Kind::Caption, "关于本软件"},
        {"popEdit", "miEsort", gj::app::ToolChange::Kind::Hide, {}},
        {"barStatus", "text1", gj::app::ToolChange::Kind::Caption, "服务热线 400"},
    };
    MainWindow& w = make();
    w.applyToolChanges(gj::app::appstate().config.toolchanges);
    gj::app::ProductConfig cfg;
    cfg.statusline = "客服 8888";
    w.applyProductConfig(cfg);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_FALSE(w.findChild<QAction*>("miHwz")->isVisible());
    EXPECT_TRUE(w.bars()->bandHolder("barbz", "miHwz")->isVisible());
    EXPECT_EQ(w.findChild<QAction*>("miHabout")->text(), QStringLiteral("关于本软件(&A)"));
    EXPECT_EQ(w.findChild<QLabel*>("text1")->text(), QStringLiteral("客服 8888"));
    EXPECT_TRUE(gj::app::mainbars().visible("barTable", "miEsort") == false);  // hidden at start anyway
    EXPECT_FALSE(gj::app::mainbars().visible("popEdit", "miEsort"));
}

TEST_F(MainWindowBarsTest, ClicksAndComboChoicesReachTheDispatcher) {
    QStringList calls;
    gj::app::commandhooks().showwizard = [&](int tab) { calls << QStringLiteral("wizard %1").arg(tab); };
    MainWindow& w = make();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    w.findChild<QAction*>("miFnew")->trigger();                          // the menu's action
    QTest::mouseClick(w.bars()->bandButton("barTable", "miFnew"), Qt::LeftButton);  // the toolbar's
    w.findChild<QAction*>("mifjsq")->trigger();
    EXPECT_EQ(calls, (QStringList{"wizard 0", "wizard 0"}));
    // The calculator is the main window's own, shown modeless.
    QWidget* calculator = gj::calc::Frmjsq::instance();
    ASSERT_TRUE(calculator);
    EXPECT_TRUE(calculator->isVisible());
    calculator->close();

    // The quota library window is the combo's target: the user's choice
    // loads it there.
    QDir().mkpath(gj::test::programFolder() + "/定额文件");
    QFile f(gj::test::programFolder() + "/定额文件/库一.dde");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    calls.clear();
    gj::app::appstate().pickertarget = 1;
    gj::app::mainbars().setcombolist("comdek", {"库零", "库一"});
    auto* combo = w.findChild<QComboBox*>("comdek");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_TRUE(calls.isEmpty());  // filling the list is no choice
    emit combo->textActivated("库一");
    EXPECT_EQ(gj::app::mainbars().combotext("comdek"), QStringLiteral("库一"));
    EXPECT_TRUE(calls.isEmpty());
    gj::libraries::Frmdek* dek = gj::app::librarywindows::existingfrmdek();
    ASSERT_TRUE(dek);
    EXPECT_EQ(dek->engine().tag, QStringLiteral("库一"));
}

TEST_F(MainWindowBarsTest, FirstWindowSwitchesProjectToolsOn) {
    MainWindow& w = make();
    // What the start-up controller does with the window slots' notice.
    gj::project::WindowSlots::Notifications n;
    n.projecttools = [&w](bool on) { w.dispatcher().closecd(on ? 0 : 1, on); };
    gj::app::windowslots().setnotifications(n);
    auto r = gj::app::windowslots().takeslot(gj::test::programFolder() + "/~$a.vxqd");
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(w.findChild<QAction*>("miFSave")->isEnabled());
    EXPECT_FALSE(w.findChild<QAction*>("miEinsert")->isEnabled());
    gj::app::windowslots().closeprojectwindow();
    EXPECT_FALSE(w.findChild<QAction*>("miFSave")->isEnabled());
    gj::app::windowslots().setnotifications({});
}

TEST_F(MainWindowBarsTest, StyleToolsRestyleTheToolbars) {
    MainWindow& w = make();
    // The style decides whether a caption stands under its picture or
    // beside it; the bars' own buttons for further bands follow. (A window
    // wide enough for the captions beside their pictures.)
    w.show();
    w.resize(2400, 800);
    QApplication::processEvents();
    w.findChild<QAction*>("Toolxp2")->trigger();
    EXPECT_EQ(w.findChild<QToolBar*>("barTable")->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(w.bars()->bandButton("barTable", "miFnew")->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    w.findChild<QAction*>("Toolxp3")->trigger();
    EXPECT_EQ(w.findChild<QToolBar*>("barTable")->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(w.bars()->bandButton("barTable", "miFnew")->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    w.findChild<QAction*>("Toolxp4")->trigger();
    EXPECT_EQ(w.findChild<QToolBar*>("barTable")->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // A window too narrow for the captions beside their pictures shows them
    // under, and beside again once it is wide enough.
    w.resize(900, 600);
    QApplication::processEvents();
    EXPECT_EQ(w.findChild<QToolBar*>("barTable")->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(w.bars()->bandButton("barTable", "miFnew")->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    w.resize(2400, 800);
    QApplication::processEvents();
    EXPECT_EQ(w.findChild<QToolBar*>("barTable")->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

}  // namespace
