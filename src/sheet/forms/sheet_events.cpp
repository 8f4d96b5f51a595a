#include "sheet/forms/sheet_events.h"

#include <QObject>
#include <QTimer>
#include <memory>

#include "conversions/forms/frmdjft.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "sheet/after_edit.h"
#include "sheet/grid_events.h"

namespace gj::sheet {

void installsheetevents(project::ProjectSession& session, QObject* context) {
    if (!conversions::unitpricesplitdialog()) conversions::installfrmdjft();
    // Every grid: a move of its cursor goes to the row/column change, the
    // start of an edit remembers the cell's text.
    for (int n = 0; n < project::ProjectWindowState::kGridCount; ++n) {
        grid::GridData* grid = session.window.mstj(n);
        if (!grid) continue;
        QObject::connect(grid, &grid::GridData::currentCellChanged, context,
                         [&session, n](int, int, int, int) { cursormoved(session, n); });
        QObject::connect(grid, &grid::GridData::beforeEdit, context,
                         [&session, n](int row, int col, bool&) { beforeedit(session, n, row, col); });
    }
    for (const int n : {1, 10, 19}) {
        grid::GridData* grid = session.window.mstj(n);
        if (!grid) continue;
        // The row whose code cell Enter was pressed in; the code goes to the
        // row engine once the edit is committed. -1: none.
        auto pending = std::make_shared<int>(-1);
        QObject::connect(grid, &grid::GridData::keyInEditor, context,
                         [grid, pending](int row, int col, int key, bool& handled) {
                             if (col != 2 || (key != Qt::Key_Return && key != Qt::Key_Enter)) return;
                             const QString kind = grid->text(row, 3);
                             if (kind == QStringLiteral("清单") || kind == QStringLiteral("子目") ||
                                 kind == QStringLiteral("估价"))
                                 *pending = row;
                             handled = false;  // the editor commits; afterEdit follows
                         });
        QObject::connect(grid, &grid::GridData::afterEdit, context,
                         [&session, grid, n, pending, context](int row, int col, const QString& old) {
                             const int enterrow = *pending;
                             *pending = -1;
                             if (col != 2 || enterrow != row) {
                                 session.editoldtext = old;
                                 afteredit(session, n, row, col);
                                 return;
                             }
                             aftercodeenter(session, n, row, old);
                             // On to the quantity once the cell editor has closed.
                             QTimer::singleShot(0, context, [grid, row] {
                                 if (row < grid->rowCount()) grid->setCurrentCell(row, 8);
                             });
                         });
    }
}

}  // namespace gj::sheet
