/*
 * Holds the main window's picker functions in one shared port and uses them to prepare the picker
 * for a resource.
 */
#include "prices/forms/picker_port.h"

#include <QFileInfo>

#include "prices/forms/frmjg.h"
#include "project/project_session.h"

namespace gj::prices {

PickerPort& pickerport() {
    static PickerPort port;
    return port;
}

Frmjg* prepareresourcepicker(const project::ProjectSession& session, int target, const QString& caption,
                             const QString& code) {
    const PickerPort& port = pickerport();
    Frmjg* picker = port.picker ? port.picker() : nullptr;
    if (!picker) return nullptr;
    const QString library = session.libraries.quotalibpath;
    // QFileInfo compares the files rather than the spelling of their paths, so a library already
    // shown is not opened again.
    if (!library.isEmpty() && QFileInfo::exists(library) && QFileInfo(picker->picker().path()) != QFileInfo(library))
        picker->dkdek(library);
    if (port.setpickertarget) port.setpickertarget(target);
    picker->prepareresource(caption, code);
    return picker;
}

}  // namespace gj::prices
