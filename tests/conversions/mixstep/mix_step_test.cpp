// 子目换算 without a window: the rule reading, the candidate list, and OK
// on a quota typed into the sheet of the demo bill-of-quantities template
// (bill of 12 m3) with the demo quota library, the dialog's answers set as a
// user's would be before OK runs.
#include <functional>

#include "conversions/conversion_record.h"
#include "conversions/mix_step_conversion.h"
#include "sheet/code_entry/code_entry_fixture.h"

namespace gj::test {
namespace {

using conversions::ForhsState;

// Lists the codes in display order. A candidate holds its code at index 0 and its name at index 1;
// value(0) gives an empty string instead of failing on an empty entry.
QStringList codes(const ForhsState& st) {
    QStringList out;
    for (const QStringList& c : st.candidates) out << c.value(0);
    return out;
}

TEST(StepRule, ReadsBaseStepAndMergeQuota) {
    const struct {
        const char* hsnr;
        const char* base;
        const char* step;
        const char* merge;
        int lines;
    } cases[] = {
        {"40\r\n-\r\n10\r\n86", "40", "10", "86", 4},
        // The base may stand between "<=" and the first "|"; line 1 wins
        // when it is a number.
        {"厚度<=25|mm\r\n-\r\n5\r\n90", "25", "5", "90", 4},
        {"30\r\n<=25|\r\n5\r\n90", "30", "5", "90", 4},
        // Lines that are no numbers stay empty.
        {"约\r\n-\r\n步\r\n合并", "", "", "", 4},
        {"20\r\n-\r\n5", "20", "5", "", 3},
        {"", "", "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hsnr);
        const conversions::StepRule r = conversions::parsesteprule(QStringLiteral("厚度"), QString::fromUtf8(c.hsnr));
        EXPECT_EQ(r.base, QString::fromUtf8(c.base));
        EXPECT_EQ(r.step, QString::fromUtf8(c.step));
        EXPECT_EQ(r.mergeid, QString::fromUtf8(c.merge));
        EXPECT_EQ(r.lines, c.lines);
    }
}

// The count arrives with its sign already set, so -2 becomes "*j-2". Without decrement a count of
// 0 or 1 gives no suffix; with decrement even 1 is written out as "*j1".
TEST(StepRule, MultiplierOnlyWhenTheRelatedQuotaCountsMoreThanOnce) {
    const struct {
        const char* n;
        bool decrement;
        const char* multiplier;
    } cases[] = {{"1", false, ""}, {"0", false, ""}, {"3", false, "*j3"}, {"1", true, "*j1"}, {"-2", true, "*j-2"}};
    for (const auto& c : cases)
        EXPECT_EQ(conversions::stepmultiplier(QString::fromUtf8(c.n), c.decrement), QString::fromUtf8(c.multiplier))
            << c.n << " " << c.decrement;
}

// Types quota codes into the sheet and plays the user in the dialog. type() stores the answers,
// entering the code reaches the onconversion hook, and the hook applies the answers to the shared
// state and runs OK, so a test checks sheet and database after type() returns.
class MixStep : public CodeEntryFixture {
protected:
    // A reference to the program's one dialog state, not a copy. Assigning ForhsState{} to it
    // therefore clears what the conversion code itself works on, and it has to be cleared before
    // and after a test so that nothing leaks into the next.
    ForhsState& st = conversions::forhsstate();
    // What the user does in the dialog before OK.
    std::function<void(ForhsState&)> answer;

    void SetUp() override {
        CodeEntryFixture::SetUp();
        if (HasFatalFailure()) return;
        st = ForhsState{};
        // With no answer set the hook does nothing, so a test can enter a quota first and call
        // forhsok() itself later.
        onconversion = [this] {
            if (!answer) return;
            answer(st);
            conversions::forhsok(*s, st, kItem);
        };
    }
    void TearDown() override {
        st = ForhsState{};
        CodeEntryFixture::TearDown();
    }
    // The item typed with `code`, the dialog answered by `a`.
    void type(const QString& code, std::function<void(ForhsState&)> a) {
        // The answer has to be in place before enter(), because the hook runs inside that call. A
        // failed ASSERT leaves just this helper, which is why callers check HasFatalFailure()
        // afterwards.
        answer = std::move(a);
        ASSERT_EQ(enter(3, code).outcome, sheet::CodeEntryOutcome::Filled);
        ASSERT_EQ(shown.value(0), QStringLiteral("Forhs"));
    }
    QString cell(qint64 id, int col) { return g(1).text(gridrow(1, id), col); }
    // Sums the item's stored quantity of one resource. When the item no longer has the code, the
    // sum is NULL and reads as 0, which is how the tests see that a mix was replaced.
    double amount(qint64 id, const char* code) {
        return d().scalar(QStringLiteral("SELECT sum(shl) FROM hlb WHERE id = ? AND cjid = ?"), {id, QString::fromUtf8(code)})
            .toDouble();
    }
    // Reads the item's record of one kind: 1 is a mix replacement, 2 a step conversion. An empty
    // optional means that no such record was written.
    std::optional<QString> record(int kind) { return conversions::conversionrecord(d(), kItem, kind); }
    // Every mix of the library price list.
    size_t allmixes() {
        // Counted from the library rather than written as a fixed number, so the checks for a full
        // list hold for whatever mixes the library has.
        return size_t(s->libraries.quotalibdb->scalar(QStringLiteral("SELECT count(*) FROM cjb WHERE cjlb = 4")).toInt());
    }
    // Gives -1 for a code that is not in the current list. It depends on the list being filled, so
    // the tests call it inside the answer, when code entry has already prepared the choices.
    int candidate(const char* code) { return int(codes(st).indexOf(QString::fromUtf8(code))); }
};

TEST_F(MixStep, CandidatesFollowTheRuleText) {
    const struct {
        const char* rule;
        const char* caption;
        QStringList list;  // empty: every mix of the library
        bool second;
        const char* rewritten;
    } cases[] = {
        {"402001|", "配合比换算[402001\\水泥砂浆\\m3]", {}, false, "402001|"},
        // A list of codes: those the library has, in the rule's order.
        {"401007|401001|9999|401002", "配合比换算[401007\\细石混凝土\\m3]", {"401007", "401001", "401002"}, false,
         "401007|401001|9999|401002"},
        {"402001 M5\r\n|402002|402003", "配合比换算[402001\\水泥砂浆\\m3]", {"402001", "402002", "402003"}, false,
         "402001 M5\r\n|402002|402003"},
        // Two rules: both codes in one list, option 2 shown; never related
        // materials, although the joined text looks like a key.
        {"402001|+402003|", "配合比换算[402001\\水泥砂浆\\m3+402003\\混合砂浆\\m3]", {"402001", "402003"}, true,
         "402001||402003|"},
        // The mix code and a key: related materials by code prefix or name.
        {"402001|4020", "相关材料换算", {"402001", "402002", "402003", "402004", "402005", "402006", "402007", "402008",
                                        "402009", "402010"},
         false, "402001|4020"},
        // Typed wildcards are plain characters.
        {"402001|40_%", "相关材料换算", {"__none__"}, false, "402001|40_%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // A list that still holds the item's mix is kept on the next fill, so without a new state
        // the list of one case would survive into the next.
        st = ForhsState{};
        QString rule = QString::fromUtf8(c.rule);
        // The rule is passed as a variable because the call may rewrite it: "402001|+402003|"
        // comes back as "402001||402003|", with the plus sign turned into a bar.
        conversions::fillconvchoices(*s, st, rule);
        EXPECT_EQ(st.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(st.secondoption, c.second);
        EXPECT_EQ(rule, QString::fromUtf8(c.rewritten));
        // An empty expected list stands for the full set of mixes, so a case that must find
        // nothing needs the marker "__none__" instead.
        if (c.list.isEmpty())
            EXPECT_EQ(st.candidates.size(), allmixes());
        else if (c.list == QStringList{QStringLiteral("__none__")})
            EXPECT_TRUE(st.candidates.empty());
        else
            EXPECT_EQ(codes(st), c.list);
        EXPECT_EQ(st.options[0], QStringLiteral("换算1:"));
        // The item's mix is marked when the list holds it.
        EXPECT_EQ(st.highlighted, int(codes(st).indexOf(st.oldcodes.section(QLatin1Char('|'), 0, 0))));
    }
    // A key that is no code: the materials whose name holds it.
    st = ForhsState{};
    QString rule = QStringLiteral("402001|混合砂浆");
    conversions::fillconvchoices(*s, st, rule);
    EXPECT_EQ(st.caption, QStringLiteral("相关材料换算"));
    // Just the first three codes are fixed here; the loop below checks the whole list by name. The
    // item's own 402001 does not match the key, so no row is marked.
    EXPECT_EQ(codes(st).mid(0, 3), (QStringList{"402003", "402004", "402008"}));
    for (const QStringList& c : st.candidates) EXPECT_TRUE(c.value(1).contains(QStringLiteral("混合砂浆"))) << c.value(0).toStdString();
    EXPECT_EQ(st.highlighted, -1);
}

TEST_F(MixStep, ListIsKeptWhileItHoldsTheItemsMixAndOptionThirtyFiveListsAll) {
    QString rule = QStringLiteral("401007|401001|401002");
    conversions::fillconvchoices(*s, st, rule);
    ASSERT_EQ(codes(st), (QStringList{"401007", "401001", "401002"}));
    // Reopened for a quota whose mix is in the list: kept, its row marked.
    QString other = QStringLiteral("401001|");
    // The state is deliberately not reset here. 401001 is the second entry of the kept list, hence
    // the marked row 1, although the new rule by itself would have listed all mixes.
    conversions::fillconvchoices(*s, st, other);
    EXPECT_EQ(codes(st), (QStringList{"401007", "401001", "401002"}));
    EXPECT_EQ(st.highlighted, 1);
    // A mix the list lacks: refilled.
    QString mortar = QStringLiteral("402001|");
    conversions::fillconvchoices(*s, st, mortar);
    EXPECT_EQ(st.candidates.size(), allmixes());
    // "配合比换算显示所有材料": every mix, and the rule text is emptied.
    st = ForhsState{};
    // Flag 35 overrides the rule: its three codes would otherwise limit the list, and the emptied
    // text shows the caller that no rule is left to apply.
    s->optionflags[35] = -1;
    rule = QStringLiteral("401007|401001|401002");
    conversions::fillconvchoices(*s, st, rule);
    EXPECT_EQ(st.candidates.size(), allmixes());
    EXPECT_TRUE(rule.isEmpty());
}

TEST_F(MixStep, SearchFindsByCodeThenByNameAndKeepsTheListOtherwise) {
    QString rule = QStringLiteral("402001|");
    conversions::fillconvchoices(*s, st, rule);
    // "4010" matches the start of codes; "细石" matches no code, so the names are searched next.
    EXPECT_TRUE(conversions::searchchoices(*s, st, QStringLiteral("4010")));
    EXPECT_EQ(codes(st), (QStringList{"401001", "401002", "401003", "401004", "401005", "401006", "401007"}));
    EXPECT_TRUE(conversions::searchchoices(*s, st, QStringLiteral("细石")));
    EXPECT_EQ(codes(st).value(0), QStringLiteral("401007"));
    const QStringList before = codes(st);
    // "4%" and "_0" would match many codes if they reached SQL as wildcards. A search that finds
    // nothing returns false and must leave the earlier list untouched.
    for (const char* none : {"没有的材料", "4%", "_0"}) {
        EXPECT_FALSE(conversions::searchchoices(*s, st, QString::fromUtf8(none))) << none;
        EXPECT_EQ(codes(st), before) << none;
    }
}

TEST_F(MixStep, StepFrameShowsTheRuleOfTheQuota) {
    conversions::fillstepframe(*s, st, QStringLiteral("A5-9"), 85);
    EXPECT_TRUE(st.stepframe);
    EXPECT_EQ(st.caption, QStringLiteral("定额步距换算"));
    // The shown practice joins the rule's description and its base with an equals sign. The base
    // 40 and step 10 read here are the numbers from which the tests below count their steps.
    EXPECT_EQ(st.practice, QStringLiteral("刚性防水层厚度(mm)=40"));
    EXPECT_EQ(st.base, QStringLiteral("40"));
    EXPECT_EQ(st.step, QStringLiteral("10"));
    EXPECT_EQ(st.mergecode, QStringLiteral("A5-10"));
    EXPECT_EQ(st.quotacode, QStringLiteral("A5-9"));
}

// Steps are the distance from the base 40 divided by the step 10, with a part step counted as a
// whole one: 62 gives 2.2, so three steps and 4.04 + 3 × 1.01 = 7.07. A value of 20 gives -2
// steps, but just with decrement on; without it nothing is converted. "40.0" equals the base as a
// number, so it converts nothing either.
TEST_F(MixStep, MergedStepsGoIntoTheItem) {
    const struct {
        const char* actual;
        bool decrement;
        const char* code;   // empty: no step conversion
        double concrete;    // 401007 of the item
    } cases[] = {
        {"50", false, "A5-9+A5-10", 4.04 + 1.01},
        {"62", false, "A5-9+A5-10*j3", 4.04 + 3 * 1.01},
        {"20", true, "A5-9+A5-10*j-2", 4.04 - 2 * 1.01},
        {"20", false, "", 4.04},
        {"40.0", false, "", 4.04},
        {"", false, "", 4.04},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.actual) + (c.decrement ? " decrement" : ""));
        restart();
        st = ForhsState{};
        type(QStringLiteral("A5-9"), [&](ForhsState& f) {
            // The merge choice is left at its default, which is on, so the related quota goes into
            // the item's own code and composition.
            f.actual = QString::fromUtf8(c.actual);
            f.decrement = c.decrement;
        });
        if (HasFatalFailure()) return;
        const QString code = QString::fromUtf8(c.code);
        EXPECT_NEAR(amount(kItem, "401007"), c.concrete, 1e-6);
        if (code.isEmpty()) {
            EXPECT_EQ(cell(kItem, 2), QStringLiteral("A5-9"));
            EXPECT_FALSE(record(2));
            continue;
        }
        EXPECT_EQ(cell(kItem, 2), code);
        EXPECT_EQ(field(kItem, "deh").toString(), code);
        EXPECT_TRUE(cell(kItem, 4).endsWith(QStringLiteral("^实际做法=") + QString::fromUtf8(c.actual)));
        // The record holds the actual value, the merge flag and the decrement flag, separated by
        // backslashes: 62 merged without decrement is 62\1\0.
        EXPECT_EQ(record(2), QString::fromUtf8(c.actual) + (c.decrement ? QStringLiteral("\\1\\1") : QStringLiteral("\\1\\0")));
        // Priced after the dialog with the merged composition.
        EXPECT_GT(field(kItem, "dj").toDouble(), 0);
    }
}

// With merging off the steps go into a row of their own. The item's composition stays at 4.04,
// while the related row gets 3 × 1.01 = 3.03. Both rows take the bill's 12 divided by 100, that is
// 0.12.
TEST_F(MixStep, SeparateRowGetsTheRelatedQuotaWithTheBillQuantity) {
    type(QStringLiteral("A5-9"), [](ForhsState& f) {
        f.actual = QStringLiteral("62");
        f.merge = false;
    });
    if (HasFatalFailure()) return;
    // The item keeps its code and composition and takes the bill's quantity.
    EXPECT_EQ(cell(kItem, 2), QStringLiteral("A5-9"));
    EXPECT_NEAR(amount(kItem, "401007"), 4.04, 1e-6);
    EXPECT_EQ(cell(kItem, 7), QStringLiteral("(12*1)/100"));
    EXPECT_DOUBLE_EQ(field(kItem, "gcl").toDouble(), 0.12);
    EXPECT_EQ(cell(kItem, 4), QStringLiteral("细石混凝土刚性防水 厚40mm^实际做法=62"));
    // The related row under it: three steps of A5-10, same quantity, priced.
    const int below = gridrow(1, kItem) + 1;
    ASSERT_LT(below, g(1).rowCount());
    // The last grid column holds the row id, which is needed here because the related row was
    // created by OK and its id is not known beforehand.
    const qint64 related = g(1).text(below, g(1).colCount() - 1).toLongLong();
    // debh keeps the plain quota code, while the code column shows it with the multiplier.
    EXPECT_EQ(field(related, "debh").toString(), QStringLiteral("A5-10"));
    EXPECT_EQ(cell(related, 2), QStringLiteral("A5-10*j3"));
    EXPECT_NEAR(amount(related, "401007"), 3 * 1.01, 1e-6);
    EXPECT_EQ(cell(related, 7), QStringLiteral("(12*1)/100"));
    EXPECT_DOUBLE_EQ(field(related, "gcl").toDouble(), 0.12);
    EXPECT_GT(field(related, "hj").toDouble(), 0);
    EXPECT_EQ(record(2), QStringLiteral("62\\0\\0"));
}

TEST_F(MixStep, SeparateRowModeActsOnTheRowBelowThatHoldsTheMergeQuota) {
    // A5-10 is already the row under the item.
    constexpr qint64 kBelow = 102;
    row(kBelow, 1, 3, kBill, 2, QStringLiteral("子目"), QString());
    d().execute(QStringLiteral("UPDATE tjb SET deh = NULL, debh = NULL, id1 = 7 WHERE id = ?"), {kBelow});
    showrow(kBelow);
    cursor(kBelow);
    // Entering A5-10 the normal way gives the lower row a real composition, which the multiplier
    // can then scale. No answer is set yet, so OK does not run for this entry.
    ASSERT_EQ(enter(3, QStringLiteral("A5-10")).outcome, sheet::CodeEntryOutcome::Filled);
    // type() checks the first name in shown, so whatever the entry above left there has to be
    // removed first.
    shown.clear();
    cursor(kItem);
    const int rows = g(1).rowCount();
    type(QStringLiteral("A5-9"), [](ForhsState& f) {
        f.actual = QStringLiteral("62");
        f.merge = false;
    });
    if (HasFatalFailure()) return;
    // An unchanged row count proves that the existing A5-10 row was used and no second one
    // inserted.
    EXPECT_EQ(g(1).rowCount(), rows);
    EXPECT_EQ(cell(kItem, 2), QStringLiteral("A5-9"));
    EXPECT_EQ(field(kItem, "debh").toString(), QStringLiteral("A5-9"));
    EXPECT_NEAR(amount(kItem, "401007"), 4.04, 1e-6);
    EXPECT_EQ(cell(kBelow, 2), QStringLiteral("A5-10*j3"));
    EXPECT_NEAR(amount(kBelow, "401007"), 3 * 1.01, 1e-6);
}

TEST_F(MixStep, StepThatCannotBeCountedIsToldAndSkipped) {
    const struct {
        const char* step;
        const char* merge;
        const QString& message;
    } cases[] = {
        {"0", "A5-10", conversions::kBadStep},
        {"厚", "A5-10", conversions::kBadStep},
        {"10", "", conversions::kNoMergeQuota},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        restart();
        prompts().clear();
        st = ForhsState{};
        type(QStringLiteral("A5-9"), [&](ForhsState& f) {
            // These values overwrite what code entry read from the library. A step of 0 or a word
            // cannot divide the distance of 22, and an empty merge code leaves no quota to add.
            f.actual = QStringLiteral("62");
            f.step = QString::fromUtf8(c.step);
            f.mergecode = QString::fromUtf8(c.merge);
            // The mix part still runs.
            f.options[0] = QStringLiteral("换算1:401001\\现浇混凝土\\m3");
        });
        if (HasFatalFailure()) return;
        EXPECT_EQ(prompts().texts(), QStringList{c.message});
        // The suffix 换 comes from the mix replacement alone. No step was merged, so 401001 takes
        // over the plain 4.04 and there is no record of kind 2.
        EXPECT_EQ(cell(kItem, 2), QStringLiteral("A5-9换"));
        EXPECT_FALSE(record(2));
        EXPECT_NEAR(amount(kItem, "401001"), 4.04, 1e-6);
    }
}

TEST_F(MixStep, MixReplacementRewritesTheResourceNameAndRecords) {
    // The row is looked up when the dialog would be open, because the candidate list is filled
    // during code entry and not before.
    type(QStringLiteral("A2-1"), [this](ForhsState& f) { conversions::choosecandidate(f, candidate("402002")); });
    if (HasFatalFailure()) return;
    EXPECT_EQ(st.options[0], QStringLiteral("换算1:402002\\水泥砂浆\\m3"));
    EXPECT_DOUBLE_EQ(amount(kItem, "402001"), 0);
    // The new mix takes over the full quantity of the old one, 2.36, and the note on its row names
    // the code it replaced.
    EXPECT_NEAR(amount(kItem, "402002"), 2.36, 1e-6);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT note FROM hlb WHERE id = ? AND cjid = '402002'"), {kItem}).toString(),
              QStringLiteral("替换:402001"));
    EXPECT_EQ(cell(kItem, 2), QStringLiteral("A2-1换"));
    EXPECT_EQ(cell(kItem, 4), QStringLiteral("砖基础 水泥砂浆M5.0 换水泥砂浆->水泥砂浆"));
    // The session keeps the remembered mixes as one text in which an entry ends with a bar; the
    // state holds the same entries split up, without the bar.
    EXPECT_EQ(s->mixconversions, QStringLiteral("402002\\水泥砂浆\\m3|"));
    EXPECT_EQ(st.remembered, QStringList{QStringLiteral("402002\\水泥砂浆\\m3")});
    EXPECT_EQ(record(1), QStringLiteral("402002\\水泥砂浆\\m3\\224.09"));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM cjb WHERE cjid = '402002'")).toInt(), 1);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Forhs")});
    // The sheet's cursor is on the item's quantity.
    EXPECT_EQ(g(1).currentRow(), gridrow(1, kItem));
    EXPECT_EQ(g(1).currentCol(), 8);
}

// Three answers that must have no effect: the mix the item already has, a code the library lacks,
// and an option left with just its label. None of them may be remembered or recorded.
TEST_F(MixStep, SameMixOrUnknownCodeChangesNothing) {
    for (const char* chosen : {"换算1:402001\\水泥砂浆\\m3", "换算1:999999\\无\\m3", "换算1:"}) {
        SCOPED_TRACE(chosen);
        restart();
        st = ForhsState{};
        type(QStringLiteral("A2-1"), [&](ForhsState& f) { f.options[0] = QString::fromUtf8(chosen); });
        if (HasFatalFailure()) return;
        EXPECT_EQ(cell(kItem, 2), QStringLiteral("A2-1"));
        EXPECT_NEAR(amount(kItem, "402001"), 2.36, 1e-6);
        EXPECT_TRUE(s->mixconversions.isEmpty());
        EXPECT_FALSE(record(1));
    }
}

TEST_F(MixStep, TwoOptionsNameFormsRememberOnceAndTheFirstReplacementIsRecorded) {
    // The empty answer keeps the hook from running OK, so the quota is filled in and the test can
    // then prepare the state and call forhsok() by hand.
    type(QStringLiteral("A2-1"), {});
    if (HasFatalFailure()) return;
    // An older record of kind 1 is replaced by the one this OK makes.
    conversions::writeconversionrecord(d(), kItem, 1, QStringLiteral("旧\\记录"));
    s->mixconversions = QStringLiteral("402003\\混合砂浆\\m3|");
    st.prepare();
    // Two rules make two options: option 1 replaces 402001 and option 2 replaces 020501, in the
    // order of oldcodes.
    QString rule = QStringLiteral("402001|+020501|");
    conversions::fillconvchoices(*s, st, rule);
    ASSERT_EQ(st.oldcodes, QStringLiteral("402001|020501"));
    // Option 2 selected: a double-click goes to it, a remembered mix to
    // option 1 all the same.
    st.selected = 1;
    ASSERT_TRUE(conversions::searchchoices(*s, st, QStringLiteral("402002")));
    // Row 0 is 402002 because the search above has replaced the candidate list; the choice lands
    // in option 2 because selected is 1.
    conversions::choosecandidate(st, 0);
    conversions::chooseremembered(st, QStringLiteral("402003\\混合砂浆\\m3"));
    EXPECT_EQ(st.options[0], QStringLiteral("换算1:402003\\混合砂浆\\m3"));
    EXPECT_EQ(st.options[1], QStringLiteral("换算2:402002\\水泥砂浆\\m3"));
    conversions::forhsok(*s, st, kItem);
    // The quantities follow the options: 402003 takes the 2.36 of 402001 and 402002 takes the 1.05
    // of 020501.
    EXPECT_NEAR(amount(kItem, "402003"), 2.36, 1e-6);
    EXPECT_NEAR(amount(kItem, "402002"), 1.05, 1e-6);
    EXPECT_DOUBLE_EQ(amount(kItem, "020501"), 0);
    EXPECT_EQ(cell(kItem, 2), QStringLiteral("A2-1换"));
    EXPECT_EQ(cell(kItem, 4), QStringLiteral("砖基础 水泥砂浆M5.0 换水泥砂浆->混合砂浆+水泥砂浆"));
    EXPECT_EQ(record(1), QStringLiteral("402003\\混合砂浆\\m3\\222.6"));
    // 402003 was remembered already; 402002 is added once.
    EXPECT_EQ(s->mixconversions, QStringLiteral("402003\\混合砂浆\\m3|402002\\水泥砂浆\\m3|"));
    // One record remains although two mixes were replaced and an older record existed: the old one
    // is overwritten and the second replacement adds none.
    EXPECT_EQ(conversions::conversionrecords(d(), kItem).size(), 1u);
}

// The step conversion has to come first. The merged 401007 quantity, 4.04 + 3 × 1.01 = 7.07, then
// moves to 401001 as a whole; in the other order the merged steps would bring 401007 back into the
// item.
TEST_F(MixStep, StepThenMixLeaveOneRecordOfEachKind) {
    type(QStringLiteral("A5-9"), [this](ForhsState& f) {
        f.actual = QStringLiteral("62");
        conversions::choosecandidate(f, candidate("401001"));
    });
    if (HasFatalFailure()) return;
    EXPECT_EQ(cell(kItem, 2), QStringLiteral("A5-9+A5-10*j3换"));
    EXPECT_NEAR(amount(kItem, "401001"), 4.04 + 3 * 1.01, 1e-6);
    const auto records = conversions::conversionrecords(d(), kItem);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(record(2), QStringLiteral("62\\1\\0"));
    EXPECT_EQ(record(1), QStringLiteral("401001\\现浇混凝土\\m3\\263.03"));
}

TEST_F(MixStep, CancelChangesNothingAndReturnsToTheQuantity) {
    answer = nullptr;
    // This hook replaces the one from SetUp(). It fills in a step and a mix before cancelling, so
    // the checks show that given answers are dropped, not merely that an empty dialog does
    // nothing.
    onconversion = [this] {
        st.actual = QStringLiteral("62");
        conversions::choosecandidate(st, candidate("401001"));
        conversions::forhscancel(*s, kItem);
    };
    ASSERT_EQ(enter(3, QStringLiteral("A5-9")).outcome, sheet::CodeEntryOutcome::Filled);
    EXPECT_EQ(cell(kItem, 2), QStringLiteral("A5-9"));
    EXPECT_NEAR(amount(kItem, "401007"), 4.04, 1e-6);
    EXPECT_TRUE(conversions::conversionrecords(d(), kItem).empty());
    EXPECT_TRUE(s->mixconversions.isEmpty());
    EXPECT_EQ(g(1).currentRow(), gridrow(1, kItem));
    EXPECT_EQ(g(1).currentCol(), 8);
}

}  // namespace
}  // namespace gj::test
