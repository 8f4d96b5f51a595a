#include "platform/numbers/numbers.h"
#include "support/test_support.h"

#include <limits>

using namespace gj::num;

namespace {

struct RoundCase {
    double value;
    int decimals;
    double even;  // halves to even
    double away;  // halves away from zero
};

// Ties are judged on the decimal value: 2.675 and 1.005 are stored below the
// half as doubles, but a cost engineer typed a half and expects it treated so.
const RoundCase kRoundCases[] = {
    {2.5, 0, 2, 3},
    {3.5, 0, 4, 4},
    {-2.5, 0, -2, -3},
    {0.125, 2, 0.12, 0.13},
    {0.135, 2, 0.14, 0.14},
    {2.675, 2, 2.68, 2.68},
    {1.005, 2, 1.0, 1.01},
    {1.015, 2, 1.02, 1.02},
    {10.004, 2, 10.0, 10.0},
    {0.1 + 0.2, 2, 0.3, 0.3},
    {1234567.125, 2, 1234567.12, 1234567.13},
    {99.995, 2, 100.0, 100.0},
    {0.0049, 2, 0.0, 0.0},
    {0.5, 0, 0, 1},
    {-0.5, 0, 0, -1},
    {1250, -2, 1200, 1300},
    {0, 3, 0, 0},
};

TEST(Rounding, HalvesJudgedOnTheDecimalValue) {
    for (const auto& c : kRoundCases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.decimals);
        EXPECT_DOUBLE_EQ(roundHalfEven(c.value, c.decimals), c.even);
        EXPECT_DOUBLE_EQ(roundHalfAway(c.value, c.decimals), c.away);
    }
}

TEST(Rounding, NonFiniteValuesPassThrough) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(roundHalfEven(inf, 2), inf);
    EXPECT_TRUE(std::isnan(roundHalfAway(std::nan(""), 2)));
}

TEST(Format, PatternsRoundHalvesAwayAndPadDecimals) {
    const struct {
        double value;
        const char* pattern;
        const char* text;
    } cases[] = {
        {10.004, "0.00", "10.00"},   {7.5, "0", "8"},           {-7.5, "0", "-8"},
        {2.675, "0.00", "2.68"},     {1.005, "0.00", "1.01"},   {0.125, "0.00", "0.13"},
        {3, "0.000", "3.000"},       {-0.001, "0.00", "0.00"},  {123456789.555, "0.00", "123456789.56"},
        {0.000005, "0.00000", "0.00001"}, {1e20, "0.00", "100000000000000000000.00"},
        {0.5, "0.0", "0.5"},         {12.34567, "0.0000", "12.3457"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(format(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.text)) << c.value;
    }
}

TEST(Format, UnknownPatternFallsBackToPlainText) {
    EXPECT_EQ(format(12.5, QStringLiteral("#,##0")), QStringLiteral("12.5"));
    EXPECT_EQ(patternDecimals(QStringLiteral("0.00")), 2);
    EXPECT_EQ(patternDecimals(QStringLiteral("0")), 0);
    EXPECT_EQ(patternDecimals(QStringLiteral("0.")), -1);
    EXPECT_EQ(patternDecimals(QStringLiteral("0.0#")), -1);
    EXPECT_EQ(patternDecimals(QString()), -1);
}

TEST(PlainText, NoExponentNoTrailingZerosFifteenDigits) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12.5, "12.5"},          {1005, "1005"},   {0.05, "0.05"},   {-3, "-3"},    {0, "0"},
        {1e20, "100000000000000000000"},           {1.5e-7, "0.00000015"},
        {0.1 + 0.2, "0.3"},      {123456789.123456789, "123456789.123457"},
        {100.0, "100"},          {-0.0, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(plainText(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(Numeric, RunTimeNumericTest) {
    const struct {
        const char* text;
        bool numeric;
        double value;
    } cases[] = {
        {"12.5", true, 12.5}, {" -3 ", true, -3}, {"+.5", true, 0.5}, {"5.", true, 5},
        {"", false, 0},       {" ", false, 0},    {"1.2.3", false, 0}, {"12a", false, 0},
        {"1e3", false, 0},    {"1,000", false, 0}, {"-", false, 0},   {".", false, 0},
        {"AB", false, 0},     {"\t7\t", true, 7},  {"1 2", false, 0},
    };
    for (const auto& c : cases) {
        double v = -1;
        EXPECT_EQ(isNumeric(QString::fromLatin1(c.text), &v), c.numeric) << '"' << c.text << '"';
        if (c.numeric) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Numeric, ValReadsTheLeadingNumber) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"100m3", 100}, {" 12.5kg", 12.5}, {"-3", -3}, {"abc", 0}, {"", 0},
        {"1 2 3", 123}, {"1.5.2", 1.5},    {"2e3", 2000}, {"7e", 7},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(val(QString::fromLatin1(c.text)), c.value) << c.text;
}

}  // namespace
