#pragma once
// The project window's handlers of its report's events. loadview installs
// them on the window's report (ProjectReport::handlers) and points them at
// the window's session before every run.
//
//  - initialize: before the records are fetched: the project's page set-up
//    (uniform orientation, bold grid, blank rows, header boxes bb1–bb3,
//    footer texts), the report parameters (loadreportparams, for the first
//    bill only) and the bill's or supplementary item's own parameters
//    (页数, 总页数, 清单工作内容, 清单项目特征, 清单定额号);
//  - fetchrecord: once per run: the stored query adapted (bill paging, the
//    resource-quantity work tables, price differences, composite prices,
//    one item's rows, content rows, parameters and the unit filter:
//    query_rewrite.h) and handed to the report data engine
//    (fetchreportrecords); nothing is fetched for an empty query, an
//    unknown parameter (ProjectReport::status names it) or a
//    supplementary-item report without a chosen item;
//  - pagestart: before each page: the page number text "编页" and, on the
//    unit-price analysis sheet, the item slots of the page's bill.
// The handlers show no dialog but the supplementary-item choice, which
// command_hooks().frmbcde opens.
#include <optional>
#include <vector>

#include "reports/engine/report.h"

namespace gj::project {
class ProjectSession;
}

namespace gj::reports {

// The bill a bill-paged report shows: its sheet, its number on that sheet
// (tjb.id1: a sheet numbers its bills from 1 until the unit's rows are
// linked to their bills) and its row.
struct PagedBill {
    int sheet = 0;
    qint64 number = 0;
    qint64 row = 0;
};

class ProjectReportEvents : public ReportEvents {
public:
    project::ProjectSession* session = nullptr;
    void initialize(Report& report) override;
    void fetchrecord(Report& report) override;
    void pagestart(Report& report) override;

    // The bill of the page the last fetch of a bill-paged report read; none
    // while the report is not paged by bill.
    std::optional<PagedBill> pagedbill;

    // The unit's bills in page order, read once for all the runs of a
    // bill-paged report (a run per bill) and read again when the unit, the
    // database or any row of it changed since.
    struct BillPages {
        const void* database = nullptr;
        qint64 unit = -1;
        qint64 changes = -1;  // the connection's count of changed rows when read
        std::vector<PagedBill> bills;
    };
    BillPages billpages;
};

// The 20 box names of an analysis slot (slot i: name + i).
const QStringList& analysisslotboxes();

// Marks the item row and its subtree in the current sheet with qdid = the
// per-item report's item (the rows a restricted query then shows).
void markitemrows(project::ProjectSession& session, qint64 itemid);

}  // namespace gj::reports
