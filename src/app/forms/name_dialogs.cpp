/*
 * Builds two small modal dialogs and hands their typed texts back as plain strings. Both share one
 * button-row helper, and both treat an abandoned dialog as empty text. One ask() returns the text
 * itself, so a cancelled dialog shows up as an empty string; the other returns a bool and leaves
 * its two texts to be read through number() and name().
 */
#include "app/forms/name_dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/messages.h"

namespace gj::app {
namespace {

// Fills ok and cancel for the caller to connect. The returned row has no parent until the caller
// adds it to a layout.
QHBoxLayout* buttonrow(QDialog* d, QPushButton*& ok, QPushButton*& cancel) {
    ok = new QPushButton(QStringLiteral("确定"), d);
    ok->setObjectName(QStringLiteral("cmdex(1)"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("取消"), d);
    cancel->setObjectName(QStringLiteral("cmdex(2)"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

}  // namespace

Frmnewg::Frmnewg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Frmnewg"));
    setModal(true);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("输入名称:"), m_text);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonrow(this, m_ok, m_cancel));
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // Only a truly empty text is refused; a single space passes. The dialog stays open after
        // the message because accept() is not reached.
        if (m_text->text().isEmpty()) {
            ui::tell(kEnterName, ui::Style::Information);
            return;
        }
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_text->clear();
        reject();
    });
}

QString Frmnewg::ask(const QString& caption, const QString& text) {
    setWindowTitle(caption);
    m_text->setText(text);
    m_text->selectAll();
    // Escape and the window's close button reject without running the Cancel handler, so the text
    // is emptied here too.
    if (exec() != QDialog::Accepted) m_text->clear();
    return m_text->text();
}

Frmcopy::Frmcopy(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Frmcopy"));
    setWindowTitle(QStringLiteral("复制工程"));
    setModal(true);
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("Text1(0)"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Text1(1)"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("项目编号:"), m_number);
    form->addRow(QStringLiteral("项目名称:"), m_name);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonrow(this, m_ok, m_cancel));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_number->clear();
        m_name->clear();
        reject();
    });
}

// An empty number or name is accepted here, so callers must check the texts themselves.
bool Frmcopy::ask() {
    if (exec() == QDialog::Accepted) return true;
    m_number->clear();
    m_name->clear();
    return false;
}

QString Frmcopy::number() const { return m_number->text(); }
QString Frmcopy::name() const { return m_name->text(); }

}  // namespace gj::app
