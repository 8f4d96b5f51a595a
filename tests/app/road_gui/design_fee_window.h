#pragma once
// 勘察及设计费计算 driven while it is up, for the roads that open it (from
// the menu, from the other items' 计算 cell).
#include <QApplication>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "tools/forms/frmsjf.h"

namespace gj::test {

// Runs `open`, which brings up 勘察及设计费计算; `act` works in it while it is
// up, then the window is closed (its own question is answered by the queued
// answer). Any other modal window that comes up instead is a failure and is
// closed. True when the window came up.
inline bool withdesignfeewindow(const std::function<void()>& open, const std::function<void(tools::Frmsjf*)>& act) {
    const auto settle = [] {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    bool seen = false;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* w = qobject_cast<tools::Frmsjf*>(modal);
        if (modal && !w) {
            ADD_FAILURE() << "opened " << modal->metaObject()->className();
            modal->close();
            return;
        }
        if (seen || !w) return;
        seen = true;
        settle();
        act(w);
        if (w->isVisible()) w->reject();
    });
    driver.start();
    open();
    driver.stop();
    settle();
    return seen;
}

}  // namespace gj::test
