#pragma once
// The lexical rules shared by the program's arithmetic languages: the
// window's parser (expression_parser) and the compiled field expressions of
// fee columns (field_expression). Both read numbers, names and the six
// operator characters the same way, so a formula that one accepts reads the
// same in the other.
#include <QString>
#include <QStringView>
#include <optional>

namespace gj::calc::lex {

// Operator characters; every operator is one character long.
enum class Op { None = 0, Plus, Minus, Times, Divide, Open, Close };

inline bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
inline bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
// A-Z after upper-casing; Chinese and full-width letters are no letters here.
inline bool isLetter(QChar c) {
    const QChar u = c.toUpper();
    return u >= QLatin1Char('A') && u <= QLatin1Char('Z');
}
// Letters, digits and "_" continue a name.
inline bool isNameChar(QChar c) { return isLetter(c) || isDigit(c) || c == QLatin1Char('_'); }

// The operator a character stands for; None for any other character.
Op opAt(QChar c);

// The end (exclusive) of the run of digits and points that starts at pos;
// *points receives how many points the run holds.
qsizetype scanNumber(const QString& text, qsizetype pos, int* points);
// The end (exclusive) of the name that starts at pos (pos must hold a letter).
qsizetype scanName(const QString& text, qsizetype pos);
// The value of a run of digits with at most one point ("12", "1.5", "3.",
// ".5"); none when it is no such number or overflows.
std::optional<double> numberValue(QStringView digits);

// Groups nested deeper than this, or texts longer than this, are no formula
// or quantity anyone writes. The evaluators, which go one level deeper per
// bracket, take such a text as an invalid formula, so a stored or typed
// text can never exhaust the stack.
constexpr int kMaxNesting = 64;
constexpr qsizetype kMaxLength = 10000;
// Whether the text stays within both limits (every "(" opens a level).
bool withinLimits(const QString& text);

}  // namespace gj::calc::lex
