#include "platform/numbers/numbers.h"
#include "support/test_support.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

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

// Amounts as pricing makes them (sums of products, quotients), values a
// hair beside a half, and whole decimals: rounding agrees bit for bit with
// the rounded decimal text, for every number of decimals a format has.
TEST(Rounding, AgreesWithTheRoundedDecimalText) {
    std::mt19937_64 rng(2024);
    std::uniform_real_distribution<double> price(0, 5000), qty(0, 60);
    std::vector<double> values;
    for (int i = 0; i < 20000; ++i) {
        const double a = price(rng) * qty(rng) / (1 + double(i % 7));
        values.push_back(i % 2 ? a : -a);
    }
    for (int cents = 0; cents < 2000; ++cents) {
        const double half = (cents + 0.5) / 100.0;  // a tie at two decimals
        values.insert(values.end(), {half, std::nextafter(half, 0.0), std::nextafter(half, 1e9), -half,
                                     cents / 100.0, cents * 1.1 / 100.0});
    }
    for (const double v : values)
        for (int n = 0; n <= 6; ++n) {
            const double byText = formatDecimals(v, n).toDouble();
            ASSERT_EQ(roundHalfAway(v, n), byText) << v << " to " << n;
            // Away from a tie the two rules agree; at one they differ by a unit.
            const double even = roundHalfEven(v, n);
            ASSERT_TRUE(even == byText || std::fabs(even - byText) <= std::pow(10.0, -n) * 1.5) << v;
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
        // Optional places: shown where they are not 0, rounded at the last.
        {0.825, "0.00####", "0.825"}, {92, "0.00####", "92.00"},  {0.3294, "0.00##", "0.3294"},
        {1.0 / 3, "0.00####", "0.333333"}, {2.675, "0.0#", "2.68"}, {92, "0.####", "92"},
        {-0.0000001, "0.00##", "0.00"}, {12.3, "0.##", "12.3"},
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
    EXPECT_EQ(format(12.5, QStringLiteral("0.0#0")), QStringLiteral("12.5"));
    EXPECT_EQ(format(12.5, QStringLiteral("0.#0")), QStringLiteral("12.5"));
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
        {123456789012345678.0, "123456789012346000"},  {0.0000123456789012345678, "0.0000123456789012346"},
        {999999999999999.9, "1000000000000000"},       {-0.00005, "-0.00005"},
    };
    for (const auto& c : cases) EXPECT_EQ(plainText(c.value), QString::fromLatin1(c.text)) << c.text;
}

// Amounts of every length, short decimals and the noise of arithmetic on
// them, read as the C library writes them to 15 significant digits (plain
// notation throughout this range).
TEST(PlainText, FifteenSignificantDigitsOfAnyAmount) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> any(1e-3, 1e13);
    std::uniform_int_distribution<int> cents(0, 10000000);
    for (int i = 0; i < 30000; ++i) {
        const double values[] = {any(rng), cents(rng) / 100.0, cents(rng) / 100.0 * 1.07, 35.7 * (1 + i % 13 * 0.07),
                                 -any(rng) / 3};
        for (const double v : values) {
            char c[64];
            std::snprintf(c, sizeof c, "%.15g", v);
            ASSERT_EQ(plainText(v), QString::fromLatin1(c)) << std::to_string(v);
        }
    }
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
