/*
 * Runs the utility price dialog around a UtilityCalculator that lives for a single call. The
 * calculator owns the data of both grids; the views display it, and the signal handlers pass tab
 * clicks, row changes and edits to it, then refresh the label where the shown link may have
 * changed. Picked machines arrive from outside through a command hook that is set only while the
 * dialog runs. load() comes before exec() and close() after it.
 */
#include "prices/forms/frmdfs.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/grid/grid_view.h"
#include "prices/command_hooks.h"
#include "prices/forms/picker_port.h"
#include "prices/utility_prices.h"
#include "project/project_session.h"

namespace gj::prices {


void showfrmdfs(project::ProjectSession& session, QWidget* parent) {
    // Declared before the dialog so that it is destroyed after it: the views and the handlers
    // refer to the calculator.
    UtilityCalculator calculator(session);
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("Frmdfs"));
    dialog.setWindowTitle(QStringLiteral("电风水价格计算"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* tabs = new QTabBar(&dialog);
    tabs->setObjectName(QStringLiteral("TabStrip1"));
    for (const QString& t : {QStringLiteral("电价"), QStringLiteral("风价"), QStringLiteral("水价")}) tabs->addTab(t);
    layout->addWidget(tabs);
    auto* sheetview = new grid::GridView(&calculator.sheet(), &dialog);
    sheetview->setObjectName(QStringLiteral("mstj(0)"));
    layout->addWidget(sheetview, 3);
    auto* bar = new QToolBar(&dialog);
    bar->setObjectName(QStringLiteral("ActiveBar1"));
    auto* label = new QLabel(&dialog);
    label->setObjectName(QStringLiteral("Label1"));
    label->setMinimumWidth(120);
    bar->addWidget(label);
    QAction* add = bar->addAction(QStringLiteral("增加"));
    add->setObjectName(QStringLiteral("butadd"));
    QAction* del = bar->addAction(QStringLiteral("删除"));
    del->setObjectName(QStringLiteral("butdel"));
    layout->addWidget(bar);
    auto* machineview = new grid::GridView(&calculator.machines(), &dialog);
    machineview->setObjectName(QStringLiteral("mstj(1)"));
    layout->addWidget(machineview, 2);
    const int sheetwidths[] = {500, 600, 2000, 1000, 1000, 1800, 3000};
    for (int c = 0; c < 7; ++c) calculator.sheet().setColWidthTwips(c, sheetwidths[c]);
    const int machinewidths[] = {500, 1300, 2200, 800, 1100, 1100, 900, 1100};
    for (int c = 0; c < 8; ++c) calculator.machines().setColWidthTwips(c, machinewidths[c]);
    auto showlabel = [&] { label->setText(calculator.label()); };

    QObject::connect(tabs, &QTabBar::tabBarClicked, &dialog, [&](int index) {
        // A click beside the tabs reports index -1. The calculator counts from 1, so the first
        // tab, index 0, becomes 1.
        if (index < 0) return;
        calculator.tabclick(index + 1);
        showlabel();
    });
    QObject::connect(&calculator.sheet(), &grid::GridData::currentCellChanged, &dialog,
                     [&](int row, int, int oldrow, int) {
                         // Moving sideways within a row keeps the same link, so nothing is
                         // reloaded.
                         if (row == oldrow) return;
                         calculator.sheetclick();
                         showlabel();
                     });
    // The first argument of afteredit() tells the grids apart: 0 is the sheet, 1 the machines.
    QObject::connect(&calculator.sheet(), &grid::GridData::afterEdit, &dialog,
                     [&](int row, int col, const QString& old) { calculator.afteredit(0, row, col, old); });
    QObject::connect(&calculator.machines(), &grid::GridData::afterEdit, &dialog,
                     [&](int row, int col, const QString& old) { calculator.afteredit(1, row, col, old); });
    QObject::connect(add, &QAction::triggered, &dialog, [&] {
        const PickerPort& port = pickerport();
        // Without a current tag, or with no picker installed, the button does nothing.
        if (calculator.tag().isEmpty() || !port.pickmachines) return;
        // The target is set before the picker opens, so that its choices are directed to this
        // dialog.
        if (port.setpickertarget) port.setpickertarget(9);
        port.pickmachines(session.libraries.quotalibpath);
    });
    QObject::connect(del, &QAction::triggered, &dialog, [&] { calculator.deletemachine(); });

    calculator.load();
    showlabel();
    // While the dialog is up, the machines picked for target 9 come here.
    commandhooks().frmdfsaddjx = [&calculator](const QString& cjid) { calculator.addjx(cjid); };
    dialog.resize(900, 560);
    dialog.exec();
    commandhooks().frmdfsaddjx = nullptr;
    // Reads the port again rather than keeping it from the click, and skips the reset if no setter
    // is installed.
    if (const auto& set = pickerport().setpickertarget) set(0);
    calculator.close();
}

}  // namespace gj::prices
