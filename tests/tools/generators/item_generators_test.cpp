// 生成土方定额, 自动统计钢筋制作子目 and 自动根据主材生成子目 on the power-line
// demo template: the items each generator adds, what a second run does, the
// sections of the earthwork and the rows a generator leaves alone.
#include "generator_fixture.h"
#include "tools/generators/item_generators.h"

namespace gj::test {
namespace {

class Earthwork : public GeneratorFixture {};
class SteelItems : public GeneratorFixture {};
class FeatureItems : public GeneratorFixture {};

// The pits (68.46 m3), the backfill of section 2 (120 m3) and the earthing
// trench (96 m3), each × 0.01 into the quota unit of 100 m3, by code.
const QStringList kEarthworkItems = {"A1-10|0.6846", "A1-25|1.2", "A1-5|0.96"};

// The items go under the foundations (一、基础工程, the template's earthwork
// section 1), not under the measures sheet's heading of generated items; a
// row without its factor JS takes that of its quota's unit.
TEST_F(Earthwork, TheTableBecomesItemsUnderTheEarthworkSection) {
    open([](db::Database& d) { d.execute("UPDATE \"tbl土方计算\" SET JS = NULL WHERE deh = 'A1-5'"); });
    ASSERT_FALSE(HasFatalFailure());
    tools::GeneratedItems r = tools::genearthwork(*s);
    EXPECT_EQ(r.inserted, 3);
    EXPECT_TRUE(r.recalculated);
    EXPECT_EQ(shownunder(1, 2002), kEarthworkItems);
    EXPECT_TRUE(shownunder(10, 3002).isEmpty());
    EXPECT_EQ(tools::earthworknotice(r), QStringLiteral("已生成土方定额3条，放在[建筑工程]表[一、基础工程]之下。"));
    EXPECT_EQ(rows("SELECT DISTINCT yslb FROM tjb WHERE deh LIKE 'A1-%'"), QStringList{"-1"});
    const qint64 pits = d().scalar("SELECT id FROM tjb WHERE deh = 'A1-10'").toLongLong();
    EXPECT_MONEY_EQ(number(pits, "rgf"), 2729.64);
    EXPECT_MONEY_EQ(number(pits, "hj"), number(pits, "dj") * 0.6846);

    r = tools::genearthwork(*s);
    EXPECT_EQ(r.removed, 3);
    EXPECT_EQ(r.inserted, 3);
    EXPECT_EQ(shownunder(1, 2002), kEarthworkItems);
    EXPECT_EQ(tools::earthworknotice(r),
              QStringLiteral("已生成土方定额3条，放在[建筑工程]表[一、基础工程]之下。\n上次生成的3条已删除。"));
    gridsmatchthedatabase();
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
}

// Without a marked heading the first heading of the works sheet without
// headings below takes every section; a row without a code is told.
TEST_F(Earthwork, WithoutAMarkedHeadingTheFirstHeadingOfItemsTakesEverySection) {
    open([](db::Database& d) {
        d.execute("UPDATE tjb SET yslb = NULL WHERE id = 2002");
        d.execute("INSERT INTO \"tbl土方计算\" (glid, lb, jclx, deh, gcl2, JS) VALUES (3, 1, '基坑', NULL, 10, 0.01)");
    });
    ASSERT_FALSE(HasFatalFailure());
    const tools::GeneratedItems r = tools::genearthwork(*s);
    EXPECT_EQ(shownunder(1, 2002), kEarthworkItems);
    EXPECT_EQ(tools::earthworknotice(r), QStringLiteral("已生成土方定额3条，放在[建筑工程]表[一、基础工程]之下。\n"
                                                        "土方计算表中有1行土方没有定额号，没有生成定额。"));
    gridsmatchthedatabase();
}

TEST_F(Earthwork, SectionsTakeTheirOwnRowsAndASectionLikeTheOneBeforeGetsNothing) {
    struct Case {
        const char* name;
        int a, b, c;  // yslb of the three headings of sheet 1; 0 none
        QStringList under2002, under2006, under2010;
    } cases[] = {
        {"1, 2, 1", 1, 2, 1, {"A1-10|0.6846", "A1-5|0.96"}, {"A1-25|1.2"}, {"A1-10|0.6846", "A1-5|0.96"}},
        // Section 2 has no heading of its own: the first one takes it.
        {"1, 1, none", 1, 1, 0, {"A1-10|0.6846", "A1-25|1.2", "A1-5|0.96"}, {}, {}},
        {"4, 2, none", 4, 2, 0, {"A1-10|0.6846", "A1-5|0.96"}, {"A1-25|1.2"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open([&c](db::Database& d) {
            d.execute("UPDATE tjb SET yslb = NULL WHERE yslb = 5");
            d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, zjid, mc, gcl, dj, hj) "
                      "VALUES (2010, 3, 1, 9, 1, 2001, '分部', 0, 0, '三、接地工程', 0, 0, 0)");
            auto section = [](int v) { return v == 0 ? QVariant() : QVariant(v); };
            d.execute("UPDATE tjb SET yslb = ? WHERE id = 2002", {section(c.a)});
            d.execute("UPDATE tjb SET yslb = ? WHERE id = 2006", {section(c.b)});
            d.execute("UPDATE tjb SET yslb = ? WHERE id = 2010", {section(c.c)});
            // A code of one character is no quota.
            d.execute("INSERT INTO \"tbl土方计算\" (glid, lb, deh, gcl2, JS) VALUES (3, 1, 'X', 10, 1)");
        });
        ASSERT_FALSE(HasFatalFailure());
        tools::genearthwork(*s);
        EXPECT_EQ(shownunder(1, 2002), c.under2002);
        EXPECT_EQ(shownunder(1, 2006), c.under2006);
        EXPECT_EQ(shownunder(1, 2010), c.under2010);
        gridsmatchthedatabase();
    }
}

// An empty page: the earlier items go, nothing is added and the run says
// why; a sheet without a heading the same.
TEST_F(Earthwork, AnEmptyPageTakesTheEarlierItemsAwayAndSaysWhy) {
    open([](db::Database& d) {
        d.execute("DELETE FROM \"tbl土方计算\"");
        d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, yslb, deh, mc, gcl) "
                  "VALUES (2010, 3, 1, 9, 2, 2006, '子目', 3, -1, 'A1-10', '人工挖基坑土方', 1)");
    });
    ASSERT_FALSE(HasFatalFailure());
    // The earlier item's amount, in its heading's total.
    d().execute("UPDATE tjb SET hj = hj + 4000, zjid = 1 WHERE id IN (2010, 2006)");
    const tools::GeneratedItems r = tools::genearthwork(*s);
    EXPECT_EQ(r.removed, 1);
    EXPECT_EQ(r.inserted, 0);
    EXPECT_TRUE(r.recalculated);
    EXPECT_EQ(tools::earthworknotice(r),
              QStringLiteral("没有生成土方定额：土方计算表中没有本单位工程的土方。\n上次生成的1条已删除。"));
    EXPECT_EQ(rows("SELECT count(*) FROM tjb WHERE id = 2010"), QStringList{"0"});
    EXPECT_MONEY_EQ(number(2006, "hj"), number(2007, "hj") + number(2008, "hj"));
    gridsmatchthedatabase();

    open([](db::Database& d) { d.execute("DELETE FROM tjb WHERE bg = 1"); });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(tools::earthworknotice(tools::genearthwork(*s)),
              QStringLiteral("没有生成土方定额：[建筑工程]表中没有可放置土方定额的分部。"));
}

// A code the library does not know: the run places nothing, the items of
// the run before stay, and it says which item could not go where.
TEST_F(Earthwork, AnItemThatCannotBePlacedLeavesTheEarlierItems) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(tools::genearthwork(*s).inserted, 3);
    const QStringList before = rows("SELECT id, deh, gcl, hj FROM tjb WHERE glid = 3 ORDER BY id");
    d().execute("UPDATE \"tbl土方计算\" SET deh = 'A9-99' WHERE deh = 'A1-5'");
    const tools::GeneratedItems r = tools::genearthwork(*s);
    EXPECT_EQ(r.inserted, 0);
    EXPECT_EQ(r.removed, 0);
    EXPECT_EQ(tools::earthworknotice(r), QStringLiteral("没有生成土方定额：A9-99不能放在[建筑工程]表[一、基础工程]之下："
                                                        "定额库中没有这个定额编号。\n工程未作任何改动。"));
    EXPECT_EQ(rows("SELECT id, deh, gcl, hj FROM tjb WHERE glid = 3 ORDER BY id"), before);
    EXPECT_EQ(shownunder(1, 2002), kEarthworkItems);
    gridsmatchthedatabase();
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
}

TEST_F(SteelItems, TheSteelOfTheFoundationsBecomesTheirFabricationItemAndASecondRunGivesTheSame) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    const double material = number(2003, "clf");
    s->cursheet = 1;
    tools::GeneratedItems r = tools::genrelateditems(*s);
    EXPECT_EQ(r.inserted, 1);
    EXPECT_EQ(r.updated, 0);
    // 0.8 t of bars in each of 2.5625 × 10 m3: 2.05 t, at 1.025 t a tonne.
    EXPECT_EQ(shownunder(1, 2002), QStringList{"A3-21|2"});
    EXPECT_EQ(rows("SELECT xs FROM hlb WHERE id = 2003 AND cjid = '010103'"), QStringList{"0"});
    // The steel is counted once: out of the foundations, into the fabrication.
    EXPECT_MONEY_EQ(material - number(2003, "clf"), 0.8 * 3950);
    const qint64 item = d().scalar("SELECT id FROM tjb WHERE deh = 'A3-21'").toLongLong();
    EXPECT_MONEY_EQ(d().scalar("SELECT sum(shl * xs * scdj) FROM hlb WHERE id = ? AND cjid = '010103'", {item}).toDouble() *
                        number(item, "gcl"),
                    2.05 * 3950);

    r = tools::genrelateditems(*s);
    EXPECT_EQ(r.inserted, 0);
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(shownunder(1, 2002), QStringList{"A3-21|2"});
    gridsmatchthedatabase();
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
}

// Where quota items need a bill above them (option 36 off), the
// fabrication item cannot go under 一、基础工程: the steel stays in A3-34's
// price and the run says which refusal it met.
TEST_F(SteelItems, WhereTheFabricationItemCannotGoTheSteelStays) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    const QStringList before = rows("SELECT id, deh, gcl, clf, hj FROM tjb WHERE glid = 3 ORDER BY id");
    s->optionflags[36] = 0;
    s->cursheet = 1;
    const tools::GeneratedItems r = tools::genrelateditems(*s);
    EXPECT_EQ(r.inserted, 0);
    EXPECT_FALSE(r.recalculated);
    EXPECT_EQ(tools::steelitemsnotice(r), QStringLiteral("没有生成钢筋制作子目：A3-21不能放在[建筑工程]表[一、基础工程]之下："
                                                         "请先增加清单后才可以增加子目！\n工程未作任何改动。"));
    EXPECT_EQ(rows("SELECT xs FROM hlb WHERE id = 2003 AND cjid = '010103'"), QStringList{"1"});
    EXPECT_EQ(rows("SELECT id, deh, gcl, clf, hj FROM tjb WHERE glid = 3 ORDER BY id"), before);
    gridsmatchthedatabase();
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
}

TEST_F(SteelItems, TheProjectsOwnRulesComeBeforeTheLibrarys) {
    open([](db::Database& d) { d.execute("INSERT INTO gjde (deh, cjid, xs) VALUES ('A3-22', '010103', 1.025)"); });
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<tools::SteelRule> rules = tools::steelrules(*s);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].deh, QStringLiteral("A3-22"));
    s->cursheet = 1;
    tools::genrelateditems(*s);
    EXPECT_EQ(shownunder(1, 2002), QStringList{"A3-22|2"});
}

TEST_F(FeatureItems, AMarkedMaterialGivesItsQuotaInTheQuotasUnit) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    tools::GeneratedItems r = tools::genfeatureitems(*s);
    EXPECT_EQ(r.inserted, 1);
    // 12.6 m2 of doors: 0.126 of the fitting quota's 100 m2.
    EXPECT_EQ(shownunder(10, 3002), QStringList{"A4-2|0.126"});
    EXPECT_EQ(rows("SELECT mc, jsgs, tz, yslb FROM tjb WHERE deh = 'A4-2'"),
              QStringList{"钢质防火门安装^钢质防火门 乙级|12.6*0.01|2008|5"});
    // Its own door, 100 m2 per 100 m2: 12.6 m2 at 560.
    EXPECT_EQ(rows("SELECT m.jsgs, m.gcl, m.hj FROM tjb m JOIN tjb q ON m.tz = CAST(q.id AS TEXT) WHERE q.deh = 'A4-2' "
                   "AND m.lb = '主材'"),
              QStringList{"12.6*1|12.6|7056"});
    r = tools::genfeatureitems(*s);
    EXPECT_EQ(r.removed, 1);
    EXPECT_EQ(r.inserted, 1);
    EXPECT_EQ(shownunder(10, 3002), QStringList{"A4-2|0.126"});
    gridsmatchthedatabase();
}

TEST_F(FeatureItems, ASourceOfItsOwnCodeGivesNothingAndWithoutHeadingsEarlierItemsGo) {
    open([](db::Database& d) { d.execute("UPDATE tjb SET deh = 'A4-2-1' WHERE id = 2008"); });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(tools::genfeatureitems(*s).inserted, 0);
    EXPECT_TRUE(shownunder(10, 3002).isEmpty());

    open([](db::Database& d) {
        d.execute("UPDATE tjb SET yslb = NULL WHERE id = 3002");
        d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, yslb, deh, mc, gcl) "
                  "VALUES (3003, 3, 10, 3, 2, 3002, '子目', 3, 5, 'A4-2', '钢质防火门安装', 0.126)");
    });
    ASSERT_FALSE(HasFatalFailure());
    const tools::GeneratedItems r = tools::genfeatureitems(*s);
    EXPECT_EQ(r.removed, 1);
    EXPECT_EQ(r.inserted, 0);
    EXPECT_TRUE(r.recalculated);
    EXPECT_EQ(rows("SELECT count(*) FROM tjb WHERE id = 3003"), QStringList{"0"});
    gridsmatchthedatabase();
}

// A marked material naming a code the library does not know: nothing is
// placed, the item of the run before stays.
TEST_F(FeatureItems, AnItemThatCannotBePlacedLeavesTheEarlierItem) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(tools::genfeatureitems(*s).inserted, 1);
    const QStringList before = rows("SELECT id, deh, gcl, hj FROM tjb WHERE glid = 3 ORDER BY id");
    d().execute("UPDATE tjb SET debh = 'A9-99' WHERE id = 2008");
    const tools::GeneratedItems r = tools::genfeatureitems(*s);
    EXPECT_EQ(tools::featureitemsnotice(r), QStringLiteral("没有生成主材子目：A9-99不能放在[措施项目]表[一、工地运输及辅助工程]之下："
                                                           "定额库中没有这个定额编号。\n工程未作任何改动。"));
    EXPECT_EQ(rows("SELECT id, deh, gcl, hj FROM tjb WHERE glid = 3 ORDER BY id"), before);
    EXPECT_EQ(shownunder(10, 3002), QStringList{"A4-2|0.126"});
    gridsmatchthedatabase();
}

}  // namespace
}  // namespace gj::test
