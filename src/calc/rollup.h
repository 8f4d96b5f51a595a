#pragma once
// Roll-up of an item sheet: reprices the rows marked for repricing
// (zjid = 0) and totals every heading, bill and content row from its
// children, level by level from the deepest outline level up to the top,
// after pricing the rows derived from other rows (sheet-1 bill copies,
// percentage items, rule quantities, building-area quantities) and, on
// sheet 19, before the formula items. Works on the session's current sheet
// (cursheet) and unit and the sheet's grid; progress goes to the loader's
// progress callback (sheet::loadprogress), the main window's bar.
#include <QString>
#include <QStringList>
#include <vector>

#include "calc/rollup_state.h"

namespace gj::project {
class ProjectSession;
}

namespace gj::calc {

// The roll-up state of a project window (kept in its ProjectSession).
RollupWindowState& rollupstate(project::ProjectSession& session);

struct RollupReport {
    QStringList warnings;  // rule rows that could not be used
};

// rollupsheet(mode): 4 short roll-up of the grid's current row and its
// ancestors, then the common end without the grid refresh; 5 the short
// roll-up alone; 6 the level pass, then cursheet = 10 and the common end;
// any other mode the full roll-up. The full roll-up reads the sheet's rows
// and resources in a few queries, prices and totals in memory and writes
// the changed rows in one transaction.
RollupReport rollupsheet(project::ProjectSession& session, int mode);

// While one is open, the full roll-up writes the rows of the sheet but
// leaves its grid as it is, instead of showing every row's values again:
// for a caller that loads the whole sheet anew right after it (the
// spreadsheet import), reading neither the values nor the styles of the
// grid's rows in between.
class SheetReloadFollows {
public:
    SheetReloadFollows();
    ~SheetReloadFollows();
    SheetReloadFollows(const SheetReloadFollows&) = delete;
    SheetReloadFollows& operator=(const SheetReloadFollows&) = delete;

private:
    bool m_before;
};

// rollupsheet(mode) of a sheet whose rows are all to be repriced: what it
// leaves is what marking every row of the sheet (zjid = 0) and then
// rollupsheet(mode) leave, without writing the marks first where no step
// before the level pass reads them. Rows whose amounts come out as they
// were are not written at all. Where a step does read them (rule rows,
// percentage items, sheet 19), or when the roll-up fails, the marks are
// written.
RollupReport rollupsheetrepriced(project::ProjectSession& session, int mode);

// The full roll-up (mode 1) of what a change of the rows `ids` (rows
// written or pasted, parents that lost rows) reaches: those rows, every row
// the full roll-up prices again whatever changed (marked and rule rows) and
// their ancestors are priced and totalled as the full roll-up does them, and
// only their grid rows are shown again. Every other row keeps what it holds,
// which is what the full roll-up gives it when the sheet was rolled up
// before. A sheet whose derived rows follow rows anywhere (sheet 10 in the
// unit-price mode, sheet 19, percentage items) is rolled up in full.
RollupReport rolluprows(project::ProjectSession& session, const QList<qint64>& ids);

// Totals parent row id from its children with one aggregate query and
// writes it. levelpass: a parent none of whose children has hj + sbf other
// than 0 is zeroed (a formula row keeps hj, dj, hj1, dj1) instead of
// totalled. The short roll-up uses it row by row.
void totalparent(project::ProjectSession& session, qint64 id, bool levelpass);

// ---- the totalling rule, shared by both ways ----
// The sums of a parent's children in the order of the children-sum query:
// 0 hj, 1..11 rgf clf jxf zcf sbf glf lr scrgf scclf scjxf dezcf (x gcl),
// 12..23 jctz zlhj zzjf zjgcf zjf csf jjf gf sj grs qyglf lrf, 24..27
// dejgc jgc zcfhj zgj (x gcl), 28 hj1, then f1..fn. kNull: empty.
struct ChildSums {
    std::vector<double> s;
    bool anyValued = false;  // a child whose hj + sbf is not 0
};
struct TotalSettings {
    bool option38 = false;
    int pricedecimals = 2;
    int totaldecimals = 2;
    int feecolumns = 0;  // n
};
// The field names of the sums (index as above); rgf is read x jcxs on sheet 19.
const QStringList& childsumfields();
// Applies the totals to the parent's values (by TjbFields index). Returns
// true when a formula row kept its amounts (the formula flag).
bool applyparenttotals(std::vector<double>& values, const QString& lb, const QString& jsgs, const ChildSums& sums,
                       const TotalSettings& settings, bool levelpass);

// Item rows are priced from their resources; every other row is a parent.
bool isitemkind(const QString& lb);

}  // namespace gj::calc
