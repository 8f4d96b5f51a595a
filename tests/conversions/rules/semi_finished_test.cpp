// Semi-finished products: the chain, the exchange of one item and the
// change of mixing method of the whole project.
#include <gtest/gtest.h>

#include "conversions/semi_finished.h"
#include "rule_fixture.h"

namespace gj::test {
namespace {

using conversions::RuleDialog;

class SemiFinished : public RuleFixture {
protected:
    db::Database* lib() { return s->libraries.quotalibdb.get(); }
};

TEST_F(SemiFinished, ChainMatchesEveryNumberOfDimensions) {
    conversions::ProductChain c;
    c.loadtypes(lib());
    c.reference = QStringLiteral("拌制方式=现场搅拌;强度等级=C30;粒径=20mm;");
    c.choosetype(lib(), 0);
    EXPECT_EQ(c.chosencode, QStringLiteral("h02"));  // three dimensions, preselected from the reference
    EXPECT_EQ(c.levels[1].chosen, 1);
    c.chooseoption(lib(), 0, 1);  // 商品: strength and grain size kept
    EXPECT_EQ(c.chosencode, QStringLiteral("h12"));
    EXPECT_EQ(c.chosenlabel, QStringLiteral("h12\\商品混凝土 C30 碎石20"));
    c.chooseoption(lib(), 2, 1);  // 40mm: no ready-mixed C30 40mm, the choice stays
    EXPECT_EQ(c.chosencode, QStringLiteral("h12"));
    // An upper level preselects the levels below from the reference again.
    c.chooseoption(lib(), 0, 0);
    EXPECT_EQ(c.chosencode, QStringLiteral("h02"));
    c.chooseoption(lib(), 1, 0);
    EXPECT_EQ(c.chosencode, QStringLiteral("h01"));
    c.chooseoption(lib(), 2, 1);  // a two-dimension choice below a three-level type
    EXPECT_EQ(c.chosencode, QStringLiteral("h03"));

    c.reference.clear();
    c.choosetype(lib(), 1);  // mortar, two dimensions, button 0 everywhere
    EXPECT_EQ(c.dimensions, 2);
    EXPECT_FALSE(c.levels[2].visible);
    EXPECT_EQ(c.chosencode, QStringLiteral("s01"));
    c.chooseoption(lib(), 0, 1);
    EXPECT_EQ(c.chosencode, QStringLiteral("s11"));
    EXPECT_EQ(conversions::mixername(lib()), QStringLiteral("混凝土搅拌机"));
}

TEST_F(SemiFinished, ToReadyMixAnsweredYesAndNo) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        const qint64 id = yes ? 201 : 202;
        item(id, QStringLiteral("1-5"));
        RuleDialog dl = open(id);
        conversions::chooseproductoption(*s, dl, 0, 1);
        ASSERT_EQ(dl.chain.chosencode, QStringLiteral("h11"));
        prompts().clear();
        prompts().answer(yes ? ui::Answer::Yes : ui::Answer::No);
        ASSERT_TRUE(conversions::confirmruleconversion(*s, dl));
        EXPECT_EQ(prompts().texts(), QStringList{conversions::kToReadyMix});
        EXPECT_EQ(shl(id, QStringLiteral("h01")), -1);
        EXPECT_DOUBLE_EQ(shl(id, QStringLiteral("h11")), 10.15);
        EXPECT_EQ(line(id, QStringLiteral("h11"), "note").toString(), QStringLiteral("换"));
        EXPECT_EQ(line(id, QStringLiteral("h11"), "cjlb").toInt(), 2);
        EXPECT_DOUBLE_EQ(line(id, QStringLiteral("h11"), "scdj").toDouble(), 430);
        EXPECT_DOUBLE_EQ(shl(id, QStringLiteral("m05")), yes ? 0 : 0.52);
        EXPECT_DOUBLE_EQ(shl(id, QStringLiteral("f01")), yes ? 0 : 12);
        EXPECT_EQ(line(id, QStringLiteral("m05"), "note").toString(), yes ? QStringLiteral("0.52") : QString());
        EXPECT_EQ(line(id, QStringLiteral("f01"), "note").toString(), yes ? QStringLiteral("12.0") : QString());
        EXPECT_EQ(cell(id, 2), QStringLiteral("1-5换"));
        EXPECT_EQ(cell(id, 4), QStringLiteral("现浇混凝土胸墙 换商品混凝土 C25 碎石20"));
        EXPECT_EQ(dl.productcaption, QStringLiteral("半成品换算(h11\\商品混凝土 C25 碎石20)"));
        EXPECT_TRUE(d().scalar(QStringLiteral("SELECT 1 FROM cjb WHERE cjid = 'h11'")).isValid());
    }
    // Reopened: the product is the exchanged one; a re-conversion keeps it.
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    RuleDialog dl = open(201);
    EXPECT_EQ(dl.currentproduct, QStringLiteral("h11"));
    EXPECT_EQ(dl.chain.chosencode, QStringLiteral("h11"));
    ASSERT_TRUE(conversions::confirmruleconversion(*s, dl));
    EXPECT_DOUBLE_EQ(shl(201, QStringLiteral("h11")), 10.15);
    EXPECT_DOUBLE_EQ(shl(201, QStringLiteral("m05")), 0);
    EXPECT_EQ(cell(201, 4), QStringLiteral("现浇混凝土胸墙 换商品混凝土 C25 碎石20"));
}

TEST_F(SemiFinished, SameProductOrNoneChangesNothing) {
    item(201, QStringLiteral("1-5"));
    RuleDialog dl = open(201);
    ASSERT_TRUE(conversions::confirmruleconversion(*s, dl));
    EXPECT_EQ(line(201, QStringLiteral("h01"), "note").toString(), QString());
    EXPECT_EQ(cell(201, 4), QStringLiteral("现浇混凝土胸墙"));
    EXPECT_FALSE(conversions::exchangeproduct(*s, 201, QString(), QStringLiteral("h11")).exchanged);
    EXPECT_FALSE(conversions::exchangeproduct(*s, 201, QStringLiteral("h01"), QStringLiteral("zz")).exchanged);
    EXPECT_FALSE(conversions::exchangeproduct(*s, 201, QStringLiteral("h02"), QStringLiteral("h11")).exchanged);
    EXPECT_TRUE(prompts().texts().isEmpty());
}

TEST_F(SemiFinished, WholeProjectToReadyMixAndBack) {
    item(201, QStringLiteral("1-5"));
    item(202, QStringLiteral("1-5"));
    item(203, QStringLiteral("1-7"));
    item(204, QStringLiteral("1-5"));
    d().execute(QStringLiteral("UPDATE hlb SET cjid = 'h02', xhgg = 'C30 碎石20' WHERE id = 202 AND cjid = 'h01'"));
    d().execute(QStringLiteral("UPDATE hlb SET cjid = 'h03', xhgg = 'C25 碎石40' WHERE id = 204 AND cjid = 'h01'"));
    d().execute(QStringLiteral("UPDATE tjb SET zjid = 1"));
    const QString code = cell(201, 2), name = cell(201, 4);

    EXPECT_EQ(conversions::exchangeallproducts(*s, 0, 1, true, false), 2);
    EXPECT_DOUBLE_EQ(shl(201, QStringLiteral("h11")), 10.15);
    EXPECT_DOUBLE_EQ(shl(202, QStringLiteral("h12")), 10.15);
    EXPECT_EQ(line(202, QStringLiteral("h12"), "note").toString(), QStringLiteral("换"));
    EXPECT_DOUBLE_EQ(shl(201, QStringLiteral("m05")), 0);   // mixer with its box
    EXPECT_DOUBLE_EQ(shl(201, QStringLiteral("f01")), 12);  // plant line: box off
    EXPECT_DOUBLE_EQ(shl(203, QStringLiteral("s01")), 3.4);  // mortar is not concrete
    EXPECT_DOUBLE_EQ(shl(203, QStringLiteral("m05")), 0.2);
    EXPECT_DOUBLE_EQ(shl(204, QStringLiteral("h03")), 10.15);  // no ready-mixed C25 40mm
    EXPECT_EQ(cell(201, 2), code);  // no sheet cell changes
    EXPECT_EQ(cell(201, 4), name);
    // The items hold other resources: the summary is collected again.
    EXPECT_TRUE(s->recalcflags[1]);
    // The items were repriced by the roll-up of the sheet.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE id IN (201, 202) AND zjid = 1")).toInt(), 2);

    // Back to site-mixed: both lines from a numeric note, the boxes not read.
    d().execute(QStringLiteral("UPDATE hlb SET shl = 0, note = '12' WHERE id = 201 AND cjid = 'f01'"));
    EXPECT_EQ(conversions::exchangeallproducts(*s, 0, 0, false, false), 2);
    EXPECT_DOUBLE_EQ(shl(201, QStringLiteral("h01")), 10.15);
    EXPECT_DOUBLE_EQ(shl(201, QStringLiteral("m05")), 0.52);
    EXPECT_DOUBLE_EQ(shl(201, QStringLiteral("f01")), 12);
    EXPECT_EQ(line(201, QStringLiteral("m05"), "note").toString(), QString());
    EXPECT_TRUE(prompts().texts().isEmpty());
}

TEST_F(SemiFinished, NoProductLinesNoRollup) {
    item(201, QStringLiteral("2739"));
    s->recalcflags[1] = true;
    EXPECT_EQ(conversions::exchangeallproducts(*s, 0, 1, true, true), 0);
    EXPECT_TRUE(s->recalcflags[1]);
}

}  // namespace
}  // namespace gj::test
