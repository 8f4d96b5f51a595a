// The pricing rules of one row, run on values alone: the steps before the
// resources, the resource sums and special resources, the fee columns and
// their targets, and what a bad or empty column yields.
#include "calc/row_pricing.h"

#include "pricing_support.h"
#include "support/test_support.h"

using namespace gj::calc;
using pricingtest::field;
using pricingtest::makeRow;
using pricingtest::prow;
using pricingtest::res;

namespace {

// Compiled from no rows, so no fee column runs and the total falls back to quantity times price.
// The static is built once and handed out by reference.
const FeePrograms& noPrograms() {
    static const FeePrograms p = FeePrograms::compile({});
    return p;
}
const DivisionRates kNoRates{};

// Mode 1 on sheet 1 is the plain case; what a test does not set keeps the default of
// PricingSettings.
PricingSettings settings(int mode = 1, int sheet = 1) {
    PricingSettings s;
    s.mode = mode;
    s.sheet = sheet;
    return s;
}

// Both helpers go through field(), because the changed flags of a result are indexed by the same
// field numbers as the values of a row.
double v(const PricingRow& r, const char* name) { return r.value(field(name)); }
bool changed(const PricingResult& res, const char* name) { return res.changed[size_t(field(name))] != 0; }

}  // namespace

// ---- before the resources --------------------------------------------------

TEST(RowPricing, AChildlessBillKeepsItsPriceInMode1AndIsClearedInMode5) {
    // The same row runs in both modes, built anew each time because pricing writes into it.
    for (int mode : {1, 5}) {
        PricingRow r = makeRow("清单", {{"delb", 2},
                                        {"gcl", 3},
                                        {"dj", 120},
                                        {"hj", 1},
                                        {"rgf", 5},
                                        {"lrf", 2},
                                        {"f1", 9},
                                        {"zjid", 0}});
        const PricingResult out = priceRowValues(r, noPrograms(), kNoRates, settings(mode));
        EXPECT_EQ(out.step, PricingStep::Priced);
        // The row starts with zjid 0, so the 1 shows that pricing marks it in either mode.
        EXPECT_EQ(v(r, "zjid"), 1);
        if (mode == 1) {
            EXPECT_EQ(v(r, "dj"), 120);
            // 3 x 120 replaces the old total of 1.
            EXPECT_EQ(v(r, "hj"), 360);
            EXPECT_EQ(v(r, "rgf"), 5);
        } else {
            // Clearing dj takes the total with it: 3 x 0 = 0.
            EXPECT_EQ(v(r, "dj"), 0);
            EXPECT_EQ(v(r, "hj"), 0);
            EXPECT_EQ(v(r, "rgf"), 0);
            EXPECT_EQ(v(r, "lrf"), 0);
            EXPECT_EQ(v(r, "f1"), 9);  // no program: no fee columns to clear
        }
    }
}

TEST(RowPricing, AChildlessHeadingClearsItsCostsAndItsFeeColumns) {
    // The row below names no fee file, which on sheet 1 means file 1, the one compiled here. Its
    // two columns bound what is cleared: f1 and f2, but not f3.
    const FeePrograms p = FeePrograms::compile({prow("1", "001", 1, "rgf"), prow("1", "002", 2, "F1*2")});
    PricingRow r = makeRow(
        "内容",
        {{"delb", 3}, {"gcl", 2}, {"dj", 0}, {"jctz", 4}, {"f1", 7}, {"f2", 8}, {"f3", 9}, {"qyglf", 1}});
    priceRowValues(r, p, kNoRates, settings());
    EXPECT_EQ(v(r, "jctz"), 0);
    EXPECT_EQ(v(r, "qyglf"), 0);
    EXPECT_EQ(v(r, "f3"), 9);  // beyond the program's two columns
    EXPECT_EQ(v(r, "f2"), 0);
}

TEST(RowPricing, AHeadingIsPricedOnlyInMode5) {
    // One row serves both calls. The first must leave it as it was, or the second would not start
    // from hj 50.
    PricingRow r = makeRow("分部", {{"delb", 0}, {"gcl", 1}, {"dj", 0}, {"hj", 50}});
    const PricingResult skipped = priceRowValues(r, noPrograms(), kNoRates, settings(1));
    EXPECT_EQ(skipped.step, PricingStep::NotPriced);
    // A skipped row reports no changed field, so a caller that goes by the flags has nothing to
    // store.
    EXPECT_EQ(std::count(skipped.changed.begin(), skipped.changed.end(), 1), 0);
    EXPECT_EQ(v(r, "hj"), 50);
    const PricingResult priced = priceRowValues(r, noPrograms(), kNoRates, settings(5));
    EXPECT_EQ(priced.step, PricingStep::Priced);
    // 1 x 0: the total is worked out again from the empty price.
    EXPECT_EQ(v(r, "hj"), 0);
    EXPECT_EQ(v(r, "zjid"), 1);
}

// The shortcut needs three things together: unitpricemode, sheet 10 and a kind other than 设备. It
// sets hj and returns before the resources are read.
TEST(RowPricing, UnitPriceModeOnSheet10TakesOnlyTheTotalExceptForEquipment) {
    PricingSettings s = settings(1, 10);
    s.unitpricemode = true;
    PricingRow material = makeRow("材料", {{"delb", 3}, {"gcl", 4}, {"dj", 2.5}, {"zjid", 0}, {"rgf", 3}});
    material.resources = {res("c1", 1, 9, 9, 1)};
    const PricingResult out = priceRowValues(material, noPrograms(), kNoRates, s);
    EXPECT_EQ(out.step, PricingStep::UnitPriceShortcut);
    // 4 x 2.5. The labour resource of 9 would have replaced the rgf of 3 had the resource sums
    // run.
    EXPECT_EQ(v(material, "hj"), 10);
    EXPECT_EQ(v(material, "zjid"), 0);
    EXPECT_EQ(v(material, "rgf"), 3);
    EXPECT_EQ(std::count(out.changed.begin(), out.changed.end(), 1), 1);
    EXPECT_TRUE(changed(out, "hj"));

    PricingRow equipment = makeRow("设备", {{"delb", 3}, {"gcl", 4}, {"dj", 2.5}, {"zjid", 0}});
    equipment.resources = {res("s1", 6, 100, 120, 1)};
    EXPECT_EQ(priceRowValues(equipment, noPrograms(), kNoRates, s).step, PricingStep::Priced);
    EXPECT_EQ(v(equipment, "zjid"), 1);
    // The equipment sum takes the second price of the resource, 120 x 1, not the 100.
    EXPECT_EQ(v(equipment, "sbf"), 120);

    // On sheet 1 the mode changes nothing.
    s.sheet = 1;
    PricingRow onSheet1 = makeRow("材料", {{"delb", 3}, {"gcl", 4}, {"dj", 2.5}});
    EXPECT_EQ(priceRowValues(onSheet1, noPrograms(), kNoRates, s).step, PricingStep::Priced);
}

// ---- resources --------------------------------------------------------------

TEST(RowPricing, ClassSumsAreRoundedToThePriceFormatPerClass) {
    // decimals is the price format, and -1 stands for no rounding: 10.004 stays 10.004. clf joins
    // classes 2 and 4, so it is 5.5 + 2 = 7.5, which becomes 8 at no decimals.
    struct Case {
        int decimals;
        double rgf, clf;
    };
    for (const Case& c :
         {Case{2, 10.00, 7.50}, Case{0, 10, 8}, Case{3, 10.004, 7.5}, Case{-1, 10.004, 7.5}}) {
        PricingRow r = makeRow("子目", {{"delb", 3}, {"gcl", 2}});
        r.resources = {res("r1", 1, 10.004, 11, 1), res("m1", 2, 5.5, 6, 1), res("p1", 4, 2, 2, 1),
                       res("j1", 3, 1.005, 1.5, 1), res("g1", 8, 0.125, 0, 1)};
        PricingSettings s = settings();
        s.pricedecimals = c.decimals;
        priceRowValues(r, noPrograms(), kNoRates, s);
        EXPECT_DOUBLE_EQ(v(r, "rgf"), c.rgf) << c.decimals;
        EXPECT_DOUBLE_EQ(v(r, "clf"), c.clf) << c.decimals;
        if (c.decimals == 2) {
            // 1.005 has no exact binary form and is held slightly below the tie, so rounding the
            // raw double would give 1.00. The price format has to treat it as the decimal number
            // it was written as.
            EXPECT_DOUBLE_EQ(v(r, "jxf"), 1.01);  // a tie goes away from zero
            EXPECT_DOUBLE_EQ(v(r, "glf"), 0.13);
            EXPECT_DOUBLE_EQ(v(r, "scrgf"), 11);
            EXPECT_DOUBLE_EQ(v(r, "scclf"), 8);
            EXPECT_DOUBLE_EQ(v(r, "scjxf"), 1.5);
            EXPECT_EQ(v(r, "hj"), 0);  // no program: gcl x dj, and dj was 0
        }
    }
}

// A percentage resource comes in without a price. Its price is one hundredth of its base, worked
// out once at quota price and once at market price, and its quantity then acts as the percentage.
// This has to happen before the class sums, which include the result.
TEST(RowPricing, PercentageResourcesTakeTheirShareOfTheirOwnBase) {
    PricingRow r = makeRow("子目", {{"delb", 3}, {"gcl", 1}});
    r.resources = {
        res("r1", 1, 100, 110, 1),
        res("m1", 2, 50, 60, 1),
        res("j1", 3, 30, 30, 1),
        res("p1", 4, 20, 20, 1),
        res("rgtz", 1, 1000, 1000, 1),  // adjustments are no base of 其他费用
        res("cltz", 2, 500, 500, 1),
        res("jxtz", 3, 300, 300, 1),
        res("QTF", 2, 0, 0, 2, "%", "其他费用"),
        res("QTCL", 2, 0, 0, 1, "%", "其他材料"),
        res("QTJ", 3, 0, 0, 10, "%", "其他船机"),
        res("j2", 3, 5, 5, 1, "%"),  // a machine in percent counts for 其他船机
    };
    const PricingResult out = priceRowValues(r, noPrograms(), kNoRates, settings());
    // Three prices for four percent rows: j2 has no special name and keeps its own price. The
    // entries follow the order of the resources, which the indexes below rely on.
    ASSERT_EQ(out.resourcePrices.size(), 3u);
    // 其他费用: classes 1-4 without adjustments and percent rows: 100+50+30+20.
    EXPECT_EQ(out.resourcePrices[0].cjid, QStringLiteral("QTF"));
    // One hundredth of 200. With the quantity of 2 the row adds 4, which is 2 percent of the base.
    EXPECT_DOUBLE_EQ(out.resourcePrices[0].dedj, 2.0);
    // The same base at market prices: 110 + 60 + 30 + 20 = 220.
    EXPECT_DOUBLE_EQ(out.resourcePrices[0].scdj, 2.2);
    // 其他材料: material without cltz and percent rows, plus mix: 50+20.
    EXPECT_DOUBLE_EQ(out.resourcePrices[1].dedj, 0.7);
    // Market prices again: 60 + 20 = 80.
    EXPECT_DOUBLE_EQ(out.resourcePrices[1].scdj, 0.8);
    // 其他船机: machines without jxtz, percent rows included: 30+5.
    EXPECT_DOUBLE_EQ(out.resourcePrices[2].dedj, 0.35);
    // The new prices are in the sums: material = 50+500+2x2+0.7 + mix 20.
    EXPECT_DOUBLE_EQ(v(r, "clf"), 574.7);
    // The 3.5 is the new price of 0.35 times the quantity of 10.
    EXPECT_DOUBLE_EQ(v(r, "jxf"), 30 + 300 + 3.5 + 5);
    // The new price is also written into the row's own resource, here QTF at index 7, and not just
    // reported in the result.
    EXPECT_DOUBLE_EQ(r.resources[7].dedj, 2.0);
}

// The base is 100 + 150 + 50 = 300, so the price is 3 and the quantity of 2 makes it 6. The
// material sum is then 150 + 6 = 156.
TEST(RowPricing, TheEdgeCaseOf300GivesAnAmountOf6) {
    PricingRow r = makeRow("子目", {{"delb", 3}, {"gcl", 1}});
    r.resources = {res("r1", 1, 100, 100, 1), res("m1", 2, 150, 150, 1), res("j1", 3, 50, 50, 1),
                   res("QT", 2, 0, 0, 2, "%", "其他费用")};
    const PricingResult out = priceRowValues(r, noPrograms(), kNoRates, settings());
    ASSERT_EQ(out.resourcePrices.size(), 1u);
    EXPECT_DOUBLE_EQ(out.resourcePrices[0].dedj, 3);
    EXPECT_DOUBLE_EQ(v(r, "clf"), 156);
}

TEST(RowPricing, MainMaterialOwnerSuppliedProvisionalAndEquipmentSums) {
    // No sh is given, so pricing stores 1, the factor that leaves the sums as they are. The notes
    // pick the rows: 甲供材 feeds jgc and dejgc, 暂定材料 feeds zgj.
    PricingRow r = makeRow("主材", {{"delb", 4}, {"gcl", 5}, {"zl", 2}});
    r.resources = {
        res("z1", 5, 40, 50, 1),
        res("z2", 5, 8, 10, 1, "t", {}, "甲供材"),
        res("m1", 2, 3, 4, 1, "kg", {}, "甲供材"),
        res("m2", 2, 6, 7, 1, "kg", {}, "暂定材料"),
        res("j9", 3, 1, 2, 1, "台班", {}, "暂定材料"),
    };
    priceRowValues(r, noPrograms(), kNoRates, settings());
    EXPECT_EQ(v(r, "sh"), 1);
    // Class 5 at market price, 50 + 10; zcdj and dezcf take the quota prices, 40 + 8.
    EXPECT_DOUBLE_EQ(v(r, "zc"), 60);
    EXPECT_DOUBLE_EQ(v(r, "zcdj"), 48);
    EXPECT_DOUBLE_EQ(v(r, "zcf"), 60);
    EXPECT_DOUBLE_EQ(v(r, "zcfhj"), 60);
    EXPECT_DOUBLE_EQ(v(r, "dezcf"), 48);
    EXPECT_DOUBLE_EQ(v(r, "jgc"), 14);    // 10 + 4
    EXPECT_DOUBLE_EQ(v(r, "dejgc"), 11);  // 8 + 3
    EXPECT_DOUBLE_EQ(v(r, "zgj"), 7);     // the first class group of the provisional rows
    EXPECT_DOUBLE_EQ(v(r, "zlhj"), 10);   // S x gcl x zl

    // A loss factor scales the main material and the owner-supplied sums.
    PricingRow lossy = makeRow("主材", {{"delb", 4}, {"gcl", 1}, {"sh", 1.02}});
    lossy.resources = {res("z1", 5, 100, 100, 1, "t", {}, "甲供材")};
    priceRowValues(lossy, noPrograms(), kNoRates, settings());
    EXPECT_DOUBLE_EQ(v(lossy, "zcf"), 102);
    EXPECT_DOUBLE_EQ(v(lossy, "jgc"), 102);
    // A factor that is given stays; 1 is filled in for an empty one.
    EXPECT_EQ(v(lossy, "sh"), 1.02);

    // The owner-supplied total adds the class sums, each at the price
    // format, a half away from zero: 0.125 twice is 0.13 + 0.13.
    PricingRow ties = makeRow("主材", {{"delb", 4}, {"gcl", 1}});
    ties.resources = {res("z1", 5, 0.125, 0.125, 1, "t", {}, "甲供材"), res("m1", 2, 0.125, 0.125, 1, "kg", {}, "甲供材")};
    priceRowValues(ties, noPrograms(), kNoRates, settings());
    EXPECT_DOUBLE_EQ(v(ties, "jgc"), 0.26);
    EXPECT_DOUBLE_EQ(v(ties, "dejgc"), 0.26);

    // Kinds outside the lists take none of these sums.
    PricingRow labour = makeRow("人工", {{"delb", 5}, {"gcl", 1}});
    labour.resources = {res("r1", 1, 10, 10, 1, "工日", {}, "甲供材")};
    priceRowValues(labour, noPrograms(), kNoRates, settings());
    EXPECT_EQ(v(labour, "jgc"), 0);
    EXPECT_EQ(v(labour, "zgj"), 0);
}

TEST(RowPricing, LabourDaysAddDaysAndHoursAlike) {
    PricingRow r = makeRow("子目", {{"delb", 3}, {"gcl", 10}});
    // r2 counts 2 x 0.5 = 1, its hours not converted to days. r3 is labour too, but its unit 元
    // keeps its 7 out of the sum.
    r.resources = {res("r1", 1, 80, 90, 0.333, "工日"), res("r2", 1, 10, 10, 2, "工时", {}, {}, 0.5),
                   res("r3", 1, 1, 1, 7, "元")};
    priceRowValues(r, noPrograms(), kNoRates, settings());
    EXPECT_DOUBLE_EQ(v(r, "grs"), 13.3);  // (0.333 + 1) rounded to 1.33, times 10
}

TEST(RowPricing, EquipmentRowsTakeTheFreightRateOfTheirFeeFile) {
    // The second column has the rate 4 and the target sbyf, and that rate is what ends up in sbfl.
    // The columns give F1 = 1000, F2 = 4 percent of it = 40 and F3 = 1040, which goes back into
    // sbf.
    const FeePrograms p =
        FeePrograms::compile({prow("30", "001", 1, "sbf"), prow("30", "002", 2, "F1", "4", "sbyf"),
                              prow("30", "003", 3, "F1+F2", "", "sbf")});
    PricingRow r = makeRow("设备", {{"delb", 3}, {"gcl", 2}}, "30");
    r.resources = {res("s1", 6, 900, 1000, 1)};
    priceRowValues(r, p, kNoRates, settings());
    EXPECT_EQ(v(r, "sbfl"), 4);
    EXPECT_DOUBLE_EQ(v(r, "f2"), 40);
    EXPECT_DOUBLE_EQ(v(r, "sbf"), 1040);
    // The unit price keeps the resource sum; the third column's write to sbf does not reach it.
    EXPECT_DOUBLE_EQ(v(r, "sbdj"), 1000);
}

TEST(RowPricing, EstimateAndEmptyKinds) {
    // An estimate row without resources keeps its costs; without a program its total too.
    PricingRow est =
        makeRow("估价", {{"delb", 3}, {"gcl", 2}, {"dj", 10}, {"hj", 99}, {"rgf", 4}, {"clf", 3}});
    priceRowValues(est, noPrograms(), kNoRates, settings());
    EXPECT_EQ(v(est, "rgf"), 4);
    EXPECT_EQ(v(est, "clf"), 3);
    // Not 2 x 10 = 20: the fallback of quantity times price is left out for this kind.
    EXPECT_EQ(v(est, "hj"), 99);

    // A row of empty kind is priced like a quota item.
    PricingRow blank = makeRow("", {{"delb", 3}, {"gcl", 2}});
    blank.resources = {res("r1", 1, 10, 12, 1)};
    priceRowValues(blank, noPrograms(), kNoRates, settings());
    EXPECT_EQ(v(blank, "rgf"), 10);
    EXPECT_EQ(v(blank, "scrgf"), 12);

    // Any other kind without resources goes on with sums of 0.
    PricingRow item = makeRow("子目", {{"delb", 3}, {"gcl", 2}, {"rgf", 4}});
    priceRowValues(item, noPrograms(), kNoRates, settings());
    // The old 4 is overwritten by the empty sum, where the estimate row above kept its own.
    EXPECT_EQ(v(item, "rgf"), 0);
}

// ---- the fee program ---------------------------------------------------------

namespace {

// A one-file program on sheet 1 from (layer, row, gs, fl1, dh).
FeePrograms program(std::initializer_list<gj::calc::FeeProgramRow> rows) {
    return FeePrograms::compile(rows);
}

}  // namespace

TEST(RowPricing, ColumnsRunInOrderAndLaterOnesSeeEarlierWrites) {
    // Each column reads what the ones before it stored, so their order decides the result: glf
    // must be written before column 3 uses it, and hj before column 4 divides it.
    const FeePrograms p = program({
        prow("1", "001", 1, "rgf*gcl"),
        prow("1", "002", 2, "F1", "20", "glf"),
        prow("1", "003", 3, "F1+F2+glf*gcl", "", "hj"),
        prow("1", "004", 4, "hj/gcl", "", "dj"),
    });
    PricingSettings s = settings();
    s.totaldecimals = 1;
    PricingRow r = makeRow("子目", {{"delb", 3}, {"gcl", 3}});
    r.resources = {res("r1", 1, 33.335, 33.335, 1)};
    priceRowValues(r, p, kNoRates, s);
    EXPECT_DOUBLE_EQ(v(r, "rgf"), 33.34);
    EXPECT_DOUBLE_EQ(v(r, "f1"), 100.02);
    // fl1 is a percentage: 20 percent of 100.02.
    EXPECT_DOUBLE_EQ(v(r, "f2"), 20.004);
    EXPECT_DOUBLE_EQ(v(r, "glf"), 6.67);  // 20.004 / 3 at the price format
    // 100.02 + 20.004 + 6.67 x 3. It uses the rounded glf; the unrounded 6.668 would give 140.028.
    EXPECT_DOUBLE_EQ(v(r, "f3"), 140.034);
    EXPECT_DOUBLE_EQ(v(r, "hj"), 140.0);  // total format, one decimal
    // Divides the stored total, 140.0 / 3. The unrounded 140.034 would give 46.678 and a dj of
    // 46.68.
    EXPECT_DOUBLE_EQ(v(r, "f4"), 46.66667);
    EXPECT_DOUBLE_EQ(v(r, "dj"), 46.67);
}

TEST(RowPricing, ColumnValuesAreRoundedToFiveDecimalsHalfToEven) {
    struct Case {
        const char* gs;
        double f1;
    };
    // The two ties part the rules: 0.000125 goes down to the even 2 and 0.000135 up to the even 4.
    // Prices and totals differ here, as their ties go away from zero.
    for (const Case& c : {Case{"0.000125", 0.00012}, Case{"0.000135", 0.00014}, Case{"1/3", 0.33333},
                          Case{"-0.000125", -0.00012}}) {
        PricingRow r = makeRow("清单", {{"delb", 2}, {"gcl", 1}, {"dj", 1}});
        priceRowValues(r, program({prow("1", "001", 1, QString::fromLatin1(c.gs))}), kNoRates, settings());
        EXPECT_DOUBLE_EQ(v(r, "f1"), c.f1) << c.gs;
    }
}

// The management fee and profit targets, glf and lr, hold an amount per unit, so the column's
// value is divided by gcl first: 500 / 4 = 125, and 0.1 / 8 = 0.0125 becomes 0.01. With gcl 0 the
// value goes in undivided. hj and dj are rounded but not divided, and zjgcf takes the value as it
// is.
TEST(RowPricing, TargetsTakeTheirFormats) {
    struct Case {
        const char* target;
        double gcl;
        double value;     // the column's value
        double expected;  // in the target
    };
    const Case cases[] = {
        {"glf", 4, 500, 125},           {"glf", 0, 500, 500},   {"lr", 3, 10, 3.33},
        {"lr", 8, 0.1, 0.01},           {"hj", 1, 2.345, 2.35}, {"dj", 1, -2.345, -2.35},
        {"zjgcf", 2, 1.23456, 1.23456},
    };
    for (const Case& c : cases) {
        const FeePrograms p = program(
            {prow("1", "001", 1, QString::number(c.value, 'g', 10), "", QString::fromLatin1(c.target))});
        PricingRow r = makeRow("子目", {{"delb", 3}, {"gcl", c.gcl}});
        priceRowValues(r, p, kNoRates, settings());
        // The column itself keeps the undivided value; division and format belong to the target.
        EXPECT_DOUBLE_EQ(v(r, "f1"), c.value) << c.target << " " << c.gcl;
        EXPECT_DOUBLE_EQ(v(r, c.target), c.expected) << c.target << " " << c.gcl;
    }
}

TEST(RowPricing, AnEstimateRowNeverTakesAManagementFeeOrProvisionalTarget) {
    // Both columns still run for an estimate row and keep their values 8 and 9; just the writes to
    // glf and zgj are left out. The third column can therefore add them up to 17.
    const FeePrograms p = program({prow("1", "001", 1, "8", "", "glf"), prow("1", "002", 2, "9", "", "zgj"),
                                   prow("1", "003", 3, "F1+F2", "", "hj")});
    PricingRow est = makeRow("估价", {{"delb", 3}, {"gcl", 1}, {"glf", 1}, {"zgj", 2}, {"rgf", 5}});
    priceRowValues(est, p, kNoRates, settings());
    EXPECT_EQ(v(est, "glf"), 1);
    EXPECT_EQ(v(est, "zgj"), 2);
    EXPECT_EQ(v(est, "f1"), 8);
    EXPECT_EQ(v(est, "hj"), 17);
    EXPECT_EQ(v(est, "rgf"), 5);
}

// A name in brackets is the marked sum or a resource code. check1 switches gjf and check2 switches
// spt, with -1 as ticked; an unticked one counts as 0.
TEST(RowPricing, MarkedSumsFeedGjfAndSpt) {
    const FeePrograms p = program({prow("1", "001", 1, "[gjf]*0.1"), prow("1", "002", 2, "[spt]*2"),
                                   prow("1", "003", 3, "[M1]+[m1]*0+[none]")});
    for (int ticked : {0, -1}) {
        PricingRow r = makeRow("子目", {{"delb", 3}, {"gcl", 1}, {"check1", double(ticked)}, {"check2", -1}});
        // m1 comes to 30 x 2 x 0.5 = 30. The codes m1 and M1 differ in case alone, and [M1] finds
        // the earlier m1 with its quota price of 3, not 99. The unknown [none] adds 0.
        r.resources = {res("R1", 1, 10, 20, 1), res("m1", 2, 3, 30, 2, "kg", {}, {}, 0.5),
                       res("M1", 2, 99, 99, 1)};
        priceRowValues(r, p, kNoRates, settings());
        // The marked sum is scrgf + scclf + scjxf = 20 + (30 + 99) + 0.
        EXPECT_DOUBLE_EQ(v(r, "f1"), ticked ? 14.9 : 0.0);
        EXPECT_DOUBLE_EQ(v(r, "f2"), 298);
        EXPECT_DOUBLE_EQ(v(r, "f3"), 3);  // the first resource of the code, at quota price
    }
}

TEST(RowPricing, OwnerSuppliedMaterialComesOffTheUnitPriceWithOption23) {
    // The first column still sees all main material, 70 + 18 = 88. The deduction belongs to the
    // column that targets dj, so hj is the same with and without the option.
    const FeePrograms p = program({prow("1", "001", 1, "(rgf+scclf+zcf)*gcl", "", "hj"),
                                   prow("1", "002", 2, "hj/gcl", "", "dj"), prow("1", "003", 3, "zcf")});
    for (bool option : {false, true}) {
        PricingRow r = makeRow("子目", {{"delb", 3}, {"gcl", 2}});
        r.resources = {res("r1", 1, 50, 50, 1), res("m1", 2, 10, 12, 1, "kg", {}, "甲供材"),
                       res("z1", 5, 60, 70, 1), res("z2", 5, 15, 18, 1, "t", {}, "甲供材")};
        PricingSettings s = settings();
        s.option23 = option;
        priceRowValues(r, p, kNoRates, s);
        // hj = (50 + 12 + 88) x 2 = 300; dj = 150, less 30 of owner-supplied material.
        EXPECT_DOUBLE_EQ(v(r, "hj"), 300);
        EXPECT_DOUBLE_EQ(v(r, "dj"), option ? 120 : 150);
        // The deduction of 12 + 18 is in the column's own value too, so f2 and dj agree.
        EXPECT_DOUBLE_EQ(v(r, "f2"), option ? 120 : 150);
        // From the dj column on, zcf is the main material without the owner's.
        EXPECT_DOUBLE_EQ(v(r, "zcf"), 70);
        // The quota price side drops z2 as well: 75 - 15. Neither sum depends on the option.
        EXPECT_DOUBLE_EQ(v(r, "dezcf"), 60);
        EXPECT_DOUBLE_EQ(v(r, "f3"), 70);
    }
}

// The column's value is 2 + 3 x 10 = 32, and the rate applies to all of it: 50 percent is 16.
// Tacked onto the end of the formula, the rate would reach just the last term and give 2 + 15 =
// 17.
TEST(RowPricing, TheAdjustmentColumnRatesTheWholeExpression) {
    const FeePrograms p = program(
        {prow("1", "001", 1, "2"), prow("1", "002", 2, "3"), prow("1", "003", 3, "F1+F2*10", "", "jctz")});
    DivisionRates rates{};
    // The first index is the division from zj, the second follows the sheet: 0 for sheet 1, 1 for
    // sheet 10. An empty zj reads division 1, so 5 percent of 32 is 1.6.
    rates[1][0] = 5;
    rates[4][0] = 50;
    rates[4][1] = 7;
    struct Case {
        const char* zj;
        int sheet;
        double jctz;
    };
    // Spaces around the number are ignored, but text, a fraction or a division out of range yields
    // 0 and not the rate of division 1.
    for (const Case& c : {Case{"", 1, 1.6}, Case{"4", 1, 16}, Case{"4", 10, 2.24}, Case{"4", 19, 0},
                          Case{"x", 1, 0}, Case{"60", 1, 0}, Case{"4.5", 1, 0}, Case{" 4 ", 1, 16}}) {
        PricingRow r =
            makeRow("子目", {{"delb", 3}, {"gcl", 1}}, c.sheet == 1 ? QString() : QStringLiteral("1"));
        r.zj = QString::fromLatin1(c.zj);
        priceRowValues(r, p, rates, settings(1, c.sheet));
        EXPECT_DOUBLE_EQ(v(r, "jctz"), c.jctz) << c.zj << " sheet " << c.sheet;
    }
}

// File 0 keeps the formulas of the sheet's own file but takes their rates as 0. On sheet 1 that
// leaves 20 + 0 = 20 where file 1 gives 20 + 4 = 24; on sheet 10 it is 0 percent of 100. An empty
// fy means the sheet's own file, and a named file such as 1 is used on sheet 10 too.
TEST(RowPricing, FeeFileZeroUsesTheZeroRateCopyOfItsSheet) {
    const FeePrograms p = program({prow("1", "001", 1, "rgf*gcl"), prow("1", "002", 2, "F1", "20", "glf"),
                                   prow("1", "003", 3, "F1+F2", "", "hj"), prow("10", "001", 1, "100"),
                                   prow("10", "002", 2, "F1", "30", "hj")});
    struct Case {
        const char* fy;
        int sheet;
        double hj;
    };
    for (const Case& c : {Case{"0", 1, 20}, Case{"", 1, 24}, Case{"1", 10, 24}, Case{"0", 10, 0},
                          Case{"10", 10, 30}, Case{"0", 19, 0}, Case{"", 10, 30}}) {
        PricingRow r = makeRow("子目", {{"delb", 3}, {"gcl", 2}}, QString::fromLatin1(c.fy));
        r.resources = {res("r1", 1, 10, 10, 1)};
        priceRowValues(r, p, kNoRates, settings(1, c.sheet));
        EXPECT_DOUBLE_EQ(v(r, "hj"), c.hj) << "fy " << c.fy << " sheet " << c.sheet;
    }
}

TEST(RowPricing, EmptyRefusedAndFailedColumnsStoreZeroAndNeverAnEarlierValue) {
    const FeePrograms p = program({
        prow("1", "001", 1, "77", "", "hj"),
        prow("1", "002", 2, "lr*2", "", "hj"),     // lr is empty
        prow("1", "003", 3, "rgf/gcl", "", "dj"),  // gcl 0
        prow("1", "004", 4, "nosuchfield"),
        prow("1", "005", 5, "F1+", "", "zjf"),
        prow("1", "006", 6, "F1+lrf"),
    });
    // The old values in f4, f5 and zjf are there to be overwritten: a column that kept them would
    // look like a real result.
    PricingRow r = makeRow("子目", {{"delb", 3}, {"gcl", 0}, {"f4", 5}, {"f5", 6}, {"zjf", 9}, {"lrf", 1}});
    priceRowValues(r, p, kNoRates, settings());
    EXPECT_EQ(v(r, "f1"), 77);
    EXPECT_EQ(v(r, "f2"), 0);
    // Column 1 had stored 77 here; the empty column 2 replaces it with 0 instead of leaving it.
    EXPECT_EQ(v(r, "hj"), 0);
    EXPECT_EQ(v(r, "f3"), 0);
    EXPECT_EQ(v(r, "dj"), 0);
    EXPECT_EQ(v(r, "f4"), 0);
    EXPECT_EQ(v(r, "f5"), 0);
    // A formula that cannot be read clears its target as well as its column.
    EXPECT_EQ(v(r, "zjf"), 0);
    // 77 + 1: the failures in between do not stop the later columns.
    EXPECT_EQ(v(r, "f6"), 78);
}

TEST(RowPricing, WithoutAProgramTheTotalIsQuantityTimesPriceUnrounded) {
    PricingRow r = makeRow("清单", {{"delb", 2}, {"gcl", 3.333}, {"dj", 1.111}});
    // Marks the bill as a parent, so the rules for childless bills stay out of this case.
    r.hasChildren = true;
    priceRowValues(r, noPrograms(), kNoRates, settings());
    // The full product 3.702963 is kept; the total format applies when a fee column writes hj, not
    // to this fallback.
    EXPECT_DOUBLE_EQ(v(r, "hj"), 3.333 * 1.111);
    EXPECT_EQ(v(r, "zjid"), 1);
}
