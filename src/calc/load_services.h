#pragma once
// What the project window needs of the calculation part before that part is
// complete: bringing the current unit up to date for an upper tab (loadjs)
// and repricing the rows of fee files marked changed (chazj).
namespace gj::project {
class ProjectSession;
}

namespace gj::calc {

// Brings the current unit up to date for upper tab `tab` (lb 1: a full
// recalculation). For the sheet tabs 1, 2 and 8 the current sheet and grid
// become 1, 10 and 19 and the lower tab is refreshed.
void loadjs(project::ProjectSession& session, int lb, int tab);

// Every fee file of the current unit marked "修改": the rows that use it get
// the repricing mark zjid 0, and the mark is cleared to a blank.
void chazj(project::ProjectSession& session);

}  // namespace gj::calc
