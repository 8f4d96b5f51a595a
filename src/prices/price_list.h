#pragma once
// The project's price list (cjb) as the sheet's row engine uses it: making
// sure a resource entered into a row is listed, choosing the code of a
// resource typed by name and price, and giving a quota row's main
// materials their library code, model (规格) and price.
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <memory>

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
//    SCXS as sdc and sdcxs (the class number, 0 where it is empty or no
//    number). The quota sum (source quota prices)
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

// resourcecode(code, name, price, rowid): the code under which item
// `rowid` (0: none) keeps a resource of that name and market price:
//  1. the code of the first record of another item with that name (case
//     counts) and price when it is a variant (base "-" n) or `code` itself;
//  2. `code` itself when it is no variant and no other item uses it;
//  3. for a variant asked for, the last code (in code order) of the records
//     of other items with that name and price;
//  4. else a new variant: the base, "-" and one more than the largest
//     number after "base-" in use (only "base-" digits count: a code that
//     merely begins with the base is another resource's).
// Steps 3 and 4 mark the resource summary stale (recalcflags 0 and 2).
QString resourcecode(project::ProjectSession& session, const QString& code, const QString& name, double price,
                     qint64 rowid);

// While it lives, step 4 of resourcecode for a base of plain ASCII in `db`
// reads every variant of the base once, then only the records added since
// (by stid, the table's AUTOINCREMENT key, which grows with each record
// added unless an INSERT writes it, as none of the batches does): a batch that gives thousands of main
// materials new variants does not read all the variants for each. A
// record deleted or given another code while it lives makes the next ask
// read every variant again. Scopes do not nest; a second one on the same
// database changes nothing.
class VariantNumbering {
public:
    explicit VariantNumbering(db::Database& db);
    ~VariantNumbering();
    VariantNumbering(const VariantNumbering&) = delete;
    VariantNumbering& operator=(const VariantNumbering&) = delete;
    struct State;

private:
    std::unique_ptr<State> m_state;
};

// The size and type (规格) the quota library's main-material table zck
// gives the main material `code` of library quota `deid`; empty when the
// library has no such table (feature flag 6) or row.
QString mainmaterialsize(project::ProjectSession& session, const QVariant& deid, const QString& code);

inline const QString kMainMaterialsFailed = QStringLiteral("主材未能列出，本子目未作修改：");

// setmainmaterial(rowid): the main materials and equipment (cjlb 5 and 6)
// of quota item `rowid`, just entered at the cursor of the current sheet,
// become 主材 rows of their own below it, in record order: each inserted
// (insertrow kind 4) and filled from its code (fillrowfromcode kind 4);
// its name the size and type the library's zck table gives for the quota
// and code; its prices from the last record of another item with that code
// and a price, else of a variant of the code, else the user's
// supplementary library (code and name), with the code resourcecode gives
// for that price; quantity and formula by the item's unit factor f and
// quantity (option 4 counts the consumption into the quantity, else into
// sh); tz the item. Each row is priced. Then the item is current again,
// loses the records that now stand as rows and is priced. A resource whose
// row is refused or whose code the library does not list stays in the
// item. Returns how many rows were made. One transaction: a database
// failure takes the rows back, is told (kMainMaterialsFailed and the
// reason) and gives 0.
int setmainmaterial(project::ProjectSession& session, qint64 rowid);

}  // namespace gj::prices
