// Settings rows, information values, unit variables and the text forms kept
// in settings rows.
#include "project/settings_tables.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "project/project_schema.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::project;

namespace {

// Checks how project settings survive storage, first as database rows and then as packed text. The
// row tests share a fixture that opens an in-memory database and creates the project schema before
// each test, so a test sees only the rows it wrote itself. They write through the settings
// functions or plain SQL, read back, and count rows to tell an update from a second insert. The
// text tests need no database: they parse given strings and, for tabs, options, choices and
// capacity voltages, check that written text parses back to the same value.
struct Settings : ::testing::Test {
    db::Database d;
    void SetUp() override {
        d.openMemory();
        createprojectdatabase(d);
    }
    int rows(const QString& sql, const QVariantList& p = {}) { return d.scalar(sql, p).toInt(); }
};

TEST_F(Settings, XtxxReadsAndWritesOneRowPerKey) {
    EXPECT_FALSE(readxtxx(d, "行高").has_value());
    EXPECT_TRUE(writextxx(d, "行高", "300"));
    EXPECT_EQ(readxtxx(d, "行高"), QStringLiteral("300"));
    EXPECT_TRUE(writextxx(d, "行高", "360"));
    EXPECT_EQ(readxtxx(d, "行高"), QStringLiteral("360"));
    // Reading the value back can't prove that the second write changed the first row; the count
    // can.
    EXPECT_EQ(rows("SELECT count(*) FROM xtxx WHERE mc='行高'"), 1);

    // Values are bound: quotes and SQL text are stored as they are.
    const QString tricky = QStringLiteral("a'b\"; DROP TABLE tjb; --");
    writextxx(d, "编制依据", tricky);
    EXPECT_EQ(readxtxx(d, "编制依据"), tricky);
    EXPECT_TRUE(d.hasTable("tjb"));

    // A row with a NULL value is there, with an empty value.
    d.execute("INSERT INTO xtxx (mc, nr) VALUES ('地区类别选择', NULL)");
    // The ASSERT ends the test here when the row isn't found, because the next line dereferences
    // the optional.
    ASSERT_TRUE(readxtxx(d, "地区类别选择").has_value());
    EXPECT_TRUE(readxtxx(d, "地区类别选择")->isEmpty());
}

TEST_F(Settings, XtxxKeysAreComparedExactly) {
    writextxx(d, "XP", "2");
    writextxx(d, "xp", "3");
    // Still "2" after the write to "xp", so keys differing only in case are separate rows.
    EXPECT_EQ(readxtxx(d, "XP"), QStringLiteral("2"));
    EXPECT_EQ(readxtxx(d, "xp"), QStringLiteral("3"));
    EXPECT_FALSE(readxtxx(d, "Xp").has_value());
    EXPECT_FALSE(readxtxx(d, "设置1").has_value());
    writextxx(d, "设置10", "页脚");
    // "设置1" is a prefix of the stored "设置10", so a lookup by prefix would wrongly find a row here.
    EXPECT_FALSE(readxtxx(d, "设置1").has_value());
}

TEST_F(Settings, SomeKeysOnlyChangeAnExistingRow) {
    // Each case starts with no row for the key; added is both the expected return value and
    // whether a row exists afterwards.
    struct Case {
        const char* key;
        RowWrite mode;
        bool added;
    };
    // With RowWrite::Default the key decides: 定额库 gets a new row, while 主材库, 设备库 and 项目文件 don't.
    // An explicit mode overrides that, as the second 主材库 case shows.
    const QList<Case> cases = {
        {"主材库", RowWrite::Default, false},        {"设备库", RowWrite::Default, false},
        {"项目文件", RowWrite::Default, false},      {"定额库", RowWrite::Default, true},
        {"计价方式", RowWrite::ExistingOnly, false}, {"主材库", RowWrite::AddWhenMissing, true},
    };
    for (const auto& c : cases) {
        // A new database per case keeps the key missing at the start. 主材库 occurs twice, and a row
        // left by one case would change what the other tests.
        db::Database fresh;
        fresh.openMemory();
        createprojectdatabase(fresh);
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(writextxx(fresh, key, "值", c.mode), c.added) << c.key;
        EXPECT_EQ(readxtxx(fresh, key).has_value(), c.added) << c.key;
    }
    // Once the row exists the same writers change it.
    d.execute("INSERT INTO xtxx (mc, nr) VALUES ('主材库', '')");
    EXPECT_TRUE(writextxx(d, "主材库", "演示主材库"));
    EXPECT_EQ(readxtxx(d, "主材库"), QStringLiteral("演示主材库"));
}

TEST_F(Settings, GcxxIsFoundByKeyInAnyCase) {
    d.execute("INSERT INTO gcxx (syid, id, bl, mc, nr) VALUES ('0101', 1, 'YSMC', '工程名称', '甲')");
    EXPECT_EQ(readgcxx(d, "ysmc"), QStringLiteral("甲"));
    EXPECT_TRUE(writegcxx(d, "Ysmc", "乙"));
    EXPECT_EQ(rows("SELECT count(*) FROM gcxx"), 1);
    // Selecting by syid shows that the original row took the new value, although the key was
    // written as "Ysmc" and stored as "YSMC".
    EXPECT_EQ(d.scalar("SELECT nr FROM gcxx WHERE syid='0101'").toString(), QStringLiteral("乙"));

    EXPECT_FALSE(writegcxx(d, "zylb", "变电", RowWrite::ExistingOnly));
    EXPECT_FALSE(readgcxx(d, "zylb").has_value());
    // Unlike the ExistingOnly call above, the default mode adds the missing row for this key.
    EXPECT_TRUE(writegcxx(d, "zylb", "变电"));
    EXPECT_EQ(readgcxx(d, "ZYLB"), QStringLiteral("变电"));
}

TEST_F(Settings, XtblIsKeptPerUnit) {
    writextbl(d, 3, "jzljc", 12.5, "0404", "建筑年价差");
    writextbl(d, 4, "jzljc", 7);
    // Exact comparison works because 12.5, 7 and 1.25 have exact binary representations.
    EXPECT_EQ(readxtbl(d, 3, "JZLJC"), 12.5);
    EXPECT_EQ(readxtbl(d, 4, "jzljc"), 7.0);
    // Unit 0 has no row of its own, and the lookup must not fall back to the value of unit 3 or 4.
    EXPECT_FALSE(readxtbl(d, 0, "jzljc").has_value());
    writextbl(d, 3, "jzljc", 1.25);
    EXPECT_EQ(rows("SELECT count(*) FROM xtbl WHERE glid=3"), 1);
    EXPECT_EQ(readxtbl(d, 3, "jzljc"), 1.25);
    // The second write for unit 3 passed no name, so it must change the value and leave the stored
    // name alone.
    EXPECT_EQ(d.scalar("SELECT mc FROM xtbl WHERE glid=3").toString(), QStringLiteral("建筑年价差"));
}

// ---- text forms ----

TEST(TabString, CaptionsAndVisibilityOfTheUpperTabs) {
    TabStrip tabs;
    ASSERT_TRUE(readtabstring(
        QStringLiteral("基本信息\\建筑工程\\安装工程\\其他费用及年价差\\工料机分析\\本体工程费\\"
                       "报表输出\\费用总表\\访问网站\\|True\\True\\True\\True\\True\\False\\True\\"
                       "True\\True\\"),
        tabs));
    EXPECT_EQ(tabs.captions, (QStringList{"基本信息", "建筑工程", "安装工程", "其他费用及年价差",
                                          "工料机分析", "本体工程费", "报表输出", "费用总表", "访问网站"}));
    EXPECT_EQ(tabs.visible, (QList<bool>{true, true, true, true, true, false, true, true, true}));
}

TEST(TabString, PiecesApplyToTheTabsTheyName) {
    // All three tabs start visible and captioned, so whatever a string doesn't cover shows up as
    // an unchanged value.
    const TabStrip start{{"a", "b", "c"}, {true, true, true}};
    struct Case {
        const char* what;
        QString value;
        bool read;
        TabStrip expected;
    };
    // A piece counts only once its backslash closes it. In "x\\y|False\\False" that leaves caption
    // x and one flag, so b, c and the last two flags stay. An empty caption stops the captions, so
    // z is never applied. Four closed pieces extend the three tabs to four.
    const QList<Case> cases = {
        {"no bar changes nothing", "x\\y\\z\\True\\", false, start},
        {"an empty caption ends the captions", "x\\\\z\\|", true, {{"x", "b", "c"}, {true, true, true}}},
        {"flags that convert to true", "|true\\-1\\0\\", true, {{"a", "b", "c"}, {true, true, false}}},
        {"text after the last backslash is no piece",
         "x\\y|False\\False",
         true,
         {{"x", "b", "c"}, {false, true, true}}},
        {"more tabs than before",
         "x\\y\\z\\w\\|True\\True\\True\\False\\",
         true,
         {{"x", "y", "z", "w"}, {true, true, true, false}}},
    };
    for (const auto& c : cases) {
        // The reader changes the strip in place, so each case needs its own copy of the starting
        // state.
        TabStrip tabs = start;
        EXPECT_EQ(readtabstring(c.value, tabs), c.read) << c.what;
        EXPECT_EQ(tabs, c.expected) << c.what;
    }
}

TEST(TabString, WhatIsWrittenReadsBack) {
    const TabStrip tabs{{"工程信息", "分部分项", "措施项目"}, {true, false, true}};
    const QString text = writetabstring(tabs);
    EXPECT_EQ(text, QStringLiteral("工程信息\\分部分项\\措施项目\\|True\\False\\True\\"));
    // Starts empty, so the reader has to create all three tabs from the text alone.
    TabStrip back;
    ASSERT_TRUE(readtabstring(text, back));
    EXPECT_EQ(back, tabs);
}

TEST(OptionString, PiecesSetTheirOptions) {
    OptionFlags flags{};
    flags.fill(0);
    // Lies beyond the three pieces read below and is preset to on, to show that the reader doesn't
    // clear options the text leaves out.
    flags[5] = -1;
    readoptionstring(QStringLiteral("1\\0\\\\"), flags);
    EXPECT_EQ(flags[0], -1);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[2], -1);  // an empty piece is on
    EXPECT_EQ(flags[3], 0);   // no piece: unchanged
    EXPECT_EQ(flags[5], -1);

    OptionFlags more{};
    QString text;
    // Fifty closed pieces are more than the 48 that writeoptionstring produces in the next test;
    // the surplus must be dropped without disturbing the options.
    for (int i = 0; i < 50; ++i) text += QStringLiteral("1\\");
    text += QStringLiteral("0");  // after the last backslash: ignored
    readoptionstring(text, more);
    for (int f : more) EXPECT_EQ(f, -1);
}

TEST(OptionString, WhatIsWrittenReadsBack) {
    OptionFlags flags{};
    // Turns on every third option, giving -1, 0, 0, -1 and so on, which is written as 1, 0, 0, 1.
    for (int i = 0; i < kOptionCount; ++i) flags[size_t(i)] = (i % 3 == 0) ? -1 : 0;
    const QString text = writeoptionstring(flags);
    EXPECT_EQ(text.count(QLatin1Char('\\')), 48);
    EXPECT_TRUE(text.startsWith(QLatin1String("1\\0\\0\\1\\")));
    OptionFlags back{};
    // Starting with everything on means that each 0 in the text has to be applied; a reader that
    // only switched options on would fail.
    back.fill(-1);
    readoptionstring(text, back);
    EXPECT_EQ(back, flags);
}

TEST(ChoiceList, PiecesBetweenBars) {
    EXPECT_EQ(parsechoicelist("一类|二类|三类"), (QStringList{"一类", "二类", "三类"}));
    EXPECT_EQ(parsechoicelist("一类"), (QStringList{"一类"}));
    // Empty text means no choices, whereas a plain QString::split would return one empty string.
    EXPECT_TRUE(parsechoicelist("").isEmpty());
    const QStringList choices{"110kV", "220kV", "500kV"};
    EXPECT_EQ(parsechoicelist(writechoicelist(choices)), choices);
}

TEST(CapacityVoltage, CurrentChoiceThenChoices) {
    struct Case {
        QString value;
        CapacityVoltage expected;
    };
    // The bar separates the current choice from the offered ones: "220kV|110kV|500kV" has 220kV as
    // current and offers the other two.
    const QList<Case> cases = {
        {"220kV|110kV|500kV", {"220kV", {"110kV", "500kV"}}},
        {"220kV", {"", {"220kV"}}},  // no bar: offers only itself, no current choice
        {"|110kV", {"", {"110kV"}}},
        {"", {"", {}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parsecapacityvoltage(c.value), c.expected) << c.value.toStdString();

    // The current choice may or may not be among those offered. {"10kV", {}} needs its bar even
    // with nothing after it, since a bare "10kV" would read back as an offered choice with no
    // current one.
    for (const CapacityVoltage& v : {CapacityVoltage{"220kV", {"110kV", "220kV"}},
                                     CapacityVoltage{"", {"35kV"}}, CapacityVoltage{"10kV", {}}})
        EXPECT_EQ(parsecapacityvoltage(writecapacityvoltage(v)), v) << writecapacityvoltage(v).toStdString();
}

}  // namespace
