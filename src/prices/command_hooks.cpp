/*
 * Keeps one shared set of hooks, emptied in place by resetting.
 */
#include "prices/command_hooks.h"

namespace gj::prices {

CommandHooks& commandhooks() {
    static CommandHooks hooks;
    return hooks;
}

void resetcommandhooks() { commandhooks() = CommandHooks{}; }

}  // namespace gj::prices
