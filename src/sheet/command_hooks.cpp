#include "sheet/command_hooks.h"

namespace gj::sheet {

CommandHooks& commandhooks() {
    static CommandHooks hooks;
    return hooks;
}

void resetcommandhooks() { commandhooks() = CommandHooks{}; }

}  // namespace gj::sheet
