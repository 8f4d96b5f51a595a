#pragma once
// Commits in a write-ahead log beside the database file ("-wal", with its
// index "-shm"), each synced once: a commit stays durable at one sync of
// the disk, where a rollback journal costs four (the journal twice, its
// folder and the file). For a file this program alone writes while it
// holds it (a window's working copy); every file written from it is in
// rollback-journal mode again (project_copy.h).
namespace gj::db {

class Database;

// Switches an open database's commits to the log. Nothing happens to a
// read-only or in-memory database, or inside a transaction.
void usewriteaheadlog(Database& db);
// Whether the database's commits go to a log.
bool inwriteaheadlog(Database& db);
// Writes the log's commits into the file and empties the log: the file
// alone then holds everything committed. False when a reader of another
// connection kept part of the log from being written back (the log is then
// kept as it is), or inside a transaction; true also without a log.
bool checkpointlog(Database& db);

}  // namespace gj::db
