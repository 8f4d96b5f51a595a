#pragma once
// A project session's database as the creation routine makes it, for tests
// that build their rows on an empty project.
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "support/test_support.h"

namespace gj::test {

// Gives the session a new project database: in memory, or in the file
// `path` when one is given.
inline db::Database& newprojectdb(project::ProjectSession& s, const QString& path = {}) {
    s.projectdb = std::make_unique<db::Database>();
    if (path.isEmpty())
        s.projectdb->openMemory();
    else
        s.projectdb->open(path, db::OpenMode::Create);
    project::createprojectdatabase(*s.projectdb);
    return *s.projectdb;
}

// Gives the session a writable copy of the shipped template `name`
// (模板文件/<name>.vxqd) in the test's temporary folder.
inline db::Database& templatecopy(project::ProjectSession& s, const QString& name) {
    const QString copy = tempDir() + QStringLiteral("/") + name + QStringLiteral(".vxqd");
    QFile::copy(dataBuild() + QStringLiteral("/模板文件/") + name + QStringLiteral(".vxqd"), copy);
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    s.projectdb = std::make_unique<db::Database>();
    s.projectdb->open(copy, db::OpenMode::ReadWrite);
    return *s.projectdb;
}

// The rows of a query, each as its fields joined by "|".
inline QStringList rowsof(db::Database& db, const QString& sql, const QVariantList& params = {}) {
    QStringList out;
    for (db::Recordset rs = db.query(sql, params); !rs.eof(); rs.moveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.fieldCount(); ++i) fields << rs.field(i).toString();
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

}  // namespace gj::test
