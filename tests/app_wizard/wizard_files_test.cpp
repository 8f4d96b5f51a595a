// The wizard's text files, remembered choices, rates by class and template
// scripts, each on a small file or database of its own.
#include <QDir>
#include <QFile>

#include "app/wizard_choices.h"
#include "calc/rate_classes.h"
#include "exchange/template_script.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "support/test_support.h"

using namespace gj;

namespace {

// The ASSERT makes this a void function, and on failure it returns only from here, so the calling
// test carries on. Truncate lets a test write the same path again without remains of the longer
// old text. The QFile closes at return, so the text is on disk before the code under test opens
// it.
void writefile(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

}  // namespace

TEST(ClassRate, TheNumberBeforeTheClassAmongTheFirstEightEntries) {
    struct Case {
        const char* text;
        const char* cls;
        std::optional<double> rate;
    };
    // The class need not fill the brackets: 一类 is found inside [一类A], which gives 5 rather than
    // the exact entry's 4. In the nine-entry text, h is the eighth entry and still counts.
    const Case cases[] = {
        {"5.6[一类]|4.8[二类]", "二类", 4.8},
        {"5.6[一类]|4.8[二类]", "一类", 5.6},
        {"5.6[一类]|4.8[二类]", "三类", std::nullopt},
        {"5[一类A]|4[一类]", "一类", 5.0},  // the first occurrence wins
        {"1[a]|2[b]|3[c]|4[d]|5[e]|6[f]|7[g]|8[h]|9[i]", "h", 8.0},
        {"1[a]|2[b]|3[c]|4[d]|5[e]|6[f]|7[g]|8[h]|9[i]|10[j]", "j", std::nullopt},  // too far
        {"高[一类]|4[二类]", "一类", std::nullopt},  // no number: the rate stays
        {"", "一类", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto r = calc::classrate(QString::fromUtf8(c.text), QString::fromUtf8(c.cls));
        // Both sides must agree on having a value before the comparison below, since a set r then
        // guarantees that c.rate can be dereferenced too.
        ASSERT_EQ(r.has_value(), c.rate.has_value());
        if (r) {
            EXPECT_DOUBLE_EQ(*r, *c.rate);
        }
    }
}

TEST(ChangeLb, EveryUnitTakesTheClassRateWhereItsRateTextNamesIt) {
    project::ProjectSession s{0};
    // The session owns the database, so the reference d stays valid only while projectdb is not
    // replaced.
    s.projectdb = std::make_unique<db::Database>();
    db::Database& d = *s.projectdb;
    d.open(test::tempDir() + QStringLiteral("/p.vxqd"), db::OpenMode::Create);
    project::createprojectdatabase(d);
    // Here st holds the rate text by class and fl1 the rate in force, which the change should
    // rewrite.
    auto zjb = [&](int glid, const QString& dh, const QString& fl1, const QString& st) {
        d.execute(QStringLiteral("INSERT INTO zjb (glid, fy, dh, fl1, st) VALUES (?, '1', ?, ?, ?)"),
                  {glid, dh, fl1, st});
    };
    // Two units carry the same glf row to show that the change reaches beyond one glid. The lr
    // text lacks 二类 and the x text has a word where the number belongs, so those two rows must
    // keep 10 and 7.
    zjb(3, QStringLiteral("glf"), QStringLiteral("15"), QStringLiteral("15[一类]|13[二类]"));
    zjb(4, QStringLiteral("glf"), QStringLiteral("15"), QStringLiteral("15[一类]|13[二类]"));
    zjb(3, QStringLiteral("lr"), QStringLiteral("10"), QStringLiteral("10[一类]"));
    zjb(3, QStringLiteral("x"), QStringLiteral("7"), QStringLiteral("高[二类]"));
    d.execute(QStringLiteral("INSERT INTO hzb (syid, bl, fl, st) VALUES (3, 'gf', 1, '1[一类]|2.5[二类]')"));
    d.execute(QStringLiteral("INSERT INTO csxmb (syid, bl, fl, st) VALUES (4, 'aq', 1, '1[一类]|3[二类]')"));

    // A class text holding LIKE wildcards matches nothing by accident.
    EXPECT_EQ(calc::changelb(s, 0, QStringLiteral("%")).feeprogramrows, 0);

    // The counts cover changed rows only: of the four zjb rows just the two glf ones go from 15 to
    // 13. One hzb row goes from 1 to 2.5 and one csxmb row from 1 to 3.
    const auto r = calc::changelb(s, 0, QStringLiteral("二类"));
    EXPECT_EQ(r.feeprogramrows, 2);
    EXPECT_EQ(r.summaryrows, 1);
    EXPECT_EQ(r.measurerows, 1);
    // The glid is part of the lookup because glf exists under both 3 and 4.
    auto fl1 = [&](int glid, const char* dh) {
        return d.scalar(QStringLiteral("SELECT fl1 FROM zjb WHERE glid = ? AND dh = ?"),
                        {glid, QString::fromUtf8(dh)}).toString();
    };
    EXPECT_EQ(fl1(3, "glf"), QStringLiteral("13"));
    EXPECT_EQ(fl1(4, "glf"), QStringLiteral("13"));
    EXPECT_EQ(fl1(3, "lr"), QStringLiteral("10"));  // does not name 二类
    EXPECT_EQ(fl1(3, "x"), QStringLiteral("7"));    // no number before it
    EXPECT_DOUBLE_EQ(d.scalar(QStringLiteral("SELECT fl FROM hzb")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(d.scalar(QStringLiteral("SELECT fl FROM csxmb")).toDouble(), 3.0);
}

TEST(DqSet, RegionsAndTheirClassComeFromTheSameLines) {
    const QString path = test::tempDir() + QStringLiteral("/dqset.ini");
    QString text = QStringLiteral("地区|类别\n");
    // Region i stands on line i + 1, below the heading. The class number is i % 3 + 1, so 地45 gets
    // 类1, and the lookup must return it without the region name that precedes it in the file.
    for (int i = 1; i <= 60; ++i) text += QStringLiteral("地%1|地%1类%2\n").arg(i).arg(i % 3 + 1);
    writefile(path, text);
    const QStringList regions = app::dqsetregions(path);
    // This has to stop the test on a wrong size, because first() and last() need a list that is
    // not empty.
    ASSERT_EQ(regions.size(), 50);
    EXPECT_EQ(regions.first(), QStringLiteral("地1"));
    EXPECT_EQ(regions.last(), QStringLiteral("地50"));
    // A region offered from line 46 finds its class there too.
    EXPECT_EQ(app::dqsetclass(path, QStringLiteral("地45")), QStringLiteral("类1"));
    EXPECT_EQ(app::dqsetclass(path, QStringLiteral("地55")), std::nullopt);  // never offered
    EXPECT_EQ(app::dqsetclass(path, QStringLiteral("无")), std::nullopt);
    // The last line holding the region wins.
    writefile(path, QStringLiteral("x\n甲|甲一类\n乙|甲二类\n"));
    // The region is looked for in the whole line, not just before the bar: 甲 also occurs in the
    // line that starts with 乙, and that later line supplies 二类.
    EXPECT_EQ(app::dqsetclass(path, QStringLiteral("甲")), QStringLiteral("二类"));
    EXPECT_TRUE(app::dqsetregions(test::tempDir() + QStringLiteral("/none.ini")).isEmpty());
}

TEST(RegionIni, TheLineAfterTheFirstHeaderNamingTheList) {
    const QString path = test::tempDir() + QStringLiteral("/广州.ini");
    // Each header names a list, and the line below it holds the template title and the material,
    // split by a bar. 甲目录 has two headers, so 模板甲 must be returned and 模板丙 ignored, while 乙目录
    // shows that the names are told apart.
    writefile(path, QStringLiteral("说明\n**|乙目录\n模板乙|主材乙\n**|甲目录\n模板甲|主材甲\n**|甲目录\n模板丙\n"));
    auto t = app::regiontemplate(path, QStringLiteral("甲目录"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->templatetitle, QStringLiteral("模板甲"));
    EXPECT_EQ(t->material, QStringLiteral("主材甲"));
    t = app::regiontemplate(path, QStringLiteral("乙目录"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->templatetitle, QStringLiteral("模板乙"));
    EXPECT_FALSE(app::regiontemplate(path, QStringLiteral("丁目录")));
    // A header on line 41 is never read.
    QString late;
    for (int i = 0; i < 40; ++i) late += QStringLiteral("行\n");
    writefile(path, late + QStringLiteral("**|甲目录\n模板甲\n"));
    EXPECT_FALSE(app::regiontemplate(path, QStringLiteral("甲目录")));
}

TEST(PlainName, RefusesWhatWouldLeaveItsFolder) {
    // Both kinds of slash, a colon, control characters, blank text and two dots in a row anywhere
    // are refused, even in a..b. A single dot, an inner space and brackets are accepted, as the
    // next list shows.
    for (const char* bad : {"", " ", "a/b", "a\\b", "..", "a..b", "/etc/passwd", "c:x", "a\tb", "a\nb"})
        EXPECT_FALSE(app::plainname(QString::fromUtf8(bad))) << bad;
    for (const char* good : {"综合楼", "演示清单计价", "A 楼(2001)", "v1.2"})
        EXPECT_TRUE(app::plainname(QString::fromUtf8(good))) << good;
}

TEST(Remembered, OnlyThreeKeysAreAddedAndOnlyNonEmptyValuesRead) {
    db::Database d;
    d.openMemory();
    // Table and column are both named set, an SQL keyword, so every statement has to quote them.
    d.execute(QStringLiteral("CREATE TABLE \"set\" (mc Text(50), \"set\" Memo)"));
    for (const char* k : {"定额库", "浏览", "地区"})
        d.execute(QStringLiteral("INSERT INTO \"set\" VALUES (?, ?)"), {QString::fromUtf8(k), QStringLiteral("旧")});
    d.execute(QStringLiteral("INSERT INTO \"set\" VALUES ('编制人', '')"));
    const auto before = app::readremembered(d);
    EXPECT_EQ(before.library, QStringLiteral("旧"));
    EXPECT_TRUE(before.preparer.isEmpty());
    EXPECT_FALSE(before.xp);

    // 定额库 and 浏览 already have rows and are updated. 地区 has one too but keeps its old value
    // although a region is given here. 施工单位 and XP have no row yet and are inserted, while 编制人
    // starts with an empty one.
    app::RememberedChoices c;
    c.library = QStringLiteral("新库");
    c.region = QStringLiteral("广州");
    c.history = QStringLiteral("/a/|/b/|");
    c.bidder = QStringLiteral("某公司");
    c.preparer = QStringLiteral("张三");
    c.xp = 2;
    c.option = 4;
    app::writeremembered(d, c);
    // An invalid result means that the key has no row, which differs from a row holding empty
    // text.
    auto value = [&](const char* k) {
        return d.scalar(QStringLiteral("SELECT \"set\" FROM \"set\" WHERE mc = ?"), {QString::fromUtf8(k)});
    };
    EXPECT_EQ(value("定额库").toString(), QStringLiteral("新库"));
    EXPECT_EQ(value("浏览").toString(), QStringLiteral("/a/|/b/|"));
    EXPECT_EQ(value("地区").toString(), QStringLiteral("旧"));  // left alone
    EXPECT_FALSE(value("工程类别").isValid());                 // never added
    EXPECT_FALSE(value("主材库").isValid());
    EXPECT_FALSE(value("计价方式").isValid());
    EXPECT_EQ(value("施工单位").toString(), QStringLiteral("某公司"));
    EXPECT_EQ(value("编制人").toString(), QStringLiteral("张三"));
    EXPECT_EQ(value("XP").toString(), QStringLiteral("2"));
    const auto after = app::readremembered(d);
    EXPECT_EQ(after.xp, 2);
    EXPECT_EQ(after.bidder, QStringLiteral("某公司"));
}

// Each test gets a project file with a single glf row. The helpers open the file by path and let
// their connection go out of scope, so none of them is still held when runbti opens the same path.
class BtiTest : public ::testing::Test {
public:
    QString dbpath;
    void SetUp() override {
        dbpath = test::tempDir() + QStringLiteral("/p.vxqd");
        db::Database d;
        d.open(dbpath, db::OpenMode::Create);
        project::createprojectdatabase(d);
        d.execute(QStringLiteral("INSERT INTO zjb (glid, fy, dh, fl1, note) VALUES (3, '1', 'glf', '15', '')"));
    }
    // A column name cannot be bound as a parameter, so it is pasted into the SQL; pass only fixed
    // names.
    QString field(const QString& col) {
        db::Database d;
        d.open(dbpath, db::OpenMode::ReadOnly);
        return d.scalar(QStringLiteral("SELECT %1 FROM zjb WHERE dh = 'glf'").arg(col)).toString();
    }
    // Every call overwrites the same script file, so a test can run several scripts in turn
    // against one database, and their changes add up.
    exchange::BtiResult run(const QString& script, const exchange::BtiContext& c) {
        const QString path = test::tempDir() + QStringLiteral("/r费率.bti");
        writefile(path, script);
        return exchange::runbti(dbpath, path, c);
    }
};

TEST_F(BtiTest, LinesRunBySpecialtyConditionAndLowerCaseSet) {
    exchange::BtiContext c{QStringLiteral("变电"), QStringLiteral("220kV"), QStringLiteral("0")};
    // The first line is the title and is not run, although it contains set. The upper-case SET,
    // the 送电 specialty, the 1 against offshore 0 and the 9 that matches nothing are all skipped.
    // That leaves the fl1 update and the line matching both 变电 and 220kV, hence a run count of 2
    // and the note voltage.
    const auto r = run(QStringLiteral("演示 title set\n"
                                      "UPDATE zjb SET note = 'upper'\n"
                                      "送电]UPDATE zjb set note = 'line'\n"
                                      "变电]UPDATE zjb set fl1 = '16' WHERE dh = 'glf'\n"
                                      "1|UPDATE zjb set note = 'offshore'\n"
                                      "变电]220kV|UPDATE zjb set note = 'voltage'\n"
                                      "9|UPDATE zjb set note = 'other'\n"),
                       c);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.title, QStringLiteral("演示 title set"));
    EXPECT_EQ(r.run, 2);
    EXPECT_EQ(field(QStringLiteral("fl1")), QStringLiteral("16"));
    EXPECT_EQ(field(QStringLiteral("note")), QStringLiteral("voltage"));
    // Two statements changed zjb, but the table is listed once.
    EXPECT_EQ(r.touched, QStringList{QStringLiteral("zjb")});
    c.offshore = QStringLiteral("1");
    run(QStringLiteral("t\n1|UPDATE zjb set note = 'offshore'\n"), c);
    EXPECT_EQ(field(QStringLiteral("note")), QStringLiteral("offshore"));
}

TEST_F(BtiTest, OnlyThreeHundredStatementsAndNoOtherFileOrSetting) {
    exchange::BtiContext c{QStringLiteral("变电"), {}, QStringLiteral("0")};
    QString script = QStringLiteral("t\n");
    // Each statement writes its own number, so the final fl1 shows where the run stopped: 300, not
    // the late of statement 301.
    for (int i = 1; i <= 300; ++i) script += QStringLiteral("UPDATE zjb set fl1 = '%1'\n").arg(i);
    script += QStringLiteral("UPDATE zjb set fl1 = 'late'\n");
    auto r = run(script, c);
    EXPECT_EQ(r.run, 300);
    EXPECT_EQ(field(QStringLiteral("fl1")), QStringLiteral("300"));

    const QString other = test::tempDir() + QStringLiteral("/other.db");
    r = run(QStringLiteral("t\n"
                           "ATTACH DATABASE '%1' AS x -- set\n"
                           "PRAGMA writable_schema = 1 -- set\n"
                           "UPDATE zjb set note = 'a'; DROP TABLE zjb -- set\n"
                           "UPDATE zjb set note = 'ok'\n")
                .arg(other),
            c);
    // A failed statement does not end the script, as the last line still runs after three
    // failures.
    EXPECT_EQ(r.run, 1);
    EXPECT_EQ(r.failed, 3);
    EXPECT_FALSE(QFile::exists(other));
    // This read also shows that zjb was not dropped. It cannot show whether the note was briefly
    // a, since ok overwrites it; the failed count covers that.
    EXPECT_EQ(field(QStringLiteral("note")), QStringLiteral("ok"));
    // A missing script changes nothing.
    EXPECT_FALSE(exchange::runbti(dbpath, test::tempDir() + QStringLiteral("/none.bti"), c).found);
}
