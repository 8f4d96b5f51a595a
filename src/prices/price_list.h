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

// addtopricelist(code, sourceslot): the project's price list (cjb) and
// compositions (cjphb) for a resource just put into an item.
//  - A code the price list lacks is listed from the project of window
//    `sourceslot` (when that is another open window holding it), else from
//    the quota library, at the prices of the code's latest item record
//    when there is one (what the caller just wrote). A listed code stays as
//    it is, and its item records (classes 1 to 4) take its prices.
//  - A mix or machine whose composition the project does not know yet
//    brings it from the library (from the other project when it has it),
//    in the library's order; each component is listed from the source
//    window's project (this one for the own slot) else the library, sc
//    on unless the source says off, a three-materials library's scbh and
//    SCXS as sdc (1 or 0) and sdcxs. The quota sum (source quota prices)
//    and market sum (the price list's market prices) times the amounts,
//    each at "0.00": a library quota price other than 0 and the quota sum
//    leaves the balancing component phbtz (the difference, added to the
//    market sum); a library quota price of 0 gives the mix's records and
//    price-list row the quota sum; a market sum other than 0 and the
//    library's market price gives them the market sum.
// Items whose records take another price are marked for repricing (zjid
// 0). Codes are bound. One transaction (a savepoint inside a caller's): a
// database failure takes it back and is thrown on as db::DbError.
void addtopricelist(project::ProjectSession& session, const QString& code, int sourceslot);
// The same with the source project's database itself (the project rows
// were copied from, which may be a file held in the side slot); nullptr or
// the session's own database: this project, then the quota library.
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
