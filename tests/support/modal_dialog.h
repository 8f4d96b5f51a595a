#pragma once
// Drives a modal dialog that a step of the program opens, or tells those a
// step opens. whenmodal: while `open` runs
// (and with it the dialog's own loop), the first shown dialog of type D is
// handed to `drive`, and closed afterwards when it is still up; a further
// modal dialog the step brings up after it is cancelled. Returns whether
// such a dialog came up.
#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace gj::test {

template <class D>
bool whenmodal(const std::function<void()>& open, const std::function<void(D*)>& drive) {
    bool seen = false;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (seen) {
            if (auto* later = qobject_cast<QDialog*>(modal)) later->reject();
            return;
        }
        auto* d = dynamic_cast<D*>(modal);
        if (!d) return;
        seen = true;
        drive(d);
        if (d->isVisible()) d->reject();
    });
    driver.start();
    open();
    driver.stop();
    return seen;
}

// Runs `open`; every modal window that comes up meanwhile (a dialog of
// the program, not a message, which the scripted prompter answers) is
// closed at once. Returns their titles, in the order they came up.
inline QStringList dialogsshown(const std::function<void()>& open) {
    QStringList titles;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        titles << modal->windowTitle();
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
        else
            modal->hide();
    });
    watch.start();
    open();
    watch.stop();
    return titles;
}

}  // namespace gj::test
