// One price written everywhere: the price list, the items' resource rows
// and the summary, the composites one level up as the options of
// hand-entered prices allow, rounded by the "0.00" rule, and the summary
// grid's rows shown again in place.
#include "market_prices_fixture.h"
#include "prices/market_prices.h"

namespace gj::test {
namespace {

using Savescdj = MarketPriceUnit;

TEST_F(Savescdj, CementOfTwoMixesReachesEveryPlaceAndBothMixes) {
    const prices::SavedPrices saved = prices::savescdj(*s, QStringLiteral("scdj"), QStringLiteral("C1"), 320);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved.changed.size(), 3);
    EXPECT_EQ(saved.changed[0].code, QStringLiteral("C1"));
    EXPECT_EQ(saved.changed[1].code, QStringLiteral("M1"));
    EXPECT_DOUBLE_EQ(saved.changed[1].value, 163.5);  // 0.3×320 + 1.1×60 + 0.3×5
    EXPECT_EQ(saved.changed[2].code, QStringLiteral("M2"));
    EXPECT_DOUBLE_EQ(saved.changed[2].value, 159);
    for (const QString table : {"cjb", "rcj", "hlb"}) {
        EXPECT_DOUBLE_EQ(price(table, QStringLiteral("C1")), 320) << table.toStdString();
        EXPECT_DOUBLE_EQ(price(table, QStringLiteral("M1")), 163.5) << table.toStdString();
        EXPECT_DOUBLE_EQ(price(table, QStringLiteral("M2")), 159) << table.toStdString();
        // The quota price stays.
        EXPECT_DOUBLE_EQ(price(table, QStringLiteral("M1"), QStringLiteral("dedj")), 157.5);
    }
    // Items of the cement (also in unit 4) and of either mix, no others;
    // Q1 is made of M1 but only one level is followed.
    EXPECT_EQ(unpriced(), (QStringList{"1", "2", "7"}));
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("Q1")), 187.5);
    EXPECT_TRUE(s->pricesdirty);
}

TEST_F(Savescdj, OptionsOfHandEnteredPricesChooseTheComposites) {
    struct Case {
        int machinesbyhand;  // option 13
        int mixesbyhand;     // option 20
        double m1, j1;       // after water costs 6
        QStringList unpriced;
    };
    const Case cases[] = {
        {0, 0, 157.8, 260, {"1", "2", "3"}},
        {0, 1, 157.5, 260, {"3"}},
        {1, 0, 157.8, 250, {"1", "2"}},
        {1, 1, 157.5, 250, {}},
    };
    for (const Case& c : cases) {
        SetUp();
        s->optionflags[13] = c.machinesbyhand;
        s->optionflags[20] = c.mixesbyhand;
        SCOPED_TRACE(QStringLiteral("13=%1 20=%2").arg(c.machinesbyhand).arg(c.mixesbyhand).toStdString());
        ASSERT_TRUE(prices::savescdj(*s, QStringLiteral("scdj"), QStringLiteral("W1"), 6));
        EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("W1")), 6);
        for (const QString table : {"cjb", "rcj", "hlb"}) {
            EXPECT_DOUBLE_EQ(price(table, QStringLiteral("M1")), c.m1) << table.toStdString();
            EXPECT_DOUBLE_EQ(price(table, QStringLiteral("J1")), c.j1) << table.toStdString();
        }
        EXPECT_EQ(unpriced(), c.unpriced);
    }
}

TEST_F(Savescdj, ACompositeEndingInAHalfCentRoundsAwayFromZero) {
    // J1 = 10 × 5 + 2 × 100.0625 = 250.125: the "0.00" rule gives 250.13
    // (half to even would give 250.12).
    const prices::SavedPrices saved = prices::savescdj(*s, QStringLiteral("scdj"), QStringLiteral("R1"), 100.0625);
    ASSERT_EQ(saved.changed.size(), 2);
    EXPECT_DOUBLE_EQ(saved.changed[1].value, 250.13);
    EXPECT_DOUBLE_EQ(price(QStringLiteral("hlb"), QStringLiteral("J1")), 250.13);
    // The resource itself keeps the value as given.
    EXPECT_DOUBLE_EQ(price(QStringLiteral("hlb"), QStringLiteral("R1")), 100.0625);
}

TEST_F(Savescdj, SummaryRowsOfTheResourceAndItsCompositesShowTheNewValues) {
    grid::GridData& g = summary();
    const int c1 = rowof(QStringLiteral("C1")), m1 = rowof(QStringLiteral("M1")), j1 = rowof(QStringLiteral("J1"));
    ASSERT_GE(c1, 0);
    ASSERT_GE(m1, 0);
    ASSERT_TRUE(prices::savescdj(*s, QStringLiteral("scdj"), QStringLiteral("C1"), 320));
    EXPECT_EQ(g.text(c1, 7), QStringLiteral("320"));
    EXPECT_TRUE(g.isBold(c1, 7));
    // M1: quantity 10, market 163.5 against quota 157.5.
    EXPECT_EQ(g.text(m1, 7), QStringLiteral("163.5"));
    EXPECT_DOUBLE_EQ(g.text(m1, 10).toDouble(), 1635);
    EXPECT_DOUBLE_EQ(g.text(m1, 11).toDouble(), 6);
    EXPECT_DOUBLE_EQ(g.text(m1, 12).toDouble(), 60);
    EXPECT_TRUE(g.isBold(m1, 7));
    EXPECT_EQ(g.text(j1, 7), QStringLiteral("250"));
    EXPECT_FALSE(g.isBold(j1, 7));

    // A quota price goes into column 6, the composite's too.
    ASSERT_TRUE(prices::savescdj(*s, QStringLiteral("dedj"), QStringLiteral("C1"), 310));
    EXPECT_EQ(g.text(m1, 6), QStringLiteral("160.5"));
    EXPECT_EQ(g.text(m1, 7), QStringLiteral("163.5"));
    EXPECT_DOUBLE_EQ(g.text(m1, 11).toDouble(), 3);
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("M1"), QStringLiteral("dedj")), 160.5);
}

TEST_F(Savescdj, AnotherFieldOrNoCodeStoresNothing) {
    for (const auto& [field, code] : {std::pair{"mc", "C1"}, std::pair{"scdj = 0; --", "C1"}, std::pair{"scdj", ""}}) {
        const prices::SavedPrices saved = prices::savescdj(*s, QString::fromUtf8(field), QString::fromUtf8(code), 1);
        EXPECT_FALSE(saved);
        EXPECT_TRUE(saved.changed.isEmpty());
    }
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("C1")), 300);
    EXPECT_TRUE(unpriced().isEmpty());
    EXPECT_FALSE(s->pricesdirty);
}

}  // namespace
}  // namespace gj::test
