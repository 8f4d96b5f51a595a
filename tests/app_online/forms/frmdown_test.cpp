// The price-file and enquiry-file download dialogs offscreen against a
// local server.
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

#include "app/forms/frmdown.h"
#include "app_online/online_fixture.h"
#include "project/project_session.h"
#include "project/window_slots.h"

namespace {

using gj::app::DownloadKind;
using gj::app::Frmdown;
using gj::test::HttpResponder;
using gj::test::onlineFixture;

// Both index paths are already served when a test starts, so a test only has to serve the files it
// ticks, or serve a path again to change the answer.
class DownloadDialogTest : public gj::test::OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        // Price files are asked for below downloadurl and enquiry files below siteurl. The added
        // "/site" gives the two kinds different paths on the one server.
        state().config.downloadurl = server.base();
        state().config.siteurl = server.base() + "/site";
        state().region.regionprefix = "gd";
        state().region.regionpriceini = "gdjg.ini";
        // The index lies directly in downjg under the name in regionpriceini, while the files it
        // lists are fetched from the folder named by regionprefix, here /down/downjg/gd/.
        server.serve("/down/downjg/gdjg.ini", onlineFixture("gdjg.ini"));
        server.serve("/site/down/downjg/电力询价.ini", onlineFixture("enquiry.ini"));
    }
    // Compares the whole item text. A name that is not in the list is passed over in silence and
    // shows only later, as a file absent from the notice.
    void tick(Frmdown& d, const QStringList& texts) {
        for (int i = 0; i < d.list1()->count(); ++i)
            if (texts.contains(d.list1()->item(i)->text())) d.list1()->item(i)->setCheckState(Qt::Checked);
    }
};

TEST_F(DownloadDialogTest, TheIndexIsListedWithTickBoxes) {
    Frmdown d(DownloadKind::PriceFiles, context());
    EXPECT_EQ(d.windowTitle(), "在线下载价格文件");
    EXPECT_FALSE(d.okbutton()->isEnabled());
    ASSERT_TRUE(d.loadindex());
    EXPECT_EQ(d.description()->toPlainText(), "广东材料信息价,每月更新");
    EXPECT_EQ(d.description()->toolTip(), "广东材料信息价,每月更新");
    EXPECT_EQ(d.list1()->toolTip(), "请选择要下载的价格文件");
    ASSERT_EQ(d.list1()->count(), 4);
    EXPECT_EQ(d.list1()->item(3)->text(), "广东2024年价格包.rar");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.list1()->item(i)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(d.okbutton()->isEnabled());
    d.show();
    gj::test::saveShot(&d, "frmdown");
}

TEST_F(DownloadDialogTest, AnIndexThatCannotBeFetchedLeavesOkDisabled) {
    // Replaces the index that SetUp served under this path, so the dialog meets a 404.
    server.serve("/down/downjg/gdjg.ini", HttpResponder::status(404));
    Frmdown d(DownloadKind::PriceFiles, context());
    EXPECT_FALSE(d.loadindex());
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{"下载价格文件失败!请检查网络是否正常!"});
    EXPECT_FALSE(d.okbutton()->isEnabled());
    EXPECT_EQ(d.list1()->count(), 0);
}

TEST_F(DownloadDialogTest, OkFetchesTheTickedFilesAndReportsThem) {
    const QByteArray may = gj::test::pricefilebytes();
    server.serve("/down/downjg/gd/广东2024年5月(06).vxjg", may);
    server.serve("/down/downjg/gd/广东2024年价格包.rar", gj::test::rarbytes());
    // One of the three ticked files fails, so a single run has to save the others and also name
    // the failure at the end of the notice.
    server.serve("/down/downjg/gd/广东安装材料价.exe", HttpResponder::status(404));
    // Taking a slot gives the program a current window. Its library name ends in "06", which
    // decides the price files the session receives below.
    auto r = gj::app::windowslots().takeslot(home + "/~$p.vxqd");
    ASSERT_TRUE(r.ok());
    r.session->libraries.quotalibname = "广东建筑06";
    // A price file that is already in the folder and carries no "(06)". It must stay out of the
    // session's list.
    gj::test::writeBytes(inHome("价格文件/其他.vxjg"), "x");

    Frmdown d(DownloadKind::PriceFiles, context());
    ASSERT_TRUE(d.loadindex());
    tick(d, {"广东2024年5月(06).vxjg", "广东2024年价格包.rar", "广东安装材料价.exe"});
    d.show();
    // The downloads are finished when accept() returns, so the files and the notice are checked
    // without waiting.
    d.accept();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(gj::test::readBytes(inHome("价格文件/广东2024年5月(06).vxjg")), may);
    EXPECT_FALSE(QFileInfo::exists(inHome("价格文件/广东安装材料价.exe")));

    ASSERT_EQ(board.notices.size(), 1);
    EXPECT_TRUE(board.notices[0].modal);
    // The text is compared exactly, with its mixture of \r and \r\n. The sentence about unpacking
    // is there because a .rar is among the files that arrived.
    EXPECT_EQ(board.notices[0].text,
              "你现在已成功下载价格文件如下:\r\n1.广东2024年5月(06).vxjg\r2.广东2024年价格包.rar\r\r\n"
              "提示：文件保存在[价格文件]目录中,下载文件中带有压缩文件,需解压后才能使用。"
              "\r\n以下文件下载失败:广东安装材料价.exe");
    // The compressed file: the folder is shown; nothing is run.
    EXPECT_EQ(opener.opened, QStringList{"folder " + inHome("价格文件")});
    // The current window's price files, as its library (a "06" one) takes them.
    EXPECT_EQ(r.session->libraries.pricefiles, QStringList{"广东2024年5月(06)"});
}

TEST_F(DownloadDialogTest, CancelFetchesNothing) {
    Frmdown d(DownloadKind::PriceFiles, context());
    ASSERT_TRUE(d.loadindex());
    tick(d, {"广东2024年5月(06).vxjg"});
    d.reject();
    // The one recorded request is the index, so neither ticking nor reject() asked the server for
    // a file.
    EXPECT_EQ(server.requests(), QStringList{"/down/downjg/gdjg.ini"});
    EXPECT_TRUE(board.notices.isEmpty());
}

TEST_F(DownloadDialogTest, EnquiryFilesRefillTheGuidePriceListAndShowTheNotice) {
    server.serve("/site/down/downjg/dl/线路材料.zdj", gj::test::enquirybytes());
    Frmdown d(DownloadKind::EnquiryFiles, context());
    EXPECT_EQ(d.objectName(), "Frmdown1");
    EXPECT_EQ(d.windowTitle(), "下载询价文件");
    ASSERT_TRUE(d.loadindex());
    ASSERT_EQ(d.list1()->count(), 3);
    int refills = 0;
    d.setafterdownloads([&] { ++refills; });
    // An enquiry entry has a title and a file name separated by a bar. The part after the bar is
    // what is fetched from the dl folder and named in the notice.
    tick(d, {"线路材料|线路材料.zdj"});
    d.accept();
    EXPECT_EQ(refills, 1);
    ASSERT_EQ(board.notices.size(), 1);
    EXPECT_FALSE(board.notices[0].modal);
    EXPECT_EQ(board.notices[0].text, "你现在已成功下载询价文件如下:\r\r1.线路材料.zdj\r\r\n提示：文件保存在[价格文件]目录中");
    EXPECT_TRUE(opener.opened.isEmpty());

    // Nothing arrived: no refill.
    Frmdown e(DownloadKind::EnquiryFiles, context());
    ASSERT_TRUE(e.loadindex());
    e.setafterdownloads([&] { ++refills; });
    // This file is in the index but is not served, so its download fails. The callback adds to the
    // same counter as before, which therefore has to stay at 1.
    tick(e, {"变电站材料|变电站材料.zdj"});
    e.accept();
    EXPECT_EQ(refills, 1);
}

}  // namespace
