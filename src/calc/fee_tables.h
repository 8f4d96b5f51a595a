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

// jfjs: recalculates one fee table of the current unit. table: csxmb,
// qtcsf, qtxmf, qtgzf, jzjc, azjc (also "1".."6", feetablekind numbering),
// hzb, xmb or fdjs; zjb is only shown; any other text does nothing. key:
// empty for the current unit (hzb: the window's feesummaryfile; fdjs a text
// key); "-1" makes a row without formula sum the rows below it in every
// unit (the project summary).
//
// The amounts in scope start from 0 (not fdjs); the rows are evaluated
// children first, top rows in LayerID order, rows under a missing top row
// not at all. A row's value is its formula, else the sum of its children
// (a total row: of the other top rows; fdjs: its own amount), times its
// rate in percent (not xmb), in the total format (fdjs "0.000"); later rows
// read it as F<id> while the run lasts, and a reference to a row not yet
// evaluated reads 0 (references left by anything before are removed when
// the run starts). With a quantity the value is a unit price.
//
// Then the table publishes its total (the last total row's value): the six
// tables and fdjs as their variable (feetablevariable) in the parser and
// xtbl, with the class rows "_x" as qsf_x / qtf_x / dlf_x; xmb as xzzj,
// JTZZJ and jjzb, after which the summary is shown and its cost columns
// split (splitsummary); hzb as its file's note and zj variable, and the
// default fee summary (file 0) also as the unit's gf and sj (its lines coded
// gf and sj, whatever their names) and zzj (its total rows and those of the
// unit's other summaries), each 0 when no line has it, then the
// measure table when its file's total is jzzj or azzj, then the project
// summary with key "-1".
//
// show 1 refreshes the formula, amount and unit price of grid 11 (while it
// shows this table) or grid 13 in place, or shows zjb again; 2 shows the
// table again (xscsb of feetablekind, xsjfb, xszjb); other values nothing.
// The project summary is always shown, once, as it is published.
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
// variable set of the unit with the highest glid. A pass that finds no top
// row sets every variable of its group to 0.
FeeRunReport sumunittotals(project::ProjectSession& s);

// The message shown for a report with bad formulas or a failed run; empty
// when there is nothing to tell.
QString feerunmessage(const FeeRunReport& r);

}  // namespace gj::calc
