// OK of the rule-driven conversion: the dredging pipe rule, step rows and
// combination terms.
#include <gtest/gtest.h>

#include "rule_fixture.h"

namespace gj::test {
namespace {

using conversions::DredgingFactor;
using conversions::DredgingInputs;
using conversions::PipeRule;
using conversions::RuleDialog;

// Checks what OK does with the step rows of the rule dialog. The first test feeds the dredging
// formula plain numbers; the others go through the fixture, type values into the rows, confirm,
// and read the lines, records and prompts. The typed values may drive the pipe rule, change single
// resources or merge another quota. A row that adds nothing leaves the item unmarked, and a row
// whose quota is not found stops the whole conversion. Later tests reopen a converted item, so the
// values stored by one OK are the starting point of the next.
TEST(DredgingFactor, LengthThicknessAndSpecialCheck) {
    PipeRule p;
    p.stdh = 3;
    p.lenstart2 = 1000;
    p.coef = 0.08;
    p.delta = 0.1;
    p.coef2 = 0.1;
    p.delta2 = 0.3;
    p.knifed = 1;
    struct Case {
        const char* name;
        DredgingInputs in;
        // Only this value and the check text change the rule between cases. With length 848 and a
        // start of 1000 the first pair applies: 848 × 0.08 / 100 - 0.1 = 0.5784. With a start of
        // 800 the second pair takes over for the whole length, not just the excess: 848 × 0.1 /
        // 100 - 0.3 = 0.548. A start of 0 switches the second pair off.
        double lenstart2;
        QString g;
        // The factor is 1 plus both parts, kept to 3 decimals, so 1.5784 becomes 1.578. The
        // special check comes after that: 1.09 × 1.15 stays 1.2535, and +0.1 gives 1.19.
        double length, lengthpart, thicknesspart, factor;
        bool thin;
    } cases[] = {
        {"equivalent length", {300, 200, 5, 100, 0, 0}, 1000, QStringLiteral("0"), 848, 0.5784, 0, 1.578, false},
        {"second pair from LenStart2", {300, 200, 5, 100, 0, 0}, 800, QStringLiteral("0"), 848, 0.548, 0, 1.548, false},
        {"no second pair at 0", {2000, 0, 0, 0, 0, 0}, 0, QStringLiteral("0"), 2000, 1.5, 0, 2.5, false},
        {"height at standard adds nothing", {100, 0, 3, 0, 0, 0}, 1000, QStringLiteral("0"), 100, -0.02, 0, 0.98, false},
        // Without a pipe the length part is the deduction alone.
        {"thickness part", {0, 0, 0, 0, 0.8, 0}, 1000, QStringLiteral("0"), 0, -0.1, 0.19, 1.09, false},
        {"thin layer", {0, 0, 0, 0, 0.4, 0}, 1000, QStringLiteral("0"), 0, -0.1, 0, 0.9, true},
        {"thick layer gives no negative part", {0, 0, 0, 0, 2, 0}, 1000, QStringLiteral("0"), 0, -0.1, 0, 0.9, false},
        {"factor of the check", {0, 0, 0, 0, 0.8, 0}, 1000, QStringLiteral("*1.15"), 0, -0.1, 0.19, 1.2535, false},
        {"addition of the check", {0, 0, 0, 0, 0.8, 0}, 1000, QStringLiteral("+0.1"), 0, -0.1, 0.19, 1.19, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rule object is shared by all cases, so the start of the second pair has to be set
        // again for each one.
        p.lenstart2 = c.lenstart2;
        const DredgingFactor f = conversions::dredgingfactor(p, c.in, c.g);
        EXPECT_DOUBLE_EQ(f.length, c.length);
        EXPECT_NEAR(f.lengthpart, c.lengthpart, 1e-9);
        EXPECT_DOUBLE_EQ(f.thicknesspart, c.thicknesspart);
        EXPECT_NEAR(f.factor, c.factor, 1e-9);
        EXPECT_EQ(f.thinlayer, c.thin);
        EXPECT_TRUE(f.applies);
    }
    // With every input at zero the rule does not apply at all. Without this flag the deduction
    // alone would lower the item to 0.9.
    EXPECT_FALSE(conversions::dredgingfactor(p, {}, QStringLiteral("0")).applies);
    p.coef.reset();  // an empty coefficient: no length part
    // Without a coefficient the deduction goes too: the part is 0, not -0.1.
    EXPECT_DOUBLE_EQ(conversions::dredgingfactor(p, {300, 0, 0, 0, 0, 0}, QStringLiteral("0")).lengthpart, 0);
}

// The values are typed in the order of the grid rows, where the height comes fourth, while
// DredgingInputs holds it third. Rows without a value keep what open gave them, and there must not
// be more values than rows.
class RuleConfirm : public RuleFixture {
protected:
    // The dredging inputs typed into the rule grid of 2739.
    RuleDialog dredging(qint64 id, const QStringList& values, bool check1) {
        item(id, QStringLiteral("2739"));
        RuleDialog dl = open(id);
        for (int i = 0; i < values.size(); ++i) dl.steps[size_t(i)].actual = values.at(i);
        dl.check1 = check1;
        return dl;
    }
};

TEST_F(RuleConfirm, DredgingFactorAndPipeLines) {
    RuleDialog dl = dredging(201, {QStringLiteral("300"), QStringLiteral("200"), QStringLiteral("100"),
                                   QStringLiteral("5"), QStringLiteral("0.8"), QStringLiteral("3")},
                             true);
    ASSERT_TRUE(conversions::confirmruleconversion(*s, dl));
    // F = 1.15 x (1 + 0.5784 + 0.19 to 3 decimals).
    const double f = 1.15 * 1.768;
    EXPECT_NEAR(shl(201, QStringLiteral("r01")), 2.0 * f, 1e-9);
    EXPECT_NEAR(shl(201, QStringLiteral("m01")), 0.12 * f, 1e-9);
    EXPECT_DOUBLE_EQ(shl(201, QStringLiteral("m02")), 0.06);  // 拖轮 kept
    EXPECT_DOUBLE_EQ(shl(201, QStringLiteral("m03")), 0.08);  // 泥驳 kept
    // The pipe lines are sized from the dredger's amount after the factor, 0.12 × 2.0332 =
    // 0.243984, so they have to be added after the factor has been applied.
    const double boat = 0.12 * f;  // the dredger (泥船) after the factor
    const struct {
        const char* code;
        double shl, xs;
    } pipes[] = {{"p01", 1.5 * boat, 3}, {"p02", 1.5 * boat, 2}, {"p03", 1.5 * boat, 1},
                 {"p04", 1.5 * boat, 1}, {"p05", 2 * 1.5 * boat, 1}};
    for (const auto& p : pipes) {
        SCOPED_TRACE(p.code);
        const QString code = QString::fromLatin1(p.code);
        EXPECT_NEAR(shl(201, code), p.shl, 1e-9);
        EXPECT_DOUBLE_EQ(line(201, code, "xs").toDouble(), p.xs);
        EXPECT_EQ(line(201, code, "note").toString(), QStringLiteral("增加"));
        EXPECT_TRUE(d().scalar(QStringLiteral("SELECT 1 FROM cjb WHERE cjid = ?"), {code}).isValid());
    }
    // The grid has seven rows; the last was not typed and is stored as 0.
    EXPECT_EQ(record(201, 5), QStringLiteral("300\\200\\100\\5\\0.8\\3\\0\\"));
    EXPECT_EQ(record(201, 6), QStringLiteral("1"));
    EXPECT_EQ(cell(201, 2), QStringLiteral("2739换"));
    EXPECT_GT(d().scalar(QStringLiteral("SELECT hj FROM tjb WHERE id = 201")).toDouble(), 0);
    EXPECT_TRUE(prompts().texts().isEmpty());
}

TEST_F(RuleConfirm, OneStationThinLayerAndNoCheck) {
    RuleDialog dl = dredging(201, {QStringLiteral("300"), QString(), QString(), QString(), QStringLiteral("0.4"),
                                   QStringLiteral("1")},
                             false);
    // The thin-layer message only informs, and the conversion goes on.
    ASSERT_TRUE(conversions::confirmruleconversion(*s, dl));
    EXPECT_EQ(prompts().texts(), QStringList{conversions::kThinLayer});
    // The length part is 0.14 and the thin layer adds nothing. With the check off the 1.15 stays
    // out, so the factor is 1.14.
    EXPECT_NEAR(shl(201, QStringLiteral("r01")), 2.0 * 1.14, 1e-9);  // 300 x 0.08 / 100 - 0.1
    EXPECT_GT(shl(201, QStringLiteral("p04")), 0);
    EXPECT_EQ(shl(201, QStringLiteral("p05")), -1);  // a further station only with more than one
    // The second row was left empty, so its pipe gets no line.
    EXPECT_EQ(shl(201, QStringLiteral("p02")), -1);
    EXPECT_EQ(record(201, 6), QStringLiteral("0"));
}

TEST_F(RuleConfirm, NonNumericInputSkipsThePipeRule) {
    RuleDialog dl = dredging(201, {QStringLiteral("三百")}, true);
    // Text that is not a number costs only the pipe rule: one message quotes it, and OK still
    // succeeds.
    ASSERT_TRUE(conversions::confirmruleconversion(*s, dl));
    ASSERT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().texts().at(0).contains(QStringLiteral("三百")));
    EXPECT_DOUBLE_EQ(shl(201, QStringLiteral("r01")), 2.0);
    // Nothing else was asked: the item is neither marked nor recorded.
    EXPECT_EQ(record(201, 6), QString());
    EXPECT_EQ(record(201, 5), QString());
    EXPECT_EQ(cell(201, 2), QStringLiteral("2739"));
}

TEST_F(RuleConfirm, HalfQuestionOnShortStepsOfLargeCodes) {
    RuleDialog dl = dredging(201, {}, false);
    dl.steps[6].actual = QStringLiteral("0.5");  // base 1, step 1: [m04]+0.02
    prompts().answer(ui::Answer::Yes);
    ASSERT_TRUE(conversions::confirmruleconversion(*s, dl));
    EXPECT_EQ(prompts().texts(), QStringList{conversions::kHalfQuestion + QStringLiteral("挖泥厚度不足(m)")});
    // The depth 0.5 is half a step below the base 1, which would take off 0.5 × 0.02 = 0.01. Yes
    // halves that, leaving 0.05 - 0.005 = 0.045.
    EXPECT_NEAR(shl(201, QStringLiteral("m04")), 0.05 - 0.5 * 0.02 / 2, 1e-9);

    // Answered No on a re-conversion: nothing changes.
    prompts().clear();
    // Nothing is typed this time: the 0.5 comes back from the record, which is why the question is
    // asked again.
    dl = open(201);
    prompts().answer(ui::Answer::No);
    ASSERT_TRUE(conversions::confirmruleconversion(*s, dl));
    EXPECT_EQ(prompts().texts().size(), 1);
    // The amount returns to the library's 0.05 because each conversion starts from there, not from
    // the earlier 0.045.
    EXPECT_DOUBLE_EQ(shl(201, QStringLiteral("m04")), 0.05);
}

TEST_F(RuleConfirm, ResourceListStepRows) {
    const struct {
        QString actual;
        double c01;
        double c03;  // -1: no line
    } cases[] = {{QStringLiteral("20"), 0.02 + 2 * 0.02, 2 * 0.01},
                 {QStringLiteral("10"), 0.02, -1},
                 {QStringLiteral("0"), 0.02, -1},
                 {QString(), 0.02, -1}};
    qint64 id = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.actual.toStdString());
        item(++id, QStringLiteral("1-5"));
        RuleDialog dl = open(id);
        // At 20 there are (20 - 10) / 5 = 2 steps: c01 gains 2 × 0.02, and c03, which the item
        // does not have, is added with 2 × 0.01. At the base itself, at 0 and when empty there are
        // no steps.
        dl.steps[1].actual = c.actual;  // base 10, step 5: [c01]+0.02;[c03]-0.01;
        ASSERT_TRUE(conversions::confirmruleconversion(*s, dl));
        EXPECT_NEAR(shl(id, QStringLiteral("c01")), c.c01, 1e-9);
        EXPECT_NEAR(shl(id, QStringLiteral("c03")), c.c03, 1e-9);  // added without its sign
        // A row that adds nothing leaves the item unconverted.
        EXPECT_EQ(record(id, 5), c.c03 < 0 ? QString() : QStringLiteral("0\\") + c.actual + QStringLiteral("\\"));
        EXPECT_EQ(cell(id, 2), c.c03 < 0 ? QStringLiteral("1-5") : QStringLiteral("1-5换"));
    }
}

// A step row of one piece merges its quota per step whether the content
// names it as "code*amount", by its code alone or by its id (deb.id) alone;
// the merge keeps the item's adjustment and management-fee lines. Content
// naming no quota refuses OK and changes nothing.
TEST_F(RuleConfirm, AStepRowMergesItsQuotaWhicheverWayTheContentNamesIt) {
    const struct {
        // In the two failing cases 99 names no quota, and 1-6*一 has an amount that is not a
        // number.
        const char* content;
        bool merges;
    } cases[] = {{"1-6*1", true}, {"1-6", true}, {"3", true}, {"99", false}, {"1-6*一", false}};
    qint64 id = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        prompts().clear();
        item(++id, QStringLiteral("1-5"));
        // The library's adjustments, and a management fee of the item.
        d().execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, cjlb, shl, xs) VALUES "
                                   "(?, 1, 'glf', '管理费', '元', 1, 1, 8, 120, 1)"),
                    {id});
        const QString kept = QStringLiteral("SELECT cjid, shl FROM hlb WHERE id = %1 AND cjid IN ('rgtz', 'cltz', "
                                            "'jxtz', 'glf') ORDER BY cjid").arg(id);
        // Read before the conversion and compared at the end in both outcomes, since a merge that
        // rebuilds the composition could drop these lines.
        const QStringList lines = rowsof(d(), kept);
        // Makes sure that at least one library adjustment is there beside the fee, so that the
        // comparison below does not pass on too little.
        ASSERT_GE(lines.size(), 2);
        RuleDialog dl = open(id);
        dl.steps[0].content = QString::fromUtf8(c.content);
        dl.steps[0].actual = QStringLiteral("3");  // base 1, step 1: two steps
        // Unlike bad input for the pipe rule, content that names no quota makes OK return false.
        EXPECT_EQ(conversions::confirmruleconversion(*s, dl), c.merges);
        if (c.merges) {
            EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
            // Two steps add twice the amounts of 1-6: m06 becomes 0.3 + 0.08 = 0.38 and m02
            // becomes 0.1 + 0.04 = 0.14.
            EXPECT_NEAR(shl(id, QStringLiteral("m06")), 0.3 + 2 * 0.04, 1e-9);
            EXPECT_NEAR(shl(id, QStringLiteral("m02")), 0.1 + 2 * 0.02, 1e-9);
            EXPECT_EQ(cell(id, 2), QStringLiteral("1-5换"));
            EXPECT_EQ(record(id, 5), QStringLiteral("3\\0\\"));
        } else {
            ASSERT_EQ(prompts().texts().size(), 1);
            EXPECT_EQ(prompts().texts()[0], QStringLiteral("步距换算“水上运距(km)”的换算内容“%1”不是定额库中的定额，换算未执行。")
                                                .arg(QString::fromUtf8(c.content)));
            EXPECT_DOUBLE_EQ(shl(id, QStringLiteral("m06")), 0.3);
            EXPECT_EQ(cell(id, 2), QStringLiteral("1-5"));
            // The refusal must come before anything is stored, so not even an empty record may be
            // left.
            EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hsb WHERE id = ?"), {id}).toInt(), 0);
        }
        EXPECT_EQ(rowsof(d(), kept), lines);
    }
}

// Opened again over a conversion whose coefficients went into xs, the
// dialog shows 不直接调整定额消耗量 ticked, and OK unchanged gives the same
// lines; everything set back to the library's takes the mark and the
// records off again.
TEST_F(RuleConfirm, ReopenedTheDialogConfirmsWhatItWasConfirmedWith) {
    item(301, QStringLiteral("2739"));
    RuleDialog dl = open(301);
    dl.coefficients[3] = QStringLiteral("1.1");  // machines
    dl.directxs = true;
    dl.steps[0].actual = QStringLiteral("300");  // shore pipe: lines by the dredger's shifts
    ASSERT_TRUE(conversions::confirmruleconversion(*s, dl));
    // Taken after the first OK and ordered by code, so the second result can be compared as text.
    const QStringList lines = rowsof(d(), QStringLiteral("SELECT cjid, shl, xs FROM hlb WHERE id = 301 ORDER BY cjid"));
    EXPECT_DOUBLE_EQ(line(301, QStringLiteral("m01"), "xs").toDouble(), 1.1);

    RuleDialog again = open(301);
    EXPECT_TRUE(again.reconversion());
    // If this came back unticked, the 1.1 would go into the dredger's amount on the next OK, and
    // the pipe lines sized from that amount would change with it.
    EXPECT_TRUE(again.directxs);
    EXPECT_EQ(again.coefficients[3], QStringLiteral("1.1"));
    EXPECT_EQ(again.steps[0].actual, QStringLiteral("300"));
    ASSERT_TRUE(conversions::confirmruleconversion(*s, again));
    // Equal lines also show that the factor was not applied on top of the earlier one and that no
    // pipe line was added twice.
    EXPECT_EQ(rowsof(d(), QStringLiteral("SELECT cjid, shl, xs FROM hlb WHERE id = 301 ORDER BY cjid")), lines);

    RuleDialog neutral = open(301);
    neutral.coefficients[3] = QStringLiteral("1");
    neutral.directxs = false;
    neutral.steps[0].actual.clear();
    ASSERT_TRUE(conversions::confirmruleconversion(*s, neutral));
    EXPECT_EQ(cell(301, 2), QStringLiteral("2739"));
    // No kind of record may remain, the one for the direct way included, because any record left
    // behind would mark the item as converted.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hsb WHERE id = 301")).toInt(), 0);
    EXPECT_DOUBLE_EQ(shl(301, QStringLiteral("m01")), 0.12);
    // The pipe line added by the earlier conversion is gone again, since the lines are built anew
    // from the library.
    EXPECT_EQ(shl(301, QStringLiteral("p01")), -1);
}

TEST_F(RuleConfirm, CombinationFirstThenConditions) {
    item(201, QStringLiteral("1-5"));
    RuleDialog dl = open(201);
    dl.check2 = true;
    dl.steps[0].actual = QStringLiteral("80");        // 1-6*1 per km beyond 1: 60 + 0.75 x 20 = 75
    conversions::showcondition(*s, dl, 1, 2);          // rgxs 1.15, clxs 1.05
    ASSERT_TRUE(conversions::confirmruleconversion(*s, dl));
    // 75 km less the 1 km in the base leaves 74 steps, so m06 is 0.3 + 0.04 × 74 = 3.26. The
    // condition scales only labour and materials, so the two machine lines show the merge alone.
    const double n = 75 - 1;
    EXPECT_NEAR(shl(201, QStringLiteral("m06")), 0.3 + 0.04 * n, 1e-9);
    EXPECT_NEAR(shl(201, QStringLiteral("m02")), 0.1 + 0.02 * n, 1e-9);
    // The condition applied to the combined composition.
    EXPECT_NEAR(shl(201, QStringLiteral("r01")), 12.5 * 1.15, 1e-9);
    EXPECT_NEAR(shl(201, QStringLiteral("h01")), 10.15 * 1.05, 1e-9);
    EXPECT_EQ(cell(201, 4), QStringLiteral("现浇混凝土胸墙 ^弧形胸墙"));
    // The record holds the 80 that was typed, not the 75 calculated from it. Storing 75 would
    // shorten the distance again at the next OK.
    EXPECT_EQ(record(201, 5), QStringLiteral("80\\0\\"));
}

}  // namespace
}  // namespace gj::test
