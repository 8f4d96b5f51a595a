// The upgrade package download: kept only whole and larger than 20 KB,
// never opened; its statistics and the messages at its end.
#include <QSignalSpy>
#include <QTest>

#include "app/upgrade_download.h"
#include "app_online/online_fixture.h"

namespace {

using gj::app::UpgradeDownload;
using gj::test::HttpResponder;

// Fields are not padded, hours run on past a day and a negative count shows as zero. 90061 s is 25
// * 3600 + 60 + 1, so the text is 25:1:1.
TEST(UpgradeTimes, HoursMinutesSecondsWithoutZeroFilling) {
    const QList<std::pair<qint64, QString>> cases = {
        {0, "0:0:0"}, {5, "0:0:5"}, {65, "0:1:5"}, {3600, "1:0:0"}, {3725, "1:2:5"}, {90061, "25:1:1"}, {-3, "0:0:0"},
    };
    for (const auto& [s, text] : cases) EXPECT_EQ(gj::app::hms(s), text) << s;
}

class UpgradeTest : public gj::test::OnlineFixture {
protected:
    // The package has this fixed name in the home folder whatever the address ends in: the tests
    // that fetch p.exe look for it here too.
    QString package() const { return inHome("升级包.exe"); }
    // Runs a download to its end; false when it never ended.
    bool runTo(UpgradeDownload& d, const QString& path, QSignalSpy& spy) {
        if (!d.start(QUrl(server.base() + path), 5000)) return false;
        // wait() sees only signals that come while it waits. If the end was signalled before that,
        // it times out with false, so the spy's own list is looked at as well.
        return spy.wait(5000) || !spy.isEmpty();
    }
};

TEST_F(UpgradeTest, AWholePackageIsKeptWithItsFigures) {
    // 30737 bytes, above the 20 KB limit; divided by 1024 that is the 30.0166015625 of the size
    // text. The pattern i * 7 runs through all 256 byte values, so a text conversion or a lost
    // chunk shows up in the comparison.
    QByteArray bytes(30 * 1024 + 17, '\0');
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
    server.serve("/pkg/升级包.exe", HttpResponder::Reply{200, bytes, "application/octet-stream"});
    UpgradeDownload d(downloader.network(), home);
    QSignalSpy started(&d, &UpgradeDownload::started);
    QSignalSpy finished(&d, &UpgradeDownload::finished);
    ASSERT_TRUE(runTo(d, "/pkg/升级包.exe", finished));
    EXPECT_EQ(started.size(), 1);
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_EQ(gj::test::readBytes(package()), bytes);
    EXPECT_EQ(d.maximum(), bytes.size());
    EXPECT_EQ(d.sizetext(), "30.0166015625kb");
    EXPECT_EQ(d.percenttext(), "100%");
    // The first second: at least one chunk a KB, elapsed 0; the next second
    // without chunks has no time left to show.
    const UpgradeDownload::Second first = d.tick();
    // chopped(4) takes off "KB/s" and leaves the number. 30737 bytes fill 30 KB and part of
    // another, hence 31 at least.
    EXPECT_GE(first.speed.chopped(4).toInt(), 31);
    EXPECT_TRUE(first.speed.endsWith("KB/s"));
    EXPECT_EQ(first.elapsed, "0:0:0");
    EXPECT_EQ(first.remaining, "0:0:0");
    const UpgradeDownload::Second second = d.tick();
    EXPECT_EQ(second.speed, "0KB/s");
    EXPECT_EQ(second.elapsed, "0:0:1");
    // With no speed there is nothing to divide by: the remaining time is empty, not "0:0:0", which
    // stands for a finished download.
    EXPECT_TRUE(second.remaining.isEmpty());
}

TEST_F(UpgradeTest, ShortSmallOrFailedDownloadsKeepNothing) {
    struct Case {
        const char* what;
        HttpResponder::Reply reply;
    };
    // 25 KB arrive of 40 KB announced. The part is over the 20 KB limit, so it has to be refused
    // for its length and not for its size.
    HttpResponder::Reply cut{200, QByteArray(25 * 1024, 'x'), "application/octet-stream"};
    cut.announced = 40 * 1024;
    // The second case is exactly 20480 bytes, which shows that the limit itself is still too
    // small. The 404 carries 30 KB, so there the status has to decide.
    const QList<Case> cases = {
        {"cut off", cut},
        {"20 KB or less", HttpResponder::Reply{200, QByteArray(20 * 1024, 'x'), "application/octet-stream"}},
        {"not found", HttpResponder::status(404, QByteArray(30 * 1024, 'x'))},
        {"error page", HttpResponder::Reply{200, gj::test::onlineFixture("error_page.html"), "text/html"}},
    };
    for (const Case& c : cases) {
        // Written anew for each case, so that one case cannot pass on what another left.
        gj::test::writeBytes(package(), "an older package");
        server.serve("/pkg/p.exe", c.reply);
        UpgradeDownload d(downloader.network(), home);
        QSignalSpy finished(&d, &UpgradeDownload::finished);
        ASSERT_TRUE(runTo(d, "/pkg/p.exe", finished)) << c.what;
        EXPECT_FALSE(finished.first().first().toBool()) << c.what;
        EXPECT_EQ(gj::test::readBytes(package()), QByteArray("an older package")) << c.what;
        // The listing also catches a partial file left behind under a different name.
        EXPECT_EQ(QDir(home).entryList(QDir::Files), QStringList{"升级包.exe"}) << c.what;
    }
}

TEST_F(UpgradeTest, StoppingCancelsTheTransferAndKeepsNothing) {
    HttpResponder::Reply stalled;
    stalled.stall = true;
    server.serve("/pkg/p.exe", stalled);
    UpgradeDownload d(downloader.network(), home);
    QSignalSpy finished(&d, &UpgradeDownload::finished);
    ASSERT_TRUE(d.start(QUrl(server.base() + "/pkg/p.exe"), 5000));
    EXPECT_TRUE(d.running());
    // The event loop needs a moment to send the request, so that stop() meets a transfer under
    // way.
    QTest::qWait(50);
    d.stop();
    EXPECT_FALSE(d.running());
    EXPECT_TRUE(d.stopped());
    // Time for a late signal to arrive. A stopped download ends without finished, so a caller must
    // not wait for that signal after stop().
    QTest::qWait(50);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(package()));
}

TEST_F(UpgradeTest, OnlyWebAddressesStart) {
    UpgradeDownload d(downloader.network(), home);
    // The refusal is the return value of start() itself: nothing begins to run for an empty, local
    // or ftp address.
    for (const char* url : {"", "file:///usr/bin/true", "ftp://127.0.0.1/a.exe"})
        EXPECT_FALSE(d.start(QUrl(url), 5000)) << url;
    EXPECT_FALSE(d.running());
}

TEST_F(UpgradeTest, TheEndIsReportedWithThePlaceOfThePackage) {
    // The folder is passed in and appears in the success text only; the failure text sends the
    // user to the web site instead.
    gj::app::reportupgrade(true, "/opt/gujia");
    gj::app::reportupgrade(false, "/opt/gujia");
    const auto& shown = gj::test::prompts().shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, "你没有进行升级！如要升级可以到[/opt/gujia]中运行[升级包.exe]升级！");
    EXPECT_EQ(shown[0].title, "手工升级");
    EXPECT_EQ(shown[1].text, "下载升级包不成功!请访问我们网站下载安装程序进行安装升级");
    EXPECT_EQ(shown[1].title, "升级提示");
}

}  // namespace
