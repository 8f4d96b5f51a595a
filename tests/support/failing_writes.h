#pragma once
// Triggers run on this connection only. The program turns them off on every
// connection it opens (a file's own triggers must never run on its writes);
// a test turns them back on for its fixture's connection to stand in for a
// write the database refuses (a full disk, a locked table).
#include <sqlite3.h>

#include "platform/db/database.h"

namespace gj::test {

inline void runtriggers(db::Database& d) { sqlite3_db_config(d.handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr); }

}  // namespace gj::test
