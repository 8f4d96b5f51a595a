// The main window's load: menus from the program folder, the supplementary
// materials library, region profile and colours.
#include "app/app_state.h"
#include "platform/db/database.h"
#include "startup_test_util.h"

namespace {

// The application state is one object for the whole process and may hold an open library, so it is
// reset on both sides of each test.
class MainWindowLoadTest : public ::testing::Test {
protected:
    void SetUp() override { gj::app::resetappstate(); }
    void TearDown() override { gj::app::resetappstate(); }
};

TEST_F(MainWindowLoadTest, BuildsTheTemplateAndHelpMenus) {
    // The leading letters fix the sorted order: a清单计价 is 0, b房建 is 1 and c安装 is 2. Hence the first
    // tool below is newgc1. The .VXQD ending matches in any case and is cut from the caption,
    // while notes.txt is no template.
    gj::test::writeHomeFile("模板文件/b房建.vxqd", "");
    gj::test::writeHomeFile("模板文件/a清单计价.vxqd", "");
    gj::test::writeHomeFile("模板文件/c安装.VXQD", "");
    gj::test::writeHomeFile("模板文件/notes.txt", "");
    // The help menu differs from the template menu: it takes files of other kinds, even one
    // without an extension, and its captions keep the full file name.
    gj::test::writeHomeFile("帮助文件/说明.pdf", "");
    gj::test::writeHomeFile("帮助文件/README", "");
    auto& st = gj::app::appstate();
    // Set before the load, which copies the title into the caption it returns.
    st.config.programtitle = "title";
    const auto load = gj::app::mainwindowload(st, gj::test::programFolder());

    EXPECT_EQ(load.caption, QStringLiteral("title"));
    EXPECT_TRUE(st.mainwindowcreated);
    ASSERT_TRUE(load.templatemenu);
    ASSERT_EQ(load.templatetools.size(), 2);
    // Ids are positions in the listing, the skipped 计价 template included.
    EXPECT_EQ(load.templatetools[0].name, QStringLiteral("newgc1"));
    EXPECT_EQ(load.templatetools[0].caption, QStringLiteral("b房建"));
    EXPECT_EQ(load.templatetools[1].name, QStringLiteral("newgc2"));
    EXPECT_EQ(load.templatetools[1].caption, QStringLiteral("c安装"));
    ASSERT_TRUE(load.helpmenu);
    ASSERT_EQ(load.helptools.size(), 2);
    EXPECT_EQ(load.helptools[0].name, QStringLiteral("dehelp0"));
    EXPECT_EQ(load.helptools[0].caption, QStringLiteral("README"));
    EXPECT_EQ(load.helptools[1].caption, QStringLiteral("说明.pdf"));
}

TEST_F(MainWindowLoadTest, EmptyFoldersLeaveTheMenusOut) {
    QDir().mkpath(gj::test::programFolder() + "/模板文件");
    gj::test::writeHomeFile("模板文件/only计价.vxqd", "");
    const auto load = gj::app::mainwindowload(gj::app::appstate(), gj::test::programFolder());
    EXPECT_TRUE(load.templatemenu);  // a listed file makes the menu, even when every one is skipped
    EXPECT_TRUE(load.templatetools.isEmpty());
    EXPECT_FALSE(load.helpmenu);
    // A folder with no 模板文件 in it has no template to list, so unlike the case above the menu
    // itself is absent.
    const auto none = gj::app::mainwindowload(gj::app::appstate(), gj::test::tempDir());
    EXPECT_FALSE(none.templatemenu);
}

TEST_F(MainWindowLoadTest, SetsRegionColoursAndHidesOtherProductsImporters) {
    // The file is empty, so its presence under this name is what gives region code S, not its
    // content.
    gj::test::writeHomeFile("szsd.sys", "");
    // Eight numbers fill the row colours in order. Checking index 7 for 80 shows that the line was
    // read to its end and not shifted.
    gj::test::writeHomeText("设置.ini", "10,20,30,40,50,60,70,80");
    auto& st = gj::app::appstate();
    const auto load = gj::app::mainwindowload(st, gj::test::programFolder());
    EXPECT_EQ(st.region.regioncode, QStringLiteral("S"));
    EXPECT_EQ(st.rowcolours[7], 80u);
    EXPECT_EQ(st.levelnames[2], QStringLiteral("分部"));
    EXPECT_EQ(st.costnames[5], QStringLiteral("主材费"));
    using Kind = gj::app::ToolChange::Kind;
    // The load may make further changes, so the test asks for single entries instead of comparing
    // the whole list. An entry matches only if all its fields do, the empty first one included.
    EXPECT_TRUE(load.toolchanges.contains(gj::app::ToolChange{"", "miFgj", Kind::Hide, {}}));
    EXPECT_TRUE(load.toolchanges.contains(gj::app::ToolChange{"", "miFhw", Kind::Hide, {}}));
    EXPECT_TRUE(load.toolchanges.contains(gj::app::ToolChange{"barStatus", "comqdk", Kind::Show, {}}));
}

TEST_F(MainWindowLoadTest, OpensTheShippedSupplementLibrary) {
    const QString shipped = gj::test::dataBuild() + "/用户补充/用户补充材料.clk";
    ASSERT_TRUE(QFile::exists(shipped));
    // QFile::copy does not create folders, so the target folder has to be there first. Working on
    // a copy keeps the insert further down out of the shipped library.
    QDir().mkpath(gj::test::programFolder() + "/用户补充");
    ASSERT_TRUE(QFile::copy(shipped, gj::test::programFolder() + "/用户补充/用户补充材料.clk"));
    auto& st = gj::app::appstate();
    gj::app::mainwindowload(st, gj::test::programFolder());
    ASSERT_TRUE(st.supplementdb);
    // The reference is good only while the state holds the library; closesupplementdb ends that,
    // so nothing may use db after it.
    gj::db::Database& db = *st.supplementdb;
    for (const char* col : {"id", "sybid", "NodeId", "btm", "lb"})
        EXPECT_TRUE(db.hasColumn("cjsyb", col)) << col;
    for (const char* col : {"id", "cjid", "mc", "xhgg", "dw", "dedj", "scdj", "cj", "cjlb", "sybh"})
        EXPECT_TRUE(db.hasColumn("cjb", col)) << col;
    // Shipped with a chapter per class (materials on three levels) and only
    // demonstration materials, each filed in a chapter of the tree.
    EXPECT_EQ(db.scalar("select count(*) from cjsyb where NodeId = 3").toInt(), 4);
    // The inner select puts the rows in id order before they are joined; without it the order of
    // the classes in the text would not be settled.
    EXPECT_EQ(db.scalar("select group_concat(lb) from (select lb from cjsyb where NodeId = 1 order by id)").toString(),
              QStringLiteral("1,2,3,5,6"));
    EXPECT_GT(db.scalar("select count(*) from cjb").toInt(), 0);
    // The null test is needed because in SQL a comparison with null is not true, so a row without
    // a cj value would slip through the <> alone.
    EXPECT_EQ(db.scalar("select count(*) from cjb where cj <> '演示数据' or cj is null").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from cjb where sybh not in (select sybid from cjsyb)").toInt(), 0);
    // It stays open and writable until shutdown.
    db.execute("insert into cjb (cjid, mc, dedj, cjlb, sybh) values (?, ?, ?, ?, ?)",
               {"B0001", "补充材料", 12.5, 2, "0002"});
    // Stored as B0001 and looked up as b0001: the column has to compare without regard to case for
    // the row to be found.
    EXPECT_EQ(db.scalar("select dedj from cjb where cjid = ?", {"b0001"}).toDouble(), 12.5);
    gj::app::closesupplementdb(st);
    EXPECT_FALSE(st.supplementdb);
}

TEST_F(MainWindowLoadTest, MissingOrDamagedSupplementLibraryStaysUnset) {
    auto& st = gj::app::appstate();
    gj::app::mainwindowload(st, gj::test::programFolder());
    EXPECT_FALSE(st.supplementdb);
    // The second load meets a file that exists but is no database. It must end like the missing
    // one, with the library unset and no message, so that the start goes on.
    gj::test::writeHomeFile("用户补充/用户补充材料.clk", QByteArray(4096, 'x'));
    gj::app::mainwindowload(st, gj::test::programFolder());
    EXPECT_FALSE(st.supplementdb);
    EXPECT_TRUE(gj::test::prompts().texts().isEmpty());
}

}  // namespace
