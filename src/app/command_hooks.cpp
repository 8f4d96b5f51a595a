/*
 * Holds one process-wide set of hooks, created on first use; resetting assigns an empty set to it,
 * so references handed out earlier stay valid.
 */
#include "app/command_hooks.h"

namespace gj::app {

CommandHooks& commandhooks() {
    static CommandHooks hooks;
    return hooks;
}

void resetcommandhooks() { commandhooks() = CommandHooks{}; }

}  // namespace gj::app
