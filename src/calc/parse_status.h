#pragma once
// Whether the last parse of a parser met a failure. The parser absorbs its
// failures (a bad part counts 0); a caller that must tell a formula that
// cannot be evaluated from one whose value is 0 asks here right after
// ParseExpression.
namespace gj::calc {

class ExpressionParser;

// True when the last ParseExpression of `parser` (the last parse of any
// parser made it) met a name it does not know, a division by zero, a
// syntax error, an empty text or text left over.
bool lastparsefailed(const ExpressionParser& parser);

// True when that failure was more than names it does not know: a syntax
// error, a division by zero, an overflow, an empty text or text left over.
// A text that fails only by its names may be worked out elsewhere (the
// rule quantities of the roll-up); a broken one never is.
bool lastparsebroken(const ExpressionParser& parser);

}  // namespace gj::calc
