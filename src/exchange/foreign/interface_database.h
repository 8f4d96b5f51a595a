#pragma once
// The interface databases the program ships beside itself (接口配套1.mdb
// for cost files of format A, 接口配套2.mdb for the .prj files): which
// project template and quota library a foreign file's specialty takes
// (table 计价模板), and the statements that carry a setting of the foreign
// file into the new project (table gcxx).
//
// Those statements are the program's own SQL, shipped as data, one per
// row; the foreign value they carry is always bound, never pasted into the
// text. Each runs under an authorizer that lets it read and UPDATE the
// project's tables and nothing else (no insert, delete, schema change,
// pragma or attach).
#include <QString>
#include <QVariant>
#include <optional>

namespace gj::db {
class Database;
class TableSource;
}  // namespace gj::db

namespace gj::exchange {

struct TemplateChoice {
    QString templatename;  // mbmc: a project file of 模板文件, without extension
    QString library;       // dek: the quota library's name
};

// The first 计价模板 row whose zymc is the specialty and whose dwmc is the
// name (an empty name matches an empty or NULL dwmc only). nullopt when
// none matches or the table cannot be read.
std::optional<TemplateChoice> choosetemplate(const db::TableSource& iface, const QString& specialty,
                                             const QString& name);

// The first 计价模板 row whose zymc is the specialty and whose ID is the
// foreign quota database's number (compared by value). nullopt when none
// matches, the id is empty or the table cannot be read.
std::optional<TemplateChoice> choosetemplatebyid(const db::TableSource& iface, const QString& specialty,
                                                 const QVariant& id);

// Runs one interface statement on the project with the foreign value:
//  - a statement containing "select" (the shipped form
//    "select FIELD from TABLE [where …]") puts the value into that field
//    of the first row it selects, nothing when it selects none;
//  - any other statement runs as written, with the value bound to its one
//    parameter "?" when it has one.
// Returns why it was refused or failed; empty when it ran.
QString runinterfacestatement(db::Database& project, const QString& sql, const QVariant& value);

}  // namespace gj::exchange
