#include "platform/ui/progress_bar.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>
#include <algorithm>

namespace gj::ui {

void showprogress(QProgressBar* bar, int value, int maximum) {
    if (!bar) return;
    if (value == 0) {
        bar->setValue(0);
        return;
    }
    if (bar->maximum() != maximum) bar->setMaximum(maximum);
    bar->setValue(std::min(value, maximum));
}

namespace {
StoppableRun* g_current = nullptr;

bool isinput(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::ContextMenu: return true;
    default: return false;
    }
}
}  // namespace

// Esc anywhere asks the stop; other input reaches only the run's form.
class StoppableRun::Filter : public QObject {
public:
    Filter(StoppableRun& run, QWidget* form) : m_run(run), m_form(form) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!isinput(event->type())) return false;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_run.askstop();
            return true;
        }
        if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
        auto* w = qobject_cast<QWidget*>(watched);
        if (m_form && w && (w == m_form || m_form->isAncestorOf(w))) return false;
        return true;
    }

private:
    StoppableRun& m_run;
    QPointer<QWidget> m_form;
};

StoppableRun::StoppableRun(Bar bar, QWidget* form)
    : m_bar(std::move(bar)), m_filter(new Filter(*this, form)), m_outer(g_current),
      m_start(QDateTime::currentMSecsSinceEpoch()) {
    g_current = this;
}

StoppableRun::~StoppableRun() {
    g_current = m_outer;
    delete m_filter;
    if (m_bar) m_bar(0, 0);
}

bool StoppableRun::operator()(qint64 done, qint64 total) {
    // A pass that asks at each of a million rows looks at the clock only
    // now and then: while its steps come fast (those since the last look
    // took under a millisecond) the steps between two looks double, up to
    // 64; a slow step (a row through the row engine) brings the look back
    // to every step, so Esc pressed during a step stops the pass at the
    // next one, however few steps it has.
    if (interval() > 0 && --m_countdown > 0) return m_stop;
    const qint64 now = QDateTime::currentMSecsSinceEpoch() - m_start;
    if (interval() > 0) {
        m_stride = m_looked >= 0 && now - m_looked < 1 ? std::min(m_stride * 2, 64) : 1;
        m_looked = now;
        m_countdown = m_stride;
    }
    // A pass shorter than the interval shows nothing and lets no event in.
    if (now - m_shown >= interval()) {
        m_shown = now;
        if (m_bar) {
            // The bar counts in int: long counts (bytes of a file) are shown
            // in thousandths.
            if (total > 1000000) {
                done = done * 1000 / total;
                total = 1000;
            }
            m_bar(int(qBound<qint64>(1, done, qMax<qint64>(total, 1))), int(qMax<qint64>(total, 1)));
        }
        // The filter stands only while the events go through here: a
        // question the pass asks on its way answers as usual.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            app->installEventFilter(m_filter);
            QCoreApplication::processEvents();
            app->removeEventFilter(m_filter);
        }
    }
    return m_stop;
}

StoppableRun* StoppableRun::current() { return g_current; }

FormHeld::FormHeld(QWidget* form, QWidget* keep) {
    if (!form) return;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!w->isEnabled() || w == keep || (keep && w->isAncestorOf(keep))) continue;
        w->setEnabled(false);
        m_held << w;
    }
}

FormHeld::~FormHeld() {
    for (const QPointer<QWidget>& w : m_held)
        if (w) w->setEnabled(true);
}

int& StoppableRun::interval() {
    static int ms = 40;
    return ms;
}

}  // namespace gj::ui
