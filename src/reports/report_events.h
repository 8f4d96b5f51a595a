#pragma once
// The project window's handlers of its report's events. loadview installs
// them on the window's report (ProjectReport::handlers) and points them at
// the window's session before every run.
//
//  - initialize: before the records are fetched (parameters, page setup,
//    header and footer boxes);
//  - fetchrecord: once per run; hands the report's query to the report data
//    engine (fetchreportrecords), which appends the records;
//  - pagestart: before each page is laid out, with the page's number and
//    its first record current.
//
// These are the plain handlers: the fetch passes the stored query as it
// is; initialise and page start change nothing.
#include "reports/engine/report.h"

namespace gj::project {
class ProjectSession;
}

namespace gj::reports {

class ProjectReportEvents : public ReportEvents {
public:
    project::ProjectSession* session = nullptr;
    void fetchrecord(Report& report) override;
};

}  // namespace gj::reports
