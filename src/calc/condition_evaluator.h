#pragma once
// One comparison written as text (F3>=100, '汽车运距'>5, F2<>0), decided to
// 1 or 0. Serves the conditions of fee formulas and the rules of the
// automatic site-transport items.
#include <QString>

namespace gj::calc {

class ExpressionParser;
class TransportValueProvider;

// 1 when the comparison holds, else 0; 0 for anything it cannot read.
// The left side is an arithmetic expression over the window's named values
// (parser), or a quoted site-transport quantity read from transport (none
// given: such a side has no value). The right side is a number, compared
// numerically, or a text, compared with the left value's text ignoring case.
int evaltransportrule(const QString& text, ExpressionParser& parser,
                      const TransportValueProvider* transport);

}  // namespace gj::calc
