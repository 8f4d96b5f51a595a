#pragma once
// The fee formula language of a project window: every formula of a fee
// program, fee table, summary table, variable row or price build-up. The
// evaluator rewrites what the arithmetic parser does not know (a range of row
// references, one conditional, bracketed labels, one braced lookup), hands
// the rest to the window's parser and rounds the value for the grid the user
// works in. It also offers the operations through which the rest of the
// program defines and removes the named values formulas read.
#include <QString>
#include <QVariant>

namespace gj::db {
class Database;
}

namespace gj::calc {

class ExpressionParser;
class TransportValueProvider;

// What one evaluation needs of the project window.
struct FormulaContext {
    // The window's project database; without one a lookup finds nothing.
    db::Database* db = nullptr;
    // The current unit project (gcgl.stid); null: lookups find nothing.
    QVariant unit;
    // The fee summary file in use (fylist id; 0 is the default summary).
    QVariant feeSummaryFile = 0;
    // The grid the user works in; it decides the rounding. Unset counts 0.
    int curgrid = 0;
    // The total format ("0" ... "0.00000").
    QString totalfmt = QStringLiteral("0.00");
    // The current site-transport run, read by quoted conditions.
    const TransportValueProvider* transport = nullptr;
};

class FeeFormulaEvaluator {
public:
    // Works on the window's parser, which must outlive the evaluator.
    explicit FeeFormulaEvaluator(ExpressionParser& parser);

    // Evaluates a formula of the language. The result is the number's text
    // (grids 1 or less, 9, 10: five decimals, a tie to the even digit) or the
    // formatted text (grid 12 "0.000", other grids totalfmt, a tie away from
    // zero); the empty text when the evaluation fails, which callers read
    // as 0.
    QString jsbl(const QString& formula, const FormulaContext& context);
    // The same, read as a number (the empty value gives 0).
    double jsblValue(const QString& formula, const FormulaContext& context);
    // Plain arithmetic by the parser: no ranges, conditions, labels, lookups
    // or rounding.
    double jsblz(const QString& expression);

    // Adds a named value. Ignored when the trimmed name is empty or the value
    // is not numeric (see acceptsValue); an existing name keeps its value.
    void jrbl(const QString& name, const QVariant& value);
    void jrbl(const QString& name, double value);
    // Replaces a named value (same guard).
    void rebl(const QString& name, const QVariant& value);
    void rebl(const QString& name, double value);
    // Removes a named value.
    void scbl(const QString& name);
    // Removes every named value, PI included.
    void clsbl();
    // Removes the labels "[...]" of a text. A "]" standing before the first
    // "[" stays in the text.
    static QString fmtgs(const QString& text);

    // The value guard of jrbl and rebl: a number or a numeric text passes;
    // an empty text, a null (a database NULL reads as an invalid or null
    // QVariant) and any other text do not. A variable that has no value yet
    // counts 0: callers pass 0.0 for it.
    static bool acceptsValue(const QVariant& value, double* number);

    // The tables a braced lookup may read: the project's tables with a name
    // `mc` and an amount `je` per unit. Any other table is a miss.
    static const QStringList& lookupTables();

    ExpressionParser& parser() { return m_parser; }

private:
    ExpressionParser& m_parser;
};

}  // namespace gj::calc
