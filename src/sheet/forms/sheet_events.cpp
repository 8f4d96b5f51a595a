#include "sheet/forms/sheet_events.h"

#include <QObject>
#include <QTimer>
#include <memory>

#include "conversions/forms/frmdjft.h"
#include "platform/grid/grid_data.h"
#include "project/forms/project_window.h"
#include "project/project_session.h"
#include "sheet/after_edit.h"
#include "sheet/code_completion.h"
#include "sheet/grid_events.h"
#include "sheet/item_fee_choice.h"
#include "sheet/undo_edit.h"

namespace gj::sheet {

namespace {

// 撤消 follows the edit just recorded at once: Enter on a rate leaves the
// cursor where it was, so no move of it would bring the tool up.
void showundo(project::ProjectSession& session, QObject* context, int n) {
    if (auto* w = qobject_cast<project::ProjectWindow*>(context))
        w->setcommandenabled(QStringLiteral("miEundo"), undoedit(session, n, 3));
}

}  // namespace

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
    // The other grids (grid 0 is the information page view's): an edit goes
    // to the after-edit, a pick from a cell's list to itemfeechoice.
    for (int n = 2; n < project::ProjectWindowState::kGridCount; ++n) {
        if (n == 10 || n == 19) continue;
        grid::GridData* grid = session.window.mstj(n);
        if (!grid) continue;
        QObject::connect(grid, &grid::GridData::afterEdit, context,
                         [&session, n, context](int row, int col, const QString& old) {
                             session.editoldtext = old;
                             afteredit(session, n, row, col);
                             showundo(session, context, n);
                         });
        QObject::connect(grid, &grid::GridData::comboPicked, context,
                         [&session, n](int, int, int, const QStringList&) { itemfeechoice(session, n); });
    }
    for (const int n : {1, 10, 19}) {
        grid::GridData* grid = session.window.mstj(n);
        if (!grid) continue;
        // The cell Enter was pressed in; once the edit is committed a code
        // goes to the row engine and the cursor moves on. Row -1: none.
        auto pending = std::make_shared<std::pair<int, int>>(-1, -1);
        QObject::connect(grid, &grid::GridData::keyInEditor, context,
                         [pending](int row, int col, int key, bool& handled) {
                             if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
                             *pending = {row, col};
                             handled = false;  // the editor commits; afterEdit follows
                         });
        QObject::connect(grid, &grid::GridData::afterEdit, context,
                         [&session, grid, n, pending, context](int row, int col, const QString& old) {
                             const auto [enterrow, entercol] = *pending;
                             *pending = {-1, -1};
                             const bool enter = enterrow == row && entercol == col;
                             if (col == 2 && enter) {
                                 aftercodeenter(session, n, row, old);
                             } else {
                                 session.editoldtext = old;
                                 afteredit(session, n, row, col);
                             }
                             showundo(session, context, n);
                             if (!enter) return;
                             // On to the next place to type once the cell editor has closed.
                             QTimer::singleShot(0, context, [&session, grid, n, row, col] {
                                 if (row >= grid->rowCount()) return;
                                 if (col == 2) {
                                     // On to the quantity of the row just
                                     // entered: that move is part of the
                                     // entry and keeps its mark, so that
                                     // Enter on the quantity opens the next
                                     // quota row (a move of the user's own
                                     // clears it).
                                     const int entered = session.lastentryrow;
                                     grid->setCurrentCell(row, 8);
                                     session.lastentryrow = entered;
                                 }
                                 moveon(session, n, row, col);
                             });
                         });
    }
    // The code column of the composition grids: a library resource fills the line.
    for (const int n : {4, 5}) {
        grid::GridData* grid = session.window.mstj(n);
        if (!grid) continue;
        auto pending = std::make_shared<int>(-1);
        QObject::connect(grid, &grid::GridData::keyInEditor, context,
                         [pending](int row, int col, int key, bool& handled) {
                             if (col == 0 && (key == Qt::Key_Return || key == Qt::Key_Enter)) *pending = row;
                             handled = false;
                         });
        QObject::connect(grid, &grid::GridData::afterEdit, context,
                         [&session, n, pending](int row, int col, const QString&) {
                             const int enterrow = *pending;
                             *pending = -1;
                             if (col == 0 && enterrow == row) compositioncode(session, n, row);
                         });
    }
}

}  // namespace gj::sheet
