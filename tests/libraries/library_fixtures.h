#pragma once
// Small libraries and project databases made inside the tests.
#include "platform/db/database.h"
#include "platform/files/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <memory>

namespace gj::test::libs {

// Makes a database file from an SQL script (folders made as needed).
inline QString makeDb(const QString& path, const QString& script) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    db::Database db;
    db.open(path, db::OpenMode::Create);
    db.executeScript(script);
    db.close();
    return path;
}

inline QString inHome(const QString& relative) {
    return files::ProgramFolder::home() + QLatin1Char('/') + relative;
}

// A quota library with CJB, DEB and whatever the extra script adds.
inline QString quotaLibrary(const QString& name, const QString& extra = {}) {
    return makeDb(inHome(QStringLiteral("定额文件/") + name + QStringLiteral(".dde")),
                  QStringLiteral("CREATE TABLE cjb (cjid Text(20), mc Text(100), dedj Double, cjlb Short Integer);"
                                 "CREATE TABLE deb (id Long Integer, deh Text(20), mc Text(100));"
                                 "CREATE TABLE decjb (deh Text(20), cjid Text(20), sl Double);") +
                      extra);
}

// A project database holding the tables opening a quota library touches.
inline std::unique_ptr<db::Database> projectDb(const QString& dir) {
    auto db = std::make_unique<db::Database>();
    db->open(dir + QStringLiteral("/project.vxqd"), db::OpenMode::Create);
    db->executeScript(QStringLiteral(
        "CREATE TABLE xtbl (stid INTEGER PRIMARY KEY AUTOINCREMENT, glid Long Integer DEFAULT 0,"
        " syid Text(20) COLLATE NOCASE, bl Text(50) COLLATE NOCASE, mc Text(50) COLLATE NOCASE, je Double);"
        "CREATE TABLE tjb (id Long Integer, glid Long Integer, yslb Long Integer);"));
    return db;
}

}  // namespace gj::test::libs
