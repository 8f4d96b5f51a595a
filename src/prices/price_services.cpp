#include "prices/price_services.h"

#include "project/project_session.h"

namespace gj::prices {

void tracematerial(project::ProjectSession& session) {
    if (grid::GridData* g = session.window.mstj(15)) g->setRowCount(g->fixedRows());
}

}  // namespace gj::prices
