#pragma once
// The import grid of the spreadsheet import, as data: a loaded table, the
// 设置 row that says what each column holds, the guess of those kinds, the
// arrangement of the data rows into row kinds (column 0) and outline
// levels, and the row tools that correct them by hand.
//
// Layout every step relies on:
//  - row 0 is a fixed heading row (a table's field names, a worksheet's
//    column letters);
//  - row 1 is the 设置 row: "设置" in column 0, the kind of source column c
//    in cell (1, c), its cells yellow;
//  - rows 2 … are the data rows in source order; a worksheet's cell A1 is
//    in grid cell (1, 1) before the 设置 row is inserted, (2, 1) after;
//  - column 0 is fixed while columns are assigned and holds each row's
//    kind once the rows are arranged; columns 1 … are the source's.
#include <QString>
#include <QStringList>

#include "exchange/spreadsheet/import_sources.h"

namespace gj::grid {
class GridData;
}

namespace gj::exchange {

inline const QString kSettingsRow = QStringLiteral("设置");
// The kinds offered in the 设置 row.
inline const QString kColumnKinds = QStringLiteral("无|序号|编码|名称|单位|数量|单价|合价|项目特征|工作内容|备注");
// The kind of a title or caption row of the source: never imported.
inline const QString kHeaderRow = QStringLiteral("表头");
// The row kinds offered in column 0 after arranging (the last one empty).
inline const QString kRowKinds = QStringLiteral("工程|单项|分部|分项|子项|清单|内容|子目|费用|估价|主材|设备|表头|");
// The fixed columns of a worksheet whose cell A1 reads "V1.0".
inline const QStringList kVersion1Kinds = {QStringLiteral("编码"),   QStringLiteral("名称"),   QStringLiteral("单位"),
                                           QStringLiteral("单价"),   QStringLiteral("数量"),   QStringLiteral("主材单价"),
                                           QStringLiteral("损耗率"), QStringLiteral("单重"),   QStringLiteral("运输类型")};

// A worksheet into the grid: cell A1 at (1, 1), column letters in row 0,
// row heights 280 twips, column 0 fixed. A cell holding a formula whose
// result the workbook did not store shows the formula and carries a note
// that says so (pendingnote), with its row wherever the row goes.
void loadworksheetgrid(grid::GridData& g, const DataTable& sheet);
// The note of a cell showing `formula`, whose result the workbook did not
// store.
QString pendingnote(const QString& formula);
// Whether a cell of the grid still shows a formula whose result the
// workbook did not store (a value typed over it is a value).
bool pendingformula(const grid::GridData& g, int row, int col);
// A table into the grid: its field names in row 0, record k at row k + 1,
// column 0 fixed.
void loadtablegrid(grid::GridData& g, const DataTable& table);

// Inserts the 设置 row when cell (1, 0) does not read "设置" (Enter in the
// source box): column 0 500 twips wide, the row's cells yellow.
void restoresettingsrow(grid::GridData& g);

// Recreates the 设置 row empty and guesses the column kinds from rows 1 to
// 10: first a heading that reads a whole caption (captionkind, its
// topmost one in each column) gives its column that kind; where several
// columns name one kind, the most specific caption takes it (项目编码,
// 清单编码, 定额编号 before 编码, before 编号), else the leftmost. Then
// the columns without a whole caption take 编码, 名称, 单位 and 数量 from a
// word inside a heading (号 or 依据, 称, 位, 量), each kind to the first
// column that shows one of its words, left to right, top to bottom. Each
// kind goes to one column at most. The caller arranges next.
void guesscolumns(grid::GridData& g);

// The column kind a heading cell names by a whole caption (序号, 项目编码,
// 编码, 清单编码, 项目名称, 计量单位, 工程量, 综合单价, 合价, 项目特征 …),
// blanks ignored and a bracketed unit after it left off; empty when the
// cell is no caption.
QString captionkind(const QString& cell);
// Whether a row of the grid is a caption row: two or more of its cells read
// a whole caption.
bool iscaptionrow(const grid::GridData& g, int row);

// The rightmost column whose 设置 cell holds `kind`; -1 when none does.
int kindcolumn(const grid::GridData& g, const QString& kind);

// Whether the grid holds a worksheet of the V1.0 layout (cell (2, 1)).
bool isversion1(const grid::GridData& g);

enum class Arranged { Rows, Version1 };
// Column 0 gets the row-kind list; a V1.0 worksheet gets the V1.0 kinds in
// its 设置 row and Version1 comes back (the caller imports it at once);
// otherwise every data row gets its kind and outline level anew from its
// cells (without a 编码 column the first column's cells are the codes,
// unless it is the 序号 column). `codedbills`: rows with a short code
// become 清单 instead of 子目.
// Caption rows, and the title rows above the first of them when it stands
// among the first rows, become 表头 (kHeaderRow) at level 0 and carry no
// level to the rows after them.
Arranged arrangerows(grid::GridData& g, bool codedbills);

// The level a heading's serial number gives (1 to 6), or `previous` when
// none of the tests holds.
int seriallevel(const QString& serial, int previous);

// Row tools on the outline nodes made by arranging.
// 插入: an empty node at the current row's place, at that row's level.
void insertimportrow(grid::GridData& g);
// 删除: the data rows from the selection's end up to the current row, bottom
// first (nothing when the selection ends above it); the heading and the
// 设置 row stay. Returns how many rows went.
int deleteimportrows(grid::GridData& g);
// 上一级 / 下一级: the current row's node one level out (not below 0) / in.
void shiftimportlevel(grid::GridData& g, int delta);
// 上移 / 下移: the current row's node with the rows under it before its
// previous sibling / after its next sibling; false when it has none.
bool moveimportnode(grid::GridData& g, bool up);

}  // namespace gj::exchange
