/*
 * Keeps one shared set of dialog hooks, created on first use.
 */
#include "conversions/command_hooks.h"

namespace gj::conversions {

CommandHooks& commandhooks() {
    static CommandHooks hooks;
    return hooks;
}

void resetcommandhooks() { commandhooks() = CommandHooks{}; }

}  // namespace gj::conversions
