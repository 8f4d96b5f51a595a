#pragma once
// The report-side dialogs that engines and the main window's commands
// open. Filled by the dialogs; an empty slot makes its command do nothing.
//
// frmsetl: the column visibility dialog "隐藏\\显示列" (sheet/forms/frmsetl),
// installed with the project window's command hooks.
// frmnew: the report-definition dialog Frmnew, modal over the main window,
// with its caption ("新建报表", "新建文件夹" or "报表属性"); loadview opens
// it as "报表属性" when a report's template is missing. Filled by the
// report dialogs once they are built.
// frmbbsj: the report designer "报表设计" over the window's report, modal.
#include <QString>
#include <functional>

namespace gj::project {
class ProjectSession;
}

namespace gj::reports {

struct CommandHooks {
    std::function<void()> frmsetl;  // column visibility of the sheets, modal
    std::function<void(project::ProjectSession&, const QString& caption)> frmnew;
    std::function<QString(project::ProjectSession&)> frmbcde;
    std::function<void(project::ProjectSession&)> frmbbsj;
};

CommandHooks& commandhooks();
void resetcommandhooks();

}  // namespace gj::reports
