// A mix's composition edited in the mix grid and saved (savemixgrid): its
// proportions, its price through the price writer, the items using it.
#include "../../sheet/code_entry/code_entry_fixture.h"
#include "prices/price_services.h"
#include "prices/summary_prices.h"

namespace gj::test {
namespace {

class MixGrid : public CodeEntryFixture {
protected:
    // A2-1 with its mortar 402001 (M5.0: cement, sand, water) current in
    // the composition grid and its composition in the mix grid.
    void SetUp() override {
        CodeEntryFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(enter(3, QStringLiteral("A2-1")).outcome, sheet::CodeEntryOutcome::Filled);
        cursor(kItem);
        s->currowid = kItem;
        s->gridevents.showcomposition = true;
        prices::resourcesummary(*s, kItem, 2);
        grid::GridData& c = g(4);
        c.setCurrentCell(c.findRow(QStringLiteral("402001"), c.fixedRows(), 0), 0);
        prices::showcomposition(*s);
        ASSERT_EQ(mix().rowCount() - mix().fixedRows(), 3);
        // Another item uses the mortar too.
        d().execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dedj, scdj, shl, xs, cjlb) "
                                   "VALUES (900, 1, '402001', '水泥砂浆', 206.99, 206.99, 1, 1, 4)"));
        // The price list as a summary rebuild leaves it.
        d().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, dedj, scdj, cjlb) VALUES ('402001', '水泥砂浆', 206.99, "
                                   "206.99, 4)"));
        d().execute(QStringLiteral("UPDATE tjb SET zjid = 1"));
    }
    grid::GridData& mix() { return g(5); }
    int mixline(const char* code) { return mix().findRow(QString::fromLatin1(code), mix().fixedRows(), 0); }
    double price(qint64 id) {
        return d().scalar(QStringLiteral("SELECT scdj FROM hlb WHERE id = ? AND cjid = '402001'"), {id}).toDouble();
    }
    int line() { return g(4).currentRow(); }
};

TEST_F(MixGrid, TheMixTakesItsCompositionAndItsPriceEverywhere) {
    // 0.38 x 220 + 120 x 1.02 + 4.5 x 0.25 = 207.125 -> 207.13.
    mix().setText(mixline("020501"), 6, QStringLiteral("0.25"));
    ASSERT_TRUE(prices::savemixgrid(*s));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT group_concat(cjid || '*' || sl, ' ') FROM cjphb WHERE phid = '402001'"))
                  .toString(),
              QStringLiteral("020101*220.0 020201*1.02 020501*0.25"));
    EXPECT_DOUBLE_EQ(price(kItem), 207.13);
    EXPECT_DOUBLE_EQ(price(900), 207.13);
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT scdj FROM cjb WHERE cjid = '402001'")).toDouble(), 207.13);
    // The item is to be priced again; no item copy of the mix is made.
    EXPECT_EQ(field(kItem, "zjid").toInt(), 0);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM cjhlb")).toInt(), 0);
    EXPECT_EQ(g(4).text(line(), 5), QStringLiteral("207.13"));
    EXPECT_TRUE(g(4).isBold(line(), 5));
    EXPECT_TRUE(s->pricesdirty);
}

TEST_F(MixGrid, AnEmptyGridEmptiesTheMixAndPricesItAtNothing) {
    mix().setRowCount(mix().fixedRows());
    ASSERT_TRUE(prices::savemixgrid(*s));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM cjphb WHERE phid = '402001'")).toInt(), 0);
    EXPECT_DOUBLE_EQ(price(kItem), 0);
    EXPECT_EQ(g(4).text(line(), 5), QStringLiteral("0.00"));
}

}  // namespace
}  // namespace gj::test
