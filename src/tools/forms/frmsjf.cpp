#include "tools/forms/frmsjf.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "tools/command_hooks.h"

namespace gj::tools {

void showfrmsjf(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("Frmsjf"));
    dialog.setWindowTitle(QStringLiteral("勘察及设计费计算"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("本版本尚未提供勘察及设计费计算。"), &dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.exec();
}

void installfrmsjf() {
    if (!commandhooks().frmsjf) commandhooks().frmsjf = [] { showfrmsjf(QApplication::activeWindow()); };
}

}  // namespace gj::tools
