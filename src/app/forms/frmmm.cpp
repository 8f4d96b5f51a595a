#include "app/forms/frmmm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gj::app {

Frmmm::Frmmm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Frmmm"));
    setWindowTitle(QStringLiteral("要求输入密码"));
    setModal(true);
    auto* label = new QLabel(QStringLiteral("请输入文件密码:"), this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setEchoMode(QLineEdit::Password);
    // One "*" per character typed.
    m_text->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("cmdqd(0)"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("cmdqd(1)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    // Enter in the box presses 确定, the default button, once: the box
    // passes the key on to the dialog.
    connect(m_ok, &QPushButton::clicked, this, &Frmmm::ok);
    connect(m_cancel, &QPushButton::clicked, this, &Frmmm::cancel);
}

bool Frmmm::ask(const std::function<bool(const QString&)>& check) {
    m_check = check;
    m_text->clear();
    m_text->setFocus();
    return exec() == QDialog::Accepted;
}

void Frmmm::ok() {
    const QString typed = m_text->text();
    // The typed text leaves the box whatever the answer.
    m_text->clear();
    if (m_check && m_check(typed)) {
        accept();
        return;
    }
    // Refused: the next try is typed into the box again.
    activateWindow();
    m_text->setFocus(Qt::OtherFocusReason);
}

void Frmmm::cancel() {
    m_text->clear();
    reject();
}

bool FrmmmPrompter::prompt(const std::function<bool(const QString&)>& check) {
    Frmmm f(QApplication::activeWindow());
    return f.ask(check);
}

}  // namespace gj::app
