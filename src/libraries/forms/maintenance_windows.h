#pragma once
// Puts the bill rule library window (Frmqdk) and the data-maintenance
// windows (Frmsjwh, one per kind) behind the library command hooks: each is
// made on first use as a maximised child of the main window's area and
// reused while it lives.
#include <QMdiArea>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

namespace gj::libraries {

class Frmqdk;
class Frmsjwh;

struct MaintenanceWindowServices {
    QPointer<QMdiArea> area;
    // The bill rule library window took the focus or the mouse.
    std::function<void()> billwindowtarget;
    // The name prompt of a new catalogue node.
    std::function<QString(QWidget* parent)> askname;
};

void installmaintenancewindows(const MaintenanceWindowServices& services);

// The windows that exist now; nullptr when none.
Frmqdk* billlibrarywindow();
Frmsjwh* datamaintenancewindow(int kind);

}  // namespace gj::libraries
