#pragma once
// The lower tab pages of the project window follow the current row of the
// current sheet (seletab): the library list in step with the row, a bill's
// features and work content, a quota's or chapter's notes, the composition,
// the conversion panel, the sub-item fee program, the item fees, the
// quantity lines and the audit page. Grids are filled in the session's
// GridData; texts, colours, the button panel in view and enabled buttons go
// into the session's LowerTabView (lower_tab_view.h), which the window shows.
#include <QString>

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// seletab: refreshes the open lower tab (window.lowertab) for the row at
// the cursor of sheet `cursheet`. A row without a numeric id changes
// nothing. Bill texts typed since their last save are saved first, into the
// bill they were typed for. The window is told (LowerTabView::refreshed)
// every time.
void seletab(project::ProjectSession& session);

// On a sheet tab (upper tab 1, 2 or 8): the sheet that tab shows becomes
// `cursheet` and the lower tab pages show the row at its cursor as it now
// stands (seletab). A command that worked on another sheet, or changed the
// row's figures, leaves the pages on what the user sees. False on other
// tabs, where nothing is done.
bool showcursorrow(project::ProjectSession& session);

// The code the library list locates: cut before its first "+", then before
// its first "*".
QString locatecode(const QString& code);

// The work content of a bill from the bill library's lines: an empty line
// is left out (but counted), a line beginning with a digit is taken as it
// is, any other is numbered k "." by its place k; each ends with CR LF.
QString numberedworkcontent(const QStringList& lines);

}  // namespace gj::sheet
