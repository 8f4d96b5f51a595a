// The online tools of the real main window: each opens its window.
#include <QApplication>
#include <QListWidget>
#include <QTimer>

#include "app/forms/frmdown.h"
#include "app/forms/frmline.h"
#include "app/forms/frmxtxx.h"
#include "app/forms/frmzdj.h"
#include "app/forms/main_window.h"
#include "app_online/online_fixture.h"

namespace {

using gj::app::MainWindow;

class MainWindowOnlineTest : public gj::test::OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        // The main window takes ownership of this opener. The plain pointer is kept to read the
        // record and is valid only until window is reset.
        auto shell = std::make_unique<gj::test::RecordingOpener>();
        shell_ = shell.get();
        window = std::make_unique<MainWindow>(state(), home, nullptr, std::move(shell));
    }
    void TearDown() override {
        // The tool windows are removed before the main window, since the opener they use is
        // destroyed with it.
        gj::app::Frmzdj::unload();
        gj::app::Frmline::unload();
        gj::app::Frmxtxx::unload();
        window.reset();
        OnlineFixture::TearDown();
    }
    // Passes the tool's name straight to the dispatcher, so no toolbar button has to be found or
    // pressed.
    void click(const QString& tool) { window->dispatcher().ontoolclick({tool, {}, {}}); }

    gj::test::RecordingOpener* shell_ = nullptr;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowOnlineTest, GuidePricesAndTheOnlineServiceOpenTheirWindows) {
    state().config.chatlink = "https://chat.example.com/kf";
    click("miExj");
    ASSERT_TRUE(gj::app::Frmzdj::instance());
    EXPECT_TRUE(gj::app::Frmzdj::instance()->isVisible());
    click("miEfw");
    ASSERT_TRUE(gj::app::Frmline::instance());
    // The chat address is the only entry, so the guide-price window opened no page of its own.
    EXPECT_EQ(shell_->opened, QStringList{"https://chat.example.com/kf"});
}

TEST_F(MainWindowOnlineTest, ThePriceDownloadIsModalAndReportsInTheNoticeWindow) {
    state().config.downloadurl = server.base();
    state().region.regionprefix = "gd";
    state().region.regionpriceini = "gdjg.ini";
    // The first line is the description and each later line names a file, so the list has one
    // item, a.vxjg.
    server.serve("/down/downjg/gdjg.ini", QByteArray("说明\r\na.vxjg\r\n"));
    const QByteArray prices = gj::test::pricefilebytes();
    server.serve("/down/downjg/gd/a.vxjg", prices);
    bool wasModal = false;
    // Once the dialog waits for the user, tick the file and press OK; give
    // up after a while so that a dialog that never shows fails the test.
    QTimer poll;
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<gj::app::Frmdown*>(QApplication::activeModalWidget());
        if (!d) {
            // After 200 polls of 10 ms, about two seconds, any such dialog is rejected even if it
            // is not the active modal one. Otherwise click() might not return.
            if (++tries > 200)
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* f = qobject_cast<gj::app::Frmdown*>(w)) f->reject();
            return;
        }
        // Stopped before accept(), which downloads and may let events run; another tick would then
        // accept the same dialog again.
        poll.stop();
        wasModal = true;
        // With an empty list nothing is ticked and the dialog is still accepted, so the test ends
        // and fails on the missing file.
        if (d->list1()->count() > 0) d->list1()->item(0)->setCheckState(Qt::Checked);
        d->accept();
    });
    poll.start(10);
    // Does not return until the dialog is closed. The timer above therefore has to be running
    // first, and it fires inside the dialog's own event loop.
    click("middown");
    poll.stop();
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(gj::test::readBytes(inHome("价格文件/a.vxjg")), prices);
    gj::app::Frmxtxx* notice = gj::app::Frmxtxx::current();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->windowModality(), Qt::ApplicationModal);
}

TEST_F(MainWindowOnlineTest, TheVersionCheckOnRequestReportsInTheNoticeWindow) {
    state().config.downloadurl = server.base();
    state().config.versionfilename = "gd.txt";
    // The version in the first line brings no upgrade, which the prompt reports, but the notice
    // window is shown as well.
    server.serve("/09/gd.txt", QByteArray("V5.07\r\n本次更新修正了报表打印和材料价格导入的问题\r\n\r\n\r\n\r\n\r\n维护通知\r\n"));
    click("miHlive");
    gj::app::Frmxtxx* notice = gj::app::Frmxtxx::current();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{"对不起！没有发现升级版本！"});
}

}  // namespace
