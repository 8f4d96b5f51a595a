// The version check against a local server: the version file's items, the
// version comparison, the notice, the offer and what is kept between runs.
#include "app/version_check.h"
#include "app_online/online_fixture.h"
#include "platform/common/item_file.h"

namespace {

using gj::test::HttpResponder;
using gj::test::onlineFixture;
using gj::test::readBytes;
using gj::test::writeBytes;

// The two answers to a check the user asked for: the first when the version file could not be
// fetched, the second when there is nothing to offer.
const QString kUnreachable = "无法连接网络,请检查网络是否正常,请稍后再试！";
const QString kNoNewVersion = "对不起！没有发现升级版本！";

TEST(VersionFile, ItemsByPosition) {
    const QStringList items = gj::common::splititems(QString::fromUtf8(onlineFixture("version_new.txt", "http://h.example")));
    // Counted from 1, the items are version, note, package, download address and chat link; the
    // notice begins at item 7.
    const gj::app::VersionFile v = gj::app::readversionitems(items);
    EXPECT_EQ(v.version, "V5.10");
    EXPECT_EQ(v.note, "2024-05-20");
    EXPECT_EQ(v.package, "http://h.example/pkg/升级包.exe");
    EXPECT_EQ(v.downloadurl, "http://h.example/new-down");
    EXPECT_EQ(v.chatlink, "https://chat.example.com/kf");
    // The comma of a notice line makes two items, so two lines; "=" items
    // are left out.
    EXPECT_EQ(v.notice, "欢迎使用新版本\r\n本次更新内容如下:\r\n1.新增材料指导价查询\r\n2.修正报表打印问题\r\n");
}

TEST(VersionFile, AddressesCountOnlyAsWebAddressesAndAtMostThirtyItems) {
    // Items 3 to 5 are a local file, a script and an address without a scheme: all three come out
    // empty. Item 6, "x", turns up in no field checked here, and the notice does not begin with
    // it.
    QStringList items = {"V1", "n", "file:///tmp/x.exe", "javascript:alert(1)", "www.example.com/kf", "x"};
    // The number in each line is its position in the list. 行30 is therefore the last one inside
    // the limit, and 行31 to 行35 are dropped.
    for (int i = 7; i <= 35; ++i) items << QStringLiteral("行%1").arg(i);
    const gj::app::VersionFile v = gj::app::readversionitems(items);
    EXPECT_TRUE(v.package.isEmpty());
    EXPECT_TRUE(v.downloadurl.isEmpty());
    EXPECT_TRUE(v.chatlink.isEmpty());
    EXPECT_TRUE(v.notice.startsWith("行7\r\n"));
    EXPECT_TRUE(v.notice.endsWith("行30\r\n"));
    EXPECT_FALSE(v.notice.contains("行31"));
}

TEST(VersionNumbers, ComparedPartByPart) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Parts are compared as whole numbers: "5.07" equals "5.7", and "5.1" is lower than "5.07"
    // because 1 < 7. Missing parts count as zero, and text without digits counts as no version, so
    // "abc" equals "".
    const QList<Case> cases = {
        {"5.10", "5.07", 1}, {"10.0", "9.0", 1},  {"9.0", "10.0", -1}, {"5.07", "5.07", 0},
        {"5.07", "5.7", 0},  {"5.07.1", "5.07", 1}, {"5.07", "5.07.0", 0}, {"", "5.07", -1},
        {"6", "5.99", 1},    {"5.08 beta", "5.07", 1}, {"5.1", "5.07", -1},  {"abc", "", 0},
    };
    for (const Case& c : cases) {
        const int r = gj::app::compareversions(c.a, c.b);
        // Only the sign of the result matters to callers, so it is folded to -1, 0 or 1 before
        // comparing.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    // The number is what follows the V, in either case and without outer spaces. Without a V the
    // result is empty, and an empty version compares lower than "5.07".
    EXPECT_EQ(gj::app::versionnumber("版本:V5.07"), "5.07");
    EXPECT_EQ(gj::app::versionnumber("版本:v5.07 "), "5.07");  // the configuration arrives lower-cased
    EXPECT_EQ(gj::app::versionnumber("V 10.0"), "10.0");
    EXPECT_EQ(gj::app::versionnumber("5.07"), "");
}

class VersionCheckTest : public gj::test::OnlineFixture {
protected:
    // The running version is 5.07 for the tests that do not set another. The low time limit keeps
    // the stalled and trickling servers from holding up the run.
    void SetUp() override {
        OnlineFixture::SetUp();
        auto& cfg = state().config;
        cfg.downloadurl = server.base();
        cfg.versionfilename = "gd.txt";
        cfg.versioncaption = "版本:v5.07";
        cfg.checktimeout = 1;
    }
    void serveVersion(const QByteArray& bytes) { server.serve("/09/gd.txt", bytes); }
    // Mode 0 is the silent check at program start; mode 1 is the check the user asked for, which
    // also speaks up when it fails or finds nothing.
    void run(int mode) { gj::app::sj(mode, context()); }
    // The last good version file. It keeps this name whatever the file on the server is called,
    // and its addresses are used when a later download fails.
    QString info() const { return inHome("版本信息.txt"); }
};

TEST_F(VersionCheckTest, AFreshHigherVersionShowsItsNoticeAndOffersTheUpgrade) {
    const QByteArray file = onlineFixture("version_new.txt", server.base());
    serveVersion(file);
    // The answer has to be set before the run, because the question is asked and answered inside
    // it.
    gj::test::prompts().answer(gj::ui::Answer::Yes);
    run(0);

    // One request in all: the package is handed to the board as an address, and the check does not
    // fetch it itself.
    EXPECT_EQ(server.requests(), QStringList{"/09/gd.txt"});
    // The good file is kept as 版本信息.txt; the download itself goes.
    EXPECT_EQ(readBytes(info()), file);
    EXPECT_FALSE(QFileInfo::exists(inHome("gd.txt")));
    ASSERT_EQ(board.notices.size(), 1);
    EXPECT_EQ(board.notices[0].title1, "V5.10");
    EXPECT_EQ(board.notices[0].title2, "2024-05-20");
    EXPECT_EQ(board.notices[0].text, "欢迎使用新版本\r\n本次更新内容如下:\r\n1.新增材料指导价查询\r\n2.修正报表打印问题\r\n");
    EXPECT_FALSE(board.notices[0].modal);
    ASSERT_EQ(gj::test::prompts().shown().size(), 1);
    EXPECT_EQ(gj::test::prompts().shown()[0].text, "系统检测到新版本的软件,版本号是V5.10,更新2024-05-20是否进行升级？");
    EXPECT_EQ(gj::test::prompts().shown()[0].style, gj::ui::Style::Question);
    EXPECT_EQ(board.upgrades, QList<QUrl>{QUrl(server.base() + "/pkg/升级包.exe")});
    // Items 4 and 5 replace the service addresses.
    EXPECT_EQ(state().config.downloadurl, server.base() + "/new-down");
    EXPECT_EQ(state().config.chatlink, "https://chat.example.com/kf");
}

TEST_F(VersionCheckTest, NoToTheOfferStartsNothing) {
    serveVersion(onlineFixture("version_new.txt", server.base()));
    gj::test::prompts().answer(gj::ui::Answer::No);
    run(0);
    EXPECT_TRUE(board.upgrades.isEmpty());
}

TEST_F(VersionCheckTest, AnErrorPageLeavesTheKeptFileAndShowsNothing) {
    const QByteArray kept = onlineFixture("version_kept.txt", server.base());
    // The kept file names other addresses than the server does, so the test can tell which file
    // the settings were taken from.
    writeBytes(info(), kept);
    serveVersion(onlineFixture("error_page.html"));
    run(0);
    EXPECT_EQ(readBytes(info()), kept);
    // The page stays where it was written.
    EXPECT_TRUE(QFileInfo::exists(inHome("gd.txt")));
    EXPECT_TRUE(board.notices.isEmpty());
    EXPECT_TRUE(gj::test::prompts().texts().isEmpty());
    // The addresses of the kept file still count.
    EXPECT_EQ(state().config.downloadurl, "https://old.example.com/down");
    EXPECT_EQ(state().config.chatlink, "https://old.example.com/kf");

    // Asked for, the error page is no new version.
    state().config.downloadurl = server.base();
    // The first run put the kept file's address into the settings. Without setting it back, this
    // run would ask old.example.com and not the local server.
    run(1);
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{kNoNewVersion});
    EXPECT_EQ(readBytes(info()), kept);
}

TEST_F(VersionCheckTest, SilentWithoutTheServiceButTheKeptFileStillCounts) {
    writeBytes(info(), onlineFixture("version_kept.txt", server.base()));
    // For the silent check, a missing version file and a server fault come to the same: no
    // message, no notice, and the addresses of the kept file.
    for (const HttpResponder::Reply& reply : {HttpResponder::status(404), HttpResponder::status(500)}) {
        state().config.downloadurl = server.base();
        server.serve("/09/gd.txt", reply);
        run(0);
        EXPECT_TRUE(gj::test::prompts().texts().isEmpty());
        EXPECT_TRUE(board.notices.isEmpty());
        EXPECT_EQ(state().config.downloadurl, "https://old.example.com/down");
        EXPECT_EQ(state().config.chatlink, "https://old.example.com/kf");
    }
    // A stalled service, and one that keeps sending a byte now and then,
    // end the silent check at its short time limit: the start goes on.
    state().config.downloadurl = server.base();
    // This server takes the request and sends nothing back, so only a time limit can end the wait.
    HttpResponder::Reply stalled;
    stalled.stall = true;
    HttpResponder::Reply trickling;
    // About 1 GB is announced and a byte comes every 50 ms. The download is never complete and
    // never pauses for long, so the limit has to cover its whole length.
    trickling.announced = 1 << 30;
    trickling.trickleMs = 50;
    for (const HttpResponder::Reply& reply : {stalled, trickling}) {
        server.serve("/09/gd.txt", reply);
        run(0);
        EXPECT_TRUE(gj::test::prompts().texts().isEmpty());
        EXPECT_TRUE(board.notices.isEmpty());
    }
}

TEST_F(VersionCheckTest, AskedForWithoutTheServiceTheUserIsTold) {
    server.serve("/09/gd.txt", HttpResponder::status(500));
    run(1);
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{kUnreachable});
    EXPECT_EQ(gj::test::prompts().shown()[0].style, gj::ui::Style::Information);
    // A failed download does not create the kept file either.
    EXPECT_FALSE(QFileInfo::exists(info()));
}

TEST_F(VersionCheckTest, AskedForTheSameVersionWithAShortNoteStillOffers) {
    // The version equals the running one. In mode 1 the note then decides: this one is a date of
    // ten characters, short enough for an offer.
    serveVersion("V5.07\r\n2024-05-20\r\n" + server.base().toUtf8() + "/pkg/a.exe\r\n");
    gj::test::prompts().answer(gj::ui::Answer::No);
    run(1);
    EXPECT_EQ(gj::test::prompts().texts(),
              QStringList{"系统检测到新版本的软件,版本号是V5.07,更新2024-05-20是否进行升级？"});

    // A long note: nothing to offer, and the user is told.
    gj::test::prompts().clear();
    // The same version with a note of 21 characters, which is too long for an offer.
    serveVersion("V5.07\r\n本次更新修正了报表打印和材料价格导入的问题\r\n");
    run(1);
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{kNoNewVersion});

    // The same version at start: nothing asked.
    gj::test::prompts().clear();
    serveVersion("V5.07\r\n2024-05-20\r\n");
    run(0);
    EXPECT_TRUE(gj::test::prompts().texts().isEmpty());
}

TEST_F(VersionCheckTest, TenIsOfferedAgainstNineAndAnOlderOneIsNot) {
    state().config.versioncaption = "版本:v9.0";
    // As text "10.0" would sort before "9.0"; by parts 10 > 9. The file has no package line, and
    // the upgrade is offered all the same.
    serveVersion("V10.0\r\n2025-01-01\r\n");
    gj::test::prompts().answer(gj::ui::Answer::No);
    run(0);
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{"系统检测到新版本的软件,版本号是V10.0,更新2025-01-01是否进行升级？"});

    // The prompts are collected over the whole test. Without clearing, the first question would
    // still be in the list and the check for silence would fail.
    gj::test::prompts().clear();
    serveVersion("V8.9\r\n2025-01-01\r\n");
    run(0);
    EXPECT_TRUE(gj::test::prompts().texts().isEmpty());
}

TEST_F(VersionCheckTest, TheNoticeShowsOnlyForAFreshVersionWithText) {
    // The four blank lines are items 3 to 6. Blank lines have to count, or the notice line of the
    // next file would slide into the place of the package address.
    serveVersion("V5.07\r\n2024-05-20\r\n\r\n\r\n\r\n\r\n");
    run(0);
    EXPECT_TRUE(board.notices.isEmpty());
    serveVersion("V5.07\r\n2024-05-20\r\n\r\n\r\n\r\n\r\n维护通知\r\n");
    run(0);
    // The version is still the running one, so the notice does not depend on a higher version;
    // only the offer in mode 0 does.
    ASSERT_EQ(board.notices.size(), 1);
    EXPECT_EQ(board.notices[0].text, "维护通知\r\n");
}

TEST_F(VersionCheckTest, WithoutAnAddressNothingIsAsked) {
    // The kept file is there on purpose: had it been read, the chat link checked below would be
    // filled in.
    writeBytes(info(), onlineFixture("version_kept.txt", server.base()));
    state().config.downloadurl.clear();
    run(0);
    EXPECT_TRUE(gj::test::prompts().texts().isEmpty());
    EXPECT_TRUE(board.notices.isEmpty());
    // The silent check ended at once: not even the kept file was read.
    EXPECT_TRUE(state().config.chatlink.isEmpty());
    run(1);
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{kUnreachable});
    // Neither run reaches the server: without an address both end before a request.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(VersionCheckTest, TheRegionsVersionFileWhenNoneIsConfigured) {
    // An empty setting falls back to the region's file name. That name is then stored in the
    // settings, where later steps find it.
    state().config.versionfilename.clear();
    state().region.regionversionfile = "广东版本.txt";
    server.serve("/09/广东版本.txt", QByteArray("V5.07\r\n2024-05-20\r\n"));
    run(0);
    EXPECT_EQ(server.requests(), QStringList{"/09/广东版本.txt"});
    EXPECT_EQ(state().config.versionfilename, "广东版本.txt");
    // The region's file too is kept under the common name 版本信息.txt.
    EXPECT_TRUE(QFileInfo::exists(info()));
}

TEST_F(VersionCheckTest, AVersionFileNameThatLeavesTheFolderIsRefused) {
    // The name serves both as part of the address and as the name of the local file. It is refused
    // before any request, and the user gets the same message as for an unreachable service.
    state().config.versionfilename = "../../gd.txt";
    run(1);
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{kUnreachable});
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(info()));
}

TEST_F(VersionCheckTest, APackageThatIsNoWebAddressIsNotPassedOn) {
    serveVersion("V6.0\r\nnote\r\nfile:///usr/bin/true\r\n");
    gj::test::prompts().answer(gj::ui::Answer::Yes);
    run(0);
    // The Yes still reaches the board, but with an empty address in place of the local file.
    // Whoever takes an upgrade from the board has to expect that; UpgradeDownload::start answers
    // false to it.
    ASSERT_EQ(board.upgrades.size(), 1);
    EXPECT_TRUE(board.upgrades[0].isEmpty());
}

}  // namespace
