#pragma once
// Bills, quota items and quantities of a takeoff program's database
// (.qfmd kind 1, .qfnb kind 2, .qfrt kind 3) brought into item sheets 1
// and 10 of a project: the open one, or a new one made from the region's
// template for the file's main library and the kind. The takeoff file is
// read-only (platform/db/table_source.h): 定额信息 gives the libraries by
// number, 分部分项 the rows. Every row goes through the row engine
// (inserted, looked up in the bill or quota library, its code, name, unit
// and quantity written as if typed), so that prices, resources and fees
// follow; a quota is filled as the library has it, without the conversion
// and other dialogs of typing (sheet/row_batch.h), and the sheets are
// shown again once, when the rows are in.
#include <QString>
#include <QStringList>
#include <functional>

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::exchange {

inline const QString kTakeoffNoTemplateRow = QStringLiteral("找不到相关定额库的配置文件无法导入工程量!");
inline const QString kTakeoffNoTemplateFile = QStringLiteral("计价方式不正确!找不到相关配置文件无法导入工程量!");
inline const QString kTakeoffIntoOpen = QStringLiteral("是否导入算量数据到当前工程中,选择是替换,否退出");
QString takeoffreplacequestion(const QString& title);

// Where the rows go, decided before anything is written.
struct TakeoffTarget {
    bool go = false;       // false: a message ended the import, or the user said No
    QString newproject;    // the new project file to make; empty: the open project
    QString templatefile;  // the template the new project is made from
};
// With an open, named project (`current` not null, its file named): the
// question kTakeoffIntoOpen. Otherwise the template row of filegl (region
// database `region`) for the file's main library and the kind, the template
// 模板文件/<file>.vxqd, and the new file 我的工程文件/<title of file>.vxqd,
// asked about when it exists (nothing is written here: importtakeoffproject
// makes it). A file the caller holds open (`isopen`) is never replaced. A file without a row to import
// is told (with the rows it cannot use) before anything is asked or made.
TakeoffTarget takeofftarget(project::ProjectSession* current, const QString& file, int kind,
                            const QString& programfolder, db::Database* region,
                            const std::function<bool(const QString& path)>& isopen);

struct TakeoffImport {
    bool ok = false;
    int rows = 0;         // sheet rows added
    QStringList skipped;  // rows that added nothing, with why
};
// Steps after the target: the rows of the file read and checked (a row
// whose bg, lbid or quantity cannot be used is left out and listed in
// skipped; with no row left, that is told and nothing changes), as the
// project takes them: a quota budget (pricing mode 4) takes no bills,
// whatever the file's kind, and takeofftarget reads them so too; the
// current unit's sheets 1 and 10 cleared to
// their anchor row (the first 单项 row, else the root), with the details of
// the rows removed (other sheets and units keep theirs); the rows of the
// file added sheet by sheet, each under its own parent (a division under
// the anchor, a bill under its division, a quota item under its bill). A
// quota item is looked up in its own library (定额信息 by its deid), opened
// as the window's quota library for it when the window's library is not the
// one of that name, and the window's own library is open again at the end;
// a library that cannot be opened leaves its items as the file gives them,
// and is told once in `skipped`. Both sheets rolled up. One transaction: a
// failure is told and leaves the project as it was. cursheet is 1
// afterwards. `showsheet`, when given, shows the sheet being filled (1,
// then 10) and sheet 1 at the end.
TakeoffImport importtakeoffrows(project::ProjectSession& session, const QString& file, int kind,
                                const QString& programfolder, const std::function<void(int sheet)>& showsheet = {});

// The rows of the file into a new project (target.newproject): the project
// is built from the template in a temporary file beside it, opened without
// a window, filled as importtakeoffrows fills an open project, and put in
// place of target.newproject only once the import completed. A stop
// (kNewProjectStopped) or a failure is told and leaves no file behind, and
// a file of that name as it was. `regioncode` as the opening of a project
// takes it.
TakeoffImport importtakeoffproject(const TakeoffTarget& target, const QString& file, int kind,
                                   const QString& programfolder, const QString& regioncode);

}  // namespace gj::exchange
