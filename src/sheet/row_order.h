#pragma once
// The commands that change the order of rows: moving a row with its subtree
// (miEmove1 … miEmove4), merging repeated rows of one code and name into
// one row (miEhb) and rebuilding the divisions of sheet 1 from the
// chapters of the bills' library codes (miEsort). They work on the grids
// of the session and its project database and ask through ui::ask.
#include <QString>

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

inline const QString kMergeQuestion = QStringLiteral("是否对相同的定额号及名称进行合并？");
inline const QString kSortQuestion = QStringLiteral("是否按章节自动进行排序,提示:排序后结果不能还原!");
// The chapter sort of a sheet without bills: nothing to sort, said before
// the question.
inline const QString kNoBillsToSort = QStringLiteral("分部分项中没有清单，无须按章节排序!");

// moverows(direction) on mstj(curgrid): the cursor row's node with its
// subtree goes 1 one place up among its siblings, 2 one place down, 3 out
// of its parent (below the parent's subtree, one level up), 4 into its
// previous sibling as the last child. A grid without an outline does
// nothing; its cell drop-down list is cleared first. An impossible move
// leaves the tree as it was and the order is written all the same.
//  - Sheets 1 and 10: the order and tree of the sheet into tjb
//    (savesheetorder), bills renumbered; 3 reprices the row above and rolls
//    up from it, 4 rolls up from the moved row; the cursor stays on the
//    moved row. Sheet 19: its order into tjb.
//  - Fee and summary grids: savetableorder, then grid 6 marks its fee file
//    changed, grid 13 recalculates the window's fee summary, grid 18 the
//    project summary, any other the fee table of feetablekind.
void moverows(project::ProjectSession& session, int direction);

// mergequotarows: after kMergeQuestion, rows of the current sheet with the
// same name whose code matches absorb each other: a row takes the first
// same-named row below it when that one has its code, then up to 20 more
// same-named rows (those of its code are absorbed, the others passed
// over). The absorbing row's quantity formula is the sum of the rows'
// quantities ("(f×q1+f×q2…)/f" for a unit with a factor f other than 1),
// its quantity the sum; the absorbed rows go with their details and their
// own resource rows. Rows with other rows below them (bills with items,
// headings) and the resource rows shown below an item are never merged. One transaction; the sheet is rolled up.
// Returns the number of rows absorbed.
int mergequotarows(project::ProjectSession& session);

// sortbychapter: a sheet 1 without bills is told (kNoBillsToSort); else,
// after kSortQuestion, the divisions (分部) of sheet 1 of the
// current unit are made again, one per chapter key of the bills' library
// codes (the first 4 characters of a code starting with a digit, else its
// characters 2 to 7; per 单项 when the unit has 单项 rows), named from the
// region database's dqmc and numbered 1, 2 … in zj and syid; the bills go
// under them in code order; empty quota rows go. Rows other than bills
// whose division went follow the new division of the bill before them,
// else the old division's parent. One transaction; then the sheet is
// rolled up and laid out again. Returns false when nothing was done (No,
// no bills, a database failure, which is told).
bool sortbychapter(project::ProjectSession& session);

// The chapter key of a bill's library code.
QString chapterkey(const QString& debh);

}  // namespace gj::sheet
