#pragma once
// Pricing one item row of the current unit in the project database: read
// the row and its resources, run the pricing rules (row_pricing.h) and write
// back what changed, the row and the prices of its percentage resources, in
// one transaction.
#include <QtGlobal>
#include <optional>

#include "calc/row_pricing.h"

namespace gj::db {
class Database;
}
namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::calc {

enum class PriceRowOutcome {
    NoRow,  // no tjb row has the id
    Priced,
    UnitPriceShortcut,  // sheet 10 in unit-price mode: hj = dj x gcl only
    NotPriced,          // a heading (delb 0) outside mode 5
};

// Prices the tjb row `id` on the session's current sheet. mode 5 also
// prices delb 0 rows and clears a childless row's price first; callers pass
// 1 otherwise. Compiles the fee programs first when they are out of date
// (feetablesdirty, never compiled, or compiled for another unit). A
// database failure rolls the row back and is thrown as db::DbError.
PriceRowOutcome pricerow(project::ProjectSession& session, qint64 id, int mode);

// The same for a row of the current sheet's grid: the id is the text of the
// grid row's last column (an empty or non-numeric id counts 0), and the grid
// row is redrawn from the database at the end (refreshrow).
PriceRowOutcome pricerow(project::ProjectSession& session, grid::GridData& sheetgrid, int gridrow, int mode);

// The settings pricing takes from the session: sheet, mode, unit-price mode,
// option 23 and the decimals of pricefmt and totalfmt.
PricingSettings pricingsettings(const project::ProjectSession& session, int mode);

// Reads a row for pricing: its fields (those of `fields`, TjbFields
// indexes), whether it has children, and its resources in stored order.
// None when there is no such row.
std::optional<PricingRow> readpricingrow(db::Database& db, qint64 id, const std::vector<int>& fields);
// Writes what pricing changed: the changed fields among `fields`, and the
// new prices of the percentage resources.
void writepricingresult(db::Database& db, const PricingRow& row, const PricingResult& result,
                        const std::vector<int>& fields);

}  // namespace gj::calc
