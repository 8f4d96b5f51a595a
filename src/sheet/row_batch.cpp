#include "sheet/row_batch.h"

#include <utility>

#include "project/project_session.h"

namespace gj::sheet {

RowBatch::RowBatch(project::ProjectSession& session, std::initializer_list<grid::GridData*> grids)
    : m_session(session), m_dialogs(session.rowengine.dialogs), m_followups(session.rowengine.followupsuppressed) {
    session.rowengine.dialogs = {};
    session.rowengine.followupsuppressed = true;
    for (grid::GridData* g : grids)
        if (g) m_holds.push_back(std::make_unique<grid::GridData::Hold>(*g));
}

RowBatch::~RowBatch() { end(); }

void RowBatch::end() {
    if (std::exchange(m_ended, true)) return;
    m_session.rowengine.dialogs = m_dialogs;
    m_session.rowengine.followupsuppressed = m_followups;
    // The last grid held is told first: the first named, the sheet most
    // commands end on, is the one the cursor's followers are left on.
    while (!m_holds.empty()) m_holds.pop_back();
}

}  // namespace gj::sheet
