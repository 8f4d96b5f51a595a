/*
 * Keeps one program-wide set of hooks, made on first use, emptied in place.
 */
#include "reports/command_hooks.h"

namespace gj::reports {

CommandHooks& commandhooks() {
    static CommandHooks hooks;
    return hooks;
}

void resetcommandhooks() { commandhooks() = CommandHooks{}; }

}  // namespace gj::reports
