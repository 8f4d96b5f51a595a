#pragma once
// The import of a power-engineering cost file of another program (a .BWEPC
// file, "format A"): its fee tables, divisions, items and resources, the
// commissioning sheet, the split table of mixes, the other costs, survey
// and design settings, price-difference tables and totals become a project
// of this program.
//
// Two modes, decided by the window that is current:
//  - a window whose project has been saved: after "导入数据是否直接导入数据
//    到本工程中!" (Yes) the file goes into the window's current unit, and
//    the window's sheets, fee lists and totals follow at the end;
//  - otherwise a new project, named after the file, in 我的工程文件: made
//    from the template the interface database 接口配套1.mdb names for the
//    file's specialty, filled, and put in place; the caller opens it in a
//    window and calls finishbwepc on the window's session. An existing file
//    of that name is replaced only after "生成[…]工程文件已存在!是否替换?"
//    (Yes), and only once the new project is complete.
//
// Either way the import is one transaction: what ends it early (a
// refusal, a file without divisions, a database failure) leaves the project
// exactly as it was and is told; a finished import comes back with the
// account of what it wrote and every row it left out (ImportReport).
//
// Callable with a window's ProjectSession or none, never with a widget;
// the questions and messages go through ui::ask / ui::tell.
#include <QString>
#include <memory>

#include "exchange/foreign/import_report.h"

namespace gj::project {
class ProjectSession;
}
namespace gj::ui {
class StoppableRun;
}

namespace gj::exchange {

// Steps of a running import, told to whoever watches (a progress bar, a
// test that stops the import at a step).
class ImportProgress {
public:
    virtual ~ImportProgress() = default;
    virtual void step(const QString& name) = 0;
    // How far the import has come within its step: rows of the file's table
    // read, or of its divisions written, out of all. Answering true stops
    // the import: rolled back, the project (or the new project's file, which
    // is not made) as it was, and told (kImportStopped).
    virtual bool rows(qint64 done, qint64 total) { return false; }
};

// The progress of an import a menu command runs: the rows on the main
// window's progress bar, stopped by Esc.
class StoppableImport : public ImportProgress {
public:
    StoppableImport();
    ~StoppableImport() override;
    void step(const QString&) override {}
    bool rows(qint64 done, qint64 total) override;

private:
    std::unique_ptr<ui::StoppableRun> m_run;
};

struct BwepcRequest {
    QString file;                              // the foreign file
    QString programfolder;                     // where 模板文件, 我的工程文件 and 接口配套1.mdb are
    project::ProjectSession* window = nullptr; // the current window, if any
    QString key;                               // the format's database password (a setting)
    ImportProgress* progress = nullptr;
};

struct BwepcResult {
    bool imported = false;      // the import finished and its writes are in place
    bool newproject = false;    // the new-project mode
    QString newpath;            // new-project mode: the project file made
    int sheet = 1;              // the item sheet that received the items (1 or 10)
    bool commissioning = false; // sheet 19 received commissioning items
    ImportReport report;
};

// The whole import (see the file comment). In the current-project mode the
// window's session is brought up to date before it returns.
BwepcResult importbwepc(const BwepcRequest& request);

// The end of a new-project import once the new project is open in the
// window of `session`: the commissioning sheet (when it received rows) and
// the item sheet are rolled up, and the option 手工修改机械单价 is set on.
void finishbwepc(project::ProjectSession& session, const BwepcResult& result);

// The title of the account shown at the end of an import.
QString bwepcheading(const QString& file);

// The import with the program's window slots, program folder and setting
// of the format's password: what the menu command and the command line run.
BwepcResult zhwj(const QString& file);

}  // namespace gj::exchange
