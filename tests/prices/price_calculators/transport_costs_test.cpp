// The transport cost calculator as the dialog drives it: materials, their
// delivery places and routes added and edited through the three grids, the
// unit cost from shares and route amounts, deletion of what hangs below,
// the refusals, and closing into the price list.
#include <functional>

#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "prices/market_prices/market_prices_fixture.h"
#include "prices/transport_costs.h"

namespace gj::test {
namespace {

// Drives the transport cost calculator through the same calls as its dialog. Grid 0 lists
// materials (yfjs), grid 1 the delivery places of the current material (yfjs1), and grid 2 the
// routes of the current place (yfjs2). A route's amount is its expression times its distance; a
// material's cost is the sum over its places of the route amounts times the share in percent. The
// helpers act on the current rows, so tests call material(), place() and route() in that order.
// Closing carries the cost into the price list.
class TransportCosts : public MarketPriceUnit {
protected:
    std::unique_ptr<prices::FreightCalculator> f;

    void SetUp() override {
        MarketPriceUnit::SetUp();
        f = std::make_unique<prices::FreightCalculator>(*s);
        f->load();
    }
    void TearDown() override {
        // The calculator was built on the fixture's session, so it is destroyed before the base
        // class tears down.
        f.reset();
        MarketPriceUnit::TearDown();
    }
    grid::GridData& g(int k) { return f->grid(k); }
    // Types text into column col of grid k's current row.
    void type(int k, int col, const QString& text) {
        const int r = g(k).currentRow();
        // The old text has to be read before it is overwritten, because afteredit() is given both
        // states: the old one as an argument, the new one in the grid.
        const QString old = g(k).text(r, col);
        g(k).setText(r, col, text);
        f->afteredit(k, r, col, old);
    }
    void material(const QString& code) {
        f->addfreightrow(0);
        type(0, 1, code);
    }
    void place(const QString& share) {
        f->addfreightrow(1);
        type(1, 4, share);
    }
    // Each of the two edits goes through afteredit() separately, so the amount is complete after
    // the distance has been entered.
    void route(const QString& expression, const QString& distance) {
        f->addfreightrow(2);
        type(2, 4, expression);
        type(2, 3, distance);
    }
    double cost(const QString& code) {
        return d().scalar(QStringLiteral("SELECT dj FROM yfjs WHERE cjid = ?"), {code}).toDouble();
    }
    // The argument is pasted after FROM and may therefore carry a WHERE clause, as in "yfjs2 WHERE
    // je = 20".
    int count(const QString& table) { return d().scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }
};

TEST_F(TransportCosts, SharesWeighTheRoutesOfEveryPlace) {
    material(QStringLiteral("C1"));
    place(QStringLiteral("60"));
    route(QStringLiteral("0.2"), QStringLiteral("50"));  // 10
    EXPECT_DOUBLE_EQ(cost(QStringLiteral("C1")), 6);
    place(QStringLiteral("40"));
    EXPECT_EQ(g(2).rowCount(), g(2).fixedRows());  // a new place shows no routes
    route(QStringLiteral("0.4"), QStringLiteral("50"));  // 20
    EXPECT_DOUBLE_EQ(cost(QStringLiteral("C1")), 14);  // 10 × 0.6 + 20 × 0.4
    EXPECT_EQ(g(0).text(g(0).currentRow(), prices::FreightCalculator::kCostColumn), QStringLiteral("14"));
    // Shares need not add up to 100.
    g(1).setCurrentCell(g(1).fixedRows(), 1);
    // Moving the current cell is followed by an explicit rowchange() here, which makes the
    // calculator follow to the first place. Its share then goes from 60 to 100: 10 × 1 + 20 × 0.4
    // = 18.
    f->rowchange(1);
    type(1, 4, QStringLiteral("100"));
    EXPECT_DOUBLE_EQ(cost(QStringLiteral("C1")), 18);

    // Loaded again, the grids show what was stored.
    prices::FreightCalculator again(*s);
    // A second calculator on the same session starts from the tables, so this shows that the edits
    // were stored and not just displayed. After load() the routes of the first place are on view,
    // hence the amount 10.
    again.load();
    EXPECT_EQ(again.grid(0).text(again.grid(0).fixedRows(), 1), QStringLiteral("C1"));
    EXPECT_EQ(again.grid(1).rowCount() - again.grid(1).fixedRows(), 2);
    EXPECT_EQ(again.grid(2).text(again.grid(2).fixedRows(), 5), QStringLiteral("10"));
}

TEST_F(TransportCosts, RouteAmountIsItsExpressionTimesItsDistance) {
    material(QStringLiteral("C1"));
    place(QStringLiteral("100"));
    route(QStringLiteral("0.45"), QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT je FROM yfjs2")).toDouble(), 22.5);
    EXPECT_DOUBLE_EQ(num::numberOf(g(2).text(g(2).currentRow(), 5)).value_or(0), 22.5);
    // A material field changes no cost.
    d().execute(QStringLiteral("UPDATE yfjs1 SET bl = 50"));
    // The share was halved directly in the table, so a recalculation would bring the cost to
    // 11.25. That it stays at 22.5 below shows that editing this column stores the value and does
    // no more.
    type(0, 7, QStringLiteral("1.2"));
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT hcxs FROM yfjs")).toDouble(), 1.2);
    EXPECT_DOUBLE_EQ(cost(QStringLiteral("C1")), 22.5);
}

TEST_F(TransportCosts, DeletingTakesWhatHangsBelow) {
    material(QStringLiteral("C1"));
    place(QStringLiteral("60"));
    route(QStringLiteral("1"), QStringLiteral("10"));
    place(QStringLiteral("40"));
    route(QStringLiteral("1"), QStringLiteral("20"));
    ASSERT_DOUBLE_EQ(cost(QStringLiteral("C1")), 14);
    material(QStringLiteral("S1"));
    place(QStringLiteral("100"));
    route(QStringLiteral("1"), QStringLiteral("5"));

    // The second place of C1 with its route: the cost is worked out again.
    g(0).setCurrentCell(g(0).fixedRows(), 1);
    // S1 was added last and is the current material. C1 has to be selected and its places loaded
    // before the second place can be chosen, and that place in turn before it is deleted.
    f->rowchange(0);
    g(1).setCurrentCell(g(1).fixedRows() + 1, 1);
    f->rowchange(1);
    f->deletefreightrow(1);
    EXPECT_EQ(count(QStringLiteral("yfjs2 WHERE je = 20")), 0);
    // What remains is the first place: 10 × 0.6 = 6.
    EXPECT_DOUBLE_EQ(cost(QStringLiteral("C1")), 6);

    // C1 itself: its places and routes go, S1's stay; no cost is worked out.
    d().execute(QStringLiteral("UPDATE yfjs SET dj = 99 WHERE cjid = 'S1'"));
    // The 99 planted for S1 differs from its real cost of 5, so its survival shows that deleting a
    // material recalculates nothing.
    f->deletefreightrow(0);
    EXPECT_EQ(count(QStringLiteral("yfjs")), 1);
    EXPECT_EQ(count(QStringLiteral("yfjs1")), 1);
    EXPECT_EQ(count(QStringLiteral("yfjs2")), 1);
    // The places grid is emptied although S1 still has a place in the table.
    EXPECT_EQ(g(1).rowCount(), g(1).fixedRows());
    EXPECT_DOUBLE_EQ(cost(QStringLiteral("S1")), 99);
}

TEST_F(TransportCosts, AddingAndDeletingWithNothingToActOnIsRefused) {
    struct Case {
        const char* step;
        std::function<void()> act;
        const char* message;
    };
    // The cases run in order on one calculator and build on each other: the fourth leaves a
    // material without a code, and the fifth fills that code in. The last column of the places
    // grid holds the key, which the fifth case blanks.
    const std::vector<Case> cases = {
        {"place without material", [&] { f->addfreightrow(1); }, "请先增加材料!"},
        {"route without place", [&] { f->addfreightrow(2); }, "请先增加交货地!"},
        {"delete nothing", [&] { f->deletefreightrow(2); }, "没有数据可以删除!"},
        {"place of a material without code", [&] { f->addfreightrow(0); f->addfreightrow(1); }, "请录入材料编号!"},
        {"route of a place without key",
         [&] {
             type(0, 1, QStringLiteral("C1"));
             f->addfreightrow(1);
             g(1).setText(g(1).currentRow(), g(1).colCount() - 1, QString());
             f->addfreightrow(2);
         },
         "请选择相关交货地!"},
    };
    for (const Case& c : cases) {
        // Clearing first means that each step must produce exactly its one message, with nothing
        // left over from the step before.
        prompts().clear();
        c.act();
        EXPECT_EQ(prompts().texts(), QStringList{QString::fromUtf8(c.message)}) << c.step;
    }
    EXPECT_EQ(count(QStringLiteral("yfjs2")), 0);
}

TEST_F(TransportCosts, ClosingWritesTheCostAndUnderAFormulaTheMarketPrice) {
    material(QStringLiteral("C1"));
    place(QStringLiteral("100"));
    route(QStringLiteral("1"), QStringLiteral("14"));
    material(QStringLiteral("S1"));  // never worked out: keeps its dwyf
    d().execute(QStringLiteral("UPDATE cjb SET dwyf = 3 WHERE cjid = 'S1'"));

    f->close();
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("C1"), QStringLiteral("dwyf")), 14);
    EXPECT_DOUBLE_EQ(price(QStringLiteral("rcj"), QStringLiteral("C1"), QStringLiteral("dwyf")), 14);
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("S1"), QStringLiteral("dwyf")), 3);
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("C1")), 300);  // no formula: market price stays

    // The second close runs with a formula that reads dwyf. C1 becomes 300 + 14 = 314; S1 is
    // priced as well, with the dwyf of 3 it kept: 60 + 3 = 63.
    s->matpriceformula = QStringLiteral("dedj+dwyf");
    f->close();
    for (const QString table : {"cjb", "hlb", "rcj"}) EXPECT_MONEY_EQ(price(table, QStringLiteral("C1")), 314);
    EXPECT_MONEY_EQ(price(QStringLiteral("cjb"), QStringLiteral("S1")), 63);
    EXPECT_EQ(unpriced().first(), QStringLiteral("1"));
}

}  // namespace
}  // namespace gj::test
