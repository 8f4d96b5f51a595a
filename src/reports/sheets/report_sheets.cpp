/*
 * Defines sheet functions that do no work: those with a text result return the empty text, which
 * tells the caller that nothing was left out, and the others return at once. The parameters have
 * no names because none of them is read, and no state is shared or changed.
 */
#include "reports/sheets/report_sheets.h"

// The sheets are not written yet: each leaves the buffer as it found it.
namespace gj::reports {

QString sheettransportweight(project::ProjectSession&, grid::GridData&) { return {}; }
QString sheettransportqty(project::ProjectSession&, grid::GridData&) { return {}; }
void sheetmachineshift(project::ProjectSession&, grid::GridData&) {}
void sheetdesignfee(project::ProjectSession&, grid::GridData&) {}
void sheetsurveyfee(project::ProjectSession&, grid::GridData&) {}
QString sheetfeecompare(project::ProjectSession&, grid::GridData&, Report&) { return {}; }
QString sheetcostcompare(project::ProjectSession&, grid::GridData&, Report&) { return {}; }
void sheethideamounts(grid::GridData&, Report&) {}
void sheetnumbering(grid::GridData&) {}
void sheetfeetable(project::ProjectSession&, grid::GridData&) {}
void sheettotalbudget(project::ProjectSession&, grid::GridData&, Report&, const FieldPositions&) {}
void sheetclassnames(grid::GridData&, int) {}

}  // namespace gj::reports
