/*
 * Turns a sheet's comma-separated select list into SQL checked column by column, and runs it
 * against tjb. compileselect splits the list, has columnsql translate each expression token by
 * token, then tries each result in a statement of its own under an authorizer. An expression that
 * fails either step becomes NULL with its reason noted, so the other columns keep their positions.
 * sheetquery and forsheetrows build the real SELECT from the compiled columns, the first returning
 * a recordset, the second handing each record to a callback.
 */
#include "sheet/sheet_select.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/db/authorizer.h"
#include "project/project_schema.h"

namespace gj::sheet {

namespace {

const QStringList& tjbonly() {
    static const QStringList t = {QStringLiteral("tjb")};
    return t;
}

// isLetter goes by Unicode, so Chinese field names count as identifiers too.
bool isidentstart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isident(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

}  // namespace

// Used twice: columnsql looks names up here, and the authorizer scopes get the same list. Entries
// must be lower case, because columnsql lowers a name before the look-up.
const QStringList& sheetfunctions() {
    static const QStringList f = {QStringLiteral("len"),  QStringLiteral("format"), QStringLiteral("round"),
                                  QStringLiteral("iif"),  QStringLiteral("nz"),     QStringLiteral("val"),
                                  QStringLiteral("mid"),  QStringLiteral("left"),   QStringLiteral("right"),
                                  QStringLiteral("instr"), QStringLiteral("cstr"),  QStringLiteral("cdbl"),
                                  QStringLiteral("isnull")};
    return f;
}

// Cuts only at commas outside quotes and parentheses: "a,iif(b,c,d)" gives two pieces. Empty
// pieces are kept, so "a,,b" gives three and b stays the third column; columnsql then refuses the
// empty one. A blank list gives none.
QStringList splitselectlist(const QString& list) {
    QStringList out;
    if (list.trimmed().isEmpty()) return out;
    int depth = 0;
    QChar quote;
    QString cur;
    for (const QChar c : list) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur.trimmed();
    return out;
}

// Scans once from left to right, with `operand` telling whether a value or an operator may come
// next. Only recognised tokens are copied to the result, and spaces outside text literals are
// dropped. `error` may be null and is written only on refusal.
std::optional<QString> columnsql(const QString& expression, QString* error, const QString& table) {
    auto refuse = [&](const QString& why) -> std::optional<QString> {
        if (error) *error = why;
        return std::nullopt;
    };
    const project::SchemaTable* schema = project::schematable(table);
    const QString e = expression;
    QString out;
    // One entry per open parenthesis: true when it opens a function call
    // (where commas separate arguments).
    QList<bool> parens;
    bool operand = false;  // the last token ends an operand
    int i = 0;
    const int n = int(e.size());
    while (i < n) {
        const QChar c = e.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && e.at(i + 1).isDigit())) {
            if (operand) return refuse(QStringLiteral("两个运算数之间缺少运算符"));
            int j = i;
            while (j < n && e.at(j).isDigit()) ++j;
            if (j < n && e.at(j) == QLatin1Char('.')) {
                ++j;
                while (j < n && e.at(j).isDigit()) ++j;
            }
            // Refuses "1e5" and "2x". "1.2.3" gets past this as 1.2, and is then refused at ".3"
            // for want of an operator.
            if (j < n && isident(e.at(j))) return refuse(QStringLiteral("数字写法不对"));
            out += e.mid(i, j - i);
            i = j;
            operand = true;
            continue;
        }
        if (isidentstart(c)) {
            if (operand) return refuse(QStringLiteral("两个运算数之间缺少运算符"));
            int j = i;
            while (j < n && isident(e.at(j))) ++j;
            const QString name = e.mid(i, j - i);
            int k = j;
            while (k < n && e.at(k).isSpace()) ++k;
            if (k < n && e.at(k) == QLatin1Char('(')) {
                const QString fn = name.toLower();
                if (!sheetfunctions().contains(fn)) return refuse(QStringLiteral("不能使用函数 %1").arg(name));
                // Quoted, so that a name that is also an SQL keyword, such as left or right, is
                // read as a function name.
                out += QLatin1Char('"') + fn + QStringLiteral("\"(");
                parens.append(true);
                i = k + 1;
                operand = false;
                continue;
            }
            // A name with no parenthesis after it must be a field of the table. For a table
            // without a schema entry every field is refused.
            const project::SchemaColumn* col = schema ? schema->column(name) : nullptr;
            if (!col) return refuse(QStringLiteral("%1 没有字段 %2").arg(table, name));
            out += QLatin1Char('"') + col->def.name + QLatin1Char('"');
            i = j;
            operand = true;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            if (operand) return refuse(QStringLiteral("两个运算数之间缺少运算符"));
            // A doubled quote is no escape here: 'a''b' ends at the second quote, and the text
            // after it is refused as a second operand.
            const int close = e.indexOf(QLatin1Char('\''), i + 1);
            if (close < 0) return refuse(QStringLiteral("引号不成对"));
            out += e.mid(i, close - i + 1);
            i = close + 1;
            operand = true;
            continue;
        }
        switch (c.unicode()) {
            case '+':
            case '-':
                // Also a sign; "--" would open an SQL comment.
                if (c == QLatin1Char('-') && out.endsWith(QLatin1Char('-'))) out += QLatin1Char(' ');
                out += c;
                operand = false;
                break;
            case '*':
            case '/':
                if (!operand) return refuse(QStringLiteral("运算符 %1 前缺少运算数").arg(c));
                out += c;
                operand = false;
                break;
            case '(':
                if (operand) return refuse(QStringLiteral("两个运算数之间缺少运算符"));
                parens.append(false);
                out += c;
                break;
            case ')':
                if (parens.isEmpty()) return refuse(QStringLiteral("括号不成对"));
                // An empty plain pair is refused. Inside a call a missing operand passes, as in
                // len(), and the trial statement in compilenow decides.
                if (!operand && !parens.last()) return refuse(QStringLiteral("括号内缺少运算数"));
                parens.removeLast();
                out += c;
                // A closed group counts as a value, so "(a)(b)" is refused at the second opening
                // parenthesis.
                operand = true;
                break;
            case ',':
                // The innermost open parenthesis must belong to a call: iif(a,b,c) passes, (a,b)
                // does not. One expression thus stays one column of the SELECT.
                if (parens.isEmpty() || !parens.last() || !operand)
                    return refuse(QStringLiteral("逗号只能分隔函数的参数"));
                out += c;
                operand = false;
                break;
            default:
                return refuse(QStringLiteral("不能使用字符 %1").arg(c));
        }
        // Reached by the one-character tokens alone; the longer ones set i themselves and
        // continue.
        ++i;
    }
    if (!parens.isEmpty()) return refuse(QStringLiteral("括号不成对"));
    if (out.isEmpty()) return refuse(QStringLiteral("表达式为空"));
    if (!operand) return refuse(QStringLiteral("表达式不完整"));
    return out;
}

namespace {

SheetSelect compilenow(db::Database& db, const QString& list, const QString& table);

// The last lists compiled, each with the connection and schema it was
// checked against: a row refresh compiles its sheet's list once, not once
// per row. Any change of the file's schema (its schema cookie), another
// connection or another file compiles again.
struct CompiledSelect {
    // Compared, never followed. The path is compared as well, since a later connection may get the
    // same address.
    const sqlite3* handle = nullptr;
    QString path, list, table;
    qint64 schemaversion = -1;
    SheetSelect select;
};

}  // namespace

// Returns a copy, so callers can keep it while the kept list changes.
SheetSelect compileselect(db::Database& db, const QString& list, const QString& table) {
    static std::mutex guard;
    static std::vector<CompiledSelect> kept;
    constexpr size_t kKept = 8;
    // Both schema counters go into one number: 12 and 3 give 12 * 65536 + 3 = 786435.
    qint64 version = -1;
    try {
        // The temporary schema too: a temporary table could stand for tjb.
        version = db.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong() * 65536 +
                  db.scalar(QStringLiteral("PRAGMA temp.schema_version")).toLongLong();
    } catch (const db::DbError&) {
        // Without a version a stale entry could not be told from a good one, so this result is not
        // kept.
        return compilenow(db, list, table);
    }
    const sqlite3* handle = db.handle();
    const QString path = db.path();
    // Held during the compile too, so a second thread asking for the same list waits and then
    // finds it kept.
    std::lock_guard lock(guard);
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->handle == handle && it->schemaversion == version && it->list == list && it->table == table &&
            it->path == path) {
            std::rotate(kept.begin(), it, it + 1);  // most recent first
            return kept.front().select;
        }
    SheetSelect s = compilenow(db, list, table);
    kept.insert(kept.begin(), {handle, path, list, table, version, s});
    // The back entry is the one unused for longest, as hits and new entries go to the front.
    if (kept.size() > kKept) kept.pop_back();
    return s;
}

namespace {

SheetSelect compilenow(db::Database& db, const QString& list, const QString& table) {
    SheetSelect s;
    s.expressions = splitselectlist(list);
    const project::SchemaTable* schema = project::schematable(table);
    const QStringList readable = {table};
    // LIMIT 0 has the statement checked without fetching a record.
    const QString from = QStringLiteral(" FROM ") + db.quotedTable(table) + QStringLiteral(" LIMIT 0");
    for (int k = 0; k < s.expressions.size(); ++k) {
        const QString& expr = s.expressions.at(k);
        QString why;
        std::optional<QString> sql = columnsql(expr, &why, table);
        if (sql) {
            try {
                // Set up before the query because SQLite consults the authorizer while preparing a
                // statement.
                db::AuthorizerScope scope(db, readable, sheetfunctions());
                db.query(QStringLiteral("SELECT ") + *sql + from);
            } catch (const db::DbError& e) {
                why = e.message();
                sql.reset();
            }
        }
        // Only a bare field name can match, so a Yes/No field inside an expression is shown as a
        // value, not a tick box.
        const project::SchemaColumn* col = schema ? schema->column(expr.trimmed()) : nullptr;
        s.yesno << (sql && col && col->def.kind == db::ColumnKind::YesNo);
        if (sql) {
            s.sql << *sql;
        } else {
            // The placeholder keeps sql, yesno and expressions in step, so index k means the same
            // column in each.
            s.sql << QStringLiteral("NULL");
            s.bad << k;
            s.errors << expr + QStringLiteral(": ") + why;
        }
    }
    return s;
}

}  // namespace

// `where` and `order` go into the statement as SQL text; values belong in `params`. With withlbid,
// lbid comes after the select's own columns, at index select.sql.size().
db::Recordset sheetquery(db::Database& db, const SheetSelect& select, bool withlbid, const QString& where,
                         const QVariantList& params, const QString& order) {
    QStringList cols = select.sql;
    if (withlbid) cols << QStringLiteral("lbid");
    QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM tjb WHERE ") + where;
    if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order;
    db::AuthorizerScope scope(db, tjbonly(), sheetfunctions());
    return db.query(sql, params);
}

// The `extra` columns follow the select's own, so the first has index select.sql.size(). A DbError
// reaches the caller, possibly after some records were already handed to `row`.
void forsheetrows(db::Database& db, const SheetSelect& select, const QStringList& extra, const QString& where,
                  const QVariantList& params, const QString& order, const std::function<void(const db::Query&)>& row) {
    // A row redrawn after each edit runs the same select again and again:
    // the text of the last one is kept and made again only when a part
    // of it changes.
    struct Text {
        QStringList columns, extra;
        QString where, order, sql;
    };
    // One per thread, so no lock is needed. Parameters are not compared, since they are bound: "id
    // = ?" for ids 5 and 9 shares one text.
    thread_local Text last;
    if (last.sql.isEmpty() || last.columns != select.sql || last.extra != extra || last.where != where ||
        last.order != order) {
        QStringList cols = select.sql;
        cols << extra;
        QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM tjb WHERE ") + where;
        if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order;
        last = {select.sql, extra, where, order, sql};
    }
    // A copy, so that a nested call made from `row` can replace `last` without touching the text
    // in use here.
    const QString sql = last.sql;
    // The scope stays while the rows are read: a statement prepared again
    // on the way is checked again.
    db::AuthorizerScope scope(db, tjbonly(), sheetfunctions());
    db::Query q(db, sql);
    q.bind(params);
    while (q.next()) row(q);
}

}  // namespace gj::sheet
