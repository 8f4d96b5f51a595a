/*
 * Decides whether a translated fee formula is well formed and names only what its destination
 * knows. A recursive-descent parser walks the text once without calculating anything; the
 * vocabulary passed in settles which names, row references and ranges it accepts. The remaining
 * functions build the vocabularies for the different destinations: two are fixed and built once,
 * while the one for fee tables is read from the database on each call.
 */
#include "exchange/foreign/formula_check.h"

#include "calc/expression_lexer.h"
#include "calc/tjb_fields.h"
#include "exchange/foreign/fee_row_order.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace gj::exchange {

namespace {

// One object checks one formula: m_pos only moves forward and m_error is not reset. The levels
// call each other as expression, term, factor, with brackets leading back to expression. Each
// level leaves m_pos on the first character it does not own.
class Checker {
public:
    Checker(const QString& text, const FormulaVocabulary& v) : m_t(text), m_v(v) {}

    QString run() {
        // Tested before parsing because each opening bracket makes the parser call itself, so the
        // nesting has to be bounded first.
        if (!calc::lex::withinLimits(m_t)) return QStringLiteral("公式过长或括号层次过深");
        expression();
        if (m_error.isEmpty()) {
            blanks();
            // The grammar stops at the first character it cannot use, so 1+2) parses as 1+2 and
            // the ")" left over is refused here.
            if (m_pos < m_t.size()) fail(QStringLiteral("多余的“%1”").arg(m_t.mid(m_pos)));
        }
        return m_error;
    }

private:
    // The first reason wins, so a failure that follows from an earlier one does not hide the
    // cause.
    void fail(const QString& why) {
        if (m_error.isEmpty()) m_error = why;
    }
    void blanks() {
        while (m_pos < m_t.size() && calc::lex::isBlank(m_t.at(m_pos))) ++m_pos;
    }
    // Moves m_pos past blanks, so callers may step over the returned character with a single
    // ++m_pos. At the end it gives a null QChar, which matches no operator.
    QChar peek() {
        blanks();
        return m_pos < m_t.size() ? m_t.at(m_pos) : QChar();
    }

    void expression() {
        term();
        // The loop also ends on an error; otherwise the parser would go on from the place where an
        // operand failed.
        while (m_error.isEmpty()) {
            const QChar c = peek();
            if (c != QLatin1Char('+') && c != QLatin1Char('-')) return;
            ++m_pos;
            term();
        }
    }
    void term() {
        factor();
        while (m_error.isEmpty()) {
            const QChar c = peek();
            if (c != QLatin1Char('*') && c != QLatin1Char('/')) return;
            ++m_pos;
            factor();
        }
    }
    void factor() {
        const QChar c = peek();
        if (c.isNull()) return fail(QStringLiteral("公式不完整"));
        // A sign is consumed and the operand read by the same function, so 2*-F3 passes, and a
        // sign with nothing after it fails as incomplete.
        if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
            ++m_pos;
            return factor();
        }
        if (c == QLatin1Char('(')) {
            ++m_pos;
            expression();
            if (!m_error.isEmpty()) return;
            if (peek() != QLatin1Char(')')) return fail(QStringLiteral("括号不成对"));
            ++m_pos;
            return;
        }
        if (calc::lex::isDigit(c) || c == QLatin1Char('.')) {
            int points = 0;
            const qsizetype end = calc::lex::scanNumber(m_t, m_pos, &points);
            // scanNumber only finds where the number ends; whether that text is a valid number is
            // decided by numberValue.
            if (!calc::lex::numberValue(QStringView(m_t).mid(m_pos, end - m_pos)))
                return fail(QStringLiteral("数字“%1”不对").arg(m_t.mid(m_pos, end - m_pos)));
            m_pos = end;
            return;
        }
        if (calc::lex::isLetter(c)) {
            const qsizetype end = calc::lex::scanName(m_t, m_pos);
            const QString name = m_t.mid(m_pos, end - m_pos);
            m_pos = end;
            // The colon is looked for before the name is judged, because the start of a range
            // follows other rules than a single name. Blanks before the colon are allowed, as in
            // F1 : F3.
            if (peek() == QLatin1Char(':')) return range(name);
            // Without row references F<n> is not special and has to be in the vocabulary like any
            // other name. With them F12 passes whether or not such a row exists, and F0 is
            // refused.
            if (m_v.rowreferences && rowreferencenumber(name)) {
                if (*rowreferencenumber(name) < 1) fail(QStringLiteral("行号“%1”不对").arg(name));
                return;
            }
            if (!m_v.names.contains(name.toLower())) fail(QStringLiteral("不认识的名称“%1”").arg(name));
            return;
        }
        fail(QStringLiteral("不认识的“%1”").arg(m_t.mid(m_pos)));
    }
    void range(const QString& first) {
        ++m_pos;  // ':'
        blanks();
        const auto a = rowreferencenumber(first);
        if (!m_v.ranges || !a) return fail(QStringLiteral("不能使用范围“%1:”").arg(first));
        if (m_pos >= m_t.size() || !calc::lex::isLetter(m_t.at(m_pos))) return fail(QStringLiteral("范围不完整"));
        const qsizetype end = calc::lex::scanName(m_t, m_pos);
        const QString second = m_t.mid(m_pos, end - m_pos);
        m_pos = end;
        const auto b = rowreferencenumber(second);
        if (!b || *a < 1 || *a > *b) return fail(QStringLiteral("范围“%1:%2”不对").arg(first, second));
        // Where F<n> means a field, both ends have to be known names; those between them are not
        // looked up. Where it means a row, the order and the lower bound tested above are enough.
        if (!m_v.rowreferences &&
            (!m_v.names.contains(first.toLower()) || !m_v.names.contains(second.toLower())))
            fail(QStringLiteral("范围“%1:%2”超出费用列").arg(first, second));
    }

    // Both are references, so the formula and the vocabulary have to outlive the checker.
    const QString& m_t;
    const FormulaVocabulary& m_v;
    qsizetype m_pos = 0;
    QString m_error;
};

}  // namespace

QString checkfeeformula(const QString& formula, const FormulaVocabulary& vocabulary) {
    if (formula.trimmed().isEmpty()) return {};
    return Checker(formula, vocabulary).run();
}

const FormulaVocabulary& feeprogramvocabulary() {
    // Built at the first call and shared from then on, so the returned reference stays valid.
    // Names are stored in lower case because the checker looks them up that way.
    static const FormulaVocabulary v = [] {
        FormulaVocabulary out;
        for (const QString& n : calc::TjbFields::get().set.names()) out.names.insert(n.toLower());
        out.ranges = true;
        return out;
    }();
    return v;
}

FormulaVocabulary feetablevocabulary(db::Database& db, std::optional<qint64> unit) {
    FormulaVocabulary v;
    v.rowreferences = true;
    v.ranges = true;
    for (const char* n : {"zjf",   "jzjf",  "sbf",   "jsbf",  "kcf",   "sjf",   "dtts", "stts", "ztts", "tsts",
                          "jrgjc", "jcljc", "jjxjc", "jzcjc", "srgjc", "scljc", "sjxjc", "szcjc", "agrs", "jgrs"})
        v.names.insert(QString::fromLatin1(n));
    // A database without xtbl still gets the fixed names above.
    if (db.hasTable(QStringLiteral("xtbl"))) {
        for (db::Recordset rs = db.query(QStringLiteral("SELECT DISTINCT bl FROM xtbl WHERE glid = 0 OR glid = ?"),
                                         {unit ? QVariant(*unit) : QVariant(0)});
             !rs.eof(); rs.moveNext())
            v.names.insert(rs.text(QStringLiteral("bl")).trimmed().toLower());
    }
    return v;
}

// Ranges stay off, so F1 passes here but F1:F3 is refused.
const FormulaVocabulary& designfeevocabulary() {
    static const FormulaVocabulary v = [] {
        FormulaVocabulary out;
        out.rowreferences = true;
        out.names = {QStringLiteral("sjf"), QStringLiteral("sfjj")};
        return out;
    }();
    return v;
}

}  // namespace gj::exchange
