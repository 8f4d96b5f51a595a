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

// Site transport of power-line works. The class list is the quota library's
// 工地运输计算表 (read only); the weight sheet keeps the unit's weights in
// the project (tbl工地运输重量, per unit and 运输类型) and titles the report
// columns fb1 … fb10 with the divisions it weighed (with a report); the
// quantity sheet reads those weights, working them out first when the unit
// has none. Both name in their result the divisions past the tenth.
QString sheettransportweight(project::ProjectSession& session, grid::GridData& buffer, Report* report);
QString sheettransportweight(project::ProjectSession& session, grid::GridData& buffer);
// The quantities to `places` (as the sheet prints them), each class's
// terrains making its total.
QString sheettransportqty(project::ProjectSession& session, grid::GridData& buffer, int places = 3);
void sheetmachineshift(project::ProjectSession& session, grid::GridData& buffer);
void sheetdesignfee(project::ProjectSession& session, grid::GridData& buffer);
void sheetsurveyfee(project::ProjectSession& session, grid::GridData& buffer);
// Units (cost) or fee files (fee) side by side in eight slots; the result
// names those that found no slot.
QString sheetfeecompare(project::ProjectSession& session, grid::GridData& buffer, Report& report);
QString sheetcostcompare(project::ProjectSession& session, grid::GridData& buffer, Report& report);
void sheethideamounts(grid::GridData& buffer, Report& report);
void sheetnumbering(grid::GridData& buffer);
// The project summary by kind of works: each row (its unit-tree code in
// the column "syid") gets the building, installation and equipment cost of
// the unit projects at and below it, as their project summaries split
// them, their total in 合计 and what the parts leave of it in 其他费.
void sheetprojectsummary(project::ProjectSession& session, grid::GridData& buffer);
// The measures list: after the measures sheet's items the query gave, the
// lines of the unit's measure tables (csxmb, then qtcsf) under a heading
// 总价措施项目, each with its base in words (gs1, else its formula in words), rate
// and amount; heads of rows below them and total rows are left out.
void sheetmeasurelines(project::ProjectSession& session, grid::GridData& buffer);
// From the window's fee-program grid (mstj(6)); the engine sets the report
// parameter "ysmc" first.
void sheetfeetable(project::ProjectSession& session, grid::GridData& buffer);
// Chain step 10 (titles with "总预算表"), over the run's field positions.
void sheettotalbudget(project::ProjectSession& session, grid::GridData& buffer, Report& report,
                      const FieldPositions& positions);
// Chain step 12: class codes in `column` become class names.
void sheetclassnames(grid::GridData& buffer, int column);

}  // namespace gj::reports
