#pragma once
// The main window's progress bar as long passes drive it, and the pass a
// person can stop.
#include <QList>
#include <QPointer>
#include <QtGlobal>
#include <functional>

class QProgressBar;
class QWidget;

namespace gj::ui {

// Shows `value` out of `maximum` on the bar; a value of 0 resets it. A null
// bar is passed over.
void showprogress(QProgressBar* bar, int value, int maximum);

// A long pass a person can stop (an import of outside data, the opening of a
// large table). Asked between its steps how far the pass has come, it shows
// that on `bar` and lets the program's events through a few times a second,
// so Esc pressed anywhere, or the 取消 of the form that runs the pass
// (askstop), reaches it; the pass then stops and undoes what it did. The
// mouse and keys meant for any window but `form` are held back then, so
// nothing else starts in its middle (a question the pass asks between its
// steps answers as usual). The bar is reset at its end.
class StoppableRun {
public:
    using Bar = std::function<void(int value, int maximum)>;
    explicit StoppableRun(Bar bar, QWidget* form = nullptr);
    ~StoppableRun();
    StoppableRun(const StoppableRun&) = delete;
    StoppableRun& operator=(const StoppableRun&) = delete;

    // `done` out of `total` steps are behind the pass; true once a stop
    // was asked.
    bool operator()(qint64 done, qint64 total);
    void askstop() { m_stop = true; }
    bool stopasked() const { return m_stop; }

    // The run in progress, if any.
    static StoppableRun* current();
    // How often the bar and the events are attended to, in milliseconds:
    // 40 unless a test sets 0 (every step).
    static int& interval();

private:
    class Filter;
    Bar m_bar;
    Filter* m_filter;
    StoppableRun* m_outer;
    int m_stride = 1;      // steps from one look at the clock to the next
    int m_countdown = 1;   // steps until the next look
    qint64 m_looked = -1;  // the time of the last look, ms since the start (none yet)
    qint64 m_shown = 0;  // the time the bar was last shown, ms since the start
    qint64 m_start;
    bool m_stop = false;
};

// While it lives, the widgets of a stoppable run's form are disabled but
// `keep` (its 取消) and the widgets holding it: the events the run lets
// through reach that button alone, never a second start of the pass.
// Those disabled are enabled again at its end.
class FormHeld {
public:
    FormHeld(QWidget* form, QWidget* keep);
    ~FormHeld();
    FormHeld(const FormHeld&) = delete;
    FormHeld& operator=(const FormHeld&) = delete;

private:
    QList<QPointer<QWidget>> m_held;
};

}  // namespace gj::ui
