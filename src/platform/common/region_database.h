#pragma once
// The region database (systemdb): the first *.sys file of the program
// folder, a small database holding the quick wizard's remembered choices
// (set), the recent-file list (filelist) and the chapter names of the bill
// codes (dqmc). It is opened once, writable, and kept open while the
// program runs.
#include <QString>
#include <memory>

namespace gj::db {
class Database;
}

namespace gj::common {

// The open region database; opened on first use from the region file that
// start-up found (programstate().region.regionmarker) in the program folder.
// nullptr when there is none or it cannot be opened.
db::Database* systemdb();
// Puts an open region database in place (the quick wizard, tests); nullptr
// closes the one open.
void setsystemdb(std::unique_ptr<db::Database> db);
void closesystemdb();

}  // namespace gj::common
