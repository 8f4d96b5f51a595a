#pragma once
// The text evaluator for plain calculations the user types: item quantity
// expressions, quantity lines, bulk-adjusted quantities and the calculator
// window. It knows numbers, + - * /, signs and parentheses, nothing else.
#include <QString>

namespace gj::calc {

// Calculates the text and answers the value rounded to four decimals in its
// shortest text ("10", "2.5", "0.3333", "-4"); only the final value is
// rounded, so "(1/3)*3000" gives "1000". The empty text when the
// calculation cannot be done (empty input, unbalanced parentheses, a
// division by zero, letters...), which callers read as 0. A text that
// already ends with the end marker "@" is taken as normalised (a "-" there
// is only a sign). "*" and "/" go left to right before "+"; a "-" before a
// group negates it, so two minus signs that meet cancel. Blanks may stand
// around numbers, operators and signs. Any text within the length limit is
// answered in one pass over it.
QString evalexpr(const QString& text);

}  // namespace gj::calc
