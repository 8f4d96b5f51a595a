#pragma once
// The arithmetic parser of a project window. Fee formulas, the row
// references of a fee table while it is evaluated and the variables of the
// graphic formula window are all named constants of one instance.
//
// It never lets a failure out: a text that cannot be parsed gives 0 or a
// partial value, a constant that cannot be added or removed stays as it was.
// Which part of a text a failure zeroes is fixed (stored formulas rely on
// it): a bad atom, a bad group or a bad function call counts 0 and parsing
// goes on from where it failed; a division by zero or a stray token zeroes
// the innermost enclosing sum (a parenthesised group, a function argument or
// the whole text).
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace gj::calc {

class ExpressionParser {
public:
    // Starts with the constant PI.
    ExpressionParser();

    // Value of the text; 0 or a partial value when it cannot be parsed.
    // Text left over after the value is ignored: 2(3) gives 2. A text past
    // the length or nesting limit (lex::withinLimits) is invalid: 0.
    double ParseExpression(const QString& text);

    // Adds a constant when the name (trimmed, any case) is valid, new and no
    // reserved word; an existing constant keeps its value.
    void AddConstant(const QString& name, double value);
    // Removes the constant of that name (trimmed, any case), if any.
    void RemoveConstant(const QString& name);
    // Removes every constant, PI included.
    void clsConstant();
    // 1-based position in the text where the last parse stopped.
    int LastErrorPosition() const { return m_pos + 1; }

    // The value of a constant (trimmed, any case); none when it is not defined.
    std::optional<double> constant(const QString& name) const;
    int constantCount() const { return int(m_constants.size()); }
    // The names of the constants (upper-cased, trimmed), in no set order.
    QStringList constantNames() const { return m_constants.keys(); }

    // The functions; a name that is one of them can never be a constant.
    static const QStringList& reservedWords();
    // Letter A..Z after upper-casing, then letters, digits or "_".
    static bool isValidName(const QString& trimmedName);

private:
    enum Token { None = 0, Plus, Minus, Times, Divide, Open, Close };

    Token token() const;
    void consume();
    void skipBlanks();
    bool atEnd() const { return m_pos >= m_text.size(); }

    double parseNumExp();
    double parseTerm();
    double parseValue();
    double parseAtom();
    double callBuiltinFunction(const QString& name, double x);

    QHash<QString, double> m_constants;  // key: upper-cased trimmed name
    QString m_text;
    qsizetype m_pos = 0;  // 0-based read position
};

// The name the rest of the system knows the parser by.
using clsExpressionParser = ExpressionParser;

}  // namespace gj::calc
