// The window's arithmetic parser: grammar, failure absorption, functions,
// constants.
#include "calc/expression_parser.h"
#include "calc/parse_status.h"

#include "support/test_support.h"

#include <cmath>

using gj::calc::ExpressionParser;

namespace {

struct ParserCase {
    const char* text;
    double expected;
};

void expectCases(ExpressionParser& p, std::initializer_list<ParserCase> cases, double tolerance = 0.0) {
    for (const ParserCase& c : cases) {
        const double v = p.ParseExpression(QString::fromUtf8(c.text));
        if (tolerance == 0.0)
            EXPECT_EQ(v, c.expected) << "text: " << c.text;
        else
            EXPECT_NEAR(v, c.expected, tolerance) << "text: " << c.text;
    }
}

QString digits(int zeros) { return QStringLiteral("1") + QString(zeros, QLatin1Char('0')); }

}  // namespace

TEST(ExpressionParser, GrammarLevelsSignsAndBlanks) {
    ExpressionParser p;
    expectCases(p, {
                       {"", 0},
                       {" \t  ", 0},
                       {"1+2*3", 7},
                       {"(1+2)*3", 9},
                       {"((1+2)*3)", 9},
                       {"8/2*2", 8},
                       {"10/4", 2.5},
                       {"10-2-3", 5},
                       {"-2*-3", 6},
                       {"--3", -3},  // the second minus is a failed atom (0), then minus 3
                       {"-(2+3)", -5},
                       {"+4", 4},
                       {"2*-(3)", -6},
                       {"1\t+\t2", 3},
                       {"  12.5  ", 12.5},
                       {"5.", 5},
                   });
}

TEST(ExpressionParser, FailuresAreAbsorbedAtTheirLevel) {
    ExpressionParser p;
    expectCases(p, {
                       {".5", 0},          // a number starts with a digit
                       {"2(3)", 2},        // text left over is ignored
                       {"7)+1", 7},
                       {"(1+2", 0},        // the missing ")" zeroes the group
                       {"(1+2+", 0},
                       {"1e3", 0},         // no exponent: "e3" is a stray token
                       {"3 4", 0},         // two numbers: the whole sum is zeroed
                       {"1.5.2", 0},
                       {"2/0+3", 0},       // division by zero zeroes the enclosing sum
                       {"(2/0)+3", 3},     // ... which is only the group here
                       {"SQRT(2/0)+3", 3}, // ... or the function's argument
                       {"3+x", 3},         // an unknown name counts 0, parsing goes on
                       {"x*3+4", 4},
                       {"PI(2)+1", 1},     // a name before "(" is always a call
                       {"FOO(2)+1", 1},
                       {"SIN(90+5", 0},    // missing ")" of a call: the call counts 0
                       {"3+人工", 0},      // a Chinese name is a stray character
                       {"1+2$", 0},
                   });
}

TEST(ExpressionParser, RunTimeFaultsCountAsFailuresOfTheirLevel) {
    ExpressionParser p;
    const QString big = digits(200);  // 1e200
    expectCases(p, {
                       {"LOG(0)+1", 1},
                       {"LOG(-1)", 0},
                       {"EXP(1000)+2", 2},  // the call's overflow counts 0
                   });
    // A product that overflows fails its term, which zeroes the enclosing sum.
    EXPECT_EQ(p.ParseExpression(big + QStringLiteral("*") + big + QStringLiteral("+5")), 0.0);
    EXPECT_EQ(p.ParseExpression(QStringLiteral("(") + big + QStringLiteral("*") + big + QStringLiteral(")+5")), 5.0);
    // A literal too large for a double is a failed atom that leaves the read
    // position on it, so the sum around it fails too.
    EXPECT_EQ(p.ParseExpression(digits(400) + QStringLiteral("+5")), 0.0);
    EXPECT_EQ(p.ParseExpression(QStringLiteral("SQR(") + big + QStringLiteral(")+1")), 1.0);
}

TEST(ExpressionParser, FunctionsKeepTheirMeanings) {
    ExpressionParser p;
    expectCases(p,
                {
                    {"SIN(90)", 1},  // degrees
                    {"sin (30)", 0.5},
                    {"COS(60)", 0.5},
                    {"TAN(0.785398163397448)", 1},  // radians
                    {"ATN(1)", 0.785398163397448},
                    {"SQR(3)", 9},  // the square
                    {"SQRT(-9)", 3},
                    {"ABS(-4.5)", 4.5},
                    {"LOG(EXP(2))", 2},
                    {"INT(-2.5)", -3},
                    {"INT(2.5)", 2},
                    {"FIX(-2.5)", -2},
                    {"FIX(2.5)", 2},
                },
                1e-12);
    // The degree factor is the stored one, not pi/180 computed afresh.
    EXPECT_DOUBLE_EQ(p.ParseExpression(QStringLiteral("SIN(1)")), std::sin(0.017453292519943278));
}

TEST(ExpressionParser, PiIsTheStoredLiteralAndGoesWithClsConstant) {
    ExpressionParser p;
    EXPECT_EQ(p.ParseExpression(QStringLiteral("PI")), 3.14159265358979);
    EXPECT_EQ(p.ParseExpression(QStringLiteral("pi*2")), 2 * 3.14159265358979);
    p.clsConstant();
    EXPECT_EQ(p.constantCount(), 0);
    EXPECT_EQ(p.ParseExpression(QStringLiteral("PI+1")), 1.0);
}

TEST(ExpressionParser, ConstantsIgnoreCaseAndAddingNeverOverwrites) {
    ExpressionParser p;
    p.AddConstant(QStringLiteral("Rate"), 2);
    EXPECT_EQ(p.ParseExpression(QStringLiteral("RATE*3")), 6.0);
    EXPECT_EQ(p.ParseExpression(QStringLiteral("rate*3")), 6.0);
    p.AddConstant(QStringLiteral("rate"), 5);
    EXPECT_EQ(p.ParseExpression(QStringLiteral("Rate")), 2.0);
    // A constant is never called: RATE(3) is an unknown function.
    EXPECT_EQ(p.ParseExpression(QStringLiteral("RATE(3)+1")), 1.0);

    p.AddConstant(QStringLiteral("  b_1 "), 4);
    EXPECT_EQ(p.ParseExpression(QStringLiteral("B_1*2")), 8.0);

    p.RemoveConstant(QStringLiteral(" RATE "));
    EXPECT_FALSE(p.constant(QStringLiteral("rate")));
    EXPECT_EQ(p.ParseExpression(QStringLiteral("rate+1")), 1.0);
    p.RemoveConstant(QStringLiteral("nothing"));  // no effect, no failure
    EXPECT_EQ(p.constant(QStringLiteral("b_1")), 4.0);
}

TEST(ExpressionParser, InvalidReservedAndForeignNamesAreRefused) {
    ExpressionParser p;
    const int before = p.constantCount();
    for (const char* name : {"", "   ", "1a", "a-b", "a b", "_a", "sin", "SQRT", "Sqr", "人工费", "Ａ1", "aß"})
        p.AddConstant(QString::fromUtf8(name), 7);
    EXPECT_EQ(p.constantCount(), before);
    EXPECT_NEAR(p.ParseExpression(QStringLiteral("SIN(90)")), 1.0, 1e-12);
}

TEST(ExpressionParser, LastErrorPositionIsWhereParsingStopped) {
    ExpressionParser p;
    p.ParseExpression(QStringLiteral("1+2"));
    EXPECT_EQ(p.LastErrorPosition(), 4);
    p.ParseExpression(QStringLiteral("3 4"));  // stopped at the second number
    EXPECT_EQ(p.LastErrorPosition(), 3);
    p.ParseExpression(QStringLiteral("7)+1"));
    EXPECT_EQ(p.LastErrorPosition(), 2);
    p.ParseExpression(QString());
    EXPECT_EQ(p.LastErrorPosition(), 1);
}

// Each bracket is a level of the parser; a text that nests deeper, or runs
// longer, than any formula anyone writes is an invalid formula (value 0)
// instead of a crash.
TEST(ExpressionParser, NestingAndLengthPastTheLimitsAreInvalidFormulas) {
    ExpressionParser p;
    auto nested = [](int depth, const QString& inner) {
        return QString(depth, QLatin1Char('(')) + inner + QString(depth, QLatin1Char(')'));
    };
    EXPECT_EQ(p.ParseExpression(nested(64, QStringLiteral("2*3")) + QStringLiteral("+1")), 7.0);
    EXPECT_EQ(p.ParseExpression(nested(65, QStringLiteral("2*3")) + QStringLiteral("+1")), 0.0);
    EXPECT_EQ(p.ParseExpression(nested(100000, QStringLiteral("1"))), 0.0);
    EXPECT_EQ(p.ParseExpression(QString(100000, QLatin1Char('('))), 0.0);
    // Function calls nest the same way.
    const QString calls = QStringLiteral("ABS(").repeated(100000) + QStringLiteral("1") + QString(100000, QLatin1Char(')'));
    EXPECT_EQ(p.ParseExpression(calls), 0.0);
    // Closed groups side by side stay shallow.
    QString flat = QStringLiteral("0");
    for (int i = 0; i < 1000; ++i) flat += QStringLiteral("+(1)");
    EXPECT_EQ(p.ParseExpression(flat), 1000.0);
    // Length: 10,000 characters is the most a formula may have.
    const QString ones = QStringLiteral("1") + QStringLiteral("+1").repeated(4999);
    EXPECT_EQ(ones.size(), 9999);
    EXPECT_EQ(p.ParseExpression(ones), 5000.0);
    EXPECT_EQ(p.ParseExpression(ones + QStringLiteral("+1")), 0.0);
    // The parser goes on working after such a text.
    EXPECT_EQ(p.ParseExpression(QStringLiteral("(1+2)*3")), 9.0);
}

TEST(ExpressionParser, AFailureAnywhereIsReportedAfterTheParse) {
    ExpressionParser p;
    p.AddConstant(QStringLiteral("F7"), 50000);
    // broken: more than a name the parser does not know.
    struct Failed {
        const char* text;
        bool failed;
        bool broken;
    } cases[] = {
        {"2+3", false, false},      {" f7*1.1 ", false, false}, {"SQRT(16)+(2)", false, false},
        {"2+unknown", true, false}, {"jzmj", true, false},      {"1/0", true, true},
        {"(1+2", true, true},       {"12.5*(3+", true, true},   {"2(3)", true, true},
        {"3*", true, true},         {"", true, true},           {"  ", true, true},
        {"1..2", true, true},       {"NOPE(2)", true, true},    {"2+标准", true, true},
        {"x/0", true, true},
    };
    for (const Failed& c : cases) {
        p.ParseExpression(QString::fromUtf8(c.text));
        EXPECT_EQ(gj::calc::lastparsefailed(p), c.failed) << c.text;
        EXPECT_EQ(gj::calc::lastparsebroken(p), c.broken) << c.text;
    }
    // The report belongs to the parser that parsed last.
    ExpressionParser other;
    p.ParseExpression(QStringLiteral("1/0"));
    EXPECT_FALSE(gj::calc::lastparsefailed(other));
}
