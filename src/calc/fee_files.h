#pragma once
// The fee files of a unit project (fylist): the sub-item fee programs (zjb
// rows by fy, listed in ListView1 beside the fee-program grid 6, offered in
// the fee-file column 6 of sheets 1 and 10) and the fee summary files (hzb
// rows by syid, listed in ListView2 beside the fee-summary grid 13; the
// default summary "默认取费" has id 0). This part lists them, shows the
// program in grid 6, renames files from the lists, gives selected items a
// program of their own (separatefeefile) and takes a fee summary from
// another project file (importfeesummary).
//
// Database changes are one transaction each, rolled back and told on
// failure; values are bound. The lists and the program's name are shown by
// the window through feefileviews(); engines and tests work without one.
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::calc {

struct FeeFileItem {
    QString name;  // fylist.mc
    QString id;    // fylist.id as the lists and tjb.fy hold it
    bool operator==(const FeeFileItem&) const = default;
};

struct FeeFileLists {
    // fylist rows with lb <> -1, by id.
    QList<FeeFileItem> programs;
    // "0\t不取费|" then "id\tmc|" per program; empty without programs (the
    // sheets then keep the list they have).
    QString sheetdropdown;
    // "默认取费" (renamed by an lb -1 row with id 0), then the other lb -1
    // rows by id.
    QList<FeeFileItem> summaries;
};

// What the window shows of the fee files; an empty slot shows nothing.
// Both slots are notifications to the window and none stands for an
// unbuilt part: the project window fills them (calc/forms/fee_file_view,
// installfeefileviews).
struct FeeFileViews {
    // ListView1 and ListView2 refilled, the first item of each selected.
    std::function<void(project::ProjectSession&, const FeeFileLists&)> listsloaded;
    // The program on display in grid 6: its name for ImageCombo1(0) (or
    // "没有找到子目取费文件"); the lower tab page of the program shows its
    // panel when it is the one shown.
    std::function<void(project::ProjectSession&, const QString& name)> programshown;
};
FeeFileViews& feefileviews();

// The lists of `unit`. A project without the table gives only the default
// summary item.
FeeFileLists feefilelists(db::Database& db, qint64 unit);

// The id text of an fylist number: 1 for 1.0, 2.5 as it is.
QString feefileid(double id);

// xszjb: sub-item fee program `fy` ("0": the program of the current sheet)
// of the current unit in the fee-program grid (mstj 6): row number, mc1, mc, gs, note, fl1..fl4, je,
// dh, dh1, st, row (hidden), LayerID, stid; the rates painted as input
// cells; each row's je shows the current item's fee column f<n> for the
// row's position n (1 … 40). Returns the program's name, or
// "没有找到子目取费文件" when the unit has no such fylist row.
QString xszjb(project::ProjectSession& s, const QString& fy);

// loadfylist: gives the sheet grids 1 and 10 the drop-down list of column
// 6 (when the unit has programs) and shows curfeefile in grid 6 (then), and
// shows both lists. Returns the lists.
FeeFileLists loadfylist(project::ProjectSession& s);

// The list events of the window.
// ListView1 click: curfeefile = the item's id (an empty or unreadable id
// gives 1); the program shown. Returns its name.
QString pickfeeprogram(project::ProjectSession& s, const QString& id);
// ListView1 label edit: curfeefile = id; the program gets the new name. An
// empty name (a cancelled edit) keeps the stored one. Returns the name the
// list shows afterwards.
QString renamefeeprogram(project::ProjectSession& s, const QString& id, const QString& name);
// ListView2 click: feesummaryfile = the item's id (not a number: 0); the
// summary shown in grid 13.
void pickfeesummary(project::ProjectSession& s, const QString& id);
// ListView2 label edit: the summary file with that id gets the new name;
// the default item ("0") only when the unit has an fylist row with id 0.
// An empty name keeps the stored one. Returns the name the list shows.
QString renamefeesummary(project::ProjectSession& s, const QString& id, const QString& name);

// The id a new program of the unit takes: one more than the largest id
// below 26 other than 10 and 19 (10 becomes 11, 19 becomes 20); an id of
// 26 or more, or one already in use, gives the lowest free id from 2 to 25
// other than 10 and 19. None when every one is taken.
std::optional<int> newfeefileid(db::Database& db, qint64 unit);

// separatefeefile: called after the first rate (grid 6, column 5) of the
// program shown was changed with an item row current in the current sheet.
// For a 子目 or 主材 row not yet on a program of its own ("子目费用…"),
// asks "是否把当前子目设置为单独取费!"; Yes makes a program "子目费用文件"
// (lb = cursheet) copied from the program shown, where the rate was typed
// (the row's own program as a rule), gives the program shown back its rate
// before the edit (editoldtext), moves the selected 子目 and 主材 rows
// (from the top to the bottom of the selection) to it, marks them for
// repricing and shows them red, and shows the new program. Returns the new
// id, 0 when nothing was done.
int separatefeefile(project::ProjectSession& s);

// importfeesummary: replaces the fee summary on display (feesummaryfile) by
// the default fee summary of another project file: of its unit on the same
// quota library, else unit 3, else the unit with the current unit's id.
// The file is opened read-only after the project-file check. Nothing to
// take: "对不起！引用的文件没有相关内容！". Columns both files have are
// copied; then the summary is recalculated and shown. Returns whether the
// summary was replaced.
bool importfeesummary(project::ProjectSession& s, const QString& file);

}  // namespace gj::calc
