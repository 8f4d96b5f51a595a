// The delete command on the fee summary grid: asked first, then the fee
// row deletion, whose status text comes back to the command's caller.
#include "calc/fee_display.h"
#include "fee_tables_fixture.h"
#include "platform/grid/grid_data.h"
#include "sheet/row_delete.h"

using namespace gj;

namespace {

struct FeeDeleteCommand : test::FeeTablesFixture {
    QStringList formulas() { return test::rowsof(d(), "SELECT gs FROM hzb WHERE glid = 3 AND syid = 0 ORDER BY id"); }
};

TEST_F(FeeDeleteCommand, AsksThenDeletesAndHandsTheStatusBack) {
    for (int i = 1; i <= 3; ++i)
        summaryrow(0, i, QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("行%1").arg(i),
                   i == 3 ? QStringLiteral("F1+F2") : QStringLiteral("100"));
    s.feesummaryfile = 0;
    // Fills grid 13 with the rows just stored for summary 0, so a row can be made current below.
    calc::xsjfb(s, 0);
    grid::GridData& g = *s.window.mstj(13);
    // The second data row, which the third row's formula F1+F2 reads as F2.
    g.setCurrentCell(g.fixedRows() + 1, 2);
    s.curgrid = 13;

    // The answer is set before the call because the command asks while it runs; No must leave all
    // three rows stored.
    test::prompts().answer(ui::Answer::No);
    EXPECT_EQ(sheet::deleterows(s, 1, 13).rows, 0);
    EXPECT_EQ(test::prompts().texts(), QStringList{sheet::kDeleteFeeRowQuestion});
    EXPECT_EQ(test::prompts().shown().at(0).style, ui::Style::Question);
    EXPECT_EQ(formulas().size(), 3);

    test::prompts().answer(ui::Answer::Yes);
    const sheet::RowsDeleted out = sheet::deleterows(s, 1, 13);
    EXPECT_EQ(out.rows, 1);
    // With row 2 gone, the formula that read it gets 0 in its place: F1+F2 becomes F1+0, and F1
    // still names the first row.
    EXPECT_EQ(formulas(), (QStringList{"100", "F1+0"}));
    EXPECT_TRUE(out.status.contains(QStringLiteral("已改为0")));
}

}  // namespace
