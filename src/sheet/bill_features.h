#pragma once
// The features of a bill row (项目特征) in the features grid mstj(3), the
// feature text composed from its ticked lines, and the notes of the lower
// tab's note box: a quota's work content and appendix or a bill's rule, the
// chapter note of a quota's top chapter, and the errata of a quota.
//
// The features grid: columns 0 mc (name), 1 dw (unit), 2 tz (value), 3 xs,
// 4 sc (tick box: the line is part of the feature text), 5 stid (key); row
// 0 captions, row 1 the hidden field-name row, lines from row 2.
#include <QString>

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// The empty features grid: its six columns, captions, tick box column and
// hidden field-name row.
void featuregridlayout(grid::GridData& grid);

// loadfeatures(id): the bill's stored lines (tznr), or else the names and
// units of the bill library's features for the bill's code (tzxm), not
// stored. An id of 0 or less does nothing.
void loadfeatures(project::ProjectSession& session, qint64 id);

// The feature text of the grid's ticked, named lines: "n." name (a name
// beginning with a digit is its own number), "=" before a numeric value
// else ":", the value, the unit; lines joined by CR LF.
QString composefeatures(const grid::GridData& grid);

// savefeatures(id): a line whose name, unit or value was edited (current
// column 0 to 2) is ticked; the feature text goes into the bill's xmtz and
// the features box (on the stored colour); the first save stores every
// line of the grid in tznr (sc 1 ticked, 0 not) and shows them again with
// their unit and value cells light yellow, the current line kept. One
// transaction; a failure is told and changes nothing. Returns whether the
// text was stored.
bool savefeatures(project::ProjectSession& session, qint64 id);

// addfeatureline: a new, empty feature line of the bill at the cursor of
// the current sheet. A bill without stored lines first stores what the
// grid shows (savefeatures); then a tznr row with only the bill's id is
// added and the grid shown again, unit and value cells light yellow, the
// cursor on the new line. Returns its grid row; 0 when nothing was added.
int addfeatureline(project::ProjectSession& session);

// shownotes(index) for the current row of the current sheet, into the note
// box (LowerTabView::note): 0 a quota's "[工作内容]：" and "[附注说明]：" or
// a bill's "[计算规则]：", 1 the note of the quota's top chapter, 2 nothing,
// 3 the quota's "[勘误记录]：". A missing record leaves the box empty.
void shownotes(project::ProjectSession& session, int index);

// The note text itself (what shownotes shows), for a row id.
QString notetext(project::ProjectSession& session, qint64 id, const QString& kind, int index);

}  // namespace gj::sheet
