#pragma once
// A command that fills many rows through the row engine at once (the
// spreadsheet and takeoff imports) holds a RowBatch while its rows go in:
//  - the row engine's dialogs stay shut (conversions of a mix or step
//    quota, related items, main materials to choose): each row is filled
//    as it stands in the library, and the command runs to its end without
//    a key pressed; the rows the user may want to convert are left for
//    the conversion panel;
//  - the sheet grids it names tell nothing while their rows change: their
//    views re-read them once, and whatever follows their cursor (the
//    lower tabs, the status band) follows it once, when the batch ends
//    (grid::GridData::Hold). A window shows the sheet drawn once, not row
//    by row, and the command costs what its rows cost.
// end() ends it early, before the command tells its outcome.
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/grid/grid_data.h"
#include "sheet/row_engine_services.h"

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

class RowBatch {
public:
    // grids: the sheet grids the rows go into (null ones are passed over).
    RowBatch(project::ProjectSession& session, std::initializer_list<grid::GridData*> grids);
    ~RowBatch();
    RowBatch(const RowBatch&) = delete;
    RowBatch& operator=(const RowBatch&) = delete;

    // The dialogs open again and the grids tell their views and the
    // cursor's followers; nothing more happens at the batch's end.
    void end();

private:
    project::ProjectSession& m_session;
    RowEngineDialogs m_dialogs;
    bool m_followups;
    std::vector<std::unique_ptr<grid::GridData::Hold>> m_holds;
    bool m_ended = false;
};

}  // namespace gj::sheet
