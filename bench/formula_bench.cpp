// The evaluators on the longest and most awkward texts their limits admit
// (10,000 characters, 64 levels of brackets, a range over 9,999 rows): the
// typed-quantity evaluator, the window's arithmetic parser, the fee formula
// evaluator and the condition evaluator. Each should answer any such text
// well within 10 ms; the slowest shape of each is what to watch.
#include <benchmark/benchmark.h>

#include <QString>

#include "calc/condition_evaluator.h"
#include "calc/expression_parser.h"
#include "calc/fee_formula.h"
#include "calc/text_evaluator.h"

using namespace gj;

namespace {

constexpr int kLength = 10000;

// `unit` repeated, joined by `joint`, as long as the length limit admits.
QString repeated(const QString& unit, const QString& joint) {
    QString out = unit;
    while (out.size() + joint.size() + unit.size() <= kLength) out += joint + unit;
    return out;
}

// Groups nested 64 deep around `inner`, chained with "+" to the length limit.
QString nestedchain(const QString& inner) {
    const QString one = QString(64, QLatin1Char('(')) + inner + QString(64, QLatin1Char(')'));
    return repeated(one, QStringLiteral("+"));
}

QString shape(int n) {
    switch (n) {
    case 0: return repeated(QStringLiteral("1"), QStringLiteral("+"));          // the longest sum
    case 1: return repeated(QStringLiteral("1"), QStringLiteral("-"));          // subtractions
    case 2: return repeated(QStringLiteral("1.5"), QStringLiteral("*"));        // products
    case 3: return repeated(QStringLiteral("(1)"), QStringLiteral("+"));        // many groups
    case 4: return repeated(QStringLiteral("(1/3)"), QStringLiteral("*"));      // groups of fractions
    case 5: return nestedchain(QStringLiteral("1"));                           // deep groups side by side
    case 6: return nestedchain(QStringLiteral("1/0"));                         // deep groups that fail
    case 7: return repeated(QStringLiteral("(1+"), QString());                 // unbalanced to the end
    case 8: return repeated(QStringLiteral("x"), QStringLiteral("+"));          // unknown names
    default: return repeated(QStringLiteral("sin(1)"), QStringLiteral("+"));   // calls
    }
}

const char* shapename(int n) {
    static const char* names[] = {"sum",        "differences", "products", "groups",  "fractions",
                                  "deepgroups", "deepfailing", "unclosed", "unknown", "calls"};
    return names[n];
}

void BM_evalexpr(benchmark::State& state) {
    const QString text = shape(int(state.range(0)));
    state.SetLabel(shapename(int(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(calc::evalexpr(text));
}
BENCHMARK(BM_evalexpr)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

void BM_parser(benchmark::State& state) {
    const QString text = shape(int(state.range(0)));
    state.SetLabel(shapename(int(state.range(0))));
    calc::ExpressionParser parser;
    for (auto _ : state) benchmark::DoNotOptimize(parser.ParseExpression(text));
}
BENCHMARK(BM_parser)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

// A fee table's rows F1..F9999 defined, the formula a range over all of them
// with a long tail, or one of the shapes above.
void BM_jsbl(benchmark::State& state) {
    calc::ExpressionParser parser;
    calc::FeeFormulaEvaluator fees(parser);
    for (int row = 1; row <= 9999; ++row) parser.AddConstant(QStringLiteral("F%1").arg(row), row);
    calc::FormulaContext ctx;
    const int n = int(state.range(0));
    const QString text =
        n < 10 ? shape(n)
               : QStringLiteral("F0:F9999") + repeated(QStringLiteral("+F1"), QString()).left(kLength - 10);
    state.SetLabel(n < 10 ? shapename(n) : "range");
    for (auto _ : state) benchmark::DoNotOptimize(fees.jsbl(text, ctx));
}
BENCHMARK(BM_jsbl)->DenseRange(0, 10)->Unit(benchmark::kMicrosecond);

void BM_condition(benchmark::State& state) {
    calc::ExpressionParser parser;
    const QString text = shape(int(state.range(0))) + QStringLiteral(">=5");
    state.SetLabel(shapename(int(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(calc::evaltransportrule(text, parser, nullptr));
}
BENCHMARK(BM_condition)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

}  // namespace
