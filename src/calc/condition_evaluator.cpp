#include "calc/condition_evaluator.h"

#include "calc/expression_parser.h"
#include "calc/transport_values.h"
#include "platform/numbers/numbers.h"

#include <array>
#include <optional>

namespace gj::calc {
namespace {

enum class Op { LessEqual, GreaterEqual, NotEqual, Equal, Less, Greater };

struct OpText {
    Op op;
    const char* text;
};

// Searched in this order; the first that occurs anywhere wins, at its first
// occurrence. "<>" comes before "=" and "<" so that it means "not equal"
// instead of "<" with a right side beginning ">".
constexpr std::array<OpText, 6> kOperators{{
    {Op::LessEqual, "<="},
    {Op::GreaterEqual, ">="},
    {Op::NotEqual, "<>"},
    {Op::Equal, "="},
    {Op::Less, "<"},
    {Op::Greater, ">"},
}};

bool compare(double l, Op op, double r) {
    switch (op) {
    case Op::LessEqual: return l <= r;
    case Op::GreaterEqual: return l >= r;
    case Op::NotEqual: return l != r;
    case Op::Equal: return l == r;
    case Op::Less: return l < r;
    case Op::Greater: return l > r;
    }
    return false;
}

QString dropEnds(const QString& s) { return s.size() >= 2 ? s.mid(1, s.size() - 2) : QString(); }

}  // namespace

int evaltransportrule(const QString& text, ExpressionParser& parser,
                      const TransportValueProvider* transport) {
    Op op{};
    qsizetype at = -1;
    qsizetype opLength = 0;
    for (const OpText& o : kOperators) {
        at = text.indexOf(QLatin1String(o.text));
        if (at >= 0) {
            op = o.op;
            opLength = qsizetype(qstrlen(o.text));
            break;
        }
    }
    if (at < 0) return 0;

    QString left = text.left(at);
    const QString right = text.mid(at + opLength);

    // Kind of the left side: a bracketed label, a parenthesised expression
    // and a lookup have no value; a quoted name reads a site-transport
    // quantity; anything else is arithmetic.
    std::optional<double> value;
    if (left.contains(QLatin1Char('['))) {
        // kind 1: no value
    } else if (left.contains(QLatin1Char('(')) && !left.contains(QLatin1Char('/')) &&
               !left.contains(QLatin1Char('{'))) {
        // kind 2: no value
    } else if (left.contains(QLatin1Char('{'))) {
        // kind 3: no value
    } else if (left.contains(QLatin1Char('\''))) {
        left = dropEnds(left);
        if (transport) value = transport->transportValue(left);
    } else {
        value = parser.ParseExpression(left);
    }
    if (!value) return 0;

    double r = 0.0;
    if (num::isNumeric(right, &r)) return compare(*value, op, r) ? 1 : 0;

    QString word = right;
    if (word.startsWith(QLatin1Char('\''))) word = dropEnds(word);
    const bool same = num::plainText(*value).compare(word, Qt::CaseInsensitive) == 0;
    // A text is only ever tested for equality; "<>" asks for the opposite.
    if (op == Op::NotEqual) return same ? 0 : 1;
    return same ? 1 : 0;
}

}  // namespace gj::calc
