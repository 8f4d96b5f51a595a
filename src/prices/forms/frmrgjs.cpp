/*
 * Runs the labour price dialog: radio buttons choose one parameter table at a time, and a single
 * grid shows it. Clicks go to showlabourtable, which is given the grid's data; finished edits go
 * to savelabourcell; OK ends with calclabourprices over the session.
 */
#include "prices/forms/frmrgjs.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/grid/grid_data.h"
#include "platform/grid/grid_view.h"
#include "prices/labour_prices.h"
#include "project/project_session.h"

namespace gj::prices {

bool showfrmrgjs(project::ProjectSession& session, QWidget* parent) {
    // Declared before the dialog so that it is destroyed after it: the view and the connections
    // below point at this data.
    grid::GridData data(2, 2, 2, 1);
    data.setEditable(true);
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("Frmrgjs"));
    dialog.setWindowTitle(QStringLiteral("设置人工单价计算"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* options = new QHBoxLayout;
    auto* group = new QButtonGroup(&dialog);
    for (int i = 0; i < labourtables().size(); ++i) {
        auto* option = new QRadioButton(labourtables().at(i).caption, &dialog);
        option->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        // The table's index becomes the button's id, which idClicked hands to showlabourtable.
        group->addButton(option, i);
        options->addWidget(option);
    }
    options->addStretch();
    layout->addLayout(options);
    auto* view = new grid::GridView(&data, &dialog);
    view->setObjectName(QStringLiteral("Grid1"));
    layout->addWidget(view);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
    ok->setObjectName(QStringLiteral("cmdqd(0)"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
    cancel->setObjectName(QStringLiteral("cmdqd(1)"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    QObject::connect(group, &QButtonGroup::idClicked, &dialog,
                     [&](int id) { showlabourtable(session, data, id); });
    QObject::connect(&data, &grid::GridData::afterEdit, &dialog,
                     [&](int row, int col, const QString& oldtext) { savelabourcell(session, data, row, col, oldtext); });
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        calclabourprices(session);
        dialog.accept();
    });
    // Cancel only skips calclabourprices; cells already passed to savelabourcell are not taken
    // back here.
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    group->button(0)->setChecked(true);
    // setChecked does not emit idClicked, so the first table has to be loaded by hand.
    showlabourtable(session, data, 0);
    dialog.resize(760, 420);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace gj::prices
