// The guide-price databases and the addresses of the guide-price pages.
#include <QUrlQuery>

#include "app/guide_price.h"
#include "app_online/online_fixture.h"
#include "platform/db/database.h"
#include "platform/grid/grid_data.h"

namespace {

using gj::app::FindjgFields;

// Writes one line for each node: a space for each level below the first, the text, the two images,
// and after ^ the parent's index in nodes, or -1 at the top. "  圆钢 [1/2] ^1" is a level 3 node
// under node 1.
QString tree(const gj::app::GuidePriceData& d) {
    QStringList lines;
    for (const auto& n : d.nodes)
        lines << QStringLiteral("%1%2 [%3/%4] ^%5")
                     .arg(QString(n.level - 1, QLatin1Char(' ')), n.text)
                     .arg(n.image)
                     .arg(n.selectedimage)
                     .arg(n.parent);
    return lines.join("\n");
}

TEST(GuidePriceTree, LevelsHangUnderTheLastNodeAbove) {
    gj::db::Database db;
    db.openMemory();
    // The order of the rows matters, as a node finds its parent among the rows before it. The
    // second 钢筋 is dropped although it would hang under 水泥 and not 金属, so a repeated name is not
    // judged by its parent.
    db.executeScript(
        "create table cjsyb (mc text, tn integer);"
        "insert into cjsyb values ('金属',1),('钢筋',2),('圆钢',3),('HPB300',4),('Φ8',5),('深',6),"
        "('型钢',2),('水泥',1),('孤儿',3),('普通水泥',2),('钢筋',2),('',2),('零',0);"
        "create table Factory (name text);"
        "insert into Factory values ('演示甲'),('演示乙');");
    const gj::app::GuidePriceData d = gj::app::readguideprices(db);
    // Level 6 and 0, an empty name and a second 钢筋 are skipped; 孤儿 has
    // no level-2 node under 水泥, so it hangs under the last one (型钢).
    EXPECT_EQ(tree(d), QString("金属 [4/4] ^-1\n"
                               " 钢筋 [4/5] ^0\n"
                               "  圆钢 [1/2] ^1\n"
                               "   HPB300 [1/2] ^2\n"
                               "    Φ8 [1/2] ^3\n"
                               " 型钢 [4/5] ^0\n"
                               "水泥 [4/4] ^-1\n"
                               "  孤儿 [1/2] ^5\n"
                               " 普通水泥 [4/5] ^6"));
    EXPECT_EQ(d.makers, (QStringList{"演示甲", "演示乙"}));

    // A database without the two tables gives empty lists and no error.
    gj::db::Database empty;
    empty.openMemory();
    EXPECT_TRUE(gj::app::readguideprices(empty).nodes.isEmpty());
    EXPECT_TRUE(gj::app::readguideprices(empty).makers.isEmpty());
}

TEST(GuidePriceTree, TheShippedDemoDatabase) {
    gj::db::Database db;
    // Opened read-only because the file belongs to the build's shared data.
    db.open(gj::test::dataBuild() + "/价格文件/演示材料指导价.zdj", gj::db::OpenMode::ReadOnly);
    const gj::app::GuidePriceData d = gj::app::readguideprices(db);
    ASSERT_GE(d.nodes.size(), 40);
    int top = 0, deepest = 0;
    for (const auto& n : d.nodes) {
        top += n.parent < 0;
        deepest = std::max(deepest, n.level);
        // The parent is an index into the same list, and in this database it is exactly one level
        // higher.
        if (n.parent >= 0) {
            EXPECT_EQ(d.nodes[n.parent].level, n.level - 1) << n.text.toStdString();
        }
    }
    EXPECT_EQ(top, 7);
    EXPECT_EQ(deepest, 5);
    EXPECT_EQ(d.makers.size(), 5);
    EXPECT_TRUE(db.scalar("select nr from about where item = '说明'").toString().contains("演示数据"));
}

TEST(GuidePriceFiles, TitlesAndPlainNames) {
    const QString home = gj::test::programFolder();
    for (const char* n : {"b.zdj", "A.ZDJ", "c.vxjg"}) gj::test::writeBytes(home + "/价格文件/" + n, "x");
    // The extension is matched without regard to case and cut off, the titles are sorted, and the
    // .vxjg file is left out.
    EXPECT_EQ(gj::app::zdjtitles(home), (QStringList{"A", "b"}));
    EXPECT_EQ(gj::app::zdjfile(home, "b"), home + "/价格文件/b.zdj");
    // Only c.vxjg exists, so there is no guide-price file of that title. The next name would reach
    // b.zdj through a path and is refused for that.
    EXPECT_TRUE(gj::app::zdjfile(home, "c").isEmpty());
    EXPECT_TRUE(gj::app::zdjfile(home, "../价格文件/b").isEmpty());
    EXPECT_TRUE(gj::app::zdjfile(home, "").isEmpty());
}

TEST(GuidePricePages, TheSixLookups) {
    gj::grid::GridData summary(6, 4, 1, 1);
    const char* codes[] = {"", "C0101", "C0202", "C0303", "C0404", "C0505"};
    for (int r = 1; r < 6; ++r) summary.setText(r, 1, codes[r]);
    // Makes row 2 current, which is the code C0202 that kind 0 uses when the text is empty.
    summary.setCurrentCell(2, 1);

    // The fields hold a pointer to the grid, so the selections made further down are seen by the
    // later queries without building f again.
    FindjgFields f{"演示材料指导价", "Φ12", "演示钢铁股份公司", &summary};
    struct Case {
        int lb;
        QString text;
        QString key, value;
    };
    // Kind 1 shortens the name: 热轧带肋钢筋 becomes 热轧带, 普通硅酸盐水泥 becomes 水泥, and the single character 砂
    // stays. Kind 5 uses the full name and leaves out specification and maker. Kind 6 does not
    // exist and gives an empty key.
    const QList<Case> cases = {
        {0, "C9", "cjid", "演示材料指导价.asp|C9"},
        {0, "", "cjid", "演示材料指导价.asp|C0202"},
        {1, "热轧带肋钢筋", "mc", "演示材料指导价.asp|热轧带|Φ12|演示钢铁股份公司"},
        {1, "普通硅酸盐水泥", "mc", "演示材料指导价.asp|水泥|Φ12|演示钢铁股份公司"},
        {1, "砂", "mc", "演示材料指导价.asp|砂|Φ12|演示钢铁股份公司"},
        {2, "12", "cid", "演示材料指导价.asp|12"},
        {3, "1", "pid", "演示材料指导价.asp|1"},
        {4, "BV", "name", "演示材料指导价.asp|BV"},
        {5, "普通硅酸盐水泥", "mc", "演示材料指导价.asp|普通硅酸盐水泥"},
        {6, "x", "", ""},
    };
    for (const Case& c : cases) {
        const gj::app::FindjgQuery q = gj::app::findjgquery(c.lb, c.text, f);
        EXPECT_EQ(q.key, c.key) << c.lb << c.text.toStdString();
        EXPECT_EQ(q.value, c.value) << c.lb << c.text.toStdString();
    }

    // A range of the summary, made downwards or upwards.
    summary.setSelectionEnd(4, 1);
    EXPECT_EQ(gj::app::findjgquery(0, "", f).value,
              "演示材料指导价.asp|cjid='C0202' or cjid='C0303' or cjid='C0404'");
    summary.setCurrentCell(5, 1);
    // The current cell is in row 5 and the selection ends in row 3. The codes follow from the
    // current cell towards the end, so they come in falling order.
    summary.setSelectionEnd(3, 1);
    EXPECT_EQ(gj::app::findjgquery(0, "", f).value,
              "演示材料指导价.asp|cjid='C0505' or cjid='C0404' or cjid='C0303'");
    // Without a grid the part after the bar is empty, but the file's title remains.
    f.grid12 = nullptr;
    EXPECT_EQ(gj::app::findjgquery(0, "", f).value, "演示材料指导价.asp|");
}

TEST(GuidePricePages, TheValueStaysOneEncodedValue) {
    FindjgFields f{"指导价", "", "", nullptr};
    // Unencoded, the & would begin a second item and the # a fragment. The written "%20" has to
    // come back as these three characters and not as a space.
    const QString hostile = "a&pid=2#x+y%20'or'1'='1 水泥?";
    // The site's closing slash is not doubled: the path continues as /svc/gdcl/.
    const QUrl url = gj::app::findjgaddress("http://www.example.com/svc/", 5, hostile, f);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), "http");
    EXPECT_EQ(url.path(), "/svc/gdcl/gdjglist.asp");
    EXPECT_FALSE(url.hasFragment());
    const QUrlQuery q(url);
    ASSERT_EQ(q.queryItems().size(), 1);
    EXPECT_EQ(q.queryItems().first().first, "mc");
    EXPECT_EQ(QUrl::fromPercentEncoding(q.queryItemValue("mc", QUrl::FullyEncoded).toLatin1()),
              "指导价.asp|" + hostile);
    EXPECT_FALSE(url.toString(QUrl::FullyEncoded).contains('|'));

    // Only web addresses are accepted as a site; an empty one or another scheme gives an invalid
    // URL.
    for (const char* site : {"", "javascript:alert(1)", "file:///tmp", "ftp://www.example.com"})
        EXPECT_FALSE(gj::app::findjgaddress(site, 3, "1", f).isValid()) << site;
    // Kind 9 is outside 0 to 5, so there is no lookup and no address, even with a good site.
    EXPECT_FALSE(gj::app::findjgaddress("http://www.example.com", 9, "1", f).isValid());
}

}  // namespace
