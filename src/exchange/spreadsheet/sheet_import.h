#pragma once
// Writing the arranged rows of the import grid (import_grid.h) into the
// current item sheet of a project session: headings, bills, work contents,
// quota items, fee and estimate rows, main materials and equipment. Every
// row is made by the sheet's own row engine (insertrow, fillrowfromcode),
// so it is filled from the libraries and priced as if typed, and then
// completed from the grid's cells.
//
// Promises:
//  - the whole import is one transaction (the row engine's own steps run
//    inside it): a database failure takes everything back, lays the sheet
//    out again as it was and is told;
//  - cell values are bound, and checked against the field they go to: a
//    text that is no number for a number field, or longer than a text
//    field, is left out and its row listed in the result, and the import
//    goes on;
//  - the main-material flag of the row engine and the library's version
//    flag are put back on every path out;
//  - the grid is checked before it is changed: a sheet without its top row
//    refuses the import with the grid as it was, and so does a No to the
//    question before the sheet's rows are replaced;
//  - the sheet's rows before an import are kept, and one 撤消 brings them
//    back with the unit's figures as they gave them (also after an import
//    into an empty sheet or beside the rows kept).
#include <QString>
#include <QStringList>
#include <functional>

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::exchange {

inline const QString kNeedColumns = QStringLiteral("请先指定相关数据列！");
inline const QString kNoTopRow = QStringLiteral("没有找到合计行,不能导入数据！");
inline const QString kImported = QStringLiteral("你已成功导入数据！");
inline const QString kNothingImported = QStringLiteral("没有导入任何数据行：所选范围内没有可导入的行。");
inline const QString kImportFailed = QStringLiteral("导入数据未能完成，本表已恢复原样。");
inline const QString kImportCancelled = QStringLiteral("已取消导入，本表未作任何改动。");
inline const QString kAutoImportQuestion = QStringLiteral("是否自动导入EXCEL文件!");
// What an import that replaces the rows of a sheet tells before it runs,
// and the question of the OK button that ends with it.
inline QString replacenote(const QString& sheet, int rows) {
    return QStringLiteral("导入的数据将替换[%1]现有的%2行！\n导入后可按[撤消]恢复这些行。").arg(sheet).arg(rows);
}
inline QString replacequestion(const QString& sheet, int rows) {
    return replacenote(sheet, rows) + QStringLiteral("是否继续导入？");
}
// Heads the list of values left out.
inline const QString kValuesLeftOut = QStringLiteral("以下数据与字段不符，未导入：");

// Told how far an import has come (rows of the grid done, out of all), as
// it goes and once more before it is committed; answers true to stop it.
using ImportProgressWatch = std::function<bool(int done, int total)>;

struct SheetImportOptions {
    bool dividebyunit = false;  // 子目工程量除单位量
    bool selectedonly = false;  // 只导入选中行
    ImportProgressWatch watch;  // none: the import runs to its end
};

enum class SheetImportEnd {
    NoColumns,  // neither a 编码 nor a 名称 column: nothing changed
    NoTopRow,   // the sheet's row 2 is not the unit's top row: nothing changed
    Declined,   // the user kept the sheet's rows: nothing changed
    Imported,   // written (possibly no row: then `written` is 0 and it was said)
    Failed,     // a database failure: rolled back and told
    Cancelled,  // stopped by the watch: rolled back, the sheet as it was, and told
};

struct SheetImportResult {
    SheetImportEnd end = SheetImportEnd::NoColumns;
    int written = 0;       // sheet rows the import made
    QStringList leftout;   // "第n行 caption: value" for each value left out
};

// The import of the OK button: the grid's rows (all, or the current row to
// the selection's end) into sheet session.cursheet of session.curunit;
// rows of the kind 表头 are passed over. A sheet without any row gets its
// top row first, as 插入子项 makes it. Importing all rows replaces the
// sheet's rows under its top row: when it has any, the user is asked first
// (replacequestion, naming the sheet and the rows that go). Every import
// that writes a row is one step that 撤消 on that sheet takes back
// (undo_edit.h), the unit's figures with it. A
// value left out is told by the caption of its source column, the row of
// the source (worksheet row or record) and the value. Tells its outcome
// through ui::tell. Its cost grows with the rows: the row engine's short
// roll-up after each row is left to the one roll-up of the sheet at the end,
// and a window shows the sheet and the import grid again once, when the
// rows are in (sheet/row_batch.h); options.watch, told each row done, can
// stop it with everything rolled back.
SheetImportResult importrows(project::ProjectSession& session, grid::GridData& grid, const SheetImportOptions& options);

enum class AutoImportEnd { Declined, Imported, Failed };
struct AutoImportResult {
    AutoImportEnd end = AutoImportEnd::Declined;
    int written = 0;
    QStringList leftout;
};

// A worksheet of the V1.0 layout (data from grid row 4, columns fixed):
// asks first (kAutoImportQuestion, followed by replacenote when the sheet
// has rows under its top row), then replaces the current sheet's rows
// under its top row (a sheet without any row gets its top row first), as
// one step that 撤消 takes back, and brings the unit up to date (loadjs).
// Like the OK import it switches option 36 on (quotas without a bill) and
// fills each quota as the library has it, without a dialog.
AutoImportResult autoimportsheet(project::ProjectSession& session, const grid::GridData& grid);

}  // namespace gj::exchange
