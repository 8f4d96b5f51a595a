/*
 * Keeps one region database for the whole program and opens it on first request. The holder pairs
 * the connection with the path last tried; closing clears both, which lets the same file be opened
 * again.
 */
#include "platform/common/region_database.h"

#include <QFileInfo>

#include "platform/common/program_state.h"
#include "platform/db/database.h"
#include "platform/files/program_folder.h"

namespace gj::common {
namespace {

struct Holder {
    std::unique_ptr<db::Database> db;
    QString tried;  // the file tried last: a missing or broken one is not tried again
};

Holder& holder() {
    static Holder h;
    return h;
}

}  // namespace

db::Database* systemdb() {
    Holder& h = holder();
    if (h.db && h.db->isOpen()) return h.db.get();
    const QString marker = programstate().region.regionmarker;
    if (marker.isEmpty()) return nullptr;
    const auto file = files::ProgramFolder::fileIn(files::ProgramFolder::home(), marker);
    if (!file || *file == h.tried) return nullptr;
    // Noted before the attempt, so a file that fails is not reopened on each call.
    h.tried = *file;
    if (!QFileInfo(*file).isFile()) return nullptr;
    try {
        auto db = std::make_unique<db::Database>();
        db->open(*file, db::OpenMode::ReadWrite);
        // Moved in only after open() succeeded; a throw leaves the holder's database as it was.
        h.db = std::move(db);
    } catch (const db::DbError&) {
        return nullptr;
    }
    return h.db.get();
}

void setsystemdb(std::unique_ptr<db::Database> db) {
    // Also forgets the tried path, so after setsystemdb(nullptr) the next systemdb() may open the
    // region file again.
    closesystemdb();
    holder().db = std::move(db);
}

void closesystemdb() {
    Holder& h = holder();
    if (h.db && h.db->isOpen()) h.db->close();
    h.db.reset();
    h.tried.clear();
}

}  // namespace gj::common
