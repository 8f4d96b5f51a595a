// The price-file and enquiry-file downloads: the index rules, the fetched
// files, the report and its notice.
#include "app/download_index.h"
#include "app_online/online_fixture.h"
#include "platform/common/item_file.h"

namespace {

using gj::app::DownloadKind;
using gj::app::IndexItem;
using gj::test::HttpResponder;
using gj::test::onlineFixture;
using gj::test::readBytes;
using gj::test::enquirybytes;
using gj::test::pricefilebytes;
using gj::test::rarbytes;
using gj::test::writeBytes;

// Joins the shown text and the file name of each item, so that one list comparison checks both
// fields, the number of items and their order.
QStringList texts(const QList<IndexItem>& items) {
    QStringList out;
    for (const IndexItem& i : items) out << i.text + " -> " + i.file;
    return out;
}

TEST(DownloadIndexRules, ListedItemsCommentsAndErrorPages) {
    const QString folder = gj::test::tempDir();
    writeBytes(folder + "/广东2024年4月(06).vxjg", "x");
    // This package exists on disk just like the April price file above, but it must still be
    // listed, so the test for files already present must not apply to it.
    writeBytes(folder + "/广东安装材料价.exe", "x");

    const QStringList prices = gj::common::splititems(QString::fromUtf8(onlineFixture("gdjg.ini")), 100);
    const gj::app::DownloadIndex p = gj::app::readdownloadindex(prices, folder);
    EXPECT_EQ(p.description, "广东材料信息价,每月更新");
    // The April file is there already; packages are listed anyway; the
    // commented item is the last one listed.
    EXPECT_EQ(texts(p.items), (QStringList{"广东2024年5月(06).vxjg -> 广东2024年5月(06).vxjg",
                                           "广东安装材料价.exe -> 广东安装材料价.exe",
                                           "广东2024年价格包.rar -> 广东2024年价格包.rar"}));

    const QStringList enquiries = gj::common::splititems(QString::fromUtf8(onlineFixture("enquiry.ini")), 50);
    // The same folder is passed, but it holds none of the enquiry files, so none is left out as
    // already present.
    const gj::app::DownloadIndex e = gj::app::readdownloadindex(enquiries, folder);
    EXPECT_EQ(e.description, "电力工程询价目录");
    // caption|file; an error page ends the list unlisted.
    EXPECT_EQ(texts(e.items), (QStringList{"变电站材料|变电站材料.zdj -> 变电站材料.zdj",
                                           "线路材料|线路材料.zdj -> 线路材料.zdj",
                                           "电缆,附件|电缆附件.zdj -> 电缆附件.zdj"}));
}

TEST(DownloadIndexRules, EdgeItems) {
    const QString folder = gj::test::tempDir();
    writeBytes(folder + "/有.vxjg", "x");
    struct Case {
        QStringList items;
        QStringList listed;
    };
    // The first item is the description and is never listed. An empty item and a file already in
    // the folder are skipped, and reading goes on: 无.vxjg is still found after them. A comment or
    // an error page ends the list, so b.vxjg never appears; text before the comment mark counts,
    // so a.vxjg//说明 gives a.vxjg, while //全部注释 gives nothing. A caption with no file after the bar
    // is dropped.
    const QList<Case> cases = {
        {{}, {}},
        {{"描述"}, {}},
        {{"描述", "", "有.vxjg", "无.vxjg"}, {"无.vxjg -> 无.vxjg"}},
        {{"描述", "a.vxjg//说明", "b.vxjg"}, {"a.vxjg -> a.vxjg"}},
        {{"描述", "//全部注释", "b.vxjg"}, {}},
        {{"描述", "a.vxjg", "<HTML><BODY>", "b.vxjg"}, {"a.vxjg -> a.vxjg"}},
        // A name that is no plain name is listed: fetching it is refused.
        {{"描述", "../x.vxjg"}, {"../x.vxjg -> ../x.vxjg"}},
        {{"描述", "说明|"}, {}},
    };
    // The joined items are printed on failure, because all cases share this one check.
    for (const Case& c : cases)
        EXPECT_EQ(texts(gj::app::readdownloadindex(c.items, folder).items), c.listed) << c.items.join("/").toStdString();
}

// Runs the downloads against a local HTTP server and a home folder of the test's own. Tests check
// three things: the report returned, the files left in the price folder and the exact list of
// requests, which also proves what was not asked for.
class PriceDownloadTest : public gj::test::OnlineFixture {
protected:
    void SetUp() override {
        // The test framework calls only this override, so the base has to be run by hand, and
        // first, so that the values below are set on top of its work.
        OnlineFixture::SetUp();
        // The two addresses differ in their first folder, so the request list shows which one a
        // download used.
        state().config.downloadurl = server.base() + "/up";
        state().config.siteurl = server.base() + "/site";
        // The prefix becomes the folder of the price files on the server, as in
        // /up/down/downjg/gd/, while the index itself lies one level above it.
        state().region.regionprefix = "gd";
        state().region.regionpriceini = "gdjg.ini";
    }
    // Price files and enquiry files are both saved here.
    QString prices() const { return inHome("价格文件"); }
};

TEST_F(PriceDownloadTest, TheIndexIsFetchedIntoThePriceFolder) {
    server.serve("/up/down/downjg/gdjg.ini", onlineFixture("gdjg.ini"));
    const auto index = gj::app::loaddownloadindex(DownloadKind::PriceFiles, context());
    ASSERT_TRUE(index.has_value());
    // Four items, one more than in the rules test above with the same index, because the April
    // file is not in this folder and is therefore listed.
    EXPECT_EQ(index->items.size(), 4);
    // The index is kept on disk byte for byte as it was served.
    EXPECT_EQ(readBytes(prices() + "/gdjg.ini"), onlineFixture("gdjg.ini"));

    // The enquiry index comes from the site address and does not take its name from
    // regionpriceini.
    server.serve("/site/down/downjg/电力询价.ini", onlineFixture("enquiry.ini"));
    const auto enquiries = gj::app::loaddownloadindex(DownloadKind::EnquiryFiles, context());
    ASSERT_TRUE(enquiries.has_value());
    EXPECT_EQ(enquiries->items.size(), 3);
    EXPECT_EQ(server.requests(), (QStringList{"/up/down/downjg/gdjg.ini", "/site/down/downjg/电力询价.ini"}));
}

TEST_F(PriceDownloadTest, AnIndexThatCannotBeFetchedIsNoIndex) {
    EXPECT_FALSE(gj::app::loaddownloadindex(DownloadKind::PriceFiles, context()).has_value());  // 404
    state().region.regionpriceini.clear();
    EXPECT_FALSE(gj::app::loaddownloadindex(DownloadKind::PriceFiles, context()).has_value());
    state().config.siteurl.clear();
    EXPECT_FALSE(gj::app::loaddownloadindex(DownloadKind::EnquiryFiles, context()).has_value());
    // Three attempts but one request: an empty index name or an empty address ends the attempt
    // before anything is sent.
    EXPECT_EQ(server.requests(), QStringList{"/up/down/downjg/gdjg.ini"});
}

TEST_F(PriceDownloadTest, TickedFilesAreNumberedFailuresNamedHostileNamesRefused) {
    // An older copy of the file whose download will fail, to show that a failure does not touch
    // it.
    writeBytes(prices() + "/b.vxjg", "the good old prices");
    const QByteArray a = pricefilebytes();
    server.serve("/up/down/downjg/gd/a(06).vxjg", a);
    server.serve("/up/down/downjg/gd/b.vxjg", HttpResponder::status(500));
    server.serve("/up/down/downjg/gd/c.rar", rarbytes());
    // Two good files stand at the ends with a server error and two refused names between them, so
    // the run must go on after each kind of failure.
    const QList<IndexItem> ticked = {{"a(06).vxjg", "a(06).vxjg"},
                                     {"b.vxjg", "b.vxjg"},
                                     {"../../evil.vxjg", "../../evil.vxjg"},
                                     {".profile", ".profile"},
                                     {"c.rar", "c.rar"}};
    const gj::app::DownloadReport r = gj::app::downloadindexfiles(DownloadKind::PriceFiles, ticked, context());
    EXPECT_EQ(r.count, 2);
    // Numbers count the files saved and not the ticked ones: c.rar is fifth in the list but second
    // in the report. Each entry ends in a bare carriage return, which the notice below carries
    // over unchanged.
    EXPECT_EQ(r.report, "1.a(06).vxjg\r2.c.rar\r");
    // Names that were asked for and failed are kept apart from names refused without a request,
    // because the notice words them differently.
    EXPECT_EQ(r.failed, QStringList{"b.vxjg"});
    EXPECT_EQ(r.refused, (QStringList{"../../evil.vxjg", ".profile"}));
    EXPECT_EQ(readBytes(prices() + "/a(06).vxjg"), a);
    EXPECT_EQ(readBytes(prices() + "/b.vxjg"), QByteArray("the good old prices"));
    // From the price folder, one step up is the home folder and two steps up is its parent, where
    // ../../evil.vxjg would land. Both places are checked.
    EXPECT_FALSE(QFileInfo::exists(home + "/evil.vxjg"));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(home).absolutePath() + "/evil.vxjg"));
    // Refused names were never asked for.
    EXPECT_EQ(server.requests(), (QStringList{"/up/down/downjg/gd/a(06).vxjg", "/up/down/downjg/gd/b.vxjg",
                                              "/up/down/downjg/gd/c.rar"}));

    // The parts come in a fixed order: saved files, the folder hint, the hint on unpacking that
    // goes with c.rar, then failed names and refused names. The last two each start on a new line.
    EXPECT_EQ(gj::app::downloadnotice(DownloadKind::PriceFiles, r),
              "你现在已成功下载价格文件如下:\r\n1.a(06).vxjg\r2.c.rar\r\r\n提示：文件保存在[价格文件]目录中"
              ",下载文件中带有压缩文件,需解压后才能使用。"
              "\r\n以下文件下载失败:b.vxjg"
              "\r\n以下文件名不是单纯的文件名,已拒绝下载:../../evil.vxjg、.profile");
}

TEST_F(PriceDownloadTest, EnquiryFilesComeFromTheSiteAndTheirNoticeHasItsOwnBreaks) {
    // Enquiry files lie in the folder dl on the server, whatever the region prefix is.
    server.serve("/site/down/downjg/dl/线路材料.zdj", enquirybytes());
    const gj::app::DownloadReport r = gj::app::downloadindexfiles(
        DownloadKind::EnquiryFiles, {{"线路材料|线路材料.zdj", "线路材料.zdj"}}, context());
    EXPECT_EQ(r.count, 1);
    EXPECT_TRUE(QFileInfo::exists(prices() + "/线路材料.zdj"));
    // The item's text is caption and file joined by a bar, but the report uses the file name
    // alone. The heading here is followed by two carriage returns, where the price notice has a
    // carriage return and a line feed.
    EXPECT_EQ(gj::app::downloadnotice(DownloadKind::EnquiryFiles, r),
              "你现在已成功下载询价文件如下:\r\r1.线路材料.zdj\r\r\n提示：文件保存在[价格文件]目录中");
}

// A service that answers with a maintenance page (status 200) replaces no
// file: each download must open as the kind its name says before it takes
// the old file's place; what did not is named in the notice. A file that
// does open as its kind replaces the old one.
TEST_F(PriceDownloadTest, OnlyAFileThatOpensAsItsKindReplacesTheOldOne) {
    const QByteArray page = "<html><body>系统维护中，请稍后再试</body></html>";
    struct Case {
        const char* name;
        QByteArray good;  // a file of the kind
    };
    // One file each of three kinds. The text file matters because a web page is text as well, so
    // the check must turn down a page even under a .txt name.
    const QList<Case> cases = {
        {"广东2024年5月(06).vxjg", pricefilebytes()},
        {"价格包.rar", rarbytes()},
        {"说明.txt", QByteArray("价格说明\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        writeBytes(prices() + "/" + name, "the good old file");
        // The status is 200, so the transfer itself succeeds and only a look at the content can
        // turn the file down.
        server.serve("/up/down/downjg/gd/" + name, HttpResponder::Reply{200, page, "text/html"});
        const gj::app::DownloadReport r =
            gj::app::downloadindexfiles(DownloadKind::PriceFiles, {{name, name}}, context());
        EXPECT_EQ(r.count, 0);
        // A file that arrived but is not of its kind goes into a list of its own, separate from
        // failed and refused.
        EXPECT_EQ(r.unusable, QStringList{name});
        EXPECT_EQ(readBytes(prices() + "/" + name), QByteArray("the good old file"));
        EXPECT_TRUE(gj::app::downloadnotice(DownloadKind::PriceFiles, r).contains(name));
        // With nothing saved, the notice must not open with the success heading.
        EXPECT_FALSE(gj::app::downloadnotice(DownloadKind::PriceFiles, r).contains("成功下载"));
        // No temporary file with ~$ in its name may stay behind after a rejected download. Hidden
        // files are included in the listing so that one cannot be overlooked.
        EXPECT_EQ(QDir(prices()).entryList(QDir::Files | QDir::Hidden).filter("~$"), QStringList{});

        // The same address and name now give a proper file, which shows that the earlier rejection
        // came from the content.
        server.serve("/up/down/downjg/gd/" + name, c.good);
        const gj::app::DownloadReport ok =
            gj::app::downloadindexfiles(DownloadKind::PriceFiles, {{name, name}}, context());
        EXPECT_EQ(ok.count, 1);
        EXPECT_EQ(readBytes(prices() + "/" + name), c.good);
    }
    // The enquiry files alike.
    writeBytes(prices() + "/线路材料.zdj", "the good old file");
    server.serve("/site/down/downjg/dl/线路材料.zdj", HttpResponder::Reply{200, page, "text/html"});
    const gj::app::DownloadReport e =
        gj::app::downloadindexfiles(DownloadKind::EnquiryFiles, {{"线路材料|线路材料.zdj", "线路材料.zdj"}}, context());
    EXPECT_EQ(e.unusable, QStringList{"线路材料.zdj"});
    EXPECT_EQ(readBytes(prices() + "/线路材料.zdj"), QByteArray("the good old file"));
}

// An index the service replaced by a maintenance page is no index: the old
// index file stays and the dialog says the download failed.
TEST_F(PriceDownloadTest, AnIndexThatIsAWebPageIsNoIndex) {
    writeBytes(prices() + "/gdjg.ini", onlineFixture("gdjg.ini"));
    // A byte order mark and two spaces stand before the doctype, so the page is recognised only if
    // both are skipped before the first tag is looked for.
    server.serve("/up/down/downjg/gdjg.ini",
                 HttpResponder::Reply{200, "\xEF\xBB\xBF  <!DOCTYPE html><html>维护</html>", "text/html"});
    EXPECT_FALSE(gj::app::loaddownloadindex(DownloadKind::PriceFiles, context()).has_value());
    EXPECT_EQ(readBytes(prices() + "/gdjg.ini"), onlineFixture("gdjg.ini"));
}

TEST_F(PriceDownloadTest, NothingTickedNothingToTell) {
    const gj::app::DownloadReport r = gj::app::downloadindexfiles(DownloadKind::PriceFiles, {}, context());
    // An empty selection gives an empty notice, so a caller can tell that there is nothing to
    // show.
    EXPECT_FALSE(r.anything());
    EXPECT_TRUE(gj::app::downloadnotice(DownloadKind::PriceFiles, r).isEmpty());
    // Only failures: they are still named.
    server.serve("/up/down/downjg/gd/x.vxjg", HttpResponder::status(404));
    const gj::app::DownloadReport f =
        gj::app::downloadindexfiles(DownloadKind::PriceFiles, {{"x.vxjg", "x.vxjg"}}, context());
    // The failure line is now the first part, so it has no line break in front, unlike in the
    // mixed notice above.
    EXPECT_EQ(gj::app::downloadnotice(DownloadKind::PriceFiles, f), "以下文件下载失败:x.vxjg");
}

TEST_F(PriceDownloadTest, ThePriceFileListFollowsTheLibrary) {
    // The names mix price files with and without (06), a text file that must not be listed and an
    // extension in capitals that must be.
    for (const char* name : {"广东2024年5月(06).vxjg", "广东2024年4月.vxjg", "说明.txt", "旧(06).VXJG"})
        writeBytes(prices() + "/" + QString::fromUtf8(name), "x");
    // For this library all three price files are offered, without their extension and in sorted
    // order rather than the order they were written.
    EXPECT_EQ(gj::app::pricefilecombo(home, "广东建筑2010"),
              (QStringList{"广东2024年4月", "广东2024年5月(06)", "旧(06)"}));
    // A library whose name ends in 06 gets only the files marked (06), so 广东2024年4月 drops out.
    EXPECT_EQ(gj::app::pricefilecombo(home, "广东建筑06"), (QStringList{"广东2024年5月(06)", "旧(06)"}));
}

}  // namespace
