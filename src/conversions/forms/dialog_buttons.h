#pragma once
// 确定 and 取消 under a conversion dialog, named Command1(0) and
// Command1(1): OK runs `ok` (which closes the dialog when it is done),
// Cancel rejects.
#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <functional>

namespace gj::conversions {

inline QPushButton* addokcancel(QDialog& dialog, QBoxLayout& layout, const std::function<void()>& ok) {
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* okbutton = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    okbutton->setObjectName(QStringLiteral("Command1(0)"));
    cancel->setObjectName(QStringLiteral("Command1(1)"));
    layout.addWidget(buttons);
    QObject::connect(okbutton, &QPushButton::clicked, &dialog, ok);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return okbutton;
}

}  // namespace gj::conversions
