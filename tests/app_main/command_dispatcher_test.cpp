// The command dispatcher against recording fakes: every route, the families,
// the inline commands, windows and help.
#include "app_main/dispatch_fixture.h"

#include "app/tool_states.h"
#include "support/held_project.h"
#include "support/other_user.h"
#include "platform/db/database.h"
#include "project/project_schema.h"
#include "project/project_session.h"

namespace {

using gj::test::DispatchFixture;
using gj::test::programFolder;
using gj::test::writeFile;

// The fixture's fakes write each hook call as text into calls, in order, so a test clicks a tool
// and compares that log. The empty subclass gives these tests a suite name of their own.
class CommandDispatcherTest : public DispatchFixture {};

// What each routed tool hands to its hook when nothing has to be chosen.
struct RouteCase {
    const char* tool;
    // Compared as the whole log, so a hook that is called twice, or a further hook called on the
    // way, fails the row just as a missing call does.
    QStringList expected;
};

TEST_F(CommandDispatcherTest, EveryRouteReachesItsHookWithItsArguments) {
    // The window comes first because several of these tools, such as miFSave and miEdegcl, do
    // nothing without one. The log is cleared afterwards so that only clicks are counted.
    openWindow();
    calls.clear();
    const QList<RouteCase> cases = {
        {"miFnew", {"showwizard 0"}},
        {"miFopen", {"showwizard 1"}},
        {"miFSave", {"save 1"}},
        {"miFExit", {"close main window"}},
        {"miFdc", {"Frmdcbs"}},
        {"miFdcbs", {"Frmdcgdbs"}},
        {"miFex", {"Frmex"}},
        {"Tooldrgc", {"Frmdrxm"}},
        {"Toolnew", {"addprojectnode 2 新建项目 [] [] 0"}},
        {"Toolnew1", {"addprojectnode 4 新建项目 [] [] 0"}},
        {"Toolnewsm", {"createunitdescription"}},
        {"Toolcopy", {"copyunit"}},
        {"Toolpase", {"pasteunit"}},
        {"Tooldel", {"deleteunit"}},
        {"Toolname", {"Frmxmname"}},
        {"tooljfadd", {"Frmnewjf"}},
        // With a window the lookup takes the current row's material.
        {"miExj", {"findjg 1 "}},
        {"midxj", {"findjg 1 "}},
        {"miEdegcl", {"lowertab 7"}},
        {"miEhs2", {"Frmwhhs"}},
        {"miEbaths", {"Frmhs"}},
        {"miEjl", {"Frmjl"}},
        {"miEtzzj", {"Frmtzzj"}},
        {"miEcljs", {"Frmjcjs"}},
        {"miEclby", {"Frmcljs"}},
        {"miEcgjs", {"Frmcgjs"}},
        {"miEazgcf", {"Frmazgcf"}},
        {"miEtzhyt", {"Frmjl1"}},
        {"miEtzgcl", {"Frmtzgcl"}},
        {"miEgq", {"Frmgq"}},
        {"miEycl", {"Frmsetl"}},
        {"miEbd", {"Frmjjlb"}},
        {"midyhk", {"Frmbcjg 用户补充材料维护"}},
        {"midjgwj", {"Frmnewjg"}},
        {"midjq", {"Frmjjg 加权价格文件"}},
        {"midhb", {"Frmjjg 合并价格文件"}},
        {"middown", {"Frmdown"}},
        {"miEdown", {"Frmdown"}},
        {"mifjsq", {"Frmjsq"}},
        {"mifgs", {"Forgs"}},
        {"miHys", {"Frmys"}},
        {"miffh", {"Frmfh"}},
        {"mifwj", {"Frmwj"}},
        {"mifsjf", {"Frmsjf"}},
        {"miFjdgl", {"Frmjdgl"}},
        {"miWss", {"tile horizontally"}},
        {"miWzy", {"tile vertically"}},
        {"miWcd", {"cascade"}},
        {"miHbl", {"Frmgcbl"}},
        {"miHabout", {"about"}},
    };
    for (const RouteCase& c : cases) {
        calls.clear();
        click(QString::fromLatin1(c.tool));
        EXPECT_EQ(calls, c.expected) << c.tool;
    }
}

TEST_F(CommandDispatcherTest, FileAndSheetCommandsWorkOnTheCurrentWindowAndNeedOne) {
    // Without a window: nothing, but the guide-price window.
    for (const char* tool : {"miFSaveAs", "miFdcwj", "miFyy", "miFview", "miEopen", "miEbc", "miECopy", "miEzjs"}) {
        // The log is not cleared between the names, since it has to stay empty throughout. After a
        // failure, look at the first name reported: the ones after it fail along with it.
        click(QString::fromLatin1(tool));
        EXPECT_TRUE(calls.isEmpty()) << tool;
    }
    // midxj behaves differently without a window: it opens Frmzdj, while with a window open the
    // routing test above expects findjg for the same tool.
    click("midxj");
    EXPECT_EQ(calls, QStringList{"Frmzdj"});

    gj::project::ProjectSession* s = openWindow();
    ASSERT_NE(s, nullptr);
    // The session gets a database held in memory, so no project file is needed on disk. It has to
    // be opened before createprojectdatabase can lay out its tables in it.
    s->projectdb = std::make_unique<gj::db::Database>();
    s->projectdb->openMemory();
    gj::project::createprojectdatabase(*s->projectdb);
    calls.clear();
    click("miFSaveAs");
    // The chooser has no answer queued, which counts as cancelling, so only the dialog is logged.
    // A dialog entry reads title, start folder and filter, separated by bars.
    EXPECT_EQ(calls, QStringList{"dialog 另存工程文件 | " + programFolder() + "/项目文件 | 造价文件|*.vxqd|"});
    calls.clear();
    gj::grid::GridData& g = *s->window.mstj(13);
    // Three rows and columns give the indexes 0 to 2, so the cell (2, 1) exists before text is put
    // in it and it is made current.
    g.setRowCount(3);
    g.setColCount(3);
    g.setText(2, 1, "规费");
    g.setCurrentCell(2, 1);
    // Copying follows curgrid, so it has to hold the same number, 13, as the grid filled above.
    // The text that reaches the clipboard is that of the grid's current cell.
    s->curgrid = 13;
    click("miECopy");
    EXPECT_EQ(calls, QStringList{"clipboard 规费"});
}

TEST_F(CommandDispatcherTest, EveryToolOfTheBarsIsRoutedOrKnownToDoNothing) {
    // Tools that only open a sub-menu, and the three without a command.
    const QStringList idle = {"mnuFile", "mnuEdit", "mnudegl", "munsj", "mnufzgl", "mnuwindows", "mnuHelp",
                              "miEbq",   "miEde",   "miHdebz", "Toolnewgc", "miEex", "miFxmgl", "miWck",
                              // 定额组合 has no command of the main window.
                              "miEdezh"};
    // These tools do act when clicked, as the family tests below show, but what they do depends on
    // the caption or path that comes with the click. routes() answers false for them.
    const QStringList families = {"file1", "file2", "file3", "file4", "file5",
                                  "Toolxp1", "Toolxp2", "Toolxp3", "Toolxp4"};
    // The walk starts from the layout and not from a list of commands, so a tool added to a menu
    // or toolbar without a route is reported by name.
    for (const gj::app::Band& b : gj::app::barlayout()) {
        if (b.kind == gj::app::BandKind::StatusBar) continue;
        for (const gj::app::ToolInstance& t : b.tools) {
            if (idle.contains(t.name) || families.contains(t.name)) {
                // The exceptions are checked too. A tool that gains a route fails here until it is
                // taken off the idle list, which keeps that list true.
                EXPECT_FALSE(dispatcher->routes(t.name)) << t.name.toStdString();
                continue;
            }
            EXPECT_TRUE(dispatcher->routes(t.name)) << "no route for " << t.name.toStdString();
        }
    }
    // mifxp only ticks itself.
    EXPECT_TRUE(dispatcher->routes("mifxp"));
}

TEST_F(CommandDispatcherTest, UnknownNamesAndSubMenuToolsDoNothing) {
    // A window is open here so that doing nothing cannot be put down to a missing window. The list
    // also holds a name found in no bar and the empty name.
    openWindow();
    calls.clear();
    for (const char* name : {"miEex", "miFxmgl", "miWck", "mnuFile", "miEde", "Toolnewgc", "nosuchtool", ""})
        click(QString::fromLatin1(name), "x");
    EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();
    EXPECT_TRUE(gj::test::prompts().texts().isEmpty());
}

TEST_F(CommandDispatcherTest, CommandsNeedingAWindowDoNothingWithoutOne) {
    for (const char* name : {"miFSave", "miFrar", "miEdegcl", "miEqx", "miEhs", "miFmb", "miEgc", "miEfb", "miEqd",
                             "miEsortqd"})
        click(name);
    // Without a window these commands must stay silent as well: neither a hook call nor a message.
    // miEdegcl, for one, switches the lower tab when a window is open.
    EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();
    EXPECT_TRUE(gj::test::prompts().texts().isEmpty());
}

// ---- families ----

TEST_F(CommandDispatcherTest, TemplateToolAddsAUnitFromTheWholeCaption) {
    // The caption alone makes the path; the digit in the tool name plays no part. The dot in
    // 房建.2024版 must not be taken for the start of an extension: .vxqd is added after the whole
    // caption.
    click("newgc3", "房建.2024版");
    click("newgc0", "安装");
    EXPECT_EQ(calls, (QStringList{"addprojectnode 2 房建.2024版 [模板文件/房建.2024版.vxqd] [] 0",
                                  "addprojectnode 2 安装 [模板文件/安装.vxqd] [] 0"}));
    calls.clear();
    // A caption that would leave the template folder names no template.
    click("newgc1", "../outside");
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(CommandDispatcherTest, HelpFileToolOpensThatDocumentOnly) {
    writeFile("帮助文件/定额说明.pdf");
    // This file really exists, so its click below is refused for its kind and not because it is
    // missing.
    writeFile("帮助文件/setup.exe", "MZ");
    click("dehelp0", "定额说明.pdf");
    click("dehelp1", "setup.exe");
    // The path leads back to the existing PDF, yet nothing opens: a caption has to be a plain file
    // name in the help folder, not a path that happens to end there.
    click("dehelp2", "../帮助文件/定额说明.pdf");
    click("dehelp3", "missing.doc");
    EXPECT_EQ(calls, QStringList{"document 帮助文件/定额说明.pdf"});
}

TEST_F(CommandDispatcherTest, RecentFileToolOpensItsStoredPath) {
    const QString file = gj::test::tempDir() + "/项目/一.vxqd";
    // The project is already held in a slot, so opening it is expected to bring that slot to the
    // front. That makes the path's arrival visible in the log as one activate entry.
    const int slot = gj::test::holdproject(file);
    click("file2", "2 工程", file);
    // A recent-file tool goes by its stored path and not by its caption, so an empty path opens
    // nothing although the tool has a caption.
    click("file3", "3", "");
    EXPECT_EQ(calls, QStringList{QStringLiteral("activate %1").arg(slot)});
}

TEST_F(CommandDispatcherTest, StyleToolsSetTheMainBarsAndAnOpenWindowsBars) {
    click("Toolxp3");
    // The tools count from 1 and the styles from 0: Toolxp3 sets style 2, and Toolxp1 below sets
    // style 0.
    EXPECT_EQ(gj::app::mainbars().barstyle(), 2);
    EXPECT_TRUE(calls.isEmpty());  // no project open: only the main window's bars

    auto* w = openWindow();
    click("Toolxp1");
    EXPECT_EQ(gj::app::mainbars().barstyle(), 0);
    EXPECT_EQ(calls, QStringList{"windowbarstyle slot0 0"});

    // A window without a project path keeps its bars.
    calls.clear();
    // The window is still there, but the empty path takes it out of the restyling. Only the main
    // bars change, to style 3 for Toolxp4.
    w->projectpath.clear();
    click("Toolxp4");
    EXPECT_EQ(gj::app::mainbars().barstyle(), 3);
    EXPECT_TRUE(calls.isEmpty());
}

// ---- inline commands ----

TEST_F(CommandDispatcherTest, SettingsOpenOnTheTabThatFitsTheUpperTab) {
    openWindow();
    // Each pair is the upper tab and the settings tab expected for it. Tabs 1 and 2 share settings
    // tab 5, and tabs without a page of their own, such as 4, give -1.
    const QList<std::pair<int, int>> map = {{0, 0}, {1, 5}, {2, 5}, {3, 1}, {6, 2}, {4, -1}, {5, -1}, {7, -1}};
    for (const auto& [upper, tab] : map) {
        calls.clear();
        uppertab = upper;
        click("mifycl");
        EXPECT_EQ(calls, QStringList{QStringLiteral("Frmycl %1").arg(tab)}) << upper;
    }
}

TEST_F(CommandDispatcherTest, ConversionCommandDependsOnTheRegion) {
    openWindow();
    calls.clear();
    click("miEhs");
    EXPECT_EQ(calls, (QStringList{"lowertab 4", "focusgrid 14"}));
    calls.clear();
    // The region is read at the click, so changing it between two clicks on the same tool is
    // enough to switch from the lower tab and its grid to the Forhs1 window.
    gj::app::appstate().region.regioncode = "5";
    click("miEhs");
    EXPECT_EQ(calls, QStringList{"Forhs1"});
}

TEST_F(CommandDispatcherTest, OpenProjectFileAsksThenOpens) {
    const QString file = writeFile("项目文件/甲.vxqd");
    const int slot = gj::test::holdproject(file);
    chooser().answers << file;
    click("miFopenfile");
    // The size is asserted first because the next lines index the log; with fewer entries they
    // would read past its end.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0], "dialog 打开工程文件 | " + programFolder() + "/项目文件 | 造价文件|*.vxqd|");
    EXPECT_EQ(calls[1], QStringLiteral("activate %1").arg(slot));
    // Cancelled: nothing opens.
    calls.clear();
    // The one queued answer was used up by the first click, so this dialog returns nothing and is
    // the only entry logged.
    click("miFopenfile");
    EXPECT_EQ(calls.size(), 1);
}

// A project there but closed to the user (in a folder it may not enter, or
// another user's file) is told as such by every way of opening it, not as
// missing; a missing one still is.
TEST_F(CommandDispatcherTest, OpeningAProjectClosedToTheUserSaysWhyItCannotBeRead) {
    // Both closed files begin with the text that opens every SQLite database file, and the
    // expected message still speaks of permission: access has to be settled before the format is
    // judged.
    const gj::test::ClosedFiles files(gj::test::tempDir(), QStringLiteral("甲.vxqd"), "SQLite format 3");
    const QString missing = gj::test::tempDir() + QStringLiteral("/没有.vxqd");
    // The messages show the absolute path with the platform's own separators, so the expected text
    // has to be built in the same way or it would differ on Windows.
    const auto native = [](const QString& p) { return QDir::toNativeSeparators(QFileInfo(p).absoluteFilePath()); };
    struct Case {
        QString file;
        QString said;
    };
    const QList<Case> cases = {
        {files.infolder, QStringLiteral("没有权限读取文件[%1]：当前用户不能进入它所在的文件夹。").arg(native(files.infolder))},
        {files.closed, QStringLiteral("没有权限读取文件[%1]：当前用户不能读这个文件。").arg(native(files.closed))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // 打开 (the file dialog) and a recent file's tool.
        for (const QString& tool : {QStringLiteral("miFopenfile"), QStringLiteral("file1")}) {
            SCOPED_TRACE(tool.toStdString());
            gj::test::prompts().clear();
            // Only the dialog takes this answer. The click on file1 gets its path as an argument
            // and leaves the answer queued, which is why the queue is emptied after the click.
            chooser().answers << c.file;
            {
                // The block ends the other user's turn right after the click, so the checks that
                // follow run as the user who started the test.
                const gj::test::AsAnotherUser other;
                click(tool, {}, tool == QLatin1String("file1") ? c.file : QString());
            }
            chooser().answers.clear();
            EXPECT_EQ(gj::test::prompts().texts(), QStringList{c.said});
            // A refused project must not leave a slot taken, whichever of the two ways was used to
            // open it.
            EXPECT_EQ(gj::app::windowslots().count(), 0);
        }
    }
    gj::test::prompts().clear();
    click("file1", {}, missing);
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{gj::app::kProjectMissing});
    gj::test::prompts().clear();
    chooser().answers << missing;
    click("miFopenfile");
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{QStringLiteral("对不起！你要打开的文件不存在！")});
}

TEST_F(CommandDispatcherTest, TemplateCommandAppliesTheChosenTemplate) {
    gj::project::ProjectSession* w = openWindow();
    w->projectdb = std::make_unique<gj::db::Database>();
    w->projectdb->openMemory();
    gj::project::createprojectdatabase(*w->projectdb);
    // The template goes into the window's current unit, so one has to be set. The database made
    // above is the project that must survive the refused file.
    w->curunit = 1;
    calls.clear();
    // Not a project file: the window's unit is left and the user told so.
    const QString file = writeFile("模板文件/房建.vxqd");
    chooser().answers << file;
    click("miFmb");
    EXPECT_EQ(calls, QStringList{"dialog 打开工程文件 | " + programFolder() + "/模板文件 | 造价文件|*.vxqd|"});
    // The message has two parts: the general format error, then a line with the chosen file's path
    // and the reason. The log above holds the dialog alone, so no other hook was reached.
    EXPECT_EQ(gj::test::prompts().texts(),
              QStringList{gj::project::kBadProjectFormat + QStringLiteral("\n文件[%1]").arg(file) +
                          QStringLiteral("不是工程文件（是另一种文件）。")});
}

TEST_F(CommandDispatcherTest, MaterialAndEquipmentLibrariesOpenTheirMaintenanceWindows) {
    const QString zck = writeFile("主材文件/装材.bwclk");
    const QString pwk = writeFile("主材文件/配网.PWK");
    const QString sbk = writeFile("设备库/设备.bwsbk");
    // The answers are handed out in order, one for each dialog, so their order has to match the
    // clicks: two for midzck, then one for midsbk.
    chooser().answers << zck << pwk << sbk;
    click("midzck", "装材库维护");
    click("midzck", "装材库维护");
    click("midsbk", "设备库维护");
    // The chosen path reaches the window relative to the program folder, together with the caption
    // of the clicked tool. Both material file kinds open with 2 and the equipment file with 5, and
    // the upper-case .PWK is accepted like .pwk.
    EXPECT_EQ(calls, (QStringList{
                         "dialog 选择装材库 | " + programFolder() + "/主材文件 | 装材库|*.bwclk;*.pwk|",
                         "Frmsjwh 2 主材文件/装材.bwclk 装材库维护",
                         "dialog 选择装材库 | " + programFolder() + "/主材文件 | 装材库|*.bwclk;*.pwk|",
                         "Frmsjwh 2 主材文件/配网.PWK 装材库维护",
                         "dialog 选择设备库 | " + programFolder() + "/设备库 | 设备库|*.bwsbk|",
                         "Frmsjwh 5 设备库/设备.bwsbk 设备库维护",
                     }));
}

TEST_F(CommandDispatcherTest, ForeignCostFilesAreImportedAfterTheDialog) {
    const QString bwepc = writeFile("项目文件/站.BWEPC");
    const QString prj = writeFile("项目文件/线.prj");
    chooser().answers << bwepc << prj;
    click("miFgj");
    click("miFhw");
    EXPECT_EQ(calls, (QStringList{
                         "dialog 导入造价文件 | " + programFolder() + "/项目文件 | 造价文件|*.BWEPC|",
                         "dialog 导入造价文件 | " + programFolder() + "/项目文件 | 造价文件|*.prj|",
                     }));
    // Each file went to its import, which refused it (it is no database)
    // by name and made nothing.
    ASSERT_EQ(gj::test::prompts().texts().size(), 2);
    // The file name in each message shows which import was reached, so a mix-up of the two tools
    // would be noticed even though both files are refused.
    EXPECT_TRUE(gj::test::prompts().texts().at(0).contains(QStringLiteral("站.BWEPC")));
    EXPECT_TRUE(gj::test::prompts().texts().at(1).contains(QStringLiteral("线.prj")));
    EXPECT_FALSE(QDir(gj::test::programFolder()).exists(QStringLiteral("我的工程文件/站.vxqd")));
    EXPECT_FALSE(QDir(gj::test::programFolder()).exists(QStringLiteral("我的工程文件/线.vxqd")));
}

// The kind comes from the chosen file's own extension, whatever its folders
// are called and whatever case it is written in: a database kind goes to the
// database import, any other file to the text import; either tells that the
// missing file cannot be read, before anything else.
TEST_F(CommandDispatcherTest, TakeoffImportKindFollowsTheFilesOwnExtension) {
    struct Case {
        QString path;
        // The expected kind is 1 for qfmd, 2 for qfnb and 3 for qfrt. Both tkq and an extension
        // that is not known, such as txt, give 0.
        int kind;
    };
    const QList<Case> cases = {
        {"/data/qfmd资料/钢筋.tkq", 0}, {"/data/tkq/工程.qfmd", 1}, {"/data/x/报价.QFNB", 2},
        {"/data/qfmd/预算.qfrt", 3},    {"/data/qfrt/清单.txt", 0},
    };
    for (const Case& c : cases) {
        calls.clear();
        gj::test::prompts().clear();
        chooser().answers << c.path;
        click("miFsl");
        EXPECT_EQ(gj::app::takeoffkind(c.path), c.kind) << c.path.toStdString();
        ASSERT_EQ(calls.size(), 1) << c.path.toStdString();
        // Only the start and end of the dialog entry are checked, which leaves the start folder in
        // the middle open.
        EXPECT_TRUE(calls[0].startsWith("dialog 导入钢筋及工程量算量数据 | "));
        EXPECT_TRUE(calls[0].endsWith("钢筋及工程量文件|*.tkq;*.qfmd;*.qfnb"));
        const QStringList told = gj::test::prompts().texts();
        ASSERT_EQ(told.size(), 1) << c.path.toStdString();
        EXPECT_TRUE(told[0].startsWith(QStringLiteral("算量数据未能导入"))) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QStringLiteral("不存在"))) << told[0].toStdString();
    }
    // Only the last extension counts, so a.tkq.qfnb is of kind 2. A name without a dot has no
    // extension at all, so qfrt on its own falls back to 0 and not to 3.
    EXPECT_EQ(gj::app::takeoffkind("a.tkq.qfnb"), 2);
    EXPECT_EQ(gj::app::takeoffkind("qfrt"), 0);
    calls.clear();
    click("miFsl");  // cancelled
    EXPECT_EQ(calls.size(), 1);
}

TEST_F(CommandDispatcherTest, TutorialIsNeverRunAndShowsItsMessage) {
    click("miEvcd");
    // The second click finds a program of this name in place and must still give the same message
    // and no call. The first click covers the case where it is absent.
    writeFile("qdvcd.exe", "MZ");
    click("miEvcd");
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(gj::test::prompts().texts(),
              (QStringList{"对不起!你没有安装软件VCD教程", "对不起!你没有安装软件VCD教程"}));
    EXPECT_EQ(gj::test::prompts().shown().first().style, gj::ui::Style::Information);
}

TEST_F(CommandDispatcherTest, WebSiteOpensOnlyAWebAddressWithWww) {
    struct Case {
        QString siteurl;
        QString opened;  // empty: nothing opens
    };
    const QList<Case> cases = {
        {"http://www.example.com", "url http://www.example.com/"},
        {"https://www.gujia.cn", "url https://www.gujia.cn/"},
        {"http://example.com", ""},
        {"http://example.com/www", ""},
        {"ftp://www.example.com", ""},
        {"file:///www/x", ""},
        {"javascript:alert('www')", ""},
        {"www.example.com", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        calls.clear();
        gj::app::appstate().config.siteurl = c.siteurl;
        click("miHwz");
        EXPECT_EQ(calls, c.opened.isEmpty() ? QStringList{} : QStringList{c.opened}) << c.siteurl.toStdString();
    }
}

TEST_F(CommandDispatcherTest, OnlineServiceOpensTheChatPage) {
    // The configured chat link goes to the window unchanged. Its host has no www, so the rule for
    // the web site tool does not apply to it.
    gj::app::appstate().config.chatlink = "https://chat.example.com/kf";
    click("miEfw");
    EXPECT_EQ(calls, QStringList{"Frmline https://chat.example.com/kf"});
}

TEST_F(CommandDispatcherTest, VersionCheckOnRequestReportsAServiceOutOfReach) {
    // No service address: nothing is asked of the network, the user is told.
    click("miHlive");
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{"无法连接网络,请检查网络是否正常,请稍后再试！"});
    EXPECT_EQ(gj::test::prompts().shown().first().style, gj::ui::Style::Information);
}

TEST_F(CommandDispatcherTest, XpLookFollowsTheTickOfItsTool) {
    auto& bars = gj::app::mainbars();
    click("mifxp");
    // The look and the tick are checked as a pair after each click, because the tool turns over
    // both and they must not drift apart. The first click turning them on shows that both start
    // off.
    EXPECT_TRUE(bars.xplook());
    EXPECT_TRUE(bars.instance("popfzgl", "mifxp")->checked);
    click("mifxp");
    EXPECT_FALSE(bars.xplook());
    EXPECT_FALSE(bars.instance("popfzgl", "mifxp")->checked);
}

// ---- library windows ----

TEST_F(CommandDispatcherTest, LibraryCommandsSetTheComboTarget) {
    auto& bars = gj::app::mainbars();
    // The combo texts stand for the libraries in use, and the file written below carries the name
    // chosen in comdek, so the quota library can be found on disk.
    bars.setcombotext("comdek", "库一");
    bars.setcombotext("comqdk", "清单库");
    writeFile("定额文件/库一.dde");
    const QList<std::tuple<const char*, QString, int>> cases = {
        {"middek", "Frmdek.show", 1}, {"midjgk", "Frmjgk.show", 3}, {"midqdk", "Frmqdk.show", 2}};
    for (const auto& [tool, shown, target] : cases) {
        calls.clear();
        // The target is cleared before each click, so the value checked afterwards was set by this
        // tool and not left over from the one before.
        gj::app::appstate().pickertarget = 0;
        click(tool);
        ASSERT_FALSE(calls.isEmpty());
        // Only the last entry is compared, so a window may log other steps before it is shown. The
        // ASSERT above makes sure that there is a last entry to read.
        EXPECT_EQ(calls.last(), shown) << tool;
        EXPECT_EQ(gj::app::appstate().pickertarget, target) << tool;
    }
}

}  // namespace
