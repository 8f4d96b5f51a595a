// The condition evaluator and the site-transport values it reads.
#include "calc/condition_evaluator.h"

#include "calc/expression_parser.h"
#include "support/test_support.h"
#include "tools/site_transport_values.h"

#include <QSet>

using gj::calc::evaltransportrule;
using gj::calc::ExpressionParser;
using gj::tools::SiteTransportValues;

namespace {

// Evaluates every condition against one constant, F3 = 100, and a run whose quantities a test may
// set. gtest builds a new fixture for each test, so values set in one do not reach the next.
class Condition : public ::testing::Test {
protected:
    Condition() { parser.AddConstant(QStringLiteral("F3"), 100); }
    int eval(const char* text) { return evaltransportrule(QString::fromUtf8(text), parser, &run); }
    ExpressionParser parser;
    SiteTransportValues run;
};

struct ConditionCase {
    const char* text;
    int expected;
};

}  // namespace

// The result is 1 when the comparison holds, otherwise 0. Both sides may be expressions: (F3+1)/2
// is 50.5, which is above 50. F3 alone gives 0 although its value is 100.
TEST_F(Condition, NumericComparisons) {
    for (const ConditionCase& c : std::initializer_list<ConditionCase>{
             {"F3>=100", 1}, {"F3>100", 0},  {"F3=100", 1},    {"F3<=100", 1},  {"F3<100", 0},
             {"F3<101", 1},  {"F3>99.5", 1}, {"F3 >= 100 ", 1}, {"F3*2=200", 1}, {"(F3+1)/2>50", 1},
             {"x=0", 1},  // an unknown name counts 0
             {"F3", 0},      {"", 0},        // no operator
         })
        EXPECT_EQ(eval(c.text), c.expected) << c.text;
}

// Splitting "F3<>5" at "<" would leave ">5" as the right side, so the two-character operator has
// to be found first.
TEST_F(Condition, NotEqualIsRecognisedBeforeEqualAndLess) {
    for (const ConditionCase& c : std::initializer_list<ConditionCase>{
             {"F3<>100", 0},
             {"F3<>5", 1},
             {"F3 <> 5", 1},
             {"F3<>'abc'", 1},  // texts differ
             {"F3<>'100'", 0},
             {"F3<>abc", 1},
         })
        EXPECT_EQ(eval(c.text), c.expected) << c.text;
}

// A left side without a value makes the condition 0 whatever the operator. Were 'no such' counted
// as 0, both 0>=0 and 0<>1 would hold; an unknown bare name does count as 0, as x=0 shows above.
TEST_F(Condition, LeftSidesWithoutAValue) {
    for (const ConditionCase& c : std::initializer_list<ConditionCase>{
             {"[F3]>1", 0},  // a label
             {"(F3)>1", 0},  // a parenthesised expression without "/"
             {"{hzb.规费}>1", 0},
             {"{hzb.规费}/2>1", 0},
             {"'no such'>=0", 0},
             {"'no such'<>1", 0},
         })
        EXPECT_EQ(eval(c.text), c.expected) << c.text;
}

// F3>'100' gives 1 because the texts are equal, though 100>100 is false. The exception is "<>",
// which tests for difference.
TEST_F(Condition, TextComparisonIgnoresTheOperator) {
    for (const ConditionCase& c : std::initializer_list<ConditionCase>{
             {"F3=abc", 0},
             {"F3='100'", 1},
             {"F3>'100'", 1},  // a text is only tested for equality
             {"F3<'99'", 0},
             {"F3=1e2", 0},   // no number by the numeric test: compared as text
         })
        EXPECT_EQ(eval(c.text), c.expected) << c.text;
}

TEST_F(Condition, QuotedLeftSideReadsTheSiteTransportRun) {
    EXPECT_EQ(eval("'汽车运距'=0"), 1);  // all 0 before any run
    EXPECT_EQ(eval("'汽车运距'>=5"), 0);
    // An ASSERT, since the comparisons below mean nothing unless 12.5 was stored.
    ASSERT_TRUE(run.set(QStringLiteral("汽车运距"), 12.5));
    EXPECT_EQ(eval("'汽车运距'>=5"), 1);
    EXPECT_EQ(eval("'汽车运距'<=12.5"), 1);
    EXPECT_EQ(eval("'汽车运距'<>12.5"), 0);
    // Setting one quantity leaves the others at 0, and 0>=5 is false.
    EXPECT_EQ(eval("'人力运距'>=5"), 0);
    // Without a run to read, a quoted side has no value.
    EXPECT_EQ(evaltransportrule(QStringLiteral("'汽车运距'>=5"), parser, nullptr), 0);
}

TEST(SiteTransportValues, TheTwentyTwoNamedQuantities) {
    SiteTransportValues run;
    const QStringList& names = SiteTransportValues::names();
    EXPECT_EQ(names.size(), 22);
    // A set drops duplicates, so the same size proves the names distinct.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 22);
    for (const QString& n : names) EXPECT_EQ(run.transportValue(n), 0.0) << n.toStdString();
    EXPECT_FALSE(run.transportValue(QStringLiteral("运距")));
    EXPECT_FALSE(run.set(QStringLiteral("运距"), 1));
    // The refused set must not have added the name.
    EXPECT_FALSE(run.transportValue(QStringLiteral("运距")));
    EXPECT_TRUE(run.set(QStringLiteral("索道安装运距"), 3));
    EXPECT_EQ(run.transportValue(QStringLiteral("索道安装运距")), 3.0);
    run.reset();
    EXPECT_EQ(run.transportValue(QStringLiteral("索道安装运距")), 0.0);
}
