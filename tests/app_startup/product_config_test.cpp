// The product configuration RIRevaDid.ini and the rule of when the main
// window is created while it is read.
#include "app/product_config.h"

#include "app/app_state.h"
#include "startup_test_util.h"

namespace {

using gj::app::AppState;
using gj::app::ProductFlag;
using gj::app::ToolChange;
using Kind = gj::app::ToolChange::Kind;

class ProductConfigTest : public ::testing::Test {
protected:
    void SetUp() override { gj::app::resetappstate(); }
    void TearDown() override { gj::app::resetappstate(); }

    // Reads the given configuration; counts the main window's creations.
    AppState& read(const QString& ini) {
        // Overwrites the configuration of an earlier call but does not reset the state. A test
        // that reads twice builds on the first result unless it calls resetappstate in between.
        gj::test::writeHomeText("RIRevaDid.ini", ini);
        AppState& st = gj::app::appstate();
        // The reader calls this when an item first needs the main window. The load has to happen
        // right here, since it sets the region that later items depend on.
        gj::app::readproductconfig(st, gj::test::programFolder(), [&] {
            ++created;
            gj::app::mainwindowload(st, gj::test::programFolder());
        });
        return st;
    }
    // Starts at 0 for each test, as the framework builds a new fixture object, but adds up over
    // several reads within one test.
    int created = 0;
};

TEST_F(ProductConfigTest, MissingFileLeavesEveryDefault) {
    AppState& st = gj::app::appstate();
    // Without a file there is no item to touch the main window, so the callback stays unused.
    gj::app::readproductconfig(st, gj::test::programFolder(), [&] { ++created; });
    EXPECT_EQ(st.config.productname, QStringLiteral("澄枫软件"));
    EXPECT_TRUE(st.config.programtitle.isEmpty());
    EXPECT_TRUE(st.config.toolchanges.isEmpty());
    EXPECT_EQ(created, 0);
    for (int f : st.config.productflags) EXPECT_EQ(f, 0);
}

TEST_F(ProductConfigTest, ValuesAreLowerCasedAndBadItemsSkipped) {
    AppState& st = read(
        "SNAME=My Title\n"
        "URL=HTTP://Example.ORG/Site\n"
        "kfstr=\n"  // empty value: skipped
        "no equals sign\n"
        "colour=blue\n"  // unknown key: skipped
        "soft=a=b\n"     // split at the first "="
        "sjb = x\n");    // the key "sjb " is not known
    // One sname item fills two fields, the program title and the application title, both in lower
    // case.
    EXPECT_EQ(st.config.programtitle, QStringLiteral("my title"));
    EXPECT_EQ(st.config.applicationtitle, QStringLiteral("my title"));
    EXPECT_EQ(st.config.siteurl, QStringLiteral("http://example.org/site"));
    EXPECT_TRUE(st.config.chatlink.isEmpty());
    EXPECT_EQ(st.config.wizardbanner, QStringLiteral("a=b"));
    EXPECT_TRUE(st.config.versionfilename.isEmpty());
    EXPECT_EQ(created, 0);  // none of these touches the main window
}

TEST_F(ProductConfigTest, AboutWithACommaKeepsTheTextBeforeIt) {
    AppState& st = read("about=关于本程序,第二部分\n");
    ASSERT_FALSE(st.config.toolchanges.isEmpty());
    // The text is cut at the comma, so 第二部分 is dropped. Taking the last change leaves room for
    // changes made before it; the about item alone is enough to create the main window.
    EXPECT_EQ(st.config.toolchanges.last(),
              (ToolChange{"popHelp", "miHabout", Kind::Caption, QStringLiteral("关于本程序")}));
    EXPECT_EQ(created, 1);
}

TEST_F(ProductConfigTest, OnlyTheFirstFiftyItemsAreRead) {
    QString ini;
    // The filler x=1 is an unknown key and is skipped, yet it counts towards the limit. So soft as
    // item 50 is still read, while sjb as item 51 is not.
    for (int i = 1; i <= 60; ++i)
        ini += (i == 50 ? "soft=item50" : i == 51 ? "sjb=item51" : "x=1") + QString("\n");
    AppState& st = read(ini);
    EXPECT_EQ(st.config.wizardbanner, QStringLiteral("item50"));
    EXPECT_TRUE(st.config.versionfilename.isEmpty());
}

TEST_F(ProductConfigTest, FlagsAndToolDecisions) {
    struct Case {
        QString ini;
        // Lists the indexes of the flags set; the loop below requires 0 of the flags not named
        // here, so a case also fails when an item sets a wrong one.
        QList<int> flags;  // flags expected at -1
        QList<ToolChange> changes;
    };
    // The value that acts differs by key: xdck, zck and sbf set their flag at 0, sbk at 1, while
    // sbk=0 does nothing and fw hides its tool at 1. In the last case name=Demo changes the site
    // caption to demo, but the about caption still carries the default product name.
    const QList<Case> cases = {
        {"xdck=0\nxdbj=0\njcxs=0\nbzk=0", {0, 6, 7, 9}, {}},
        {"xdck=1", {}, {}},
        {"zck=0", {8}, {}},
        {"zck=1", {}, {{"popdegl", "midzck", Kind::Show, {}}}},
        {"sbk=0", {}, {}},
        {"sbk=1", {11}, {{"popdegl", "midsbk", Kind::Show, {}}}},
        {"sbf=0", {10}, {{"popEdit", "miESB", Kind::Hide, {}}}},
        {"sort=0\nzmgq=0\naddzc=0",
         {12, 13, 14},
         {{"popEdit", "miEsort", Kind::Hide, {}},
          {"popEdit", "miEgq", Kind::Hide, {}},
          {"popEdit", "miEzc", Kind::Hide, {}}}},
        {"fjg=0", {}, {{"barTable", "miExj", Kind::Hide, {}}, {"", "midxj", Kind::Hide, {}}}},
        {"downjg=0", {}, {{"popdegl", "middown", Kind::Hide, {}}, {"barTable", "miEdown", Kind::Hide, {}}}},
        {"wz=0\nfw=1", {}, {{"popHelp", "miHwz", Kind::Hide, {}}, {"popHelp", "miHjc", Kind::Hide, {}}}},
        {"dr1=0\ndr2=0\ndr3=0\njd=0\nsjf=0\nvsfile=0",
         {},
         {{"popsj", "miFgj", Kind::Hide, {}},
          {"popsj", "miFhw", Kind::Hide, {}},
          {"popsj", "miFsl", Kind::Hide, {}},
          {"popFile", "miFjdgl", Kind::Hide, {}},
          {"popEdit", "miEjdgl", Kind::Hide, {}},
          {"popfzgl", "mifsjf", Kind::Hide, {}},
          {"popfzgl", "Toolvs", Kind::Hide, {}}}},
        {"name=Demo",
         {},
         {{"popHelp", "miHwz", Kind::Caption, QStringLiteral("访问demo网站")},
          {"popHelp", "miHabout", Kind::Caption, QStringLiteral("关于澄枫软件")}}},
    };
    for (const Case& c : cases) {
        // Flags and tool changes pile up in the shared state, so without the reset each case would
        // also see the results of those before it.
        gj::app::resetappstate();
        AppState& st = read(c.ini);
        for (int i = 0; i < gj::app::kProductFlagCount; ++i)
            EXPECT_EQ(st.config.productflags[size_t(i)], c.flags.contains(i) ? -1 : 0)
                << c.ini.toStdString() << " flag " << i;
        // The whole list is compared, so the order counts: changes come in the order of the items,
        // and those of a single item, such as the two of fjg=0, in the order given.
        EXPECT_EQ(st.config.toolchanges, c.changes) << c.ini.toStdString();
    }
}

TEST_F(ProductConfigTest, MainWindowIsCreatedAtTheFirstItemTouchingIt) {
    gj::test::writeHomeFile("jlsd.sys", "");  // region code "#"
    AppState& st =
        read("url=http://first\nsname=early title\nname=x\nurl=http://second\nsname=late title\nabout=y");
    // Here name=x creates the window, after the first url and sname. The later about=y touches it
    // as well but must not create it a second time.
    EXPECT_EQ(created, 1);
    // The first url was read before the region was known.
    EXPECT_EQ(st.region.regioncode, QStringLiteral("#"));
    EXPECT_EQ(st.config.siteurl, QStringLiteral("http://second"));
    // The second url comes after the creation, when region code # is known, so it also fills the
    // download address. The first one could set the site address alone.
    EXPECT_EQ(st.config.downloadurl, QStringLiteral("http://second"));
    EXPECT_EQ(st.config.programtitle, QStringLiteral("late title"));
}

TEST_F(ProductConfigTest, UrlBeforeTheMainWindowLeavesTheDownloadAddress) {
    gj::test::writeHomeFile("jlsd.sys", "");
    AppState& st = read("url=http://only");
    // The file for region # is there, but nothing has loaded the main window, so the region is not
    // yet known when url is read and the download address stays empty.
    EXPECT_EQ(created, 0);
    EXPECT_EQ(st.config.siteurl, QStringLiteral("http://only"));
    EXPECT_TRUE(st.config.downloadurl.isEmpty());
    // The key upurl fills the download address directly, on the same state that url had left
    // without one.
    EXPECT_EQ(read("upurl=http://down").config.downloadurl, QStringLiteral("http://down"));
}

TEST_F(ProductConfigTest, CaptionIsTheTitleKnownAtCreation) {
    gj::test::writeHomeText("RIRevaDid.ini", "sname=first\ntel=123\nsname=second");
    AppState& st = gj::app::appstate();
    QString caption;
    gj::app::readproductconfig(st, gj::test::programFolder(), [&] {
        // Runs when tel is reached: sname=first has been read and sname=second has not. The
        // caption is therefore first, while the application title ends as second.
        caption = gj::app::mainwindowload(st, gj::test::programFolder()).caption;
    });
    EXPECT_EQ(caption, QStringLiteral("first"));
    EXPECT_EQ(st.config.applicationtitle, QStringLiteral("second"));
    EXPECT_EQ(st.config.statusline.value_or(QString()), QStringLiteral("123"));
}

TEST_F(ProductConfigTest, IconAndPictureAreFilesOfTheProgramFolderFoundInAnyCase) {
    // The helper returns the path as it is spelled on disk. The configuration must hold that
    // spelling, not the one typed in the item, so that the file opens on a case-sensitive file
    // system.
    const QString logo = gj::test::writeHomeFile("Logo.PNG", "x");
    const QString splash = gj::test::writeHomeFile("Splash.png", "x");
    gj::test::writeHomeFile("sub/inner.png", "x");
    AppState& st = read("ico=Logo.png\npic=SPLASH.PNG");
    EXPECT_EQ(st.config.iconpath, logo);
    EXPECT_EQ(st.config.picturepath, splash);
    EXPECT_EQ(created, 1);  // the icon changes the main window

    gj::app::resetappstate();
    // The state reset does not cover the fixture's own counter, which still holds the 1 from the
    // first read.
    created = 0;
    // The file sub/inner.png exists and is refused for its folder part, as a picture must lie
    // directly in the program folder. The name missing.png has the right form but no file behind
    // it.
    AppState& bad = read("ico=sub/inner.png\npic=../Splash.png\nico=missing.png");
    EXPECT_TRUE(bad.config.iconpath.isEmpty());
    EXPECT_TRUE(bad.config.picturepath.isEmpty());
    EXPECT_EQ(created, 0);  // an icon that is not there touches nothing
}

TEST_F(ProductConfigTest, SplashValues) {
    AppState& st = read("ver=版本:V1.0\nlabel=0\nhelp=Help.CHM\ndytxt=电压\nsftxt=省份\noptn1=招\noptn2=投");
    // Lower-casing applies to display texts as well: V1.0 becomes v1.0. An item that was not read
    // would leave the optional unset and show here as an empty text.
    EXPECT_EQ(st.config.versioncaption.value_or(QString()), QStringLiteral("版本:v1.0"));
    EXPECT_TRUE(st.config.versionlabelhidden);
    EXPECT_EQ(st.config.helpfile, QStringLiteral("help.chm"));
    EXPECT_EQ(st.config.wizardvoltagecaption, QStringLiteral("电压"));
    EXPECT_EQ(st.config.wizardprovincecaption, QStringLiteral("省份"));
    EXPECT_EQ(st.config.wizardtendercaption, QStringLiteral("招"));
    EXPECT_EQ(st.config.wizardbidcaption, QStringLiteral("投"));
    // These values serve the splash, the wizard and the help, so reading them must not bring the
    // main window into being.
    EXPECT_EQ(created, 0);
}

TEST_F(ProductConfigTest, OnlineTimeLimitsInWholeSeconds) {
    AppState& st = read("timeout=12\nsjtimeout=3");
    EXPECT_EQ(st.config.downloadtimeout, 12);
    EXPECT_EQ(st.config.checktimeout, 3);
    EXPECT_EQ(created, 0);

    // Anything but 1 to 600 whole seconds keeps the defaults.
    for (const char* text : {"timeout=0\nsjtimeout=-1", "timeout=601\nsjtimeout=2.5", "timeout=x\nsjtimeout=4s"}) {
        // Reset in each round; otherwise the 12 and 3 read above would still stand, and the checks
        // could not tell a kept default from an old value.
        gj::app::resetappstate();
        AppState& bad = read(text);
        // The defaults are 30 and 5 seconds. 0, -1 and 601 lie outside the range, while 2.5, x and
        // 4s are not whole numbers; a unit after the digits spoils the value instead of being cut
        // off.
        EXPECT_EQ(bad.config.downloadtimeout, 30) << text;
        EXPECT_EQ(bad.config.checktimeout, 5) << text;
    }
}

}  // namespace
