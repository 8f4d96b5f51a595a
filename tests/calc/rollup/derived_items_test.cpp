// Rows priced from other rows: the neighbourhood of a sum, the rule
// operators read from the project file, rule quantities, percentage items
// both ways and formula items.
#include "calc/derived_items.h"

#include <memory>

#include "calc/rollup.h"
#include "platform/db/recordset.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "support/project_db.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::calc;

namespace {

// Fixture for one unit's rows in a fresh project database. The tests write rows straight into the
// tables, call the pricing functions on the session and read the columns back, so each expected
// value follows from the few columns a test sets.
struct Derived : ::testing::Test {
    project::ProjectSession s{0};
    db::Database& d() { return *s.projectdb; }

    void SetUp() override {
        // The database has to exist before d() is used, as d() dereferences s.projectdb. Unit 3
        // must agree with the glid written by program() and with the default of row().
        test::newprojectdb(s);
        s.curunit = 3;
        s.cursheet = 1;
        // Starts every test without roll-up state left from an earlier sheet.
        rollupstate(s) = {};
        // A labour-only program: hj = (rgf + clf + jxf) x gcl.
        for (const QString& fy : {QStringLiteral("1"), QStringLiteral("10")}) {
            program(fy, "001", 1, "(rgf+clf+jxf)*gcl", "hj");
            program(fy, "002", 2, "hj/gcl", "dj");
        }
    }
    void program(const QString& fy, const QString& layer, int r, const QString& gs, const QString& dh) {
        d().execute("INSERT INTO zjb (glid, fy, LayerID, \"row\", gs, dh) VALUES (3,?,?,?,?,?)", {fy, layer, r, gs, dh});
    }
    // Adds a row whose parent goes into dwxs and whose level goes into lbid. The fee file fy is
    // the sheet number, so rows of sheets 1 and 10 find the programs made in SetUp, while a row of
    // sheet 19 has none. zjid goes in as 1, the value of a row not marked for repricing.
    void row(qint64 id, const QString& lb, int delb, int lbid, qint64 parent, double gcl, int bg = 1,
             const QVariant& hzlb1 = {}, int glid = 3) {
        d().execute(
            "INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, gcl, zjid, hzlb1, fy, deh, deid) "
            "VALUES (?,?,?,?,?,?,?,?,?,1,?,?,?,?)",
            {id, glid, bg, id, lbid, parent, lb, delb, gcl, hzlb1, QString::number(bg),
             QStringLiteral("D-%1").arg(id), id});
    }
    // The text a is pasted into the UPDATE as it stands. The id is bound last, so placeholders
    // inside a take params in order before it.
    void set(qint64 id, const QString& a, const QVariantList& params = {}) {
        QVariantList p = params;
        p << id;
        d().execute("UPDATE tjb SET " + a + " WHERE id = ?", p);
    }
    // Both prices start at 7, so a test can tell a price that was set to 0 from one that was left
    // alone.
    void resource(qint64 id, const QString& cjid, int cjlb, const QString& mc = {}) {
        d().execute("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) VALUES (?,1,?,?,'元',7,7,1,1,?)",
                    {id, cjid, mc.isEmpty() ? cjid : mc, cjlb});
    }
    double num(qint64 id, const QString& f) { return d().scalar("SELECT " + f + " FROM tjb WHERE id = ?", {id}).toDouble(); }
    double price(qint64 id, const QString& cjid, const char* f = "dedj") {
        return d().scalar(QStringLiteral("SELECT %1 FROM hlb WHERE id = ? AND cjid = ?").arg(QLatin1String(f)), {id, cjid})
            .toDouble();
    }

    // Bill 1 > content rows 2, 3 > items; a sibling bill 8 with its own item;
    // item 20 in another unit.
    void tree() {
        row(1, "清单", 2, 0, 0, 1);
        row(2, "内容", 3, 1, 1, 1);
        row(3, "内容", 3, 1, 1, 1);
        row(4, "子目", 3, 2, 2, 2, 1, 1);
        row(5, "子目", 3, 2, 3, 3, 1, 1);
        row(6, "子目", 3, 2, 2, 1, 1, 5);
        row(8, "清单", 2, 0, 0, 1);
        row(9, "子目", 3, 1, 8, 10, 1, 1);
        row(20, "子目", 3, 1, 8, 100, 1, 1, 4);
        // With the same rates on all items, only the quantities tell the sums apart: rgf*gcl is
        // 200 for item 4, 300 for 5, 100 for 6, 1000 for 9 and 10000 for 20.
        for (qint64 id : {4, 5, 6, 9, 20}) set(id, "rgf = 100, jxf = 10, grs = 1.5, clf = 1");
    }
};

}  // namespace

TEST_F(Derived, OperatorsFromTheRuleTableAreCheckedAndBound) {
    struct Case {
        const char* fh;
        const char* zmlb;
        bool ok;
        int count;
    };
    // Case and outer spaces of the operator do not matter, and a list may come with or without
    // brackets. One element that is not a number refuses the whole text, so "(1,x)" gives no
    // filter rather than a filter on 1.
    const Case cases[] = {
        {"=", "1", true, 1},        {" in ", "(1,5, 7)", true, 3}, {"IN", "1,5", true, 2},
        {">=", " 2 ", true, 1},     {"<>", "3", true, 1},          {"=", "1 or 1=1", false, 0},
        {"like", "1", false, 0},    {"=", "", false, 0},           {"in", "(1,x)", false, 0},
        {"; drop", "1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fh) + " " + c.zmlb);
        const auto f = parseNumberFilter(QString::fromUtf8(c.fh), QString::fromUtf8(c.zmlb));
        ASSERT_EQ(f.has_value(), c.ok);
        if (f) {
            EXPECT_EQ(f->values.size(), c.count);
        }
    }
}

TEST_F(Derived, SumsKeepToTheNeighbourhoodOfTheRow) {
    tree();
    // Item 6 has hzlb1 5 and drops out. Content row 2 therefore gives 200 + 300 = 500, where item
    // 5 counts although its parent is content row 3.
    ItemFilter cat1;
    cat1.hzlb1 = NumberFilter{QStringLiteral("="), {1}};
    // Under a content row: the items of every content row of the bill (4, 5).
    EXPECT_DOUBLE_EQ(sumcolumn(s, 2, QStringLiteral("rgf*gcl"), cat1), 500);
    // Under a bill: its children only (9; item 20 is another unit's).
    EXPECT_DOUBLE_EQ(sumcolumn(s, 8, QStringLiteral("rgf*gcl"), cat1), 1000);
    // Missing parent: nothing.
    EXPECT_DOUBLE_EQ(sumcolumn(s, 77, QStringLiteral("rgf*gcl"), cat1), 0);
    // Sheet 10: the whole unit.
    s.cursheet = 10;
    // Parent 77 does not exist, yet on sheet 10 the parent no longer limits the sum: 200 + 300 +
    // 1000 = 1500. Item 20 stays out because the unit still does.
    EXPECT_DOUBLE_EQ(sumcolumn(s, 77, QStringLiteral("rgf*gcl"), cat1), 1500);
    // An expression that is not one of the program's own sums nothing.
    EXPECT_DOUBLE_EQ(sumcolumn(s, 8, QStringLiteral("(SELECT 1)"), cat1), 0);
}

TEST_F(Derived, RuleQuantitiesFollowTheirRuleRowAndUnit) {
    tree();
    d().execute("INSERT INTO gclgl (GCLBDS, fh, ZMLB) VALUES ('grhj1', '=', '1'), ('RGHJ5', ' in ', '(5)'), "
                "('RGJXHJ1', '>=', '1'), ('grhjX', 'or', '1')");
    // One list collects the warnings of all calls, so each isEmpty() check also covers the calls
    // before it.
    QStringList warnings;
    // Workdays add up grs without the quantity; times gcl it would be 1.5 x 2 + 1.5 x 3 = 7.5.
    EXPECT_DOUBLE_EQ(ruleqtyworkdays(s, 2, "工日", "grhj1", &warnings), 3.0);   // 1.5 + 1.5 (items 4, 5)
    EXPECT_DOUBLE_EQ(ruleqtylabour(s, 2, "100元", "RGHJ5", &warnings), 1.0);    // 100 x 1 of item 6 / 100
    // Labour and machine only: the clf of 1 on item 9 would otherwise make it 1110.
    EXPECT_DOUBLE_EQ(ruleqtylabmach(s, 8, "元", "RGJXHJ1", &warnings), 1100);   // (100+10) x 10
    EXPECT_TRUE(warnings.isEmpty());
    // A rule name missing from the table gives 0 silently, whereas a rule whose operator cannot be
    // used gives 0 and a warning that names it.
    EXPECT_DOUBLE_EQ(ruleqtyworkdays(s, 2, "工日", "nosuchrule", &warnings), 0);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_DOUBLE_EQ(ruleqtyworkdays(s, 2, "工日", "grhjX", &warnings), 0);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains("grhjX"));
}

TEST_F(Derived, RollupAppliesRuleAndAreaQuantities) {
    tree();
    d().execute("INSERT INTO gclgl (GCLBDS, fh, ZMLB) VALUES ('grhj1', '=', '1'), ('RGHJ5', ' in ', '(5)'), "
                "('RGJXHJ1', '>=', '1')");
    d().execute("INSERT INTO gcxx (bl, nr) VALUES ('jzmj', '2500')");
    // The number in the unit divides the result: 2500 per 100m2 is 25, while jzmj*2 without a unit
    // stays 5000. RGJXZHJ gets its quantity although no row of gclgl names it.
    const struct {
        qint64 id, parent;
        const char *jsgs, *dw;
        double gcl;
    } cases[] = {
        {30, 2, "grhj1", "工日", 3.0},     // 1.5 + 1.5 (items 4, 5)
        {31, 8, "JZMJ", "100m2", 25},      // the area in any case
        {32, 8, "jzmj*2", "", 5000},
        {33, 2, "RGHJ5", "100元", 1.0},    // 100 x 1 of item 6 / 100
        {34, 8, "RGJXHJ1", "元", 1100},    // (100 + 10) x 10 of item 9
        {35, 8, "RGJXZHJ", "元", 1100},
        {36, 8, "12/4", "m", 7},           // a typed formula keeps its quantity
    };
    // Each row starts at quantity 7, which none of the computed results equals. Its hzlb1 is null,
    // so the new rows do not enter the sums they are tested on.
    for (const auto& c : cases) {
        row(c.id, "子目", 3, 1, c.parent, 7);
        set(c.id, "jsgs = ?, dw = ?", {QString::fromUtf8(c.jsgs), QString::fromUtf8(c.dw)});
    }
    rollupsheet(s, 1);
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(num(c.id, "gcl"), c.gcl) << c.jsgs;
}

TEST_F(Derived, PercentageItemWithoutABaseIsPricedPerHundred) {
    row(1, "清单", 2, 0, 0, 1);
    row(2, "子目", 3, 1, 1, 10, 1, 1);
    row(3, "子目", 3, 1, 1, 5, 1, 1);
    set(2, "rgf = 100, scrgf = 120, clf = 4");
    set(3, "rgf = 200, scrgf = 200");
    // The quantity of 9 and the formula x are there to be replaced: pricing sets the quantity to 1
    // and empties the formula.
    row(4, "子目", 3, 1, 1, 9, 1, 999);
    set(4, "dw = '%', jsgs = 'x'");
    resource(4, "R", 1);
    resource(4, "C", 2);
    resource(4, "J1", 3, "吊装机械");
    resource(4, "J2", 3, "其他机械");
    row(5, "子目", 3, 1, 1, 2, 1, 99);
    set(5, "jxf = 30, scjxf = 40");
    pricepercentitems(s);
    EXPECT_DOUBLE_EQ(num(4, "gcl"), 1);
    EXPECT_EQ(d().scalar("SELECT jsgs FROM tjb WHERE id = 4").toString(), QString());
    // Labour is 100 x 10 + 200 x 5 = 2000. The market price uses scrgf instead: 120 x 10 + 200 x 5
    // = 2200, hence 0.22.
    EXPECT_DOUBLE_EQ(price(4, "R"), 0.2);  // 2000 / 100 / 100
    EXPECT_DOUBLE_EQ(price(4, "R", "scdj"), 0.22);
    EXPECT_DOUBLE_EQ(price(4, "C"), 0.004);
    // Of the two machine resources J1 takes the whole amount and J2 is set to 0, so the machine
    // cost is not counted twice.
    EXPECT_DOUBLE_EQ(price(4, "J2"), 0);
    EXPECT_DOUBLE_EQ(price(4, "J1"), 0.006);  // 60 of category 99 / 100 / 100
    EXPECT_DOUBLE_EQ(price(4, "J1", "scdj"), 0.008);
    // No hj was stored for the item, so a positive one shows that its fee program ran after the
    // resource prices were written.
    EXPECT_GT(num(4, "hj"), 0);  // priced after
}

TEST_F(Derived, PercentageItemWithALibraryBaseIsPricedByItsUnit) {
    s.libraries.quotalibdb = std::make_unique<db::Database>();
    s.libraries.quotalibdb->openMemory();
    // The pair (4, 5) makes the rows with hzlb1 5 the base of item 4. Row 3 has hzlb1 1 and must
    // stay out; its 9990 would raise the price to 119.9.
    s.libraries.quotalibdb->executeScript("CREATE TABLE JXLBMC (jxzm INTEGER, dylb INTEGER);"
                                          "INSERT INTO JXLBMC VALUES (4, 5);");
    row(1, "清单", 2, 0, 0, 1);
    row(2, "子目", 3, 1, 1, 10, 1, 5);
    row(3, "子目", 3, 1, 1, 10, 1, 1);
    set(2, "rgf = 200");
    set(3, "rgf = 999");
    row(4, "子目", 3, 1, 1, 1, 1, 999);
    set(4, "dw = '%'");
    resource(4, "R", 1);
    pricepercentitems(s);
    // With a base the sum is divided by 100 once, not twice as without one.
    EXPECT_DOUBLE_EQ(price(4, "R"), 20);  // 2000 / 100
}

TEST_F(Derived, FormulaItemsUseTheSheetOneBillTotals) {
    row(1, "清单", 2, 0, 0, 1);
    row(2, "清单", 2, 0, 0, 1);
    set(1, "hj = 100000");
    set(2, "hj = 50000");
    row(10, "分部", 0, 0, 0, 1, 10);
    row(11, "费用", 3, 1, 10, 5, 10);
    set(11, "jsgs = '{zjf*0.02}'");
    row(12, "子目", 3, 1, 10, 1, 10);
    set(12, "hj = 7");
    set(10, "hj = 1");
    // Starting on sheet 1 makes the change to sheet 10 visible; callers that need their old sheet
    // must restore it themselves.
    s.cursheet = 1;
    EXPECT_EQ(priceformulaitems(s, 11), QString());
    EXPECT_EQ(s.cursheet, 10);
    // zjf is the sum of both bills of sheet 1, 150000, and 2 percent of it is 3000. The quantity
    // of 5 becomes 1, so unit price and total are equal.
    EXPECT_DOUBLE_EQ(num(11, "dj"), 3000);
    EXPECT_DOUBLE_EQ(num(11, "hj"), 3000);
    EXPECT_DOUBLE_EQ(num(11, "gcl"), 1);
    EXPECT_DOUBLE_EQ(num(10, "hj"), 1);  // priced by id: no roll-up
    priceformulaitems(s);
    // Without an id the sheet is rolled up as well: 3000 from the formula item plus the 7 stored
    // on item 12.
    EXPECT_DOUBLE_EQ(num(10, "hj"), 3007);
}

TEST_F(Derived, SheetNineteenRollupPricesFormulaItemsAndEndsOnSheetTen) {
    row(1, "清单", 2, 0, 0, 1);
    set(1, "hj = 1000");
    row(10, "分部", 0, 0, 0, 1, 10);
    row(11, "费用", 3, 1, 10, 1, 10);
    set(11, "jsgs = '{zjf*0.1}'");
    row(40, "分部", 0, 0, 0, 1, 19);
    row(41, "子目", 3, 1, 40, 1, 19);
    set(41, "hj = 5");
    s.cursheet = 19;
    // The sheet comes from s.cursheet, not from the argument 1. Heading 40 takes the 5 of its
    // item, then sheet 10 is priced from the bill of sheet 1: 1000 x 0.1 = 100, carried up to
    // heading 10.
    rollupsheet(s, 1);
    EXPECT_EQ(s.cursheet, 10);
    EXPECT_DOUBLE_EQ(num(40, "hj"), 5);
    EXPECT_DOUBLE_EQ(num(10, "hj"), 100);
}
