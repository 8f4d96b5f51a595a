// The shipped budget sheets, bill list, cost summaries, resource summaries
// and price-difference tables, each run through the report events of a
// project window (so through the titled builders) over a demo unit entered
// with the program's own commands, and compared with a reviewed reference.
// The amounts a cost engineer checks first are checked against the sheet:
// each division's lines and the grand total of the budget sheet, and the
// bill list's composite unit prices.
#include "../../../calc/demo_costing/demo_unit.h"
#include "../../rendered_report.h"
#include "../quota_budget_unit.h"
#include "platform/numbers/numbers.h"
#include "support/golden.h"

namespace gj::test {
namespace {

bool golden(const QString& dump, const char* file) {
    const ::testing::AssertionResult same =
        matchesgolden(dump.toUtf8(), QStringLiteral("reports/budget/") + QString::fromUtf8(file) + QStringLiteral(".txt"));
    EXPECT_TRUE(same);
    return same;
}

// A bill-of-quantities unit (two bills priced from the demo library, bricks
// bought above the quota price, "汇总计算").
class BillUnitReports : public WithReportState<DemoUnit> {
protected:
    RenderedReport rendered;
};

TEST_F(BillUnitReports, ShippedTemplatesRenderAsReviewed) {
    build(true);
    if (HasFatalFailure()) return;
    // The second bill is bill 8 of the sheet, with its quota item.
    d().execute(QStringLiteral("UPDATE tjb SET id1 = 8 WHERE id IN (?, ?)"), {kBill2, kItem2});
    // Bill list: each bill's composite unit price is the sheet's.
    golden(rendered.render(*s, QStringLiteral("清单项目定额组成表")), "清单项目定额组成表");
    const QStringList prices = rendered.values("单价");
    const QList<qint64> bills{kBill, kBill2};
    ASSERT_EQ(prices.size(), bills.size());
    for (qsizetype i = 0; i < bills.size(); ++i) {
        const double dj = d().scalar(QStringLiteral("SELECT dj FROM tjb WHERE id = ?"), {bills[i]}).toDouble();
        EXPECT_GT(dj, 0);
        EXPECT_DOUBLE_EQ(num::val(prices[i]), dj);
    }
    for (const char* file :
         {"单位工程汇总表", "单位工程费用表带项目汇总", "工料机汇总表主材材料", "工料机汇总表主材设备",
          "工料机汇总表主材及设备", "工料机汇总表分类", "工料机汇总表不计设备", "材料价差表分实体及措施"}) {
        SCOPED_TRACE(file);
        golden(rendered.render(*s, QString::fromUtf8(file)), file);
    }
}

// A quota-budget unit as a new user enters it: two divisions with their
// quota items, rolled up.
class QuotaUnitReports : public WithReportState<QuotaBudgetUnit> {
protected:
    RenderedReport rendered;
};

TEST_F(QuotaUnitReports, TheBudgetSheetWithFeeLinesAgreesWithTheSheet) {
    enterunit();
    if (HasFatalFailure()) return;
    s->optionflags[27] = -1;
    golden(rendered.render(*s, QStringLiteral("预算书带取费")), "预算书带取费");
    const QStringList names = rendered.values("名称"), totals = rendered.values("合价");
    SCOPED_TRACE((names.join(" | ") + " / " + totals.join(" | ")).toStdString());
    for (const auto& [division, name] : {std::pair{earth, "土石方工程"}, std::pair{masonry, "砌筑工程"}}) {
        // The division row, its 小计 and its program's 合计 line carry the
        // division's amount.
        const qsizetype r = names.indexOf(QString::fromUtf8(name));
        ASSERT_GE(r, 0) << name;
        EXPECT_DOUBLE_EQ(num::val(totals[r]), hj(division));
        const qsizetype sub = names.indexOf(QStringLiteral("小计："), r);
        ASSERT_GT(sub, r);
        EXPECT_DOUBLE_EQ(num::val(totals[sub]), hj(division));
        const qsizetype sum = names.indexOf(QStringLiteral("合计"), sub);
        ASSERT_GT(sum, sub);
        EXPECT_NEAR(num::val(totals[sum]), hj(division), 0.005);
    }
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.last(), QStringLiteral("总计："));
    EXPECT_NEAR(num::val(totals.last()), hj(earth) + hj(masonry), 0.005);

    // Without option 27 the sheet prints its rows only, dressed.
    s->optionflags[27] = 0;
    golden(rendered.render(*s, QStringLiteral("预算书带取费")), "预算书");
    EXPECT_FALSE(rendered.values("名称").contains(QStringLiteral("总计：")));
}

}  // namespace
}  // namespace gj::test
