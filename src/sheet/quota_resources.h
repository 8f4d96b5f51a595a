#pragma once
// The resource composition (工料机) of one quota row: the quota's library
// composition with its nested quotas expanded into hlb records of the row,
// the mixes and machines it uses copied into the project's mix table and
// price list, the percentage resources priced, and adjustment records so
// that the row's labour, material and machine sums equal the quota's base
// prices, plus a management-fee record.
#include <QString>
#include <QtGlobal>

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// Builds the resources of tjb row `rowid` from quota `key` (deb.id when
// the library is addressed by id, else deb.deh). A row that already has
// resources is left alone and false comes back. A failing write to the
// project throws db::DbError; the caller's transaction takes it back.
bool rebuildresources(project::ProjectSession& session, qint64 rowid, const QString& key);


}  // namespace gj::sheet
