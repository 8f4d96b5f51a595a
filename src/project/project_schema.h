#pragma once
// The project database (.vxqd) described once, as data: every table with its
// columns in their stored order, their kinds, widths and defaults, and the
// format step that brought each table or column in. The creation routine,
// the upgrades of older files and the shipped templates are all generated
// from this one description, so they cannot drift apart.
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "platform/db/database.h"

namespace gj::project {

// Format steps of a project file, each recorded by a row of xtxx.
enum class SchemaStep {
    Base,          // 文件版本 7: the oldest layout the program accepts
    MinorVersion,  // 次版本 "1.0": the tables fbmc and sdclist
    SubVersion,    // 子版本 "1.0": hlb.deh and hlb.cjlb1
    // The site-transport weights kept per unit (tbl工地运输重量). No version
    // row: a file gains the table when it lacks it.
    TransportWeights,
};

// The xtxx key that records a step, and the value written for it (empty
// for a step that no row records).
QString versionkey(SchemaStep step);
QString versionvalue(SchemaStep step);
// The lowest 文件版本 a project file may have.
constexpr double kMinimumFileVersion = 7;
// The 文件版本 this program writes: a file of a newer version may hold what
// this program does not know, which saving it would drop.
constexpr double kCurrentFileVersion = 7;

struct SchemaColumn {
    db::ColumnDef def;
    SchemaStep since = SchemaStep::Base;
    // Written into the rows that already exist when an upgrade adds the
    // column (null: they stay NULL).
    QVariant fillExisting;
};

struct SchemaTable {
    QString name;
    SchemaStep since = SchemaStep::Base;
    QList<SchemaColumn> columns;
    // Rows every project holds (values in column order of seedColumns).
    QStringList seedColumns;
    QList<QVariantList> seedRows;
    // Indexes made with the table, each the columns it covers in order.
    QList<QStringList> indexes;
    // Unique indexes likewise. A file made before one was added gets it when
    // it is opened, unless its rows already break it.
    QList<QStringList> uniqueindexes;

    const SchemaColumn* column(const QString& name) const;  // any case
    QStringList columnNames() const;
};

// Every table of the project database, in creation order.
const QList<SchemaTable>& projectschema();
// The description of one table (name in any case); nullptr when unknown.
const SchemaTable* schematable(const QString& name);

// Makes the tables of a new project database in the current layout, fills
// the rows every project holds (sdclist) and writes the three version rows.
// Refused (ProjectError) when the database already holds any of the tables.
void createprojectdatabase(db::Database& db);

// Minor-version upgrade: writes the row 次版本 = "1.0" (when missing), then
// makes fbmc (in the current layout, with id1) and sdclist with its five
// rows. A table or column that already exists is left as it is; any other
// failure rolls the whole upgrade back, row included, and throws
// ProjectError. Running it again changes nothing.
void addfbmcsdclist(db::Database& db);
// Sub-version upgrade: writes the row 子版本 = "1.0" (when missing), then
// adds hlb.deh (existing rows get "0") and hlb.cjlb1. Same rules as above.
void addhlbfields(db::Database& db);

// Runs, in order, each upgrade whose version row is missing (a step without
// a version row: whose tables are missing). Returns the steps that ran.
QList<SchemaStep> upgradeprojectdatabase(db::Database& db);

// Makes the indexes of the current layout that a file lacks (files made by
// older versions have none): look-ups by id, parent and code would read whole
// tables without them. A file that cannot take them (read only) stays as it is.
void ensureprojectindexes(db::Database& db);

// Checking a file before trusting it as a project.
enum class ProjectCheck {
    Ok,
    BadFormat,  // not a database, or without tjb or zjb
    TooOld,     // 文件版本 below 7 or not a number
    TooNew,     // 文件版本 above the one this program writes
};

struct CheckResult {
    ProjectCheck outcome = ProjectCheck::Ok;
    QString message;  // the system's message for the refusal; empty when Ok
    bool ok() const { return outcome == ProjectCheck::Ok; }
};

inline const QString kBadProjectFormat = QStringLiteral("工程文件格式不对，请与当地代理商联系！");
inline const QString kProjectTooOld = QStringLiteral("当前文件版本太低,不能打开！");
// The refusal of a file a newer program wrote, naming both versions.
QString projecttoonew(const QString& fileversion);
// The reason a file is refused whose table `table` is a view.
QString viewinplaceof(const QString& table);
// The refusal of an applied pricing template whose version is too old.
inline const QString kTemplateTooOld = QStringLiteral("采用计价模板的文件版本太低！");

// Whether the file starts as an SQLite database does (every project file
// is one); a foreign or empty file is refused before the engine sees it.
bool issqlitefile(const QString& path);

// What is wrong with a file that was to be read as a project, in one line
// naming it as the user knows it (db::shownname): it does not exist or
// cannot be read, it is a file of another kind (no database, or a database
// without the project's tables), or it is damaged. Empty when it opens as
// a database holding the tables.
QString projectfilefault(const QString& path, const QStringList& tables = {QStringLiteral("tjb"), QStringLiteral("zjb")});
// The refusal of a file that is no usable project: the system's message
// followed by that line (the message alone when nothing more is known).
QString badprojectfile(const QString& path, const QStringList& tables = {QStringLiteral("tjb"), QStringLiteral("zjb")});
// The same after a failure of the database engine on the file: its own
// words when they name the file, else what the file shows.
QString badprojectfile(const QString& path, const db::DbError& error);

// A file without the row 文件版本 passes. A refusal names the file.
CheckResult checkprojectfile(db::Database& db);
// Opens the file read-only for the check and closes it again. A file that
// carries a rollback journal cannot be read so: check a copy of it
// (copyprojectfile) instead.
CheckResult checkprojectfile(const QString& path);

}  // namespace gj::project
