/*
 * Collects the state of one builder run in a single object. The constructor binds the session,
 * buffer and report by reference, so all three must outlive the context. makebuildcontext then
 * copies the remaining values in from the report, the session, the program state and the report
 * state.
 */
#include "reports/builders/build_context.h"

#include "platform/common/program_state.h"
#include "project/project_session.h"
#include "reports/report_services.h"

namespace gj::reports {

BuildContext::BuildContext(project::ProjectSession& s, grid::GridData& b, Report& r) : session(s), buffer(b), report(r) {
    costnames = common::defaultcostnames();
}

BuildContext makebuildcontext(project::ProjectSession& session, grid::GridData& buffer, Report& report,
                              const QString& query, int flag, const FieldPositions& positions) {
    BuildContext ctx(session, buffer, report);
    ctx.title = report.title();
    ctx.query = query;
    ctx.flag = flag;
    ctx.positions = positions;
    ctx.options = session.optionflags;
    // Any other kind of report fails the cast and keeps all four toggles false.
    if (const auto* own = dynamic_cast<const ProjectReport*>(&report)) {
        ctx.compositeprices = own->toggles.compositeprices;
        ctx.boldgrid = own->toggles.boldgrid;
        ctx.blankrows = own->toggles.blankrows;
        ctx.pagenumbers = own->toggles.pagenumbers;
    }
    ctx.regioncode = common::programstate().region.regioncode;
    ctx.unit = session.curunit;
    ctx.cursheet = session.cursheet;
    ctx.supplementmode = reportstate().supplementmode;
    ctx.reportitemid = reportstate().reportitemid;
    // Replaces the defaults set by the constructor.
    ctx.costnames = common::programstate().costnames;
    ctx.feeprogram = session.curfeefile;
    return ctx;
}

}  // namespace gj::reports
