#pragma once
// The material picker (Frmjg) is a window of the main window's, made on
// first use, and the picker target (where a pick goes) is the main
// window's state. Dialogs and panels below the app layer reach both here;
// the main window fills the port when it loads. An empty entry does
// nothing: no picker opens.
#include <QString>
#include <functional>

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

class Frmjg;

struct PickerPort {
    // Where the next pick goes (0: the current item's composition).
    std::function<void(int target)> setpickertarget;
    // The picker, made when it does not exist yet.
    std::function<Frmjg*()> picker;
    // The picker when it exists; null otherwise.
    std::function<Frmjg*()> existingpicker;
    // The picker over the machines (cjid 3) of the library file, its tree
    // hidden, caption 添加机械, its grid 11400 twips wide, shown modal; the
    // library is opened in it when it shows another.
    std::function<void(const QString& library)> pickmachines;
};
PickerPort& pickerport();

// The picker for a resource of the session's items: target set, opened on
// the session's quota library when it shows another file, and prepared
// with `caption` over the resources coded like `code`. Null when the main
// window has no picker.
Frmjg* prepareresourcepicker(const project::ProjectSession& session, int target, const QString& caption,
                             const QString& code);

}  // namespace gj::prices
