#pragma once
// A project session's database as the creation routine makes it, for tests
// that build their rows on an empty project.
#include <QString>
#include <memory>

#include "platform/db/database.h"
#include "project/project_schema.h"
#include "project/project_session.h"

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

}  // namespace gj::test
