/*
 * Keeps one program-wide set of tool hooks, created empty on first use.
 */
#include "tools/command_hooks.h"

namespace gj::tools {

CommandHooks& commandhooks() {
    static CommandHooks hooks;
    return hooks;
}

void resetcommandhooks() { commandhooks() = CommandHooks{}; }

}  // namespace gj::tools
