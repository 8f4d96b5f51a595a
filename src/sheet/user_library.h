#pragma once
// 补充为定额或材料 (miEbcde): a resource made up in an item's composition, or
// a quota item built in the sheet, kept in the window's quota library for
// later projects — as a supplementary material (the composition grid
// mstj(4) has the focus) or as a supplementary quota with one composition
// line per resource of the row (any other grid). Only on the item sheets'
// upper tabs 1 and 2. Nothing is written before the user says Yes; the old
// entry of the same code goes only after a second Yes. The library file is
// written through its own read-write connection, in one transaction.
#include <QString>

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

inline const QString kMaterialWithoutCode = QStringLiteral("对不起，当前材料没有编号！");
inline const QString kNotAValidQuota = QStringLiteral("对不起，当前定额不是有效定额！");
inline const QString kMaterialCodeExists = QStringLiteral("当前材料编号已存在!是否删除旧材料！");
inline const QString kQuotaCodeExists = QStringLiteral("当前定额编号已存在!是否删除旧定额！");
// The message when the library could not be written; the reason follows.
inline const QString kUserLibraryFailed = QStringLiteral("未能写入定额库，定额库未作修改：");

enum class UserLibrarySave {
    Nothing,    // not on an item-sheet tab, or no library or row
    Refused,    // no code
    Cancelled,  // the user said No
    Saved,
    Failed,     // the library refused the write; nothing was changed
};

UserLibrarySave savetouserlib(project::ProjectSession& session);

}  // namespace gj::sheet
