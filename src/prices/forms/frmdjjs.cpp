#include "prices/forms/frmdjjs.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "project/project_session.h"

namespace gj::prices {

bool showfrmdjjs(project::ProjectSession& session, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("Frmdjjs"));
    dialog.setWindowTitle(QStringLiteral("设置材料单价计算公式"));
    auto* form = new QFormLayout(&dialog);
    auto* formula = new QLineEdit(session.matpriceformula, &dialog);
    formula->setObjectName(QStringLiteral("Text1"));
    formula->setMinimumWidth(320);
    form->addRow(QStringLiteral("计算公式:"), formula);
    auto* on = new QCheckBox(QStringLiteral("按材料单价计算公式计算"), &dialog);
    on->setObjectName(QStringLiteral("Check1"));
    on->setChecked(session.matpricecalc != 0);
    form->addRow(on);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return false;
    session.matpriceformula = formula->text().trimmed();
    session.matpricecalc = on->isChecked() ? -1 : 0;
    return true;
}

}  // namespace gj::prices
