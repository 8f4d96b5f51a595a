// Offshore and inland conversion over sheet 1 of the demo template: which
// resource rows take the coefficients, that they are set and not
// multiplied, the scope of the rows, the question and the refusals.
#include "../../sheet/cell_edit/edit_fixture.h"
#include "conversions/offshore.h"

namespace gj::test {
namespace {

using conversions::OffshoreOutcome;

// Runs applyoffshore over two items that carry the same four resource rows and reads back the
// coefficient column xs of hlb. SetUp adds the rows and a labour row of the bill, then gives
// labour an earlier coefficient of 1.3, so an untouched row can be told from a converted one. The
// tests take a choice from offshoredefaults, change the selection or the box texts where needed,
// and compare the factors, the price and the prompts afterwards.
class Offshore : public EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        if (HasFatalFailure()) return;
        prompts().clear();
        for (qint64 id : {kQuota, kQuota100}) {
            resource(id, QStringLiteral("00010"), QStringLiteral("综合工日"), 1, 40, 1, QStringLiteral("工日"));
            resource(id, QStringLiteral("GLF"), QStringLiteral("管理费"), 8, 1, 5);
            // The ship and the crawler crane below are both category 3 but differ in their unit,
            // 艘班 against 台班. Only the first is expected to take the machine coefficient.
            resource(id, QStringLiteral("J1001"), QStringLiteral("起重船"), 3, 100, 0.1, QStringLiteral("艘班"));
            resource(id, QStringLiteral("J2001"), QStringLiteral("履带吊"), 3, 50, 0.1, QStringLiteral("台班"));
        }
        // A bill's own resource row is no item's.
        resource(kBill, QStringLiteral("00010"), QStringLiteral("综合工日"), 1, 40, 1, QStringLiteral("工日"));
        // An earlier coefficient on the labour row.
        d().execute(QStringLiteral("UPDATE hlb SET xs = 1.3 WHERE cjlb = 1"));
    }
    // The coefficients of an item's rows: labour, management, ship, machine.
    QString factors(qint64 id) {
        QStringList out;
        for (const char* code : {"00010", "GLF", "J1001", "J2001"})
            out << QString::number(hlbnumber(id, QString::fromLatin1(code), QStringLiteral("xs")));
        return out.join(QLatin1Char(' '));
    }
    // The answer is set before the call because the question is asked inside applyoffshore.
    OffshoreOutcome run(const conversions::OffshoreChoice& c, ui::Answer answer = ui::Answer::Yes) {
        prompts().answer(answer);
        return conversions::applyoffshore(*s, c);
    }
};

TEST_F(Offshore, OffshoreSetsLabourAndShipShiftMachinesOfEveryItemAndInlandSetsThemBack) {
    const conversions::OffshoreChoice sea = conversions::offshoredefaults(true);
    EXPECT_EQ(conversions::offshorequestion(sea), QStringLiteral("是否对相关子目按[外港 人工系数=1.1机械系数=1.25]进行换算吗?"));
    EXPECT_EQ(run(sea), OffshoreOutcome::Converted);
    EXPECT_EQ(prompts().shown().value(0).style, ui::Style::QuestionInformation);
    for (qint64 id : {kQuota, kQuota100}) EXPECT_EQ(factors(id), QStringLiteral("1.1 1 1.25 1")) << id;
    EXPECT_DOUBLE_EQ(hlbnumber(kBill, QStringLiteral("00010"), QStringLiteral("xs")), 1.3);
    // Repriced by the roll-up: labour 40 × 1.1 per unit.
    EXPECT_NEAR(number(kQuota, QStringLiteral("rgf")), 44, 1e-9);
    EXPECT_EQ(field(kQuota, QStringLiteral("zjid")).toInt(), 1);

    // Set, not multiplied.
    const conversions::OffshoreChoice harbour = conversions::offshoredefaults(false);
    EXPECT_EQ(conversions::offshorequestion(harbour), QStringLiteral("是否对相关子目按[内港 人工系数=1机械系数=1]进行换算吗?"));
    run(harbour);
    // Multiplying by the inland coefficient 1 would have left 1.1 and 1.25 in place; setting it
    // brings labour back to 40 × 1 = 40.
    EXPECT_EQ(factors(kQuota), QStringLiteral("1 1 1 1"));
    EXPECT_NEAR(number(kQuota, QStringLiteral("rgf")), 40, 1e-9);
}

TEST_F(Offshore, SelectedItemsOnlyAndNothingForAnUpwardSelectionOrANo) {
    conversions::OffshoreChoice c = conversions::offshoredefaults(true, true);
    // Upwards: nothing.
    g(1).setCurrentCell(gridrow(1, kQuota100), 2);
    g(1).setSelectionEnd(gridrow(1, kQuota), 2);
    run(c);
    EXPECT_EQ(factors(kQuota), QStringLiteral("1.3 1 1 1"));
    EXPECT_EQ(factors(kQuota100), QStringLiteral("1.3 1 1 1"));
    // From the bill to the first item.
    g(1).setCurrentCell(gridrow(1, kBill), 2);
    g(1).setSelectionEnd(gridrow(1, kQuota), 2);
    run(c, ui::Answer::No);
    EXPECT_EQ(factors(kQuota), QStringLiteral("1.3 1 1 1"));
    // The selection is the same as for the No before, so the answer alone makes the difference.
    // The second item lies outside it and keeps 1.3, and so does the bill's own row, though the
    // bill is selected.
    EXPECT_EQ(run(c), OffshoreOutcome::Converted);
    EXPECT_EQ(factors(kQuota), QStringLiteral("1.1 1 1.25 1"));
    EXPECT_EQ(factors(kQuota100), QStringLiteral("1.3 1 1 1"));
    EXPECT_DOUBLE_EQ(hlbnumber(kBill, QStringLiteral("00010"), QStringLiteral("xs")), 1.3);
}

TEST_F(Offshore, ABoxThatIsNoNumberIsRefusedBeforeAnyQuestion) {
    const struct {
        const char* labour;
        const char* machine;
        OffshoreOutcome outcome;
        const char* message;
    } cases[] = {
        {"1.1 or 1", "1.25", OffshoreOutcome::BadLabour, "人工系数不是数字，请重新录入！"},
        {"1.1", "", OffshoreOutcome::BadMachine, "机械系数不是数字，请重新录入！"},
        {"1.1", "1.25 where 1=1", OffshoreOutcome::BadMachine, "机械系数不是数字，请重新录入！"},
    };
    // applyoffshore is called directly, without a prepared answer, since no question may come up.
    // The single recorded text proves that the refusal comes first. Text that merely begins with a
    // number, such as "1.1 or 1", is refused as a whole, and so is an empty box.
    for (const auto& k : cases) {
        prompts().clear();
        conversions::OffshoreChoice c = conversions::offshoredefaults(true);
        c.labour = QString::fromUtf8(k.labour);
        c.machine = QString::fromUtf8(k.machine);
        EXPECT_EQ(conversions::applyoffshore(*s, c), k.outcome) << k.labour << " " << k.machine;
        EXPECT_EQ(prompts().texts(), QStringList{QString::fromUtf8(k.message)});
        EXPECT_EQ(factors(kQuota), QStringLiteral("1.3 1 1 1"));
    }
}

}  // namespace
}  // namespace gj::test
