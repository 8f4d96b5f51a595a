#pragma once

namespace gj::calc {

// Roll-up state of one project window.
struct RollupWindowState {
    bool lastrollupsheet1 = false;  // the last roll-up was of sheet 1
    bool formulaflag = false;       // a formula row kept its amounts in the level pass
    // Raised by a batch of row changes that rolls the sheet up in full at
    // its end (the spreadsheet import): the short roll-ups (modes 4 and 5)
    // each of its rows would run are passed over, so the batch's cost grows
    // with its rows and not with their square.
    bool shortdeferred = false;
};

// Raises shortdeferred for as long as it lives and puts back what it was,
// however the batch ends.
class ShortRollupsDeferred {
public:
    explicit ShortRollupsDeferred(RollupWindowState& state) : m_state(state), m_before(state.shortdeferred) {
        state.shortdeferred = true;
    }
    ~ShortRollupsDeferred() { m_state.shortdeferred = m_before; }
    ShortRollupsDeferred(const ShortRollupsDeferred&) = delete;
    ShortRollupsDeferred& operator=(const ShortRollupsDeferred&) = delete;

private:
    RollupWindowState& m_state;
    bool m_before;
};

}  // namespace gj::calc
