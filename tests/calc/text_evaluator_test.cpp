// The text evaluator of typed calculations.
#include "calc/text_evaluator.h"

#include "support/test_support.h"

using gj::calc::evalexpr;

namespace {
struct TextCase {
    const char* text;
    const char* expected;
};

void expectCases(std::initializer_list<TextCase> cases) {
    for (const TextCase& c : cases)
        EXPECT_EQ(evalexpr(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << "text: " << c.text;
}
}  // namespace

TEST(TextEvaluator, ArithmeticAndFourDecimals) {
    expectCases({
        {"10", "10"},
        {"2.5", "2.5"},
        {" 1 + 2 ", "3"},
        {"2-3*4", "-10"},
        {"5*-3", "-15"},
        {"5 * -3", "-15"},
        {"-5+3", "-2"},
        {"3--2", "5"},
        {"(1+2)*3", "9"},
        {"((1+2)*3)", "9"},  // the pair with the outer ")" fails and is passed over
        {"2*(-3+1)-4", "-8"},
        {"-(1+2)", "-3"},
        {"(1+2)*(3+4)", "21"},
        {"1/3", "0.3333"},
        {"2/3", "0.6667"},
        {"1.23456", "1.2346"},
        {"0.00005", "0.0001"},  // four decimals, a tie away from zero
        {"-0.00005", "-0.0001"},
        {"0.00001", "0"},
        {"1+2@", "3"},          // already normalised
    });
}

// Only the final value is rounded: a group counts with all its digits, so a
// typed quantity such as (1/3)*3000 is the 1000 the user meant.
TEST(TextEvaluator, GroupsAreNotRoundedOnlyTheResult) {
    expectCases({
        {"(1/3)*3000", "1000"},
        {"3000*(2/3)", "2000"},
        {"(1/3)*3", "1"},
        {"(2/3)*3", "2"},
        {"((1/3)+(1/3)+(1/3))*3", "3"},
        {"(1/7)*7000", "1000"},
        {"100*(1/8)", "12.5"},
        {"(0.00004)*10", "0.0004"},  // a group below four decimals still counts
        {"1/3", "0.3333"},
        {"(1/3)", "0.3333"},
        {"-(2/3)", "-0.6667"},
    });
}

// A subtraction written with blanks is a subtraction.
TEST(TextEvaluator, BlanksAroundSigns) {
    expectCases({
        {"10 - 2", "8"},
        {"10 - -2", "12"},
        {"1 - (0-3)", "4"},
        {"2 * - 3", "-6"},
        {"- 3", "-3"},
        {"( 1 + 2 ) * 3", "9"},
        {"1 2", ""},
        {"(1) (2)", ""},
        {"- -3", "3"},
    });
}

TEST(TextEvaluator, ProductsAndQuotientsGoLeftToRight) {
    expectCases({
        {"8/2*2", "8"},
        {"2*3/4*2", "3"},
        {"12/4/3", "1"},
        {"1+6/3*2-1", "4"},
    });
}

TEST(TextEvaluator, SignsThatMeetAfterAGroupCancel) {
    expectCases({
        {"5-(1-2)", "6"},
        {"5-(-2)", "7"},
        {"5*-(1-3)", "10"},
        {"10-(2-(1-4))", "5"},
    });
}

TEST(TextEvaluator, FailuresGiveTheEmptyText) {
    const QString big = QStringLiteral("1") + QString(200, QLatin1Char('0'));
    expectCases({
        {"", ""},
        {"1/0", ""},
        {"2/(1-1)", ""},
        {"5+", ""},
        {"*5", ""},
        {"2x", ""},
        {"1 2", ""},
        {"()", ""},
        {"(1)(2)", ""},
        {"(1+2", ""},
        {"1+2)", ""},
        {")1+2(", ""},
        {"1.5.2", ""},
        {"1e3", ""},
        {"1,000", ""},
        {"2(3)", ""},  // no operator between a number and a group
        {"(1+2)3", ""},
        {"5-3@", ""},  // the marker says normalised: "5-3" is no operand
        {"1@+2@", ""},
    });
    EXPECT_EQ(evalexpr(big + QStringLiteral("*") + big + QStringLiteral("*") + big + QStringLiteral("*") + big), "");
}

TEST(TextEvaluator, DeepGroups) {
    auto nested = [](int depth) {
        return QString(depth, QLatin1Char('(')) + QStringLiteral("1+1") + QString(depth, QLatin1Char(')'));
    };
    EXPECT_EQ(evalexpr(nested(60)), "2");
    EXPECT_EQ(evalexpr(nested(500)), "");  // refused
    // A failing group deep inside is not tried again for every group around it.
    const QString failing = QString(60, QLatin1Char('(')) + QStringLiteral("1/0") + QString(60, QLatin1Char(')'));
    EXPECT_EQ(evalexpr(failing), "");
    EXPECT_EQ(evalexpr(QStringLiteral("1+") + QString(20000, QLatin1Char('1'))), "");
}
