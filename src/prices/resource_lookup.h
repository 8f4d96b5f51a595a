#pragma once
// The lookup grid under the resource summary (mstj(15)): for the resource
// of the summary's current row, the items that use it (反查子目) or what it
// is made of (材料组成计算).
#include <QString>

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

// 反查子目: the items of the current unit that use resource `code`
// directly, then those that use it through a mix or machine shift. Columns:
// 1 item code, 2 name, 3 unit, 4 quantity, 5 unit price, 6 total, 7 the
// resource consumed, 8 the consumption the quota library gives for the
// entered code (quantity × library amount, "0.000"; empty without one),
// 9 that less column 7 ("0.000", bold beyond 0.001). Two heading rows, the
// field names hidden.
void listusers(project::ProjectSession& session, const QString& code);

// 材料组成计算: labour while material prices are calculated shows its price
// build-up rows (PriceManulCalFoundation, as an outline; grid tag "1");
// any other resource its composition at price-list prices (code, name,
// unit, quantity, market price, amount; tag "2"). Nothing for a code the
// price list lacks.
void listcomposition(project::ProjectSession& session, const QString& code);

}  // namespace gj::prices
