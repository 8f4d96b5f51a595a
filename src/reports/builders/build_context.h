#pragma once
// One run of the titled report builders: what every builder reads (title,
// query words, positions, options, toggles, region, unit, report
// parameters) and the buffer it reshapes. Built once per fetch from the
// window's state and handed down the chain; the builders change the buffer,
// the report's column titles and this context's own copies (cost names, fee
// program), never the window's or the program's state, so one report run
// cannot change the next.
#include <QList>
#include <QString>
#include <optional>

#include "platform/common/row_colours.h"
#include "project/settings_tables.h"
#include "reports/engine/report.h"
#include "reports/field_positions.h"

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::reports {

struct BuildContext {
    BuildContext(project::ProjectSession& session, grid::GridData& buffer, Report& report);

    project::ProjectSession& session;
    grid::GridData& buffer;  // the row buffer: row 0 the query's column names
    Report& report;          // parameters and column titles

    QString title;  // the report's title
    QString query;  // the query as run: tested for words, never run again
    int flag = 0;   // 1: the per-bill resource table was filled for this fetch
    FieldPositions positions;
    project::OptionFlags options{};  // the project's option flags
    // The report bar's toggles (composite unit prices …) as the window has them.
    bool compositeprices = false;
    bool boldgrid = false;
    bool blankrows = false;
    bool pagenumbers = false;
    QString regioncode;                // common::programstate().region.regioncode
    std::optional<qint64> unit;        // the current unit (glid)
    int cursheet = 1;                  // the window's current item sheet
    int supplementmode = 0;            // a supplementary-item report with an item chosen (-1)
    qint64 reportitemid = 0;           // the bill item a per-item report shows, else 0
    common::CostNames costnames;       // this run's copy of the class names
    int feeprogram = 0;                // this run's fee program (fylist id), from curfeefile
    QList<int> stepsrun;               // the chain's steps this run went through, in order
};

// The context of a run over the window's state: title from the report,
// toggles when the report is the window's ProjectReport, the rest from the
// session, the program state and the report state.
BuildContext makebuildcontext(project::ProjectSession& session, grid::GridData& buffer, Report& report,
                              const QString& query, int flag, const FieldPositions& positions);

}  // namespace gj::reports
