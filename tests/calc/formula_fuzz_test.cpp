// Generated inputs, from a fixed seed, for the four evaluators a user's or a
// file's text reaches: the typed-quantity evaluator, the window's parser,
// the fee formula evaluator and the condition evaluator. None may crash or
// hang, every answer stays within what the evaluator promises, and on
// well-formed arithmetic the typed-quantity evaluator and the parser agree
// (the quantity evaluator rounding only its final value).
#include "calc/condition_evaluator.h"
#include "calc/expression_lexer.h"
#include "calc/expression_parser.h"
#include "calc/fee_formula.h"
#include "calc/text_evaluator.h"
#include "platform/numbers/numbers.h"
#include "support/test_support.h"

#include <cmath>
#include <cstdint>

using namespace gj;

namespace {

// A small generator of our own, so the inputs are the same on every
// machine and library.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint32_t next() {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return std::uint32_t(m_state >> 33);
    }
    int below(int n) { return int(next() % std::uint32_t(n)); }
    bool chance(int percent) { return below(100) < percent; }

private:
    std::uint64_t m_state;
};

// Any characters the languages know, and some they do not.
QString noise(Random& r, int length) {
    static const QString alphabet = QStringLiteral("0123456789..++--**//(()) \t@FFfx:,if<>=='[]{}and.sinSQRT汽车运距");
    QString out;
    for (int i = 0; i < length; ++i) out += alphabet.at(r.below(int(alphabet.size())));
    return out;
}

QString number(Random& r) {
    QString n = QString::number(r.below(1000));
    if (r.chance(40)) n += QLatin1Char('.') + QString::number(r.below(1000));
    return n;
}

// Well-formed arithmetic: numbers, the four operators, signs and groups;
// divisors are never zero.
QString arithmetic(Random& r, int depth) {
    QString out;
    const int terms = 1 + r.below(4);
    for (int t = 0; t < terms; ++t) {
        if (t > 0) out += r.chance(50) ? QStringLiteral("+") : QStringLiteral("-");
        const int factors = 1 + r.below(3);
        for (int f = 0; f < factors; ++f) {
            const bool divide = f > 0 && r.chance(40);
            if (f > 0) out += divide ? QStringLiteral("/") : QStringLiteral("*");
            if (divide) {
                out += QString::number(1 + r.below(9));
            } else if (depth < 4 && r.chance(35)) {
                if (r.chance(20)) out += QLatin1Char('-');
                out += QLatin1Char('(') + arithmetic(r, depth + 1) + QLatin1Char(')');
            } else {
                if (r.chance(10) && (f > 0 || t == 0)) out += QLatin1Char('-');
                out += number(r);
            }
        }
    }
    return out;
}

// Texts near the limits: long chains, deep groups, long names.
QString large(Random& r) {
    const QString units[] = {QStringLiteral("1+"), QStringLiteral("(1)*"), QStringLiteral("(1/0)+"),
                             QStringLiteral("x+"), QStringLiteral("((("), QStringLiteral(")))"),
                             QStringLiteral("F1:F2+"), QStringLiteral("sin(")};
    const QString unit = units[r.below(8)];
    QString out;
    const int length = 9000 + r.below(1100);
    while (out.size() < length) out += unit;
    return out.left(length) + QString::number(r.below(10));
}

QString generated(Random& r, int i) {
    switch (i % 4) {
    case 0: return noise(r, r.below(40));
    case 1: return arithmetic(r, 0);
    case 2: return noise(r, r.below(8)) + arithmetic(r, 0) + noise(r, r.below(8));
    default: return i % 50 == 3 ? large(r) : noise(r, 40 + r.below(200));
    }
}

// The promise of evalexpr: empty, or a finite number with at most four
// decimals in its shortest text.
void expectQuantityText(const QString& text, const QString& input) {
    if (text.isEmpty()) return;
    const auto v = num::numberOf(text);
    ASSERT_TRUE(v.has_value()) << "not a number: " << text.toStdString() << " from " << input.toStdString();
    EXPECT_TRUE(std::isfinite(*v)) << input.toStdString();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    EXPECT_TRUE(point < 0 || text.size() - point - 1 <= 4) << text.toStdString() << " from " << input.toStdString();
    EXPECT_EQ(num::plainText(*v), text) << input.toStdString();
}

}  // namespace

TEST(FormulaFuzz, EveryEvaluatorAnswersWithinItsPromise) {
    Random r(20240613);
    calc::ExpressionParser parser;
    calc::FeeFormulaEvaluator fees(parser);
    for (int row = 1; row <= 20; ++row) parser.AddConstant(QStringLiteral("F%1").arg(row), row * 1.5);
    calc::FormulaContext ctx;
    for (int i = 0; i < 4000; ++i) {
        const QString input = generated(r, i);
        expectQuantityText(calc::evalexpr(input), input);
        EXPECT_TRUE(std::isfinite(parser.ParseExpression(input))) << input.toStdString();
        for (int grid : {1, 12, 13}) {
            ctx.curgrid = grid;
            const QString fee = fees.jsbl(input, ctx);
            EXPECT_TRUE(fee.isEmpty() || num::isNumeric(fee)) << fee.toStdString() << " from " << input.toStdString();
        }
        const int holds = calc::evaltransportrule(input, parser, nullptr);
        EXPECT_TRUE(holds == 0 || holds == 1) << input.toStdString();
        if (HasFailure()) break;  // one input is enough to show a fault
    }
}

// A range opening a fee formula: bounds of any size or form, followed by a
// tail. Whole rows up to 9,999 are summed; anything else is an invalid
// formula; no range takes long.
TEST(FormulaFuzz, RangesOfAnyBounds) {
    Random r(7);
    calc::ExpressionParser parser;
    calc::FeeFormulaEvaluator fees(parser);
    for (int row = 0; row <= 30; ++row) parser.AddConstant(QStringLiteral("F%1").arg(row), row);
    calc::FormulaContext ctx;
    const QString bounds[] = {QStringLiteral("0"),     QStringLiteral("3"),     QStringLiteral("30"),
                              QStringLiteral("9999"),  QStringLiteral("10000"), QStringLiteral("1.5"),
                              QStringLiteral("-2"),    QStringLiteral("9007199254740992"),
                              QStringLiteral("1e9"),   QStringLiteral("x"),     QStringLiteral("")};
    const QString tails[] = {QString(), QStringLiteral("+1"), QStringLiteral("-F2*2"), QStringLiteral("*3")};
    for (int i = 0; i < 2000; ++i) {
        const QString a = bounds[r.below(11)];
        const QString b = bounds[r.below(11)];
        const QString tail = tails[r.below(4)];
        const QString input = QStringLiteral("F") + a + QStringLiteral(":F") + b + tail;
        const QString fee = fees.jsbl(input, ctx);
        EXPECT_TRUE(fee.isEmpty() || num::isNumeric(fee)) << input.toStdString();
        double lo = 0, hi = 0;
        if (num::isNumeric(a, &lo) && num::isNumeric(b, &hi) && lo == std::floor(lo) && hi == std::floor(hi) &&
            lo >= 0 && hi <= 9999 && lo <= hi && (tail.isEmpty() || tail == QLatin1String("+1"))) {
            // Rows 0..30 hold their own number; rows beyond hold nothing.
            double sum = tail.isEmpty() ? 0 : 1;
            for (int row = int(lo); row <= std::min(30, int(hi)); ++row) sum += row;
            EXPECT_EQ(fee, num::plainText(sum)) << input.toStdString();
        }
        if (HasFailure()) break;
    }
}

// On well-formed arithmetic the typed-quantity evaluator gives the parser's
// value at four decimals: no group is rounded on the way.
TEST(FormulaFuzz, QuantityEvaluatorAgreesWithTheParser) {
    Random r(42);
    calc::ExpressionParser parser;
    for (int i = 0; i < 3000; ++i) {
        const QString input = arithmetic(r, 0);
        const QString text = calc::evalexpr(input);
        ASSERT_FALSE(text.isEmpty()) << input.toStdString();
        const double expected = parser.ParseExpression(input);
        EXPECT_NEAR(num::numberOf(text).value_or(NAN), expected, 0.0000501 + std::fabs(expected) * 1e-12)
            << input.toStdString();
        // A comparison of the same text decides as the parser's value does
        // (a left side in brackets has no value there).
        if (!input.contains(QLatin1Char('('))) {
            const int holds = calc::evaltransportrule(input + QStringLiteral(">=0"), parser, nullptr);
            EXPECT_EQ(holds, expected >= 0 ? 1 : 0) << input.toStdString();
        }
        if (HasFailure()) break;
    }
}
