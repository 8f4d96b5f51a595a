#pragma once
// A long import stopped as a user stops it: Esc pressed on the main window
// while the import shows its progress, at a chosen call of the bar (the
// bar answers every call while one of these stands).
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/ui/progress_bar.h"
#include "sheet/sheet_loader.h"

namespace gj::test {

// The bar's calls counted (`calls`), Esc pressed on the window at the call
// numbered `at` (0: never), and whether the bar was reset at the end.
struct EscapeAtCall {
    explicit EscapeAtCall(int at) {
        ui::StoppableRun::interval() = 0;
        sheet::loadprogress() = [this, at](int value, int maximum) {
            if (value > 0) ++calls;
            if (calls == at && value > 0)
                QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            if (value == 0) ended = true;
        };
    }
    ~EscapeAtCall() {
        sheet::loadprogress() = {};
        ui::StoppableRun::interval() = 40;
    }
    QWidget window;
    int calls = 0;
    bool ended = false;
};

}  // namespace gj::test
