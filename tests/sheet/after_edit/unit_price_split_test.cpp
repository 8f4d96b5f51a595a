// 单价分摊: the split proposed for a new unit price, the adjustment
// resources written on OK so that the repriced row carries the shares, and
// the dialog showing the price in boxes 1 and 8.
#include "conversions/unit_price_split.h"

#include <QLineEdit>
#include <QPushButton>

#include "../cell_edit/edit_fixture.h"
#include "calc/price_row.h"
#include "conversions/forms/frmdjft.h"

namespace gj::test {
namespace {

// Checks how a new unit price is divided into cost shares and written back to the row. Each test
// starts from one item priced at 34 from two labour resources and one material. The proposal, the
// stored adjustments and the dialog joining both are tested in turn; after storing, the tests run
// calc::pricerow before they read the row's shares.
class UnitPriceSplit : public EditFixture {
protected:
    static constexpr qint64 kItem = 70;
    void SetUp() override {
        EditFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // inserts would run on a half-built fixture.
        if (HasFatalFailure()) return;
        row(kItem, 1, 3, kBill, 6, QStringLiteral("估价"), QStringLiteral("暂估项目"), 1, 0);
        d().execute(QStringLiteral("UPDATE tjb SET debh = NULL, fy = '0', delb = 3 WHERE id = ?"), {kItem});
        resource(kItem, QStringLiteral("R1"), QStringLiteral("综合工日"), 1, 20, 1, QStringLiteral("工日"));
        resource(kItem, QStringLiteral("M1"), QStringLiteral("水泥"), 2, 10, 1, QStringLiteral("t"));
        // Priced at 1, so its amount is its money: 4.
        resource(kItem, QStringLiteral("rgtz"), QStringLiteral("A 人工调整"), 1, 1, 4);
        calc::pricerow(*s, kItem, 1);
    }
};

TEST_F(UnitPriceSplit, TheNewPriceIsProposedInTheCurrentProportions) {
    const conversions::UnitPriceSplit split =
        conversions::loadunitpricesplit(*s, kItem, QStringLiteral("68"));
    EXPECT_DOUBLE_EQ(split.oldprice, 34);  // 20 + 4 labour, 10 material
    EXPECT_DOUBLE_EQ(split.rgf, 24);
    EXPECT_DOUBLE_EQ(split.clf, 10);
    EXPECT_DOUBLE_EQ(split.glf, 0);
    // 68 is twice the old 34, so each share doubles: 24 * 68 / 34 = 48.
    EXPECT_DOUBLE_EQ(split.newrgf, 48);
    EXPECT_DOUBLE_EQ(split.newclf, 20);
    EXPECT_DOUBLE_EQ(split.newjxf, 0);
    EXPECT_DOUBLE_EQ(split.newglf, 0);
    // A price that is no number proposes nothing.
    EXPECT_DOUBLE_EQ(conversions::loadunitpricesplit(*s, kItem, QStringLiteral("abc")).newrgf, 0);
}

TEST_F(UnitPriceSplit, OkMakesTheRowCarryTheShares) {
    conversions::applyunitpricesplit(*s, kItem, 30, 15, 2.5);
    // The 4 that rgtz held is replaced, not added to.
    EXPECT_DOUBLE_EQ(hlbnumber(kItem, QStringLiteral("rgtz"), QStringLiteral("shl")), 10);  // 30 - 20 of R1
    // M1 already brings 10, so 15 needs 5 more; with no machine resource, jxtz carries the whole
    // 2.5.
    EXPECT_DOUBLE_EQ(hlbnumber(kItem, QStringLiteral("cltz"), QStringLiteral("shl")), 5);
    EXPECT_DOUBLE_EQ(hlbnumber(kItem, QStringLiteral("jxtz"), QStringLiteral("shl")), 2.5);
    EXPECT_EQ(field(kItem, QStringLiteral("zjid")).toInt(), 0);
    calc::pricerow(*s, kItem, 1);
    EXPECT_MONEY_EQ(number(kItem, QStringLiteral("rgf")), 30);
    EXPECT_MONEY_EQ(number(kItem, QStringLiteral("clf")), 15);
    EXPECT_MONEY_EQ(number(kItem, QStringLiteral("jxf")), 2.5);
}

TEST_F(UnitPriceSplit, TheDialogShowsThePriceAndWritesOnOk) {
    conversions::Frmdjft dialog(*s, kItem);
    dialog.load(QStringLiteral("68"));
    EXPECT_EQ(dialog.box(1)->text(), QStringLiteral("68"));
    EXPECT_EQ(dialog.box(8)->text(), QStringLiteral("68"));
    EXPECT_EQ(dialog.box(2)->text(), QStringLiteral("48"));
    EXPECT_EQ(dialog.box(3)->text(), QStringLiteral("20"));
    // The user moves 8 from material to machine; management takes the rest.
    dialog.box(3)->setText(QStringLiteral("12"));
    dialog.box(4)->setText(QStringLiteral("5"));
    // setText does not emit textEdited, so the signal is sent by hand; box 5 then becomes 68 - 48
    // - 12 - 5 = 3.
    emit dialog.box(4)->textEdited(QStringLiteral("5"));
    EXPECT_EQ(dialog.box(5)->text(), QStringLiteral("3"));
    dialog.findChild<QPushButton*>(QStringLiteral("Command1(0)"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    calc::pricerow(*s, kItem, 1);
    EXPECT_MONEY_EQ(number(kItem, QStringLiteral("rgf")), 48);
    EXPECT_MONEY_EQ(number(kItem, QStringLiteral("clf")), 12);
    EXPECT_MONEY_EQ(number(kItem, QStringLiteral("jxf")), 5);
}

}  // namespace
}  // namespace gj::test
