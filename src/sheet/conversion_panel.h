#pragma once
// The conversion panel of a quota row (lower tab 4): what the quota library
// allows to convert for the quota (its hsxx rules: conditions, the mix, the
// step rule) and what the row has converted already (its hsb records). The
// conditions grid is mstj(7), the mix list mstj(14); everything else goes
// into LowerTabView::conversion. Applying and cancelling belong to the
// conversions part; here the panel is only prepared.
#include <QString>

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// loadconversionpanel(key): key is the quota's library id (libraries whose
// items go by id, libversionflag) or its code. A quota not in the library
// leaves the panel hidden with apply and cancel disabled. Rules are left out
// for region code "5". The records read are those of the row at the cursor
// of the current sheet.
void loadconversionpanel(project::ProjectSession& session, const QString& key);

// The empty conditions grid (check box, rule id, condition) and mix grid
// (code, name, unit, price).
void conditionsgridlayout(grid::GridData& grid);
void mixgridlayout(grid::GridData& grid);

}  // namespace gj::sheet
