#pragma once
// The fee tables of a unit project: the measure and other-item tables
// (csxmb, qtcsf, qtxmf, qtgzf), the price-difference tables (jzjc, azjc),
// the fee summaries (hzb), the project summary (xmb) and the utility price
// sheets (fdjs). Each row's amount is its formula's value, or the sum of its
// children, times its rate; the table's total becomes a unit variable that
// the next tables and the fee summary read. The sheet totals of the unit are
// carried into its variables first (sumunittotals).
//
// Every public operation runs in one transaction: a database failure rolls
// the whole run back and is told to the user. A formula that cannot be
// evaluated gives its row 0 and is named in one message after the run.
#include <QString>
#include <QStringList>

namespace gj::project {
class ProjectSession;
}

namespace gj::calc {

// The six measure and other-item tables in feetablekind order: 1 csxmb,
// 2 qtcsf, 3 qtxmf, 4 qtgzf, 5 jzjc, 6 azjc.
const QStringList& feetablenames();
// The table of a feetablekind; any other value csxmb.
QString feetablename(int feetablekind);

// The unit variable that holds a fee table's total (csxmb qsf, qtcsf dlf,
// qtxmf qtf, qtgzf lxf, jzjc jzljc, azjc azljc; other tables their name).
QString feetablevariable(const QString& table);

// What a run found wrong: the rows whose formula failed ("表 第n行: gs").
struct FeeRunReport {
    bool ok = true;           // false when the database failed and the run was rolled back
    QStringList badformulas;  // rows whose formula could not be evaluated (they got 0)
};

// jfjs: recalculates one fee table of the current unit. table: a table
// name or "1".."6" (feetablekind numbering). key: empty for the current
// unit (hzb: the window's feesummaryfile); "-1" makes a row without formula
// sum the rows below it in every unit (the project summary). show 1 or 2
// redisplays the table in its grid (xscsb, xsjfb, xsxmb); 0 does not.
// The default fee summary (file 0) also writes the unit's gf, sj and zzj,
// recalculates the measure table when its file's total is jzzj or azzj and
// then the project summary.
FeeRunReport jfjs(project::ProjectSession& s, const QString& table, const QString& key = {}, int show = 0);

// recalcunitfees: unit totals and variables, then the price-difference,
// measure and other-item tables in dependency order, the separate fee
// summaries (fylist lb -1) and last the default fee summary.
FeeRunReport recalcunitfees(project::ProjectSession& s);

// sumunittotals: the level-0 工程 rows of the current unit's sheets summed
// into its xtbl variables (sheet 1: group 01, sheet 10: group 02 with prefix
// j, all sheets: group 03 with prefix de) and into its gcgl row (jzf, azf,
// sbf, zdj); also szcjc, jzcjc, tshj, dezdj and the additional-fee
// variables gcfhj, gcf1..gcf9. A unit without variables first receives the
// variable set of the unit with the highest glid.
FeeRunReport sumunittotals(project::ProjectSession& s);

// The message shown for a report with bad formulas or a failed run; empty
// when there is nothing to tell.
QString feerunmessage(const FeeRunReport& r);

}  // namespace gj::calc
