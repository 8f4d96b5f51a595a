#pragma once
// The layout of the item sheets (grids 1, 10 and 19) from the project's
// layout table bg: the select lists and money-column maps of the sheets,
// the headers, widths, formats and visibility of the grids, and the
// drop-down lists of their columns. settjb also loads the sheets it lays
// out (sheet_loader.h).
#include <QString>
#include <QStringList>

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// The drop-down text of the site-transport material classes (each class
// followed by "|"), one for the program; the row change of a sheet column
// whose lower header reads "运输类型" offers it.
QString& transporttypes();

// A layout caption (bg.mc) as a grid header shows it: the upper header is
// the text before the first "-", the lower header the text after it; a
// caption without "-" is both.
QString upperheader(const QString& mc);
QString lowerheader(const QString& mc);

// Replaces the whole names dj and hj (exactly as spelled) by the unit price
// and total made of their parts: a bare name becomes the sum, a name inside
// a longer expression the sum in parentheses. dj1, zcdj, sbdj, zcfhj ... stay.
QString replacepricenames(const QString& expression);

// Builds the select list and money map of one sheet (1, 10 or 19) from its
// layout rows, without loading it. Returns the list.
QString buildsheetfields(project::ProjectSession& session, int sheet);

// settjb(sheet): 0 builds the select lists and maps of sheets 1, 10 and 19
// and loads each; 1, 10 or 19 only that sheet (the other sheets keep theirs);
// any other value builds and loads nothing. The headers and drop-down lists
// of all three grids are laid out in every case. cursheet is 1 afterwards
// when a sheet was loaded. Returns the columns that could not be evaluated
// and were shown empty, as "sheet N: expression: reason" texts.
QStringList settjb(project::ProjectSession& session, int sheet);

// Lays out the headers of grids 1, 10 and 19 and the drop-down lists
// (settjb steps 1, 3 and 4).
void layoutsheetheaders(project::ProjectSession& session);

// The unit loader's sheet part: settjb(0) for session.curunit.
QStringList loadunitsheets(project::ProjectSession& session);

}  // namespace gj::sheet
