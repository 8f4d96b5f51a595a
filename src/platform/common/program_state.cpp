/*
 * Holds the one program-wide state object, created on the first call of programstate().
 */
#include "platform/common/program_state.h"

#include "platform/db/database.h"

namespace gj::common {

ProgramState::ProgramState() = default;
// Defined here because unique_ptr needs the complete Database type to delete it, and the header
// only declares it.
ProgramState::~ProgramState() = default;

ProgramState& programstate() {
    static ProgramState state;
    return state;
}

}  // namespace gj::common
