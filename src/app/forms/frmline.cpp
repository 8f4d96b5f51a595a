/*
 * Keeps one window that hands a page address to the shell and shows it as a link for opening it
 * again. showpage builds the window if there is none, shows it and then calls navigate, which
 * stores the page and writes the label. The guarded pointer s_instance turns null when the window
 * is deleted, so the showpage after that builds a new one.
 */
#include "app/forms/frmline.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/desktop_shell.h"
#include "app/online_service.h"

namespace gj::app {

QPointer<Frmline> Frmline::s_instance;

Frmline::Frmline(Shell* shell, QWidget* owner) : QWidget(owner, Qt::Window), m_shell(shell) {
    setObjectName(QStringLiteral("Frmline"));
    setWindowTitle(QStringLiteral("在线服务"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_address = new QLabel(this);
    m_address->setObjectName(QStringLiteral("WebBrowser1"));
    m_address->setTextFormat(Qt::RichText);
    m_address->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_address->setWordWrap(true);
    connect(m_address, &QLabel::linkActivated, this, [this] {
        if (m_shell && webaddress(m_page)) m_shell->openurl(m_page);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_address);
    layout->addStretch();
    resize(420, 120);
}

Frmline* Frmline::showpage(const QString& page, Shell* shell, QWidget* owner) {
    if (!s_instance) s_instance = new Frmline(shell, owner);
    s_instance->show();
    s_instance->raise();
    s_instance->navigate(page);
    return s_instance;
}

Frmline* Frmline::instance() { return s_instance; }

void Frmline::unload() {
    if (s_instance) delete s_instance.data();
}

void Frmline::navigate(const QString& page) {
    m_page = QUrl(page.trimmed(), QUrl::StrictMode);
    if (!webaddress(m_page)) {
        m_page.clear();
        m_address->setText(page.toHtmlEscaped());
        return;
    }
    const QString shown = m_page.toDisplayString().toHtmlEscaped();
    // The href is a placeholder: the click handler ignores it and opens the stored m_page.
    m_address->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(shown));
    if (m_shell) m_shell->openurl(m_page);
}

}  // namespace gj::app
