#pragma once
// Failures of the database work of this thread, counted over every
// connection: statements that failed while they ran a write, or on a fault
// of the disk, the file, the memory or an interrupt; and writes refused in
// a transaction SQLite had ended itself (Transaction). Work that must be
// all or nothing compares the count before and after: a failure that one
// of its steps caught and told itself still counts.
#include <QtGlobal>

namespace gj::db {

qint64 faultcount();

}  // namespace gj::db
