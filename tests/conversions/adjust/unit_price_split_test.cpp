// 单价分摊: the parts and percentages worked out from the typed price, the
// refusal of negative shares, and what OK writes to an item with and
// without resources.
#include "conversions/unit_price_split.h"

#include <QLineEdit>
#include <QPushButton>

#include "../../sheet/cell_edit/edit_fixture.h"
#include "calc/price_row.h"
#include "conversions/forms/frmdjft.h"

namespace gj::test {
namespace {

using namespace conversions;

// Boxes 0–8 as one line: yuan parts | percentages | total.
QString line(const SplitBoxes& b) {
    return QStringList{b[0], b[1], b[2], b[3]}.join(QLatin1Char(' ')) + QStringLiteral(" | ") +
           QStringList{b[4], b[5], b[6], b[7]}.join(QLatin1Char(' ')) + QStringLiteral(" | ") + b[8];
}

TEST(UnitPriceSplitBoxes, PartsFollowThePercentagesWithLabourAndManagementAsRemainders) {
    SplitBoxes b = opensplit(QStringLiteral("100"));
    EXPECT_EQ(line(b), QStringLiteral("0 100 0 0 | 0.00 100 0.00 0.00 | 100"));
    const struct {
        SplitBox box;
        const char* text;
        const char* expected;
        bool warned;
    } steps[] = {
        // Material 50 %: management takes the other half.
        {MaterialPct, "50", "0 50.00 0.00 50.00 | 0.00 50 0.00 50 | 100", false},
        // Labour 30 %: management 20 %, labour the remainder of the price.
        {LabourPct, "30", "30 50.00 0.00 20.00 | 30 50 0.00 20 | 100", false},
        // A typed management share is overruled by the remainder.
        {ManagementPct, "5", "30 50.00 0.00 20.00 | 30 50 0.00 20 | 100", false},
        // A new total keeps the percentages and scales the parts.
        {Total, "200", "60 100.00 0.00 40.00 | 30 50 0.00 20 | 200", false},
        // Thirds: the rounded parts still add up to the price.
        {LabourPct, "33.33", "66.66 100.00 0.00 33.34 | 33.33 50 0.00 16.67 | 200", false},
        // A negative labour share gives a negative labour part and the warning.
        {LabourPct, "-10", "-20 100.00 0.00 120.00 | -10 50 0.00 60 | 200", true},
    };
    for (const auto& st : steps) {
        b[st.box] = QString::fromUtf8(st.text);
        EXPECT_EQ(splitparts(b), st.warned) << st.text;
        EXPECT_EQ(line(b), QString::fromUtf8(st.expected)) << st.text;
    }
}

TEST(UnitPriceSplitBoxes, OpeningWorksOutPercentagesAndWarnsOfANegativeMaterialShare) {
    const struct {
        const char* parts[4];  // labour, material, machine, management
        const char* total;
        const char* expected;
        bool warned;
    } cases[] = {
        {{"25", "50", "15", "10"}, "100", "25 50 15 10 | 25.00 50 15.00 10.00 | 100", false},
        // Parts above the price leave material below 0.
        {{"80", "50", "30", "0"}, "100", "80 50 30 0 | 80.00 -10 30.00 0.00 | 100", true},
        // A part that is no number counts 0 %; a price of 0 has no shares.
        {{"x", "5", "", "0"}, "100", "x 5  0 | 0 100 0 0.00 | 100", false},
        {{"3", "0", "0", "0"}, "0", "3 0 0 0 | 0 100 0 0 | 0", false},
    };
    for (const auto& c : cases) {
        SplitBoxes b;
        for (int i = 0; i < 4; ++i) b[size_t(i)] = QString::fromUtf8(c.parts[i]);
        b[Total] = QString::fromUtf8(c.total);
        EXPECT_EQ(splitpercentages(b), c.warned) << c.total;
        EXPECT_EQ(line(b).simplified(), QString::fromUtf8(c.expected).simplified()) << c.parts[0];
    }
}

TEST(UnitPriceSplitBoxes, OnlyNonNegativePercentagesMayBeWritten) {
    SplitBoxes b = opensplit(QStringLiteral("100"));
    EXPECT_TRUE(splitwritable(b));
    b[LabourPct] = QStringLiteral("-10");
    splitparts(b);
    EXPECT_FALSE(splitwritable(b));
    // A deduction: a negative price split in positive shares.
    SplitBoxes deduction = opensplit(QStringLiteral("-50"));
    deduction[LabourPct] = QStringLiteral("40");
    splitparts(deduction);
    EXPECT_EQ(line(deduction), QStringLiteral("-20 -50.00 0.00 20.00 | 40 100 0.00 -40 | -50"));
    // The management remainder is below 0 here: refused as well.
    EXPECT_FALSE(splitwritable(deduction));
    deduction[MaterialPct] = QStringLiteral("60");
    splitparts(deduction);
    EXPECT_TRUE(splitwritable(deduction));
}

class UnitPriceSplitWrite : public EditFixture {
protected:
    static constexpr qint64 kItem = 70;
    void SetUp() override {
        EditFixture::SetUp();
        if (HasFatalFailure()) return;
        row(kItem, 1, 3, kBill, 6, QStringLiteral("估价"), QStringLiteral("暂估项目"), 1, 0);
        d().execute(QStringLiteral("UPDATE tjb SET debh = NULL, fy = '0', delb = 3 WHERE id = ?"), {kItem});
        prompts().clear();
    }
    QStringList resources(qint64 id) {
        QStringList out;
        for (db::Recordset r = d().query(
                 QStringLiteral("SELECT cjid, mc, cjlb, dw, dedj, scdj, shl, xs, lb FROM hlb WHERE id = ? ORDER BY cjlb"), {id});
             !r.eof(); r.moveNext()) {
            QStringList f;
            for (int i = 0; i < 9; ++i) f << r.field(i).toString();
            out << f.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_F(UnitPriceSplitWrite, AnItemWithoutResourcesGetsThePseudoResourcesThatRebuildItsPrice) {
    SplitBoxes b = opensplit(QStringLiteral("100"));
    b[LabourPct] = QStringLiteral("30");
    b[MaterialPct] = QStringLiteral("50");
    splitparts(b);  // management 20
    writeunitpricesplit(*s, kItem, b);
    EXPECT_EQ(resources(kItem), (QStringList{QStringLiteral("rgtz|A 人工调整|1|元|1|1|30|1|1"),
                                             QStringLiteral("cltz|B 材料调整|2|元|1|1|50|1|1"),
                                             QStringLiteral("jxtz|C 机械调整|3|元|1|1|0|1|1"),
                                             QStringLiteral("glf|管理费|8|元|1|1|20|1|1")}));
    EXPECT_MONEY_EQ(number(kItem, QStringLiteral("rgf")), 30);
    EXPECT_MONEY_EQ(number(kItem, QStringLiteral("scclf")), 50);
    EXPECT_MONEY_EQ(number(kItem, QStringLiteral("glf")), 20);
    EXPECT_NE(field(kItem, QStringLiteral("check3")).toInt(), 0);
    calc::pricerow(*s, kItem, 1);
    EXPECT_MONEY_EQ(number(kItem, QStringLiteral("rgf")), 30);
    EXPECT_MONEY_EQ(number(kItem, QStringLiteral("clf")), 50);
    EXPECT_MONEY_EQ(number(kItem, QStringLiteral("jxf")), 0);
}

TEST_F(UnitPriceSplitWrite, NoManagementRecordWithoutManagementAndResourcesOfTheItemAreKept) {
    writeunitpricesplit(*s, kItem, opensplit(QStringLiteral("80")));
    EXPECT_EQ(resources(kItem), (QStringList{QStringLiteral("rgtz|A 人工调整|1|元|1|1|0|1|1"),
                                             QStringLiteral("cltz|B 材料调整|2|元|1|1|80|1|1"),
                                             QStringLiteral("jxtz|C 机械调整|3|元|1|1|0|1|1")}));
    // An item with its own resources keeps them; only the row parts change.
    resource(kQuota, QStringLiteral("R1"), QStringLiteral("综合工日"), 1, 20, 1);
    const QStringList before = resources(kQuota);
    SplitBoxes b = opensplit(QStringLiteral("40"));
    b[LabourPct] = QStringLiteral("25");
    splitparts(b);
    writeunitpricesplit(*s, kQuota, b);
    EXPECT_EQ(resources(kQuota), before);
    EXPECT_MONEY_EQ(number(kQuota, QStringLiteral("scrgf")), 10);
    EXPECT_MONEY_EQ(number(kQuota, QStringLiteral("clf")), 40);
    EXPECT_MONEY_EQ(number(kQuota, QStringLiteral("glf")), -10);
}

TEST_F(UnitPriceSplitWrite, TheDialogRecomputesOnLeavingAChangedBoxAndRefusesANegativeShare) {
    Frmdjft dialog(*s, kItem);
    dialog.load(QStringLiteral("100"));
    EXPECT_EQ(dialog.box(Material)->text(), QStringLiteral("100"));
    EXPECT_EQ(dialog.box(MaterialPct)->text(), QStringLiteral("100"));
    // A part in yuan is stored as typed: leaving it changes nothing else.
    dialog.box(Machine)->setText(QStringLiteral("7"));
    emit dialog.box(Machine)->editingFinished();
    EXPECT_EQ(dialog.box(MachinePct)->text(), QStringLiteral("0.00"));
    dialog.box(LabourPct)->setText(QStringLiteral("-5"));
    emit dialog.box(LabourPct)->editingFinished();
    EXPECT_EQ(dialog.box(Labour)->text(), QStringLiteral("-5"));
    EXPECT_EQ(prompts().texts(), QStringList{kBadSplitPrice});
    dialog.findChild<QPushButton*>(QStringLiteral("cmdqd(0)"))->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(prompts().lasttext(), kBadSplitRatio);
    EXPECT_EQ(resources(kItem), QStringList{});
    // Material 60 % and labour 10 % leave management 30 %: written.
    dialog.box(MaterialPct)->setText(QStringLiteral("60"));
    emit dialog.box(MaterialPct)->editingFinished();
    dialog.box(LabourPct)->setText(QStringLiteral("10"));
    emit dialog.box(LabourPct)->editingFinished();
    EXPECT_EQ(dialog.box(ManagementPct)->text(), QStringLiteral("30"));
    dialog.findChild<QPushButton*>(QStringLiteral("cmdqd(0)"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_MONEY_EQ(number(kItem, QStringLiteral("rgf")), 10);
    EXPECT_MONEY_EQ(number(kItem, QStringLiteral("clf")), 60);
    EXPECT_MONEY_EQ(number(kItem, QStringLiteral("glf")), 30);
    EXPECT_EQ(resources(kItem).size(), 4);
}

}  // namespace
}  // namespace gj::test
