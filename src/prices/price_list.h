#pragma once
// The project's price list (cjb) as the sheet's row engine uses it: making
// sure a resource entered into a row is listed, choosing the code of a
// resource typed by name and price, and giving a quota row's main
// materials their library code, model (规格) and price.
#include <QString>
#include <QtGlobal>

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

// Makes sure `code` is in the session's price list cjb, and for a mix each
// of its components (cjphb): copied from the project of window `sourceslot`
// when that is another open window holding it, else from the session's
// quota library. Then the hlb prices of the code (dedj, scdj) follow the
// price list. A code found nowhere changes nothing. One transaction.
void addtopricelist(project::ProjectSession& session, const QString& code, int sourceslot);
// The same with the source project's database itself (the project rows
// were copied from, which may be a file held in the side slot); nullptr or
// the session's own database: the quota library only.
void addtopricelist(project::ProjectSession& session, const QString& code, db::Database* source);

// The code to use in hlb for a resource typed by name and market price: a
// code of the project's resources (base, or base "-" n) with that name and
// price, else the first free variant base "-" n (n from 1). The row
// `rowid` itself does not count as a user of a code. No other effect.
QString resourcecode(project::ProjectSession& session, const QString& base, const QString& name, double price,
                     qint64 rowid);

// The main-material and equipment records (cjlb 5 and 6) of item `rowid`
// whose name is found in the window's main-material library (zcb of a
// kind-0 library, ZCDM/ZCDJ of a kind-1 library) take that record's code,
// model (规格) and price (dedj and scdj). Records not found stay.
// Returns how many records changed.
int setmainmaterial(project::ProjectSession& session, qint64 rowid);

}  // namespace gj::prices
