#pragma once
// The main window's file commands on the current project window: save as
// (cgcwj), the budget file (.jrys), taking data over from another project
// file (引用), saving the table of the current tab as a file and opening
// one through the open-file dialog, previewing the report of the current
// tab, and the template scripts of 模板文件 (Frmbat). Every command does
// nothing without a project window. What only the window can show goes
// through ProjectWindowPort.
#include <QString>
#include <QStringList>
#include <functional>

#include "project/project_save.h"

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
class WindowSlots;
}  // namespace gj::project

namespace gj::app {

class ProjectWindowPort;
class Shell;

inline const QString kBudgetQuestion = QStringLiteral("是否生成预算文件？");
inline const QString kBudgetFailed = QStringLiteral("生成预算文件不成功!");
inline const QString kBudgetNoUnit = QStringLiteral("当前工程没有创建");
inline const QString kPreviewNeedsNode = QStringLiteral("请先选择一个节点,再选择预览！");
inline const QString kPreviewNoReport = QStringLiteral("没有找到相关报表,请在报表输出重新选择相关报表！");
inline const QString kPickBatchFile = QStringLiteral("请先选择文件!");
// "已成功生成预算文件[" file "],需打开预算软件后重新计算？"
QString budgetdonequestion(const QString& file);
// "是否按当前文件[" name "],对本工程进行自动设置!"
QString batchquestion(const QString& name);
// "工程文件[" file "]已在另一个窗口中打开，不能另存为该文件！"
QString saveastargetopen(const QString& file);

struct FileCommandContext {
    QString programfolder;
    project::WindowSlots* windows = nullptr;  // the other windows (save as)
    ProjectWindowPort* port = nullptr;
    Shell* shell = nullptr;
    // The quick wizard's current folder (save as); the program folder
    // without one.
    std::function<QString()> wizardfolder;
    // How the program saves (the untitled question, 我的工程文件).
    project::SaveContext save;
};

// ---- save as ----
enum class SaveAsOutcome {
    Cancelled,  // no name given
    Saved,      // the name was the open file's: saved plainly
    Renamed,    // the window works on the new file
    Refused,    // the target is open in another window (told)
    Failed,     // the write failed (told); the window is as it was
};
// cgcwj(file): "" asks for the name ("另存工程文件", the overwrite
// question). The working copy is written to the target beside it and
// renamed; the window then goes on with a new working copy named after the
// target, made from the written file, and the old copy goes only after the
// new one is open. The unit tree's root, gcgl stid 1 and gcxx ysmc take the
// title; the recent list is not changed.
SaveAsOutcome cgcwj(project::ProjectSession& session, const QString& file, const FileCommandContext& ctx);

// ---- budget file ----
// 生成预算文件 (the steps of the command); returns the file written, empty
// when none was. The window's database, unit and quota library are its
// own again on every way out.
QString budgetfile(project::ProjectSession& session, const FileCommandContext& ctx);
// Steps 8 to 10 on an open budget file: sheet merge when the project's
// third tab is hidden (sheetonerows: the rows of the window's first sheet
// grid), re-parenting under the level rows, bills and contents removed,
// pricing mode 4, 预算, no features, 重算工程 1. One transaction.
void makebudgetrows(db::Database& budget, int sheetonerows);

// ---- 引用 ----
void reference(project::ProjectSession& session, const FileCommandContext& ctx);

// ---- table files ----
// 保存为: the grid of the current tab as a table file (grids 6, 11, 13, 18).
void savegrid(project::ProjectSession& session, const FileCommandContext& ctx);
// 打开: the open-file dialog set up for the grid (13: the library's own
// folder of 取费文件 when it holds a fee file), its first file in the
// preview, shown.
void opengrid(project::ProjectSession& session, const FileCommandContext& ctx);

// ---- preview ----
// The report code of the current tab (step 2).
int previewcode(const project::ProjectSession& session, int infonodeindex);
void preview(project::ProjectSession& session, const FileCommandContext& ctx);

// ---- template scripts ----
struct BatchFile {
    QString name;   // without ".bti"
    QString title;  // the file's first line
};
QList<BatchFile> batchfiles(const QString& programfolder);
// OK of Frmbat on `name` (empty: nothing selected): the question, then
// applybti(1, …). True when the dialog unloads.
bool applybatchfile(project::ProjectSession& session, const QString& programfolder, const QString& name);

}  // namespace gj::app
