/*
 * Reads row choices out of the where clause of a report query and builds a query back from such
 * choices. presetselection recognises the sheets, row kinds and name column; rewriteselection puts
 * a new name expression and new conditions in their place. Both find the name column through
 * aliasat and itemstart, so a change there affects reading and writing alike. The checks on an
 * expression and on a whole query only answer yes or no.
 */
#include "reports/row_selection.h"

#include <QRegularExpression>

#include "project/info_pages.h"
#include "reports/query_rewrite.h"

namespace gj::reports {

namespace {

const QString kAlias = QStringLiteral("名称");

bool wordchar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Position of "as 名称" (the alias of the name column) in the select list,
// -1 when none.
qsizetype aliasat(const QString& text) {
    // A match needs a blank after "as", the exact name, and no letter, digit or underscore behind
    // it: "mc as 名称1" is passed over and the search goes on two characters further.
    for (qsizetype at = findword(text, QStringLiteral("as")); at >= 0;
         at = findword(text, QStringLiteral("as"), at + 2)) {
        qsizetype p = at + 2;
        while (p < text.size() && text.at(p).isSpace()) ++p;
        if (p == at + 2 || text.mid(p, kAlias.size()) != kAlias) continue;
        const qsizetype end = p + kAlias.size();
        if (end < text.size() && wordchar(text.at(end))) continue;
        return at;
    }
    return -1;
}

// Where the select-list item that ends at `alias` begins: after the last
// comma outside quotes and brackets before it, else after "select".
qsizetype itemstart(const QString& text, qsizetype alias) {
    // In "select bh, iif(a,b) as 名称" the comma after bh moves the start to 10, while the one in
    // brackets is at depth 1 and does not count. A doubled quote inside a literal flips quoted
    // twice, which leaves it unchanged.
    const qsizetype select = findword(text, QStringLiteral("select"));
    qsizetype start = select >= 0 ? select + 6 : 0;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = start; i < alias; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'')) quoted = !quoted;
        else if (quoted) continue;
        else if (c == QLatin1Char('(')) ++depth;
        else if (c == QLatin1Char(')')) --depth;
        else if (c == QLatin1Char(',') && depth == 0) start = i + 1;
    }
    return start;
}

// The condition text without blanks outside quotes.
QString squeezed(const QString& text) {
    QString out;
    // For example lb = '单 项' becomes lb='单 项', so presetselection can look for fixed spellings.
    bool quoted = false;
    for (QChar c : text) {
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c.isSpace()) continue;
        out += c;
    }
    return out;
}

bool hasword(const QString& text, const QString& word) { return findword(text, word) >= 0; }

// The conditions of one sheet, joined with " or ".
QString sheetconditions(const QString& bg, const RowSelection& s) {
    // The nonzero condition is not applied to units and bills. Each part repeats the sheet, and
    // since "and" binds tighter than "or" no brackets are needed: units and bills of sheet 1 give
    // bg=1 and lb='单项' or bg=1 and lb='清单'.
    const QString nz = s.nonzero ? QStringLiteral(" and hj<>0") : QString();
    QStringList parts;
    if (s.units) parts << bg + QStringLiteral(" and lb='单项'");
    if (s.divisions) parts << bg + QStringLiteral(" and lb='分部'") + nz;
    if (s.bills) parts << bg + QStringLiteral(" and lb='清单'");
    if (s.items) parts << bg + QStringLiteral(" and lb='子目'") + nz + QStringLiteral(" or ") + bg +
                              QStringLiteral(" and lb='主材'") + nz;
    return parts.join(QStringLiteral(" or "));
}

}  // namespace

RowSelection presetselection(const QString& query) {
    RowSelection s;
    const qsizetype where = findword(query, QStringLiteral("where"));
    if (where < 0) return s;
    const QString head = query.left(where);
    if (const qsizetype alias = aliasat(head); alias >= 0) {
        s.nameexpression = head.mid(itemstart(head, alias), alias - itemstart(head, alias)).trimmed();
        s.name = hasword(s.nameexpression, QStringLiteral("mc"));
        s.features = hasword(s.nameexpression, QStringLiteral("xmtz"));
        s.content = hasword(s.nameexpression, QStringLiteral("nr"));
    }
    const qsizetype order = findword(query, QStringLiteral("order"), where);
    const QString c = squeezed(query.mid(where + 5, order < 0 ? -1 : order - where - 5)).toLower();
    // The lookahead keeps bg=10 from counting as sheet 1.
    static const QRegularExpression sheet1(QStringLiteral("bg=1(?![0-9])"));
    s.sheet1 = c.contains(sheet1);
    s.sheet10 = c.contains(QStringLiteral("bg=10"));
    s.units = c.contains(QStringLiteral("lb='单项'"));
    s.divisions = c.contains(QStringLiteral("lb='分部'"));
    s.bills = c.contains(QStringLiteral("lb='清单'"));
    s.items = c.contains(QStringLiteral("lb='子目'"));
    s.nonzero = c.contains(QStringLiteral("hj<>0")) || c.contains(QStringLiteral("hj+zcf<>0"));
    return s;
}

// The first column chosen stands without a heading; later ones follow theirs on new lines. Name
// and features give mc || char(10) || '【项目特征】' || char(10) || xmtz, features alone just xmtz. With
// nothing chosen the result is empty, and rewriteselection then keeps the present name column.
QString composename(bool name, bool features, bool content) {
    QString e;
    if (name) e = QStringLiteral("mc");
    const auto add = [&e](const QString& heading, const QString& column) {
        e = e.isEmpty() ? column
                        : e + QStringLiteral(" || char(10) || '") + heading + QStringLiteral("' || char(10) || ") + column;
    };
    if (features) add(QStringLiteral("【项目特征】"), QStringLiteral("xmtz"));
    if (content) add(QStringLiteral("【工作内容】"), QStringLiteral("nr"));
    return e;
}

bool safenameexpression(const QString& expression, const QStringList& columns) {
    // Terms joined by "||": a column, a quoted literal or char(10).
    static const QRegularExpression term(
        QStringLiteral("^\\s*(?:'(?:[^']|'')*'|char\\s*\\(\\s*10\\s*\\)|([A-Za-z_][A-Za-z0-9_]*))\\s*"),
        QRegularExpression::CaseInsensitiveOption);
    qsizetype at = 0;
    const QString text = expression;
    if (text.trimmed().isEmpty()) return false;
    // Terms and "||" must alternate up to the end. In "mc || nr" the first term takes 3
    // characters, the joint moves at to 5, and the second term ends at 8, the length. A trailing
    // "||" fails because no term follows it.
    for (;;) {
        const QRegularExpressionMatch m = term.match(text.mid(at));
        if (!m.hasMatch()) return false;
        if (!m.captured(1).isEmpty() && !columns.contains(m.captured(1), Qt::CaseInsensitive)) return false;
        at += m.capturedLength();
        if (at >= text.size()) return true;
        if (text.mid(at, 2) != QStringLiteral("||")) return false;
        at += 2;
    }
}

// The old conditions are replaced as a whole. With expression nr and the bills of sheet 1, "select
// bh, mc as 名称 from t where hj<>0 order by syid" becomes "select bh, nr as 名称 from t where bg=1
// and lb='清单' order by syid".
QString rewriteselection(const QString& query, const RowSelection& selection) {
    const qsizetype where = findword(query, QStringLiteral("where"));
    if (where < 0) return query;
    QString s = query.left(where);
    const qsizetype order = findword(query, QStringLiteral("order"), where);
    const QString o = order < 0 ? QString() : QStringLiteral(" ") + query.mid(order);
    const QString expression = selection.nameexpression.trimmed();
    if (!expression.isEmpty())
        if (const qsizetype alias = aliasat(s); alias >= 0)
            s = s.left(itemstart(s, alias)).trimmed() + QLatin1Char(' ') + expression + QLatin1Char(' ') + s.mid(alias);
    const QString a = selection.sheet1 ? sheetconditions(QStringLiteral("bg=1"), selection) : QString();
    const QString b = selection.sheet10 ? sheetconditions(QStringLiteral("bg=10"), selection) : QString();
    // With no sheet or no row kind chosen the query comes back untouched, so a new name expression
    // is dropped too.
    if (a.isEmpty() && b.isEmpty()) return query;
    QString q = s.trimmed() + QStringLiteral(" where ");
    if (!a.isEmpty()) q += a + (b.isEmpty() ? QString() : QStringLiteral(" or ") + b);
    else q += b;
    return q + o;
}

bool keepablequery(db::Database& db, const QString& query) {
    // Parameters outside quotes stand for values.
    QString sql;
    bool quoted = false;
    for (qsizetype i = 0; i < query.size(); ++i) {
        const QChar c = query.at(i);
        if (c == QLatin1Char('\'')) quoted = !quoted;
        // Outside quotes bg=[x] becomes bg=NULL; a bracket inside quotes stays text. One that is
        // never closed makes the query unfit.
        if (!quoted && c == QLatin1Char('[')) {
            const qsizetype close = query.indexOf(QLatin1Char(']'), i);
            if (close < 0) return false;
            sql += QStringLiteral("NULL");
            i = close;
            continue;
        }
        sql += c;
    }
    // LIMIT 0 tries the query without returning rows. The line break before the closing bracket
    // keeps a trailing -- comment from swallowing it.
    return project::runpagequery(db, QStringLiteral("SELECT * FROM (") + sql + QStringLiteral("\n) LIMIT 0")).has_value();
}

}  // namespace gj::reports
