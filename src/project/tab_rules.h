#pragma once
// The rules of the project window's tabs and panes, as data computed from a
// ProjectSession: what switching an upper tab does (the current grid and
// row, the services a tab needs, the main window's tool states), which lower
// tabs a sheet row shows with their captions, the unit-price layout of the
// lower pane, and the pane toggles. The window applies the results; the
// main window's tools are found by objectName, so the states are names.
#include <QList>
#include <QMap>
#include <QString>
#include <array>
#include <optional>

namespace gj::project {

class ProjectSession;

// What a tab switch decides about one tool of the main window. Unset parts
// are left as they are. A band names where the tool is changed (the pop-up
// popEdit, the tool band barTable); empty: wherever the tool is.
struct ToolState {
    QString tool;
    QString band;
    std::optional<bool> visible;
    std::optional<bool> enabled;
    std::optional<QString> caption;
    bool operator==(const ToolState&) const = default;
};
using ToolStates = QList<ToolState>;

// The states in order folded into one per tool and band (later decisions
// win); key "tool" or "tool@band".
struct ToolFinal {
    std::optional<bool> visible;
    std::optional<bool> enabled;
    std::optional<QString> caption;
};
QMap<QString, ToolFinal> resolvetools(const ToolStates& states);

// The product's feature flags (productflags 0 … 14, -1 = set).
using ProductFlags = std::array<int, 15>;

// Facts of the window's quota library that the sheet tools depend on.
struct LibraryFacts {
    bool zmlbmc = false;     // table ZMLBMC has rows
    bool deazjjfb1 = false;  // table DEAZJJFB1 has rows
    bool libhasauto = false;
    bool libhasgjde = false;
    bool genrowsexist = false;
    bool libhasbcptype = false;
    // The edit menu's miEazgcf as the library names it (统一设置地形增加费
    // for a library rated by terrain); empty: the tool's own caption.
    QString uniformfeescaption;
};
LibraryFacts libraryfacts(const ProjectSession& session);

// Tabs 1, 2 and 8 show item sheets 1, 10 and 19.
bool issheettab(int tab);
// The grid an upper tab works in (tab 6 keeps the one it has: -1).
int gridoftab(int tab);

// The main window's tools after switching to upper tab `tab`, in the order
// they are decided. Without a current unit the sheet tools, 插入, 删除 and
// 汇总计算 are off.
ToolStates uppertabtools(const ProjectSession& session, const LibraryFacts& facts, const ProductFlags& flags,
                         int tab);

// What the window does besides the tools when an upper tab is chosen.
struct UpperTabSwitch {
    int tab = 0;
    bool lowertabs = false;    // the lower tabs show (sheet tabs only)
    bool unitpricepane = false;  // run setdjtab(0): unit-price mode on a sheet tab
    bool loadreport = false;   // load the report selected in the report tree
    bool reporttimer = false;  // start Timer1 (report tree not used yet)
    ToolStates tools;
};
// Switches the session to upper tab `tab`: brings the unit up to date for
// it (calc::loadjs), sets curgrid and, on a sheet tab, currowid from the
// sheet's current row; runs the services of tabs 0, 4 and 6 (information
// page, material trace, report preparation).
UpperTabSwitch switchuppertab(ProjectSession& session, const ProductFlags& flags, int tab);

// A lower tab was chosen: rows of changed fee files are repriced and the
// lower tab is refreshed for the current row.
void switchlowertab(ProjectSession& session, int tab);

// Visibility and captions of the lower tabs 0 … 9; unset parts stay.
struct LowerTabs {
    std::array<std::optional<bool>, 10> visible{};
    std::array<std::optional<QString>, 10> caption{};
};
// The lower tabs for a row of kind `kind` (tjb.lb), by the substring rule:
// a kind is "in" a text when the text contains it (an empty kind is in
// every text). Tab 8 is always hidden.
LowerTabs lowertabsforkind(const QString& kind);
// The lower tabs for the current row of the current sheet; in unit-price
// mode on upper tab 2 only tab 7 is made visible.
LowerTabs settabsforrow(const ProjectSession& session);

// The lower pane's layout for the unit-price mode: lb 0 on upper tab 2 shows
// the outline of sheet 1 over the whole pane; otherwise the library pane
// comes back. Both end with settabsforrow.
struct DetailPaneLayout {
    bool outline = false;  // mstj(2) holds the outline of sheet 1 in the whole pane
    bool hidetabs = false; // lower tabs 1 and up are hidden before the row's tabs apply
    ToolStates tools;
    LowerTabs tabs;
};
DetailPaneLayout setdjtab(ProjectSession& session, int lb);

// The unit-tree toggle (Command3): nothing while option 40 is on and the
// tree is hidden; otherwise the tree shows or hides. Returns whether it
// changed.
bool unittreetoggle(ProjectSession& session);

// The lower-tab toggle (Command2), in twips. Collapsing gives the sheet
// grids the detail grid's height plus 500; restoring gives them half the
// window's outer height. The upper tabs take the sheet height + 450, the
// lower tabs the rest less 50.
struct PaneSplit {
    int sheet = 0;
    int upper = 0;
    int lower = 0;
};
PaneSplit togglelowerpane(ProjectSession& session, int windowheight, int outerheight, int sheetheight,
                          int detailgridheight);

}  // namespace gj::project
