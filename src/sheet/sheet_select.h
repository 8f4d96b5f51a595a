#pragma once
// The select lists of the item sheets. A sheet's columns are expressions
// over tjb taken from the project's layout table bg, which travels with
// project files between parties; they are never pasted into SQL as they
// are. Each expression must be made of tjb columns, numbers, + - * / ( ),
// commas inside function calls, short quoted texts and the registered Jet
// functions; it is then checked alone against the database, and every sheet
// select runs under an authorizer that lets it read tjb and nothing else.
// An expression that fails either check becomes an empty column (NULL) and
// is reported by name; the other columns still load.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

#include "platform/db/query.h"
#include "platform/db/recordset.h"

namespace gj::sheet {

// The SQL functions a column expression may call (the registered Jet
// functions of the database layer).
const QStringList& sheetfunctions();

// Splits a select list at the commas outside parentheses and quotes; the
// pieces are trimmed. An empty list gives no pieces.
QStringList splitselectlist(const QString& list);

// The SQL text of one column expression (names quoted, functions named as
// the database layer registers them), or nullopt with the reason in *error
// when the text leaves the grammar. Names are the columns of `table` (a
// table of the project schema; the project summary's layout uses xmb).
std::optional<QString> columnsql(const QString& expression, QString* error = nullptr,
                                 const QString& table = QStringLiteral("tjb"));

// The checked columns of one select list.
struct SheetSelect {
    QStringList expressions;  // as the list holds them
    QStringList sql;          // per column: the checked SQL, "NULL" for a bad one
    QList<bool> yesno;        // per column: a plain Yes/No column of tjb (a tick box)
    QList<int> bad;           // 0-based columns that failed
    QStringList errors;       // one text per bad column: "expression: reason"

    int size() const { return int(expressions.size()); }
    bool isEmpty() const { return expressions.isEmpty(); }
    bool isBad(int k) const { return bad.contains(k); }
};

// Checks every expression of the list: the grammar, then a trial select of
// the expression alone under an authorizer that lets it read `table` only.
SheetSelect compileselect(db::Database& db, const QString& list, const QString& table = QStringLiteral("tjb"));

// Runs "SELECT <columns>[, lbid] FROM tjb WHERE <where> [ORDER BY <order>]"
// under the authorizer that allows reads of tjb only. where and order are
// the program's own text; values are bound. Throws db::DbError when the
// select cannot run.
db::Recordset sheetquery(db::Database& db, const SheetSelect& select, bool withlbid, const QString& where,
                         const QVariantList& params, const QString& order = {});
// The same select run in place, for whole sheets: `row` is called with the
// query on each record in turn, whose columns are the select's, then
// `extra` (tjb columns written by the program). Throws db::DbError when
// the select cannot run.
void forsheetrows(db::Database& db, const SheetSelect& select, const QStringList& extra, const QString& where,
                  const QVariantList& params, const QString& order, const std::function<void(const db::Query&)>& row);

}  // namespace gj::sheet
