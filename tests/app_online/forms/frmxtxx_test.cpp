// The notice window offscreen on a stepped clock: sliding in, closing by
// itself and by a press, and the upgrade download it carries.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "app/forms/frmxtxx.h"
#include "app/upgrade_download.h"
#include "app_online/online_fixture.h"
#include "support/stepped_clock.h"

namespace {

using gj::app::Frmxtxx;
using gj::test::HttpResponder;

// Sliding, closing and the statistics follow the stepped clock and move only when a test calls
// advance(). Transfers run on the real event loop, which is why those tests wait with qWaitFor.
class NoticeWindowTest : public gj::test::OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        // The notice takes its place from this rectangle, so the size is fixed: the lower right
        // corner is at x = 100 + 1000 = 1100 and y = 80 + 700 = 780.
        main.setGeometry(100, 80, 1000, 700);
        main.show();
        window = new Frmxtxx(&main, clock);
    }
    void TearDown() override {
        // Runs while the parent widget and the clock still exist, since both are members that are
        // destroyed after TearDown.
        Frmxtxx::unload();
        OnlineFixture::TearDown();
    }
    // The window closed (it deletes itself once events run).
    bool closed() {
        // Deferred deletions normally wait for the event loop. Sending them here clears the
        // QPointer at once, and a window that is hidden but not yet deleted counts as closed too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull() || !window->isVisible();
    }
    // The bytes run from 0 to 250 and start again, so byte 251 is 0 and byte 1024 is 20. The
    // pattern does not line up with blocks of 1024, so a lost or repeated block changes the
    // content.
    QByteArray package(int size) {
        QByteArray b(size, '\0');
        for (int i = 0; i < size; ++i) b[i] = char(i % 251);
        return b;
    }

    QWidget main;
    gj::test::SteppedClock clock;
    QPointer<Frmxtxx> window;
};

TEST_F(NoticeWindowTest, SlidesInAtTheLowerRightOfTheMainWindow) {
    window->settitles("V5.10", "2024-05-20");
    window->setText2("第一行\r\n第二行\r第三行");
    window->show();
    // QRect::right() and bottom() give the last pixel inside the rectangle, hence the added 1.
    const int right = main.geometry().right() + 1;
    const int bottom = main.geometry().bottom() + 1;
    // The window starts just outside the right edge of the main window, with the bottom edges
    // level.
    EXPECT_EQ(window->pos(), QPoint(right, bottom - window->height()));
    EXPECT_EQ(window->text2()->toPlainText(), "第一行\n第二行\n第三行");
    EXPECT_EQ(window->label2(0)->text(), "V5.10");
    EXPECT_EQ(window->label2(1)->text(), "2024-05-20");
    EXPECT_EQ(window->text2()->toolTip(), "点击关闭本窗口");

    clock.advance(10);
    // Each 10 ms step moves it 13 pixels to the left, from 1100 to 1087 and then 1074. It comes to
    // rest with its right edge 7 pixels inside the main window, wherever the last full step would
    // have put it.
    EXPECT_EQ(window->x(), right - 13);
    clock.advance(10);
    EXPECT_EQ(window->x(), right - 26);
    clock.advance(1000);
    EXPECT_EQ(window->x(), right - window->width() - 7);
    EXPECT_EQ(window->y(), bottom - window->height());
    // Only the closing timer is left running.
    EXPECT_EQ(clock.activeTimers(), 1);
    // No progress controls without a download.
    EXPECT_FALSE(window->psb()->isVisible());
    EXPECT_FALSE(window->command1()->isVisible());
    gj::test::saveShot(window, "notice");
}

TEST_F(NoticeWindowTest, ClosesAfterSixtyTicksOfHalfASecond) {
    window->setText2("通知");
    window->show();
    // 30000 ms is 60 ticks of 500 ms. The window is still open at the sixtieth and closes on the
    // next one, at 30.5 seconds.
    clock.advance(30000);
    EXPECT_FALSE(closed());
    EXPECT_EQ(window->ticks(), 60);
    clock.advance(500);
    EXPECT_TRUE(closed());
}

TEST_F(NoticeWindowTest, APressClosesIt) {
    for (int where = 0; where < 4; ++where) {
        // A press deletes the window, so later rounds need a new one. The first round uses the one
        // from SetUp.
        if (!window) window = new Frmxtxx(&main, clock);
        window->setText2("通知");
        window->show();
        // A QTextEdit receives mouse events through its viewport, so that is the widget to press.
        // The array is built in each round because its pointers belong to the current window.
        QWidget* targets[] = {window->text2()->viewport(), window.data(), window->label2(0), window->label1(1)};
        QWidget* target = targets[where];
        target->setVisible(true);  // the statistics labels show only during a download
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_TRUE(closed()) << where;
    }
}

TEST_F(NoticeWindowTest, AnUpgradeDownloadKeepsItOpenUntilStopped) {
    HttpResponder::Reply slow{200, package(100 * 1024), "application/octet-stream"};
    // The server sends half of the package and then holds the connection, which keeps the transfer
    // at a known point for the checks that follow.
    slow.stallAfter = 50 * 1024;
    server.serve("/pkg/升级包.exe", slow);
    window->setText2("新版本");
    window->show();
    ASSERT_TRUE(window->sj(QUrl(server.base() + "/pkg/升级包.exe"), downloader.network(), home, 5000));
    EXPECT_TRUE(window->upgrading());
    EXPECT_EQ(window->text2()->height(), 145);
    EXPECT_TRUE(window->psb()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->upgrade()->progress() >= 50 * 1024; }, 5000));
    // 50 KB of 100 KB gives 50% in the text and 500 on the bar, which counts in thousandths.
    EXPECT_EQ(window->label1(0)->text(), "文件大小:100kb");
    EXPECT_EQ(window->text1()->text(), "50%");
    EXPECT_EQ(window->psb()->value(), 500);

    // The speed in the first second depends on what has arrived by then, so only the start of the
    // text is checked. The elapsed time runs one tick behind: 0 after the first second and 1 after
    // the second.
    clock.advance(1000);
    EXPECT_TRUE(window->label1(1)->text().startsWith("下载速度:"));
    EXPECT_EQ(window->label1(8)->text(), "用时:0:0:0");
    EXPECT_TRUE(window->label1(9)->text().startsWith("剩余时间:0:0:"));
    clock.advance(1000);
    // Nothing arrived between the two ticks, so the speed is 0. It covers the last interval only;
    // an average over both seconds would be 25 KB/s.
    EXPECT_EQ(window->label1(1)->text(), "下载速度:0KB/s");
    EXPECT_EQ(window->label1(8)->text(), "用时:0:0:1");
    gj::test::saveShot(window, "notice_upgrade");

    // Neither its timer nor a press closes it while the package comes.
    clock.advance(40000);
    // The clock now stands at 42 seconds, well past the 30.5 at which a window without a download
    // closes.
    QTest::mouseClick(window->text2()->viewport(), Qt::LeftButton);
    EXPECT_FALSE(closed());

    // 停止升级: closed, the transfer cancelled, nothing kept, nothing said.
    QTest::mouseClick(window->command1(), Qt::LeftButton);
    EXPECT_TRUE(closed());
    // Lets the real event loop run for a moment, so that a late event of the cancelled transfer
    // would leave its file or prompt before the checks.
    QTest::qWait(50);
    EXPECT_FALSE(QFileInfo::exists(inHome("升级包.exe")));
    EXPECT_TRUE(gj::test::prompts().texts().isEmpty());
}

TEST_F(NoticeWindowTest, ClosingTheWindowCancelsTheTransfer) {
    HttpResponder::Reply slow{200, package(100 * 1024), "application/octet-stream"};
    slow.stallAfter = 30 * 1024;
    server.serve("/p.exe", slow);
    // The window is not shown in this test; the transfer does not depend on that, and close()
    // still has to stop it.
    ASSERT_TRUE(window->sj(QUrl(server.base() + "/p.exe"), downloader.network(), home, 5000));
    gj::app::UpgradeDownload* transfer = window->upgrade();
    ASSERT_TRUE(QTest::qWaitFor([&] { return transfer->progress() > 0; }, 5000));
    window->close();
    EXPECT_TRUE(transfer->stopped() || window.isNull());
    QTest::qWait(50);
    EXPECT_FALSE(QFileInfo::exists(inHome("升级包.exe")));
}

TEST_F(NoticeWindowTest, ACompleteDownloadSaysWhereThePackageIs) {
    server.serve("/p.exe", HttpResponder::Reply{200, package(40 * 1024), "application/octet-stream"});
    window->show();
    ASSERT_TRUE(window->sj(QUrl(server.base() + "/p.exe"), downloader.network(), home, 5000));
    // The end of the transfer comes from the network and not from the stepped clock, so the test
    // waits for the prompt.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gj::test::prompts().shown().isEmpty(); }, 5000));
    EXPECT_TRUE(closed());
    EXPECT_EQ(gj::test::prompts().shown()[0].text,
              "你没有进行升级！如要升级可以到[" + QDir::toNativeSeparators(home) + "]中运行[升级包.exe]升级！");
    // The package is stored as 升级包.exe whatever the address calls it, here p.exe.
    EXPECT_EQ(gj::test::readBytes(inHome("升级包.exe")), package(40 * 1024));
}

TEST_F(NoticeWindowTest, AFailedDownloadIsReported) {
    server.serve("/p.exe", HttpResponder::status(404));
    // True means only that the transfer was started. The 404 comes later and is reported by the
    // prompt.
    ASSERT_TRUE(window->sj(QUrl(server.base() + "/p.exe"), downloader.network(), home, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gj::test::prompts().shown().isEmpty(); }, 5000));
    EXPECT_EQ(gj::test::prompts().shown()[0].text, "下载升级包不成功!请访问我们网站下载安装程序进行安装升级");
    EXPECT_EQ(gj::test::prompts().shown()[0].title, "升级提示");
    EXPECT_FALSE(QFileInfo::exists(inHome("升级包.exe")));
}

TEST_F(NoticeWindowTest, TheBoardUsesOneWindowAndReportsAPackageItCannotFetch) {
    // Removes the window made by SetUp, so that the one found through current() below is the
    // board's own.
    delete window.data();
    gj::app::NoticeWindows board(&main, home, clock);
    board.shownotice("V1", "n", "一", false);
    Frmxtxx* first = Frmxtxx::current();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowModality(), Qt::NonModal);
    // The second notice takes over the window that is already open: its text is replaced and its
    // modality goes from none to the whole application.
    board.shownotice({}, {}, "二", true);
    EXPECT_EQ(Frmxtxx::current(), first);
    EXPECT_EQ(first->text2()->toPlainText(), "二");
    EXPECT_EQ(first->windowModality(), Qt::ApplicationModal);

    // An empty address starts no transfer, so the failure is reported before the call returns and
    // no wait is needed.
    board.startupgrade(QUrl());
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{"下载升级包不成功!请访问我们网站下载安装程序进行安装升级"});
}

}  // namespace
