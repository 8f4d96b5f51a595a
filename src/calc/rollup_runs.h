#pragma once
// How many roll-ups of a sheet the program has run, short and full: a
// batch of row changes (an import) can be seen to run one at its end
// rather than one per row.
namespace gj::calc {

long long rollupruns();

}  // namespace gj::calc
