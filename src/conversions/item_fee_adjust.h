#pragma once
// The item-fee adjustment command of the project window (its button
// cmdqd(2)): the full recalculation runs it for each sheet when the project
// has item fees (gcf rows or 费用 rows).
//
// Least form: the adjustments of the item fees themselves are not built
// yet; the command rolls up the current sheet, with the market-price mode
// (1) when option 24 is on, else mode 2, so that the sheet's rows are
// repriced and totalled as they are.
#include <QtGlobal>

namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

// cmdqd(2) on session.cursheet: roll-up mode 1 when optionflags[24] is set,
// else 2. Throws db::DbError when the roll-up fails.
void adjustitemfees(project::ProjectSession& session);

// showfeeadjust: the item fees (gcf) of sheet row `id` in the item-fee grid
// mstj(8): lb, mc, tz, js, xs, rgxs, clxs, jxxs, glxs, the four amounts
// hj × xs × share / 10000 (labour, material, machine, management) and the
// key; the field-name row hidden. Least form: the bases of the row beside
// the grid and the grid's buttons come with the item fees.
void showfeeadjust(project::ProjectSession& session, qint64 id);

}  // namespace gj::conversions
