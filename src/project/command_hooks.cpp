/*
 * Keeps one shared set of hooks, created empty on first use.
 */
#include "project/command_hooks.h"

namespace gj::project {

CommandHooks& commandhooks() {
    static CommandHooks hooks;
    return hooks;
}

void resetcommandhooks() { commandhooks() = CommandHooks{}; }

}  // namespace gj::project
