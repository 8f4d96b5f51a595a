#pragma once
// Folder prices/: the project's price list, resource lists and the
// resource summary. Calls libraries/, project/ and sheet/; the price
// windows are reached through command_hooks.h.
//
// What the project window needs of the resources part before that part is
// complete.
namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

// Fills the lower grid of the resource tab (mstj(15)) with the composition
// of the selected material or the quota rows that use it; until the
// resource summary is built the grid is left empty (its header only).
void tracematerial(project::ProjectSession& session);

}  // namespace gj::prices
