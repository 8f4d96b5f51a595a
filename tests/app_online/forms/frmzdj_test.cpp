// The guide-price window and the online-service window offscreen: the
// demo guide-price database, the pages they open and the moves through
// them.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrlQuery>

#include "app/forms/frmline.h"
#include "app/forms/frmzdj.h"
#include "app_online/online_fixture.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "project/window_slots.h"

namespace {

using gj::app::Frmzdj;

// The lookup a guide-price page address carries, decoded.
QString lookup(const QString& address) {
    const QUrl url(address);
    const QUrlQuery q(url);
    // Anything but exactly one query item comes back as "?" and the whole address, which matches
    // no expected lookup and shows the address in the failure message.
    if (q.queryItems().size() != 1) return "?" + address;
    // The value is taken still encoded and decoded once, so a percent sign that belongs to the
    // text is not decoded a second time. A value ending in "%7C1" becomes "|1".
    const auto item = q.queryItems(QUrl::FullyEncoded).first();
    return item.first + "=" + QUrl::fromPercentEncoding(item.second.toLatin1());
}

QStringList lookups(const QStringList& addresses) {
    QStringList out;
    for (const QString& a : addresses) out << lookup(a);
    return out;
}

// Each page the window opens is recorded by the fixture's opener, so the tests read addresses and
// need no site to answer.
class GuidePriceWindowTest : public gj::test::OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        state().config.siteurl = "http://www.example.com";
        // QFile::copy does not create folders, so the target folder has to exist first.
        QDir().mkpath(inHome("价格文件"));
        QFile::copy(gj::test::dataBuild() + "/价格文件/演示材料指导价.zdj", inHome("价格文件/演示材料指导价.zdj"));
    }
    void TearDown() override {
        // These shared windows can outlive a test, but the opener they were given is a member of
        // the fixture, so they are removed before it goes.
        Frmzdj::unload();
        gj::app::Frmline::unload();
        OnlineFixture::TearDown();
    }
};

TEST_F(GuidePriceWindowTest, LoadingShowsTheTreeTheMakersAndTheFirstPage) {
    Frmzdj w(context());
    EXPECT_EQ(w.windowTitle(), "建设工程材料指导价");
    ASSERT_EQ(w.combo1()->count(), 1);
    EXPECT_EQ(w.combo1()->currentText(), "演示材料指导价");
    EXPECT_EQ(w.tree1()->topLevelItemCount(), 7);
    EXPECT_EQ(w.tree1()->topLevelItem(0)->text(0), "黑色及有色金属");
    EXPECT_EQ(w.tree1()->topLevelItem(0)->child(0)->text(0), "钢筋");
    EXPECT_EQ(w.findcjbox()->count(), 5);
    // The constructor itself loads the file and opens the page for position 1. The value is the
    // file's title with ".asp", a bar, and what is looked up.
    EXPECT_EQ(lookups(opener.opened), QStringList{"pid=演示材料指导价.asp|1"});
    EXPECT_TRUE(opener.opened.first().startsWith("http://www.example.com/gdcl/gdjglist.asp?pid="));
    w.show();
    w.tree1()->expandAll();
    gj::test::saveShot(&w, "frmzdj");
}

TEST_F(GuidePriceWindowTest, NodesSearchesAndMovesOpenTheirPages) {
    Frmzdj w(context());
    // Clears only the record of openings. The first page stays in the window's own list, which is
    // why pages() counts three after the node and the search.
    opener.opened.clear();
    // The third node of the tree (钢筋 → 热轧光圆钢筋) is position 2.
    QTreeWidgetItem* node = w.tree1()->topLevelItem(0)->child(0)->child(0);
    ASSERT_EQ(node->text(0), "热轧光圆钢筋");
    // The signal is emitted directly, as the window is not shown and the node lies in a collapsed
    // branch.
    emit w.tree1()->itemClicked(node, 0);
    EXPECT_EQ(lookup(opener.opened.last()), "pid=演示材料指导价.asp|2");

    w.findjgbox()->setEditText("普通硅酸盐水泥");
    w.findggbox()->setText("P.O 42.5");
    w.findcjbox()->setEditText("演示水泥有限公司");
    auto* find = w.findChild<QToolButton*>("find");
    ASSERT_TRUE(find);
    EXPECT_EQ(find->toolTip(), "查找记录或字符");
    find->click();
    EXPECT_EQ(w.findjgbox()->count(), 1);
    // The name goes into the lookup shortened, 普通硅酸盐水泥 as 水泥, followed by the specification and
    // the maker. The drop-down has gained one entry from the search.
    EXPECT_EQ(lookup(opener.opened.last()), "mc=演示材料指导价.asp|水泥|P.O 42.5|演示水泥有限公司");
    EXPECT_EQ(w.pages().size(), 3);

    opener.opened.clear();
    // The pages are pid 1, pid 2 and the search, with the search current. Two steps back open pid
    // 2 and pid 1, the third opens nothing, forward opens pid 2 and refresh opens it again: four
    // openings for five calls.
    w.back();
    w.back();
    w.back();  // nothing before the first page
    w.forward();
    w.refresh();
    EXPECT_EQ(lookups(opener.opened), (QStringList{"pid=演示材料指导价.asp|2", "pid=演示材料指导价.asp|1",
                                                   "pid=演示材料指导价.asp|2", "pid=演示材料指导价.asp|2"}));
    // A new page drops the pages ahead of the current one.
    w.back();
    // The step back has made page 0 current, so both later pages are dropped and the new one
    // becomes page 1.
    w.findjg(4, "BV");
    ASSERT_EQ(w.pages().size(), 2);
    EXPECT_EQ(lookups({w.pages()[0].toString(), w.pages()[1].toString()}),
              (QStringList{"pid=演示材料指导价.asp|1", "name=演示材料指导价.asp|BV"}));
    EXPECT_EQ(w.page(), 1);
    // isVisibleTo is used because the window itself is never shown here.
    EXPECT_TRUE(w.browser()->isVisibleTo(&w));
    EXPECT_EQ(w.browser()->currentRow(), 1);
}

TEST_F(GuidePriceWindowTest, TheSummaryOfTheCurrentWindowFeedsACodeLookup) {
    auto r = gj::app::windowslots().takeslot(home + "/~$p.vxqd");
    ASSERT_TRUE(r.ok());
    gj::grid::GridData* g = r.session->window.mstj(12);
    ASSERT_TRUE(g);
    g->setRowCount(4);
    g->setColCount(4);
    g->setText(1, 1, "C0101");
    g->setText(2, 1, "C0202");
    g->setText(3, 1, "C0303");
    // The selection runs from the current cell in row 1 to row 2, so the code in row 3 must not
    // appear.
    g->setCurrentCell(1, 1);
    g->setSelectionEnd(2, 1);
    Frmzdj w(context());
    // With kind 0 and no text the codes come from the selected rows of the summary, joined with
    // "or" into one condition.
    w.findjg(0, "");
    EXPECT_EQ(lookup(opener.opened.last()), "cjid=演示材料指导价.asp|cjid='C0101' or cjid='C0202'");
}

TEST_F(GuidePriceWindowTest, ASecondFileReopensThePageAndABadOneChangesNothing) {
    QFile::copy(inHome("价格文件/演示材料指导价.zdj"), inHome("价格文件/另一份.zdj"));
    // The list of files goes by name alone, so this one is counted in the box although it cannot
    // be loaded.
    gj::test::writeBytes(inHome("价格文件/坏的.zdj"), "this is not a database");
    Frmzdj w(context());
    // The first file by name is loaded.
    EXPECT_EQ(w.combo1()->count(), 3);
    EXPECT_EQ(w.combo1()->currentText(), "另一份");
    EXPECT_TRUE(w.loadzdj("演示材料指导价"));
    EXPECT_EQ(w.combo1()->currentText(), "演示材料指导价");
    w.findjg(2, "7");
    opener.opened.clear();
    EXPECT_TRUE(w.loadzdj("另一份"));
    // The current page is opened again with the address it already had, so it still names the
    // first file.
    EXPECT_EQ(lookups(opener.opened), QStringList{"cid=演示材料指导价.asp|7"});
    const int nodes = w.tree1()->topLevelItemCount();
    EXPECT_FALSE(w.loadzdj("坏的"));
    // The path leads to an existing file, so it is the form of the name that is refused. In all
    // three failures the tree and the box keep the file that was loaded.
    EXPECT_FALSE(w.loadzdj("../价格文件/另一份"));
    EXPECT_FALSE(w.loadzdj("不存在"));
    EXPECT_EQ(w.tree1()->topLevelItemCount(), nodes);
    EXPECT_EQ(w.combo1()->currentText(), "另一份");
}

TEST_F(GuidePriceWindowTest, WithoutASiteAddressNoPageOpens) {
    // Cleared before the window is built, because the constructor already opens a page. The tree
    // comes from the local file and loads all the same, while a page without an address is not
    // even added to the list.
    state().config.siteurl.clear();
    Frmzdj w(context());
    EXPECT_EQ(w.tree1()->topLevelItemCount(), 7);
    w.findjg(1, "钢筋");
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(w.pages().isEmpty());
}

TEST_F(GuidePriceWindowTest, ClosingHidesItUntilShutdown) {
    // The QPointer tells hiding from deletion: it stays set after close(), the next showwindow()
    // returns the same object, and only unload() clears it.
    QPointer<Frmzdj> w = Frmzdj::showwindow(context(), nullptr);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    w->close();
    EXPECT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(Frmzdj::showwindow(context(), nullptr), w.data());
    EXPECT_TRUE(w->isVisible());
    state().tag = "close";
    Frmzdj::unload();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(Frmzdj::instance(), nullptr);
}

TEST_F(GuidePriceWindowTest, TheOnlineServiceWindowOpensOnlyWebPages) {
    gj::app::Frmline* w = gj::app::Frmline::showpage("https://chat.example.com/kf?id=1", &opener, nullptr);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "在线服务");
    EXPECT_EQ(opener.opened, QStringList{"https://chat.example.com/kf?id=1"});
    EXPECT_TRUE(w->address()->text().contains("chat.example.com"));
    // An empty address, two other schemes and a host without a scheme are refused. The count stays
    // at the one page opened before, and the window remains.
    for (const char* page : {"", "javascript:alert(1)", "file:///etc/passwd", "chat.example.com"}) {
        gj::app::Frmline::showpage(page, &opener, nullptr);
        EXPECT_EQ(opener.opened.size(), 1) << page;
    }
    EXPECT_EQ(gj::app::Frmline::instance(), w);
}

}  // namespace
