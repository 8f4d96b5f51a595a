// The price-difference and material variables of a unit from its resource
// summary: the six differences, the four material pairs, the work-days, the
// rows made once and the groups written only where the unit holds the name.
#include "calc/unit_values.h"
#include "fee_tables_fixture.h"
#include "platform/db/recordset.h"

using namespace gj;
using namespace gj::calc;

namespace {

struct PriceDifferenceVars : test::FeeTablesFixture {
    // The rows made for the unit: syid, name, caption and amount.
    QStringList column() {
        QStringList out;
        for (db::Recordset rs = d().query("SELECT syid || ' ' || bl || ' ' || mc || ' ' || coalesce(je, '') "
                                          "FROM xtbl WHERE glid = 3 AND syid IN ('0608', '0612', '0613') "
                                          "ORDER BY syid");
             !rs.eof(); rs.moveNext())
            out << rs.field(0).toString();
        return out;
    }
};

const char* const kGroup05[] = {"dezc", "sczc", "dejgc", "scjgc", "dezd", "sczd", "dezdc", "sczdc"};
const char* const kGroup06[] = {"zzjc",  "zrgjc", "zcljc", "zjxjc", "szjc",  "srgjc", "scljc",
                                "sjxjc", "jzjc",  "jrgjc", "jcljc", "jjxjc", "grs"};

void allvariables(test::FeeTablesFixture& f) {
    int n = 1;
    for (const char* bl : kGroup05)
        f.variable(QStringLiteral("05%1").arg(n++, 2, 10, QLatin1Char('0')), bl, 77);
    n = 20;
    for (const char* bl : kGroup06) f.variable(QStringLiteral("06%1").arg(n++), bl, 77);
}

}  // namespace

TEST_F(PriceDifferenceVars, EmptySummaryWritesZerosAndEmptyWorkDays) {
    allvariables(*this);
    variable("0701", "zzjc", 5);  // the name in another group: left
    for (int run = 0; run < 2; ++run) {
        calcpricediffvars(s);
        for (const char* bl : kGroup05) EXPECT_EQ(var(bl), QVariant(0.0)) << bl;
        for (const char* bl : kGroup06) {
            if (QLatin1String(bl) == QLatin1String("grs")) continue;
            EXPECT_EQ(var(bl), QVariant(0.0)) << bl;
        }
        EXPECT_TRUE(var("grs").isNull());
        EXPECT_EQ(d().scalar("SELECT je FROM xtbl WHERE syid = '0701'").toDouble(), 5);
        // grs existed; szcjc and jzcjc are made once, empty.
        EXPECT_EQ(column(), (QStringList{"0608 szcjc 建筑主材价差 ", "0612 jzcjc 安装主材价差 "}));
    }
}

TEST_F(PriceDifferenceVars, DifferencesAndMaterialPairsFromTheSummary) {
    allvariables(*this);
    // cjid, lb (sheet 1 / 10), cjlb, dedj, scdj, xs, shl, sc, zc, zcf, dw
    d().execute(
        "INSERT INTO rcj (cjid, lb, cjlb, dedj, scdj, xs, shl, sc, zc, zcf, dw) VALUES "
        "('R1', 1, 1, 100, 120, 1, 10, -1, 0, NULL, '工日'),"   // building labour +200
        "('R2', 2, 1, 100, 110, 1, 2.5, -1, 0, NULL, '工时'),"  // installation labour +25
        "('C1', 1, 2, 50, 60, 1.1, 4, -1, -1, '甲供材', 't'),"  // building material +64, main and owner's
        "('C2', 1, 2, 10, 30, 1, 3, 0, -1, '甲供材', 't'),"     // market price off: counts nowhere
        "('C3', 2, 2, 20, 18, 1, 5, -1, 0, '评标材料', 'm'),"   // installation material -10
        "('C4', 2, 2, 8, 9, 1, 1, -1, 0, '暂定材料', 'm'),"     // installation material +1
        "('J1', 1, 3, 200, 150, 1, 0.5, -1, 0, NULL, '台班'),"  // building machines -25
        "('J2', 2, 3, 30, 33, 1, 1, -1, 0, NULL, '台班'),"      // installation machines +3
        "('R3', 1, 1, 100, 100, 1, 7, 0, 0, NULL, '工日')");    // no price difference, but work-days
    calcpricediffvars(s);
    struct Expected {
        const char* bl;
        double je;
    };
    const Expected expected[] = {
        {"dezc", 200},  {"sczc", 264}, {"dejgc", 200}, {"scjgc", 264}, {"dezd", 100},  {"sczd", 90},
        {"dezdc", 8},   {"sczdc", 9},  {"srgjc", 200}, {"scljc", 64},  {"sjxjc", -25}, {"szjc", 239},
        {"jrgjc", 25},  {"jcljc", -9}, {"jjxjc", 3},   {"jzjc", 19},   {"zrgjc", 225}, {"zcljc", 55},
        {"zjxjc", -22}, {"zzjc", 258}, {"grs", 19.5}};
    for (const Expected& e : expected) EXPECT_NEAR(var(e.bl).toDouble(), e.je, 1e-9) << e.bl;
}

TEST_F(PriceDifferenceVars, OnlyTheUnitsOwnRowsAndNoGroup05Made) {
    variable("0601", "zzjc", 1, 4);  // another unit
    d().execute(
        "INSERT INTO rcj (cjid, lb, cjlb, dedj, scdj, xs, shl, sc) VALUES ('R1', 1, 1, 1, 2, 1, 3, -1)");
    calcpricediffvars(s);
    EXPECT_EQ(d().scalar("SELECT je FROM xtbl WHERE glid = 4").toDouble(), 1);
    EXPECT_EQ(d().scalar("SELECT count(*) FROM xtbl WHERE glid = 3 AND substr(syid, 1, 2) = '05'").toInt(),
              0);
    EXPECT_EQ(d().scalar("SELECT group_concat(bl) FROM (SELECT bl FROM xtbl WHERE glid = 3 ORDER BY syid)")
                  .toString(),
              "szcjc,jzcjc,grs");
}
