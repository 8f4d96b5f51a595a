#pragma once
// A long import stopped as a user stops it: Esc pressed on the main window
// while the import shows its progress, at a chosen call of the bar (the
// bar answers every call while one of these stands); or ended by memory
// running out at such a call.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QList>
#include <QWidget>
#include <functional>
#include <new>
#include <utility>

#include "platform/ui/progress_bar.h"
#include "sheet/sheet_loader.h"

namespace gj::test {

// The bar's calls counted (`calls`), Esc pressed on the window at the call
// numbered `at` (0: never), and whether the bar was reset at the end.
struct EscapeAtCall {
    explicit EscapeAtCall(int at) : EscapeAtCall([this, at](int, int) { return calls == at; }) {}
    // Esc pressed at the first call of the bar `when` accepts.
    explicit EscapeAtCall(std::function<bool(int value, int maximum)> when) {
        ui::StoppableRun::interval() = 0;
        sheet::loadprogress() = [this, when](int value, int maximum) {
            if (value > 0) {
                ++calls;
                seen << std::pair{value, maximum};
            }
            if (value > 0 && !pressed && when(value, maximum)) {
                pressed = true;
                QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            }
            if (value == 0) ended = true;
        };
    }
    ~EscapeAtCall() {
        sheet::loadprogress() = {};
        ui::StoppableRun::interval() = 40;
    }
    QWidget window;
    int calls = 0;
    QList<std::pair<int, int>> seen;  // every call but the resets
    bool pressed = false;
    bool ended = false;
};

// Memory running out in a long import, as an allocation deep inside it
// would: std::bad_alloc thrown from the bar at its call numbered `at`
// (counted as EscapeAtCall counts them; never at the bar's reset, which a
// destructor makes while the failure unwinds).
struct MemoryOutAtCall {
    explicit MemoryOutAtCall(int at) : MemoryOutAtCall([this, at](int, int) { return calls == at; }) {}
    // Thrown at the first call of the bar `when` accepts.
    explicit MemoryOutAtCall(std::function<bool(int value, int maximum)> when) {
        ui::StoppableRun::interval() = 0;
        sheet::loadprogress() = [this, when](int value, int maximum) {
            if (value == 0) {
                ended = true;
                return;
            }
            ++calls;
            if (!thrown && when(value, maximum)) {
                thrown = true;
                throw std::bad_alloc();
            }
        };
    }
    ~MemoryOutAtCall() {
        sheet::loadprogress() = {};
        ui::StoppableRun::interval() = 40;
    }
    MemoryOutAtCall(const MemoryOutAtCall&) = delete;
    MemoryOutAtCall& operator=(const MemoryOutAtCall&) = delete;
    int calls = 0;
    bool thrown = false;
    bool ended = false;
};

}  // namespace gj::test
