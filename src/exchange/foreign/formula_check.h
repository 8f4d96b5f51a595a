#pragma once
// The check a formula translated from another program's file must pass
// before it is stored in a fee program (zjb) or a fee table (csxmb, jzjc,
// azjc, sjf): the fee-formula grammar — numbers, + - * /, brackets, row
// references F<n>, ranges F<a>:F<b> — naming only the fields and variables
// the fee engines know. A formula that fails is not stored; the importer
// reports it. So no text of a foreign file reaches the evaluators, or SQL,
// unchecked.
#include <QSet>
#include <QString>
#include <optional>

namespace gj::db {
class Database;
}

namespace gj::exchange {

struct FormulaVocabulary {
    QSet<QString> names;         // known names, lower-cased
    bool rowreferences = false;  // F<n> names a row of the same table, any n >= 1
    bool ranges = false;         // F<a>:F<b> with a <= b
};

// Why the formula is refused; empty when it passes (an empty formula passes).
QString checkfeeformula(const QString& formula, const FormulaVocabulary& vocabulary);

// A sub-item fee program: the numeric fields of an item row (F1 … F40
// among them, the fee columns other rows write), and ranges of them.
const FormulaVocabulary& feeprogramvocabulary();
// The measure, other-item and price-difference tables of a unit: row
// references, and the variables their evaluation supplies — the unit's
// variables (xtbl of the unit and of the default set) and the totals the
// imports name (zjf, jzjf, sbf, jsbf, KCF, SJF, DTTS, STTS, ZTTS, TSTS, the
// price-difference and labour-day variables).
FormulaVocabulary feetablevocabulary(db::Database& db, std::optional<qint64> unit);
// The design-fee lines (sjf): row references and the fee bases sjf, sfjj.
const FormulaVocabulary& designfeevocabulary();

}  // namespace gj::exchange
