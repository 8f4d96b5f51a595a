#include "calc/text_evaluator.h"

#include "calc/expression_lexer.h"

#include "platform/numbers/numbers.h"

#include <cmath>
#include <optional>

namespace gj::calc {
namespace {

constexpr QChar kEnd = QLatin1Char('@');
using lex::kMaxLength;
using lex::kMaxNesting;

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
bool isOperator(QChar c) {
    return c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('/');
}

// A subtraction becomes the addition of a negative operand; double minus
// signs cancel; the end marker closes the text.
QString normalise(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('-')) {
            // Look back past blanks, so "5 * -3" keeps its sign.
            qsizetype k = out.size() - 1;
            while (k >= 0 && isBlank(out.at(k))) --k;
            if (k >= 0 && !isOperator(out.at(k)) && out.at(k) != QLatin1Char('('))
                out += QLatin1Char('+');
        }
        out += c;
    }
    out.replace(QLatin1String("--"), QString());
    out += kEnd;
    return out;
}

// Reads the normalised working text in one pass. The text is a sum of
// terms joined by "+"; a term is a product of signed factors joined by "*"
// and "/", taken left to right; a factor is a number or a group in
// parentheses, each "-" before it changing its sign. Values are carried at full
// precision: only the final value is rounded, so a group such as (1/3)
// counts with all its digits. Any text that is not such a calculation (an
// operand missing or doubled, letters, "()", a number written against a
// group, unbalanced parentheses, a division by zero, an overflow) fails.
class Reader {
public:
    explicit Reader(const QString& work) : m_text(work) {}

    std::optional<double> read() {
        const auto value = sum(0);
        if (!value) return std::nullopt;
        skipBlanks();
        // Exactly the end marker is left, and nothing after it.
        if (m_pos != m_text.size() - 1 || m_text.at(m_pos) != kEnd) return std::nullopt;
        return value;
    }

private:
    QChar peek() const { return m_pos < m_text.size() ? m_text.at(m_pos) : QChar(); }
    void skipBlanks() {
        while (m_pos < m_text.size() && isBlank(m_text.at(m_pos))) ++m_pos;
    }

    std::optional<double> sum(int depth) {
        auto value = term(depth);
        if (!value) return std::nullopt;
        for (;;) {
            skipBlanks();
            if (peek() != QLatin1Char('+')) return value;
            ++m_pos;
            const auto next = term(depth);
            if (!next) return std::nullopt;
            *value += *next;
            if (!std::isfinite(*value)) return std::nullopt;
        }
    }

    std::optional<double> term(int depth) {
        auto value = factor(depth);
        if (!value) return std::nullopt;
        for (;;) {
            skipBlanks();
            const QChar op = peek();
            if (op != QLatin1Char('*') && op != QLatin1Char('/')) return value;
            ++m_pos;
            const auto next = factor(depth);
            if (!next) return std::nullopt;
            if (op == QLatin1Char('*')) {
                *value *= *next;
            } else {
                if (*next == 0.0) return std::nullopt;
                *value /= *next;
            }
            if (!std::isfinite(*value)) return std::nullopt;
        }
    }

    std::optional<double> factor(int depth) {
        skipBlanks();
        double sign = 1.0;
        while (peek() == QLatin1Char('-')) {
            sign = -sign;
            ++m_pos;
            skipBlanks();
        }
        if (peek() == QLatin1Char('(')) {
            if (depth >= kMaxNesting) return std::nullopt;
            ++m_pos;
            const auto inner = sum(depth + 1);
            if (!inner) return std::nullopt;
            skipBlanks();
            if (peek() != QLatin1Char(')')) return std::nullopt;
            ++m_pos;
            // A group stands alone: no number or group written against it.
            const QChar after = peek();
            if (after == QLatin1Char('(') || after == QLatin1Char('.') || lex::isDigit(after)) return std::nullopt;
            return sign * *inner;
        }
        int points = 0;
        const qsizetype end = lex::scanNumber(m_text, m_pos, &points);
        if (end == m_pos) return std::nullopt;  // no operand: an operator first, last or doubled
        const auto v = lex::numberValue(QStringView(m_text).mid(m_pos, end - m_pos));
        if (!v) return std::nullopt;  // two points, or beyond what a number holds
        m_pos = end;
        return sign * *v;
    }

    const QString& m_text;
    qsizetype m_pos = 0;
};

}  // namespace

QString evalexpr(const QString& text) {
    if (text.isEmpty() || text.size() > kMaxLength) return {};
    const QString work = text.endsWith(kEnd) ? text : normalise(text);
    const auto value = Reader(work).read();
    if (!value) return {};
    // The value at four decimals, a tie away from zero, in its shortest text.
    const auto rounded = num::numberOf(num::format(*value, QStringLiteral("0.0000")));
    if (!rounded) return {};
    return num::plainText(*rounded);
}

}  // namespace gj::calc
