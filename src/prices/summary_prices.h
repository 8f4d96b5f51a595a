#pragma once
// Prices changed from the resource tab and the composition panel of the
// sheets: the price-difference columns of one summary row, the market price
// a material price formula gives a resource, the manual price build-up of a
// labour resource and the saving of a mix's composition.
#include <QString>
#include <optional>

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

// The market price the window's material price formula (matpriceformula,
// while matpricecalc is on) gives resource `code`: the formula is worked out
// by the expression parser over the numeric fields of the resource's row of
// the price list (cjb), never run as SQL. None when the calculation is off,
// the formula empty, the resource not listed, or the formula names anything
// but a numeric field of cjb holding a value (as a select of it would give
// no value, and the price stays as it was).
std::optional<double> matpricevalue(project::ProjectSession& session, const QString& code);

// calcresourceprice(code): the manual price build-up of labour resource
// `code` (PriceManulCalFoundation rows of that cjid, in stored order):
// each row with a calculation formula (formula1) takes its value as Price,
// its parent (layerid without its last four characters) the sum of the
// Price of all its descendants; the last row ticked isprice gives the
// resource's price (two decimals), stored as quota and market price
// (savescdj). Returns whether a price was stored.
//
// Least form: the formula1 text is worked out as it stands; turning the
// calculation basis (formula) into formula1 and the named price terms of
// the labour tables come with the labour price tables.
bool calcresourceprice(project::ProjectSession& session, const QString& code);

// savemixgrid: the mix of the current line of the composition grid
// (mstj(4), code in column 0) takes the composition shown in the mix grid
// (mstj(5), laid out as showcomposition fills it: code in column 0, name 1,
// size and type 2, unit 3, quota price 4, market price 5, amount 6): its
// price, the sum of amount × price (compositeprice; cells that are no number
// add nothing), goes into column 5 of the composition line (bold), into the
// price list (cjb.scdj) and into scdj of every hlb record of the mix; the
// mix's proportions (cjphb) and the current item's own copy of them (cjhlb
// of currowid) are replaced by the grid's lines with a code. One
// transaction; false (told) when the database refuses, or when there is no
// mix line.
bool savemixgrid(project::ProjectSession& session);

}  // namespace gj::prices
