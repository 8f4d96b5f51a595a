/*
 * Keeps one process-wide set of hooks, created empty on first use.
 */
#include "calc/command_hooks.h"

namespace gj::calc {

CommandHooks& commandhooks() {
    static CommandHooks hooks;
    return hooks;
}

void resetcommandhooks() { commandhooks() = CommandHooks{}; }

}  // namespace gj::calc
