#pragma once

namespace gj::calc {

// Roll-up state of one project window.
struct RollupWindowState {
    bool lastrollupsheet1 = false;  // the last roll-up was of sheet 1
    bool formulaflag = false;       // a formula row kept its amounts in the level pass
};

}  // namespace gj::calc
