// The utility price calculator without its window: the electricity sheet
// with one row linked to a generator set, machines priced from their
// compositions, the sheet evaluated by the fee-table engine, machines added
// and deleted, and the result row priced into the project on closing.
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "prices/market_prices.h"
#include "prices/market_prices/market_prices_fixture.h"
#include "prices/utility_prices.h"

namespace gj::test {
namespace {

// Tests the utility price calculator on a small electricity sheet. Machines in fsjsb are priced
// from their compositions, and their amounts are summed into the sheet row of fdjs whose st names
// their link. Editing a value or formula then evaluates the result row, and close() takes that
// row's value into the price list. The fixture fills the tables before load(), and type() imitates
// a cell edit, so control runs through afteredit() as it does in the dialog.
class UtilityPrices : public MarketPriceUnit {
protected:
    std::unique_ptr<prices::UtilityCalculator> u;

    void SetUp() override {
        MarketPriceUnit::SetUp();
        // 电价 = 发电机组台班费 (row 1, the machines of link 1) / 台班发电量 (row 2).
        d().executeScript(QStringLiteral(
            "INSERT INTO cjb (cjid, mc, dw, dedj, scdj, cjlb, xs) VALUES ('E1', '电', 'kW·h', 0.8, 0.8, 2, 1),"
            "  ('J2', '柴油发电机', '台班', 400, 400, 3, 1);"
            "INSERT INTO hlb (id, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) VALUES (4, 'E1', '电', 'kW·h', 0.8, 0.8, 10, 1, 2);"
            "INSERT INTO rcj (cjid, lb, shl, mc, dw, dedj, scdj, cjlb, xs) VALUES ('E1', 1, 10, '电', 'kW·h', 0.8, 0.8, 2, 1);"
            "INSERT INTO xtxx (mc, nr) VALUES ('电', 'E1'), ('风', 'F9'), ('水', 'W1');"
            "INSERT INTO fdjs (syid, id, LayerID, bl, mc, dw, je, gs, st, note, hj) VALUES "
            "  ('E1', 1, '001', 'A', '发电机组台班费', '元', 0, NULL, '1', NULL, 0),"
            "  ('E1', 2, '002', 'B', '台班发电量', 'kW·h', 100, NULL, NULL, NULL, 0),"
            "  ('E1', 3, '003', 'C', '电价', '元/kW·h', 0, 'F1/F2', NULL, NULL, -1),"
            "  ('W1', 1, '001', 'A', '水价', '元/m3', 5, NULL, NULL, NULL, -1);"
            "INSERT INTO fsjsb (st, cjid, mc, dw, dj, sl, LayerID) VALUES (1, 'J1', '搅拌机', '台班', 0, 2, '002');"));
        // The calculator is loaded after the rows are in place, since load() reads the sheet and
        // already prices the machines.
        u = std::make_unique<prices::UtilityCalculator>(*s);
        u->load();
    }
    void TearDown() override {
        u.reset();
        MarketPriceUnit::TearDown();
    }
    // The variable name alone is not enough, because both the E1 and the W1 sheet have a row A.
    double je(const QString& bl, const QString& syid = QStringLiteral("E1")) {
        return d().scalar(QStringLiteral("SELECT je FROM fdjs WHERE bl = ? AND syid = ?"), {bl, syid}).toDouble();
    }
    // k is 0 for the sheet and anything else for the machine list. Rows count the two header rows,
    // so sheet rows 2, 3 and 4 are A, B and C.
    void type(int k, int row, int col, const QString& text) {
        grid::GridData& g = k == 0 ? u->sheet() : u->machines();
        const QString old = g.text(row, col);
        g.setText(row, col, text);
        u->afteredit(k, row, col, old);
    }
};

TEST_F(UtilityPrices, LoadShowsTheElectricitySheetAndPricesItsMachines) {
    // The codes come from the xtxx settings. 风 points to F9, which has no rows in fdjs and serves
    // as the empty sheet further down.
    EXPECT_EQ(u->utilitycodes()[1], QStringLiteral("E1"));
    EXPECT_EQ(u->utilitycodes()[3], QStringLiteral("W1"));
    grid::GridData& g = u->sheet();
    ASSERT_EQ(g.rowCount() - g.fixedRows(), 3);
    EXPECT_EQ(g.text(2, 2), QStringLiteral("发电机组台班费"));
    EXPECT_TRUE(g.isColHidden(prices::UtilityCalculator::kLinkColumn));
    EXPECT_EQ(g.backColor(3, prices::UtilityCalculator::kValueColumn), QColor(255, 255, 200));
    EXPECT_NE(g.backColor(2, 2), g.backColor(3, 2));  // the linked row is coloured
    // The machines of link 1, priced from the composition: 10 × 5 + 2 × 100.
    EXPECT_EQ(u->tag(), QStringLiteral("1"));
    EXPECT_EQ(u->label(), QStringLiteral("1列表"));
    ASSERT_EQ(u->machines().rowCount(), 3);
    EXPECT_EQ(u->machines().text(2, 5), QStringLiteral("250"));
    // Quantity 2 times the machine price of 250; as the sole machine of link 1 it also gives row A
    // its 500.
    EXPECT_EQ(u->machines().text(2, 7), QStringLiteral("500"));
    EXPECT_DOUBLE_EQ(je(QStringLiteral("A")), 500);
    EXPECT_EQ(g.text(2, prices::UtilityCalculator::kValueColumn), QStringLiteral("500"));
    // The result row follows at the next value edit, not here.
    EXPECT_DOUBLE_EQ(je(QStringLiteral("C")), 0);

    u->tabclick(3);
    EXPECT_EQ(u->sheet().text(2, 2), QStringLiteral("水价"));
    u->tabclick(2);  // a code without rows: an empty sheet
    EXPECT_EQ(u->sheet().rowCount(), u->sheet().fixedRows());
}

TEST_F(UtilityPrices, ComponentPriceReachesEveryCopyOfAMachineOnce) {
    d().execute(QStringLiteral("INSERT INTO fsjsb (st, cjid, mc, dw, dj, sl, LayerID) VALUES (2, 'J1', '搅拌机', '台班', 0, 1, '002')"));
    // Water goes from 5 to 6, so J1 costs 10 × 6 + 2 × 100 = 260. Link 2 holds a second copy of J1
    // that must get the same price, while row A counts just its own link: 2 × 260 = 520.
    prices::savescdj(*s, QStringLiteral("scdj"), QStringLiteral("W1"), 6);
    u->recalcutility();
    EXPECT_EQ(rowsof(d(), QStringLiteral("SELECT dj FROM fsjsb ORDER BY st")), (QStringList{"260", "260"}));
    EXPECT_DOUBLE_EQ(je(QStringLiteral("A")), 520);
}

TEST_F(UtilityPrices, ValueOrFormulaEditEvaluatesTheSheetOtherColumnsAreOnlyStored) {
    type(0, 3, prices::UtilityCalculator::kValueColumn, QStringLiteral("200"));
    EXPECT_DOUBLE_EQ(je(QStringLiteral("C")), 2.5);  // 500 / 200
    EXPECT_EQ(u->sheet().text(4, prices::UtilityCalculator::kValueColumn), QStringLiteral("2.5"));
    // The 99 is planted as a marker: an evaluation of the sheet would replace it. It survives the
    // edit of the note column and disappears with the formula edit, which gives 500 / 200 × 1.05 =
    // 2.625.
    d().execute(QStringLiteral("UPDATE fdjs SET je = 99 WHERE bl = 'C'"));
    type(0, 3, 5, QStringLiteral("按铭牌"));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT note FROM fdjs WHERE bl = 'B'")).toString(), QStringLiteral("按铭牌"));
    EXPECT_DOUBLE_EQ(je(QStringLiteral("C")), 99);
    type(0, 4, 6, QStringLiteral("F1/F2*1.05"));
    EXPECT_DOUBLE_EQ(je(QStringLiteral("C")), 2.625);
    // A machine's quantity: its amount and the link's row.
    type(1, 2, 6, QStringLiteral("3"));
    // 3 × 250: the new quantity passes through the machine's amount into the linked row.
    EXPECT_DOUBLE_EQ(je(QStringLiteral("A")), 750);
}

TEST_F(UtilityPrices, MachinesAddedOncePerLinkAndOnlyMachines) {
    // J1 already holds 002 in this link, so the added machine gets 003.
    ASSERT_EQ(u->addjx(QStringLiteral("J2")), prices::UtilityCalculator::Added::Added);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT LayerID FROM fsjsb WHERE cjid = 'J2'")).toString(), QStringLiteral("003"));
    EXPECT_EQ(u->addjx(QStringLiteral("J2")), prices::UtilityCalculator::Added::Exists);
    EXPECT_EQ(u->addjx(QStringLiteral("C1")), prices::UtilityCalculator::Added::NotMachine);
    EXPECT_EQ(u->addjx(QStringLiteral("NONE")), prices::UtilityCalculator::Added::NotFound);
    // Four calls leave two messages. The duplicate and the material are reported to the user,
    // while an unknown code is answered by the return value alone.
    EXPECT_EQ(prompts().texts(), (QStringList{"添加的机械已存在!", "添加数据有误,请添加机械!"}));
    // Another link takes the same machine; the third machine of an empty
    // link list gets 004 (two header rows, row count 4).
    u->showmachines(QStringLiteral("7"));
    EXPECT_EQ(u->machines().rowCount(), 2);
    // J1 and J2 are accepted although link 1 has them, because duplicates are looked for within
    // one link.
    for (const char* code : {"J1", "J2"}) ASSERT_EQ(u->addjx(QString::fromLatin1(code)), prices::UtilityCalculator::Added::Added);
    d().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, dw, scdj, cjlb) VALUES ('J3', '空压机', '台班', 300, 3)"));
    ASSERT_EQ(u->addjx(QStringLiteral("J3")), prices::UtilityCalculator::Added::Added);
    EXPECT_EQ(rowsof(d(), QStringLiteral("SELECT LayerID FROM fsjsb WHERE st = 7 ORDER BY stid")),
              (QStringList{"002", "003", "004"}));
    EXPECT_EQ(u->machines().rowCount(), 5);

    // Row 4 is the third machine, after two header rows and two machines. deletemachine() acts on
    // the current row.
    u->machines().setCurrentCell(4, 1);
    u->deletemachine();
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM fsjsb WHERE st = 7")).toInt(), 2);
}

TEST_F(UtilityPrices, ClosingPricesTheResultRowsThatChanged) {
    type(0, 3, prices::UtilityCalculator::kValueColumn, QStringLiteral("100"));  // unchanged: nothing
    type(0, 4, 6, QStringLiteral("F1/F2"));                                     // unchanged: nothing
    // The result is changed in the table and not through the grid, so close() has to take it from
    // there.
    d().execute(QStringLiteral("UPDATE fdjs SET je = 5 WHERE bl = 'C'"));
    // The result row of W1 is also 5, which makes old and new price equal for water.
    d().execute(QStringLiteral("UPDATE cjb SET dedj = 5 WHERE cjid = 'W1'"));  // equal: untouched
    u->close();
    for (const QString table : {"cjb", "hlb", "rcj"}) {
        EXPECT_MONEY_EQ(price(table, QStringLiteral("E1"), QStringLiteral("dedj")), 5);
        EXPECT_MONEY_EQ(price(table, QStringLiteral("E1")), 0.8);  // no formula: the market price stays
    }
    EXPECT_TRUE(unpriced().contains(QStringLiteral("4")));

    d().execute(QStringLiteral("UPDATE fdjs SET je = 6 WHERE bl = 'C'"));
    // With a formula set, the market price follows the new quota price: 6 × 1.02 = 6.12. Water
    // would become 5.1 if it were priced too; it stays at 5 because its quota price did not
    // change.
    s->matpriceformula = QStringLiteral("dedj*1.02");
    u->close();
    for (const QString table : {"cjb", "hlb", "rcj"}) EXPECT_MONEY_EQ(price(table, QStringLiteral("E1")), 6.12);
    EXPECT_MONEY_EQ(price(QStringLiteral("cjb"), QStringLiteral("W1")), 5);
}

}  // namespace
}  // namespace gj::test
