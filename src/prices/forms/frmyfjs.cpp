/*
 * Builds the freight dialog as three stacked panes, each a tool bar over one of
 * FreightCalculator's grids, and passes the user's actions on to the calculator with the pane's
 * index. The calculator supplies the grids and does the work; it is loaded once everything is
 * connected and closed when the dialog finishes.
 */
#include "prices/forms/frmyfjs.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/grid/grid_view.h"
#include "prices/transport_costs.h"
#include "project/project_session.h"

namespace gj::prices {

void showfrmyfjs(project::ProjectSession& session, QWidget* parent) {
    // Must outlive the dialog, whose views and handlers use its grids; locals are destroyed in
    // reverse order.
    FreightCalculator calculator(session);
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("Frmyfjs"));
    dialog.setWindowTitle(QStringLiteral("运杂费计算"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* split = new QSplitter(Qt::Vertical, &dialog);
    layout->addWidget(split);
    const QString titles[] = {QStringLiteral("材料"), QStringLiteral("交货地"), QStringLiteral("运输线路")};
    for (int k = 0; k < 3; ++k) {
        auto* pane = new QWidget(split);
        auto* box = new QVBoxLayout(pane);
        box->setContentsMargins(0, 0, 0, 0);
        auto* bar = new QToolBar(pane);
        bar->setObjectName(QStringLiteral("ActiveBar21(%1)").arg(k));
        bar->addWidget(new QLabel(titles[k] + QStringLiteral("  "), bar));
        QAction* add = bar->addAction(QStringLiteral("增加"));
        add->setObjectName(QStringLiteral("butadd"));
        QAction* del = bar->addAction(QStringLiteral("删除"));
        del->setObjectName(QStringLiteral("butdel"));
        box->addWidget(bar);
        grid::GridData& data = calculator.grid(k);
        auto* view = new grid::GridView(&data, pane);
        view->setObjectName(QStringLiteral("mstj(%1)").arg(k));
        box->addWidget(view);
        // k is captured by value because the loop variable is gone when the handler runs.
        QObject::connect(add, &QAction::triggered, &dialog, [&calculator, k] { calculator.addfreightrow(k); });
        QObject::connect(del, &QAction::triggered, &dialog, [&calculator, k] { calculator.deletefreightrow(k); });
        QObject::connect(&data, &grid::GridData::afterEdit, &dialog,
                         [&calculator, k](int row, int col, const QString& old) { calculator.afteredit(k, row, col, old); });
        // Only a move to another row counts, not one along the same row. The last grid, the
        // routes, has no further grid that depends on its row.
        if (k < 2)
            QObject::connect(&data, &grid::GridData::currentCellChanged, &dialog,
                             [&calculator, k](int row, int, int oldrow, int) {
                                 if (row != oldrow) calculator.rowchange(k);
                             });
    }
    for (int k = 0; k < 3; ++k) calculator.grid(k).setColWidthTwips(0, 300);
    for (int c = 1; c <= FreightCalculator::kCostColumn; ++c)
        calculator.grid(0).setColWidthTwips(c, c == 1 ? 1000 : c == 2 ? 1600 : c == 3 ? 600 : 800);
    // Overrides the width the loop has just given the cost column.
    calculator.grid(0).setColWidthTwips(FreightCalculator::kCostColumn, 1000);
    calculator.load();
    // finished is also emitted for Escape and the window's close button, so close() runs then too,
    // before exec() returns.
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&calculator] { calculator.close(); });
    dialog.resize(1000, 600);
    dialog.exec();
}

}  // namespace gj::prices
