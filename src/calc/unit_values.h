#pragma once
// The current unit's variables (xtbl) as the window's fee formulas read
// them: loaded into the window's parser by their code, and mirrored into
// sxtbl, the copy the reports read.
namespace gj::project {
class ProjectSession;
}

namespace gj::calc {

// loadunitvars: every xtbl row of the current unit with a code (bl) gives
// the parser that name with its amount (je; an empty amount counts 0),
// replacing what the name held; the unit's sxtbl rows become the same
// codes and amounts. A project without xtbl changes nothing. Throws
// db::DbError when sxtbl cannot be written (nothing of it is then changed).
// The summary variables 0310 to 0316 are made by the fee-table
// recalculation, not here.
void loadunitvars(project::ProjectSession& session);

}  // namespace gj::calc
