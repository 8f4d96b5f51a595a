#pragma once
// The report sheets: rows no query can give, made in the row buffer for the
// reports whose titles ask for them (the record engine dispatches by
// title; the total budget and class-name sheets run inside the builder
// chain). A sheet finds its columns by the exact header text of row 0,
// may change cells and rows but never the columns, shows no dialog, and
// returns what it had to leave out for the status band (empty: nothing).
#include <QString>

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::reports {

class Report;
struct FieldPositions;

QString sheettransportweight(project::ProjectSession& session, grid::GridData& buffer);
QString sheettransportqty(project::ProjectSession& session, grid::GridData& buffer);
void sheetmachineshift(project::ProjectSession& session, grid::GridData& buffer);
void sheetdesignfee(project::ProjectSession& session, grid::GridData& buffer);
void sheetsurveyfee(project::ProjectSession& session, grid::GridData& buffer);
QString sheetfeecompare(project::ProjectSession& session, grid::GridData& buffer, Report& report);
QString sheetcostcompare(project::ProjectSession& session, grid::GridData& buffer, Report& report);
void sheethideamounts(grid::GridData& buffer, Report& report);
void sheetnumbering(grid::GridData& buffer);
// From the window's fee-program grid (mstj(6)); the engine sets the report
// parameter "ysmc" first.
void sheetfeetable(project::ProjectSession& session, grid::GridData& buffer);
// Chain step 10 (titles with "总预算表"), over the run's field positions.
void sheettotalbudget(project::ProjectSession& session, grid::GridData& buffer, Report& report,
                      const FieldPositions& positions);
// Chain step 12: class codes in `column` become class names.
void sheetclassnames(grid::GridData& buffer, int column);

}  // namespace gj::reports
