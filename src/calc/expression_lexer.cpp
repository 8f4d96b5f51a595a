/*
 * Splits arithmetic text into operators, numbers and names, and checks its size and nesting. The
 * scan functions only find where a run ends; numberValue then converts a run of digits. Nothing
 * here keeps state, so the caller holds the read position.
 */
#include "calc/expression_lexer.h"

#include <charconv>
#include <cmath>
#include <string>

namespace gj::calc::lex {

Op opAt(QChar c) {
    switch (c.unicode()) {
        case '+':
            return Op::Plus;
        case '-':
            return Op::Minus;
        case '*':
            return Op::Times;
        case '/':
            return Op::Divide;
        case '(':
            return Op::Open;
        case ')':
            return Op::Close;
        default:
            return Op::None;
    }
}

// Points are counted, not limited: "1.2.3" is taken as one run with two points, and the caller
// decides whether to reject it.
qsizetype scanNumber(const QString& text, qsizetype pos, int* points) {
    int n = 0;
    qsizetype end = pos;
    while (end < text.size() && (isDigit(text.at(end)) || text.at(end) == QLatin1Char('.'))) {
        if (text.at(end) == QLatin1Char('.')) ++n;
        ++end;
    }
    if (points) *points = n;
    return end;
}

qsizetype scanName(const QString& text, qsizetype pos) {
    // The first character is skipped unchecked, so the caller must have tested it.
    qsizetype end = pos + 1;
    while (end < text.size() && isNameChar(text.at(end))) ++end;
    return end;
}

std::optional<double> numberValue(QStringView digits) {
    int points = 0;
    bool anyDigit = false;
    for (QChar c : digits) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (isDigit(c))
            anyDigit = true;
        else
            return std::nullopt;
    }
    // A lone "." has no digit and is refused.
    if (!anyDigit || points > 1) return std::nullopt;
    const std::string s = digits.toString().toStdString();
    double v = 0.0;
    // from_chars ignores the locale, so the point is the decimal sign on every system.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool withinLimits(const QString& text) {
    if (text.size() > kMaxLength) return false;
    int depth = 0;
    for (const QChar c : text) {
        // Depth 64 still passes; the 65th open bracket fails.
        if (c == QLatin1Char('(') && ++depth > kMaxNesting) return false;
        // A stray ")" must not take the depth below 0, or it would hide later nesting from the
        // limit.
        if (c == QLatin1Char(')') && depth > 0) --depth;
    }
    return true;
}

}  // namespace gj::calc::lex
