#pragma once
// Prices changed from the resource tab and the composition panel of the
// sheets: the price-difference columns of one summary row and the saving of
// a mix's composition. The material price formula is material_formula.h,
// the labour price build-up labour_prices.h.
#include <QString>

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

// pricediffrow(row): row `row` of the resource summary (mstj(12), laid out
// by rejg) shows the quota and market price and coefficient its resource
// (column 1) has in rcj, and its totals and differences from them and the
// quantity it shows; the market price bold when it differs from the quota
// price. A row without its resource in rcj is left as it is.
void pricediffrow(project::ProjectSession& session, int row);

// savemixgrid: the mix of the current line of the composition grid
// (mstj(4), code in column 0) takes the composition shown in the mix grid
// (mstj(5), laid out as showcomposition fills it: code in column 0, name 1,
// size and type 2, unit 3, quota price 4, market price 5, amount 6): its
// proportions (cjphb) become the grid's lines with a code (an empty grid
// empties them), its market price the sum of amount x price at "0.00"
// (compositeprice; cells that are no number add nothing), stored through
// savescdj (items' records, summary, price list, users marked for
// repricing) and shown bold in column 5 of the composition line. An item's
// own copy of the composition (cjhlb of currowid), where one exists, is
// rewritten from the grid as well; none is made. One transaction; false
// (told) when the database refuses, or when there is no mix line.
bool savemixgrid(project::ProjectSession& session);

}  // namespace gj::prices
