#pragma once
// Applying a pricing template (a .vxqd project file, as a rule from
// 模板文件) to the current unit: the unit's fee programs, fee tables,
// variables, summaries and, by mode, its rows, report list and layouts are
// replaced by the template unit's.
//
// The template is opened read-only and everything it changes is written in
// one transaction: a template that is refused or fails part-way leaves the
// project exactly as it was.
#include <QString>
#include <QStringList>

#include "platform/db/table_source.h"

namespace gj::project {

class ProjectSession;

inline const QString kTemplateWrongLibrary = QStringLiteral("采用的计价模板与当前定额库不相符,请重新选择！");
inline const QString kTemplateNoData = QStringLiteral("采用的计价模板没有相关数据！");

enum class TemplateOutcome {
    Applied,
    BadFile,       // cannot be opened or read as a project
    TooOld,        // 文件版本 below 7
    Cancelled,     // the template's password was not given
    WrongLibrary,  // no unit on the window's quota library (modes 0, 2, 3)
    NoData,        // no unit with a library (mode 1)
    Failed,        // the copy failed; nothing was changed
};

// The tables a template replaces, in order, with the column that ties a row
// to a unit (empty: the whole table) and the order the template's rows are
// read in. `length` is how far the sequence runs for a mode (12, 13, 14 or
// 15); the entries 13 to 15 depend on it.
struct TemplateTable {
    QString table;
    QString key;
    QString order;
};
QList<TemplateTable> templatetables(int length);

// openmbfile(file, lb, xmstid): lb 0 the command 更换工程计价模板, 1 a new
// unit made from a template (xmstid the template unit's stid, or empty for
// its first unit with a library), 2 the first template of a budget file and
// 3 each further one (xmstid the unit class gcgl.lb, or empty). Shows the
// refusal messages itself. In mode 0 the template's tab, band and option
// settings are applied to the window and the window is refreshed; in the
// other modes the caller loads the unit. `watch`, when given, is told the
// template unit's rows as they are copied (done out of all); answering true
// stops the copy with db::ReadStopped, which reaches the caller with
// nothing of the template written (an import that copies units of another
// project stops there).
TemplateOutcome openmbfile(ProjectSession& session, const QString& file, int lb, const QString& xmstid,
                           const db::ReadWatch& watch = {});

// The product name the caption of upper tab 7 takes after a template's tab
// captions are applied; set by the program at start.
QString& templateproductname();

}  // namespace gj::project
