/*
 * Keeps one CommandHooks for the whole process, created on first use.
 */
#include "exchange/command_hooks.h"

namespace gj::exchange {

CommandHooks& commandhooks() {
    static CommandHooks hooks;
    return hooks;
}

void resetcommandhooks() { commandhooks() = CommandHooks{}; }

}  // namespace gj::exchange
