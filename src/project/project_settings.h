#pragma once
// The project settings (工程设置) as data: the 48 project options with their
// tabs, captions and rules, the tab and tool lists, the password, the
// unit-price analysis values and the row colours, and what OK writes, in
// its order. The dialog (forms/frmycl) only shows a SettingsForm and hands
// it back; everything it changes goes through here.
//
// Also the settings row of upper tab 0 (management class, project class,
// decimals, capacity and voltage, offshore).
//
// Every step reads and writes the window's own ProjectSession (its options,
// formats and tab strings), so configuring one window never reprices
// another; only the row colours are program-wide.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "platform/common/row_colours.h"
#include "project/settings_tables.h"

namespace gj::project {

class ProjectSession;

// ---- the options ----

// The dialog's seven tabs, in order.
enum class SettingsTab {
    HiddenTabs = 0,   // 隐藏选项页
    HiddenTools = 1,  // 隐藏其他项目
    Reports = 2,      // 报表选项
    Protection = 3,   // 文件保护
    Analysis = 4,     // 分析表
    Sheets = 5,       // 预算书设置
    Operation = 6,    // 操作设置
};
QString settingstabcaption(SettingsTab tab);

struct OptionDef {
    int index = 0;
    SettingsTab tab = SettingsTab::Reports;
    QString caption;
    QString tooltip;
    bool hidden = false;  // never shown
};
// The 48 options, by index.
const std::array<OptionDef, kOptionCount>& optiondefs();

// Caption of option 38, which says what its state means.
QString option38caption(bool ticked);

// The captions of the six fee-table tools and their tool names.
QStringList feetoolcaptions();
QStringList feetoolnames();


// ---- the dialog's state ----

struct SettingsForm {
    std::array<bool, kOptionCount> checks{};   // Check1(i) ticked
    std::array<bool, kOptionCount> visible{};  // Check1(i) shown
    // List1(0) upper tabs, List1(1) the six tools, List1(2) lower tabs:
    // captions, and ticked = hidden.
    std::array<QStringList, 3> listtexts;
    std::array<QList<bool>, 3> listticked;
    QString password1, password2;  // txtsj(1), txtsj(2)
    // Text2(0) material %, Text2(1) machine %, Text2(2) row count, and
    // whether each box is enabled.
    std::array<QString, 3> analysis{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("10")};
    std::array<bool, 3> analysisenabled{};
    common::RowColours colours{};
    // Touched marks (the controls' tags): lists 0-2, options, colours.
    std::array<bool, 3> listtouched{};
    bool optionstouched = false;
    bool colourstouched = false;

    QString optioncaption(int i) const;
};

// Dialog load: the lists from the window's tab strings, the options from
// its optionflags (with their rules applied), colours, analysis values,
// option 47 shown only with the row 工程单价.
SettingsForm loadsettingsform(ProjectSession& session, const common::RowColours& colours);

// A click on option i that leaves it `ticked`: touched, 41-43 exclude each
// other and enable their boxes.
void clickoption(SettingsForm& form, int i, bool ticked);
// A click on list k's item ticks or unticks it (ticked = hidden).
void ticklistitem(SettingsForm& form, int list, int item, bool ticked);
// Key release in Text1(k): the selected item takes the text.
void renamelistitem(SettingsForm& form, int list, int item, const QString& text);
// A colour chosen in the colour dialog; 0 changes nothing.
void choosecolour(SettingsForm& form, int i, quint32 colour);
// 默认设置.
void defaultcolours(SettingsForm& form);

// ---- OK ----

// What OK asks of the window. Empty callbacks are passed over. The sheet
// layout (sheet::settjb), the roll-up (calc::rollupsheet), the class rates
// (calc::changelb) and the rate scripts (exchange::applybti) are called
// directly.
//
// Hooks that remain, all of them notifications to the project window
// (forms/frmycl): applyuppertabs, applylowertabs, applyfeetools, setdjtab,
// reportbar, regeneratereport, unittreevisible, toggleunittree.
// SettingsRowServices below holds plain context only.
struct SettingsServices {
    // Program-wide colours and the file that keeps them (设置.ini).
    common::RowColours* colours = nullptr;
    QString colourfile;
    // The window applies its upper tabs (captions, visibility, print bar),
    // lower tabs (re-layout on the next switch) and the fee-table tools.
    std::function<void(ProjectSession&)> applyuppertabs;
    std::function<void(ProjectSession&)> applylowertabs;
    std::function<void(ProjectSession&)> applyfeetools;
    std::function<void(ProjectSession&, int lb)> setdjtab;
    std::function<void(ProjectSession&, bool line, bool blank)> reportbar;  // butline, butblank
    std::function<void(ProjectSession&)> regeneratereport;                 // only when tab 6 shows
    std::function<bool(ProjectSession&)> unittreevisible;
    std::function<void(ProjectSession&)> toggleunittree;  // Command3
};

struct SettingsResult {
    bool accepted = false;  // false: "密码设置不正确", the dialog stays open
    bool relayout = false;  // settjb for sheets 1 and 10
    bool reprice = false;   // every row's priced mark cleared
    bool rollup = false;    // sheets 1 and 10 rolled up
    bool panetoggled = false;
};

// The recalculation option 38 … 46 changes need, all of them together
// (two options changed at once each get what they need).
struct OptionEffects {
    bool relayout = false;
    bool reprice = false;
    bool rollup = false;
};
OptionEffects optioneffects(const OptionFlags& before, const std::array<bool, kOptionCount>& after);

// OK, in order: colours, password, analysis rows, option 47, upper tabs,
// lower tabs, tools, options, relayout, the pane, repricing and roll-up.
SettingsResult applysettingsform(ProjectSession& session, const SettingsForm& form,
                                 const SettingsServices& services);

// Writes the eight colours as signed 32-bit decimals, one a line, through
// a temporary file so that a failed write leaves the old file.
bool writerowcolours(const QString& path, const common::RowColours& colours);

// ---- the settings row of upper tab 0 ----

struct SettingsRowServices {
    QString regioncode;      // RegionProfile's one-character code
    QString programfolder;   // where 模板文件 is
    QString classlabel = QStringLiteral("管理类别:");
};

// The overhead column of the quota table for a management class; empty
// for any other text.
QString overheadcolumn(const QString& cls);

// 管理类别 chosen. Returns false when the user answered No: the combo shows
// session.regionclass again and nothing changed. Yes writes the class's
// overhead of each quota into the glf resource of every quota item of
// sheets 1 and 10 of every unit, applies the class's rate script, and
// prices every item so marked: the whole project when the script changed
// a fee program or another unit's items changed, else the current unit's
// sheets.
bool changemanagementclass(ProjectSession& session, const QString& cls, const SettingsRowServices& services);
void changeprojectclass(ProjectSession& session, const QString& cls, const SettingsRowServices& services);
// 合价小数位 (totals) and 单价小数位 (unit prices): every row is repriced.
void changetotaldecimals(ProjectSession& session, const QString& fmt);
void changepricedecimals(ProjectSession& session, const QString& fmt);
// 容量及电压: rates for the choice; an existing row takes the choice and
// the offered list.
void changecapacityvoltage(ProjectSession& session, const QString& choice, const QStringList& choices,
                           const SettingsRowServices& services);
// 是否外海.
void changeoffshore(ProjectSession& session, bool on, const SettingsRowServices& services);
// The management class's rate template (<class>费率.bti in 模板文件), when
// there is one; returns its path.
std::optional<QString> ratetemplate(const QString& programfolder, const QString& regionclass);

}  // namespace gj::project
