// Picking one of several market prices for the resource summary's current
// row, and what storing a market price changes.
#include "prices/price_services.h"
#include "rows_fixture.h"
#include "sheet/market_price_pick.h"

using namespace gj;

namespace {

// Builds a small price list and a four-row summary grid on top of the shared fixture, then picks
// prices for the grid's current row. A pick has to reach the grid cell, both price tables and the
// mix that contains the resource, while refused input must leave the starting price of 100 in
// place.
class MarketPricePick : public test::RowsFixture {
protected:
    void SetUp() override {
        RowsFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the statements below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        // The price list: labour 00001 and a mix M1 of two units of it
        // plus an adjustment of 1.
        d().execute(QStringLiteral("DELETE FROM cjb WHERE cjid IN ('00001', 'M1')"));
        d().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, dedj, scdj, cjlb) VALUES ('00001', '综合工日', 100, 100, 1)"));
        d().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, dedj, scdj, cjlb) VALUES ('M1', '砂浆', 201, 201, 4)"));
        // The phbtz row adds its quantity as a plain amount: 2 * 100 + 1 = 201, the price M1
        // starts with.
        d().execute(QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) VALUES ('M1', '00001', 2), ('M1', 'phbtz', 1)"));
        d().execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dedj, scdj, shl, xs, cjlb) "
                                   "VALUES (?, 1, 'M1', '砂浆', 201, 201, 0.1, 1, 4)"),
                    {kQ3});
        // With every row set to 1 beforehand, a later count of zeros finds only the rows the pick
        // has reset.
        d().execute(QStringLiteral("UPDATE tjb SET zjid = 1"));
        // The summary shows the labour in its second data row.
        grid::GridData& sum = g(12);
        sum.setColCount(9);
        sum.setRowCount(4);
        sum.setFixedRows(2);
        // Row 1 is the second fixed row and names the field of column 7; data starts at row 2.
        sum.setText(1, 7, QStringLiteral("scdj"));
        sum.setText(2, 1, QStringLiteral("M1"));
        sum.setText(3, 1, QStringLiteral("00001"));
        sum.setText(3, 7, QStringLiteral("100"));
        sum.setCurrentCell(3, 1);
    }
    double price(const char* table, const char* code) {
        return d()
            .scalar(QStringLiteral("SELECT scdj FROM %1 WHERE cjid = ?").arg(QLatin1String(table)), {QLatin1String(code)})
            .toDouble();
    }
};

TEST_F(MarketPricePick, ANumberIsStoredAsTheMarketPriceOfTheCurrentResource) {
    const QString item = sheet::marketpriceitem(QStringLiteral("15.2"), QStringLiteral("广州信息价"));
    EXPECT_EQ(item, QStringLiteral("15.2      广州信息价"));
    ASSERT_TRUE(sheet::pickmarketprice(*s, item));
    EXPECT_EQ(g(12).text(3, 7), QStringLiteral("15.2"));
    EXPECT_TRUE(g(12).isBold(3, 7));
    EXPECT_EQ(price("cjb", "00001"), 15.2);
    EXPECT_EQ(price("hlb", "00001"), 15.2);
    // Every item using it, and the mix made of it, are priced again.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE zjid = 0")).toInt(), 4);
    EXPECT_NEAR(price("cjb", "M1"), 2 * 15.2 + 1, 1e-9);
    EXPECT_NEAR(price("hlb", "M1"), 2 * 15.2 + 1, 1e-9);
    EXPECT_TRUE(s->pricesdirty);
}

TEST_F(MarketPricePick, TextThatIsNoNumberStoresNothing) {
    // Leading digits are not enough: "12a" fails as a whole, and so does a number that comes after
    // text.
    for (const QString& item : {QStringLiteral("询价 15"), QString(), QStringLiteral("12a 备注")}) {
        SCOPED_TRACE(item.toStdString());
        EXPECT_FALSE(sheet::pickmarketprice(*s, item));
        EXPECT_EQ(g(12).text(3, 7), QStringLiteral("100"));
        EXPECT_EQ(price("cjb", "00001"), 100);
    }
    EXPECT_EQ(sheet::itemprice(QStringLiteral("8")), QStringLiteral("8"));
}

TEST_F(MarketPricePick, OnlyPriceFieldsAreWritten) {
    EXPECT_FALSE(prices::savescdj(*s, QStringLiteral("mc"), QStringLiteral("00001"), 1));
    // The field name has to match in full; one that merely begins with scdj is refused.
    EXPECT_FALSE(prices::savescdj(*s, QStringLiteral("scdj = 0; --"), QStringLiteral("00001"), 1));
    EXPECT_EQ(price("cjb", "00001"), 100);
}

}  // namespace
