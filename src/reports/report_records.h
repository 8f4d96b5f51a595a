#pragma once
// The report data engine: a report's records from its query, through the
// window's row buffer (ProjectWindowState::msbb).
//
// fetchreportrecords(session, report, query, flag), called by the fetch
// handler (ProjectReportEvents::fetchrecord) with the query it rewrote:
//  1. the buffer is reset to one row;
//  2. the query runs read-only on the project database (one select over
//     the project's tables, nothing else; see project::runpagequery): its
//     column names go into row 0 from column 1, its records into rows 1 …;
//     a query that cannot run leaves the header row only. A report
//     parameter written "[name]" in the query stands for its value only: it
//     is bound, never written into the SQL (inside a quoted literal the
//     literal is joined with the bound value), and a name outside quotes
//     that is no parameter of the report runs nothing;
//  3. (the report sheets and titled builders reshape the buffer here);
//  4. every visible buffer row 1 … becomes one record: each report field
//     that has a query column of the same name (compared without case)
//     takes that column's cell, given by the field's type code: an empty
//     cell as empty text; for codes other than 1 a cell that is no number
//     as 0; codes 3 and 5 as a number, 7 as yes/no, 8 as a date, 1 and any
//     other as the text.
// `flag` is the caller's: 1 when it filled the per-bill resource table for
// this fetch. Returns the number of records handed over, or nullopt when
// the query could not run.
#include <QString>
#include <QVariantList>
#include <optional>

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

std::optional<int> fetchreportrecords(project::ProjectSession& session, Report& report, QString& query, int& flag);

}  // namespace gj::reports
