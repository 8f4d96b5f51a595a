// The material price formula: what it may read, its value on one row of the
// price list, the Frmdjjs OK that renames, re-prices and explains, and the
// one message a refused formula gives.
#include "platform/grid/grid_data.h"
#include "prices/market_prices/market_prices_fixture.h"
#include "prices/material_formula.h"

namespace gj::test {
namespace {

class MaterialFormula : public MarketPriceUnit {
protected:
    void SetUp() override {
        MarketPriceUnit::SetUp();
        d().executeScript(QStringLiteral(
            "UPDATE cjb SET dwyf = 12, cgbgfl = 2 WHERE cjid = 'C1';"
            "UPDATE cjb SET dwyf = 4, cgbgfl = 2 WHERE cjid = 'S1';"
            "INSERT INTO GljMaterialCalTempletSort (CalSortID, CalSort, gs, PriceFormula) VALUES "
            "  (1, '原价', 'dedj', '定额价'),"
            "  (2, '加运杂费', '(dedj+dwyf)*(1+cgbgfl/100)', '定额价加运杂费，再加采购及保管费');"
            "INSERT INTO xtxx (mc, nr) VALUES ('材料单价计算', '原价');"
            "INSERT INTO gcxx (bl, mc, nr) VALUES ('DJJS', '材料单价计算', '原价');"));
        s->matpricecalc = -1;
        s->matpricesort = QStringLiteral("原价");
        s->matpriceformula = QStringLiteral("dedj");
    }
    QString setting(const QString& sql) { return d().scalar(sql).toString(); }
};

TEST_F(MaterialFormula, ReadsOnlyNumbersSignsAndTheBuildUpFields) {
    struct Case {
        const char* formula;
        bool accepted;
    };
    const Case cases[] = {
        {"(dedj+dwyf)*(1+cgbgfl/100)", true},
        {"DEDJ * xs + bsf - -1", true},
        {"", true},
        {"mc", false},                             // a text field
        {"cjlb*2", false},                         // numeric, but no build-up field
        {"sin(dedj)", false},                      // a function
        {"dedj from cjb; delete from cjb", false}, // SQL
        {"dedj+'1'", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prices::materialformulafault(QString::fromUtf8(c.formula)).isEmpty(), c.accepted) << c.formula;
}

// An empty build-up field is a cost nobody entered (0); an empty quota
// price, or a division by zero, gives no value.
TEST_F(MaterialFormula, EmptyBuildUpCountsZeroAndDivisionByZeroGivesNoValue) {
    const QString formula = QStringLiteral("(dedj+dwyf)*(1+cgbgfl/100)");
    EXPECT_DOUBLE_EQ(*prices::matpricevalue(d(), formula, QStringLiteral("C1")), 318.24);  // (300+12)×1.02
    EXPECT_DOUBLE_EQ(*prices::matpricevalue(d(), formula, QStringLiteral("W1")), 5);  // (5+0)×(1+0/100)
    EXPECT_FALSE(prices::matpricevalue(d(), QStringLiteral("dedj/(cgbgfl-2)"), QStringLiteral("C1")));
    d().execute(QStringLiteral("UPDATE cjb SET dedj = NULL WHERE cjid = 'W1'"));
    EXPECT_FALSE(prices::matpricevalue(d(), formula, QStringLiteral("W1")));
    EXPECT_FALSE(prices::matpricevalue(d(), formula, QStringLiteral("NONE")));
}

TEST_F(MaterialFormula, AnotherTemplateChosenRenamesAndRepricesEveryMaterial) {
    grid::GridData& info = *s->window.mstj(0);
    info.setRowCount(3);
    info.setColCount(3);
    info.setCurrentCell(2, 2);
    const prices::FormulaTemplate start = prices::djjsstart(*s);
    ASSERT_EQ(start.id, 1);
    const auto chosen = prices::formulatemplate(d(), QStringLiteral("加运杂费"));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(prices::savedjjs(*s, start, chosen->id, chosen->name, chosen->formula, chosen->explanation),
              prices::DjjsOutcome::Saved);
    EXPECT_EQ(setting(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '材料单价计算'")), QStringLiteral("加运杂费"));
    EXPECT_EQ(setting(QStringLiteral("SELECT nr FROM gcxx WHERE bl = 'DJJS'")), QStringLiteral("加运杂费"));
    EXPECT_EQ(info.text(2, 2), QStringLiteral("加运杂费"));
    EXPECT_EQ(s->matpriceformula, chosen->formula);
    EXPECT_EQ(s->matpricesort, QStringLiteral("加运杂费"));
    // Every material with a value, through the price list, the items and the
    // summary; water has no transport cost and keeps its price; mixes follow
    // their components.
    for (const QString table : {"cjb", "hlb", "rcj"}) {
        EXPECT_MONEY_EQ(price(table, QStringLiteral("C1")), 318.24);
        EXPECT_MONEY_EQ(price(table, QStringLiteral("S1")), 65.28);  // (60+4)×1.02
    }
    EXPECT_MONEY_EQ(price(QStringLiteral("cjb"), QStringLiteral("W1")), 5);
    EXPECT_MONEY_EQ(price(QStringLiteral("cjb"), QStringLiteral("M1")), 0.3 * 318.24 + 1.1 * 65.28 + 0.3 * 5);
    EXPECT_MONEY_EQ(price(QStringLiteral("cjb"), QStringLiteral("R1")), 100);
    EXPECT_TRUE(prompts().shown().isEmpty());
}

TEST_F(MaterialFormula, OkStoresOnlyWhatChanged) {
    const prices::FormulaTemplate start = prices::djjsstart(*s);
    // A new explanation only: nothing is priced.
    ASSERT_EQ(prices::savedjjs(*s, start, start.id, start.name, start.formula, QStringLiteral("按定额价")),
              prices::DjjsOutcome::Saved);
    EXPECT_EQ(setting(QStringLiteral("SELECT PriceFormula FROM GljMaterialCalTempletSort WHERE CalSortID = 1")),
              QStringLiteral("按定额价"));
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("C1")), 300);
    // A new name of the template without the settings row: the row is not added.
    d().execute(QStringLiteral("DELETE FROM xtxx WHERE mc = '材料单价计算'"));
    ASSERT_EQ(prices::savedjjs(*s, start, start.id, QStringLiteral("定额原价"), start.formula, start.explanation),
              prices::DjjsOutcome::Saved);
    EXPECT_EQ(setting(QStringLiteral("SELECT CalSort FROM GljMaterialCalTempletSort WHERE CalSortID = 1")),
              QStringLiteral("定额原价"));
    EXPECT_FALSE(d().scalar(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '材料单价计算'")).isValid());
}

TEST_F(MaterialFormula, EmptyNameOrRefusedFormulaKeepsTheDialogAndStoresNothing) {
    const prices::FormulaTemplate start = prices::djjsstart(*s);
    EXPECT_EQ(prices::savedjjs(*s, start, start.id, QString(), QStringLiteral("dedj*2"), start.explanation),
              prices::DjjsOutcome::NoName);
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("请录入公式名称!")});
    prompts().clear();
    EXPECT_EQ(prices::savedjjs(*s, start, start.id, QStringLiteral("新名称"),
                               QStringLiteral("dedj from cjb union select 1"), start.explanation),
              prices::DjjsOutcome::FormulaFault);
    ASSERT_EQ(prompts().shown().size(), 1);
    EXPECT_TRUE(prompts().firsttext().startsWith(QStringLiteral("材料单价计算公式有误")));
    EXPECT_EQ(setting(QStringLiteral("SELECT gs FROM GljMaterialCalTempletSort WHERE CalSortID = 1")),
              QStringLiteral("dedj"));
    EXPECT_EQ(setting(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '材料单价计算'")), QStringLiteral("原价"));
    EXPECT_EQ(s->matpriceformula, QStringLiteral("dedj"));
}

TEST_F(MaterialFormula, RefusedProjectFormulaIsToldOnceAndPricesStay) {
    s->matpriceformula = QStringLiteral("dedj+mc");  // as a damaged project file may carry it
    EXPECT_EQ(prices::formulaprices(*s, {QStringLiteral("C1"), QStringLiteral("S1")}), 0);
    EXPECT_EQ(prompts().shown().size(), 1);
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("C1")), 300);
}

}  // namespace
}  // namespace gj::test
