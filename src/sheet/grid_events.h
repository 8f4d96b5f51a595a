#pragma once
// The events of the project window's grids (mstj(n)) as engine rules: the
// row/column change that prepares the new cell for the cost engineer
// (whether it may be typed into, which list or cell button it offers, the
// tooltip, the lower tabs of an item row), and the smaller events: before
// edit, key down, mouse up, double-click, column resize, cell button and
// the row position of the item sheets.
//
// Each rule works on the session and its GridData: it sets the grid's own
// settings (editability, combo lists, tooltip, current cell) itself and
// returns in a GridEventResult what only the window can do (the main
// window's tools, pop-up menu and status band, the clipboard, focus, tabs
// and dialogs). sheet/forms/grid_events connects a window's grids to them,
// so tests drive every branch without a window.
#include <QString>
#include <optional>

#include "sheet/grid_event_state.h"

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// The dialogs a cell button opens (the window opens them).
enum class GridDialog {
    None,
    MaterialPriceFormula,  // Frmdjjs, 设置材料单价计算公式
    ReplaceResource,       // Command1(2), 替换(&T)
    RateChoice,            // Frmfl, caption "[name]费率设置"
    MacroVariables,        // Frmgcbl after loadbl
    DesignFees,            // Frmsjf, 勘察及设计费计算
    ProvisionalSums,       // Frmzlje, caption = the name, key = dialogkey
};

struct GridEventResult {
    // The main window's undo and paste tools (miEundo, miEPaste).
    std::optional<bool> undoenabled;
    std::optional<bool> pasteenabled;
    // The lower tabs follow the current row of the current sheet
    // (settabsforrow; seletab has run).
    bool refreshtabs = false;
    // The upper and lower tab to show (-1: leave it).
    int uppertab = -1;
    int lowertab = -1;
    // After the tabs were switched, the composition line of this material
    // becomes current in grid 4 (selectcompositionline).
    std::optional<QString> compositionmaterial;
    // The item's labour, material and machine totals beside grid 4.
    std::optional<QString> resourcetotals;
    // Text for the main window's status band (barStatus).
    std::optional<QString> status;
    // Open the main window's pop-up menu popEdit at the mouse.
    bool popupmenu = false;
    // Put this text on the clipboard.
    std::optional<QString> clipboard;
    // Give the focus to the library tree Tree1(n) of the browser kind.
    bool focuslibrarytree = false;
    // A dialog to open, its caption and key.
    GridDialog dialog = GridDialog::None;
    QString dialogcaption;
    QString dialogkey;
    // The key was taken: the grid does nothing more with it.
    bool handled = false;
};

// ---- row/column change ----------------------------------------------------

// The dispatch of a move of mstj(gridindex)'s current cell: curgrid, the
// current window, cursheet (grids 1 and 10), editoldtext, currowid and
// lastentryrow, then the branch of the grid.
GridEventResult rowcolchange(project::ProjectSession& session, int gridindex);

// A move of a grid's current cell as the grid reports it: the dispatch now,
// its result handed to the window (GridEventState::apply); while a command
// runs (CursorBatch) only the grid is noted, and the dispatch runs once
// when the outermost command ends, for the cell the cursor ended on.
void cursormoved(project::ProjectSession& session, int gridindex);

// Held by an engine command that may move cursors (an edit, an insertion,
// a key rule): the moves it makes are dispatched once, after it. The
// command keeps currowid itself.
class CursorBatch {
public:
    explicit CursorBatch(project::ProjectSession& session);
    ~CursorBatch();
    CursorBatch(const CursorBatch&) = delete;
    CursorBatch& operator=(const CursorBatch&) = delete;

private:
    project::ProjectSession& m_session;
};

// Whether the cell of an item sheet may be typed into, by the rules of the
// row change (locked columns, 合价 and 类别 columns, the unit price).
bool celleditable(const project::ProjectSession& session, int gridindex, int row, int col);

// The drop-down lists of the code column of an item sheet (column 2):
// fillworkcontentlist gives a bill row the work contents of its bill (the
// cell's own text first); fillquotaguidelist gives a 内容 row (whose parent
// is a 清单) the guide quotas of that work content, "deh\tmc\tdw" each,
// a code listed once.
void fillworkcontentlist(project::ProjectSession& session, int gridindex);
void fillquotaguidelist(project::ProjectSession& session, int contentrow, int gridindex);

// The tooltip of a quota's notes: "工作内容:" nr "附注说明:" fz from dePAG;
// nullopt when the quota or its notes are not found (no code: an empty
// text when the quota is known but has no notes).
std::optional<QString> quotanotestip(project::ProjectSession& session, const QString& code);

// ---- the smaller events ---------------------------------------------------

// Before an edit: editoldtext = the cell's text.
void beforeedit(project::ProjectSession& session, int gridindex, int row, int col);

// Key down outside the cell editor. ctrl: the Control key is held;
// clipboardtext: what the clipboard holds (for Ctrl+V).
GridEventResult keydown(project::ProjectSession& session, int gridindex, int key, bool ctrl,
                        const QString& clipboardtext);

// A mouse button released over a grid (Qt's button numbers: 2 right), on
// the cell at row, col (-1 when outside the cells).
GridEventResult mouseup(project::ProjectSession& session, int gridindex, int button, int row = -1, int col = -1);

// What the status band says of a grid after a click: the rows it shows
// below its headings, the current row and column, and the sum of the
// selected money and quantity cells ("共%1行,%2行,%3列,合计:%4").
QString selectionstatus(const grid::GridData& grid);
// The rows a grid shows below its headings (`共%1行` of the band).
int shownrows(const grid::GridData& grid);

// Double-click on a grid.
GridEventResult doubleclick(project::ProjectSession& session, int gridindex, int row, int col);

// The user resized a column: the grid fits it again (columns above 1).
void columnresized(project::ProjectSession& session, int gridindex, int col);

// A cell button (a "..." list) clicked.
GridEventResult cellbutton(project::ProjectSession& session, int gridindex, int row, int col);

// The row position of sheets 1 and 10: the sheet is marked changed, row r
// and then the current row are rolled up (as after a row changed place).
void rowposition(project::ProjectSession& session, int gridindex, int row);

// After the tabs of a jump were shown: the line of the composition grid
// (mstj(4)) whose column 0 holds the material becomes current (column 1).
void selectcompositionline(project::ProjectSession& session, const QString& material);

// The composition panel's tick 显示组成 (i = 0) or 显示主材 (i = 4).
GridEventResult compositiontick(project::ProjectSession& session, int index, bool on);

}  // namespace gj::sheet
