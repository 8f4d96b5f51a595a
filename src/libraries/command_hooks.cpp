/*
 * Hands out one process-wide set of hooks, which a reset empties in place.
 */
#include "libraries/command_hooks.h"

namespace gj::libraries {

CommandHooks& commandhooks() {
    static CommandHooks hooks;
    return hooks;
}

void resetcommandhooks() { commandhooks() = CommandHooks{}; }

}  // namespace gj::libraries
