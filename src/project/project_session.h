#pragma once
// Folder project/: the project database (schema, settings tables, opening,
// saving, templates and references), project lists, the window slots and
// each window's session, the unit tree, tab rules, information pages and
// settings. Calls libraries/, sheet/, calc/, prices/, reports/, tools/ and
// exchange/ engines directly; tells the window through its hook registries
// (command_hooks.h, window_hooks.h, unit_load.h, project_save.h).
//
// One open project window's state: its databases, library handles and facts,
// current unit, paths, pricing mode and settings. Every procedure works on
// the session of the current window (WindowSlots::current()).
//
// The project's own formats, options, tab captions, page settings, mix
// conversions and pending-work flags live here too, not program-wide: each
// window is priced with its own number formats and saved with its own mix
// conversions, whichever window was opened last.
#include <QString>
#include <QVariantList>
#include <array>
#include <memory>
#include <optional>

#include "calc/expression_parser.h"
#include "calc/fee_formula.h"
#include "calc/fee_program.h"
#include "calc/rollup_state.h"
#include "libraries/library_state.h"
#include "platform/db/database.h"
#include "project/settings_tables.h"
#include "project/window_state.h"
#include "sheet/grid_event_state.h"
#include "sheet/lower_tab_view.h"
#include "sheet/row_engine_services.h"
#include "tools/site_transport_values.h"

namespace gj::project {

class ProjectSession {
public:
    explicit ProjectSession(int slot);
    ~ProjectSession();
    ProjectSession(const ProjectSession&) = delete;
    ProjectSession& operator=(const ProjectSession&) = delete;

    // The window slot, 0 to 3 (the window's tag).
    int slot() const { return m_slot; }

    // Closes every database and connection of the window that is open; one
    // never opened is skipped.
    void closedatabases();

    // Reads the per-window settings rows of the project database: number
    // formats (小数位, 合价小数位), options (报表设置), tab strings (选项页,
    // 分项选项页, 其他项目), page settings (设置0 … 设置11) and mix
    // conversions (配合比换算). A missing row or an empty value leaves the
    // setting as it was.
    void loadsettings();

    // ---- databases and connections ----
    std::unique_ptr<db::Database> projectdb;       // the working copy, never the user's file
    std::unique_ptr<db::Database> projectlistdb;   // project list (.dl), read-only
    // Tree 7 of the library pane: the nodes of the open project list.
    std::unique_ptr<libraries::LibraryTree> projectlisttree = std::make_unique<libraries::LibraryTree>();

    // ---- project and paths ----
    std::optional<qint64> curunit;  // gcgl.stid of the current unit, used as glid
    QString projectpath;            // the user's file; empty while untitled
    QString workcopypath;           // the working copy the window works on
    int pricingmode = 0;            // 1 招标, 2 投标, 3 标底, 4 quota budget
    QString quotalibname;           // xtxx 定额库
    QString billlibname;            // xtxx 清单库
    QString regionclass;            // xtxx 地区类别
    bool regionclassshown = true;   // the settings row shows its class box (地区类别选择)
    QString projectclass;           // xtxx 工程类别
    QString offshore;               // "1" when 是否外海 is "是", else "0"
    int unitpricemode = 0;          // -1 when 工程单价 is "1"
    int matpricecalc = 0;           // -1 when the project has 材料单价计算
    QString matpricesort;
    QString matpriceformula;

    // ---- libraries ----
    // What the library pane shows (browserkind): 1 bill rule library, 2
    // quota library, 3 library prices, 4 main materials, 5 project list, 6
    // equipment. Each window has its own pane, so each has its own kind.
    int browserkind = 1;
    // The quota, bill rule, main-material and equipment libraries of the
    // window with what the window knows of them (flags, scrambler key,
    // chapter trees); the library openers fill it.
    libraries::LibraryState libraries;

    // ---- sheets and fees ----
    std::array<QString, 3> sheetfieldlists;             // by sheet kind: 1, 10, other
    std::array<std::array<int, 8>, 3> sheetfieldmap{};  // money columns by sheet kind; 0 = empty
    int feesummaryfile = 0;                             // fylist.id on the fee-summary tab
    std::array<int, 32> feecolumncount{};               // compiled fee columns per fee file
    // The current item sheet (1, 10 or 19): the sheet whose rows are priced
    // and whose number is the default fee file of its rows.
    int cursheet = 1;
    // The compiled sub-item fee programs of the current unit (any fee-file
    // id; feeformulas.feecolumncount(id) answers per file) and the
    // price-difference rates of its 分部 rows, both rebuilt by
    // composefeeformulas.
    calc::FeePrograms feeformulas;
    calc::DivisionRates divisionrates{};
    // What the last roll-up of this window left (sheet 1 last, formula rows).
    calc::RollupWindowState rollup;
    bool pricesdirty = false;                           // market prices changed since the roll-up

    // ---- the project's own settings ----
    OptionFlags optionflags{};
    QString pricefmt = QStringLiteral("0.00");
    QString totalfmt = QStringLiteral("0.00");
    TabStrip tabvisible;        // 选项页
    TabStrip detailtabvisible;  // 分项选项页
    TabStrip othertools;        // 其他项目
    std::array<QString, 12> pagesettings;
    QString mixconversions;  // 配合比换算
    // 施工单位 and 编制人 of the project (gcxx tbr, bjy) as of the last save,
    // offered to the next new project.
    QString defaultbidder;
    QString defaultpreparer;
    // 0 resource summary stale, 1 resources to recollect, 2 resource display
    // stale, 3 fee tables to recompute, 4 fee summary stale.
    std::array<bool, 5> recalcflags{};
    bool feetablesdirty = false;

    // ---- formulas ----
    // The window's arithmetic parser with its named values, and the fee
    // formula evaluator working on it (declared after the parser it uses).
    calc::ExpressionParser parser;
    calc::FeeFormulaEvaluator fees{parser};
    // The quantities of the latest site-transport run, read by conditions.
    tools::SiteTransportValues sitetransportvalues;
    // What a fee formula of this window is evaluated against; curgrid is the
    // grid the user works in (it decides the rounding).
    calc::FormulaContext formulacontext(int curgrid) const;

    // ---- the project window ----
    // The grid of the current tab or command (mstj(n)) and the tjb id of the
    // current item row.
    int curgrid = 0;
    qint64 currowid = 0;
    // Cell editing of the item sheets: the text of the cell when its edit
    // began (the base of the after-edit comparison), the grid row last
    // filled from a typed code (0 after a row change), whether the after-edit
    // applied a typed code itself, whether the sheets changed since the
    // report tab was shown, and the fee program in use (fylist id).
    QString editoldtext;
    int lastentryrow = 0;
    bool codeappliedflag = false;
    int sheetchanged = 0;  // -1 changed
    int curfeefile = 0;
    // The table behind grid 0 (the information page shown) and its page
    // kind (1 when the page definition has "lb=1", else 2), and the fee
    // table behind grid 11 (1 csxmb … 6 azjc); read when a cell is stored.
    QString auxtable = QStringLiteral("gcxx");
    int auxtablekind = 2;
    int feetablekind = 1;
    // The select behind grid 0 while it shows a side-table page (its row
    // key last) and its bound values: an edited earthwork row is read again
    // through it.
    QString auxpagequery;
    QVariantList auxpageparams;
    // The labour resource whose manual price build-up is being computed
    // (its code and the Name of its PriceManualBase row); the price terms
    // of that build-up read them.
    QString manualpricecode;
    QString manualpricename;
    // The window's grids, unit tree, tabs and panes.
    ProjectWindowState window;
    // What the sheet's row engine reaches above it: pricing, roll-up, the
    // price list and the dialogs (wired when the session is made).
    sheet::RowEngineServices rowengine;
    // Between the events of the window's grids and panel controls.
    sheet::GridEventState gridevents;
    // What the lower tab pages show for the current row (seletab).
    sheet::LowerTabView lowertabs;

private:
    int m_slot;
};

}  // namespace gj::project
