#pragma once
// A tool window the program keeps: made on first use, shown again (and
// brought to the front) on every later use, until the program lets it go.
#include <QPointer>
#include <QWidget>

namespace gj::ui {

// Shows a modeless window and brings it to the front.
inline void bringtofront(QWidget* w) {
    if (!w) return;
    w->show();
    w->raise();
    w->activateWindow();
}

template <class W>
class KeptWindow {
public:
    // The window, made by make() when there is none yet, brought to the front.
    template <class Make>
    W* show(Make&& make) {
        if (!m_w) m_w = make();
        bringtofront(m_w);
        return m_w;
    }
    // The window when it exists, without showing it.
    W* get() const { return m_w.data(); }
    template <class Make>
    W* getorcreate(Make&& make) {
        if (!m_w) m_w = make();
        return m_w;
    }
    // Lets the window go for good.
    void unload() { delete m_w.data(); }

private:
    QPointer<W> m_w;
};

}  // namespace gj::ui
