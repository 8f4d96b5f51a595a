#pragma once
// Copy, cut and paste of item-sheet rows. One copy buffer serves the whole
// program: a copy or cut remembers the source window (its project itself,
// not the slot number, so that a window opened later in the same slot is
// never read by mistake), the source grid, the range and the ids of its
// rows; pasterows rebuilds those rows at the cursor of the current window's
// sheet with new ids, parents, levels, bill codes and detail records, and
// after a cut removes the source rows.
//
// Promises:
// - the paste is one transaction on the destination project; a failure
//   rolls it back, loads the destination sheet again and is told;
// - a cut writes the pasted rows (committed) before the source rows are
//   deleted (a second transaction on the source project); a failure there
//   leaves the source rows in place and is told;
// - the rows are read from the source by id and by column name, so a
//   source file of another schema version gives every field to the field
//   of the same name;
// - the buffer empties itself when its source window closes.
#include <QList>
#include <QString>

#include "platform/db/table_source.h"

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

inline const QString kNoPasteInNote = QStringLiteral("对不起!不能注解中粘贴子目");
inline const QString kNoPasteHere = QStringLiteral("对不起!不能在当前目录中粘贴子目");
inline const QString kPasteSameKind = QStringLiteral("请选择相同的类别,才可以导入数据!");
inline const QString kPasteRightKind = QStringLiteral("请选择正确的类别,才可以导入数据!");
// 粘贴 without rows to paste, at no row, or after the copied rows went.
inline const QString kNothingToPaste = QStringLiteral("没有复制或剪切的行，请先选择行再复制或剪切!");
inline const QString kPasteWhere = QStringLiteral("请先在表中选择要粘贴到的行,再粘贴!");
inline const QString kCopiedRowsGone = QStringLiteral("复制的行已不存在(已被删除或所在工程已关闭),不能粘贴!");
// A cut pasted under one of its own rows would be deleted with them.
inline const QString kNoPasteIntoCut =
    QStringLiteral("不能粘贴到正在剪切的行中，请选择剪切范围以外的位置再粘贴!");

// More copied rows than this are not priced and rolled up one by one: the
// sheet is rolled up once at the end.
constexpr int kRowByRowLimit = 20;

// The copy buffer (copybuffer and copyrowids).
struct CopyBuffer {
    // The window the rows came from, or, for an import (slot "4"), the side
    // database the import holds open while it pastes.
    project::ProjectSession* sourcewindow = nullptr;
    db::Database* sourcedb = nullptr;
    int sourceslot = -1;  // 0 to 3, 4 the side slot
    int sourcegrid = 0;
    int first = 0;
    int last = 0;
    QString kind;        // "0" after a cut, "1" after a copy, empty: nothing copied
    QList<qint64> ids;   // copyrowids; 0 stands for an entry without id

    bool empty() const { return kind.isEmpty(); }
    db::Database* source() const;
};

// The program's one buffer.
CopyBuffer& copybuffer();
void clearcopybuffer();
// The window is closing: a buffer copied from it is emptied.
void forgetcopysource(const project::ProjectSession& session);

// Fills the buffer from the rows first to last (either order) of grid
// `grid` of `session`'s window, with the ids of their last column: a cut
// when `cut`, else a copy. The commands of the main window choose the range.
void copyrows(project::ProjectSession& session, int grid, int first, int last, bool cut);

// Fills the buffer for the import of items from another project file: the
// side slot's database, the current grid, rows 2 to `lastrow` and the ids
// of the rows chosen, as a copy. The import then calls pasterows while it
// holds the side file open.
void copyfromside(db::Database& side, int grid, int lastrow, const QList<qint64>& ids);

struct RowsPasted {
    int rows = 0;          // rows written
    bool ok = true;        // false when refused or failed (told), or stopped
    bool stopped = false;  // the watch stopped it: nothing written, nothing told
};

// pasterows: the buffer's rows into the current grid (curgrid, or cursheet
// when curgrid is no item sheet) of `session` at its cursor row. An empty
// buffer (or one from another grid than 1, 10 or 19), a cursor on no row
// and copied rows that are gone are told (kNothingToPaste, kPasteWhere,
// kCopiedRowsGone) and paste nothing.
// A cut whose rows would go under one of the cut rows (or below one of
// them) is refused with kNoPasteIntoCut before anything changes: the cut
// would delete its own copies. `watch`, when given, is told the rows
// pasted out of all; answering true stops the paste: rolled back, the sheet
// loaded again, and `stopped` set for the caller to tell.
RowsPasted pasterows(project::ProjectSession& session, const db::ReadWatch& watch = {});

}  // namespace gj::sheet
