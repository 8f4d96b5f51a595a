// The quota-budget template's material price formula, (dedj+dwyf)*(1+
// cgbgfl/100), on a project the quick wizard has just made, where nobody
// has filled in a material's transport cost or purchase rate: the price
// calculators' results reach the market prices, a formula that cannot be
// worked out is told, and 材料二次搬运费 is at hand in the new window.
#include <algorithm>

#include "prices/material_formula.h"
#include "prices/transport_costs.h"
#include "prices/utility_prices.h"
#include "demo_estimate.h"

namespace gj::test {
namespace {

class PriceFormulaRoad : public DemoEstimate {};

// 运杂费计算 for 标准砖 (450.00 a 千块): one delivery place taking it all,
// one route of 30 km at 0.822 a km, 24.66. Closed, the market price is
// (450.00 + 24.66) × (1 + 0 / 100) = 474.66, the purchase rate being empty;
// A2-1's 材料费 at market prices grows by 5.236 千块 × 24.66 = 129.12 a 10 m3.
TEST_F(PriceFormulaRoad, TheTransportCostReachesTheMarketPriceOfAFreshProject) {
    quotabudget(QStringLiteral("运杂费"));
    if (HasFatalFailure()) return;
    EXPECT_EQ(session()->matpriceformula, QStringLiteral("(dedj+dwyf)*(1+cgbgfl/100)"));
    const qint64 a21 = quota(1, top, "A2-1", 1);
    recalculate();  // 标准砖 listed in 工料机汇总
    const double materials = field(a21, "scclf");
    EXPECT_MONEY_EQ(price("020401", "scdj"), 450);
    freight30km(QStringLiteral("020401"));
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    EXPECT_MONEY_EQ(price("020401", "dwyf"), 24.66);
    EXPECT_MONEY_EQ(price("020401", "scdj"), 474.66);
    EXPECT_MONEY_EQ(number(QStringLiteral("SELECT scdj FROM hlb WHERE id = %1 AND cjid = '020401'").arg(a21)), 474.66);
    recalculate();
    EXPECT_MONEY_EQ(field(a21, "scclf"), materials + 129.12);
}

// 电风水: the grid price typed 0.95 on 电价 makes it (90 × 0.95 + 10 ×
// 1.35) / 100 = 0.99, the tap-water price 4.40 on 水价 makes it (4.40 × 75
// + 25 × 6) / 100 = 4.80. Closed, each becomes the utility's quota price,
// and through the formula (no transport cost, no rate) its market price.
TEST_F(PriceFormulaRoad, TheUtilityPricesReachTheMarketPrices) {
    quotabudget(QStringLiteral("电风水"));
    if (HasFatalFailure()) return;
    quota(1, top, "A2-1", 1);
    recalculate();
    const struct {
        const char* code;
        const char* parameter;
        const char* typed;
        double price;
    } cases[] = {{"020502", "电网电价", "0.95", 0.99}, {"020501", "自来水价", "4.4", 4.8}};
    {
        prices::UtilityCalculator u(*session());
        u.load();
        for (const auto& c : cases) {
            const int tab = int(std::find(u.utilitycodes().begin(), u.utilitycodes().end(), QString::fromLatin1(c.code)) -
                                u.utilitycodes().begin());
            ASSERT_LT(tab, 4) << c.code;
            u.tabclick(tab);
            grid::GridData& g = u.sheet();
            const int row = g.findRow(QString::fromUtf8(c.parameter), g.fixedRows(), 2);
            ASSERT_GE(row, 0) << c.parameter;
            const QString old = g.text(row, prices::UtilityCalculator::kValueColumn);
            g.setText(row, prices::UtilityCalculator::kValueColumn, QString::fromLatin1(c.typed));
            u.afteredit(0, row, prices::UtilityCalculator::kValueColumn, old);
        }
        u.close();
    }
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_MONEY_EQ(price(c.code, "dedj"), c.price);
        EXPECT_MONEY_EQ(price(c.code, "scdj"), c.price);
    }
}

// A formula that gives no price (a division by the empty purchase rate)
// chosen in 设置材料单价计算公式: every material keeps its price, and the
// user is told which; 材料二次搬运费 is enabled on the window from the start.
TEST_F(PriceFormulaRoad, AFormulaThatCannotBeWorkedOutIsToldAndTheHandlingFeeIsAtHand) {
    quotabudget(QStringLiteral("公式"));
    if (HasFatalFailure()) return;
    QAction* handling = main()->findChildren<QAction*>(QStringLiteral("miEclby")).value(0);
    ASSERT_TRUE(handling);
    EXPECT_TRUE(handling->isEnabled() && handling->isVisible());
    quota(1, top, "A2-1", 1);
    recalculate();
    const prices::FormulaTemplate start = prices::djjsstart(*session());
    ASSERT_FALSE(start.name.isEmpty());
    prompts().clear();
    ASSERT_EQ(prices::savedjjs(*session(), start, start.id, start.name, QStringLiteral("dedj/cgbgfl"), start.explanation),
              prices::DjjsOutcome::Saved);
    ASSERT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().firsttext().startsWith(QStringLiteral("材料单价计算公式 dedj/cgbgfl 算不出")))
        << prompts().firsttext().toStdString();
    EXPECT_TRUE(prompts().firsttext().contains(QStringLiteral("020401 标准砖")));
    EXPECT_MONEY_EQ(price("020401", "scdj"), 450);
}

}  // namespace
}  // namespace gj::test
