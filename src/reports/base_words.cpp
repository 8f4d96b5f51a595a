/*
 * Turns fee formulas into readable words for report cells. A BaseWords object is loaded with code
 * names from the project database and then, through uselines, with the line names of one table;
 * words splits a formula into tokens, drops zero terms and replaces each name it can resolve.
 * basesinwords drives this for a whole grid: it finds the columns, picks the table and summary
 * number out of the query text and rewrites the cells in place. uselines has to run before words,
 * or row references come out only as 第n项.
 */
#include "reports/base_words.h"

#include <QRegularExpression>
#include <optional>
#include <vector>

#include "calc/expression_lexer.h"
#include "libraries/fee_dialogs.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "reports/sheets/sheet_buffer.h"

namespace gj::reports {

namespace lex = calc::lex;

namespace {

// A slice of the formula exactly as written. Text covers bracketed and quoted pieces, and also a
// single character that fits no other kind, so nothing but blanks is lost.
struct Token {
    enum class Kind { Name, Number, Op, Text } kind;
    QString text;
};

// The formula's pieces as the formula language reads them: names, numbers,
// the operators and the range colon; labels, lookups and quoted texts whole.
std::vector<Token> tokens(const QString& f) {
    std::vector<Token> out;
    const qsizetype n = f.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = f.at(i);
        qsizetype end = i + 1;
        Token::Kind kind = Token::Kind::Text;
        if (c == QLatin1Char('[') || c == QLatin1Char('{') || c == QLatin1Char('"')) {
            const QChar close = c == QLatin1Char('[')   ? QLatin1Char(']')
                                : c == QLatin1Char('{') ? QLatin1Char('}')
                                                        : c;
            const qsizetype e = f.indexOf(close, i + 1);
            // An unclosed bracket or quote takes the rest of the formula, so the scan still ends.
            end = e < 0 ? n : e + 1;
        } else if (lex::isLetter(c)) {
            end = lex::scanName(f, i);
            kind = Token::Kind::Name;
        } else if (lex::isDigit(c) || c == QLatin1Char('.')) {
            end = lex::scanNumber(f, i, nullptr);
            kind = Token::Kind::Number;
        } else if (lex::opAt(c) != lex::Op::None || c == QLatin1Char(':')) {
            kind = Token::Kind::Op;
        } else if (lex::isBlank(c)) {
            // Blanks produce no token, so the words built from the tokens have no spaces between
            // the pieces.
            ++i;
            continue;
        }
        out.push_back({kind, f.mid(i, end - i)});
        i = end;
    }
    return out;
}

// An index past the end gives false, so callers can look ahead without checking the size first. An
// operator token is one character long, which makes the substring test a test for any one of ops.
bool isop(const std::vector<Token>& t, size_t k, const char* ops) {
    return k < t.size() && t[k].kind == Token::Kind::Op && QByteArray(ops).contains(t[k].text.toLatin1());
}

// A term "+0" or "-0" standing between terms adds nothing: it goes.
void dropzeroterms(std::vector<Token>& t) {
    // Starting at 1 keeps a sign that opens the formula.
    for (size_t k = 1; k + 1 < t.size();) {
        const bool zero = t[k + 1].kind == Token::Kind::Number && lex::numberValue(t[k + 1].text) == 0.0;
        // The zero must end its term: in a+0*b the token after 0 is "*", and erasing "+0" would
        // leave a*b. In a+0-b the next token is "-", so a-b remains. k stays put after an erase,
        // so a+0+0 loses both terms.
        if (isop(t, k, "+-") && zero && (k + 2 == t.size() || isop(t, k + 2, "+-)")))
            t.erase(t.begin() + qsizetype(k), t.begin() + qsizetype(k) + 2);
        else
            ++k;
    }
}

// The row number a name stands for: F and the digits of a number written
// without leading zeros, as the row references are named.
std::optional<qint64> rownumber(const QString& name) {
    // At most nine digits follow the F, so the conversion below cannot overflow.
    if (name.size() < 2 || name.size() > 10 || name.front().toUpper() != QLatin1Char('F'))
        return std::nullopt;
    const QStringView digits = QStringView(name).mid(1);
    for (QChar c : digits)
        if (!lex::isDigit(c)) return std::nullopt;
    // F0 passes as row 0, while F01 is no row reference and is looked up as an ordinary code.
    if (digits.size() > 1 && digits.front() == QLatin1Char('0')) return std::nullopt;
    return digits.toLongLong();
}

// A name as a formula in words shows it: a "-" inside a name ("人工费-措施")
// is no minus, so its second part goes into brackets.
QString shown(const QString& name) {
    // Only the first "-" splits the name, and one at either end leaves it unchanged: 人工费-措施
    // becomes 人工费（措施）.
    const qsizetype dash = name.indexOf(QLatin1Char('-'));
    if (dash <= 0 || dash + 1 >= name.size()) return name;
    return name.left(dash) + QStringLiteral("（") + name.mid(dash + 1) + QStringLiteral("）");
}

}  // namespace

// The first source to name a code wins, so the order of the queries below, and of the rows within
// each, is the order of precedence.
BaseWords::BaseWords(db::Database& db, qint64 unit) : m_db(db), m_unit(unit) {
    const auto names = [this](const QString& sql, const QVariantList& params) {
        try {
            for (db::Recordset rs = m_db.query(sql, params); !rs.eof(); rs.moveNext()) {
                const QString code = rs.field(0).toString().trimmed().toLower();
                const QString name = rs.field(1).toString().trimmed();
                // A row with an empty name does not claim its code, so a later row or source can
                // still name it.
                if (!code.isEmpty() && !name.isEmpty() && !m_names.contains(code)) m_names.insert(code, name);
            }
        } catch (const db::DbError&) {
            // A project without the table names nothing from it.
        }
    };
    // The expression glid = 0 sorts as 0 for the unit's own rows and 1 for the shared ones, which
    // puts the unit's names first.
    names(QStringLiteral("SELECT bl, mc FROM xtbl WHERE glid = ? OR glid = 0 ORDER BY glid = 0, rowid"),
          {unit});
    names(QStringLiteral("SELECT zj, mc FROM fylist WHERE glid = ? ORDER BY id"), {unit});
    names(QStringLiteral("SELECT bl, mc FROM gcxx ORDER BY syid, id"), {});
    // The unit's coded headings, whose totals formulas read by their code
    // (the commissioning groups DTTS, STTS …).
    names(QStringLiteral("SELECT deh, mc FROM tjb WHERE glid = ? AND lb IN ('单项', '分部') ORDER BY bg, syid"), {unit});
    // Last, the program's notes on its variables (变量说明.txt: a code and
    // its name on an indented line).
    static const QRegularExpression note(QStringLiteral("^\\s+([A-Za-z_][A-Za-z0-9_]*)\\s+(\\S.*)$"));
    // Without notes the list is empty; lines that do not match the pattern give an empty code and
    // are passed over.
    for (const QString& l : libraries::variablenotes(files::ProgramFolder::home()).value_or(QStringList())) {
        const QRegularExpressionMatch m = note.match(l);
        const QString code = m.hasMatch() ? m.captured(1).toLower() : QString();
        if (!code.isEmpty() && !m_names.contains(code)) m_names.insert(code, m.captured(2).trimmed());
    }
}

// Replaces the lines of an earlier call, even when the new table is not one it knows.
void BaseWords::uselines(const QString& table, qint64 file) {
    m_lines.clear();
    const QString t = table.trimmed().toLower();
    // A table name cannot be bound as a parameter, so only names from this list are put into the
    // SQL text.
    static const QStringList kSix{QStringLiteral("csxmb"), QStringLiteral("qtcsf"), QStringLiteral("qtxmf"),
                                  QStringLiteral("qtgzf"), QStringLiteral("jzjc"),  QStringLiteral("azjc")};
    QString sql;
    QVariantList params{m_unit};
    if (t == QStringLiteral("hzb")) {
        sql = QStringLiteral("SELECT id, mc FROM hzb WHERE glid = ? AND syid = ?");
        params << file;
    } else if (t == QStringLiteral("xmb")) {
        sql = QStringLiteral("SELECT id, mc FROM xmb WHERE glid = ?");
    } else if (kSix.contains(t)) {
        sql = QStringLiteral("SELECT id, mc FROM %1 WHERE syid = ?").arg(t);
    } else {
        return;
    }
    try {
        for (db::Recordset rs = m_db.query(sql + QStringLiteral(" ORDER BY LayerID, rowid"), params);
             !rs.eof(); rs.moveNext()) {
            const qint64 id = rs.field(0).toLongLong();
            // If an id occurs twice, the row that comes first by LayerID and rowid gives the name.
            if (!m_lines.contains(id)) m_lines.insert(id, rs.field(1).toString().trimmed());
        }
    } catch (const db::DbError&) {
        // An unreadable table names no lines: its references read 第n项.
    }
}

QString BaseWords::words(const QString& formula) const {
    // Text without letters skips the rewriting altogether, so 100*1.5 keeps its "*" and its
    // spacing.
    if (!hascode(formula)) return formula;
    std::vector<Token> t = tokens(formula);
    dropzeroterms(t);
    const auto line = [this](qint64 n) {
        // A missing row and a row with an empty name look the same here, and both read 第n项.
        const QString name = m_lines.value(n);
        return name.isEmpty() ? QStringLiteral("第%1项").arg(n) : shown(name);
    };
    QString out;
    for (size_t k = 0; k < t.size(); ++k) {
        const Token& tok = t[k];
        switch (tok.kind) {
            case Token::Kind::Name: {
                const auto a = rownumber(tok.text);
                // A range takes three tokens: a name, ":" and a name, with row numbers on both
                // sides.
                const auto b = isop(t, k + 1, ":") && k + 2 < t.size() && t[k + 2].kind == Token::Kind::Name
                                   ? rownumber(t[k + 2].text)
                                   : std::nullopt;
                if (a && b) {
                    out += *a == *b ? line(*a) : QStringLiteral("%1至%2之和").arg(line(*a), line(*b));
                    // Steps over ":" and the second name; the loop's own increment then moves past
                    // the range.
                    k += 2;
                } else if (a) {
                    out += line(*a);
                } else {
                    // Reached only by names that are not row references, so a code such as F2
                    // never gets a name from m_names. Keys are stored in lower case, hence the
                    // conversion.
                    const QString name = m_names.value(tok.text.toLower());
                    out += name.isEmpty() ? tok.text : shown(name);
                }
                break;
            }
            case Token::Kind::Op:
                out += tok.text == QStringLiteral("*")   ? QStringLiteral("×")
                       : tok.text == QStringLiteral("/") ? QStringLiteral("÷")
                                                         : tok.text;
                break;
            default:
                out += tok.text;
        }
    }
    return out;
}

QString BaseWords::base(const QString& ownwords, const QString& formula) const {
    const QString own = ownwords.trimmed();
    // The line's own words pass through words too, so codes inside them are also replaced.
    return words(own.isEmpty() ? formula.trimmed() : own);
}

void basesinwords(project::ProjectSession& session, grid::GridData& buffer, const QString& query) {
    namespace sb = sheetbuffer;
    const int columns[] = {sb::column(buffer, QStringLiteral("计算基础")),
                           sb::column(buffer, QStringLiteral("计算基数"))};
    const int own = sb::column(buffer, QStringLiteral("基数说明"));
    // Column 0 means the buffer lacks that column; with neither column there is nothing to
    // rewrite.
    if ((columns[0] == 0 && columns[1] == 0) || !session.projectdb || !session.projectdb->isOpen()) return;
    BaseWords names(*session.projectdb, session.curunit.value_or(0));
    // The row references name lines of the table the query reads (of the
    // fee summary it names, for hzb).
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression file(QStringLiteral("\\bsyid\\s*=\\s*(\\d+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch table = from.match(query);
    const QRegularExpressionMatch summary = file.match(query);
    // A query without a matching FROM gives an empty table name and so no lines; without a literal
    // syid number the summary is 0.
    names.uselines(table.hasMatch() ? table.captured(1) : QString(),
                   summary.hasMatch() ? summary.captured(1).toLongLong() : 0);
    for (int r = 1; r < buffer.rowCount(); ++r)
        for (int c : columns) {
            if (c == 0) continue;
            const QString words = sb::text(buffer, r, own);
            // A cell stays untouched when its row has no words of its own and it holds no code.
            // With own words, even an empty cell is filled.
            if (words.trimmed().isEmpty() && !BaseWords::hascode(sb::text(buffer, r, c))) continue;
            sb::settext(buffer, r, c, names.base(words, sb::text(buffer, r, c)));
        }
}

bool BaseWords::hascode(const QString& text) {
    for (QChar c : text)
        if (lex::isLetter(c)) return true;
    return false;
}

}  // namespace gj::reports
