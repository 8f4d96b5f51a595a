// The conversion panel applied to a quota row of sheet 1 of the demo
// template: coefficients, contents, the condition toggle, cancel all and the
// step count and code-suffix rules.
#include "../../sheet/detail_edits/detail_edits_fixture.h"
#include "conversions/conversion_panel.h"
#include "conversions/conversion_record.h"
#include "conversions/panel_buttons.h"
#include "sheet/conversion_panel.h"
#include "sheet/lower_tab_view.h"
#include "sheet/refresh_row.h"
#include "support/failing_writes.h"
#include "support/project_db.h"

namespace gj::test {
namespace {

// The fixture prepares one quota item in the database and then drives the panel without any
// window. A test writes boxes, frames and texts straight into the session's panel state, calls the
// apply or the button handler, and reads the outcome back from the tables and the sheet grid.
// Resources are in hlb, the item itself in tjb and the conversion records in hsb. Since panel
// state and records outlive one apply, many tests apply twice to show that the second press starts
// from the base values and does not build on the first result.
class ConversionPanel : public DetailEditFixture {
protected:
    // Returns a reference into the session, so what a test assigns here is what the next apply
    // reads, and what an apply changes can be checked here.
    sheet::ConversionPanelView& v() { return s->lowertabs.conversion; }

    void SetUp() override {
        DetailEditFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // setup would go on with a half-built session.
        if (HasFatalFailure()) return;
        openquotas();
        // The item gets a library code that differs from the code it shows, C11. Applies extend
        // the shown code, while a refill or a merged step starts from the library code.
        d().execute(QStringLiteral("UPDATE tjb SET debh = 'A1-1', deid = 1 WHERE id = ?"), {kQuota});
        // The last three arguments are class, price and amount. The six rows cover classes 1, 2,
        // 3, 4 and 8, so a test can tell which coefficient box reached which class.
        resource(kQuota, QStringLiteral("000101"), QStringLiteral("综合工日"), 1, 50, 19.6);
        resource(kQuota, QStringLiteral("GLF"), QStringLiteral("管理费"), 8, 1, 10);
        resource(kQuota, QStringLiteral("000102"), QStringLiteral("其他材料"), 2, 1, 0.98);
        resource(kQuota, QStringLiteral("P0001"), QStringLiteral("砂浆"), 4, 100, 0.1);
        resource(kQuota, QStringLiteral("301004"), QStringLiteral("机械"), 3, 100, 0.18);
        resource(kQuota, QStringLiteral("REMOVED"), QStringLiteral("取消的材料"), 2, 10, 1);
        // A coefficient of 0 marks a resource as taken out of the item. An apply that wrote its
        // coefficient to this row as well would bring the resource back.
        d().execute(QStringLiteral("UPDATE hlb SET xs = 0 WHERE cjid = 'REMOVED'"));
        load();
        at(kQuota);
        // The reset comes after the item is selected, so whatever loading and selecting left in
        // the panel is dropped and each test starts from the same state.
        v() = sheet::ConversionPanelView{};
        v().found = true;
        // "1" is the neutral coefficient. Boxes 1 to 4 are unit price, labour, material and
        // machine, in that order.
        for (int i = 1; i <= 4; ++i) v().texhs[size_t(i)] = QStringLiteral("1");
    }
    double xs(const QString& code) { return hlbnumber(kQuota, code, QStringLiteral("xs")); }
    double shl(const QString& code) { return hlbnumber(kQuota, code, QStringLiteral("shl")); }
    // Reads the code from the sheet grid, not from tjb, so it also proves that the apply refreshed
    // the visible row.
    QString code() { return g(1).text(gridrow(1, kQuota), 2); }
    // Fills boxes 1 to 4 in the order unit price, labour, material, machine. The values stay text
    // because the panel does its own number check.
    void boxes(const char* j, const char* a, const char* b, const char* c) {
        const char* values[] = {j, a, b, c};
        for (int i = 0; i < 4; ++i) v().texhs[size_t(i) + 1] = QString::fromUtf8(values[i]);
    }
};

TEST(ConversionPanelRules, StepCountGoesAwayFromZeroToTheNextWholeNumber) {
    const struct {
        double actual, base, step;
        const char* n;
    } cases[] = {{32, 20, 5, "3"},   {31.5, 20, 5, "3"}, {32.5, 20, 5, "3"}, {33.5, 20, 5, "3"},
                 {30, 20, 5, "2"},   {8.5, 20, 5, "-3"}, {6.5, 20, 5, "-3"}, {20.04, 20, 0.1, "1"}};
    // The quotient is rounded away from zero, not to the nearest: (32 - 20) / 5 = 2.4 gives 3,
    // (8.5 - 20) / 5 = -2.3 gives -3, and an exact 10 / 5 stays 2. Even a small excess counts as a
    // whole step: 0.04 / 0.1 = 0.4 gives 1.
    for (const auto& c : cases) EXPECT_EQ(conversions::stepcount(c.actual, c.base, c.step), c.n) << c.actual;
}

TEST(ConversionPanelRules, OnlyACoefficientSuffixOfAnEarlierApplyIsTakenOff) {
    const std::pair<const char*, const char*> cases[] = {
        {"A1-1*1.2", "A1-1"},        {"A1-1*a1.1c1.05", "A1-1"}, {"A1-1+A1-2*j3", "A1-1+A1-2*j3"},
        {"A1-1*j3*0.9", "A1-1*j3"},  {"A1-1", "A1-1"},           {"A1-1*", "A1-1*"},
        {"A1-1换*b1.2", "A1-1换"},
    };
    // Only the last part is taken off, and only if it is a coefficient: "*j3*0.9" loses "*0.9" but
    // keeps the step count "*j3". A bare "*" and the replacement mark 换 stay as they are.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(conversions::withoutcoefficientsuffix(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST_F(ConversionPanel, CoefficientsByClassGiveTheSuffixAndASecondApplyGivesTheSameResult) {
    boxes("1", "1.1", "1", "1.05");
    // The second run starts from a code that already ends in the suffix and from coefficients
    // already set. Equal results show that the suffix is replaced and the coefficients are set
    // from the boxes, not multiplied again.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(conversions::applyconversionpanel(*s));
        EXPECT_DOUBLE_EQ(xs("000101"), 1.1) << run;
        // Class 8, the management fee, follows the labour box.
        EXPECT_DOUBLE_EQ(xs("GLF"), 1.1);
        EXPECT_DOUBLE_EQ(xs("000102"), 1);
        EXPECT_DOUBLE_EQ(xs("301004"), 1.05);
        EXPECT_DOUBLE_EQ(xs("REMOVED"), 0);
        // The suffix names only the classes whose box differs from 1, so the material box leaves
        // no "b" part.
        EXPECT_EQ(code(), QStringLiteral("C11*a1.1c1.05"));
        EXPECT_EQ(text(kQuota, QStringLiteral("deh")), QStringLiteral("C11*a1.1c1.05"));
        // Record 0 keeps the boxes in order, each closed by a backslash. When the unit-price box
        // is in force, as further down, it holds that one value alone.
        EXPECT_EQ(conversions::conversionrecord(d(), kQuota, 0), QStringLiteral("1\\1.1\\1\\1.05\\"));
    }
    // The unit-price coefficient alone: the class boxes are not applied.
    boxes("0.9", "1.1", "1", "1");
    ASSERT_TRUE(conversions::applyconversionpanel(*s));
    // The labour box still says 1.1, but the unit-price coefficient takes precedence and gives 0.9
    // to labour and machine alike.
    EXPECT_DOUBLE_EQ(xs("000101"), 0.9);
    EXPECT_DOUBLE_EQ(xs("301004"), 0.9);
    EXPECT_EQ(code(), QStringLiteral("C11*0.9"));
    EXPECT_EQ(conversions::conversionrecord(d(), kQuota, 0), QStringLiteral("0.9\\"));
    ASSERT_TRUE(conversions::applyconversionpanel(*s));
    EXPECT_DOUBLE_EQ(xs("000101"), 0.9);  // not 0.81
    EXPECT_EQ(code(), QStringLiteral("C11*0.9"));
    // All "1": back to the plain code, the removed resource stays removed.
    boxes("1", "1", "1", "1");
    ASSERT_TRUE(conversions::applyconversionpanel(*s));
    EXPECT_DOUBLE_EQ(xs("000101"), 1);
    EXPECT_DOUBLE_EQ(xs("REMOVED"), 0);
    EXPECT_EQ(code(), QStringLiteral("C11"));
    // The item is priced with its resources.
    EXPECT_NEAR(number(kQuota, QStringLiteral("rgf")), 50 * 19.6, 0.01);
}

TEST_F(ConversionPanel, AMixReplacementAddsTheNewMixWhenTheItemLacksTheOldOne) {
    v().frames[1] = true;
    // Both texts have the form code, name, unit and price, separated by backslashes. The item has
    // no row for 030102, so there is nothing to replace in place.
    v().before = QStringLiteral("030102\\木模板\\m3\\1650");
    v().after = QStringLiteral("030101\\板方材\\m3\\1800");
    ASSERT_TRUE(conversions::applyconversionpanel(*s));
    // The note of the new row keeps the code of the mix it stands for, even though that mix was
    // never in the item.
    EXPECT_EQ(value("SELECT mc || '|' || note || '|' || dedj FROM hlb WHERE id = ? AND cjid = '030101'", {kQuota})
                  .toString(),
              QStringLiteral("板方材|替换:030102|1800.0"));
    EXPECT_EQ(code(), QStringLiteral("C11换"));
    EXPECT_EQ(text(kQuota, QStringLiteral("mc")), QStringLiteral("挖土 换木模板->板方材"));
    EXPECT_EQ(conversions::conversionrecord(d(), kQuota, 1), v().after);
    // After a successful apply the new mix becomes the "before" text. The two are then equal,
    // which is what makes the next press skip the frame.
    EXPECT_EQ(v().before, v().after);
    EXPECT_EQ(value("SELECT count(*) FROM cjb WHERE cjid = '030101'").toInt(), 1);
    // Applied again: the frame is skipped, the name keeps one replacement.
    ASSERT_TRUE(conversions::applyconversionpanel(*s));
    EXPECT_EQ(text(kQuota, QStringLiteral("mc")), QStringLiteral("挖土 换木模板->板方材"));
}

// 确定换算 with coefficients and a mix replacement, the database failing
// when the conversion records are written (after the resources changed):
// the item, its resources, the price list, the records, the sheet and the
// panel are as before, and the user is told. Once the fault is gone the
// same press applies everything.
TEST_F(ConversionPanel, ADatabaseFailurePartWayLeavesTheItemAsItWasAndIsTold) {
    boxes("1", "1.1", "1", "1.05");
    v().frames[1] = true;
    v().before = QStringLiteral("P0001\\砂浆\\m3\\100");
    v().after = QStringLiteral("030101\\板方材\\m3\\1800");
    // Flattens all tables the apply can touch into one list in a fixed order, including the total
    // of the bill above the item, so a single comparison shows a leftover in any of them.
    const auto state = [&] {
        return rowsof(d(),
                      QStringLiteral(
                          "SELECT cjid, mc, xs, shl, dedj, scdj, note FROM hlb WHERE id = ? ORDER BY stid"),
                      {kQuota}) +
               rowsof(d(), QStringLiteral("SELECT deh, mc, dj, hj FROM tjb WHERE id = ?"), {kQuota}) +
               rowsof(d(), QStringLiteral("SELECT lb, nr FROM hsb WHERE id = ? ORDER BY lb"), {kQuota}) +
               rowsof(d(), QStringLiteral("SELECT cjid FROM cjb ORDER BY cjid")) +
               rowsof(d(), QStringLiteral("SELECT hj FROM tjb WHERE id = ?"), {kBill});
    };
    const QStringList before = state();
    const QString shown = code();
    runtriggers(d());
    // Both events are blocked because a record may be written by an insert or by an update, and
    // either must fail for the fault to be certain.
    for (const char* event : {"INSERT", "UPDATE"})
        d().execute(QStringLiteral(
                        "CREATE TRIGGER full_%1 BEFORE %1 ON hsb BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                        .arg(QLatin1String(event)));
    // Goes through the button handler, with 0 for the confirm button, because the message to the
    // user is part of what is checked.
    conversions::cmdqd(*s, 0);
    ASSERT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().texts().value(0).startsWith(conversions::kConversionFailed))
        << prompts().texts().value(0).toStdString();
    // The prompt text itself starts with the general message, and the database's own words are
    // found in the detail.
    EXPECT_TRUE(prompts().shown().value(0).detail.contains(QStringLiteral("disk full")));
    EXPECT_EQ(state(), before);
    EXPECT_EQ(code(), shown);
    // If "before" had already moved on to the new mix, the next press would find both texts equal
    // and skip the replacement.
    EXPECT_EQ(v().before, QStringLiteral("P0001\\砂浆\\m3\\100"));
    EXPECT_EQ(s->currowid, kQuota);

    d().execute(QStringLiteral("DROP TRIGGER full_INSERT"));
    d().execute(QStringLiteral("DROP TRIGGER full_UPDATE"));
    prompts().clear();
    conversions::cmdqd(*s, 0);
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    EXPECT_DOUBLE_EQ(xs("000101"), 1.1);
    EXPECT_EQ(conversions::conversionrecord(d(), kQuota, 1), v().after);
    // Exactly one row of the new mix: the failed attempt left none behind and the repeated press
    // added one.
    EXPECT_EQ(value("SELECT count(*) FROM hlb WHERE id = ? AND cjid = '030101'", {kQuota}).toInt(), 1);
}

// The labour box holds a valid 1.1, yet its coefficient stays 1, so one bad box stops the whole
// apply and not just its own class. The message names the material box.
TEST_F(ConversionPanel, ABoxThatIsNoNumberIsRefusedByNameAndNothingChanges) {
    boxes("1", "1.1", "abc", "1");
    EXPECT_FALSE(conversions::applyconversionpanel(*s));
    EXPECT_EQ(prompts().texts().value(0), QStringLiteral("材料系数不是数字，请重新录入！"));
    EXPECT_DOUBLE_EQ(xs("000101"), 1);
    EXPECT_EQ(conversions::conversionrecord(d(), kQuota, 0), std::nullopt);
}

TEST_F(ConversionPanel, ContentsSetCoefficientsAmountsAndOnlyChosenAdditions) {
    v().frames[4] = true;
    // Each entry is a kind, a colon, a resource code, a backslash and a value. The kinds are
    // coefficient, amount and addition, and the value of the first two begins with its operator.
    v().contents = {QStringLiteral("系数:000101\\*1.18"), QStringLiteral("数量:000102\\+0.5"),
                    QStringLiteral("增加:clzj\\12.5"), QStringLiteral("增加:000101X\\3"),
                    QStringLiteral("no colon")};
    // Runs parallel to the contents by index. The fourth entry is left unticked, and the last is
    // ticked although it has no colon and so names nothing to change.
    v().chosen = {true, true, true, false, true};
    ASSERT_TRUE(conversions::applyconversionpanel(*s));
    EXPECT_DOUBLE_EQ(xs("000101"), 1.18);
    // The operator works on the base amount: 0.98 + 0.5 = 1.48.
    EXPECT_DOUBLE_EQ(shl("000102"), 0.98 + 0.5);
    EXPECT_DOUBLE_EQ(shl("clzj"), 12.5);
    // The added row is a class 2 resource priced at 1 per 元, so its amount of 12.5 is directly a
    // sum of money.
    EXPECT_EQ(value("SELECT mc || '|' || dw || '|' || cjlb || '|' || dedj FROM hlb WHERE cjid = 'clzj'").toString(),
              QStringLiteral("材料调整|元|2|1.0"));
    EXPECT_EQ(value("SELECT count(*) FROM hlb WHERE cjid = '000101X'").toInt(), 0);
    // Record 4 stores all entries, unticked and unusable ones too, each led by 1 or 0 for its tick
    // and closed by "|".
    EXPECT_EQ(conversions::conversionrecord(d(), kQuota, 4),
              QStringLiteral("1系数:000101\\*1.18|1数量:000102\\+0.5|1增加:clzj\\12.5|0增加:000101X\\3|1no colon|"));

    // Unticked: the coefficient back to 1, the amount back to the library's,
    // the addition taken back.
    v().chosen = {false, false, false, false, false};
    ASSERT_TRUE(conversions::applyconversionpanel(*s));
    EXPECT_DOUBLE_EQ(xs("000101"), 1);
    EXPECT_DOUBLE_EQ(shl("000102"), 0.98);
    EXPECT_EQ(value("SELECT count(*) FROM hlb WHERE cjid = 'clzj'").toInt(), 0);
}

TEST_F(ConversionPanel, ToggleAConditionMultipliesTheBoxesAndFillsTheContents) {
    // The library's condition 26, 弧形砖墙: labour × 1.10 and 0.276 more
    // of 020401.
    grid::GridData& c = g(7);
    sheet::conditionsgridlayout(c);
    // Row 0 is the heading, row 1 the condition under test, and row 2 stays empty for the last
    // step.
    c.setRowCount(3);
    c.setText(1, 1, QStringLiteral("26"));
    c.setText(1, 2, QStringLiteral("弧形砖墙"));
    v().texhs[3] = QStringLiteral("0");
    // The current cell stands in for the click: only column 2 toggles the condition.
    c.setCurrentCell(1, 2);
    conversions::showconversions(*s);
    EXPECT_EQ(c.check(1, 0), grid::CheckState::Ticked);
    EXPECT_EQ(v().texhs[2], QStringLiteral("1.1"));
    EXPECT_EQ(v().texhs[3], QStringLiteral("1"));  // a 0 box becomes 1
    EXPECT_EQ(v().contents, (QStringList{"数量:020401\\+0.276"}));
    EXPECT_TRUE(v().frames[4]);
    // A move to the rule without a click in column 2 leaves the boxes.
    v().texhs[2] = QStringLiteral("1.5");
    // The 1.5 stands for a value typed by hand. Moving onto the rule in another column must not
    // multiply it by 1.1 again.
    c.setCurrentCell(1, 0);
    conversions::showconversions(*s);
    EXPECT_EQ(v().texhs[2], QStringLiteral("1.5"));
    // Apply writes the ticks as record 3; the second click divides.
    v().frames[3] = true;
    // The box goes back to 1.1 first, because the later click divides by the condition's factor
    // and only 1.1 / 1.1 gives the expected 1.
    v().texhs[2] = QStringLiteral("1.1");
    ASSERT_TRUE(conversions::applyconversionpanel(*s));
    // One flag per row below the heading: row 1 is ticked, the empty row 2 counts as 0.
    EXPECT_EQ(conversions::conversionrecord(d(), kQuota, 3), QStringLiteral("1\\0\\"));
    c.setCurrentCell(1, 2);
    conversions::showconversions(*s);
    EXPECT_EQ(c.check(1, 0), grid::CheckState::Cleared);
    EXPECT_EQ(v().texhs[2], QStringLiteral("1"));
    // An empty row: the list is cleared, nothing more.
    c.setCurrentCell(2, 2);
    conversions::showconversions(*s);
    EXPECT_TRUE(v().contents.isEmpty());
    // The empty row does not even get an unticked box.
    EXPECT_EQ(c.check(2, 0), grid::CheckState::None);
}

TEST_F(ConversionPanel, CancelAllRefillsTheItemFromItsLibraryCode) {
    boxes("1.2", "1", "1", "1");
    ASSERT_TRUE(conversions::applyconversionpanel(*s));
    // Adds a fee line to the item, since cancelling conversions is expected to remove its fees as
    // well.
    d().execute(QStringLiteral("INSERT INTO gcf (id, mc) VALUES (?, '费')"), {kQuota});
    // The first press is declined, which must leave the coefficient of 1.2 in place.
    prompts().answer(ui::Answer::No);
    conversions::cmdqd(*s, 1);
    EXPECT_EQ(prompts().texts().value(0), conversions::kAskCancelConversions);
    EXPECT_DOUBLE_EQ(xs("000101"), 1.2);
    prompts().answer(ui::Answer::Yes);
    conversions::cmdqd(*s, 1);
    EXPECT_TRUE(conversions::conversionrecords(d(), kQuota).empty());
    EXPECT_EQ(value("SELECT count(*) FROM gcf").toInt(), 0);
    // The removed resource had a coefficient of 0 and would be counted here too. It is gone
    // because the resources are filled anew from the library quota, not merely reset.
    EXPECT_EQ(value("SELECT count(*) FROM hlb WHERE id = ? AND xs <> 1", {kQuota}).toInt(), 0);
    EXPECT_EQ(value("SELECT count(*) FROM hlb WHERE id = ? AND cjid = 'REMOVED'", {kQuota}).toInt(), 0);
    // The code comes from the library code, so neither the suffix nor the former C11 survives.
    EXPECT_EQ(text(kQuota, QStringLiteral("deh")), QStringLiteral("A1-1"));

    // A row without a library code.
    at(kQuota100);
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    conversions::cmdqd(*s, 1);
    // Text 0 is the question, so the refusal appears only after the user has agreed.
    EXPECT_EQ(prompts().texts().value(1), conversions::kNoQuotaToCancel);
}

TEST_F(ConversionPanel, RestoringAuditedItemsRefillsTheTickedOnesAndDropsMissingRows) {
    // The changed coefficient makes the refill visible, as a refilled item has only 1.
    d().execute(QStringLiteral("UPDATE hlb SET xs = 1.5 WHERE id = ?"), {kQuota});
    grid::GridData& a = g(17);
    a.setColCount(13);
    a.setRowCount(5);
    // With two heading rows the data starts at row 2. Column 12 holds the tick, so the grid needs
    // 13 columns.
    a.setFixedRows(2);
    // One row for each outcome: 11 is ticked and gets refilled, 12 is unticked and stays listed,
    // and 999 matches no item and is dropped without a tick.
    const QStringList rows[] = {{"11", "A1-1"}, {"12", "C12"}, {"999", "A1-2"}};
    for (int i = 0; i < 3; ++i) a.setRowTexts(2 + i, 0, rows[i]);
    a.setCheck(grid::CellRange::cell(2, 12), grid::CheckState::Ticked);
    a.setCheck(grid::CellRange::cell(3, 12), grid::CheckState::Cleared);
    // Another sheet is current while the item belongs to sheet 1, so the restore has to put the
    // current sheet back afterwards.
    s->cursheet = 10;
    prompts().answer(ui::Answer::Yes);
    EXPECT_TRUE(conversions::cmdqd(*s, 8).disable);
    EXPECT_EQ(prompts().texts().value(0), conversions::kAskRestoreAudited);
    EXPECT_EQ(s->cursheet, 10);
    // Two heading rows plus the one unticked item remain.
    EXPECT_EQ(a.rowCount(), 3);
    EXPECT_EQ(a.text(2, 0), QStringLiteral("12"));
    EXPECT_EQ(value("SELECT count(*) FROM hlb WHERE id = ? AND xs <> 1", {kQuota}).toInt(), 0);
}

// The step frame over the library's haul quotas: 运距1km以内 (A1-21) and
// 每增加1km (A1-22), an actual distance of 4 km on a base of 1 km.
class StepFrame : public ConversionPanel {
protected:
    // The base SetUp must run first, since it resets the panel and sets the library code A1-1,
    // both of which are overwritten here. The coefficient frame is switched off so that only the
    // step frame acts.
    void SetUp() override {
        ConversionPanel::SetUp();
        if (HasFatalFailure()) return;
        d().execute(QStringLiteral("UPDATE tjb SET debh = 'A1-21' WHERE id = ?"), {kQuota});
        v().frames[0] = false;
        v().frames[2] = true;
        v().steptag = QStringLiteral("A1-21");
        // Box 5 is the actual value and box 6 the code of the quota for one step. Base and step,
        // in boxes 8 and 9, are both 1, so (4 - 1) / 1 = 3 steps, seen later as "*j3".
        v().texhs[5] = QStringLiteral("4");
        v().texhs[8] = QStringLiteral("1");
        v().texhs[9] = QStringLiteral("1");
        v().texhs[6] = QStringLiteral("A1-22");
    }
    // The sheet's rows below the item: code and quantity.
    QStringList rowsbelow() {
        QStringList out;
        for (int r = gridrow(1, kQuota) + 1; r < g(1).rowCount(); ++r)
            out << g(1).text(r, 2) + QLatin1Char('|') + g(1).text(r, 8);
        return out;
    }
};

TEST_F(StepFrame, MergedTheItemBecomesTheCombinationOfBothQuotas) {
    v().mergerelated = true;
    const QStringList below = rowsbelow();
    ASSERT_TRUE(conversions::applyconversionpanel(*s));
    // The combination is built on the library code A1-21, not on the shown C11.
    EXPECT_EQ(code(), QStringLiteral("A1-21+A1-22*j3"));
    EXPECT_EQ(text(kQuota, QStringLiteral("mc")), QStringLiteral("挖土^实际做法=4"));
    // The first field is the actual value as typed, the second the merge flag, which is 0 when the
    // steps go into a row of their own.
    EXPECT_EQ(conversions::conversionrecord(d(), kQuota, 2), QStringLiteral("4\\1\\0"));
    // 1 km of A1-21 plus three times A1-22, resource by resource.
    const std::pair<const char*, double> amounts[] = {
        {"000101", 2}, {"020501", 12 + 3 * 2.0}, {"301003", 8.45 + 3 * 2.18}, {"301006", 0.6 + 3 * 0.1}};
    // Labour occurs in A1-21 only and stays 2, while 020501 becomes 12 + 3 * 2 = 18.
    for (const auto& [cjid, sl] : amounts) EXPECT_NEAR(shl(QString::fromLatin1(cjid)), sl, 1e-9) << cjid;
    EXPECT_EQ(rowsbelow(), below) << "no row was added";
}

TEST_F(StepFrame, RelatedTheAddedDistanceGoesIntoARowBelowTheItem) {
    const int rows = g(1).rowCount();
    ASSERT_TRUE(conversions::applyconversionpanel(*s));
    // A quota row inserted right below the item (not after the next item),
    // filled from A1-22 times the step count, its quantity the bill's 20 m3
    // in its unit of 1000 m3; the item keeps its own code.
    ASSERT_EQ(g(1).rowCount(), rows + 1);
    const int related = gridrow(1, kQuota) + 1;
    EXPECT_EQ(g(1).text(related, 2), QStringLiteral("A1-22*j3"));
    EXPECT_EQ(g(1).text(related, 8), QStringLiteral("0.02"));
    const qint64 id = sheet::gridrowid(g(1), related).value_or(0);
    // The library code of the new row is stored without the step count. A changed count therefore
    // does not hide that the row already holds A1-22.
    EXPECT_EQ(value("SELECT debh FROM tjb WHERE id = ?", {id}).toString(), QStringLiteral("A1-22"));
    EXPECT_NEAR(value("SELECT shl FROM hlb WHERE id = ? AND cjid = '020501'", {id}).toDouble(), 3 * 2.0, 1e-9);
    EXPECT_EQ(code(), QStringLiteral("C11"));
    EXPECT_EQ(text(kQuota, QStringLiteral("mc")), QStringLiteral("挖土^实际做法=4"));
    EXPECT_EQ(conversions::conversionrecord(d(), kQuota, 2), QStringLiteral("4\\0\\0"));
    // Inserting the row must not move the selection away from the item.
    EXPECT_EQ(g(1).currentRow(), gridrow(1, kQuota));

    // Applied again with 3 km: the row below holds A1-22 already, so it is
    // filled again instead of a second one being added; the name keeps one
    // actual value.
    v().texhs[5] = QStringLiteral("3");
    ASSERT_TRUE(conversions::applyconversionpanel(*s));
    EXPECT_EQ(g(1).rowCount(), rows + 1);
    // (3 - 1) / 1 = 2 steps, so the old "*j3" is replaced and not extended.
    EXPECT_EQ(g(1).text(related, 2), QStringLiteral("A1-22*j2"));
    EXPECT_EQ(text(kQuota, QStringLiteral("mc")), QStringLiteral("挖土^实际做法=3"));
}

TEST_F(StepFrame, TheFrameIsSkippedUnlessTheActualValueCallsForASteps) {
    const struct {
        const char* actual;
        bool decrease;
        const char* record;  // record 2 afterwards; "" none
    } cases[] = {
        {"1.0", false, "1.0\\0\\0"},  // equal as a number, not as text: only the record
        {"1", false, ""},             // equal as text
        {"0.5", false, ""},           // below the base without the decrement box
        {"0", true, ""},              // no actual value
        {"远", false, ""},            // not a number
    };
    for (const auto& c : cases) {
        // Without this a record from an earlier case could pass for one written by the current
        // case.
        d().execute(QStringLiteral("DELETE FROM hsb"));
        v().texhs[5] = QString::fromUtf8(c.actual);
        v().decreasebelow = c.decrease;
        const int rows = g(1).rowCount();
        // A skipped frame is no failure: the apply still reports success, even for text that is
        // not a number.
        ASSERT_TRUE(conversions::applyconversionpanel(*s)) << c.actual;
        EXPECT_EQ(conversions::conversionrecord(d(), kQuota, 2).value_or(QString()), QString::fromUtf8(c.record))
            << c.actual;
        EXPECT_EQ(g(1).rowCount(), rows) << c.actual;
        EXPECT_EQ(text(kQuota, QStringLiteral("mc")), QStringLiteral("挖土")) << c.actual;
    }
}

TEST_F(ConversionPanel, AMixReplacementTakesTheOldMixRowOrIsOnlyRecorded) {
    v().frames[0] = false;
    v().frames[1] = true;
    // Read before the apply, because the row of the old mix is gone afterwards.
    const double oldshl = shl(QStringLiteral("P0001"));
    // The item's row of the old mix takes the new one, its amount kept.
    v().before = QStringLiteral("P0001\\砂浆\\m3\\100");
    v().after = QStringLiteral("030101\\板方材\\m3\\1800");
    ASSERT_TRUE(conversions::applyconversionpanel(*s));
    EXPECT_EQ(value("SELECT count(*) FROM hlb WHERE id = ? AND cjid = 'P0001'", {kQuota}).toInt(), 0);
    // The row keeps its amount but takes name and class from the new mix: class 4 becomes 2.
    EXPECT_EQ(test::rowsof(d(), QStringLiteral("SELECT mc, note, shl, cjlb FROM hlb WHERE id = ? AND cjid = '030101'"),
                           {kQuota}),
              QStringList{QStringLiteral("板方材|替换:P0001|%1|2").arg(oldshl)});
    EXPECT_EQ(text(kQuota, QStringLiteral("mc")), QStringLiteral("挖土 换砂浆->板方材"));
    EXPECT_EQ(code(), QStringLiteral("C11换"));

    // Skipped: an "after" without "\", or the same as "before".
    for (const char* after : {"030102", "030101\\板方材\\m3\\1800"}) {
        // The record of the replacement above has to go first, otherwise the check for no record
        // could not hold.
        d().execute(QStringLiteral("DELETE FROM hsb"));
        v().after = QString::fromUtf8(after);
        ASSERT_TRUE(conversions::applyconversionpanel(*s)) << after;
        EXPECT_EQ(conversions::conversionrecord(d(), kQuota, 1), std::nullopt) << after;
        EXPECT_EQ(text(kQuota, QStringLiteral("mc")), QStringLiteral("挖土 换砂浆->板方材")) << after;
    }

    // A code the library lacks: record 1 is written, the item stays.
    v().before = QStringLiteral("030101\\板方材\\m3\\1800");
    v().after = QStringLiteral("NOSUCH\\无此材料\\m3\\1");
    ASSERT_TRUE(conversions::applyconversionpanel(*s));
    // Record and item part ways here: the choice is stored, but without a library entry there is
    // no resource to put in, so row and name stay.
    EXPECT_EQ(conversions::conversionrecord(d(), kQuota, 1), v().after);
    EXPECT_EQ(value("SELECT count(*) FROM hlb WHERE id = ? AND cjid = '030101'", {kQuota}).toInt(), 1);
    EXPECT_EQ(value("SELECT count(*) FROM hlb WHERE cjid = 'NOSUCH'").toInt(), 0);
    EXPECT_EQ(text(kQuota, QStringLiteral("mc")), QStringLiteral("挖土 换砂浆->板方材"));
}

}  // namespace
}  // namespace gj::test
