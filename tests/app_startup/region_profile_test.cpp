// The region profile, the password setting and the row colours and names.
#include "app/region_profile.h"

#include <QSet>

#include "app/app_state.h"
#include "app/password_setting.h"
#include "platform/common/row_colours.h"
#include "startup_test_util.h"

namespace {

using gj::app::chooseregion;
using gj::app::RegionTable;

// Checks the region lookup, the password setting and the row colours, mostly by writing small
// files into the test's program folder, calling the function and comparing the result. The name of
// a region file ties the parts together: it selects a row of the table and is also the key of that
// region's password in 设置/passwords.ini. Missing files, rows or keys are expected to give empty
// texts, null or defaults rather than errors.
TEST(RegionTableTest, HoldsTheFortyFiveProfiles) {
    const auto& rows = RegionTable::rows();
    ASSERT_EQ(rows.size(), 45);
    QSet<QString> files;
    for (const auto& r : rows) files.insert(QString::fromUtf8(r.regionfile));
    // A set drops duplicates, so 45 entries from 45 rows means no two rows share a region file.
    EXPECT_EQ(files.size(), 45);
    EXPECT_STREQ(RegionTable::find("gzsd.sys")->code, "\\");
    EXPECT_STREQ(RegionTable::find("shsd.sys")->prefix, "sh");
    EXPECT_STREQ(RegionTable::find("dshsd.sys")->priceini, "shjg.ini");
    EXPECT_STREQ(RegionTable::find("hnsd1.sys")->versionfile, "湖南版本.txt");
    // An upper-case name matches no row. The lookup then gives null, so a caller must test the
    // result before using it.
    EXPECT_EQ(RegionTable::find("GDSD.SYS"), nullptr);
}

TEST(RegionProfileTest, NoRegionFileLeavesEverythingEmpty) {
    const auto p = chooseregion(gj::test::programFolder());
    EXPECT_TRUE(p.regionmarker.isEmpty());
    EXPECT_TRUE(p.regioncode.isEmpty());
}

TEST(RegionProfileTest, FirstRegionFileInNameOrderWins) {
    // Written in the reverse of name order: taking the first file created would give gdsd.sys,
    // while b before g gives bjsd.sys.
    gj::test::writeHomeFile("gdsd.sys", "");
    gj::test::writeHomeFile("bjsd.sys", "");
    gj::test::writeHomeText("设置/passwords.ini", "[region]\nbjsd.sys=BJ-PW\ngdsd.sys=GD-PW\n");
    const auto p = chooseregion(gj::test::programFolder());
    EXPECT_EQ(p.regionmarker, QStringLiteral("bjsd.sys"));
    EXPECT_EQ(p.regioncode, QStringLiteral("B"));
    EXPECT_EQ(p.regionversionfile, QStringLiteral("北京版本.txt"));
    EXPECT_EQ(p.regionprefix, QStringLiteral("bj"));
    EXPECT_EQ(p.regionpriceini, QStringLiteral("bjjg.ini"));
    EXPECT_EQ(p.libpassword, QStringLiteral("BJ-PW"));
}

TEST(RegionProfileTest, SharedCodesAndUnknownNames) {
    gj::test::writeHomeFile("dlxd.sys", "");
    EXPECT_EQ(chooseregion(gj::test::programFolder()).regioncode, QStringLiteral("D"));

    QFile::remove(gj::test::programFolder() + "/dlxd.sys");
    gj::test::writeHomeFile("aaa.sys", "");
    // aaa.sys sorts first and ends the search, so sdsd.sys is not tried and the fields taken from
    // a row stay empty.
    gj::test::writeHomeFile("sdsd.sys", "");
    const auto p = chooseregion(gj::test::programFolder());
    EXPECT_EQ(p.regionmarker, QStringLiteral("aaa.sys"));  // kept, though no row matches
    EXPECT_TRUE(p.regioncode.isEmpty());
    EXPECT_TRUE(p.regionprefix.isEmpty());
    EXPECT_TRUE(p.libpassword.isEmpty());
}

TEST(PasswordSettingTest, ReadsSectionsAndKeys) {
    gj::test::writeHomeText(
        "设置/passwords.ini",
        "# comment\n[region]\ngdsd.sys = A-1\n; other\n[Supplement]\nclk=S-2\n[other]\nclk=X\n");
    const QString home = gj::test::programFolder();
    EXPECT_EQ(gj::app::librarypassword(home, "gdsd.sys"), QStringLiteral("A-1"));
    // clk stands in two sections; a reader that ignored sections and let the last line win would
    // return X.
    EXPECT_EQ(gj::app::supplementpassword(home), QStringLiteral("S-2"));
    EXPECT_TRUE(gj::app::librarypassword(home, "zjsd.sys").isEmpty());
    EXPECT_TRUE(gj::app::librarypassword(gj::test::tempDir(), "gdsd.sys").isEmpty());
}

TEST(PasswordSettingTest, ShippedSettingHasEveryRegion) {
    const QString shipped = gj::test::dataBuild();
    // A row added to the table needs a password in the shipped setting too, or this loop fails and
    // prints its region file.
    for (const auto& r : RegionTable::rows())
        EXPECT_FALSE(gj::app::librarypassword(shipped, QString::fromUtf8(r.regionfile)).isEmpty())
            << r.regionfile;
    EXPECT_EQ(gj::app::librarypassword(shipped, "dlxd.sys"), gj::app::librarypassword(shipped, "dlqd.sys"));
    EXPECT_FALSE(gj::app::supplementpassword(shipped).isEmpty());
    EXPECT_EQ(gj::app::pricefilepassword(shipped).size(), 7);
}

TEST(RowColoursTest, DefaultsAndTheColourFile) {
    using gj::common::readrowcolours;
    const gj::common::RowColours defaults = gj::common::defaultrowcolours();
    EXPECT_EQ(defaults[0], 0xC8FFFFu);
    EXPECT_EQ(defaults[7], 0x80000002u);

    struct Case {
        const char* name;
        QByteArray file;  // empty name: no file
        gj::common::RowColours expected;
    };
    gj::common::RowColours full{1, 2, 3, 4, 5, 6, 7, 8};
    gj::common::RowColours shortFile = defaults;
    // Items go by position: two lines replace items 0 and 1, and items 2 to 7 keep their defaults.
    shortFile[0] = 255;
    shortFile[1] = 65280;
    gj::common::RowColours badItem = defaults;
    badItem[0] = 16711680;
    // 0x80000005 is 2147483653; less 4294967296 that is -2147483643, the text in the file.
    badItem[2] = 0x80000005;  // written signed
    // Commas and line breaks both separate items. A bad item still uses up its place: "blue"
    // leaves item 1 at its default and the next line sets item 2, while 99999999999 does not fit
    // in 32 bits and leaves item 3 alone.
    const QList<Case> cases = {
        {"eight values", "1,2,3,4\n5\n6\n7\n8\n", full},
        {"short file", "255\n65280\n", shortFile},
        {"empty file", "", defaults},
        {"bad items keep their defaults", "16711680\nblue\n-2147483643\n99999999999\n", badItem},
    };
    for (const Case& c : cases) {
        // The cases share one path; opening it for writing truncates it, so nothing of a longer
        // earlier file remains.
        const QString path = gj::test::writeHomeFile("设置.ini", c.file);
        EXPECT_EQ(readrowcolours(path), c.expected) << c.name;
    }
    EXPECT_EQ(readrowcolours(gj::test::programFolder() + "/none.ini"), defaults);
}

TEST(RowColoursTest, ResolvesColourValues) {
    // Red is the lowest byte: 0xC8FFFF splits into blue C8 (200), green FF (255) and red FF (255).
    EXPECT_EQ(gj::common::resolvecolour(0xC8FFFF), QColor(255, 255, 200));
    EXPECT_EQ(gj::common::resolvecolour(0x0000FF), QColor(255, 0, 0));
    EXPECT_TRUE(gj::common::issystemcolour(0x80000002));
    EXPECT_FALSE(gj::common::issystemcolour(0xFFFFE1));
    EXPECT_TRUE(gj::common::resolvecolour(0x80000002).isValid());
}

TEST(RowColoursTest, LevelAndCostNames) {
    const auto levels = gj::common::defaultlevelnames();
    EXPECT_EQ(levels[0], QStringLiteral("工程"));
    EXPECT_EQ(levels[3], QStringLiteral("分项"));
    EXPECT_EQ(levels[4], QStringLiteral("子项"));
    EXPECT_EQ(levels[9], QStringLiteral("子项"));
    const auto costs = gj::common::defaultcostnames();
    EXPECT_EQ(costs[1], QStringLiteral("人工费"));
    EXPECT_EQ(costs[4], QStringLiteral("配合比材料费"));
    EXPECT_EQ(costs[7], QStringLiteral("管理费"));
    // Indexes 7 and 8 carry the same name, so a name alone does not identify its index.
    EXPECT_EQ(costs[8], QStringLiteral("管理费"));
}

}  // namespace
