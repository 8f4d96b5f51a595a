#pragma once
// The library list of the project window (grid 2): what a click on a node of
// a library tree lists. Bill nodes show their bill guide, quota chapters
// their quota items, material chapters the library's resources, main-material
// and equipment chapters their rows, and the units of a project list the
// quota items named like them. The list procedures take a filter, never SQL
// text: a field from the list's own fixed set, a way to match it and a value
// that is always bound, so the lower-tab refresh, the row insertion and the
// keyword search call them too.
//
// The columns the row engine reads from a list row stay put: tick box 0,
// row kind 1 (bill guide), code 2, name 3 and, for the quota rows of a bill
// guide, deb.id in the last column.
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::libraries {

// The node clicked: its text and its key ("i" + number for numbered nodes).
struct BrowseNode {
    QString text;
    QString key;
};

// What a list may be filtered by. Each list knows its own column for each
// field it has (the chapter: deb.sybh, cjb.sybh, zcb.sybid, ZCDM.LBID or the
// catalogue's Category); a field a list lacks lists nothing.
enum class ListField { Chapter, Id, Code, Name, Category };
// EndsWithOneMore: the value followed by exactly one more character at the
// end (a quota code whose last character differs).
enum class Match { Equals, BeginsWith, Contains, EndsWith, EndsWithOneMore };

struct ListTerm {
    ListField field = ListField::Code;
    Match match = Match::Equals;
    QVariant value;  // bound; LIKE patterns escaped
};

// Terms joined by OR; without terms every row of the table is listed.
struct ListFilter {
    QList<ListTerm> anyof;

    static ListFilter where(ListField field, Match match, const QVariant& value) {
        ListFilter f;
        f.anyof.append({field, match, value});
        return f;
    }
    ListFilter& orwhere(ListField field, Match match, const QVariant& value) {
        anyof.append({field, match, value});
        return *this;
    }
};

// What the window shows beside the list after a browse: the tree's tool tip
// (the bill rule), the note box Text5 and its text. Unset: left as it is.
struct BrowseView {
    bool listed = false;  // the list was filled
    std::optional<QString> treetip;
    std::optional<bool> noteshown;
    std::optional<QString> note;
};

// browselibrary(i) for tree i (1 bills, 2 quota chapters, 3 material
// chapters, 4 main-material chapters, 7 units of the project list, 8
// equipment chapters). The list's tool tip is emptied first. listed is false,
// the list otherwise as it was, when the node names nothing the library has,
// the library is not open or the tree is none of these.
BrowseView browselibrary(project::ProjectSession& session, int tree, const BrowseNode& node, grid::GridData& list);

// The bill guide of bill `code` by the window's bill library version: the
// bill row, its work contents, processes and the quota items the bill
// library assigns for the window's quota library. False, the list unchanged,
// without a bill library.
bool showbillguide(project::ProjectSession& session, const QString& code, grid::GridData& list);

// The guide rows of the bill library's DYB_ table of the window's quota
// library whose zyid is `zyid` (ordered by zmid when asked), appended to the
// list as quota rows at outline `level`: tick box, code, name, unit, base
// price with the class's management fee, deb.id. A code the quota library
// lacks adds nothing.
void listguidequotas(project::ProjectSession& session, qint64 zyid, bool byzmid, int level, grid::GridData& list);

// The quota items, the quota library's resources, the main materials of the
// open main-material library (by its kind) and the equipment of the
// equipment catalogue that satisfy the filter, in the list's layout. False,
// the list unchanged, when the library is not open, the filter names a field
// the list does not have or the query fails.
bool listquotaitems(project::ProjectSession& session, const ListFilter& filter, grid::GridData& list);
bool listlibmaterials(project::ProjectSession& session, const ListFilter& filter, grid::GridData& list);
bool listmainmaterials(project::ProjectSession& session, const ListFilter& filter, grid::GridData& list);
bool listequipment(project::ProjectSession& session, const ListFilter& filter, grid::GridData& list);

// The management-fee column of deb for a class: elglf (二类), slglf (三类),
// else ylglf.
QString quotafeecolumn(const QString& regionclass);

// The library that the pane's tree n shows, as browserkind: 1 bills, 2
// quotas, 3 library prices, 4 main materials, 5 project list, 6 equipment;
// 0 for any other tree.
int browserkindoftree(int tree);

}  // namespace gj::libraries
