// Applying conditions, coefficients and entries to an item's composition.
#include <gtest/gtest.h>

#include "conversions/condition_entries.h"
#include "conversions/conversion_record.h"
#include "rule_fixture.h"
#include "sheet/row_details.h"
#include "sheet/sheet_services.h"

namespace gj::test {
namespace {

using conversions::RuleDialog;

// Each test puts a library item on the sheet through the fixture, opens the rule dialog on it,
// sets boxes or a condition, presses OK with confirmruleconversion, and then reads back what was
// stored. The outcome is checked in the composition lines (shl and xs), the code and name in the
// sheet and in tjb, and the hsb records by kind. Coefficients are applied first and condition
// entries work on the result. The order item, open, edit, confirm matters, because the dialog
// takes its state from the item when it is opened. One test calls the entry step directly, and the
// last one follows the records through copying and deleting a row.
class RuleApply : public RuleFixture {
protected:
    // Item `id` of 1-7 converted with the four boxes (and Check6).
    void convert(qint64 id, std::array<QString, 4> boxes, bool directxs = false, const QString& name = {}) {
        item(id, QStringLiteral("1-7"));
        if (!name.isEmpty()) {
            // The name and code are written straight to tjb, so the sheet row has to be refreshed
            // afterwards. This must come before open, so that the item already looks like one
            // converted earlier.
            d().execute(QStringLiteral("UPDATE tjb SET mc = ?, deh = '1-7换' WHERE id = ?"), {name, id});
            int r = gridrow(1, id);
            sheet::refreshrow(*s, g(1), r, id);
        }
        RuleDialog dl = open(id);
        dl.coefficients = boxes;
        dl.directxs = directxs;
        // A failed ASSERT_TRUE leaves only this helper, not the calling test, and it compiles here
        // only because the helper returns void.
        ASSERT_TRUE(conversions::confirmruleconversion(*s, dl));
    }
};

TEST_F(RuleApply, CoefficientBoxesByClass) {
    const QString one = QStringLiteral("1");
    struct Case {
        const char* name;
        std::array<QString, 4> boxes;
        bool directxs;
        // The expected values are ratios to the unconverted line, so one table serves both shl and
        // xs. The mix s01 goes with the material box: 1.1 and 1.05 in boxes 2 and 3 give labour
        // 1.1, material 1.05, mix 1.05 and machine 1.
        double labour, material, mix, machine;  // factors on shl (or xs with Check6)
        QString kind0, suffix;
    } cases[] = {
        // Nothing changes: nothing is marked or recorded.
        {"all ones", {one, one, one, one}, false, 1, 1, 1, 1, QString(), QString()},
        {"unit price alone", {QStringLiteral("1.2"), QStringLiteral("1.5"), one, one}, false, 1.2, 1.2, 1.2, 1.2,
         QStringLiteral("1.2\\"), QStringLiteral(" ^基*1.2")},
        {"unit price into xs", {QStringLiteral("1.2"), one, one, one}, true, 1.2, 1.2, 1.2, 1.2, QStringLiteral("1.2\\"),
         QStringLiteral(" ^基*1.2")},
        {"labour and material", {one, QStringLiteral("1.1"), QStringLiteral("1.05"), one}, false, 1.1, 1.05, 1.05, 1,
         QStringLiteral("1\\1.1\\1.05\\1\\"), QStringLiteral(" ^人*1.1材*1.05")},
        // Box 1 applies alone, and × 1.0 changes nothing either.
        {"1.0 is not the text 1", {QStringLiteral("1.0"), QStringLiteral("2"), one, one}, false, 1, 1, 1, 1, QString(),
         QString()},
    };
    // Pre-incremented in the loop, so the cases use items 301, 302 and so on, and no case sees the
    // records of another.
    qint64 id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        convert(++id, c.boxes, c.directxs);
        const char* field = c.directxs ? "xs" : "shl";
        auto factor = [&](const char* code) {
            // An xs of 1 is the neutral value, so xs is already the factor. An amount must first
            // be divided by its library value: r01 is 9.8 in 1-7, and 9.8 × 1.2 / 9.8 gives 1.2.
            const double lib = c.directxs ? 1 : libamount(QStringLiteral("1-7"), QString::fromLatin1(code));
            return line(id, QString::fromLatin1(code), field).toDouble() / lib;
        };
        EXPECT_NEAR(factor("r01"), c.labour, 1e-9);
        EXPECT_NEAR(factor("c05"), c.material, 1e-9);
        EXPECT_NEAR(factor("s01"), c.mix, 1e-9);
        EXPECT_NEAR(factor("m05"), c.machine, 1e-9);
        if (!c.directxs) {
            // Coefficients that went into the amount must leave xs at 1, or the line would be
            // scaled twice.
            EXPECT_EQ(line(id, QStringLiteral("r01"), "xs").toDouble(), 1);
        }
        // An empty kind-0 text in the table stands for a case that changes nothing, and the code
        // mark and the kind-5 record depend on the same condition.
        const bool changed = !c.kind0.isEmpty();
        EXPECT_EQ(record(id, 0), c.kind0);
        EXPECT_EQ(cell(id, 2), changed ? QStringLiteral("1-7换") : QStringLiteral("1-7"));
        // The sheet and the database are compared with each other, so a row that was stored but
        // not refreshed fails here.
        EXPECT_EQ(d().scalar(QStringLiteral("SELECT deh FROM tjb WHERE id = ?"), {id}).toString(), cell(id, 2));
        EXPECT_EQ(cell(id, 4), QStringLiteral("砌石护面 浆砌") + c.suffix);
        EXPECT_EQ(d().scalar(QStringLiteral("SELECT mc FROM tjb WHERE id = ?"), {id}).toString(), cell(id, 4));
        EXPECT_EQ(record(id, 5), QString());  // no step rows: an empty record
        // The kind-5 text is empty in every case, so the text cannot tell a missing record from an
        // empty one. The query looks for the row itself.
        EXPECT_EQ(d().scalar(QStringLiteral("SELECT 1 FROM hsb WHERE id = ? AND lb = 5"), {id}).isValid(), changed);
        // The way the coefficients went in is kept for the dialog opened again.
        EXPECT_EQ(record(id, conversions::kDirectRecord), c.directxs ? QStringLiteral("1") : QString());
    }
}

TEST_F(RuleApply, EarlierSuffixIsReplacedAndCodeMarkedOnce) {
    // The item starts with the code 1-7换 and the suffix ^人*1.1, as after an earlier conversion.
    // The new material factor must replace that suffix instead of following it, and the code must
    // not become 1-7换换.
    convert(301, {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1.05"), QStringLiteral("1")}, false,
            QStringLiteral("砌石护面 浆砌 ^人*1.1"));
    EXPECT_EQ(cell(301, 4), QStringLiteral("砌石护面 浆砌 ^材*1.05"));
    EXPECT_EQ(cell(301, 2), QStringLiteral("1-7换"));
}

TEST_F(RuleApply, NonNumericBoxRefusesOk) {
    item(301, QStringLiteral("1-7"));
    RuleDialog dl = open(301);
    dl.coefficients[2] = QStringLiteral("1,05");
    // A refused OK leaves everything as it was: one message naming the box, no hsb row, and c05
    // still at its library amount.
    EXPECT_FALSE(conversions::confirmruleconversion(*s, dl));
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("“材料系数”不是数字，请重新输入！")});
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hsb")).toInt(), 0);
    EXPECT_DOUBLE_EQ(shl(301, QStringLiteral("c05")), libamount(QStringLiteral("1-7"), QStringLiteral("c05")));
    // Box 1 other than "1" applies alone, so the others are not read.
    dl.coefficients[0] = QStringLiteral("1.1");
    EXPECT_TRUE(conversions::confirmruleconversion(*s, dl));
}

TEST_F(RuleApply, ConditionEntriesAndName) {
    item(201, QStringLiteral("2739"));
    RuleDialog dl = open(201);
    // The entries belong to the condition shown, so showcondition has to run before they can be
    // ticked or confirmed.
    conversions::showcondition(*s, dl, 1, 2);
    ASSERT_EQ(dl.entries.size(), 3u);
    ASSERT_TRUE(conversions::confirmruleconversion(*s, dl));
    // rgxs 1.10 on labour, jxxs 1.05 on machines; then the entries.
    EXPECT_NEAR(shl(201, QStringLiteral("r01")), 2.0 * 1.1, 1e-9);
    // Entries do not disturb the coefficients: m01 becomes 0.12 × 1.05 = 0.126 and no entry
    // touches it.
    EXPECT_NEAR(shl(201, QStringLiteral("m01")), 0.12 * 1.05, 1e-9);
    EXPECT_NEAR(shl(201, QStringLiteral("c01")), 0.01 + 0.5, 1e-9);  // library base + amount
    // The fixture's shl gives -1 when the item has no such line, so this says that c02 has gone
    // and c03 stands in its place.
    EXPECT_EQ(shl(201, QStringLiteral("c02")), -1);
    EXPECT_EQ(line(201, QStringLiteral("c03"), "note").toString(), QStringLiteral("替换:c02"));
    EXPECT_EQ(line(201, QStringLiteral("c03"), "mc").toString(), QStringLiteral("板枋材"));
    // A resource brought in by a replacement must also be in cjb, not only in the composition.
    EXPECT_TRUE(d().scalar(QStringLiteral("SELECT 1 FROM cjb WHERE cjid = 'c03'")).isValid());
    EXPECT_DOUBLE_EQ(shl(201, QStringLiteral("m04")), 0.08);
    // The noted original amount is the one after the machine coefficient, 0.05 × 1.05 = 0.0525,
    // which shows that entries run after the coefficients. The entry then sets the amount to 0.08
    // outright.
    EXPECT_EQ(line(201, QStringLiteral("m04"), "note").toString(),
              QStringLiteral(" 原量为:") + QString::number(0.05 * 1.05));
    EXPECT_EQ(cell(201, 4), QStringLiteral("绞吸挖泥船挖泥 Ⅰ类土 ^在港池内施工"));
    EXPECT_EQ(record(201, 3), QStringLiteral("1\\0\\0\\"));
    // Each entry is stored with its tick in front, 1 or 0, and a bar after it.
    EXPECT_EQ(record(201, 4),
              QStringLiteral("1数量:c01\\+0.5|1替换:c02>c03|1改量:m04=0.08|"));
    // With box 1 at 1 all four boxes are recorded. A unit price factor is recorded alone, as in
    // 1.2\.
    EXPECT_EQ(record(201, 0), QStringLiteral("1\\1.1\\1\\1.05\\"));
}

TEST_F(RuleApply, UntickedEntriesReturnToNeutral) {
    item(201, QStringLiteral("2739"));
    RuleDialog dl = open(201);
    conversions::showcondition(*s, dl, 1, 2);
    // Only the entries are switched off. They stay in the kind-4 record with a leading 0, so the
    // choice is not lost.
    for (auto& e : dl.entries) e.ticked = false;
    ASSERT_TRUE(conversions::confirmruleconversion(*s, dl));
    EXPECT_DOUBLE_EQ(shl(201, QStringLiteral("c01")), 0.01);  // the library amount
    EXPECT_NEAR(shl(201, QStringLiteral("c02")), 0.02, 1e-9);   // not replaced
    EXPECT_EQ(line(201, QStringLiteral("m04"), "note").toString(), QString());
    EXPECT_EQ(record(201, 4), QStringLiteral("0数量:c01\\+0.5|0替换:c02>c03|0改量:m04=0.08|"));
}

TEST_F(RuleApply, CoefficientEntrySetsXs) {
    item(201, QStringLiteral("1-7"));
    RuleDialog dl = open(201);
    conversions::showcondition(*s, dl, 2, 2);  // rgxs=1.2, m05||*1.1
    ASSERT_TRUE(conversions::confirmruleconversion(*s, dl));
    // A coefficient entry goes into xs even though directxs is off, while the condition's labour
    // factor 1.2 goes into the amount and leaves the xs of r01 at 1.
    EXPECT_DOUBLE_EQ(line(201, QStringLiteral("m05"), "xs").toDouble(), 1.1);
    EXPECT_DOUBLE_EQ(line(201, QStringLiteral("r01"), "xs").toDouble(), 1);
}

// Two chosen conditions that both scale one resource compound (1.1 × 1.2);
// an unchosen one leaves it alone.
TEST_F(RuleApply, ChosenCoefficientsOfOneCodeMultiply) {
    item(201, QStringLiteral("1-7"));
    const std::vector<conversions::ConversionEntry> entries = {
        {QStringLiteral("系数:m05\\*1.1"), true},
        {QStringLiteral("系数:m05\\*1.2"), true},
        {QStringLiteral("系数:m05\\*1.5"), false},
    };
    // Called without the dialog, so no coefficient boxes play a part. The xs starts at 1 and ends
    // at 1 × 1.1 × 1.2 = 1.32; counting the unticked 1.5 as well would give 1.98.
    const conversions::EntriesReport done = conversions::applyconversionentries(*s, 201, 1, entries, nullptr);
    EXPECT_TRUE(done.refused.isEmpty());
    EXPECT_NEAR(line(201, QStringLiteral("m05"), "xs").toDouble(), 1.32, 1e-9);
    EXPECT_DOUBLE_EQ(line(201, QStringLiteral("r01"), "xs").toDouble(), 1);
}

TEST_F(RuleApply, WorkingClassAskedOncePerConfirmation) {
    item(201, QStringLiteral("1-5"));
    RuleDialog dl = open(201);
    conversions::showcondition(*s, dl, 2, 2);  // c01>c08- and c07>c08-
    // The 9 is not accepted as a working class, so the prompt comes back and takes the 3. Two
    // prompts in all show that both replacements share the one answer.
    inputs << QStringLiteral("9") << QStringLiteral("3");
    ASSERT_TRUE(conversions::confirmruleconversion(*s, dl));
    EXPECT_EQ(asked, (QStringList{conversions::kWorkingClassPrompt, conversions::kWorkingClassPrompt}));
    EXPECT_EQ(shl(201, QStringLiteral("c01")), -1);
    EXPECT_EQ(line(201, QStringLiteral("c08-3"), "note").toString(), QStringLiteral("替换:c01"));
    EXPECT_EQ(line(201, QStringLiteral("c08-3"), "xhgg").toString(), QStringLiteral("Ⅲ级工况"));

    // Cancelled: the replacements are left out.
    item(202, QStringLiteral("1-5"));
    // The queued answers were used up by the first item, so the next prompt counts as cancelled.
    asked.clear();
    dl = open(202);
    conversions::showcondition(*s, dl, 2, 2);
    ASSERT_TRUE(conversions::confirmruleconversion(*s, dl));
    // A cancelled answer also holds for both replacements, so there is no second prompt. OK still
    // succeeds and c01 keeps its library amount.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_DOUBLE_EQ(shl(202, QStringLiteral("c01")), libamount(QStringLiteral("1-5"), QStringLiteral("c01")));
}

TEST_F(RuleApply, ReconversionStartsFromTheLibrary) {
    item(201, QStringLiteral("1-7"));
    // The second pass runs on an item that is already converted. Starting from the library gives
    // 9.8 × 1.2 = 11.76 both times; building on the first result would give 14.112.
    for (int i = 0; i < 2; ++i) {
        RuleDialog dl = open(201);
        dl.coefficients[0] = QStringLiteral("1.2");
        ASSERT_TRUE(conversions::confirmruleconversion(*s, dl));
    }
    EXPECT_NEAR(shl(201, QStringLiteral("r01")), 9.8 * 1.2, 1e-9);
    EXPECT_EQ(cell(201, 4), QStringLiteral("砌石护面 浆砌 ^基*1.2"));
    // Confirming again replaces the records, so two passes still leave one of each kind.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hsb WHERE id = 201")).toInt(), 3);  // kinds 0, 3, 5

    // The item is gone before OK: told, and the rest still runs.
    RuleDialog dl = open(201);
    // The dialog must be opened before the row is deleted, so that OK is pressed for an item that
    // no longer exists.
    d().execute(QStringLiteral("DELETE FROM tjb WHERE id = 201"));
    prompts().clear();
    EXPECT_TRUE(conversions::confirmruleconversion(*s, dl));
    EXPECT_EQ(prompts().texts(), QStringList{conversions::kMissingItem});
}

}  // namespace
}  // namespace gj::test

namespace gj::test {
namespace {

TEST_F(RuleApply, RecordsTravelWithTheItem) {
    item(201, QStringLiteral("1-7"));
    RuleDialog dl = open(201);
    conversions::showcondition(*s, dl, 1, 2);
    ASSERT_TRUE(conversions::confirmruleconversion(*s, dl));
    const QStringList records = rowsof(d(), QStringLiteral("SELECT lb, nr FROM hsb WHERE id = 201 ORDER BY lb"));
    // A condition with entries adds kind 4 to the kinds 0, 3 and 5 that a plain coefficient
    // leaves.
    ASSERT_EQ(records.size(), 4);  // kinds 0, 3, 4, 5
    EXPECT_DOUBLE_EQ(shl(201, QStringLiteral("c05")), 1.0 - 0.2);
    {
        db::Transaction t(d());
        sheet::copyrowdetails(d(), d(), QStringLiteral("子目"), 201, 202);
        t.commit();
    }
    // The copy must carry the same kinds and texts, or the new item would open as if it had been
    // converted differently.
    EXPECT_EQ(rowsof(d(), QStringLiteral("SELECT lb, nr FROM hsb WHERE id = 202 ORDER BY lb")), records);
    sheet::deleterow(d(), QString(), 201, QStringLiteral("子目"));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hsb WHERE id = 201")).toInt(), 0);
    // Deleting the source must take only its own records; the copy keeps its four.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hsb WHERE id = 202")).toInt(), 4);
}

}  // namespace
}  // namespace gj::test
