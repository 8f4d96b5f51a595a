// A new user's budget sheet: a project from the demo quota-budget template,
// divisions and quota items entered through the sheet's own commands, the
// sheet rolled up, then the shipped budget-sheet template run with option 27
// on. The division lines and the grand total must agree with the sheet.
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/info_pages.h"
#include "quota_budget_unit.h"
#include "reports/builders/budget_builders.h"
#include "reports/engine/report.h"
#include "reports/field_positions.h"
#include "reports/query_rewrite.h"

namespace gj::test {
namespace {

class NewUserBudget : public QuotaBudgetUnit {};

TEST_F(NewUserBudget, DivisionLinesAndTheGrandTotalAgreeWithTheSheet) {
    enterunit();
    ASSERT_GT(hj(earth), 0);
    ASSERT_GT(hj(masonry), 0);

    reports::Report report;
    ASSERT_TRUE(report.loadfromfile(dataBuild() + QStringLiteral("/报表文件/预算书带取费.vxbb")));
    const reports::RewrittenQuery q = reports::fjgcsy(report.query(), report, 3, report.title());
    const auto data = project::runpagequery(d(), q.query);
    ASSERT_TRUE(data);
    grid::GridData buffer;
    buffer.setColCount(int(data->columns.size()) + 1);
    buffer.setRowCount(int(data->rows.size()) + 1);
    for (int c = 0; c < data->columns.size(); ++c) buffer.setText(0, c + 1, data->columns[c]);
    for (int r = 0; r < data->rows.size(); ++r)
        for (int c = 0; c < data->rows[r].size(); ++c) {
            const QVariant& v = data->rows[r][c];
            if (!v.isNull()) buffer.setText(r + 1, c + 1, v.typeId() == QMetaType::Double ? num::plainText(v.toDouble()) : v.toString());
        }
    s->optionflags[27] = -1;
    s->optionflags[28] = 0;
    reports::BuildContext ctx = reports::makebuildcontext(*s, buffer, report, q.query, 0,
                                                          reports::findfieldpositions(report, data->columns, 0));
    reports::budgetwithfees(ctx);
    reports::budgetrowdressing(ctx);

    const int name = int(data->columns.indexOf("名称")) + 1, total = int(data->columns.indexOf("合价")) + 1;
    QStringList printed;
    for (int r = 1; r < buffer.rowCount(); ++r) printed << buffer.text(r, name) + "=" + buffer.text(r, total);
    SCOPED_TRACE(printed.join(" | ").toStdString());
    const auto rowof = [&](const QString& text) {
        for (int r = 1; r < buffer.rowCount(); ++r)
            if (buffer.text(r, name) == text) return r;
        return -1;
    };
    for (const auto& [division, label] : {std::pair{earth, QStringLiteral("土石方工程")}, std::pair{masonry, QStringLiteral("砌筑工程")}}) {
        const int r = rowof(label);
        ASSERT_GT(r, 0);
        EXPECT_DOUBLE_EQ(num::val(buffer.text(r, total)), hj(division));
        // Its 小计 two rows down, its fee lines after an empty row.
        EXPECT_EQ(buffer.text(r + 2, name), "小计：");
        EXPECT_DOUBLE_EQ(num::val(buffer.text(r + 2, total)), hj(division));
        // The program's 合计 line carries the division's amount to the cent;
        // the summed unit price prints no amount.
        int sum = r + 3;
        while (sum < buffer.rowCount() && buffer.text(sum, name) != "合计") ++sum;
        EXPECT_NEAR(num::val(buffer.text(sum, total)), hj(division), 0.005);
        EXPECT_EQ(buffer.text(sum - 1, name), "单价");
        EXPECT_EQ(buffer.text(sum - 1, total), "");
    }
    const int last = buffer.rowCount() - 1;
    EXPECT_EQ(buffer.text(last, name), "总计：");
    EXPECT_NEAR(num::val(buffer.text(last, total)), hj(earth) + hj(masonry), 0.005);
}

}  // namespace
}  // namespace gj::test
