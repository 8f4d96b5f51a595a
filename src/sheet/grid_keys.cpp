// The smaller events of the project window's grids: before edit, keys,
// mouse, double-click, column resize, cell buttons, the row position of
// the item sheets and the composition panel's ticks.
#include <QHash>

#include "calc/fee_tables.h"
#include "conversions/conversion_panel.h"
#include "calc/rollup.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/panel_commands.h"
#include "prices/price_services.h"
#include "project/project_session.h"
#include "sheet/after_edit.h"
#include "sheet/command_hooks.h"
#include "sheet/detail_grids.h"
#include "sheet/grid_events.h"
#include "sheet/library_items.h"
#include "sheet/refresh_row.h"
#include "sheet/lower_tabs.h"
#include "sheet/row_clipboard.h"
#include "sheet/sheet_services.h"
#include "sheet/undo_edit.h"

namespace gj::sheet {

namespace {

const QString kRatePrompt = QStringLiteral("设置当前行费率,费率用|分开,例:35一类|30二类");
const QString kRateTitle = QStringLiteral("设置费率");
const QString kClearRate = QStringLiteral("你要取消当前费率设置吗？");

bool validcell(const grid::GridData& g, int row, int col) {
    return row >= 0 && col >= 0 && row < g.rowCount() && col < g.colCount();
}

// What the status band adds up of a selection: the money and quantity
// columns, those shown with a number format. Codes, names, flags and
// other texts are never summed, even where they read as numbers.
double amountsum(const grid::GridData& g, const grid::CellRange& selection) {
    const grid::CellRange r = selection.normalized();
    double total = 0;
    for (int col = std::max(r.col1, 0); col <= r.col2 && col < g.colCount(); ++col) {
        const QString format = g.colFormat(col);
        if (g.isCheckBoxCol(col) || !format.contains(QLatin1Char('0'))) continue;
        total += g.sum(grid::CellRange{r.row1, col, r.row2, col});
    }
    return total;
}

// The conditions of the conversion panel: the tick box of a row toggles on
// a click, on Space and on a double-click. A double-click toggles once: the
// click it begins with does, the release that ends it not again.
constexpr int kConditionGrid = 7;
const char* const kDoubleClicked = "gj_conditiondoubleclick";

bool conditionrow(const grid::GridData& g, int row) {
    return row >= g.fixedRows() && row < g.rowCount() && !g.text(row, 1).trimmed().isEmpty();
}

// Ctrl+V: on sheets 1 and 10 the value goes in as if typed into a cell the
// row change left editable (the after-edit records the undo entry, stores,
// reprices and rolls up); on another grid it is stored in the grid's table.
// While rows of a sheet are copied the key on a sheet pastes the rows, as
// 粘贴 does (the key reaches the grid when the tool's shortcut did not take
// it); it never falls through to a cell. A clipboard without text pastes
// nothing: it never blanks a cell, an item's code least of all.
void paste(project::ProjectSession& s, grid::GridData& g, int n, const QString& input) {
    if ((n == 1 || n == 10) && !copybuffer().empty()) {
        pasterows(s);
        return;
    }
    const int row = g.currentRow(), col = g.currentCol();
    if (!validcell(g, row, col) || row < g.fixedRows() || input.trimmed().isEmpty()) return;
    if (n == 1 || n == 10) {
        if (!g.canEdit(row, col) || g.effectiveCheck(row, col) != grid::CheckState::None) return;
        s.editoldtext = g.text(row, col);
        if (input == s.editoldtext) return;
        g.setText(row, col, input);
        afteredit(s, n, row, col);
        return;
    }
    saveauxcell(s, g, n, QString(), QString(), row, col, input);
}

// Enter on the quantity lines (grid 9): from the line to its formula, from
// the formula on to the next line, or to a new line when the last line has
// a formula; the editor opens.
void quantitylineenter(project::ProjectSession& s, grid::GridData& g) {
    const int row = g.currentRow();
    if (g.currentCol() == 0) {
        g.setCurrentCell(row, 1);
        g.startEdit(row, 1);
        return;
    }
    if (g.currentCol() != 1) return;
    g.setCurrentCell(row, 0);
    const int last = g.rowCount() - 1;
    if (last >= g.fixedRows() && !g.text(last, 1).isEmpty()) {
        g.setCurrentCell(last, 0);
        const int added = prices::addquantityline(s);
        if (added >= 0 && added < g.rowCount()) g.setCurrentCell(added, 0);
    } else if (row + 1 < g.rowCount()) {
        g.setCurrentCell(row + 1, 0);
    }
    g.startEdit(g.currentRow(), 0);
}

// Home on the sub-item fee program (grid 6): the candidate rates of the
// row, kept 4 columns from the right.
void ratecandidates(project::ProjectSession& s, grid::GridData& g) {
    const int row = g.currentRow();
    const int col = g.colCount() - 4;
    if (!validcell(g, row, col) || row < g.fixedRows()) return;
    const QString old = g.text(row, col);
    const QString answer = ui::inputbox(kRatePrompt, kRateTitle, old);
    if (!old.isEmpty() && answer.isEmpty() && ui::ask(kClearRate, ui::Style::QuestionExclamation) == ui::Answer::No)
        return;
    saveauxcell(s, g, 6, QString(), QString(), row, col, answer);
}

}  // namespace

void beforeedit(project::ProjectSession& session, int gridindex, int row, int col) {
    grid::GridData* g = session.window.mstj(gridindex);
    if (g && validcell(*g, row, col)) session.editoldtext = g->text(row, col);
}

GridEventResult keydown(project::ProjectSession& session, int gridindex, int key, bool ctrl,
                        const QString& clipboardtext) {
    GridEventResult out;
    grid::GridData* g = session.window.mstj(gridindex);
    if (!g) return out;
    CursorBatch batch(session);
    // The grid the keys go to is the grid in use, whether or not its cursor
    // moves: the main window's commands act on it.
    session.curgrid = gridindex;
    const int row = g->currentRow(), col = g->currentCol();
    if (validcell(*g, row, col)) session.editoldtext = g->text(row, col);
    // Copy and paste take Ctrl; a plain letter starts the cell editor.
    if (ctrl && key == Qt::Key_C) {
        if (validcell(*g, row, col)) out.clipboard = g->text(row, col);
        out.handled = true;
    } else if (ctrl && key == Qt::Key_V) {
        paste(session, *g, gridindex, clipboardtext);
        // 粘贴 stays on while rows are copied (a cut's rows go once).
        if (gridindex == 1 || gridindex == 10) out.pasteenabled = !copybuffer().empty();
        out.handled = true;
    }
    if (gridindex == 1 || gridindex == 10) {
        out.refreshtabs = true;
        seletab(session);
    }
    if (!g->comboList().isEmpty()) g->setComboList(QString());
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (gridindex == 9)
            quantitylineenter(session, *g);
        else if (insertfromlibrary(session, gridindex).refreshtabs)
            out.refreshtabs = true;
        out.handled = true;
        break;
    case Qt::Key_Home:
        if (gridindex == 6) {
            ratecandidates(session, *g);
            out.handled = true;
        }
        break;
    case Qt::Key_Space:
        if (gridindex == kConditionGrid && conditionrow(*g, row)) {
            conversions::toggleconversioncondition(session);
            out.handled = true;
        }
        break;
    case Qt::Key_Escape:
        if (gridindex == 2) {
            out.focuslibrarytree = true;
            out.handled = true;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The row the cursor leaves; the row change sets the new one.
        if ((gridindex == 1 || gridindex == 10 || gridindex == 18) && row >= 0 && row < g->rowCount())
            session.currowid = gridrowid(*g, row).value_or(0);
        break;
    default:
        break;
    }
    return out;
}

GridEventResult mouseup(project::ProjectSession& session, int gridindex, int button, int row, int col) {
    GridEventResult out;
    grid::GridData* g = session.window.mstj(gridindex);
    if (!g) return out;
    // A click on a cell makes its grid the one in use even when the cursor
    // stays where it was (a click back on the sheet's current cell after
    // one in a detail panel): 插入 and the other commands act on it.
    if (row >= 0 && col >= 0) session.curgrid = gridindex;
    if (gridindex == kConditionGrid && button == Qt::LeftButton && col == 0 && conditionrow(*g, row)) {
        if (g->property(kDoubleClicked).toBool()) {
            g->setProperty(kDoubleClicked, false);
        } else {
            if (g->currentRow() != row || g->currentCol() != col) g->setCurrentCell(row, col);
            conversions::toggleconversioncondition(session);
        }
    }
    static const QList<int> menugrids = {1, 10, 11, 13, 18, 19};
    if (button == Qt::RightButton &&
        (menugrids.contains(gridindex) || (gridindex == 0 && session.auxtable == QStringLiteral("tbl土方计算")))) {
        out.popupmenu = true;
        return out;
    }
    out.status = selectionstatus(*g);
    return out;
}

int shownrows(const grid::GridData& g) {
    // The rows under the headings that the grid shows: neither hidden (a
    // field-name row, a filter) nor folded away under a closed node.
    const QVector<bool> folded = g.outlineHiddenRows();
    int n = 0;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r)
        if (!g.isRowHidden(r) && !folded.value(r)) ++n;
    return n;
}

QString selectionstatus(const grid::GridData& g) {
    const grid::CellRange sel = g.selection();
    const double sum = sel.isValid() ? amountsum(g, sel) : 0;
    return QStringLiteral("共%1行,%2行,%3列,合计:%4")
        .arg(shownrows(g))
        .arg(g.currentRow())
        .arg(g.currentCol())
        .arg(num::plainText(sum));
}

GridEventResult doubleclick(project::ProjectSession& session, int gridindex, int row, int col) {
    GridEventResult out;
    grid::GridData* g = session.window.mstj(gridindex);
    if (!g) return out;
    CursorBatch batch(session);
    if (gridindex == kConditionGrid) {
        // The click before it toggled the box; the release after it must not.
        if (col == 0 && conditionrow(*g, row)) g->setProperty(kDoubleClicked, true);
        return out;
    }
    // A double-click on a quantity line opens that line (the grid's own
    // editing does, its lines being typed into); it inserts nothing.
    if (gridindex == 9) return out;
    if (gridindex != 15 || !session.gridevents.materialuses) {
        out.refreshtabs = insertfromlibrary(session, gridindex).refreshtabs;
        return out;
    }
    // The item that uses the material: its row in sheet 1, else sheet 10,
    // with its editor open and its composition shown.
    if (!validcell(*g, row, 1)) return out;
    const QString code = g->text(row, 1);
    const grid::GridData* summary = session.window.mstj(12);
    const QString material =
        summary && validcell(*summary, summary->currentRow(), 1) ? summary->text(summary->currentRow(), 1) : QString();
    for (const auto& [sheet, tab] : {std::pair{1, 1}, std::pair{10, 2}}) {
        grid::GridData* s = session.window.mstj(sheet);
        if (!s || code.isEmpty()) continue;
        const int r = s->findRow(code, 1, 2);
        if (r < 0) continue;
        s->setCurrentCell(r, 0);
        s->startEdit(r, 0);
        out.uppertab = tab;
        out.lowertab = 3;
        out.compositionmaterial = material;
        return out;
    }
    Q_UNUSED(col);
    return out;
}

void selectcompositionline(project::ProjectSession& session, const QString& material) {
    grid::GridData* g = session.window.mstj(4);
    if (!g || material.isEmpty() || g->colCount() < 2) return;
    const int r = g->findRow(material, 1, 0);
    if (r >= 0) g->setCurrentCell(r, 1);
}

void columnresized(project::ProjectSession& session, int gridindex, int col) {
    grid::GridData* g = session.window.mstj(gridindex);
    // The measure and other-item tables keep a width the user gives a
    // column, as they keep it from visit to visit.
    if (g && col > 1 && gridindex != 11) g->autoSizeColumns(col, col);
}

GridEventResult cellbutton(project::ProjectSession& session, int gridindex, int row, int col) {
    GridEventResult out;
    grid::GridData* g = session.window.mstj(gridindex);
    if (!g || !validcell(*g, row, col)) return out;
    const auto rate = [&] {
        out.dialog = GridDialog::RateChoice;
        out.dialogcaption = QLatin1Char('[') + g->text(row, 2) + QStringLiteral("]费率设置");
    };
    switch (gridindex) {
    case 0:
        if (g->text(row, 1).toLower() == QStringLiteral("djjs")) out.dialog = GridDialog::MaterialPriceFormula;
        break;
    case 4:
        out.dialog = GridDialog::ReplaceResource;
        break;
    case 6:
    case 13:
        if (col == 5)
            rate();
        else
            out.dialog = GridDialog::MacroVariables;
        break;
    case 11: {
        const QString name = g->text(row, 2).trimmed();
        if (col == 7) {
            rate();
        } else if (g->text(row, 4) == QStringLiteral("计算")) {
            out.dialog = GridDialog::DesignFees;
        } else if (!name.isEmpty() && (g->text(row, 5).isEmpty() || g->text(row, 4) == QStringLiteral("明细"))) {
            out.dialog = GridDialog::ProvisionalSums;
            out.dialogcaption = name;
            const QString key = g->text(row, g->colCount() - 4).trimmed();
            out.dialogkey = key.isEmpty() ? name : key;
        } else {
            out.dialog = GridDialog::MacroVariables;
        }
        break;
    }
    case 18: {
        const QString path = common::filedialog(
            QString(), 1, files::ProgramFolder::home() + QStringLiteral("/我的工程文件"), QStringLiteral("选择工程文件"),
            QStringLiteral("造价文件|*.vxqd|"), QStringLiteral("vxqd"), QStringLiteral("vxqd"));
        if (path.isEmpty()) break;
        if (saveauxcell(session, *g, 18, QStringLiteral("xmb"), QString(), row, col, path).stored())
            calc::jfjs(session, QStringLiteral("xmb"), QStringLiteral("-1"), 1);
        break;
    }
    default:
        break;
    }
    return out;
}

void rowposition(project::ProjectSession& session, int gridindex, int row) {
    if (gridindex != 1 && gridindex != 10) return;
    grid::GridData* g = session.window.mstj(gridindex);
    if (!g || row < g->fixedRows() || row >= g->rowCount()) return;
    CursorBatch batch(session);
    session.sheetchanged = -1;
    const int keptrow = g->currentRow(), keptcol = qMax(0, g->currentCol());
    session.cursheet = gridindex;
    g->setCurrentCell(row, keptcol);
    calc::rollupsheet(session, 4);
    if (keptrow >= g->fixedRows() && keptrow < g->rowCount()) {
        g->setCurrentCell(keptrow, keptcol);
        calc::rollupsheet(session, 4);
    }
    session.currowid = gridrowid(*g, g->currentRow()).value_or(0);
}

GridEventResult compositiontick(project::ProjectSession& session, int index, bool on) {
    GridEventResult out;
    if (index == 0) {
        session.gridevents.showcomposition = on;
        if (on) {
            out.resourcetotals = prices::showresourcetotals(session);
            prices::showcomposition(session);
        }
    } else if (index == 4) {
        session.gridevents.showmainmaterial = on;
        seletab(session);
        if (session.gridevents.showcomposition) out.resourcetotals = prices::showresourcetotals(session);
    }
    return out;
}

}  // namespace gj::sheet
