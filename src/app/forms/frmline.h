#pragma once
// The online-service window (Frmline, 在线服务): the service's chat page,
// opened in the desktop's web browser (http and https only). The window
// shows the page's address as a link that opens it again. Modeless, one
// window for the program.
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QLabel;

namespace gj::app {

class Shell;

class Frmline : public QWidget {
    Q_OBJECT
public:
    Frmline(Shell* shell, QWidget* owner = nullptr);

    // Shows the window on page and opens the page in the browser when it is
    // an http or https address.
    static Frmline* showpage(const QString& page, Shell* shell, QWidget* owner);
    static Frmline* instance();
    static void unload();

    void navigate(const QString& page);
    QUrl page() const { return m_page; }
    QLabel* address() const { return m_address; }

private:
    Shell* m_shell;
    QUrl m_page;
    QLabel* m_address = nullptr;
    static QPointer<Frmline> s_instance;
};

}  // namespace gj::app
