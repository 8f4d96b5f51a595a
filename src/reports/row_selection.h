#pragma once
// The row selection of a report over the item table tjb (the designer's
// 分项设置, Frmfxset): which sheets, which row kinds, whether rows of a zero
// total are left out, and how the name column (the column named 名称) is
// composed. The selection is read from the report's query and written back
// into it by plain text rules; pure functions, no database, except the
// check of a typed name expression against the table's columns.
//
// The name expression may use only tjb columns, quoted literals, "||" and
// char(10) (a line break), so a typed text never becomes any other SQL.
#include <QString>
#include <QStringList>
#include <optional>

namespace gj::db {
class Database;
}

namespace gj::reports {

struct RowSelection {
    bool sheet1 = false;     // 输出分部分项 (bg=1)
    bool sheet10 = false;    // 输出措施项目 (bg=10)
    bool units = false;      // 输出单项工程 (lb='单项')
    bool divisions = false;  // 输出分部工程 (lb='分部')
    bool bills = false;      // 输出清单子目 (lb='清单')
    bool items = false;      // 输出定额子目 (lb='子目' and '主材')
    bool nonzero = false;    // 合价为0不输出 (hj<>0)
    bool name = false;       // 输出工程名称 (mc)
    bool features = false;   // 输出项目特征 (xmtz)
    bool content = false;    // 输出工作内容 (nr)
    QString nameexpression;  // the expression of the column 名称
    bool operator==(const RowSelection&) const = default;
};

// What a query says of its selection. A query without "where" says
// nothing. The name expression is the text of the column named 名称; the
// three name boxes are ticked by the columns it uses. The boxes of the
// rows are ticked by the conditions between "where" and "order": bg=1 (not
// bg=10), bg=10, lb='单项', lb='分部', lb='清单', lb='子目', hj<>0 or
// hj+zcf<>0 (blanks not counted).
RowSelection presetselection(const QString& query);

// The name expression of the three name boxes: mc, then the features and
// the work content, each after a line of its heading.
QString composename(bool name, bool features, bool content);

// Whether a name expression uses only the given columns (compared without
// case), quoted literals, "||" and char(10).
bool safenameexpression(const QString& expression, const QStringList& columns);

// The query with the selection written in: the name column's expression
// replaced (when the query has a column named 名称 and the expression is
// not empty), the condition made of the ticked sheets and kinds, the order
// clause kept. A query without "where", or a selection without any sheet
// ticked, is returned unchanged.
QString rewriteselection(const QString& query, const RowSelection& selection);

// A query fit to be kept as a report's query: exactly one read-only
// statement that reads the project's tables only (report parameters
// "[name]" stand for values).
bool keepablequery(db::Database& db, const QString& query);

}  // namespace gj::reports
