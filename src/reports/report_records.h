#pragma once
// The report data engine: a report's records from its query, through the
// window's row buffer (ProjectWindowState::msbb).
//
// fetchreportrecords(session, report, query, flag, progress, status),
// called by the fetch handler (ProjectReportEvents::fetchrecord) with the
// query it rewrote; the buffer is reset to one row at every call:
//  1. a query naming "gcxxtree" and "syid='0101'" becomes the current
//     unit's own first page when the unit has one;
//  2. the query runs read-only on the project database (one select over
//     the project's tables, nothing else; see project::runpagequery): its
//     column names go into row 0 from column 1, its records into rows 1 …;
//     a query that cannot run leaves the header row only and `status` names
//     the report. A report parameter written "[name]" in the query stands
//     for its value only: it is bound, never written into the SQL (inside a
//     quoted literal the literal is joined with the bound value), and a name
//     outside quotes that is no parameter of the report runs nothing;
//  3. an information page (a query on "gcxxtree") is built in a document of
//     its own from the row's nr, else its page file, else the report's own
//     rich-text box "RichTextBox1"; its fields "<#name#>" take the report
//     parameters' texts (an unknown name and the short marker "<#>" are
//     removed) and the page goes into "RichTextBox1": no records;
//  4. the report sheets run by title (every test is made, in order);
//  5. an empty buffer ends the call without records;
//  6. the field positions are found (findfieldpositions) and the builder
//     chain runs (buildchain);
//  7. every visible buffer row 1 … becomes one record: each report field
//     that has a query column of the same name (compared without case)
//     takes that column's cell, given by the field's type code: an empty
//     cell as empty text; for codes other than 1 a cell that is no number
//     as 0; codes 3 and 5 as a number, 7 as yes/no, 8 as a date, 1 and any
//     other as the text. A text field "单价" holding "元" (outside the
//     composite unit-price analysis) carries the bill's text: a 清单 row's
//     text is remembered, other rows show the last one remembered.
// `flag` is the caller's: 1 when it filled the per-bill resource table for
// this fetch; it chooses the position names. `progress` (when given) hears
// (done, total) through the hand-off and (0, total) at its end. `status`
// (when given) receives what the status band should say (a query that
// could not run, what a report sheet left out), else it is emptied.
// Returns the number of records handed over, or nullopt when the query
// could not run.
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace gj::db {
class Database;
}
namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::reports {

class Report;

// The query with each "[name]" turned into a bound parameter holding the
// report parameter's value (a number parameter as a number; inside a quoted
// literal "' || ? || '" with the value as text, while a "[…]" there that
// names no parameter stays literal text); nullopt when a name outside quotes
// is no parameter of the report or a "[" there is not closed.
struct BoundQuery {
    QString sql;
    QVariantList params;
};
std::optional<BoundQuery> bindparameters(const QString& query, const Report& report);

using FetchProgress = std::function<void(int done, int total)>;
// The progress the fetch handler passes on: the main window installs its
// progress bar here (one bar for the program); empty: nobody listens.
FetchProgress& fetchprogress();
std::optional<int> fetchreportrecords(project::ProjectSession& session, Report& report, QString& query, int& flag,
                                      const FetchProgress& progress = {}, QString* status = nullptr);

// Step 2 of fetchreportrecords: the query (one read-only select over the
// project's tables, its parameters bound) loaded into the buffer as its
// header row and rows: the column names into row 0 from column 1,
// each record's values as their texts into a row of its own. False when
// the query cannot run; the buffer then keeps an empty header row.
bool loadreportbuffer(db::Database& db, const QString& sql, const QVariantList& params, grid::GridData& buffer);

// Where an information page's file is read: its stored path when that is an
// existing .htm file, else a .htm file of that name in 用户报表's folders
// 填表说明, 封面 and 总说明 (in this order), then in 用户报表 itself (where
// the program ships its pages); empty when none.
QString infopagefile(const QString& path, const QString& programfolder);

}  // namespace gj::reports
