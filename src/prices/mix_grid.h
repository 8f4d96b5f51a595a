#pragma once
// The contents of one mix (配合比) as the lower tabs' grid mstj(5) shows
// them, written back to the project: the mix's proportions (cjphb), the
// item's own copy of them (cjhlb), the mix's price in the price list and
// on every resource line that uses it.
#include <QString>
#include <QtGlobal>

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

// savemixgrid(item, mix): grid 5's lines (from its first data row: 0 code,
// 1 name, 2 specification, 3 unit, 4 quota price, 5 market price, 7
// consumption) become the proportions of mix `mix` and the mix lines of
// item `item`; the mix's market price is the sum of price times consumption
// (cjb.scdj and hlb.scdj of the mix). Lines without a code are skipped. One
// transaction; nothing is done without a mix code or a grid.
void savemixgrid(project::ProjectSession& session, qint64 item, const QString& mix);

}  // namespace gj::prices
