/*
 * Adds the button row to a dialog's layout, pushed to the right by a stretch.
 */
#include "reports/forms/dialog_buttons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

namespace gj::reports {

// Returns OK first, then cancel. OK comes back unconnected, so the caller can copy its widgets'
// values out before it accepts the dialog.
std::pair<QPushButton*, QPushButton*> okcancelrow(QDialog* dialog, QBoxLayout* layout, const QString& okname,
                                                  const QString& cancelname) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定"), dialog);
    ok->setObjectName(okname);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), dialog);
    cancel->setObjectName(cancelname);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return {ok, cancel};
}

}  // namespace gj::reports
