/*
 * Turns a formula text over named fields into postfix code and evaluates that code against arrays
 * of numbers. FieldExpression::compile hands the text to a one-use FieldExpressionCompiler, whose
 * recursive methods check the syntax, resolve names to indexes and record how much stack the code
 * needs. Evaluation then runs the instructions without looking at the text or the names again. The
 * field array passed to evaluate must therefore follow the order of the FieldSet used for
 * compiling, and the slot array the numbers given out by the bracket resolver.
 */
#include "calc/field_expression.h"

#include <algorithm>
#include <array>

#include "calc/expression_lexer.h"

namespace gj::calc {

// Names are stored in lower case and indexOf lowers its argument too, so lookups ignore case. Both
// sides must keep the same folding.
FieldSet::FieldSet(const QStringList& names) : m_names(names) {
    for (int i = 0; i < names.size(); ++i) m_index.insert(names.at(i).toLower(), i);
}

int FieldSet::indexOf(const QString& name) const { return m_index.value(name.toLower(), -1); }

// Recursive descent over the text, writing postfix code. Precedence as in
// SQL: signs bind tightest, then * and /, then + and -, all left to right.
class FieldExpressionCompiler {
public:
    // Text, fields and resolver are held by reference and must outlive the compiler.
    FieldExpressionCompiler(const QString& text, const FieldSet& fields,
                            const FieldExpression::BracketResolver& brackets)
        : m_text(text), m_fields(fields), m_brackets(brackets) {}

    // Writes to out only after the whole text has been accepted. sum() stops at the first
    // character it cannot use, so leftover text has to be refused here: "1+2)" parses as 1+2 and
    // then fails at character 4.
    bool run(FieldExpression& out, QString* error) {
        skip();
        if (atEnd()) return failWith(QStringLiteral("公式为空"), error);
        if (!sum()) return failWith(m_error, error);
        skip();
        if (!atEnd()) {
            return failWith(QStringLiteral("第 %1 个字符“%2”处无法识别").arg(m_pos + 1).arg(m_text.at(m_pos)),
                            error);
        }
        // The code is moved out, so a compiler can run only once.
        out.m_code = std::move(m_code);
        out.m_depth = m_maxDepth;
        out.m_slotCount = m_slotCount;
        out.m_valid = true;
        return true;
    }

private:
    using Code = FieldExpression::Code;

    bool atEnd() const { return m_pos >= m_text.size(); }
    // Blanks; with a bracket resolver also a "[" that has no "]" after it,
    // which is dropped wherever it stands.
    void skip() {
        while (!atEnd()) {
            const QChar c = m_text.at(m_pos);
            // With a resolver, "[a+b" is thus read as "a+b". signedFactor relies on this: after
            // skip(), a "[" it sees is sure to have a closing "]".
            if (c.isSpace() ||
                (m_brackets && c == QLatin1Char('[') && m_text.indexOf(QLatin1Char(']'), m_pos + 1) < 0))
                ++m_pos;
            else
                break;
        }
    }
    lex::Op op() const { return atEnd() ? lex::Op::None : lex::opAt(m_text.at(m_pos)); }
    bool failWith(const QString& why, QString* error) {
        if (error) *error = why;
        return false;
    }
    // Keeps the first reason, so the innermost failure is the one reported.
    bool fail(const QString& why) {
        if (m_error.isEmpty()) m_error = why;
        return false;
    }
    // Appends an instruction and tracks the stack it will need: an operand adds a place, a
    // negation keeps the count, a binary operator turns two places into one. For a+b*c the depth
    // runs 1, 2, 3, 2, 1, so m_maxDepth is 3. A new operand code must join the first group, or
    // evaluate gets too small a stack.
    void put(Code code, int index = 0, double value = 0.0) {
        m_code.push_back({code, index, value});
        switch (code) {
            case Code::Const:
            case Code::Field:
            case Code::Slot:
                m_maxDepth = std::max(m_maxDepth, ++m_depth);
                break;
            case Code::Neg:
                break;
            default:
                --m_depth;
                break;
        }
    }

    // Emits each operator right after its right operand, which makes it left to right: a-b-c
    // becomes a b - c -, that is (a-b)-c.
    bool sum() {
        if (!term()) return false;
        for (;;) {
            skip();
            const lex::Op o = op();
            if (o != lex::Op::Plus && o != lex::Op::Minus) return true;
            ++m_pos;
            if (!term()) return false;
            put(o == lex::Op::Plus ? Code::Add : Code::Sub);
        }
    }

    bool term() {
        if (!factor()) return false;
        for (;;) {
            skip();
            const lex::Op o = op();
            if (o != lex::Op::Times && o != lex::Op::Divide) return true;
            ++m_pos;
            if (!factor()) return false;
            put(o == lex::Op::Times ? Code::Mul : Code::Div);
        }
    }

    bool factor() {
        // Every sign and every parenthesis comes back through here, so this one counter bounds the
        // recursion for long runs of either.
        if (++m_nesting > kMaxNesting) return fail(QStringLiteral("公式嵌套过深"));
        const bool ok = signedFactor();
        --m_nesting;
        return ok;
    }

    bool signedFactor() {
        skip();
        if (atEnd()) return fail(QStringLiteral("公式不完整"));
        const QChar c = m_text.at(m_pos);
        switch (lex::opAt(c)) {
            case lex::Op::Minus:
                ++m_pos;
                if (!factor()) return false;
                // Emitted before term() sees a following operator, so -a*b is (-a)*b. A leading
                // plus emits nothing.
                put(Code::Neg);
                return true;
            case lex::Op::Plus:
                ++m_pos;
                return factor();
            case lex::Op::Open:
                ++m_pos;
                if (!sum()) return false;
                skip();
                if (op() != lex::Op::Close) return fail(QStringLiteral("缺少“)”"));
                ++m_pos;
                return true;
            default:
                break;
        }
        // A point starts a number only when a digit follows; a lone "." ends in the error at the
        // bottom.
        if (lex::isDigit(c) ||
            (c == QLatin1Char('.') && m_pos + 1 < m_text.size() && lex::isDigit(m_text.at(m_pos + 1)))) {
            int points = 0;
            const qsizetype end = lex::scanNumber(m_text, m_pos, &points);
            const auto v = lex::numberValue(QStringView(m_text).mid(m_pos, end - m_pos));
            if (!v) return fail(QStringLiteral("数字“%1”无效").arg(m_text.mid(m_pos, end - m_pos)));
            m_pos = end;
            put(Code::Const, 0, *v);
            return true;
        }
        if (lex::isLetter(c)) {
            const qsizetype end = lex::scanName(m_text, m_pos);
            const QString name = m_text.mid(m_pos, end - m_pos);
            const int index = m_fields.indexOf(name);
            if (index < 0) return fail(QStringLiteral("“%1”不是可计算的字段").arg(name));
            m_pos = end;
            put(Code::Field, index);
            return true;
        }
        if (c == QLatin1Char('[') && m_brackets) {
            const qsizetype close = m_text.indexOf(QLatin1Char(']'), m_pos + 1);
            const QString name = m_text.mid(m_pos + 1, close - m_pos - 1).trimmed();
            // The resolver chooses the slot number, and a negative one means the name is unknown.
            // "[]" reaches it as an empty name.
            const int slot = m_brackets(name);
            if (slot < 0) return fail(QStringLiteral("“[%1]”无法识别").arg(name));
            m_pos = close + 1;
            // One more than the highest slot used: slot 4 alone gives a count of 5.
            m_slotCount = std::max(m_slotCount, slot + 1);
            put(Code::Slot, slot);
            return true;
        }
        return fail(QStringLiteral("第 %1 个字符“%2”处无法识别").arg(m_pos + 1).arg(c));
    }

    static constexpr int kMaxNesting = 200;
    const QString& m_text;
    const FieldSet& m_fields;
    const FieldExpression::BracketResolver& m_brackets;
    qsizetype m_pos = 0;
    std::vector<FieldExpression::Instr> m_code;
    int m_depth = 0;
    int m_maxDepth = 0;
    int m_slotCount = 0;
    int m_nesting = 0;
    QString m_error;
};

// On failure the result is a default expression, never a partly built one. error may be null and
// is left untouched on success.
FieldExpression FieldExpression::compile(const QString& text, const FieldSet& fields, QString* error,
                                         const BracketResolver& brackets) {
    FieldExpression e;
    FieldExpressionCompiler c(text, fields, brackets);
    if (!c.run(e, error)) return FieldExpression();
    return e;
}

// Returns a copy extended to value * slot / divisor without recompiling: a value of 200 with 5 in
// the slot and divisor 100 gives 10. An invalid expression comes back unchanged.
FieldExpression FieldExpression::timesSlotOver(int slot, double divisor) const {
    FieldExpression e = *this;
    if (!m_valid) return e;
    e.m_code.push_back({Code::Slot, slot, 0.0});
    e.m_code.push_back({Code::Mul, 0, 0.0});
    e.m_code.push_back({Code::Const, 0, divisor});
    e.m_code.push_back({Code::Div, 0, 0.0});
    // The finished value holds one place while the slot, and later the divisor, takes a second.
    e.m_depth = std::max(m_depth, 2);
    e.m_slotCount = std::max(m_slotCount, slot + 1);
    return e;
}

// fields must reach every index the code reads, as nothing is checked here. slotValues may be
// null; each slot then reads as kNull.
double FieldExpression::evaluate(const double* fields, const double* slotValues) const {
    if (!m_valid) return kNull;
    // Most columns need a handful of places; deep ones get a heap stack.
    std::array<double, 32> local;
    std::vector<double> heap;
    double* stack = local.data();
    // m_depth is the only bound on the stack, since the loop below pushes without checking.
    if (m_depth > int(local.size())) {
        heap.resize(size_t(m_depth));
        stack = heap.data();
    }
    int top = -1;
    for (const Instr& in : m_code) {
        switch (in.code) {
            case Code::Const:
                stack[++top] = in.value;
                break;
            case Code::Field:
                stack[++top] = fields[in.index];
                break;
            case Code::Slot:
                stack[++top] = slotValues ? slotValues[in.index] : kNull;
                break;
            case Code::Neg:
                stack[top] = -stack[top];
                break;
            case Code::Add:
                // After the step down, the left operand is at top and the right one just above it;
                // the result replaces the left. Subtraction and division depend on this order.
                --top;
                stack[top] = stack[top] + stack[top + 1];
                break;
            case Code::Sub:
                --top;
                stack[top] = stack[top] - stack[top + 1];
                break;
            case Code::Mul:
                --top;
                stack[top] = stack[top] * stack[top + 1];
                break;
            case Code::Div:
                --top;
                // Division by zero gives an empty value, as the engine does.
                stack[top] = stack[top + 1] == 0.0 ? kNull : stack[top] / stack[top + 1];
                break;
        }
    }
    const double v = stack[0];
    // An overflow to infinity also ends as kNull.
    return std::isfinite(v) ? v : kNull;
}

// Field indexes in ascending order without repeats: reading fields 1, 0, 1 gives 0, 1. Slots are
// not included.
std::vector<int> FieldExpression::fieldsRead() const {
    std::vector<int> fields;
    for (const Instr& i : m_code)
        if (i.code == Code::Field) fields.push_back(i.index);
    std::sort(fields.begin(), fields.end());
    fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
    return fields;
}

}  // namespace gj::calc
