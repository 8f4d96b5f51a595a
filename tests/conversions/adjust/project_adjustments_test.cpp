// 统一调整工程量, 市场价系数 and 材价系数调整 on sheet 1 of the demo
// template (a division, a bill of 20 m3, a quota of 5 m3 and one of 5 ×
// 100m3).
#include "conversions/project_adjustments.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include "../../sheet/cell_edit/edit_fixture.h"
#include "conversions/forms/adjustment_dialogs.h"

namespace gj::test {
namespace {

using namespace conversions;

// The value 1 is matched by its text: "1" gives One, while "1.0" passes as Ok. A factor of 2 is
// still accepted and 2.5 is TooLarge.
TEST(QuantityFactor, ChecksRunInTheirOrder) {
    const struct {
        const char* text;
        FactorCheck check;
    } cases[] = {
        {"", FactorCheck::Empty},      {"1", FactorCheck::One},      {"0", FactorCheck::AskZero},
        {"abc", FactorCheck::NotNumber}, {"1.1x", FactorCheck::NotNumber}, {"2.5", FactorCheck::TooLarge},
        {"2", FactorCheck::Ok},        {"1.0", FactorCheck::Ok},     {"0.5", FactorCheck::Ok},
    };
    for (const auto& c : cases) EXPECT_EQ(checkquantityfactor(QString::fromUtf8(c.text)), c.check) << c.text;
}

// The quantity is multiplied by f, scaled by k, and divided by f again. For 1.5 with f = 100 and k
// = "1.1" that is 150, then 165, then 1.65. A restore divides by k instead, so 1.65 becomes 150 /
// 100 = 1.5 and the factor drops out of the formula. With f = 1 the brackets and the divisor are
// left out.
TEST(QuantityFactor, FormulasKeepTheFactorAsTypedAndTheUnitFactor) {
    const struct {
        double q, f;
        // Kept as text because its spelling goes into the formula: "1.10" must come back as
        // "2*1.10" although the quantity is 2.2.
        const char* k;
        bool restore;
        double quantity;
        const char* formula;
    } cases[] = {
        {12.3456, 1, "1.1", false, 13.5806, "12.346*1.1"},  // q to 3 decimals first
        {0.0125, 1, "2", false, 0.024, "0.012*2"},          // half to even
        {1.5, 100, "1.1", false, 1.65, "(150*1.1)/100"},
        {2, 1, "1.10", false, 2.2, "2*1.10"},
        {13.5806, 1, "1.1", true, 12.346, "12.346"},
        {1.65, 100, "1.1", true, 1.5, "(150)/100"},
    };
    for (const auto& c : cases) {
        const ScaledQuantity s = scalequantity(c.q, c.f, QString::fromUtf8(c.k), c.restore);
        // The scaled values are binary doubles, so they are compared within a tolerance; the
        // formula is text and must match exactly.
        EXPECT_NEAR(s.quantity, c.quantity, 1e-9) << c.formula;
        EXPECT_EQ(s.formula, QString::fromUtf8(c.formula));
    }
}

class SheetAdjustments : public EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked before the fixture's data is used.
        if (HasFatalFailure()) return;
        // Four decimals make the rounding to three visible: the formulas below start from 12.346.
        d().execute(QStringLiteral("UPDATE tjb SET gcl = 12.3456 WHERE id = ?"), {kQuota});
        load();
        prompts().clear();
    }
    // Gives each row as gcl=jsgs[grid column 7], so one comparison covers both the row's fields
    // and what the sheet displays. A row without a formula ends in "=[]" or, with a quantity, in
    // "=20[]"-like text.
    QString quantities() {
        QStringList out;
        for (const qint64 id : {kDivision, kBill, kQuota, kQuota100}) {
            const int r = gridrow(1, id);
            out << QStringLiteral("%1=%2[%3]").arg(text(id, QStringLiteral("gcl")), text(id, QStringLiteral("jsgs")),
                                                    g(1).text(r, 7));
        }
        return out.join(QLatin1Char(' '));
    }
};

TEST_F(SheetAdjustments, AdjustingKeepsTheDialogAndRestoringUnloadsIt) {
    // The test never deletes the dialog. The QPointer turns null once the dialog is destroyed,
    // which is how the two outcomes are told apart.
    QPointer<Frmtzgcl> dialog = new Frmtzgcl;
    dialog->setsession(s.get());
    dialog->factorbox()->setText(QStringLiteral("1.1"));
    dialog->findChild<QPushButton*>(QStringLiteral("Command1(0)"))->click();
    EXPECT_EQ(quantities(), QStringLiteral("0=[] 22=20*1.1[20*1.1] 13.5806=12.346*1.1[12.346*1.1] "
                                           "5.5=(500*1.1)/100[(500*1.1)/100]"));
    EXPECT_EQ(g(1).text(gridrow(1, kQuota), 8), QStringLiteral("13.5806"));
    // Hidden with its factor: the same factor restores.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The flush above runs any pending deleteLater, so a deletion scheduled by the adjustment
    // would already show here as a null pointer.
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->factorbox()->text(), QStringLiteral("1.1"));
    dialog->restorebox()->setChecked(true);
    dialog->findChild<QPushButton*>(QStringLiteral("Command1(0)"))->click();
    // The quota returns to 12.346 and not to its first 12.3456: the adjustment rounded it before
    // scaling, and 13.5806 / 1.1 gives only the rounded value.
    EXPECT_EQ(quantities(), QStringLiteral("0=[] 20=20[20] 12.346=12.346[12.346] 5=(500)/100[(500)/100]"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(prompts().texts().isEmpty());
}

TEST_F(SheetAdjustments, RefusalsChangeNothingAndZeroIsAskedFirst) {
    Frmtzgcl dialog;
    dialog.setsession(s.get());
    const QString before = quantities();
    for (const char* refused : {"", "1", "abc", "2.5"}) {
        dialog.factorbox()->setText(QString::fromUtf8(refused));
        EXPECT_FALSE(dialog.ok()) << refused;
    }
    // One message for each refused text, in the order of the loop.
    EXPECT_EQ(prompts().texts(), (QStringList{kFactorEmpty, kFactorOne, kFactorNotNumber, kFactorTooLarge}));
    dialog.factorbox()->setText(QStringLiteral("0"));
    prompts().answer(ui::Answer::No);
    EXPECT_FALSE(dialog.ok());
    // Restoring by 0 would divide by it.
    dialog.restorebox()->setChecked(true);
    // Yes gets past the question about zero, so this refusal comes from the restore check that
    // follows it.
    prompts().answer(ui::Answer::Yes);
    EXPECT_FALSE(dialog.ok());
    // The first four texts belong to the loop above. The question was asked twice, and only the
    // Yes led on to the restore message.
    EXPECT_EQ(prompts().texts().mid(4), (QStringList{kAskFactorZero, kAskFactorZero, kFactorZeroRestore}));
    EXPECT_EQ(quantities(), before);
    dialog.restorebox()->setChecked(false);
    prompts().answer(ui::Answer::Yes);
    EXPECT_TRUE(dialog.ok());
    // The quantities become 0, but the formulas keep their base, as in 20*0.
    EXPECT_EQ(quantities(), QStringLiteral("0=[] 0=20*0[20*0] 0=12.346*0[12.346*0] 0=(500*0)/100[(500*0)/100]"));
}

TEST_F(SheetAdjustments, SelectedRowsOnlyWhicheverWayTheSelectionWasMade) {
    // The selection starts at kQuota100 and ends at kQuota, the reverse of the order in which
    // quantities() lists them.
    g(1).setCurrentCell(gridrow(1, kQuota100), 2);
    g(1).setSelectionEnd(gridrow(1, kQuota), 2);
    EXPECT_EQ(adjustquantities(*s, QStringLiteral("2"), false, true), 2);
    // The bill stays at 20 without a formula; only the two selected quotas are doubled, 12.346 to
    // 24.692 and 500 / 100 to 1000 / 100.
    EXPECT_EQ(quantities(), QStringLiteral("0=[] 20=[] 24.692=12.346*2[12.346*2] "
                                           "10=(500*2)/100[(500*2)/100]"));
}

// Z1 is of class 5 and R1 of class 1, so choosing class 5 must move 100 to 120 and leave 40 alone.
TEST_F(SheetAdjustments, MarketPriceCoefficientScalesTheChosenClass) {
    resource(kQuota, QStringLiteral("R1"), QStringLiteral("综合工日"), 1, 40, 1);
    resource(kQuota, QStringLiteral("Z1"), QStringLiteral("钢管"), 5, 100, 1);
    const auto price = [this](const char* code) { return hlbnumber(kQuota, QString::fromLatin1(code), QStringLiteral("scdj")); };
    Frmxs dialog;
    dialog.setsession(s.get());
    EXPECT_EQ(dialog.coefficientbox()->text(), QStringLiteral("1"));
    dialog.coefficientbox()->setText(QStringLiteral("1,2"));
    EXPECT_FALSE(dialog.ok());
    dialog.coefficientbox()->setText(QStringLiteral("0"));
    EXPECT_FALSE(dialog.ok());
    // Only "1,2" brings up a message; the coefficient 0 is refused silently.
    EXPECT_EQ(prompts().texts(), QStringList{kPriceFactorNotNumber});
    dialog.choose(4);  // 主材
    dialog.coefficientbox()->setText(QStringLiteral("1.2"));
    prompts().answer(ui::Answer::Yes);
    EXPECT_TRUE(dialog.ok());
    EXPECT_DOUBLE_EQ(price("R1"), 40);
    EXPECT_DOUBLE_EQ(price("Z1"), 120);
    // The index passed to choose() is not the class code: index 4 stands for code 5, and code 4 is
    // not among these choices.
    const QStringList codes = {priceclasscode(0), priceclasscode(1), priceclasscode(2), priceclasscode(3),
                               priceclasscode(4)};
    EXPECT_EQ(codes.join(QLatin1Char(' ')), QStringLiteral("* 1 2 3 5"));
}

TEST_F(SheetAdjustments, SectionPercentagesAreStoredAndTheBaseWritten) {
    d().execute(QStringLiteral("UPDATE tjb SET zj = '1' WHERE id = ?"), {kDivision});
    row(30, 1, 1, kTop, 7, QStringLiteral("分部"), QStringLiteral("砌筑工程"));
    row(31, 1, 1, kTop, 8, QStringLiteral("分部"), QStringLiteral("无章节"));
    row(32, 10, 1, 0, 1, QStringLiteral("分部"), QStringLiteral("措施"));
    row(40, 1, 3, 0, 1, QStringLiteral("子目"), QStringLiteral("他单位"), 1, 1, QStringLiteral("1"), 4);
    d().execute(QStringLiteral("UPDATE tjb SET zj = '2', jcxs = 5 WHERE id = 30"));
    // The zjid of 1 here and on row 40 is a marker: repricing sets it to 0, so the checks at the
    // end can tell which rows were reached.
    d().execute(QStringLiteral("UPDATE tjb SET zj = '3', zjid = 1 WHERE id = 32"));
    d().execute(QStringLiteral("UPDATE tjb SET zjid = 1 WHERE id = 40"));
    // Existing jctz records are removed so that the count of 2 at the end covers just the two
    // inserted here.
    d().execute(QStringLiteral("DELETE FROM zjb WHERE dh = 'jctz'"));
    d().execute(QStringLiteral("INSERT INTO zjb (glid, fy, row, dh, gs) VALUES (3, '1', 1, 'jctz', 'clf')"));
    d().execute(QStringLiteral("INSERT INTO zjb (glid, fy, row, dh, gs) VALUES (3, '2', 1, 'jctz', 'clf')"));

    auto* dialog = new Frmjcjs(*s);
    QPointer<Frmjcjs> alive = dialog;
    QTableWidget* grid = dialog->grid();
    // Listed are kDivision and row 30. Row 31 has no zj, and row 32 is on sheet 10.
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("土方工程"));
    EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("5"));
    EXPECT_EQ(dialog->basebox()->text(), QStringLiteral("clf"));
    dialog->percentbox()->setText(QStringLiteral("3"));
    // setText does not emit textEdited, so the signal of a user's typing is sent by hand.
    emit dialog->percentbox()->textEdited(QStringLiteral("3"));
    dialog->percentbox()->setText(QStringLiteral("3a"));
    emit dialog->percentbox()->textEdited(QStringLiteral("3a"));
    // The invalid "3a" did not reach the grid, which keeps the last valid percentage.
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("3"));
    grid->item(1, 2)->setText(QStringLiteral("x"));
    dialog->basebox()->setText(QStringLiteral("clf+jxf"));
    dialog->findChild<QPushButton*>(QStringLiteral("Command1(0)"))->click();
    EXPECT_DOUBLE_EQ(number(kDivision, QStringLiteral("jcxs")), 3);
    // The "x" put straight into the cell is stored as 0, replacing the earlier 5.
    EXPECT_DOUBLE_EQ(number(30, QStringLiteral("jcxs")), 0);
    // A row that is not listed is not written, so its jcxs stays NULL instead of becoming 0.
    EXPECT_TRUE(field(31, QStringLiteral("jcxs")).isNull());
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT COUNT(*) FROM zjb WHERE dh = 'jctz' AND gs = 'clf+jxf'")).toInt(), 2);
    // Every row of the sheet is repriced, in other units too; sheet 10 is not.
    EXPECT_EQ(field(40, QStringLiteral("zjid")).toInt(), 0);
    EXPECT_EQ(field(32, QStringLiteral("zjid")).toInt(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

}  // namespace
}  // namespace gj::test
