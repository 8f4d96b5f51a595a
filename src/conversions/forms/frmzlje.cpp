#include "conversions/forms/frmzlje.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "conversions/provisional_sums.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_view.h"

namespace gj::conversions {

void showfrmzlje(project::ProjectSession& session, const QString& caption, const QString& key, QWidget* parent) {
    // The grid outlives the dialog's view of it.
    grid::GridData data(2, 10, 2, 1);
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("Frmzlje"));
    dialog.setWindowTitle(caption);
    dialog.setProperty("tag", key);
    const QStringList heads = {QStringLiteral("序号"), QStringLiteral("编号"), QStringLiteral("名称"),
                               QStringLiteral("计算式"), QStringLiteral("单位"), QStringLiteral("数量"),
                               QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("备注")};
    for (int c = 0; c < heads.size(); ++c) data.setText(0, c, heads[c]);
    data.setColHidden(9, true);
    loadzlje(session, data, key);
    auto* layout = new QVBoxLayout(&dialog);
    auto* view = new grid::GridView(&data, &dialog);
    view->setObjectName(QStringLiteral("mstj"));
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(720, 360);
    dialog.exec();
}

}  // namespace gj::conversions
