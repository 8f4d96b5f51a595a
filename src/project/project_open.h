#pragma once
// Opening a project into its window (openfile): the working copy is opened,
// files that cannot be used are refused, older ones upgraded, the project's
// password asked; then the settings rows are applied to the window's
// ProjectSession, the trees and lists of the window are built, the
// libraries opened, the project summary header laid out and the first unit
// loaded. Everything the window shows beyond the session comes back in an
// OpenResult, so the opening runs and is tested without a window; the
// window applies the result (controls by objectName, trees as models).
//
// recalcproject is the whole recalculation the settings row 重算工程 asks
// for.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "libraries/library_tree.h"
#include "project/tab_rules.h"

namespace gj::project {

class ProjectSession;

// What the window sets on one of its controls; unset parts stay as they are.
struct ControlState {
    std::optional<bool> visible;
    std::optional<bool> checked;       // check boxes, option buttons, pressed tools
    std::optional<QString> text;       // combo and text boxes
    std::optional<QString> caption;    // labels, check boxes, buttons
    std::optional<QStringList> items;  // a combo's list, replacing the old one
    std::optional<QString> tag;
    std::optional<QString> tooltip;
};
// Controls of the project window by objectName ("Combo1(4)", "Label2(10)",
// "Check5", "cmdqd(6)", "butqd", "Tree1(2)" …), tools of its bars included.
using ControlStates = QMap<QString, ControlState>;

enum class OpenRefusal {
    None,
    BadFormat,  // not a project database, or without tjb or zjb
    TooOld,     // 文件版本 below 7 or not a number
    TooNew,     // 文件版本 above the one this program writes
    Cancelled,  // the password prompt was cancelled
};

struct OpenResult {
    OpenRefusal refusal = OpenRefusal::None;
    QString message;  // the refusal shown; empty when opened or cancelled
    bool ok() const { return refusal == OpenRefusal::None; }

    // ---- the window's controls ----
    ControlStates controls;
    // Tools of the main window (miEbd in barTable, miEhs2).
    ToolStates tools;
    // The tool n + "but" of the print band of ABar1(2), one per upper tab.
    ToolStates printbar;
    // Field list of the rich-text bar's tool butbl: "bl—mc".
    QStringList butbl;
    // ImageCombo1(0): the sub-item fee files (*.vxzj of 子目取费) by title.
    QStringList subitemfeefiles;
    // Caption of lower tab 0 when it changes (pricing mode 4).
    std::optional<QString> lowertab0caption;
    // SSTab1(1).Tag: "1" once the lower tabs' captions were read.
    QString lowertabstag;

    // Tree1(0), the information pages; Tree1(5), the resource categories;
    // Tree1(6), the reports. Each with the node to select.
    std::unique_ptr<libraries::LibraryTree> pagetree;
    QStandardItem* pageselected = nullptr;
    std::unique_ptr<libraries::LibraryTree> resourcetree;
    QStandardItem* resourceselected = nullptr;
    std::unique_ptr<libraries::LibraryTree> reporttree;
    QStandardItem* reportselected = nullptr;

    // ---- window-wide values ----
    int feetablekind = 1;  // csxmb
    QString estimatekind;  // gcxx yslb when "报价" or "清单"
    // The library files opened, in the order they were opened.
    QStringList librariesopened;
    bool recalculated = false;  // 重算工程 was "1"
};

struct OpenContext {
    QString programfolder;
    QString regioncode;  // "D", "Q" and "6" add the node 显示需调差项目
    QString userfile;    // the user's file, named in a refusal (never the working copy)
};

// A file named by a setting: `name` + extension in `folder` of the program
// folder, only when the name is a plain name (no separator, "..", drive or
// control character) and the folder lies inside the program folder.
std::optional<QString> settingfile(const QString& programfolder, const QString& folder, const QString& name,
                                   const QString& extension);

inline const QString kUnitTreeRecalcKey = QStringLiteral("重算工程");

// Opens the working copy `path` into the session of a window that has
// taken its slot, in the order of its steps (each a procedure of its own in
// project_open.cpp). The copy is opened for writing before anything is
// read, so a journal a crash left in it is rolled back first. On a refusal
// the session's database is closed again and nothing else of the session
// is trusted; the caller closes the window, frees the slot and deletes the
// copy when it made it. The user's file is never touched. Format and
// version refusals show their exclamation box.
OpenResult openfile(ProjectSession& session, const QString& path, const OpenContext& context);

// Recalculates every unit that has quota rows (子目), in descending stid,
// after setting 重算工程 to "0"; the unit that was current is loaded again
// afterwards, so the window shows curunit.
void recalcproject(ProjectSession& session);

// Lays the project summary grid mstj(18) out from the rows of grid 20 of
// bg (two header rows from captions "upper-lower").
void layoutsummaryheader(ProjectSession& session);

}  // namespace gj::project
