#pragma once
// The project summary (xmb) of a unit split into its cost columns: building
// jzf, equipment sbf, installation azf and other qsf, by row kind, with
// totals, ratios, indicators and rows linked from other project files.
//
// Least form: the fee table engine calls splitsummary after every run of
// the project summary; the split itself is not built yet (issue N4 builds
// it), so for now it changes nothing and the four columns keep what they
// hold.
namespace gj::project {
class ProjectSession;
}

namespace gj::calc {

// splitsummary: fills the cost columns of the current unit's project
// summary from its grid (mstj 18) and its amounts. Not built yet: does
// nothing.
void splitsummary(project::ProjectSession& s);

}  // namespace gj::calc
