#pragma once
// Arithmetic over the fields of one record, compiled once and run for many
// records. It stands where a database engine would evaluate "select <expr>
// from table where id = ?": numbers, signs, + - * / and parentheses in real
// numbers, and names of the record's numeric fields (any case), taken from a
// whitelist. Anything else refuses the text at compilation, so a stored
// formula never reaches SQL.
//
// Empty values behave as the engine treats NULL: a null field makes the
// whole value null, and so does a division by zero. A null is a quiet NaN
// here (kNull); the caller decides what a null result is stored as.
#include <QHash>
#include <QString>
#include <QStringList>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace gj::calc {

inline constexpr double kNull = std::numeric_limits<double>::quiet_NaN();
inline bool isNullValue(double v) { return std::isnan(v); }

// The names an expression may read, each with its index in the value array
// handed to evaluate(). Names match in any case.
class FieldSet {
public:
    FieldSet() = default;
    explicit FieldSet(const QStringList& names);
    // -1 when the name is not in the set.
    int indexOf(const QString& name) const;
    int size() const { return int(m_names.size()); }
    const QString& name(int index) const { return m_names.at(index); }
    const QStringList& names() const { return m_names; }

private:
    QHash<QString, int> m_index;  // key: lower-cased name
    QStringList m_names;          // as given
};

class FieldExpression {
public:
    // Gives the slot a bracketed name "[name]" stands for (0 or more), or -1
    // to refuse the text. Without a resolver "[" is a syntax error.
    using BracketResolver = std::function<int(const QString& name)>;

    FieldExpression() = default;

    // Compiles the text; on refusal the expression is invalid and *error
    // (when given) says why. With a resolver, a "[" without a closing "]"
    // is dropped and reading goes on after it.
    static FieldExpression compile(const QString& text, const FieldSet& fields, QString* error = nullptr,
                                   const BracketResolver& brackets = {});

    bool isValid() const { return m_valid; }
    // The value over one record: fields[i] is the value of field i of the
    // set, slotValues[k] that of slot k; kNull for an empty value. An invalid
    // expression gives kNull.
    double evaluate(const double* fields, const double* slotValues = nullptr) const;
    // This expression times the value of a slot, divided by a constant:
    // the whole expression is scaled, as "(E)*slot/divisor".
    FieldExpression timesSlotOver(int slot, double divisor) const;
    // Number of slots the expression reads (highest slot + 1).
    int slotCount() const { return m_slotCount; }
    // The indexes of the fields the expression reads, each once, increasing.
    std::vector<int> fieldsRead() const;

private:
    enum class Code : unsigned char { Const, Field, Slot, Neg, Add, Sub, Mul, Div };
    struct Instr {
        Code code;
        int index;
        double value;
    };
    friend class FieldExpressionCompiler;
    std::vector<Instr> m_code;  // postfix
    int m_depth = 0;            // stack depth the code needs
    int m_slotCount = 0;
    bool m_valid = false;
};

}  // namespace gj::calc
