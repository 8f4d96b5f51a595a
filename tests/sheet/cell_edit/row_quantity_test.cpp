// Quantities typed into sheet rows: the formula relative to the bill, the
// unit-factor wrapper, options 16 and 34, the carry-down from a bill to its
// quota rows, follower rows (a cycle included), the amounts of other rows
// and the quantity from the quantity-line grid.
#include "sheet/row_quantity.h"

#include "edit_fixture.h"

namespace gj::test {
namespace {

class RowQuantity : public EditFixture {
protected:
    void type(qint64 id, int col, const QString& text) {
        at(id, col);
        s->editoldtext = g(1).text(g(1).currentRow(), col);
        g(1).setText(g(1).currentRow(), col, text);
        sheet::setrowquantity(*s, g(1), text, col);
    }
    QString jsgs(qint64 id) { return text(id, QStringLiteral("jsgs")); }
    double gcl(qint64 id) { return number(id, QStringLiteral("gcl")); }
};

TEST_F(RowQuantity, ATypedQuantityBecomesAMultipleOfTheBill) {
    struct Case {
        qint64 id;
        double bill;
        bool option16;
        const char* typed;
        double gcl;
        const char* jsgs;
    } cases[] = {
        {kQuota, 20, false, "5", 5, "20*0.25"},
        {kQuota100, 20, false, "500", 5, "(20*25)/100"},     // typed in m3, kept per 100m3
        {kQuota100, 20, true, "500", 500, "(20*2500)/100"},  // option 16: taken as typed
        {kQuota, 3, false, "1", 1, "3*0.333333"},            // six decimals
        {kQuota, 8, false, "0.0001", 0.0001, "8*0.000012"},  // 0.0000125: a tie goes to even
        {kQuota, 8, false, "0.0003", 0.0003, "8*0.000038"},  // 0.0000375: to even, upwards
        {kQuota, 20, false, "2*3", 6, "20*0.3"},             // a typed calculation
        {kQuota, 0, false, "7", 7, ""},                      // bill quantity 0: no ratio
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        d().execute(QStringLiteral("UPDATE tjb SET gcl = ? WHERE id = ?"), {c.bill, kBill});
        s->optionflags[16] = c.option16 ? -1 : 0;
        type(c.id, 8, QString::fromUtf8(c.typed));
        EXPECT_DOUBLE_EQ(gcl(c.id), c.gcl);
        EXPECT_EQ(jsgs(c.id), QString::fromUtf8(c.jsgs));
        EXPECT_EQ(g(1).text(gridrow(1, c.id), 7), QString::fromUtf8(c.jsgs));
    }
}

// A typed quantity formula nested 100,000 brackets deep is an invalid
// formula: the row's quantity is 0 and the sheet goes on working.
TEST_F(RowQuantity, AHostilyNestedFormulaCountsZero) {
    const QString deep = QString(100000, QLatin1Char('(')) + QStringLiteral("5") + QString(100000, QLatin1Char(')'));
    type(kQuota, 7, deep);
    EXPECT_DOUBLE_EQ(gcl(kQuota), 0);
    type(kQuota, 7, QStringLiteral("(2+3)"));
    EXPECT_DOUBLE_EQ(gcl(kQuota), 5);
}

TEST_F(RowQuantity, TheBillIsFoundByParentOrByBillNumberOnTheSheet) {
    // A quota row whose parent is no bill finds the bill of its number.
    row(30, 1, 2, kDivision, 6, QStringLiteral("子目"), QStringLiteral("回填"), 1, 10);
    d().execute(QStringLiteral("UPDATE tjb SET dw = 'm3', id1 = 1 WHERE id = 30"));
    load();
    type(30, 8, QStringLiteral("10"));
    EXPECT_EQ(jsgs(30), QStringLiteral("20*0.5"));
    // Without a bill the formula is cleared.
    d().execute(QStringLiteral("UPDATE tjb SET id1 = 99, jsgs = '1*2' WHERE id = 30"));
    type(30, 8, QStringLiteral("4"));
    EXPECT_EQ(jsgs(30), QString());
    EXPECT_DOUBLE_EQ(gcl(30), 4);
}

TEST_F(RowQuantity, AMaterialWithoutBillKeepsItsMultiplier) {
    row(31, 1, 2, kDivision, 6, QStringLiteral("主材"), QStringLiteral("钢管"), 12.6, 10);
    d().execute(QStringLiteral("UPDATE tjb SET dw = 'm', jsgs = '12*1.05', id1 = NULL WHERE id = 31"));
    row(32, 1, 2, kDivision, 7, QStringLiteral("主材"), QStringLiteral("钢板"), 2, 10);
    d().execute(QStringLiteral("UPDATE tjb SET dw = 't', jsgs = '2*k', id1 = NULL WHERE id = 32"));
    load();
    type(31, 8, QStringLiteral("21"));
    EXPECT_EQ(jsgs(31), QStringLiteral("20*1.05"));
    EXPECT_DOUBLE_EQ(gcl(31), 21);
    type(32, 8, QStringLiteral("3"));  // no number after "*": the formula stays
    EXPECT_EQ(jsgs(32), QStringLiteral("2*k"));
    EXPECT_DOUBLE_EQ(gcl(32), 3);
}

TEST_F(RowQuantity, ATypedFormulaIsWrappedByTheUnitFactorOnce) {
    d().execute(QStringLiteral("UPDATE tjb SET dw = '10m2' WHERE id = ?"), {kQuota});
    load();
    struct Case {
        const char* typed;
        const char* jsgs;
        double gcl;
    } cases[] = {
        {"2*3", "(2*3)/10", 0.6},
        {"(2+3)*4", "((2+3)*4)/10", 2},  // brackets of its own do not stand for the wrapper
        {"(6)/10", "(6)/10", 0.6},       // already wrapped for this unit
        {"(6)/100", "((6)/100)/10", 0.006},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type(kQuota, 7, QString::fromUtf8(c.typed));
        EXPECT_EQ(jsgs(kQuota), QString::fromUtf8(c.jsgs));
        EXPECT_DOUBLE_EQ(gcl(kQuota), c.gcl);
    }
    // A unit without factor keeps the text as typed.
    d().execute(QStringLiteral("UPDATE tjb SET dw = 'm3' WHERE id = ?"), {kQuota});
    load();
    type(kQuota, 7, QStringLiteral("(2+3)*4"));
    EXPECT_EQ(jsgs(kQuota), QStringLiteral("(2+3)*4"));
    EXPECT_DOUBLE_EQ(gcl(kQuota), 20);
}

TEST_F(RowQuantity, ANewBillQuantityCarriesDownToItsQuotaRows) {
    type(kBill, 8, QStringLiteral("30"));
    EXPECT_DOUBLE_EQ(gcl(kBill), 30);
    EXPECT_EQ(jsgs(kQuota), QStringLiteral("30*0.25"));
    EXPECT_DOUBLE_EQ(gcl(kQuota), 7.5);
    EXPECT_EQ(jsgs(kQuota100), QStringLiteral("(30*25)/100"));
    EXPECT_DOUBLE_EQ(gcl(kQuota100), 7.5);
    // Repriced and rolled up: each quota's total at its new quantity, the
    // bill their sum.
    EXPECT_MONEY_EQ(number(kQuota, QStringLiteral("hj")), 7.5 * number(kQuota, QStringLiteral("dj")));
    EXPECT_MONEY_EQ(number(kBill, QStringLiteral("hj")),
                    number(kQuota, QStringLiteral("hj")) + number(kQuota100, QStringLiteral("hj")));

    s->optionflags[34] = -1;  // quantities do not follow the bill
    type(kBill, 8, QStringLiteral("40"));
    EXPECT_EQ(jsgs(kQuota), QStringLiteral("30*0.25"));
    EXPECT_DOUBLE_EQ(gcl(kQuota), 7.5);
}

TEST_F(RowQuantity, FollowersTakeOverTheQuantityTransitivelyAndACycleEnds) {
    // kQuota leads 40; 40 leads 41; 41 leads kQuota again.
    row(40, 1, 3, kBill, 6, QStringLiteral("子目"), QStringLiteral("跟随一"), 10, 1);
    row(41, 1, 3, kBill, 7, QStringLiteral("子目"), QStringLiteral("跟随二"), 5, 1);
    row(42, 1, 3, kBill, 8, QStringLiteral("子目"), QStringLiteral("不显示"), 1, 1);
    d().execute(QStringLiteral("UPDATE tjb SET dw = 'm3', tz = '11', jsgs = '5*2' WHERE id = 40"));
    d().execute(QStringLiteral("UPDATE tjb SET dw = '100m3', tz = '40', jsgs = '(10*50)/100' WHERE id = 41"));
    d().execute(QStringLiteral("UPDATE tjb SET tz = '41', jsgs = '1*1' WHERE id = 11"));
    d().execute(QStringLiteral("UPDATE tjb SET bg = 19, tz = '11', jsgs = '5*3' WHERE id = 42"));
    load();
    at(kQuota, 8);
    sheet::autogcl(*s, kQuota, 8, 1);
    EXPECT_EQ(jsgs(40), QStringLiteral("8*2"));
    EXPECT_DOUBLE_EQ(gcl(40), 16);
    EXPECT_EQ(jsgs(41), QStringLiteral("(16*50)/100"));
    EXPECT_DOUBLE_EQ(gcl(41), 8);
    EXPECT_EQ(jsgs(kQuota), QStringLiteral("1*1"));  // the cycle ends at the row it began with
    EXPECT_EQ(jsgs(42), QStringLiteral("5*3"));      // not shown in its grid: skipped
    EXPECT_EQ(s->cursheet, 1);
    EXPECT_MONEY_EQ(number(40, QStringLiteral("hj")), 16 * number(40, QStringLiteral("dj")));

    // Typing the leader's quantity reaches the followers.
    type(kQuota, 8, QStringLiteral("4"));
    EXPECT_DOUBLE_EQ(gcl(40), 8);
    EXPECT_DOUBLE_EQ(gcl(41), 4);
}

TEST_F(RowQuantity, OtherRowsKeepTheirComponentTotals) {
    row(50, 1, 2, kDivision, 6, QStringLiteral("费用"), QStringLiteral("安全文明施工费"), 1, 300);
    d().execute(QStringLiteral("UPDATE tjb SET clf = 80, jxf = 40, zgj = 10 WHERE id = 50"));
    load();
    type(50, 8, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(gcl(50), 2);
    EXPECT_DOUBLE_EQ(number(50, QStringLiteral("hj")), 600);
    EXPECT_DOUBLE_EQ(number(50, QStringLiteral("rgf")), 150);
    EXPECT_DOUBLE_EQ(number(50, QStringLiteral("clf")), 40);
    EXPECT_DOUBLE_EQ(number(50, QStringLiteral("jxf")), 20);
    EXPECT_DOUBLE_EQ(number(50, QStringLiteral("zgj")), 5);
    // A quantity of 0 counts 1 outside bills.
    type(50, 8, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(gcl(50), 1);
}

TEST_F(RowQuantity, TheQuantityLinesGiveTheRowItsFormula) {
    d().execute(QStringLiteral("UPDATE tjb SET dw = '100m2' WHERE id = ?"), {kQuota});
    load();
    grid::GridData& lines = g(9);
    lines.setColCount(4);
    lines.setFixedRows(1);
    lines.setRowCount(3);
    lines.setText(1, 2, QStringLiteral("200"));
    lines.setText(2, 2, QStringLiteral("150"));
    at(kQuota, 8);
    s->curgrid = 9;
    d().execute(QStringLiteral(
        "INSERT INTO gcl (id, \"row\", gs, gcl) VALUES (11, 1, '200', 200), (11, 2, '150', 150)"));
    sheet::jsgcl(*s, g(1), lines);
    EXPECT_EQ(jsgs(kQuota), QStringLiteral("(350)/100"));
    EXPECT_DOUBLE_EQ(gcl(kQuota), 3.5);
    // The lines stay the user's.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM gcl WHERE id = 11")).toInt(), 2);
}

// One text, one quantity, whichever road brings it: numbers (over a unit
// factor too) keep their places, expressions are worked to four; a text
// that cannot be worked out gives none, a name not known counts 0.
TEST_F(RowQuantity, AQuantityTextHasOneValue) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"303.32196", 303.32196},
        {"(51.096)/100", 0.51096},
        {"(415.04)/100", 4.1504},
        {"(302.5)/1000", 0.3025},
        {"(303.32196*1)/1000", 0.3033},
        {"(60*0.667)/1000", 0.04},
        {"1/3", 0.3333},
        {"(45.6+12.4)*6.2", 359.6},
        {"12.5[长]*(8.4+0.3*2)[宽]*1.8[深]", 202.5},
        {"(20)/3", 6.6667},
        {"2*nosuchname", 0},
        {"12.5*(3+", std::nullopt},
        {"5/0", std::nullopt},
        {"2**3", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> v = sheet::sheetquantity(*s, QString::fromUtf8(c.text));
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value);
        }
    }
}

TEST(QuantityText, NumbersAndWrappers) {
    EXPECT_EQ(sheet::quantitytext(0.25), QStringLiteral("0.25"));
    EXPECT_EQ(sheet::quantitytext(-0.5), QStringLiteral("-0.5"));
    EXPECT_EQ(sheet::quantitytext(30), QStringLiteral("30"));
    EXPECT_EQ(sheet::unwrapquantity(QStringLiteral("(2*(3+4))/100"), 100), QStringLiteral("2*(3+4)"));
    EXPECT_FALSE(sheet::unwrapquantity(QStringLiteral("(1+2)*(3+4)/100"), 100));
    EXPECT_FALSE(sheet::unwrapquantity(QStringLiteral("(6)/100"), 10));
    EXPECT_FALSE(sheet::unwrapquantity(QStringLiteral("(6)/1"), 1));
    EXPECT_EQ(sheet::wrapquantity(QStringLiteral("(1+2)*(3+4)"), 100), QStringLiteral("((1+2)*(3+4))/100"));
    EXPECT_EQ(sheet::wrapquantity(QStringLiteral("(5)/100"), 100), QStringLiteral("(5)/100"));
    EXPECT_EQ(sheet::wrapquantity(QStringLiteral("5"), 1), QStringLiteral("5"));
}

}  // namespace
}  // namespace gj::test
