// 自动统计工地运输定额 on the power-line demo template: the tonnes of each
// material class carried by each carrier become transport items under the
// heading that receives generated items, replacing an earlier run; the
// section mode; the conditions; and a failure that leaves nothing behind.
#include "generator_fixture.h"
#include "support/failing_writes.h"
#include "tools/generators/site_transport.h"
#include "tools/site_transport_values.h"

namespace gj::test {
namespace {

using tools::gensitetransport;

class SiteTransport : public GeneratorFixture {};

TEST(SiteTransportRules, RangesAndQuantityNames) {
    struct Range {
        const char* text;
        bool valid;
        double above;
        bool hasupper;
        double upto;
    } ranges[] = {
        {"500~1000", true, 500, true, 1000}, {"1000", true, 1000, false, 0}, {" 0 ~ 1000 ", true, 0, true, 1000},
        {"~1000", false, 0, false, 0},        {"重~1000", false, 0, false, 0}, {"", false, 0, false, 0},
        {"1e3; drop", false, 0, false, 0},
    };
    for (const Range& r : ranges) {
        const auto w = tools::weightrange(QString::fromUtf8(r.text));
        ASSERT_EQ(w.has_value(), r.valid) << r.text;
        if (!w) continue;
        EXPECT_EQ(w->above, r.above) << r.text;
        EXPECT_EQ(w->hasupper, r.hasupper) << r.text;
        EXPECT_EQ(w->upto, r.upto) << r.text;
    }
    tools::SiteTransportValues v;
    v.set(QStringLiteral("汽车重量"), 12.5);
    EXPECT_EQ(tools::transportvalue(v, QStringLiteral("汽车运输量=汽车重量")), 12.5);
    EXPECT_EQ(tools::transportvalue(v, QStringLiteral("=汽车重量")), 12.5);
    EXPECT_EQ(tools::transportvalue(v, QStringLiteral("汽车重量")), 0.0);
    EXPECT_EQ(tools::transportvalue(v, QStringLiteral("x=汽车重量 ")), 0.0);
    EXPECT_EQ(tools::transportvalue(v, QStringLiteral("x=卡车重量")), 0.0);
}

// Steel of 0 … 1000 kg a piece: 48 anchor bolts of 18 kg (0.864 t); pieces
// above 1000 kg: 4 stub angles of 1250 kg; the fire doors (一般材料): 12.6 m2 of
// 45 kg, carried with 10 % packing. Section 1 of the distances: 0.6 km by hand
// and 18 km by truck.
const QStringList kDemoItems = {"A10-92|0.5184", "A10-93|15.552",  "A10-94|0.864",  "A10-93|90",
                                "A10-94|5",      "A10-92|0.37422", "A10-93|11.2266"};

TEST_F(SiteTransport, TheDemoProjectGetsItsTransportItemsOnceHoweverOftenItRuns) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(s->libraries.genrowsexist);
    const tools::SiteTransportResult first = gensitetransport(*s);
    EXPECT_EQ(first.inserted, 7);
    EXPECT_EQ(first.removed, 0);
    EXPECT_TRUE(first.recalculated);
    EXPECT_EQ(shownunder(10, 3002), kDemoItems);
    EXPECT_EQ(rows("SELECT DISTINCT yslb FROM tjb WHERE glid = 3 AND deh LIKE 'A10-9_'"), QStringList{"3"});
    // Priced as typed items: the hand transport's labour at its library price.
    const qint64 hand = d().scalar("SELECT min(id) FROM tjb WHERE deh = 'A10-92'").toLongLong();
    EXPECT_MONEY_EQ(number(hand, "rgf"), 126.5);
    EXPECT_GT(number(hand, "hj"), 0);
    EXPECT_EQ(number(hand, "zjid"), 1);
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();

    // An earlier item the grid no longer shows goes too: no doubling.
    g(10).removeRows(gridrow(10, hand), 1);
    const tools::SiteTransportResult second = gensitetransport(*s);
    EXPECT_EQ(second.removed, 7);
    EXPECT_EQ(second.inserted, 7);
    EXPECT_EQ(rows("SELECT count(*) FROM tjb WHERE glid = 3 AND yslb = 3 AND lb = '子目'"), QStringList{"7"});
    EXPECT_EQ(shownunder(10, 3002), kDemoItems);
    gridsmatchthedatabase();
}

// Stub angles of exactly 1000 kg a piece lie on the bound of the steel
// ranges 0~1000 and 1000: they count in the first (up to and with 1000),
// never in both and never in none.
TEST_F(SiteTransport, AWeightOnARangeBoundCountsInOneRangeOnly) {
    open([](db::Database& d) { d.execute("UPDATE tjb SET zl = 1000, zlhj = 4000 WHERE id = 2005"); });
    ASSERT_FALSE(HasFatalFailure());
    const tools::SiteTransportResult r = gensitetransport(*s);
    EXPECT_EQ(r.inserted, 5);
    // 0.864 t of bolts and 4 t of stub angles: 4.864 t by hand over 0.6 km
    // and by truck over 18 km, loaded once; the doors as before.
    EXPECT_EQ(shownunder(10, 3002),
              (QStringList{"A10-92|2.9184", "A10-93|87.552", "A10-94|4.864", "A10-92|0.37422", "A10-93|11.2266"}));
}

TEST_F(SiteTransport, WithoutAnActiveRuleNothingChanges) {
    open([](db::Database& d) {
        d.execute("UPDATE tjb SET SUBTYPE = NULL");
        // An item of an earlier run.
        d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, yslb, deh, mc, gcl) "
                  "VALUES (3100, 3, 10, 3, 2, 3002, '子目', 3, 3, 'A10-92', '人力运输', 5)");
    });
    ASSERT_FALSE(HasFatalFailure());
    const tools::SiteTransportResult r = gensitetransport(*s);
    EXPECT_EQ(r.inserted, 0);
    EXPECT_EQ(r.removed, 0);
    EXPECT_FALSE(r.recalculated);
    EXPECT_EQ(number(3100, "gcl"), 5);
}

// A run that adds nothing says why: the first thing missing of rules, a
// material of a transport class, its weight and its distances.
TEST_F(SiteTransport, ARunThatAddsNothingSaysWhy) {
    struct Case {
        const char* change;
        const char* notice;
    } cases[] = {
        {"UPDATE tjb SET SUBTYPE = NULL",
         "没有生成工地运输定额：本单位工程没有标明运输类别的材料（材料库中带运输类别和单件重量的主材、设备）。"},
        {"UPDATE tjb SET SUBTYPE = '木材' WHERE SUBTYPE IS NOT NULL",
         "没有生成工地运输定额：当前定额库的工地运输规则不含本单位工程材料的运输类别（木材）。"},
        {"UPDATE tjb SET zl = 0, zlhj = 0", "没有生成工地运输定额：本单位工程运输类别的材料没有重量（单件重量或数量为0）。"},
        {"DELETE FROM \"tbl工程运距设置\"", "没有生成工地运输定额：工程运距设置中没有这些材料类别的运距。"},
        {"UPDATE \"tbl工程运距设置\" SET 人力 = 0, 汽车 = 0, 拖拉机 = 0, 船舶 = 0, 索道 = 0",
         "没有生成工地运输定额：工程运距设置中这些材料的运距为0，或不满足运输规则的条件。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        open([&](db::Database& d) { d.execute(QString::fromUtf8(c.change)); });
        ASSERT_FALSE(HasFatalFailure());
        const tools::SiteTransportResult r = gensitetransport(*s);
        EXPECT_EQ(r.inserted, 0);
        EXPECT_EQ(tools::sitetransportnotice(r), QString::fromUtf8(c.notice));
    }
    // Items generated: how many, and on a second run how many of the first
    // went.
    open();
    ASSERT_FALSE(HasFatalFailure());
    const QString made = QStringLiteral("已生成工地运输定额7条，放在[措施项目]表[一、工地运输及辅助工程]之下。");
    EXPECT_EQ(tools::sitetransportnotice(gensitetransport(*s)), made);
    EXPECT_EQ(tools::sitetransportnotice(gensitetransport(*s)), made + QStringLiteral("\n上次生成的7条已删除。"));
    // A library without rules.
    s->libraries.quotalibdb->close();
    s->libraries.quotalibdb->open(dataBuild() + QStringLiteral("/定额文件/电力预算 建筑工程(2001).dde"),
                                  db::OpenMode::ReadOnly);
    EXPECT_EQ(tools::sitetransportnotice(gensitetransport(*s)), QStringLiteral("没有生成工地运输定额：当前定额库没有工地运输规则。"));
}

TEST_F(SiteTransport, SectionHeadingsTakeTheirOwnRowsAndDistancesAndUnusedCarriersDropRules) {
    open([](db::Database& d) {
        // No heading receives generated items: the sections of sheet 1 do.
        d.execute("UPDATE tjb SET yslb = NULL WHERE yslb = 5");
        d.execute("UPDATE tjb SET yslb = 1 WHERE id = 2002");
        d.execute("UPDATE tjb SET yslb = 2 WHERE id = 2006");
        // Section 2 has no truck road; a cableway takes 30 % of its doors.
        d.execute("UPDATE \"tbl工程运距设置\" SET 汽车 = 0 WHERE lb = 2");
        d.execute("UPDATE \"tbl工程运距设置\" SET 索道 = 2, 索道运量 = 30, 索道安装 = 50 WHERE lb = 2 AND 材料类型 = '一般材料'");
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(s->libraries.genrowsexist);
    const tools::SiteTransportResult r = gensitetransport(*s);
    EXPECT_EQ(r.inserted, 6);
    // Section 1: the foundations' bolts and stub angles, 0.6 km by hand, 18 km by truck.
    EXPECT_EQ(shownunder(1, 2002),
              (QStringList{"A10-92|0.5184", "A10-93|15.552", "A10-94|0.864", "A10-93|90", "A10-94|5"}));
    // Section 2: the substation's doors (0.567 t, 0.6237 t packed) by hand over
    // 1.2 km; the rule naming 汽车 is dropped.
    EXPECT_EQ(shownunder(1, 2006), QStringList{"A10-92|0.74844"});
    EXPECT_EQ(rows("SELECT yslb, count(*) FROM tjb WHERE deh LIKE 'A10-9_' GROUP BY yslb ORDER BY yslb"),
              (QStringList{"1|5", "2|1"}));
    // The last rule worked on (the doors' truck rule): no truck, the load kept.
    const tools::SiteTransportValues& v = s->sitetransportvalues;
    EXPECT_NEAR(*v.transportValue(QStringLiteral("重量")), 0.6237, 1e-9);
    EXPECT_NEAR(*v.transportValue(QStringLiteral("人力重量")), 0.74844, 1e-9);
    EXPECT_NEAR(*v.transportValue(QStringLiteral("人力质量")), 0.6237, 1e-9);
    for (const char* zero : {"汽车重量", "汽车运距", "汽车装量", "汽车质量"})
        EXPECT_EQ(*v.transportValue(QString::fromUtf8(zero)), 0.0) << zero;
    // The cableway: its share over its distance, its installation figure.
    EXPECT_NEAR(*v.transportValue(QStringLiteral("索道重量")), 30 * 2 * 0.6237 / 100, 1e-9);
    EXPECT_NEAR(*v.transportValue(QStringLiteral("索道质量")), 30 * 0.6237 / 100, 1e-9);
    EXPECT_EQ(*v.transportValue(QStringLiteral("索道运距")), 2.0);
    EXPECT_NEAR(*v.transportValue(QStringLiteral("索道安装重量")), 50 * 0.6237 / 100, 1e-9);
    EXPECT_EQ(*v.transportValue(QStringLiteral("索道安装运距")), 50.0);
    EXPECT_EQ(*v.transportValue(QStringLiteral("基数")), 50.0);
    gridsmatchthedatabase();
}

// Where quota items need a bill above them (option 36 off), the section
// headings of sheet 1 refuse the items: the run places none of them, the
// items of the run before stay, and it says which refusal it met.
TEST_F(SiteTransport, AnItemThatCannotBePlacedLeavesTheProjectAsItWas) {
    open([](db::Database& d) {
        d.execute("UPDATE tjb SET yslb = NULL WHERE yslb = 5");
        d.execute("UPDATE tjb SET yslb = 1 WHERE id = 2002");
        d.execute("UPDATE tjb SET yslb = 2 WHERE id = 2006");
    });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(gensitetransport(*s).inserted, 0);
    const QStringList before = rows("SELECT id, deh, gcl, hj FROM tjb WHERE glid = 3 ORDER BY id");
    s->optionflags[36] = 0;
    const tools::SiteTransportResult r = gensitetransport(*s);
    EXPECT_EQ(r.inserted, 0);
    EXPECT_EQ(r.removed, 0);
    EXPECT_EQ(tools::sitetransportnotice(r), QStringLiteral("没有生成工地运输定额：A10-92不能放在[建筑工程]表[一、基础工程]之下："
                                                            "请先增加清单后才可以增加子目！\n工程未作任何改动。"));
    EXPECT_EQ(rows("SELECT id, deh, gcl, hj FROM tjb WHERE glid = 3 ORDER BY id"), before);
    gridsmatchthedatabase();
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
}

TEST_F(SiteTransport, AConditionThatFailsDropsItsRule) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    // Trucks only beyond 20 km: section 1's 18 km take none.
    db::Database lib;
    // The library opens read-only; the rules are changed in a copy.
    const QString copy = tempDir() + QStringLiteral("/rules.dde");
    ASSERT_TRUE(QFile::copy(s->libraries.quotalibpath, copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    lib.open(copy, db::OpenMode::ReadWrite);
    lib.execute("UPDATE auto SET 判断2 = '''汽车运距''>20' WHERE 定额号1 = 'A10-93'");
    lib.close();
    s->libraries.quotalibdb->close();
    s->libraries.quotalibdb->open(copy, db::OpenMode::ReadOnly);
    const tools::SiteTransportResult r = gensitetransport(*s);
    EXPECT_EQ(r.inserted, 4);
    EXPECT_EQ(shownunder(10, 3002), (QStringList{"A10-92|0.5184", "A10-94|0.864", "A10-94|5", "A10-92|0.37422"}));
}

TEST_F(SiteTransport, AFailurePartWayLeavesTheProjectAsItWas) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(gensitetransport(*s).inserted, 7);
    const QStringList before = rows("SELECT id, deh, gcl FROM tjb WHERE glid = 3 ORDER BY id");
    // The third item of the next run cannot be written.
    gj::test::runtriggers(d());
    d().execute("CREATE TRIGGER refuse BEFORE UPDATE OF yslb ON tjb WHEN NEW.yslb = 3 AND "
                "(SELECT count(*) FROM tjb WHERE yslb = 3) >= 2 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const tools::SiteTransportResult r = gensitetransport(*s);
    EXPECT_EQ(r.inserted, 0);
    EXPECT_EQ(rows("SELECT id, deh, gcl FROM tjb WHERE glid = 3 ORDER BY id"), before);
    EXPECT_EQ(shownunder(10, 3002), kDemoItems);
    gridsmatchthedatabase();
    ASSERT_FALSE(prompts().texts().isEmpty());
    EXPECT_TRUE(prompts().lasttext().startsWith(tools::kGenerationFailed)) << prompts().lasttext().toStdString();
}

}  // namespace
}  // namespace gj::test
