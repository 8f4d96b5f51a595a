#include "calc/fee_formula.h"

#include "calc/condition_evaluator.h"
#include "calc/expression_parser.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"

#include <cmath>
#include <optional>

namespace gj::calc {
namespace {

// Ends an evaluation with the empty value.
struct EvalFailure {};

// Row numbers of a range: whole numbers up to this, more rows than any fee
// table holds. A bound that is no such number makes the formula invalid.
constexpr double kMaxRangeRow = 9999;

bool rowbound(const QString& text, qint64* row) {
    double v = 0.0;
    if (!num::isNumeric(text, &v) || v < 0 || v > kMaxRangeRow || v != std::floor(v)) return false;
    *row = qint64(v);
    return true;
}

// F<a>:F<b> opening the formula stands for F<a>+F<a+1>+...+F<b>, followed by
// a tail that begins with "+" or "-"; a range that cannot be read leaves the
// tail alone. The rows are summed here, each a named value of the parser (a
// row without one counts 0), so a range of any allowed length reads in
// time proportional to its rows.
QString expandRange(const QString& formula, const ExpressionParser& parser) {
    const qsizetype p = formula.indexOf(QLatin1Char(':'));
    if (p < 0) return formula;
    // The letters before both bounds are not looked at.
    const QString start = p >= 1 ? formula.mid(1, p - 1) : QString();
    QString end = formula.mid(p + 2);
    QString tail;
    if (!num::isNumeric(end)) {
        qsizetype sign = end.indexOf(QLatin1Char('+'));
        if (sign < 0) sign = end.indexOf(QLatin1Char('-'));
        if (sign >= 0) {
            tail = end.mid(sign);
            end = end.left(sign);
        }
    }
    if (!num::isNumeric(start) || !num::isNumeric(end)) return tail;
    qint64 a = 0, b = 0;
    if (!rowbound(start, &a) || !rowbound(end, &b) || b < a) throw EvalFailure{};
    double sum = 0.0;
    for (qint64 row = a; row <= b; ++row)
        sum += parser.constant(QLatin1Char('F') + QString::number(row)).value_or(0.0);
    if (!std::isfinite(sum)) throw EvalFailure{};
    return num::plainText(sum) + tail;
}

}  // namespace

FeeFormulaEvaluator::FeeFormulaEvaluator(ExpressionParser& parser) : m_parser(parser) {}

const QStringList& FeeFormulaEvaluator::lookupTables() {
    // fee summary, project summary, the six measure and other-item tables,
    // unit variables and provisional sums
    static const QStringList tables{
        QStringLiteral("hzb"),   QStringLiteral("xmb"),   QStringLiteral("csxmb"),
        QStringLiteral("qtcsf"), QStringLiteral("qtxmf"), QStringLiteral("qtgzf"),
        QStringLiteral("jzjc"),  QStringLiteral("azjc"),  QStringLiteral("xtbl"),
        QStringLiteral("zlje")};
    return tables;
}

namespace {

// The amount of the row named `name` in `table` for the current unit (and,
// in the fee summary, for the summary file in use). No value on a miss: a
// table outside the fixed list, a table or column the database lacks, no
// unit, no such row. Formula text is only ever a bound value here.
std::optional<QString> lookupAmount(const QString& tableText, const QString& name,
                                    const FormulaContext& ctx) {
    if (!ctx.db || !ctx.db->isOpen() || !ctx.unit.isValid() || ctx.unit.isNull()) return std::nullopt;
    QString table;
    for (const QString& t : FeeFormulaEvaluator::lookupTables())
        if (t.compare(tableText.trimmed(), Qt::CaseInsensitive) == 0) table = t;
    if (table.isEmpty()) return std::nullopt;

    // The unit column: the measure and other-item tables keep the unit in
    // syid, the others in glid; the fee summary's syid is its file.
    const bool unitInSyid = table != QLatin1String("hzb") && table != QLatin1String("xmb") &&
                            table != QLatin1String("xtbl") && table != QLatin1String("zlje");
    QStringList needed{QStringLiteral("mc"), QStringLiteral("je")};
    QString where = QStringLiteral("mc = ?");
    QVariantList params{name};
    if (unitInSyid) {
        needed << QStringLiteral("syid");
        where += QStringLiteral(" AND syid = ?");
        params << ctx.unit;
    } else {
        needed << QStringLiteral("glid");
        where += QStringLiteral(" AND glid = ?");
        params << ctx.unit;
        if (table == QLatin1String("hzb")) {
            needed << QStringLiteral("syid");
            where += QStringLiteral(" AND syid = ?");
            params << (ctx.feeSummaryFile.isValid() && !ctx.feeSummaryFile.isNull() ? ctx.feeSummaryFile
                                                                                    : QVariant(0));
        }
    }
    if (!ctx.db->hasTable(table)) return std::nullopt;
    for (const QString& column : needed)
        if (!ctx.db->hasColumn(table, column)) return std::nullopt;

    // First row in the table's own order, as the rows were stored.
    const QVariant je = [&] {
        db::Recordset rs = ctx.db->query(QStringLiteral("SELECT je FROM ") + db::quoteIdentifier(table) +
                                             QStringLiteral(" WHERE ") + where +
                                             QStringLiteral(" ORDER BY rowid LIMIT 1"),
                                         params);
        if (rs.eof()) return QVariant();
        const QVariant v = rs.field(0);
        return v.isNull() ? QVariant(0.0) : v;  // a row without an amount reads 0
    }();
    if (!je.isValid()) return std::nullopt;
    double amount = 0.0;
    if (!num::isNumeric(je.toString(), &amount)) amount = je.toDouble();
    return num::plainText(amount);
}

}  // namespace

QString FeeFormulaEvaluator::jsbl(const QString& formula, const FormulaContext& ctx) {
    try {
        // 1. A range of row references opening the formula.
        QString work = expandRange(formula, m_parser);

        // 2. One conditional "if(" condition "," value "," value ")".
        if (work.contains(QLatin1String("if("))) {
            if (work.size() < 4) throw EvalFailure{};
            const QString inner = work.mid(3, work.size() - 4);
            const qsizetype c = inner.indexOf(QLatin1Char(','));
            if (c < 0) {
                work = inner;
            } else {
                const QString condition = inner.left(c);
                const QString rest = inner.mid(c + 1);
                QString first = condition;
                std::optional<QString> second;
                const qsizetype a = condition.indexOf(QLatin1String("and"));
                if (a >= 0) {
                    first = condition.left(a);
                    second = condition.mid(a + 4);  // the blank after the word is dropped
                }
                const bool holds =
                    !first.isEmpty() && evaltransportrule(first, m_parser, ctx.transport) == 1 &&
                    (!second || evaltransportrule(*second, m_parser, ctx.transport) == 1);
                // Without its second value the conditional is malformed,
                // whichever way the condition goes.
                const qsizetype d = rest.indexOf(QLatin1Char(','));
                if (d < 0) throw EvalFailure{};
                work = holds ? rest.left(d) : rest.mid(d + 1);
            }
        }

        // 3. Labels.
        if (work.contains(QLatin1Char('['))) work = fmtgs(work);

        // 4. One braced lookup {table.name}; a miss keeps the braces, which
        // the parser then reads as a stray character.
        if (work.contains(QLatin1Char('{'))) {
            const qsizetype q = work.indexOf(QLatin1Char('{'));
            const qsizetype r = work.indexOf(QLatin1Char('}'));
            if (r < q) throw EvalFailure{};
            const QString inner = work.mid(q + 1, r - q - 1);
            const qsizetype dot = inner.indexOf(QLatin1Char('.'));
            if (dot >= 0) {
                const auto amount = lookupAmount(inner.left(dot), inner.mid(dot + 1), ctx);
                if (amount) work = work.left(q) + *amount + work.mid(r + 1);
            }
        }

        // 5. Arithmetic.
        const double value = m_parser.ParseExpression(work);

        // 6. Rounding by the grid the user works in.
        QString result;
        const int grid = ctx.curgrid;
        if (grid <= 1 || grid == 9 || grid == 10)
            result = num::plainText(num::roundHalfEven(value, 5));
        else if (grid == 12)
            result = num::format(value, QStringLiteral("0.000"));
        else
            result = num::format(value, ctx.totalfmt);

        // 7. Never a bare leading point.
        if (result.startsWith(QLatin1Char('.'))) result.prepend(QLatin1Char('0'));
        return result;
    } catch (const EvalFailure&) {
        return QString();
    } catch (const db::DbError&) {
        return QString();
    }
}

double FeeFormulaEvaluator::jsblValue(const QString& formula, const FormulaContext& ctx) {
    double v = 0.0;
    return num::isNumeric(jsbl(formula, ctx), &v) ? v : 0.0;
}

double FeeFormulaEvaluator::jsblz(const QString& expression) { return m_parser.ParseExpression(expression); }

bool FeeFormulaEvaluator::acceptsValue(const QVariant& value, double* number) {
    double v = 0.0;
    bool ok = false;
    if (!value.isValid() || value.isNull()) {
        ok = false;  // a database NULL reads back as an invalid or null variant
    } else {
        switch (value.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            v = value.toDouble();
            ok = std::isfinite(v);
            break;
        case QMetaType::Bool:  // the run time's True is -1
            v = value.toBool() ? -1.0 : 0.0;
            ok = true;
            break;
        case QMetaType::QString:
            ok = num::isNumeric(value.toString(), &v);
            break;
        default:
            ok = false;
        }
    }
    if (ok && number) *number = v;
    return ok;
}

void FeeFormulaEvaluator::jrbl(const QString& name, const QVariant& value) {
    double v = 0.0;
    if (name.trimmed().isEmpty() || !acceptsValue(value, &v)) return;
    m_parser.AddConstant(name, v);
}

void FeeFormulaEvaluator::jrbl(const QString& name, double value) { jrbl(name, QVariant(value)); }

void FeeFormulaEvaluator::rebl(const QString& name, const QVariant& value) {
    double v = 0.0;
    if (name.trimmed().isEmpty() || !acceptsValue(value, &v)) return;
    m_parser.RemoveConstant(name);
    m_parser.AddConstant(name, v);
}

void FeeFormulaEvaluator::rebl(const QString& name, double value) { rebl(name, QVariant(value)); }

void FeeFormulaEvaluator::scbl(const QString& name) { m_parser.RemoveConstant(name); }

void FeeFormulaEvaluator::clsbl() { m_parser.clsConstant(); }

QString FeeFormulaEvaluator::fmtgs(const QString& text) {
    QString out = text;
    // Bounded by the text's length: every pass removes at least two characters.
    for (qsizetype passes = out.size(); passes > 0; --passes) {
        const qsizetype open = out.indexOf(QLatin1Char('['));
        if (open < 0) break;
        const qsizetype close = out.indexOf(QLatin1Char(']'), open);
        if (close < 0) break;
        out.remove(open, close - open + 1);
    }
    return out;
}

}  // namespace gj::calc
