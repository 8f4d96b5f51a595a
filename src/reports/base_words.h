#pragma once
// The base of a fee line in words, as a report prints it under 计算基础 or
// 计算基数. A line carries its words in gs1 when whoever wrote it gave any
// (the demo fee data does); a line without them (a project made before
// the words were kept, a line the user added) is named from its formula:
// every code in it becomes the name the project holds for it, so no
// printed base shows the formula language.
//
//   zjf                → 分部分项合计           (the unit's variable names, xtbl)
//   jzjf+qsf+dlf       → 单价措施项目费+总价措施项目费+其他措施费
//   F1+F2              → the names of lines 1 and 2 of the same table
//   F1:F5              → 分部分项工程费至税金之和
//   zzj-sbf-jsbf+0     → 工程造价-设备费-设备费（措施）   (a name's "-" is no minus;
//                                                       a term +0 says nothing)
//   (rgf+jxf)*1.5      → (人工费+机械费)×1.5
//
// A code the project names nowhere stays as written; a row reference to a
// row the table lacks becomes 第n项. Labels "[…]", lookups "{…}" and quoted
// texts are copied as they stand.
#include <QHash>
#include <QString>

namespace gj::db {
class Database;
}
namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::reports {

class BaseWords {
public:
    // The names `unit` gives its codes: its variables (xtbl; the unit's own
    // rows before the project's, glid 0), the project information's fields
    // (gcxx), its fee files' totals (fylist.zj), its coded headings (tjb
    // 单项 and 分部 rows by deh) and, for a code none of them names, the
    // program's notes on its variables (变量说明.txt).
    // Unreadable tables give no names.
    BaseWords(db::Database& db, qint64 unit);

    // The lines the row references of the formulas name: the unit's rows
    // of `table` (one of the fee summaries hzb — summary `file` — the
    // project summary xmb, or a measure, other-item or price-difference
    // table), by their row number. Another table names no lines.
    void uselines(const QString& table, qint64 file = 0);

    // The formula in words; a text without codes comes back as it is.
    QString words(const QString& formula) const;
    // The line's own words when it has any, else its formula in words.
    QString base(const QString& ownwords, const QString& formula) const;

    // Whether a text holds a Latin letter (a code, or words that name one).
    static bool hascode(const QString& text);

private:
    db::Database& m_db;
    qint64 m_unit;
    QHash<QString, QString> m_names;  // lower-case code → name
    QHash<qint64, QString> m_lines;   // row number → line name
};

// The bases a report's rows print in words: every cell of the buffer
// columns 计算基础 and 计算基数 that holds a code, or whose row carries
// its line's own words in the column 基数说明 (a query column that is no
// report field), gets the line's words. Row references name the lines of
// the table the query reads from, for the current unit.
void basesinwords(project::ProjectSession& session, grid::GridData& buffer, const QString& query);

}  // namespace gj::reports
