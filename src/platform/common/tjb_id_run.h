#pragma once
// A run of rows inserted into tjb one after another (an import of many
// rows): while it is open on a database, common::nexttjbid keeps what it
// read once instead of reading it for every row: the table's name as the
// schema spells it and the project's mark of used ids. Its largest id is
// still read each time, so rows taken back by a rollback give their ids
// again as before. The mark is read again after common::keeptjbid raises
// it; nothing else writes it while rows go in.
// Runs do not nest: one opened inside another changes nothing.
namespace gj::db {
class Database;
}

namespace gj::common {

class TjbIdRun {
public:
    explicit TjbIdRun(db::Database& db);
    ~TjbIdRun();
    TjbIdRun(const TjbIdRun&) = delete;
    TjbIdRun& operator=(const TjbIdRun&) = delete;

private:
    bool m_owner = false;  // false for a run opened inside another
};

}  // namespace gj::common
