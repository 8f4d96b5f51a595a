#pragma once
// Changes to a project's report catalogue (bb) made by the catalogue dialog
// Frmnew and the designer: a new report or folder beside or inside the
// report tree's selected node, the properties of a report, and the designed
// definition stored into its row.
//
// Codes: bb.syid is a number column, so "01" and "0103" are kept as 1 and
// 103 (the tree puts the leading zero back). A code has two digits a level,
// up to four levels; the children of code p are p × 100 + 1 … p × 100 + 99
// (level 1: 1 … 99). A new entry takes the first number free among its
// siblings of the same class: after the selected node for an entry beside
// it, from 1 for a report inside a selected folder. Codes are compared and
// written as numbers, so a sibling's code is never repeated and a code
// never grows past its level.
#include <QString>
#include <optional>

#include "project/window_state.h"

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::reports {

class Report;

inline const QString kChooseTheRightPlace = QStringLiteral("请选择正确的位置再新建报表！");
inline const QString kLevelFull = QStringLiteral("报表目录最多四层，不能在此新建报表！");
inline const QString kSiblingsFull = QStringLiteral("这一层已有99个报表或文件夹，不能再新建！");
inline const QString kNameNeeded = QStringLiteral("请输入报表名称！");

// The classes of the class list, in order ("1-招标报表" … "6-用户报表").
QStringList reportclasses();
// The class number of a class-list text (the text before "-"); 0 without.
int classofentry(const QString& text);

// The code a number column keeps, as the tree shows it ("0103" for 103);
// empty for no code.
QString codetext(qint64 code);
// The level of a code (1 … 4), 0 for none or a longer one.
int codelevel(qint64 code);

using ReportNode = project::ProjectWindowState::ReportNode;

enum class NewEntry { Report, Folder };

// What a catalogue change did: refused (its message told) or done, with
// the row's title, class and code.
struct CatalogueChange {
    bool done = false;
    QString name;
    int cls = 0;
    qint64 code = 0;
};

// New report (lb 1) or folder (lb 2) of the dialog's name, template and
// remark. The class is the selected node's (its key's text after "-"),
// else `fallbackclass`. A folder and a report beside a report take the
// first free code after the selected one among its siblings; a report with
// a folder selected goes inside it. Refused with a message when nothing or
// no row of the catalogue is selected (kChooseTheRightPlace), the name is
// empty, the class already has a report of that name ("新建[name],已经存在！"),
// the folder is on the fourth level, or the level has no free code.
CatalogueChange newcatalogueentry(db::Database& db, const std::optional<ReportNode>& selected, int fallbackclass,
                                  NewEntry kind, const QString& name, const QString& templatepath,
                                  const QString& remark);

// Properties of the selected report: its title, template file and remark.
// The designed definition (bb.bb) is kept unless the template file changed.
// A new title that another report of the class already has is refused
// ("[name],已经存在！"). Nothing happens without a row.
CatalogueChange setreportproperties(db::Database& db, const std::optional<ReportNode>& selected, int fallbackclass,
                                    const QString& name, const QString& templatepath, const QString& remark);

// The selected report's row as the properties dialog shows it.
struct ReportRow {
    QString name;
    int cls = 0;
    QString path;
    QString note;
    QString definition;  // bb.bb
    bool folder = false;
};
std::optional<ReportRow> selectedreportrow(db::Database& db, const std::optional<ReportNode>& selected);

// savedefinition: the report's definition as text (with `query`, when not
// empty, as its detail query) into the bb row of the selected node. False
// when there is no such row or it cannot be written.
bool savedefinition(db::Database& db, const std::optional<ReportNode>& selected, Report& report,
                    const QString& query);

// Loads the selected report's definition into `report` as the viewer would
// (bb.bb when it holds one, else its template file); false with a message
// told when there is none or it is refused.
bool loadselecteddefinition(project::ProjectSession& session, Report& report);

}  // namespace gj::reports
