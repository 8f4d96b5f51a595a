#pragma once
// The open project a reader takes data into: a new, empty project database
// in a folder of its own, made once for the whole run, with the program's
// application and a prompter that answers nothing.
#include <QTemporaryDir>

#include "fuzz_support.h"
#include "platform/db/database.h"
#include "project/project_schema.h"

namespace gj::fuzz {

inline db::Database& emptyproject() {
    static QTemporaryDir folder;
    static db::Database* project = [] {
        application();
        ui::setPrompter(std::make_unique<QuietPrompter>());
        auto* d = new db::Database;
        d->open(folder.filePath(QStringLiteral("工程.vxqd")), db::OpenMode::Create);
        project::createprojectdatabase(*d);
        return d;
    }();
    return *project;
}

}  // namespace gj::fuzz
