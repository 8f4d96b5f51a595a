// The access levels of library editing: the shipped setting holds hashes of
// the two access words, and nothing else opens a level.
#include "app/password_setting.h"
#include "libraries/library_levels.h"
#include "project/password.h"
#include "support/test_support.h"

using namespace gj::libraries;

TEST(LibraryLevels, ShippedHashesOpenTheirLevelOnly) {
    const QString home = gj::test::dataBuild();
    const LibraryLevels levels{gj::app::passwordsetting(home, "librarylevels", "user"),
                               gj::app::passwordsetting(home, "librarylevels", "system")};
    // Asserted before the table runs: a stored value that is no hash opens no level, so the
    // accepted words would then fail without showing the cause.
    ASSERT_TRUE(gj::project::ispasswordhash(levels.userhash));
    ASSERT_TRUE(gj::project::ispasswordhash(levels.systemhash));
    // The near misses show that the typed word is compared exactly: a trailing space, a change of
    // case and a dropped last character each give None, as does an empty entry.
    const struct {
        const char* typed;
        LibraryLevel level;
    } cases[] = {{"4073", LibraryLevel::User},  {"vistoel", LibraryLevel::System}, {"", LibraryLevel::None},
                 {"4073 ", LibraryLevel::None}, {"VISTOEL", LibraryLevel::None},   {"407", LibraryLevel::None}};
    for (const auto& c : cases) EXPECT_EQ(levels.level(QString::fromUtf8(c.typed)), c.level) << c.typed;
}

TEST(LibraryLevels, AClearTextSettingOpensNothing) {
    // The stored text equals what is typed below, yet the level stays None because it is not a
    // hash.
    const LibraryLevels levels{"4073", "vistoel"};
    EXPECT_EQ(levels.level("4073"), LibraryLevel::None);
    EXPECT_EQ(levels.level("vistoel"), LibraryLevel::None);
    EXPECT_EQ(quotalevelcaption(LibraryLevel::System), QStringLiteral("定额库-系统管理"));
    EXPECT_EQ(pricelevelcaption(LibraryLevel::User), QStringLiteral("价格库-用户管理"));
}
