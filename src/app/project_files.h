#pragma once
// The quick wizard's tab 现存 as engine code: the project files of a folder,
// the folder history of its folder box (remembered choice 浏览), the path
// its OK button opens, and the file commands 新建, 删除, 更名 and 复制 with
// their questions and messages. Every command acts only inside the folder
// it is given; names typed by the user are plain names (no "/", "\", "..",
// control characters, not empty); a file that a project window has open is
// never deleted or renamed, and no rename replaces an existing file.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace gj::project {
class WindowSlots;
}

namespace gj::app {

inline const QString kSorry = QStringLiteral("对不起！");
inline const QString kEmptyName = QStringLiteral("对不起！输入名称不能为空！");
inline const QString kBadName = QStringLiteral("对不起！名称中不能含有“/”、“\\”、“..”或控制字符！");
inline const QString kAskDeleteFolder = QStringLiteral("是否删除当前项目文件夹？");
inline const QString kCannotDeleteFolder = QStringLiteral("不能删除当前项目！");
inline const QString kCannotDeleteFile = QStringLiteral("不能删除当前文件！");
inline const QString kCannotRenameFolder = QStringLiteral("不能重命名当前项目！");
inline const QString kCannotRenameFile = QStringLiteral("不能重命名当前文件！");
inline const QString kMyProjects = QStringLiteral("我的工程文件");
inline const QString kBackupFolder = QStringLiteral("备份文件");

// "是否删除当前[t]工程文件？" and, below 备份文件, the permanent question.
QString deletefilequestion(const QString& title, bool permanent);
QString copyexists(const QString& title);   // 复制的新工程[…]已存在！
QString copymissing(const QString& title);  // 复制工程[…]没有存在！
QString nameexists(const QString& name);    // 对不起！[…]已存在！

// A folder written with its trailing separator.
QString withseparator(const QString& folder);

// One item of the file list.
struct ProjectFileItem {
    QString title;  // 名称
    QString size;   // 大小
    QString date;   // 日期
};
// The *.vxqd files of a folder without the working copies ("~$"), by name.
QList<ProjectFileItem> listprojectfiles(const QString& folder);
// The number of *.vxqd files of the folder (working copies included), which
// the tab compares with its list to know whether to fill it again.
int countprojectfiles(const QString& folder);

// The refusal of a typed name: kEmptyName or kBadName; nullopt for a plain
// name.
std::optional<QString> namerefusal(const QString& name);

// The full paths of the user's files that project windows have open.
QStringList openprojectfiles(project::WindowSlots& windows);

// ---- folder history (浏览): entries each followed by "|" ----
// Entries up to each "|"; an empty entry ends the list; an entry already
// contained in the entries taken before is skipped.
QStringList parsefolderhistory(const QString& value);
// The current folder first, then every other entry not yet contained in
// the text, each followed by "|".
QString writefolderhistory(const QString& current, const QStringList& history);

// The file OK opens on 现存: the folder box's text (the folder tree's path
// when the box is empty; 我的工程文件 when both are), the title and ".vxqd".
QString existingtabpath(const QString& folderbox, const QString& treefolder, const QString& programfolder,
                        const QString& title);

// ---- commands (each shows its own messages) ----

// 新建: a folder of that name in current. Returns the new folder.
std::optional<QString> newprojectfolder(const QString& current, const QString& name);
// 删除 in folder mode: after the question, removes current when empty.
// Returns the parent folder the tree moves to.
std::optional<QString> deleteprojectfolder(const QString& current, const QStringList& openfiles);
// 删除 in file mode: title + ".vxqd" of folder, after the question; outside
// 备份文件 a copy is kept in 备份文件 of the program folder first. Returns
// whether the file was deleted.
bool deleteprojectfile(const QString& folder, const QString& title, const QString& programfolder,
                       const QStringList& openfiles);
// 更名 in folder mode: current gets newname within its parent; nothing for
// 我的工程文件 or an unchanged name. Returns the renamed folder.
std::optional<QString> renameprojectfolder(const QString& current, const QString& newname,
                                           const QStringList& openfiles);
// 更名 in file mode: oldtitle + ".vxqd" becomes newtitle + ".vxqd" in folder.
// An empty or unchanged title does nothing. Returns whether it was renamed.
bool renameprojectfile(const QString& folder, const QString& oldtitle, const QString& newtitle,
                       const QStringList& openfiles);
// 复制: the selected file is copied in folder under 项目名称[项目编号] (or
// 项目名称 alone); nothing when 项目名称 is empty. Returns the new title.
std::optional<QString> copyproject(const QString& folder, const QString& selectedtitle, const QString& number,
                                   const QString& name);

}  // namespace gj::app
