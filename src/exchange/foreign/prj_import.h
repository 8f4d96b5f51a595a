#pragma once
// The import of a power-engineering cost file of another program of the
// .prj kind. Such files come in two layouts: one whose project tree is the
// table GC ("format B") and one with the tables Information and projectlist
// ("format C"); a file without GC is read as the second. Either brings
// over the project information, the other costs, one sheet of unit rows,
// quota items, equipment and main-material rows with their resources, and
// the fee programs with their formulas translated; format B also the survey
// and design fee settings.
//
// Two modes, decided by the window that is current:
//  - a window whose project has been saved: after "导入数据是否直接导入数据
//    到本工程中!" (Yes) the file goes into the window's current unit, and
//    the window's sheet and fee lists follow at the end;
//  - otherwise a new project, named after the file, in 我的工程文件: made
//    from the template the interface database 接口配套2.mdb names for the
//    specialty and the file's quota library (else 变电预算模板(06)), filled
//    and put in place; the caller opens it in a window and calls finishprj
//    on the window's session. An existing file of that name is replaced
//    only after "生成[…]工程文件已存在!是否替换?" (Yes), and only once the
//    new project is complete.
// In both modes the user chooses specialty, sheet and what to import in the
// dialog 导入接口设置 (the chooser of the request) before anything is written.
//
// Either way the import is one transaction: what ends it early (a refusal,
// a cancel, a file without unit rows, a database failure) leaves the
// project exactly as it was; a finished import comes back with the account
// of what it wrote and every row it left out (ImportReport). Only the
// target unit's chosen sheet, its fee files of that sheet and its other
// costs change.
//
// Callable with a window's ProjectSession or none, never with a widget;
// the questions and messages go through ui::ask / ui::tell.
#include <QString>
#include <functional>

#include "exchange/foreign/bwepc_import.h"
#include "exchange/foreign/import_report.h"

namespace gj::project {
class ProjectSession;
}

namespace gj::exchange {

// What the dialog 导入接口设置 chooses.
struct PrjChoices {
    int specialty = 0;            // 专业类别: 0 发电, 1 变电, 2 送电
    int kind = 0;                 // 导入类型: 0 建筑工程, 1 安装工程, 2 调试工程
    bool othercosts = false;      // 导入其他费用
    bool surveysettings = false;  // 导入勘察设计费 (format B only)
    bool feefiles = false;        // 导入费用文件
    bool usedfeefiles = false;    // 导入所用费用取费: every fee program, items attached

    // The sheet filled: 1, 10 or 19.
    int sheet() const;
    // "发电", "变电" or "送电".
    QString specialtyname() const;
};

// The options a file's path presets: 建筑工程 for a path containing 建筑 or
// 土建, else 调试工程 for 调试, else 安装工程; 发电, else 变电, else 送电.
// The boxes start unticked.
PrjChoices prjpresets(const QString& path);

// Shows the dialog over the choices; false when it was cancelled.
using PrjChooser = std::function<bool(PrjChoices&)>;

enum class PrjFormat { B, C };

struct PrjRequest {
    QString file;                               // the foreign file (read only)
    QString programfolder;                      // where 模板文件, 我的工程文件 and 接口配套2.mdb are
    project::ProjectSession* window = nullptr;  // the current window, if any
    PrjChooser chooser;                         // without one the import is cancelled
    ImportProgress* progress = nullptr;
};

struct PrjResult {
    bool imported = false;    // the import finished and its writes are in place
    bool newproject = false;  // the new-project mode
    PrjFormat format = PrjFormat::B;
    QString newpath;          // new-project mode: the project file made
    int sheet = 1;            // the sheet that received the rows (1, 10 or 19)
    ImportReport report;
};

// The whole import (see the file comment). In the current-project mode the
// window's session is brought up to date before it returns.
PrjResult importprj(const PrjRequest& request);

// The end of an import once the project is open in the window of
// `session`: the imported sheet is rolled up and the option 手工修改机械单价
// is set on.
void finishprj(project::ProjectSession& session, const PrjResult& result);

// The account's heading is bwepcheading's.

// The import with the program's window slots and program folder: what the
// menu command and the command line run, with the dialog the main window
// installed (commandhooks().frmzhwj) as chooser.
PrjResult zhhwwj(const QString& file);

}  // namespace gj::exchange
