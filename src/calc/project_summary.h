#pragma once
// The project summary (xmb) of a unit split into its cost columns: building
// jzf, equipment sbf, installation azf and other qsf, by row kind, with
// totals, ratios, per-area indicators and rows linked from other project
// files. The fee table engine evaluates each row's amount je, shows the
// table in grid 18 (xsxmb) and then calls splitsummary.
//
// Row kinds (lb): 建筑, 安装, 设备, 小计, 价差, 其他, 合计, 比例, 指标, 关联,
// 单项; a row with an empty kind is left alone.
#include <QString>

namespace gj::project {
class ProjectSession;
}

namespace gj::calc {

// splitsummary: works on grid 18 of the session (its columns found by the
// field-name row, the last fixed row; the row key stid in the last column;
// an empty cell reads 0) and the current unit. Nothing with 2 grid rows or
// fewer.
//  1. Linked rows (关联) first: linksummaryrow from the formula and the note,
//     then the parser constant f<n> (n: the row's number among the data
//     rows) is that row's je.
//  2. Every row with a kind, in grid order: jzf, sbf, azf start from 0 (not
//     a linked row); a 建筑 or 安装 row whose formula starts with the code of
//     a sheet row of the unit (the text before the first "+") gets that
//     row's id in sl; then by kind:
//       建筑  sbf = the rest after "+" (or sbf) when the formula names sbf;
//             jzf = jzzj when it names jzzj, else formula − sbf part;
//       安装  the same with jsbf and azzj into azf;
//       设备  sbf = sbf+jsbf;  小计  jzzj, sbf+jsbf, azzj;  价差  jzljc, azljc;
//       合计  jzf, sbf, azf each the formula with f1 … f<k> the column's
//             values of the rows above; it becomes the last total row;
//       比例  je 100 (grid only); each column 100 × (last total's column /
//             its je, rounded to 4 decimals; an empty je counts 1);
//       指标  each of jzf, sbf, azf, qsf and je the last total's / jzmj (0
//             counts 1), rounded to 2 decimals;
//       单项  jzf, sbf, azf, qsf, je each the formula with f1 … f<N> the
//             column's values of all data rows;
//     and qsf = je − jzf − sbf − azf, rounded to 2 decimals.
// A ratio or indicator row before any total row, and a ratio whose total
// is 0, get 0. Roundings go half to even. Every value is stored through
// saveauxcell (cell and xmb field); only a ratio row's je stays in the grid
// alone. A formula that cannot be evaluated leaves its cell as it was.
// The constants f1 … are removed at the end, so that no later formula reads
// them as row references.
void splitsummary(project::ProjectSession& s);
// Off: splitsummary looks each code of 2.2 up by a statement of its own
// instead of all of them in one pass (tests compare the two).
void setsummarycodelookups(bool together);

// linksummaryrow: columns jzf, sbf, azf, qsf, je of grid-18 row `row`, in
// that order, from the braced names of `formula` ("{jzzj}{sbf}{azzj}": the
// k-th name fills the k-th column; a piece without "{" uses up no column;
// names after the fifth are ignored): the je of the xtbl row of that name
// and the current unit's id in the file `path`, 0 when there is none. An
// empty path reads the window's own database. Another file is opened
// read-only through the side slot after the project-file check; a file that
// does not exist or fails the check sets all five columns to 0.
void linksummaryrow(project::ProjectSession& s, int row, const QString& formula, const QString& path);

// normalisesummary: every xmb row of the current unit, in id order and
// counted from 0, gets a kind from its name: 其他, then (a later test wins)
// 小计 when the name holds 小计 and the row is the first or second; 合计,
// with hj set, when it holds 合计, or 态投资 but not 比例; 价差 for 年价差;
// 比例 for 比例; 指标 for 单位投资. hj is never cleared. One transaction;
// throws db::DbError.
void normalisesummary(project::ProjectSession& s);

}  // namespace gj::calc
