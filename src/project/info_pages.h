#pragma once
// The project information pages of upper tab 0: the page tree (gcxxtree),
// what a click on a page shows (a text page in the rich-text box, or grid 0
// over the gcxx rows of a section or over a side table), the heading of a
// data page's grid, fields "<#key#>" of text pages filled from gcxx and the
// unit's variables, the basis of the estimate (编制依据) and a unit's own
// description page. Page texts are Qt rich text (HTML).
//
// Page definitions travel with the project file, so their queries run as
// one read-only statement under an authorizer that allows reads of the
// project's tables only; the current unit is bound.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "platform/db/database.h"

namespace gj::db {
class Query;
}

class QTextDocument;

namespace gj::project {

class ProjectSession;

// One gcxxtree row.
struct InfoPage {
    QString syid;  // page code; a unit's own page: the unit's stid
    QString mc;    // name, the node text
    QString path;  // text page: template file; data page: its definition
    QString nr;    // text page: its text; data page: column widths "|"
    QString row1;  // data page: heading captions "|"
    QString row2;  // data page: optional second heading row
    bool operator==(const InfoPage&) const = default;
};

// The pages in tree order (the project's own pages; units' own pages
// are not nodes of the tree).
QList<InfoPage> infopages(db::Database& db);
// The page of a name; the current unit's own page wins over the
// project's when it has one.
std::optional<InfoPage> readpage(db::Database& db, const QString& name, std::optional<qint64> curunit = {});
std::optional<InfoPage> readpagebycode(db::Database& db, const QString& code);

// Heading rows and widths of a data page's grid.
struct PageGridLayout {
    int rows = 2;        // 2, or 3 with row2
    int fixedrows = 2;
    QStringList row1;    // captions of heading row 0, one per column
    QStringList row2;    // captions of heading row 1 (empty: none)
    QList<int> widths;   // twips, by column
    bool operator==(const PageGridLayout&) const = default;
};
PageGridLayout setuppagegrid(const InfoPage& page);

enum class PageKind {
    Text,     // nodes 1-3: rich-text box and its bar
    Info,     // gcxx rows of a section
    Side,     // rows of a side table
    Missing,  // no page row: the grid stays as it was
};

// What showing a node does (loadgcxx), computed without a window.
struct PagePlan {
    PageKind kind = PageKind::Missing;
    QString section;        // Info: the section code
    QString auxtable;       // table behind grid 0 (Info: "gcxx")
    int auxtablekind = 2;   // earthwork page: 1 with "lb=1", else 2
    QString query;          // Side: the query to run; its last column is the key
    QString keycolumn;      // Side: stid, rowid (zlje), or empty: the page is read-only
    QVariantList params;    // bound values of the query (the unit)
    bool earthwork = false;       // 生成土方定额(&R) shows
    bool colourfirstrow = false;  // first data row gets &HFFFF
    bool rowsediting = false;     // 插入/删除 enabled
    PageGridLayout layout;
};
// position is the node's 1-based position in the tree.
PagePlan planpage(db::Database& db, int position, const QString& nodetext, std::optional<qint64> curunit);

// Sets the window's auxtable and auxtablekind from a plan (Missing and
// Text leave them).
void applyplan(ProjectSession& session, const PagePlan& plan);

// Rows of a query: column names and the rows' values.
struct PageData {
    QStringList columns;
    QList<QVariantList> rows;
};
// Runs one read-only select over the project's tables; nullopt when the
// text is not exactly one read-only statement, reads anything else, or
// fails.
std::optional<PageData> runpagequery(db::Database& db, const QString& sql, const QVariantList& params = {});
// The same query read row by row, for a reader that takes each row as it
// comes: `columns` hears the column names once, then `row` each row's
// values (by position, as runpagequery gives them); false when the query
// cannot run (runpagequery's nullopt): the rows already handed are the
// reader's to drop. The readers run while the query's restrictions hold:
// they must not use the database.
bool readpagequery(db::Database& db, const QString& sql, const QVariantList& params,
                   const std::function<void(const QStringList& columns)>& columns,
                   const std::function<void(const db::Query& row)>& row);
// The gcxx rows of a section: id, bl, mc, nr, stid, by id.
PageData infosection(db::Database& db, const QString& section);

// Whether name is a table of the project (an auxtable must be one before a
// grid-0 edit is stored into it).
bool validauxtable(db::Database& db, const QString& name);

// ---- fields of text pages ----

// key → value: gcxx rows (every section), then the variables of the
// units (xtbl) that gcxx does not name. Every figure is the project's, of
// one scope whichever unit is current: a key the units' variables carry
// (zjf, rgf, glf …) shows the sum over the units (gcgl rows with a
// library) of each unit's figure as its fee summary shows it (rounded to
// the 合价小数位 decimals), written to those decimals; zzj the units'
// totals; whatever gcxx keeps for it. The project summary's own figures
// (xzzj, JTZZJ, jjzb), which every unit holds for the whole project, are
// taken as the current unit holds them, not added up.
QList<QPair<QString, QString>> fieldvalues(db::Database& db, std::optional<qint64> curunit);
// Items of the field combo: key "—" caption, from gcxx 0103 and 0104 and
// the unit's variables.
QStringList fielditems(db::Database& db, std::optional<qint64> curunit);
// What becomes of a field whose key has no value: kept as written (the
// page editor's preview), removed (printed report pages), or replaced by
// as many blanks as the marker has characters (description pages, so a
// form keeps its layout); the last two also remove the short marker "<#>"
// and an empty key "<##>".
enum class UnknownField { Keep, Remove, Blanks };
// Replaces every "<#key#>" of the document's text with the key's value
// (keys compared without case), as text in the surrounding format, at any
// position of the text. Returns the count of fields given a value.
int fillfields(QTextDocument& doc, const QList<QPair<QString, QString>>& values,
               UnknownField unknown = UnknownField::Keep);
// The text a field item inserts: "<#key#>" for "key—caption", empty
// without the dash.
QString fieldinsertion(const QString& item);

// The page text of a text node: its stored text (nr); else its page file
// (path, an .htm page of Qt rich text): the stored path itself when it is
// an absolute path of an existing file, else the file of that name in the
// program folder's 用户报表, in the folder of the node's kind first (by its
// 1-based position in the tree: 1 封面, 2 填表说明, 3 总说明), then in
// 用户报表 itself. Empty when none is found. Nothing outside 用户报表 is
// taken from a relative path, and only .htm (.html) files are read.
QString pagetext(const InfoPage& page, const QString& programfolder, int position);

// The most a page file (.htm, a text node's page or a Word template) may
// hold: such a page of rich text is a few tens of KB; a file past this is
// none, and the editor would spend seconds and hundreds of MB laying it out.
inline constexpr qint64 kMostPageBytes = 4 * 1024 * 1024;
// A page file read whole as UTF-8; nullopt, with the reason in `error`
// (naming the file), when it cannot be read or holds more than
// kMostPageBytes.
std::optional<QString> readpagefile(const QString& path, QString* error = nullptr);
// loaddescpage: the text a text node shows. Editing (filled false): the
// page as written. Viewing: its fields filled from the project's
// information (fieldvalues); a field whose key has no value becomes as
// many blanks as its marker has characters, so a form keeps its layout,
// and an empty field ("<##>", "<#>") is removed.
QString loaddescpage(db::Database& db, const InfoPage& page, std::optional<qint64> curunit,
                     const QString& programfolder, int position, bool filled);
// Stores an edited text page's text into its row.
bool savedescpage(db::Database& db, const InfoPage& page, const QString& html);

// ---- the basis and a unit's own description page ----

void writebasis(db::Database& db, const QString& text);
QString readbasis(db::Database& db);

enum class UnitPageResult {
    NoProjectPage,  // no "0101" page: only shown
    Existed,        // the unit already has its page: only shown
    Created,
    Declined,       // No to the question: nothing shown
};
// 创建单位工程编制说明 for the current unit.
UnitPageResult createunitdescription(ProjectSession& session);

// ---- lower trees ----

enum class TreeAction {
    LoadPage,        // tree 0: loadgcxx
    BrowseLibrary,   // trees 1-4, 7, 8: browselibrary(i)
    Workbook,        // tree 4, image 6: 主材文件/<name>.xls
    ResourceFilter,  // tree 5: rejg(text)
    Report,          // tree 6: loadview(1, text)
    None,
};
TreeAction treeaction(int tree, int image);
// The workbook of a price-list node inside 主材文件; nullopt when the name
// is not plain or the file does not exist.
std::optional<QString> workbookpath(const QString& programfolder, const QString& nodetext);

}  // namespace gj::project
