#pragma once
// The button array Fortb.cmdqd of the project window's lower pages, one
// handler for every button; other code presses a button by calling it,
// with exactly a click's effect:
//   0 apply the conversion panel        1 cancel every conversion
//   2 apply the item fees of the sheet  3 cancel the selected rows' fees
//   4 add an item fee (Frmaddgcf)       5 delete one item fee
//   6 offshore/inland conversion        8 restore the audited items
//   9 save the bill's work content and features
//   10 terrain factor or uniform installation fees (its caption says which)
// There is no button 7.
namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

// What the window does after the press: button 8 answered Yes disables it.
struct ButtonPress {
    bool disable = false;
};

ButtonPress cmdqd(project::ProjectSession& session, int index);

}  // namespace gj::conversions
