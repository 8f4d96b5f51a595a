// The status band's library combos, the library windows, help and the
// window commands.
#include "app_main/dispatch_fixture.h"

#include <QDir>
#include <QFileInfo>
#include "support/http_responder.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "project/project_schema.h"

namespace {

using gj::test::DispatchFixture;
using gj::test::programFolder;
using gj::test::writeFile;

// Each test runs the real dispatcher and checks it in two ways. For project windows it reads back
// the window's libraries and the dek column of a real project database, and for the other targets
// it compares calls, the ordered record of what the dispatcher asked of windows, dialogs and
// documents. Because calls keeps growing within a test, it is cleared between steps that compare
// the whole list.
class LibraryComboTest : public DispatchFixture {
protected:
    // A window with a project database whose current unit is stid 2.
    gj::project::ProjectSession* windowWithUnit(const QString& name = "p") {
        // The name also becomes the database file name, so a test that opens two windows must pass
        // two names.
        auto* w = openWindow(name);
        w->projectdb = std::make_unique<gj::db::Database>();
        w->projectdb->open(gj::test::tempDir() + "/" + name + ".vxqd", gj::db::OpenMode::Create);
        gj::project::createprojectdatabase(*w->projectdb);
        // Both units start with the same dek, so reading unit 1 as well as unit 2 shows whether an
        // update reached only the current unit.
        for (int stid : {1, 2})
            w->projectdb->execute("insert into gcgl (stid, mc, dek) values (?, ?, '旧库')",
                                  {stid, stid == 1 ? "工程" : "单位"});
        w->curunit = 2;
        return w;
    }
    // A missing row gives an empty string, the same result as an empty dek.
    QString dekOf(gj::project::ProjectSession* w, int stid) {
        gj::db::Recordset rs = w->projectdb->query("select dek from gcgl where stid=?", {stid});
        return rs.eof() ? QString() : rs.field("dek").toString();
    }
    // The text has to be set before the handler runs, because oncombochange receives only the
    // combo's name and no text.
    void choose(const QString& combo, const QString& text) {
        gj::app::mainbars().setcombotext(combo, text);
        dispatcher->oncombochange(combo);
    }
    // A quota library the engine opens (its two tables), in 定额文件.
    QString quotalibrary(const QString& name) {
        const QString lib = programFolder() + "/定额文件/" + name + ".dde";
        // Database creation needs the parent folder to exist. The Database object is a local, so
        // it is destroyed on return, before a test lets the dispatcher open the file.
        QDir().mkpath(QFileInfo(lib).absolutePath());
        gj::db::Database db;
        db.open(lib, gj::db::OpenMode::Create);
        db.executeScript(
            "CREATE TABLE cjb (cjid Text(20), mc Text(100), dedj Double, cjlb Short Integer);"
            "CREATE TABLE deb (id Long Integer, deh Text(20), mc Text(100));"
            "CREATE TABLE decjb (deh Text(20), cjid Text(20), sl Double);");
        return lib;
    }
    QString billlibrary(const QString& name) {
        const QString lib = programFolder() + "/定额文件/" + name + ".qdk";
        QDir().mkpath(QFileInfo(lib).absolutePath());
        gj::db::Database db;
        db.open(lib, gj::db::OpenMode::Create);
        db.executeScript("CREATE TABLE qdxx (id Long Integer, mc Text(100));");
        return lib;
    }
    // Gives an empty string while no quota library path is set.
    static QString opened(const gj::project::ProjectSession* w) { return QFileInfo(w->libraries.quotalibpath).fileName(); }
    static QString openedbills(const gj::project::ProjectSession* w) {
        // The pointer is null until a bill library is open, so it is tested before path() is
        // called.
        return w->libraries.billlibdb ? QFileInfo(w->libraries.billlibdb->path()).fileName() : QString();
    }
};

TEST_F(LibraryComboTest, ProjectWindowOpensAnotherLibraryAndTheUnitRemembersIt) {
    quotalibrary("建筑2018");
    auto* w = windowWithUnit();
    choose("comdek", "建筑2018");
    EXPECT_EQ(opened(w), QStringLiteral("建筑2018.dde"));
    EXPECT_EQ(w->libraries.quotalibname, QStringLiteral("建筑2018"));
    EXPECT_EQ(dekOf(w, 2), QStringLiteral("建筑2018"));
    EXPECT_EQ(dekOf(w, 1), QStringLiteral("旧库"));

    // The same library again does nothing: the open database stays.
    const gj::db::Database* before = w->libraries.quotalibdb.get();
    choose("comdek", "建筑2018");
    // Comparing the address, not the name, is what shows that the database was left alone: a
    // second open of the same file would leave the name equal too.
    EXPECT_EQ(w->libraries.quotalibdb.get(), before);
}

// The open library's name must equal the choice: a name that is only part
// of the open one's is another library and is opened.
TEST_F(LibraryComboTest, ALibraryWhoseNameIsPartOfTheOpenOnesIsStillOpened) {
    quotalibrary("建筑");
    quotalibrary("建筑2018");
    auto* w = windowWithUnit();
    // Only the path is set and no database is opened, so the decision rests on the name alone. A
    // substring test would find 建筑 inside 建筑2018.dde and skip the open.
    w->libraries.quotalibpath = programFolder() + "/定额文件/建筑2018.dde";
    choose("comdek", "建筑");
    EXPECT_EQ(opened(w), QStringLiteral("建筑.dde"));
    EXPECT_EQ(dekOf(w, 2), QStringLiteral("建筑"));
}

TEST_F(LibraryComboTest, NameWithQuotesIsStoredAsGiven) {
    // The name holds both a single and a double quote, so pasting it into an SQL literal would
    // break with either quoting style. It has to travel as a bound value.
    const QString name = "O'Neil\"库";
    quotalibrary(name);
    auto* w = windowWithUnit();
    choose("comdek", name);
    EXPECT_EQ(dekOf(w, 2), name);
    EXPECT_EQ(dekOf(w, 1), QStringLiteral("旧库"));
}

TEST_F(LibraryComboTest, AFailedOpenLeavesTheUnitsLibrary) {
    // The file exists, so the choice gets past a test for presence and fails only when the content
    // is opened. The unit's dek may therefore be written only after the open has succeeded.
    writeFile("定额文件/坏库.dde", "no database");
    auto* w = windowWithUnit();
    choose("comdek", "坏库");
    EXPECT_EQ(dekOf(w, 2), QStringLiteral("旧库"));
    EXPECT_TRUE(w->libraries.quotalibpath.isEmpty());
    EXPECT_TRUE(gj::test::prompts().texts().join('\n').contains(QStringLiteral("定额文件格式不对")));
}

// The file is tested for every window, not only the one in slot 0.
TEST_F(LibraryComboTest, MissingLibraryFileIsRefusedInEverySlot) {
    auto* first = windowWithUnit("a");
    auto* second = windowWithUnit("b");
    // The second window must really be in slot 1, or the checks below would say nothing about
    // slots other than 0.
    ASSERT_EQ(second->slot(), 1);
    // Both combos get a name without a file, a name with a path in it and an empty name. None of
    // them may set a library or change the unit's dek.
    for (const char* combo : {"comdek", "comqdk"}) {
        choose(combo, "没有的库");
        choose(combo, "../定额文件/x");
        choose(combo, "");
    }
    for (auto* w : {first, second}) {
        EXPECT_TRUE(w->libraries.quotalibpath.isEmpty());
        EXPECT_TRUE(openedbills(w).isEmpty());
    }
    EXPECT_EQ(dekOf(second, 2), QStringLiteral("旧库"));
}

TEST_F(LibraryComboTest, ProjectTargetNeedsAWindowWithAProject) {
    quotalibrary("库一");
    billlibrary("清单一");
    // No window is open yet, so these two choices must simply do nothing.
    choose("comdek", "库一");
    choose("comqdk", "清单一");
    auto* w = openWindow();
    // An open window with an empty projectpath counts as having no project, even though both
    // library files exist.
    w->projectpath.clear();
    choose("comdek", "库一");
    choose("comqdk", "清单一");
    EXPECT_TRUE(w->libraries.quotalibpath.isEmpty());
    EXPECT_TRUE(openedbills(w).isEmpty());
    // A path that is not empty is enough to make the window a project window for the bill choice
    // below.
    w->projectpath = "/u/p.vxqd";
    gj::app::appstate().pickertarget = 4;  // 4 is the project window too
    choose("comqdk", "清单一");
    EXPECT_EQ(openedbills(w), QStringLiteral("清单一.qdk"));
}

TEST_F(LibraryComboTest, QuotaLibraryWindowTargets) {
    writeFile("定额文件/库一.dde");
    writeFile("定额文件/清单一.qdk");
    auto& st = gj::app::appstate();
    // The bill text is set without running its handler, so that target 2 finds a bill name when
    // the quota combo changes.
    gj::app::mainbars().setcombotext("comqdk", "清单一");

    st.pickertarget = 1;
    choose("comdek", "库一");
    EXPECT_EQ(calls, (QStringList{"Frmdek.dkdek 定额文件/库一.dde", "Frmdek.emptylists", "Frmdek.tag 库一"}));
    calls.clear();
    choose("comdek", "库一");  // the library it shows
    // A name with no .dde file must be dropped before the window's lists are emptied.
    choose("comdek", "无此库");
    EXPECT_TRUE(calls.isEmpty());

    // Target 2 is given both combo texts whichever combo changed. Unlike targets 1 and 3 it does
    // not skip a repeated choice: 清单一 was already the text, and choosing it again still makes the
    // call.
    st.pickertarget = 2;
    choose("comdek", "库一");
    EXPECT_EQ(calls, QStringList{"Frmqdk.dkdek [清单一] [库一]"});
    calls.clear();
    choose("comqdk", "清单一");
    EXPECT_EQ(calls, QStringList{"Frmqdk.dkdek [清单一] [库一]"});

    calls.clear();
    st.pickertarget = 3;
    choose("comdek", "库一");
    EXPECT_EQ(calls, (QStringList{"Frmjgk.dkdek 定额文件/库一.dde", "Frmjgk.emptylist", "Frmjgk.tag 库一"}));
    calls.clear();
    choose("comdek", "库一");
    choose("comqdk", "清单一");  // the bill combo has no price-library target
    EXPECT_TRUE(calls.isEmpty());

    // These values match no target. With 5 the quota choice is 库一, whose file exists, so the
    // silence there comes from the target and not from a missing file.
    for (int other : {5, -1, 99}) {
        st.pickertarget = other;
        choose("comdek", other == 5 ? "库一" : "清单一");
        choose("comqdk", "清单一");
    }
    EXPECT_TRUE(calls.isEmpty());
}

// ---- openlibrarywindows ----

TEST_F(LibraryComboTest, LibraryWindowsLoadFromTheComboText) {
    writeFile("定额文件/库一.dde");
    auto& bars = gj::app::mainbars();
    bars.setcombotext("comdek", "库一");
    bars.setcombotext("comqdk", "清单一");
    // The tools are switched on first so that their being off afterwards is a visible change.
    bars.setenabled("miFSave", true);
    bars.setvisible("miEopen", true);
    qdkEmpty = false;  // the bill window shows a library already
    ASSERT_TRUE(dispatcher->openlibrarywindows());
    // Only windows that are still empty are loaded. Since qdkEmpty is false there is no Frmqdk
    // call, while the other three each get the quota library.
    EXPECT_EQ(calls, (QStringList{"Frmdek.dkdek 定额文件/库一.dde", "Frmjgk.dkdek 定额文件/库一.dde",
                                  "Frmjgk.tag 库一", "Frmjg.dkdek 定额文件/库一.dde"}));
    // closecd(1, false): the project commands are off.
    EXPECT_FALSE(bars.enabled("popFile", "miFSave"));
    EXPECT_FALSE(bars.visible("popEdit", "miEopen"));
}

TEST_F(LibraryComboTest, LibraryWindowsTakeTheFirstListEntryWhenTheComboIsEmpty) {
    writeFile("定额文件/库二.dde");
    auto& bars = gj::app::mainbars();
    bars.setcombolist("comdek", {"库二", "库三"});
    // With three windows marked as filled, Frmqdk is the only one left to load.
    dekEmpty = false;
    jgkEmpty = false;
    jgEmpty = false;
    ASSERT_TRUE(dispatcher->openlibrarywindows());
    // The first list entry becomes the combo's text as well as the library to load. The bill combo
    // has no text or list here, hence the empty brackets in the call.
    EXPECT_EQ(bars.combotext("comdek"), QStringLiteral("库二"));
    EXPECT_EQ(calls, QStringList{"Frmqdk.dkdek [] [库二]"});
}

TEST_F(LibraryComboTest, CancellingTheLibraryDialogLeavesEveryTool) {
    auto& bars = gj::app::mainbars();
    // Both tools start switched on, so turning the project commands off before the dialog is
    // answered would show in the comparison below.
    bars.setenabled("miFSave", true);
    bars.setvisible("miEopen", true);
    // This is a copy taken by value, so it keeps the old state while the dispatcher runs.
    const QList<gj::app::Band> before = bars.bands();
    EXPECT_FALSE(dispatcher->openlibrarywindows());
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], "dialog 选择定额库 | " + programFolder() + "/定额文件 | 定额库|*.dde");
    const QList<gj::app::Band> after = bars.bands();
    // The loops take their sizes from the earlier copy and index the later one with them, so the
    // bands and tools must keep their number and order.
    for (int b = 0; b < before.size(); ++b)
        for (int t = 0; t < before[b].tools.size(); ++t) {
            EXPECT_EQ(before[b].tools[t].visible, after[b].tools[t].visible) << before[b].tools[t].name.toStdString();
            EXPECT_EQ(before[b].tools[t].enabled, after[b].tools[t].enabled) << before[b].tools[t].name.toStdString();
        }
}

TEST_F(LibraryComboTest, LibraryDialogChoiceLoadsTheWindows) {
    const QString lib = writeFile("其他/自选.dde");
    chooser().answers << lib;
    dekEmpty = false;
    qdkEmpty = false;
    jgEmpty = false;
    ASSERT_TRUE(dispatcher->openlibrarywindows());
    // The first entry is the dialog, so mid(1) skips it. The chosen file lies outside 定额文件 and the
    // combo has no text, and the tag recorded is empty.
    EXPECT_EQ(calls.mid(1), (QStringList{"Frmjgk.dkdek 其他/自选.dde", "Frmjgk.tag "}));
}

// ---- help ----

TEST_F(LibraryComboTest, HelpPrefersTheChmThenTheManuals) {
    // The files are added from the least to the most preferred, so each new one must win over
    // those already there.
    writeFile("用户手册.doc");
    dispatcher->openhelp(0);
    writeFile("电力用户手册.doc");
    dispatcher->openhelp(0);
    writeFile("帮助.chm");
    dispatcher->openhelp(0);
    EXPECT_EQ(calls, (QStringList{"document 用户手册.doc", "document 电力用户手册.doc", "document 帮助.chm"}));
}

TEST_F(LibraryComboTest, HelpAsksWhenNoDocumentIsThere) {
    click("miHbz");
    ASSERT_EQ(calls.size(), 1);  // cancelled: nothing opens
    EXPECT_EQ(calls[0], "dialog 帮助文件 | " + programFolder() + " | 帮助文件|*.chm|");
    calls.clear();
    chooser().answers << writeFile("别处/手册.chm");
    click("miHbz");
    // The dialog is recorded before the document, so the opened file is the last entry.
    EXPECT_EQ(calls.last(), "document 别处/手册.chm");
}

TEST_F(LibraryComboTest, LatestInformationIsDownloadedThenOpened) {
    gj::test::HttpResponder server;
    gj::app::appstate().config.siteurl = server.base() + "/site";
    const QString latest = programFolder() + "/最新信息.txt";

    // Nothing served and no old copy: nothing to open.
    click("miHjc");
    // The request shows that the service was asked, so the empty calls list means the download
    // failed and no file was there to open.
    EXPECT_EQ(server.requests(), QStringList{"/site/最新信息.txt"});
    EXPECT_TRUE(calls.isEmpty());

    // An old copy stays when the service fails, and is opened.
    writeFile("最新信息.txt", "旧的信息");
    server.serve("/site/最新信息.txt", gj::test::HttpResponder::status(500));
    click("miHjc");
    EXPECT_EQ(calls, QStringList{"document 最新信息.txt"});
    QFile old(latest);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The bytes are compared as well, because an error reply written over the old copy would still
    // lead to the same document call.
    EXPECT_EQ(QString::fromUtf8(old.readAll()), "旧的信息");
    // Closed before the next download, since on some platforms an open file cannot be replaced.
    old.close();

    // The service's copy replaces it before it is opened.
    calls.clear();
    server.serve("/site/最新信息.txt", QByteArray("新的信息"));
    click("miHjc");
    EXPECT_EQ(calls, QStringList{"document 最新信息.txt"});
    QFile fresh(latest);
    ASSERT_TRUE(fresh.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(fresh.readAll()), "新的信息");
}

TEST_F(LibraryComboTest, LatestInformationWithoutASiteAddressAsksNothing) {
    writeFile("最新信息.txt", "旧的信息");
    // No site address is set in this test, so there is nowhere to download from, yet the copy on
    // disk is still opened.
    click("miHjc");
    EXPECT_EQ(calls, QStringList{"document 最新信息.txt"});
}

// ---- windows ----

TEST_F(LibraryComboTest, MinimiseArrangementEndsOnTheLowestOpenSlot) {
    openWindow("a");
    openWindow("b");
    openWindow("c");
    openWindow("d");
    auto& slots_ = gj::app::windowslots();
    // Slots 0 and 2 lose their project, leaving 1 and 3. The walk goes from the highest slot down,
    // so 3 is minimised first and 1 is left as the current window.
    slots_.session(0)->projectpath.clear();
    slots_.session(2)->projectpath.clear();
    calls.clear();
    click("miWzc");
    EXPECT_EQ(calls, (QStringList{"minimise 3", "minimise 1"}));
    EXPECT_EQ(slots_.curwindow(), 1);
}

TEST_F(LibraryComboTest, ArrangementsKeepTheCurrentWindow) {
    openWindow("a");
    openWindow("b");
    auto& slots_ = gj::app::windowslots();
    // Opening leaves the last window, slot 1, current. Choosing slot 0 instead makes it visible if
    // an arrangement moves the current window.
    slots_.setcurrent(0);
    click("miWcd");
    click("miWss");
    click("miWzy");
    EXPECT_EQ(slots_.curwindow(), 0);
    EXPECT_EQ(calls, (QStringList{"cascade", "tile horizontally", "tile vertically"}));
}

TEST_F(LibraryComboTest, ClickOnTheEmptyAreaClearsTheCurrentWindowUnlessSlotZeroIsShown) {
    auto& slots_ = gj::app::windowslots();
    dispatcher->mainwindowclick();  // nothing current: nothing to do
    EXPECT_FALSE(slots_.curwindow());
    openWindow("a");
    openWindow("b");
    // The rule looks at slot 0 and not at the current window: with 0 and 1 shown, slot 1 stays
    // current, and with only 1 shown the current window is cleared although it is visible itself.
    port->visibleSlots = {0, 1};
    dispatcher->mainwindowclick();
    EXPECT_EQ(slots_.curwindow(), 1);
    port->visibleSlots = {1};
    dispatcher->mainwindowclick();
    EXPECT_FALSE(slots_.curwindow());
}

}  // namespace
