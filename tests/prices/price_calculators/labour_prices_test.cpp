// Labour prices from the wage tables: the expression made from a
// calculation basis, the named terms and their tables, the build-up of one
// labour resource worked out deepest level first, and the table dialog's
// cell saving and OK.
#include "platform/grid/grid_data.h"
#include "prices/labour_prices.h"
#include "prices/market_prices/market_prices_fixture.h"

namespace gj::test {
namespace {

// Tests how a labour price is built from wage tables. The fixture fills small wage tables and
// picks a region, a project class and a grade, which together decide the number each named term
// stands for. Tests then store a build-up for a grade with buildup(), have it calculated, and
// compare the stored rows and the price list with sums worked by hand. The last tests cover the
// table dialog's cell saving and the run over all grades.
class LabourPrices : public MarketPriceUnit {
protected:
    void SetUp() override {
        MarketPriceUnit::SetUp();
        // Hinge and WaterAndRiver hold different amounts, as do GzAndAdvance and Cj, so a value
        // read from the wrong column shows up in the result. R1 is read from cjb by the tests but
        // not added here, so the base SetUp has to run first.
        d().executeScript(QStringLiteral(
            "INSERT INTO cjb (cjid, mc, dw, dedj, scdj, cjlb, xs) VALUES ('R2', '初级工', '工日', 50, 50, 1, 1);"
            "INSERT INTO PriceManualBase (id, GljCode, Name, Unit, Hinge, WaterAndRiver) VALUES "
            "  (1, 'R1', '综合工日', '工日', 80, 60), (2, 'R2', '初级工', '工日', 40, 30);"
            "INSERT INTO PriceManualArea (id, AreaName, AreaQuotiety) VALUES "
            "  (1, '一类区', 1.1), (2, '二类区', 1.2), (3, '地区工资系数', 9);"
            "INSERT INTO PriceManualAuxiliary (id, Item, Hinge, WaterAndRiver) VALUES (1, '夜餐津贴', 5, 4);"
            "INSERT INTO PriceManualAppend (id, Item, GzAndAdvance, Cj) VALUES (1, '养老保险费', 20, 10);"
            "INSERT INTO PriceManualOther (id, Name, Value) VALUES (1, '年工作日', 250), (2, '半', 0.5);"));
        // These settings select factor 1.2 from the area table and the WaterAndRiver column, which
        // gives R1 a base wage of 60.
        s->regionclass = QStringLiteral("二类区");
        s->projectclass = QStringLiteral("引水工程");
        s->manualpricecode = QStringLiteral("R1");
        s->manualpricename = QStringLiteral("综合工日");
    }
    // Replaces the whole build-up of one code, so a test may call it repeatedly without rows
    // piling up. The rows are raw SQL tuples, and their order is the order of insertion, which the
    // parent-and-children test varies.
    void buildup(const QString& code, const QString& rows) {
        d().execute(QStringLiteral("DELETE FROM PriceManulCalFoundation WHERE cjid = ?"), {code});
        d().executeScript(QStringLiteral("INSERT INTO PriceManulCalFoundation (cjid, Name, formula, price, isprice, "
                                         "layerid) VALUES ") + rows + QStringLiteral(";"));
    }
    // Looks up by Name across all grades, so the name has to be unique in the table for the result
    // to be definite.
    double rowprice(const QString& name) {
        return d().scalar(QStringLiteral("SELECT price FROM PriceManulCalFoundation WHERE Name = ?"), {name}).toDouble();
    }
};

TEST_F(LabourPrices, BasisBecomesAnExpressionOfTermValues) {
    buildup(QStringLiteral("R1"), QStringLiteral("('R1', '基本工资', '', 60, 0, '00010001')"));
    struct Case {
        const char* basis;
        const char* expression;
    };
    // The cases show the rewriting: × and ÷ become * and /, a % becomes *0.01, and brackets and
    // units are dropped, so "[12%]" gives "12*0.01". Each name is replaced by its value, and an
    // unknown name by 0. In "(夜餐津贴+养老保险费)/年工作日" the values are 4, 20 and 250.
    const Case cases[] = {
        {"[基本工资×20%]", "60*20*0.01"},
        {"基本工资标准×12÷年工作日", "60*12/250"},
        {"[1.5×基本工资标准]元/工日", "1.5*60"},
        {"[20元]", "20"},
        {"[12%]", "12*0.01"},
        {"(夜餐津贴+养老保险费)/年工作日", "(4+20)/250"},
        {"地区工资系数*基本工资标准", "1.2*60"},  // the region class's factor, not the row of that name
        {"没有的项目*2", "0*2"},
        {"半*.5", "0.5*0"},  // a "." after a term is part of the next name
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prices::pricetermexpr(*s, QString::fromUtf8(c.basis)), QString::fromUtf8(c.expression)) << c.basis;
}

TEST_F(LabourPrices, TermsFollowTheProjectClassAndTheGrade) {
    EXPECT_EQ(prices::pricetermvalue(*s, QStringLiteral("基本工资标准")), QStringLiteral("60"));
    EXPECT_EQ(prices::pricetermvalue(*s, QStringLiteral("初级工")), QStringLiteral("30"));  // a base row by Name
    // Changing the project class switches the base wage from 60 to 80 and the allowance from 4 to
    // 5, both from the Hinge column. The insurance item stays at 20, since its two columns do not
    // depend on the class.
    s->projectclass = QStringLiteral("枢纽工程");
    EXPECT_EQ(prices::pricetermvalue(*s, QStringLiteral("基本工资标准")), QStringLiteral("80"));
    EXPECT_EQ(prices::pricetermvalue(*s, QStringLiteral("夜餐津贴")), QStringLiteral("5"));
    EXPECT_EQ(prices::pricetermvalue(*s, QStringLiteral("养老保险费")), QStringLiteral("20"));
    // Code and name of the grade are changed together. For 初级工 the insurance item comes from Cj
    // (10 instead of 20), and the base wage from its own row (40).
    s->manualpricecode = QStringLiteral("R2");
    s->manualpricename = QStringLiteral("初级工");
    EXPECT_EQ(prices::pricetermvalue(*s, QStringLiteral("养老保险费")), QStringLiteral("10"));
    EXPECT_EQ(prices::pricetermvalue(*s, QStringLiteral("基本工资标准")), QStringLiteral("40"));
    EXPECT_EQ(prices::pricetermvalue(*s, QStringLiteral("半")), QStringLiteral("0.5"));
    // An unknown term gives the text "0" rather than an empty string, so an expression containing
    // it stays complete.
    EXPECT_EQ(prices::pricetermvalue(*s, QStringLiteral("无此项")), QStringLiteral("0"));
}

TEST_F(LabourPrices, ParentSumsItsChildrenWhereverItIsStored) {
    // The isprice row has an empty basis and two children of 100 and 50;
    // stored after its children and before them it gives 150.00.
    for (const bool parentfirst : {false, true}) {
        // The parent's layerid is the prefix of its children's: 0001 covers 00010001 and 00010002.
        // The -1 in isprice marks the row whose price becomes the price of the resource.
        const QString parent = QStringLiteral("('R1', '合计', '', 0, -1, '0001')");
        const QString children = QStringLiteral("('R1', '甲', '[100]', 0, 0, '00010001'), "
                                                "('R1', '乙', '[50]', 0, 0, '00010002')");
        buildup(QStringLiteral("R1"), parentfirst ? parent + QStringLiteral(", ") + children
                                                  : children + QStringLiteral(", ") + parent);
        ASSERT_TRUE(prices::calcresourceprice(*s, QStringLiteral("R1"))) << parentfirst;
        // The result has to reach the price list, the items and the summary alike, in both dedj
        // and the market price.
        for (const QString table : {"cjb", "hlb", "rcj"}) {
            EXPECT_MONEY_EQ(price(table, QStringLiteral("R1"), QStringLiteral("dedj")), 150) << parentfirst;
            EXPECT_MONEY_EQ(price(table, QStringLiteral("R1")), 150) << parentfirst;
        }
    }
}

TEST_F(LabourPrices, ThreeLevelsCountEachAmountOnce) {
    // 合计 = 基本工资 (60) + 辅助工资 (夜餐津贴 4 + 年功津贴 6) + 工资附加费
    // (20 % of 基本工资); the middle level is not counted twice.
    buildup(QStringLiteral("R1"),
            QStringLiteral("('R1', '合计', '', 0, -1, '0001'),"
                           "('R1', '辅助工资', '', 0, 0, '00010002'),"
                           "('R1', '夜餐', '[夜餐津贴]', 0, 0, '000100020001'),"
                           "('R1', '年功津贴', '[6元]', 0, 0, '000100020002'),"
                           "('R1', '基本工资', '[基本工资标准]', 0, 0, '00010001'),"
                           "('R1', '工资附加费', '[基本工资×20%]', 0, 0, '00010003')"));
    // All prices start at 0, so every amount must come from this run. The fourth-level digits are
    // summed first (4 + 6 = 10), and 基本工资 must be 60 before 20 % of it can give 12. The total is
    // 60 + 10 + 12 = 82; counting the middle level twice would give 92.
    ASSERT_TRUE(prices::calcresourceprice(*s, QStringLiteral("R1")));
    EXPECT_DOUBLE_EQ(rowprice(QStringLiteral("辅助工资")), 10);
    EXPECT_DOUBLE_EQ(rowprice(QStringLiteral("工资附加费")), 12);
    EXPECT_MONEY_EQ(price(QStringLiteral("cjb"), QStringLiteral("R1")), 82);
    // formula1 stores the expression with the values filled in, here the 60 calculated in the same
    // run.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT formula1 FROM PriceManulCalFoundation WHERE Name = '工资附加费'")).toString(),
              QStringLiteral("60*20*0.01"));
    // The machine made of labour follows (savescdj).
    EXPECT_MONEY_EQ(price(QStringLiteral("cjb"), QStringLiteral("J1")), 10 * 5 + 2 * 82);
}

TEST_F(LabourPrices, RejectedExpressionKeepsTheRowAndNoIspriceRowStoresNothing) {
    buildup(QStringLiteral("R1"), QStringLiteral("('R1', '坏', '[(60]', 77, -1, '0001')"));
    // An unclosed bracket and a division by zero are no price.
    EXPECT_TRUE(prices::calcresourceprice(*s, QStringLiteral("R1")));
    // The preset 77 is not a result of any expression, so finding it again proves that the row was
    // left alone. It still goes to the price list as the row's price, and the call reports
    // success.
    EXPECT_DOUBLE_EQ(rowprice(QStringLiteral("坏")), 77);
    EXPECT_MONEY_EQ(price(QStringLiteral("cjb"), QStringLiteral("R1")), 77);
    // The unknown name turns into 0, which makes this 60/0. The preset is now 66, so that the old
    // 77 cannot be mistaken for it.
    buildup(QStringLiteral("R1"), QStringLiteral("('R1', '坏', '[60/没有的项目]', 66, -1, '0001')"));
    EXPECT_TRUE(prices::calcresourceprice(*s, QStringLiteral("R1")));
    EXPECT_DOUBLE_EQ(rowprice(QStringLiteral("坏")), 66);
    buildup(QStringLiteral("R1"), QStringLiteral("('R1', '甲', '[90]', 0, 0, '0001')"));
    EXPECT_FALSE(prices::calcresourceprice(*s, QStringLiteral("R1")));
    // Without an isprice row there is no price to hand on, so the 66 from the previous step
    // remains. This check relies on that step having run.
    EXPECT_MONEY_EQ(price(QStringLiteral("cjb"), QStringLiteral("R1")), 66);
}

TEST_F(LabourPrices, TableDialogStoresCellsIntoItsOwnTablesOnly) {
    grid::GridData g;
    prices::showlabourtable(*s, g, 0);
    ASSERT_EQ(g.colCount(), 7);
    EXPECT_EQ(g.text(0, 5), QStringLiteral("对应人工编码"));
    EXPECT_EQ(g.colWidthTwips(4), 1500);
    EXPECT_TRUE(g.isColHidden(6));
    // Two header rows and two grades, so row 3 is the grade with id 2.
    ASSERT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.text(3, 1), QStringLiteral("初级工"));

    // The new text is put into the grid first, and the old text goes along as the last argument,
    // as after an edit in the dialog.
    g.setText(3, 4, QStringLiteral("35"));
    EXPECT_TRUE(prices::savelabourcell(*s, g, 3, 4, QStringLiteral("30")));
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT WaterAndRiver FROM PriceManualBase WHERE id = 2")).toDouble(), 35);

    g.setText(3, 4, QStringLiteral("三十"));
    EXPECT_FALSE(prices::savelabourcell(*s, g, 3, 4, QStringLiteral("35")));
    // The refused text is replaced by the old one passed in, so the grid again agrees with the
    // table.
    EXPECT_EQ(g.text(3, 4), QStringLiteral("35"));
    EXPECT_EQ(prompts().shown().size(), 1);

    // A table or field outside the list is never written.
    g.setProperty("tag", QStringLiteral("cjb"));
    // The grid's tag property names the table to write to. With it set to cjb the edit is refused,
    // although the cell itself is ordinary.
    g.setText(3, 1, QStringLiteral("x"));
    EXPECT_FALSE(prices::savelabourcell(*s, g, 3, 1, QStringLiteral("初级工")));
    g.setProperty("tag", QStringLiteral("PriceManualBase"));
    // The tag is valid again, but header row 1 now holds a text that is no field name, and the
    // save is refused for that reason.
    g.setText(1, 1, QStringLiteral("id = 1; --"));
    g.setText(3, 1, QStringLiteral("y"));
    EXPECT_FALSE(prices::savelabourcell(*s, g, 3, 1, QStringLiteral("x")));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT Name FROM PriceManualBase WHERE id = 2")).toString(), QStringLiteral("初级工"));

    // Showing another table in the same grid replaces its layout: five columns instead of seven.
    // Column 3 of the first data row is the Cj amount.
    prices::showlabourtable(*s, g, 3);
    EXPECT_EQ(g.colCount(), 5);
    EXPECT_EQ(g.text(2, 3), QStringLiteral("10"));
}

TEST_F(LabourPrices, OkPricesEveryGradeWithItsOwnName) {
    buildup(QStringLiteral("R1"), QStringLiteral("('R1', '合计', '[基本工资标准+养老保险费]', 0, -1, '0001')"));
    buildup(QStringLiteral("R2"), QStringLiteral("('R2', '合计', '[基本工资标准+养老保险费]', 0, -1, '0001')"));
    // Both grades share one basis text, so the differing results come from the grade settings
    // alone. The session still names R1 at the start; R2 reaches 30 + 10 only if its own code and
    // name are in force while it is priced.
    EXPECT_EQ(prices::calclabourprices(*s), 2);
    EXPECT_MONEY_EQ(price(QStringLiteral("cjb"), QStringLiteral("R1")), 80);  // 60 + 20
    EXPECT_MONEY_EQ(price(QStringLiteral("cjb"), QStringLiteral("R2")), 40);  // 30 + 10 for 初级工
    EXPECT_MONEY_EQ(price(QStringLiteral("hlb"), QStringLiteral("R1"), QStringLiteral("dedj")), 80);
}

}  // namespace
}  // namespace gj::test
