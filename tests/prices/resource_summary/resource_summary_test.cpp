// The resource summary of a unit: consumptions summed per resource and
// sheet from the unit's items, main materials with their loss, composites
// expanded one level, attributes from the item rows, the price list and the
// library, the per-unit copy, the stale flag and a failed rebuild.
#include <QMap>
#include <tuple>

#include "app/app_state.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "prices/resource_summary.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "support/project_db.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

class ResourceSummary : public ::testing::Test {
protected:
    std::unique_ptr<project::ProjectSession> s;
    void SetUp() override {
        app::resetappstate();
        s = std::make_unique<project::ProjectSession>(0);
        test::newprojectdb(*s, tempDir() + QStringLiteral("/p.vxqd"));
        s->curunit = 3;
        // Unit 3. Sheet 1: a quota (qty 10) using labour R1, material C1 and
        // mix P1; a main-material row (qty 10, loss 1.05) of Z1; a quota of
        // quantity 0. Sheet 10: a quota (qty 4) using R1. Sheet 19 and unit 4
        // use R1 too and must not count.
        d().executeScript(QStringLiteral(
            "INSERT INTO tjb (id, glid, bg, lb, gcl, sh) VALUES (1, 3, 1, '定额', 10, 0);"
            "INSERT INTO tjb (id, glid, bg, lb, gcl, sh) VALUES (2, 3, 1, '主材', 10, 1.05);"
            "INSERT INTO tjb (id, glid, bg, lb, gcl, sh) VALUES (3, 3, 1, '定额', 0, 0);"
            "INSERT INTO tjb (id, glid, bg, lb, gcl, sh) VALUES (4, 3, 10, '定额', 4, 0);"
            "INSERT INTO tjb (id, glid, bg, lb, gcl, sh) VALUES (5, 3, 19, '定额', 7, 0);"
            "INSERT INTO tjb (id, glid, bg, lb, gcl, sh) VALUES (6, 4, 1, '定额', 9, 0);"
            "INSERT INTO hlb (id, cjid, mc, dw, dedj, scdj, shl, xs, cjlb, note) "
            "  VALUES (1, 'R1', '  综合工日 ', '工日', 50, 60, 2, 1, 1, '');"
            "INSERT INTO hlb (id, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) VALUES (1, 'C1', '水泥', 't', 300, 300, 0.5, 1.2, 2);"
            "INSERT INTO hlb (id, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) VALUES (1, 'P1', '砂浆', 'm3', 150, 150, 0.3, 1, 4);"
            "INSERT INTO hlb (id, cjid, mc, dw, dedj, scdj, shl, xs, cjlb, note) "
            "  VALUES (2, 'Z1', '钢管', 'm', 20, 22, 1, 1, 5, '甲供材');"
            "INSERT INTO hlb (id, cjid, mc, shl, xs, cjlb) VALUES (3, 'R1', '综合工日', 100, 1, 1);"
            "INSERT INTO hlb (id, cjid, mc, shl, xs, cjlb) VALUES (4, 'R1', '综合工日', 1.5, 1, 1);"
            "INSERT INTO hlb (id, cjid, mc, shl, xs, cjlb) VALUES (5, 'R1', '综合工日', 1, 1, 1);"
            "INSERT INTO hlb (id, cjid, mc, shl, xs, cjlb) VALUES (6, 'R1', '综合工日', 1, 1, 1);"
            // P1 is 0.25 of C1 and 1.1 of C2; the row naming P1 in itself goes.
            "INSERT INTO cjphb (phid, cjid, sl) VALUES ('P1', 'C1', 0.25);"
            "INSERT INTO cjphb (phid, cjid, sl) VALUES ('P1', 'C2', 1.1);"
            "INSERT INTO cjphb (phid, cjid, sl) VALUES ('P1', 'P1', 1);"
            // The price list knows C1 with its own market price and attributes.
            "INSERT INTO cjb (cjid, mc, dw, dedj, scdj, cjlb, sc, xs, zcf, cd, note) "
            "  VALUES ('C1', '水泥', 't', 300, 320, 2, -1, 1.1, '甲供材', '本地', '袋装');"
            // An older summary and copies of units 3 and 4.
            "INSERT INTO rcj (cjid, shl, lb, mc) VALUES ('OLD', 1, 1, '旧');"
            "INSERT INTO rcj1 (cjid, lb, shl, glid) VALUES ('OLD', 1, 1, 3);"
            "INSERT INTO rcj1 (cjid, lb, shl, glid) VALUES ('K4', 1, 5, 4);"));
        // C2 is known only to the quota library.
        auto lib = std::make_unique<db::Database>();
        lib->open(tempDir() + QStringLiteral("/l.dde"), db::OpenMode::Create);
        lib->executeScript(QStringLiteral(
            "CREATE TABLE cjb (cjid Text(20), mc Text(100), xhgg Text(100), dw Text(20), dedj Double, scdj Double, "
            "sc YesNo Integer, cjlb Short Integer);"
            "INSERT INTO cjb VALUES ('C2', ' 中砂', '粗', 'm3', 60, 65, 0, 2);"));
        s->libraries.quotalibdb = std::move(lib);
    }
    void TearDown() override { s.reset(); }
    db::Database& d() { return *s->projectdb; }

    // "code/lb" -> consumption of a table of the summary.
    QMap<QString, double> quantities(const QString& sql) {
        QMap<QString, double> out;
        for (db::Recordset rs = d().query(sql); !rs.eof(); rs.moveNext())
            out.insert(rs.text(QStringLiteral("cjid")) + QLatin1Char('/') + rs.text(QStringLiteral("lb")),
                       rs.number(QStringLiteral("shl")));
        return out;
    }
    QVariant rcjfield(const QString& code, const QString& field) {
        return d().scalar(QStringLiteral("SELECT %1 FROM rcj WHERE cjid = ? AND lb = 1").arg(field), {code});
    }
};

void expectQuantities(const QMap<QString, double>& got, const QMap<QString, double>& want) {
    EXPECT_EQ(got.keys(), want.keys());
    for (auto it = want.begin(); it != want.end(); ++it) EXPECT_NEAR(got.value(it.key()), it.value(), 1e-9) << it.key().toStdString();
}

TEST_F(ResourceSummary, SumsEachSheetWithLossAndMixComponents) {
    ASSERT_TRUE(prices::rcj(*s, 1));
    // R1 10×2; C1 10×0.5×1.2 plus 0.25 of P1's 3; C2 1.1 of P1's 3; P1 stays
    // with its own 10×0.3; Z1 10×1.05×1; sheet 10: R1 4×1.5.
    const QMap<QString, double> want = {{"R1/1", 20},  {"C1/1", 6.75}, {"C2/1", 3.3},
                                        {"P1/1", 3},   {"Z1/1", 10.5}, {"R1/2", 6}};
    expectQuantities(quantities(QStringLiteral("SELECT cjid, lb, shl FROM rcj")), want);
    // The copy of unit 3 is replaced; unit 4's stays.
    expectQuantities(quantities(QStringLiteral("SELECT cjid, lb, shl FROM rcj1 WHERE glid = 3")), want);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT shl FROM rcj1 WHERE glid = 4 AND cjid = 'K4'")).toDouble(), 5);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM cjphb WHERE phid = cjid")).toInt(), 0);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM cjphb")).toInt(), 2);
}

TEST_F(ResourceSummary, RowsTakeTheirAttributesFromTheFirstSourceAndThePriceList) {
    ASSERT_TRUE(prices::rcj(*s, 1));
    struct Case {
        const char* code;
        const char* field;
        QVariant want;
    };
    const Case cases[] = {
        {"R1", "mc", QStringLiteral("综合工日")},  // from hlb, trimmed
        {"R1", "scdj", 60.0},
        {"R1", "cjlb", 1},
        {"C1", "scdj", 300.0},  // the item's prices are aligned into the price list
        {"C1", "dedj", 300.0},
        {"C1", "xs", 1.1},
        {"C1", "cd", QStringLiteral("本地")},
        {"C1", "note", QStringLiteral("袋装")},
        {"C1", "zcf", QStringLiteral("甲供材")},
        {"C1", "sc", -1},
        {"C2", "mc", QStringLiteral("中砂")},  // only the library knows it
        {"C2", "xhgg", QStringLiteral("粗")},
        {"C2", "scdj", 65.0},
        {"Z1", "zc", -1},                      // class 5 is a main material
        {"Z1", "zcf", QStringLiteral("甲供材")},  // the item note naming a supply kind
        {"P1", "cjlb", 4},
    };
    for (const Case& c : cases) {
        const QVariant got = rcjfield(QString::fromLatin1(c.code), QString::fromLatin1(c.field));
        if (c.want.typeId() == QMetaType::QString)
            EXPECT_EQ(got.toString(), c.want.toString()) << c.code << '.' << c.field;
        else
            EXPECT_DOUBLE_EQ(got.toDouble(), c.want.toDouble()) << c.code << '.' << c.field;
    }
    EXPECT_EQ(rcjfield(QStringLiteral("R1"), QStringLiteral("zc")).toInt(), 0);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM rcj WHERE cjid = 'OLD'")).toInt(), 0);
}

TEST_F(ResourceSummary, ThePriceListFollowsTheSummary) {
    d().executeScript(QStringLiteral(
        "INSERT INTO cjb (cjid, mc, cjlb) VALUES ('Q1', '子目', 0);"
        "UPDATE cjb SET mc = '旧名', xs = 1.1 WHERE cjid = 'C1';"));
    ASSERT_TRUE(prices::rcj(*s, 1));
    // C1 keeps its coefficient but takes the item's name and prices.
    db::Recordset c1 = d().query(QStringLiteral("SELECT mc, dedj, scdj, xs FROM cjb WHERE cjid = 'C1'"));
    ASSERT_FALSE(c1.eof());
    EXPECT_EQ(c1.text(QStringLiteral("mc")), QStringLiteral("水泥"));
    EXPECT_DOUBLE_EQ(c1.number(QStringLiteral("scdj")), 300);
    EXPECT_DOUBLE_EQ(c1.number(QStringLiteral("xs")), 1.1);
    // Every resource of the unit once in the price list (R1 is in both
    // sheets); the quota row is gone.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT group_concat(cjid) FROM (SELECT cjid FROM cjb ORDER BY cjid)"))
                  .toString(),
              QStringLiteral("C1,C2,P1,R1,Z1"));
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT zc FROM cjb WHERE cjid = 'Z1'")).toDouble(), -1);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT mc FROM cjb WHERE cjid = 'C2'")).toString(), QStringLiteral("中砂"));
}

// A mix M (class 4) and a machine J (class 3) in the unit, each made of two
// components priced 2.006 and 1.
class CompositePrices : public ResourceSummary {
protected:
    void SetUp() override {
        ResourceSummary::SetUp();
        d().executeScript(QStringLiteral(
            "DELETE FROM tjb; DELETE FROM hlb; DELETE FROM cjphb; DELETE FROM cjb;"
            "INSERT INTO tjb (id, glid, bg, lb, gcl) VALUES (1, 3, 1, '定额', 1);"
            "INSERT INTO tjb (id, glid, bg, lb, gcl) VALUES (2, 3, 10, '定额', 1);"
            "INSERT INTO hlb (id, cjid, mc, scdj, shl, xs, cjlb) VALUES (1, 'M', '砂浆', 9, 1, 1, 4);"
            "INSERT INTO hlb (id, cjid, mc, scdj, shl, xs, cjlb) VALUES (2, 'J', '搅拌机', 7, 1, 1, 3);"
            "INSERT INTO hlb (id, cjid, mc, scdj, shl, xs, cjlb) VALUES (2, 'M', '砂浆', 9, 2, 1, 4);"
            "INSERT INTO cjphb (phid, cjid, sl) VALUES ('M', 'A', 1), ('M', 'B', 1), ('J', 'A', 1), ('J', 'B', 1);"
            "INSERT INTO cjb (cjid, mc, scdj, cjlb) VALUES ('A', '甲', 2.006, 2), ('B', '乙', 1, 2), "
            "  ('M', '砂浆', 9, 4), ('J', '搅拌机', 7, 3);"));
    }
    double price(const QString& table, const QString& code) {
        return d().scalar(QStringLiteral("SELECT max(scdj) FROM %1 WHERE cjid = ?").arg(table), {code}).toDouble();
    }
};

TEST_F(CompositePrices, OptionsThirteenAndTwentyKeepHandPrices) {
    struct Case {
        int option13, option20;
        double mix, machine;
    };
    const Case cases[] = {{0, 0, 3.01, 3.01}, {0, -1, 9, 3.01}, {-1, 0, 3.01, 7}, {-1, -1, 9, 7}};
    for (const Case& c : cases) {
        d().executeScript(QStringLiteral("UPDATE hlb SET scdj = 9 WHERE cjid = 'M'; UPDATE cjb SET scdj = 9 WHERE cjid = "
                                         "'M'; UPDATE hlb SET scdj = 7 WHERE cjid = 'J'; UPDATE cjb SET scdj = 7 "
                                         "WHERE cjid = 'J';"));
        s->optionflags[13] = c.option13;
        s->optionflags[20] = c.option20;
        s->pricesdirty = false;
        ASSERT_TRUE(prices::rcj(*s, 1));
        for (const QString& table : {QStringLiteral("hlb"), QStringLiteral("cjb"), QStringLiteral("rcj")}) {
            EXPECT_DOUBLE_EQ(price(table, QStringLiteral("M")), c.mix) << table.toStdString() << c.option20;
            EXPECT_DOUBLE_EQ(price(table, QStringLiteral("J")), c.machine) << table.toStdString() << c.option13;
        }
        // Both sheets' rows of the mix carry the price.
        EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(DISTINCT scdj) FROM rcj WHERE cjid = 'M'")).toInt(), 1);
        EXPECT_EQ(s->pricesdirty, c.option13 == 0 || c.option20 == 0);
    }
    // A second rebuild finds nothing to re-price: the prices stay clean.
    s->optionflags[13] = s->optionflags[20] = 0;
    ASSERT_TRUE(prices::rcj(*s, 1));
    s->pricesdirty = false;
    ASSERT_TRUE(prices::rcj(*s, 1));
    EXPECT_FALSE(s->pricesdirty);
}

TEST_F(CompositePrices, ThreeMaterialsLibraryMarksMainMaterials) {
    s->libraries.libthreemat = true;
    d().executeScript(QStringLiteral(
        "UPDATE hlb SET sdc = 2, sdcxs = 1.5 WHERE cjid = 'M';"    // a mix never becomes a main material
        "INSERT INTO hlb (id, cjid, mc, shl, xs, cjlb, sdc, sdcxs) VALUES (1, 'G', '钢筋', 1, 1, 2, 3, 1.02);"
        "INSERT INTO hlb (id, cjid, mc, shl, xs, cjlb) VALUES (1, 'S', '砂', 1, 1, 2);"
        // W2, a component of the mix, is known only to the library, as timber.
        "INSERT INTO cjphb (phid, cjid, sl) VALUES ('M', 'W2', 0.1);"));
    s->libraries.quotalibdb->executeScript(QStringLiteral(
        "ALTER TABLE cjb ADD COLUMN sdc Integer; ALTER TABLE cjb ADD COLUMN sdcxs Double;"
        "INSERT INTO cjb (cjid, mc, cjlb, sc, sdc, sdcxs) VALUES ('W2', '木材', 2, -1, 4, 1.1);"));
    ASSERT_TRUE(prices::rcj(*s, 1));
    struct Case {
        const char* code;
        int zc, sdc;
        double sdcxs;
    };
    for (const Case& c : {Case{"G", -1, 3, 1.02}, Case{"S", 0, 0, 0}, Case{"M", 0, 2, 1.5}, Case{"W2", -1, 4, 1.1}}) {
        const QString code = QString::fromLatin1(c.code);
        db::Recordset r = d().query(QStringLiteral("SELECT zc, sdc, sdcxs FROM rcj WHERE cjid = ?"), {code});
        ASSERT_FALSE(r.eof()) << c.code;
        EXPECT_EQ(int(r.number(QStringLiteral("zc"))), c.zc) << c.code;
        EXPECT_EQ(int(r.number(QStringLiteral("sdc"))), c.sdc) << c.code;
        EXPECT_DOUBLE_EQ(r.number(QStringLiteral("sdcxs")), c.sdcxs) << c.code;
        EXPECT_EQ(int(d().scalar(QStringLiteral("SELECT zc FROM cjb WHERE cjid = ?"), {code}).toDouble()), c.zc)
            << c.code;
    }
}

// A class the items' records hold as text (an empty class a library gave,
// as older projects stored it, or one that is no number) makes no main
// material; a number of 1 or more does, as the library reads it.
TEST_F(CompositePrices, AClassThatIsNoNumberMakesNoMainMaterial) {
    s->libraries.libthreemat = true;
    d().executeScript(QStringLiteral(
        "INSERT INTO hlb (id, cjid, mc, shl, xs, cjlb, sdc) VALUES (1, 'E', '人工', 1, 1, 1, '');"
        "INSERT INTO hlb (id, cjid, mc, shl, xs, cjlb, sdc) VALUES (1, 'T', '钢丝绳', 1, 1, 2, '钢');"
        "INSERT INTO hlb (id, cjid, mc, shl, xs, cjlb, sdc) VALUES (1, 'H', '半', 1, 1, 2, '0.5');"
        "INSERT INTO hlb (id, cjid, mc, shl, xs, cjlb, sdc) VALUES (1, 'C', '水泥', 1, 1, 2, '5');"));
    ASSERT_TRUE(prices::rcj(*s, 1));
    for (const auto& [code, zc, sdc] : {std::tuple{"E", 0, 0}, std::tuple{"T", 0, 0}, std::tuple{"H", 0, 0},
                                        std::tuple{"C", -1, 5}}) {
        db::Recordset r = d().query(QStringLiteral("SELECT zc, sdc FROM rcj WHERE cjid = ?"), {QString::fromLatin1(code)});
        ASSERT_FALSE(r.eof()) << code;
        EXPECT_EQ(int(r.number(QStringLiteral("zc"))), zc) << code;
        EXPECT_EQ(r.field(QStringLiteral("sdc")).toString(), QString::number(sdc)) << code;
        EXPECT_EQ(int(d().scalar(QStringLiteral("SELECT zc FROM cjb WHERE cjid = ?"), {QString::fromLatin1(code)})
                          .toDouble()),
                  zc)
            << code;
    }
}

TEST_F(ResourceSummary, ModeZeroRebuildsOnlyAStaleSummary) {
    s->recalcflags[0] = false;
    s->recalcflags[2] = true;
    ASSERT_TRUE(prices::rcj(*s, 0));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM rcj")).toInt(), 1);  // only OLD

    s->recalcflags[0] = true;
    s->recalcflags[2] = false;
    ASSERT_TRUE(prices::rcj(*s, 0));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM rcj")).toInt(), 1);

    s->recalcflags[2] = true;
    ASSERT_TRUE(prices::rcj(*s, 0));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM rcj")).toInt(), 6);
    EXPECT_FALSE(s->recalcflags[0]);
    EXPECT_TRUE(s->recalcflags[2]);
}

TEST_F(ResourceSummary, AFailedRebuildChangesNothingAndSaysSo) {
    d().execute(QStringLiteral("DROP TABLE rcj1"));
    s->recalcflags[0] = true;
    EXPECT_FALSE(prices::rcj(*s, 1));
    ASSERT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().firsttext().contains(QStringLiteral("工料机汇总")));
    // The old summary and the self-listed composite are still there; the
    // summary stays stale.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT group_concat(cjid) FROM rcj")).toString(), QStringLiteral("OLD"));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM cjphb")).toInt(), 3);
    EXPECT_TRUE(s->recalcflags[0]);
}

TEST_F(ResourceSummary, WithoutQuantitiesTheSummaryIsEmpty) {
    d().execute(QStringLiteral("UPDATE tjb SET gcl = 0"));
    ASSERT_TRUE(prices::rcj(*s, 1));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM rcj")).toInt(), 0);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM rcj1 WHERE glid = 3")).toInt(), 0);
}

TEST_F(ResourceSummary, UnitPriceModeTakesEachBillTimesItsSheetTenQuantity) {
    s->unitpricemode = -1;
    d().executeScript(QStringLiteral(
        "DELETE FROM tjb; DELETE FROM hlb; DELETE FROM cjphb;"
        // Bill B1 (row 10) holds item 11 (qty 2) using R1 3 and P1 0.5;
        // bill B2 (row 20) holds item 21 using R1 but has no sheet-10 rows.
        "INSERT INTO tjb (id, id1, glid, bg, lb, deh, gcl) VALUES (10, 10, 3, 1, '清单', 'B1', 1);"
        "INSERT INTO tjb (id, id1, glid, bg, lb, deh, gcl) VALUES (11, 10, 3, 1, '定额', 'D1', 2);"
        "INSERT INTO tjb (id, id1, glid, bg, lb, deh, gcl) VALUES (20, 20, 3, 1, '清单', 'B2', 1);"
        "INSERT INTO tjb (id, id1, glid, bg, lb, deh, gcl) VALUES (21, 20, 3, 1, '定额', 'D2', 4);"
        "INSERT INTO tjb (id, glid, bg, debh, gcl) VALUES (30, 3, 10, 'B1', 5);"
        "INSERT INTO tjb (id, glid, bg, debh, gcl) VALUES (31, 3, 10, 'B1', 2);"
        "INSERT INTO tjb (id, glid, bg, debh, gcl) VALUES (32, 4, 10, 'B1', 100);"
        "INSERT INTO hlb (id, cjid, mc, shl, xs, cjlb) VALUES (11, 'R1', '工日', 3, 1, 1);"
        "INSERT INTO hlb (id, cjid, mc, shl, xs, cjlb) VALUES (11, 'P1', '砂浆', 0.5, 1, 4);"
        "INSERT INTO hlb (id, cjid, mc, shl, xs, cjlb) VALUES (21, 'R1', '工日', 1, 1, 1);"
        "INSERT INTO cjphb (phid, cjid, sl) VALUES ('P1', 'C1', 0.2);"));
    ASSERT_TRUE(prices::rcj(*s, 1));
    // Per unit of B1: R1 6, P1 1; times 7.
    expectQuantities(quantities(QStringLiteral("SELECT cjid, lb, sum(shl) AS shl FROM rcj GROUP BY cjid, lb")),
                     {{"R1/1", 42}, {"P1/1", 7}, {"C1/1", 1.4}});
}

TEST_F(ResourceSummary, ShowsTheChosenCategoryInTheSummaryGrid) {
    ASSERT_TRUE(prices::rcj(*s, 1, prices::ResourceNode{QStringLiteral("人工"), QStringLiteral("\\全部\\人工")}));
    const grid::GridData& g = *s->window.mstj(12);
    ASSERT_EQ(g.rowCount(), 4);  // three heading rows, one resource
    EXPECT_EQ(g.text(3, 1), QStringLiteral("R1"));
    EXPECT_DOUBLE_EQ(g.text(3, 5).toDouble(), 26);  // both sheets together
}

TEST_F(ResourceSummary, TheRebuildEndsWithThePriceDifferenceVariables) {
    d().execute(QStringLiteral("INSERT INTO xtbl (glid, syid, bl, mc, je) VALUES (3, '0603', 'scljc', 'scljc', 5)"));
    d().execute(QStringLiteral("INSERT INTO xtbl (glid, syid, bl, mc, je) VALUES (3, '0502', 'scjgc', 'scjgc', 5)"));
    ASSERT_TRUE(prices::rcj(*s, 1));
    // Labour R1 in 工日: 10 × 2 on sheet 1, 4 × 1.5 on sheet 10.
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT je FROM xtbl WHERE glid = 3 AND bl = 'grs'")).toDouble(), 26);
    // C1 is the only material whose market price applies (owner-supplied).
    const double c1 = rcjfield(QStringLiteral("C1"), QStringLiteral("shl")).toDouble();
    EXPECT_GT(c1, 0);
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT je FROM xtbl WHERE bl = 'scljc'")).toDouble(),
                     (300 * 1.1 - 300) * c1);
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT je FROM xtbl WHERE bl = 'scjgc'")).toDouble(), 300 * 1.1 * c1);
}

}  // namespace
}  // namespace gj::test
