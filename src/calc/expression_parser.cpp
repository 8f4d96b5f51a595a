#include "calc/expression_parser.h"

#include <cmath>

#include "calc/expression_lexer.h"
#include "calc/parse_status.h"

namespace gj::calc {
namespace {

// A failure inside the parser. Its text only documents the cause: failures
// never leave the parser, they only decide which level counts 0.
struct ParseFailure {
    const char* what;
};

// What the last parse met (the program is single-threaded; a parse never
// starts another).
const ExpressionParser* g_parser = nullptr;
bool g_failed = false;
// A failure other than a name the parser does not know: the text itself is
// no calculation (a syntax error, a division by zero, an overflow).
bool g_broken = false;

// A failure of the value and atom levels: noted for the caller, counted 0.
double fail() {
    g_failed = true;
    g_broken = true;
    return 0.0;
}

constexpr double kPi = 3.14159265358979;  // the literal stored formulas were written against
constexpr double kDegree = 0.017453292519943278;

using lex::isBlank;
using lex::isDigit;
using lex::isLetter;

QString keyOf(const QString& name) { return name.trimmed().toUpper(); }

// A finite result, or a failure of the level that computed it (overflow).
double checked(double v) {
    if (!std::isfinite(v)) throw ParseFailure{"Overflow"};
    return v;
}

}  // namespace

bool lastparsefailed(const ExpressionParser& parser) { return g_parser == &parser && g_failed; }

bool lastparsebroken(const ExpressionParser& parser) { return g_parser == &parser && g_broken; }

ExpressionParser::ExpressionParser() { AddConstant(QStringLiteral("PI"), kPi); }

const QStringList& ExpressionParser::reservedWords() {
    static const QStringList words{
        QStringLiteral("SIN"), QStringLiteral("COS"), QStringLiteral("ABS"), QStringLiteral("TAN"),
        QStringLiteral("ATN"), QStringLiteral("EXP"), QStringLiteral("LOG"), QStringLiteral("INT"),
        QStringLiteral("FIX"), QStringLiteral("SQRT"), QStringLiteral("SQR")};
    return words;
}

bool ExpressionParser::isValidName(const QString& name) {
    if (name.isEmpty() || !isLetter(name.at(0))) return false;
    for (qsizetype i = 1; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!isLetter(c) && !isDigit(c) && c != QLatin1Char('_')) return false;
    }
    return true;
}

void ExpressionParser::AddConstant(const QString& name, double value) {
    const QString key = keyOf(name);
    // The name as written must be valid: its upper case can be another
    // text ("aß" is "ASS"), which would admit a name the parser never reads.
    if (!isValidName(name.trimmed())) return;
    if (m_constants.contains(key)) return;  // adding never overwrites
    if (reservedWords().contains(key)) return;
    m_constants.insert(key, value);
}

void ExpressionParser::RemoveConstant(const QString& name) { m_constants.remove(keyOf(name)); }

void ExpressionParser::clsConstant() { m_constants.clear(); }

std::optional<double> ExpressionParser::constant(const QString& name) const {
    const auto it = m_constants.constFind(keyOf(name));
    if (it == m_constants.constEnd()) return std::nullopt;
    return *it;
}

double ExpressionParser::ParseExpression(const QString& text) {
    m_text = text;
    m_pos = 0;
    g_failed = false;
    g_broken = false;
    g_parser = this;
    // Too long or too deeply nested: an invalid formula, whose value is 0,
    // before a level is gone into.
    if (!lex::withinLimits(text)) {
        g_failed = true;
        g_broken = true;
        return 0.0;
    }
    skipBlanks();
    const double value = parseNumExp();
    skipBlanks();
    if (!atEnd() || text.trimmed().isEmpty()) g_failed = g_broken = true;
    return value;
}

// --- lexical level ----------------------------------------------------------

ExpressionParser::Token ExpressionParser::token() const {
    if (atEnd()) return None;
    switch (lex::opAt(m_text.at(m_pos))) {
    case lex::Op::Plus: return Plus;
    case lex::Op::Minus: return Minus;
    case lex::Op::Times: return Times;
    case lex::Op::Divide: return Divide;
    case lex::Op::Open: return Open;
    case lex::Op::Close: return Close;
    case lex::Op::None: return None;
    }
    return None;
}

void ExpressionParser::consume() {
    ++m_pos;  // every operator is one character long
    skipBlanks();
}

void ExpressionParser::skipBlanks() {
    while (!atEnd() && isBlank(m_text.at(m_pos))) ++m_pos;
}

// --- grammar ----------------------------------------------------------------

// Sums. Absorbs every failure that reaches it: the whole sum counts 0 and the
// read position stays where the failure happened.
double ExpressionParser::parseNumExp() {
    try {
        double value = parseTerm();
        while (!atEnd()) {
            switch (token()) {
            case Plus:
                consume();
                value = checked(value + parseTerm());
                break;
            case Minus:
                consume();
                value = checked(value - parseTerm());
                break;
            case Open:
            case Close:
            case Times:
            case Divide:
                return value;
            case None:
                throw ParseFailure{"Syntax Error"};
            }
        }
        return value;
    } catch (const ParseFailure&) {
        g_failed = g_broken = true;
        return 0.0;
    }
}

// Products. Its failures pass to the enclosing sum.
double ExpressionParser::parseTerm() {
    double value = parseValue();
    while (!atEnd()) {
        switch (token()) {
        case Times:
            consume();
            value = checked(value * parseValue());
            break;
        case Divide: {
            consume();
            const double d = parseValue();
            if (d == 0.0) throw ParseFailure{"Division by Zero!"};
            value = checked(value / d);
            break;
        }
        case Plus:
        case Minus:
        case Open:
        case Close:
            return value;
        case None:
            throw ParseFailure{"Syntax Error"};
        }
    }
    return value;
}

// One optional sign, then a parenthesised sum or an atom. A missing ")"
// makes the group count 0; parsing goes on where it stopped. (These levels
// fail often in a bad text, once per atom: they count 0 without throwing.)
double ExpressionParser::parseValue() {
    double sign = 1.0;
    if (token() == Minus) {
        consume();
        sign = -1.0;
    } else if (token() == Plus) {
        consume();
    }
    if (token() != Open) return parseAtom() * sign;
    consume();
    const double v = parseNumExp();
    if (token() != Close) return fail();  // "')' Expected"
    consume();
    return v * sign;
}

// Numbers, constants and calls; any failure counts 0 and leaves the read
// position where it happened.
double ExpressionParser::parseAtom() {
    if (atEnd()) return fail();  // "Syntax Error"
    const QChar first = m_text.at(m_pos);
    if (isDigit(first)) {
        int points = 0;
        const qsizetype end = lex::scanNumber(m_text, m_pos, &points);
        if (points > 1) return fail();  // "Syntax Error": the position stays at the number's start
        const auto parsed = lex::numberValue(QStringView(m_text).mid(m_pos, end - m_pos));
        if (!parsed) return fail();  // "Overflow"
        m_pos = end;
        skipBlanks();
        return *parsed;
    }
    if (isLetter(first)) {
        const qsizetype end = lex::scanName(m_text, m_pos);
        const QStringView name = QStringView(m_text).mid(m_pos, end - m_pos);
        m_pos = end;
        skipBlanks();
        if (token() == Open) {  // a name before "(" is always a call
            consume();
            const double argument = parseNumExp();
            if (token() != Close) return fail();  // "')' Expected"
            consume();
            return callBuiltinFunction(name.toString(), argument);
        }
        const auto it = m_constants.constFind(name.toString().toUpper());
        if (it != m_constants.constEnd()) return *it;
        g_failed = true;  // "Constant name does not exist": a name, not a broken text
        return 0.0;
    }
    return fail();  // "Syntax Error"
}

// The eleven functions keep the meanings stored formulas were written for:
// SIN and COS take degrees, TAN radians, SQR is the square, SQRT the root of
// the absolute value. Any fault counts 0.
double ExpressionParser::callBuiltinFunction(const QString& name, double x) {
    try {
        const QString f = name.trimmed().toUpper();
        if (f == QLatin1String("SIN")) return checked(std::sin(x * kDegree));
        if (f == QLatin1String("COS")) return checked(std::cos(x * kDegree));
        if (f == QLatin1String("TAN")) return checked(std::tan(x));
        if (f == QLatin1String("ATN")) return checked(std::atan(x));
        if (f == QLatin1String("ABS")) return std::fabs(x);
        if (f == QLatin1String("SQR")) return checked(x * x);
        if (f == QLatin1String("SQRT")) return std::sqrt(std::fabs(x));
        if (f == QLatin1String("LOG")) {
            if (x <= 0.0) throw ParseFailure{"Invalid procedure call"};
            return checked(std::log(x));
        }
        if (f == QLatin1String("EXP")) return checked(std::exp(x));
        if (f == QLatin1String("INT")) return std::floor(x);
        if (f == QLatin1String("FIX")) return std::trunc(x);
        throw ParseFailure{"Function does not exist"};
    } catch (const ParseFailure&) {
        g_failed = g_broken = true;
        return 0.0;
    }
}

}  // namespace gj::calc
