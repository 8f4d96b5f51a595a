#pragma once
// One open project window's state: its databases, library handles and facts,
// current unit, paths, pricing mode and settings. Every procedure works on
// the session of the current window (WindowSlots::current()).
//
// The project's own formats, options, tab captions, page settings, mix
// conversions and pending-work flags live here too, not program-wide: each
// window is priced with its own number formats and saved with its own mix
// conversions, whichever window was opened last.
#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "platform/db/database.h"
#include "project/settings_tables.h"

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
    std::unique_ptr<db::Database> quotalibdb;      // quota library (.dde)
    std::unique_ptr<db::Database> billlibdb;       // bill rule library (.qdk)
    std::unique_ptr<db::Database> mainmatlibdb;    // main-material library (.zck, .zzk)
    std::unique_ptr<db::Database> mainmatcatalog;  // material catalogue (.BWCLK, .pwk)
    std::unique_ptr<db::Database> equipmentlib;    // equipment catalogue (.bwsbk)
    std::unique_ptr<db::Database> projectlistdb;   // project list (.dl)

    // ---- project and paths ----
    std::optional<qint64> curunit;  // gcgl.stid of the current unit, used as glid
    QString projectpath;            // the user's file; empty while untitled
    QString workcopypath;           // the working copy the window works on
    int pricingmode = 0;            // 1 招标, 2 投标, 3 标底, 4 quota budget
    QString quotalibname;           // xtxx 定额库
    QString billlibname;            // xtxx 清单库
    QString regionclass;            // xtxx 地区类别
    QString projectclass;           // xtxx 工程类别
    QString offshore;               // "1" when 是否外海 is "是", else "0"
    int unitpricemode = 0;          // -1 when 工程单价 is "1"
    int matpricecalc = 0;           // -1 when the project has 材料单价计算
    QString matpricesort;
    QString matpriceformula;

    // ---- quota and bill library facts ----
    QString quotalibpath;
    QString billlibversion;  // "V3.0", "V4.0", "V5.0"; empty before a bill library opens
    int quotalibkey = 0;     // id of the quota library in the bill library's qdxx
    int mainmatlibkind = 0;  // 0 .zck, 1 .zzk, 2 .BWCLK, 3 .pwk
    // The quota library's scrambler key (codes and prices stored scrambled).
    std::array<quint8, 4> scramblerkey{};
    // 0-2: sheet layout has check1-check3; 3-6: library has GLZYB, DEZMGCL,
    // JXZMDYB, ZCK. -1 = yes.
    std::array<int, 7> featureflags{};
    int libhaszmglb = 0;
    int libhasauto = 0;
    int libthreemat = 0;
    int libv2 = 0;
    int libversionflag = 0;
    int libisv3 = 0;
    std::optional<double> earthqty;  // earthwork default from the library, when it gives one
    double earthqtyvalue = 0;

    // ---- sheets and fees ----
    std::array<QString, 3> sheetfieldlists;             // by sheet kind: 1, 10, other
    std::array<std::array<int, 8>, 3> sheetfieldmap{};  // money columns by sheet kind; 0 = empty
    int feesummaryfile = 0;                             // fylist.id on the fee-summary tab
    std::array<int, 32> feecolumncount{};               // compiled fee columns per fee file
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
    // 0 resource summary stale, 1 resources to recollect, 2 resource display
    // stale, 3 fee tables to recompute, 4 fee summary stale.
    std::array<bool, 5> recalcflags{};
    bool feetablesdirty = false;

private:
    int m_slot;
};

}  // namespace gj::project
