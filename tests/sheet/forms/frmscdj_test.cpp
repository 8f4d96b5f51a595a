// The market-price pick list: Enter and double-click pick, Esc leaves the
// price; each hides the form, which ends the caller's modal wait.
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include "project/project_session.h"
#include "sheet/forms/frmscdj.h"
#include "sheet/market_price_pick.h"
#include "support/test_support.h"

using namespace gj;

namespace {

class FrmscdjTest : public ::testing::Test {
protected:
    project::ProjectSession s{0};
    grid::GridData& summary() { return *s.window.mstj(12); }

    void SetUp() override {
        // Without a project nothing is stored, but the cell shows the pick.
        grid::GridData& g = summary();
        g.setColCount(9);
        g.setRowCount(3);
        g.setFixedRows(2);
        g.setText(2, 1, QStringLiteral("00001"));
        g.setText(2, 7, QStringLiteral("100"));
        g.setCurrentCell(2, 1);
    }
    // Shows the form modally, presses `key` on the list once it shows, and
    // tells whether the modal wait ended.
    bool runwithkey(sheet::Frmscdj& form, int key) {
        bool ended = false;
        QTimer::singleShot(0, [&] {
            form.list()->setFocus();
            QTest::keyClick(form.list(), Qt::Key(key));
        });
        form.exec();
        ended = !form.isVisible();
        return ended;
    }
};

TEST_F(FrmscdjTest, EnterPicksAndEscLeavesThePrice) {
    sheet::Frmscdj form(s);
    form.fill({sheet::marketpriceitem(QStringLiteral("15.2"), QStringLiteral("信息价")),
               sheet::marketpriceitem(QStringLiteral("16"), QStringLiteral("市场价"))});
    ASSERT_EQ(form.list()->count(), 2);
    EXPECT_EQ(form.list()->objectName(), QStringLiteral("List2"));

    form.list()->setCurrentRow(1);
    EXPECT_TRUE(runwithkey(form, Qt::Key_Escape));
    EXPECT_EQ(summary().text(2, 7), QStringLiteral("100"));

    form.list()->setCurrentRow(0);
    EXPECT_TRUE(runwithkey(form, Qt::Key_Return));
    EXPECT_EQ(summary().text(2, 7), QStringLiteral("15.2"));
    EXPECT_TRUE(summary().isBold(2, 7));
}

}  // namespace
