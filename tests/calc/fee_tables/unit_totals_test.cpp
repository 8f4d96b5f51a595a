// The sheet totals of a unit carried into its variables and unit-tree row:
// the three passes and their groups, the price differences, sheet 19 and
// estimate rows, the variable set of a new unit and the additional fees.
#include "calc/fee_tables.h"
#include "fee_tables_fixture.h"

using namespace gj;
using namespace gj::calc;
using UnitTotals = gj::test::FeeTablesFixture;

TEST_F(UnitTotals, PassesFillTheirGroupsAndTheUnitRow) {
    toprow(1, 100000,
           "rgf = 30000, zcf = 5000, dezcf = 4000, zgj = 2000, scrgf = 33000, jctz = 1234.56, grs = 12.5");
    toprow(10, 20000, "rgf = 3000, gcl = 2, zcf = 50, dezcf = 75, jctz = 10");
    toprow(19, 777.77);
    // Not level 0, another unit's row and an estimate row.
    d().execute("INSERT INTO tjb (glid, bg, lb, lbid, gcl, hj, rgf) VALUES (3, 1, '工程', 1, 1, 999, 999)");
    toprow(1, 555, {}, {}, 4);
    d().execute("INSERT INTO tjb (glid, bg, lb, lbid, gcl, hj) VALUES (3, 1, '估价', 0, 1, 55.5)");

    struct Var {
        const char* syid;
        const char* bl;
        double expected;
    } vars[] = {
        {"0101", "zjf", 100000},
        {"0102", "rgf", 30000},
        {"0103", "zdj", 2000},
        {"0109", "scrgf", 33000},
        {"0112", "jjctz", 1234.56},
        {"0113", "jgrs", 12.5},
        {"0120", "szcjc", 1000},
        {"0190", "jzzj", 100000},
        {"0201", "jzjf", 20000},
        {"0202", "jrgf", 6000},
        {"0213", "jctz", 10},
        {"0220", "jzcjc", -50},
        {"0290", "azzj", 20000},
        {"0301", "dezjf", 120777.77},
        {"0302", "dergf", 36000},
        {"0390", "xmzj", 120777.77},
        {"0391", "tshj", 777.77},
        {"0392", "dezdj", 55.5},
        // A name of another pass's group is not that group's: stays.
        {"0299", "rgf", 9},
    };
    for (const Var& v : vars) variable(v.syid, v.bl, v.syid == QStringLiteral("0299") ? 9 : -1);
    d().execute("UPDATE gcgl SET sbf = 8 WHERE stid = 3");
    // Unit 4's variables of the same names stay as they are.
    variable("0103", "zdj", 41, 4);
    variable("0392", "dezdj", 42, 4);

    const FeeRunReport r = sumunittotals(s);
    ASSERT_TRUE(r.ok);
    for (const Var& v : vars)
        EXPECT_MONEY_EQ(
            d().scalar("SELECT je FROM xtbl WHERE glid = 3 AND syid = ? AND bl = ?", {v.syid, v.bl})
                .toDouble(),
            v.expected)
            << v.bl;
    EXPECT_MONEY_EQ(unitfield("jzf"), 100000);
    EXPECT_MONEY_EQ(unitfield("azf"), 20000);
    EXPECT_MONEY_EQ(unitfield("zdj"), 2000);
    // No desbf variable: the unit's equipment total is left alone.
    EXPECT_MONEY_EQ(unitfield("sbf"), 8);
    EXPECT_MONEY_EQ(unitfield("jzf", 4), 0);
    EXPECT_EQ(var("zdj", 4).toDouble(), 41);
    EXPECT_EQ(var("dezdj", 4).toDouble(), 42);
}

TEST_F(UnitTotals, EmptySheetsGiveZeroNotStaleValues) {
    variable("0101", "zjf", 123);
    variable("0201", "jzjf", 45);
    // A pass without a top row zeroes every variable of its group, whatever
    // its name; a group whose pass found a row keeps its other names.
    variable("0299", "jother", 5);
    variable("0399", "deother", 6);
    toprow(1, 10);
    ASSERT_TRUE(sumunittotals(s).ok);
    EXPECT_EQ(var("zjf").toDouble(), 10.0);
    EXPECT_EQ(var("jzjf").toDouble(), 0.0);
    EXPECT_EQ(var("jother").toDouble(), 0.0);
    EXPECT_EQ(var("deother").toDouble(), 6.0);
}

TEST_F(UnitTotals, NewUnitReceivesTheVariableSetOfTheHighestUnit) {
    variable("0101", "zjf", 11, 2);
    variable("0101", "zjf", 500, 3);
    variable("0102", "rgf", 7, 3);
    variable("0404", "jzljc", 66, 3);
    toprow(1, 250, "rgf = 40", {}, 4);
    s.curunit = 4;
    ASSERT_TRUE(sumunittotals(s).ok);
    EXPECT_MONEY_EQ(var("zjf", 4).toDouble(), 250);
    EXPECT_MONEY_EQ(var("rgf", 4).toDouble(), 40);
    // Copied without its amount; the other units keep theirs.
    EXPECT_TRUE(var("jzljc", 4).isNull());
    EXPECT_EQ(d().scalar("SELECT mc FROM xtbl WHERE glid = 4 AND bl = 'jzljc'").toString(), "jzljc");
    EXPECT_MONEY_EQ(var("zjf", 3).toDouble(), 500);
    EXPECT_MONEY_EQ(var("zjf", 2).toDouble(), 11);
    EXPECT_EQ(d().scalar("SELECT count(*) FROM xtbl WHERE glid = 0").toInt(), 0);
}

TEST_F(UnitTotals, AdditionalFeesByLibraryNameAndTheirTotal) {
    s.libraries.quotalibdb = std::make_unique<db::Database>();
    s.libraries.quotalibdb->openMemory();
    s.libraries.quotalibdb->execute("CREATE TABLE deazjjfb1 (lbmc TEXT, lb INTEGER)");
    s.libraries.quotalibdb->execute("INSERT INTO deazjjfb1 VALUES ('脚手架费', 2)");
    // Two groups that differ after the first blank look up the same name:
    // the later one's amount stays. A name the library lacks still counts.
    for (auto [mc, hj] : {std::pair{"脚手架费 A", 300.0}, std::pair{"脚手架费 B", 200.0},
                          std::pair{"其他", 50.25}, std::pair{"其他", 49.75}})
        d().execute("INSERT INTO tjb (glid, bg, lb, lbid, gcl, hj, mc) VALUES (3, 1, '费用', 1, 1, ?, ?)",
                    {hj, QString::fromUtf8(mc)});
    variable("0101", "zjf");
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(sumunittotals(s).ok);
        EXPECT_EQ(d().scalar("SELECT count(*) FROM xtbl WHERE glid = 3 AND bl LIKE 'gcf%'").toInt(), 10);
        EXPECT_MONEY_EQ(var("gcf2").toDouble(), 200);
        EXPECT_EQ(d().scalar("SELECT mc FROM xtbl WHERE glid = 3 AND bl = 'gcf2'").toString(), "脚手架费");
        EXPECT_TRUE(var("gcf1").isNull());
        EXPECT_MONEY_EQ(var("gcfhj").toDouble(), 600);
        EXPECT_EQ(d().scalar("SELECT syid FROM xtbl WHERE glid = 3 AND bl = 'gcf9'").toString(), "0809");
    }
}
