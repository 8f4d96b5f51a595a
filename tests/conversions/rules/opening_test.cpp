// Opening the rule-driven conversion: what each tab shows, the product
// found, and an earlier conversion restored.
#include <gtest/gtest.h>

#include "rule_fixture.h"

namespace gj::test {
namespace {

using conversions::RuleDialog;

class RuleOpening : public RuleFixture {};

TEST_F(RuleOpening, TabsFollowTheRulesOfTheQuota) {
    item(201, QStringLiteral("2739"));
    item(202, QStringLiteral("1-7"));
    item(203, QStringLiteral("1-5"));

    RuleDialog dredging = open(201);
    EXPECT_FALSE(dredging.closed);
    EXPECT_EQ(dredging.caption, QStringLiteral("子目换算[2739]"));
    EXPECT_EQ(dredging.tabvisible, (std::array<bool, 3>{true, true, false}));
    EXPECT_TRUE(dredging.check1visible);
    EXPECT_EQ(dredging.check1caption, QStringLiteral("泥泵吸口加格栅"));
    EXPECT_EQ(dredging.check1tag, QStringLiteral("*1.15"));
    ASSERT_EQ(dredging.conditions.size(), 2u);
    EXPECT_EQ(dredging.conditions[1].text, QStringLiteral("夜间施工"));  // kind 17 listed too
    EXPECT_EQ(dredging.conditionrows(), 3);  // one empty row after the last
    // Step rules in ascending id: the six dredging inputs, then the thin-layer row.
    ASSERT_EQ(dredging.steps.size(), 7u);
    EXPECT_EQ(dredging.steps[0].text, QStringLiteral("岸管长度(m)"));
    EXPECT_EQ(dredging.steps[6].base, QStringLiteral("1"));
    EXPECT_EQ(dredging.steps[6].step, QStringLiteral("1"));
    EXPECT_EQ(dredging.steps[6].content, QStringLiteral("[m04]+0.02;"));
    EXPECT_EQ(dredging.contentlabel, QString());  // the first rule's content
    conversions::showsteprule(dredging, 7);
    EXPECT_EQ(dredging.contentlabel, QStringLiteral("[m04]+0.02;"));

    RuleDialog masonry = open(202);
    EXPECT_EQ(masonry.tabvisible, (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(masonry.conditionrows(), 4);
    EXPECT_FALSE(masonry.check1visible);
    EXPECT_TRUE(masonry.productframe);
    EXPECT_EQ(masonry.productcaption, QStringLiteral("半成品换算(s01\\水泥砂浆 M7.5)"));
    EXPECT_EQ(masonry.currentproduct, QStringLiteral("s01"));
    // The chain starts at the product's own type and options (two dimensions).
    EXPECT_EQ(masonry.chain.chosentypename(), QStringLiteral("砂浆"));
    EXPECT_EQ(masonry.chain.chosencode, QStringLiteral("s01"));

    RuleDialog wall = open(203);
    EXPECT_EQ(wall.tabvisible, (std::array<bool, 3>{true, true, true}));
    EXPECT_EQ(wall.chain.types, (QStringList{QStringLiteral("混凝土"), QStringLiteral("砂浆")}));
    EXPECT_EQ(wall.chain.dimensions, 3);
    EXPECT_EQ(wall.chain.levels[2].name, QStringLiteral("粒径"));
    EXPECT_EQ(wall.chain.chosencode, QStringLiteral("h01"));
    EXPECT_EQ(wall.chain.chosenlabel, QStringLiteral("h01\\现浇混凝土 C25 碎石20"));
    EXPECT_TRUE(prompts().texts().isEmpty());
}

TEST_F(RuleOpening, NothingToShowClosesWithoutWriting) {
    item(201, QStringLiteral("9-1"));  // a special check alone
    const RuleDialog dl = open(201);
    EXPECT_TRUE(dl.closed);
    EXPECT_EQ(prompts().texts(), QStringList{conversions::kNoConversions});
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hsb")).toInt(), 0);
}

TEST_F(RuleOpening, ProductIsTheFirstMixWithConsumptionOrMarkedLine) {
    item(201, QStringLiteral("1-7"));
    d().execute(QStringLiteral("UPDATE hlb SET shl = 0 WHERE id = 201 AND cjid = 's01'"));
    RuleDialog dl = open(201);
    EXPECT_FALSE(dl.productframe);
    EXPECT_FALSE(dl.tabvisible[2]);
    // A later mix line with consumption is taken.
    d().execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, cjlb, shl, xs) "
                               "VALUES (201, 1, 'h02', '现浇混凝土', 'C30 碎石20', 'm3', 4, 1.2, 1)"));
    dl = open(201);
    EXPECT_EQ(dl.currentproduct, QStringLiteral("h02"));
    // A line marked 换 counts whatever its class and consumption.
    d().execute(QStringLiteral("DELETE FROM hlb WHERE id = 201 AND cjid = 'h02'"));
    d().execute(QStringLiteral("UPDATE hlb SET cjlb = 2, note = '换' WHERE id = 201 AND cjid = 's01'"));
    EXPECT_EQ(open(201).currentproduct, QStringLiteral("s01"));
}

TEST_F(RuleOpening, ConditionClicksToggleOnTheTextOnly) {
    item(201, QStringLiteral("1-7"));
    RuleDialog dl = open(201);
    conversions::showcondition(*s, dl, 2, 0);  // not the text column: no tick
    EXPECT_FALSE(dl.conditions[1].ticked);
    EXPECT_EQ(dl.coefficients[1], QStringLiteral("1"));
    ASSERT_EQ(dl.entries.size(), 1u);
    EXPECT_FALSE(dl.entries[0].ticked);
    conversions::showcondition(*s, dl, 2, 2);
    EXPECT_TRUE(dl.conditions[1].ticked);
    EXPECT_EQ(dl.coefficients[1], QStringLiteral("1.2"));
    EXPECT_TRUE(dl.entries[0].ticked);
    EXPECT_TRUE(dl.entriesframe);
    // The empty row after the last condition shows nothing.
    conversions::showcondition(*s, dl, 4, 2);
    EXPECT_TRUE(dl.entries.empty());
    EXPECT_EQ(dl.coefficients[1], QStringLiteral("1"));
    // A condition with coefficients only keeps the frame as it was.
    conversions::showcondition(*s, dl, 3, 2);
    EXPECT_EQ(dl.coefficients[0], QStringLiteral("1.3"));
    EXPECT_TRUE(dl.entriesframe);
}

TEST_F(RuleOpening, EarlierConversionComesBack) {
    item(201, QStringLiteral("1-7"));
    RuleDialog dl = open(201);
    conversions::showcondition(*s, dl, 1, 2);
    conversions::showcondition(*s, dl, 2, 2);
    ASSERT_TRUE(conversions::confirmruleconversion(*s, dl));
    EXPECT_EQ(record(201, 3), QStringLiteral("1\\1\\0\\0\\"));

    const RuleDialog again = open(201);
    EXPECT_EQ(again.caption, QStringLiteral("修改子目换算[1-7]"));
    EXPECT_TRUE(again.reconversion());
    EXPECT_TRUE(again.conditions[0].ticked);
    EXPECT_TRUE(again.conditions[1].ticked);
    EXPECT_FALSE(again.conditions[2].ticked);
    // The boxes and the list show the last ticked condition.
    EXPECT_EQ(again.coefficients, (std::array<QString, 4>{QStringLiteral("1"), QStringLiteral("1.2"),
                                                          QStringLiteral("1"), QStringLiteral("1")}));
    ASSERT_EQ(again.entries.size(), 1u);
    EXPECT_EQ(again.entries[0].text, QStringLiteral("系数:m05\\*1.1"));
}

TEST_F(RuleOpening, StepValuesAndSpecialCheckComeBack) {
    item(201, QStringLiteral("2739"));
    d().execute(QStringLiteral("INSERT INTO hsb (id, lb, nr) VALUES (201, 5, '12\\0\\'), (201, 6, '1')"));
    const RuleDialog dl = open(201);
    EXPECT_EQ(dl.caption, QStringLiteral("修改子目换算[2739]"));  // a kind-5 record alone converts
    EXPECT_EQ(dl.steps[0].actual, QStringLiteral("12"));
    EXPECT_EQ(dl.steps[1].actual, QStringLiteral("0"));
    EXPECT_EQ(dl.steps[2].actual, QString());
    EXPECT_TRUE(dl.check1);
    // Coefficients of kind 0 stay while no condition is ticked.
    d().execute(QStringLiteral("INSERT INTO hsb (id, lb, nr) VALUES (201, 0, '1\\1.1\\\\1\\')"));
    EXPECT_EQ(open(201).coefficients, (std::array<QString, 4>{QStringLiteral("1"), QStringLiteral("1.1"),
                                                              QStringLiteral("1"), QStringLiteral("1")}));
}

}  // namespace
}  // namespace gj::test
