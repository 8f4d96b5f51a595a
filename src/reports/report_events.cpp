#include "reports/report_events.h"

#include "reports/report_records.h"

namespace gj::reports {

void ProjectReportEvents::fetchrecord(Report& report) {
    if (!session) return;
    QString query = report.query();
    if (query.trimmed().isEmpty()) return;
    int flag = 0;
    fetchreportrecords(*session, report, query, flag);
}

}  // namespace gj::reports
