#pragma once
// The column layout behind "隐藏\显示列": which columns of the grid on the
// current upper tab are hidden, their captions, and the item sheets' row
// height. The dialog (forms/frmsetl) shows a ColumnLayout and hands back the
// ticks; these procedures read and write the layout table bg and xtxx 行高.
#include <QList>
#include <QString>
#include <QStringList>

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// The grid of an upper tab (0 → 0, 1 → 1, 2 → 10, 3 → 11, 4 → 12, 5 → 13,
// 7 → 18, 8 → 19); -1 for the reports tab and any other.
int gridofuppertab(int tab);
// The layout bgid of a grid: the grid number plus its offset minus 1 (grid
// 11: 10 + feetablekind, kinds 5 and 6 counted as 4; 12 → 16, 13 → 18,
// 18 → 20; others the grid number); 0 for no grid.
int layoutofgrid(const project::ProjectSession& session, int grid);

struct ColumnLayout {
    int grid = -1;     // the grid the dialog works on; -1: none (empty list)
    int layoutid = 0;  // its bg layout; 0: none found
    QStringList captions;
    QList<bool> hidden;
    QString rowheight;  // the row-height box: grid 1's current height
};

// The dialog's load: the layout of the current upper tab's grid, its rows
// made from the grid's field-name (last fixed) row when it has none; a
// "内容" caption of grids 1 and 10 listed as "序号".
ColumnLayout loadcolumnlayout(project::ProjectSession& session);

// Leaving the caption box: `remembered` (the caption the box was filled
// with) becomes `text` in the first layout row of that caption and in every
// list item of that caption. Nothing when unchanged or without a layout.
// Returns the box's text (the stored caption).
QString renamecolumn(project::ProjectSession& session, ColumnLayout& layout, const QString& remembered,
                     const QString& text);

// OK: a changed numeric row height into xtxx 行高; the hidden flags of the
// layout's rows in list order; every grid but 1 hides or shows its columns
// at once, the project summary takes the new upper captions; sheets 1, 10
// and 19 are saved in order and laid out again. One transaction for the
// writes; a failure is told and changes nothing. Returns whether stored.
bool applycolumnlayout(project::ProjectSession& session, const ColumnLayout& layout,
                       const QList<bool>& ticked, const QString& rowheight);

}  // namespace gj::sheet
