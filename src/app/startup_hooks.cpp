/*
 * Keeps one StartupHooks set, built on first use and shared program-wide.
 */
#include "app/startup_hooks.h"

namespace gj::app {

StartupHooks& startuphooks() {
    static StartupHooks hooks;
    return hooks;
}

void resetstartuphooks() { startuphooks() = StartupHooks{}; }

}  // namespace gj::app
