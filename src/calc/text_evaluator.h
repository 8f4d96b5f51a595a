#pragma once
// The text evaluator for plain calculations the user types: item quantity
// expressions, quantity lines, bulk-adjusted quantities and the calculator
// window. It knows numbers, + - * /, signs and parentheses, nothing else.
#include <QString>

namespace gj::calc {

// Rewrites the text step by step until one number is left and answers it
// rounded to four decimals in its shortest text ("10", "2.5", "0.3333",
// "-4"); the empty text when the calculation cannot be done (empty input,
// unbalanced parentheses, a division by zero, letters...), which callers
// read as 0. A text that already ends with the end marker "@" is taken as
// normalised. "*" and "/" go left to right before "+"; two minus signs that
// meet when a group's value is put in its place cancel.
QString evalexpr(const QString& text);

}  // namespace gj::calc
