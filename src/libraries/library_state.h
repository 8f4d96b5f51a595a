#pragma once
// Folder libraries/: opening and reading the quota, bill rule,
// main-material and equipment libraries, their chapter trees and the
// library pane's lists (library_browse.h; the pane itself is
// forms/library_pane.h); the quota library window (quota_library_window.h,
// with the editing tools, quota_merge.h and conversion_editor.h) that
// maintains a library apart from any project, and the access levels of
// library editing (library_levels.h); the maintenance of a bill rule library
// (bill_library_window.h) and of catalogue libraries (data_maintenance.h),
// with their windows in forms/. Calls the platform layer and the sheet
// grids' row colours and outline (sheet/detail_grids.h) and reads the project
// session; the other library windows are reached through command_hooks.h.
//
// What one project window knows of its libraries: the open quota, bill rule,
// main-material and equipment libraries, the facts read from them, the
// chapter trees and file lists of the library pane. The openers of
// quota_library.h, bill_library.h and material_libraries.h fill it; every
// other reader of the libraries reads it. One per window: nothing here is
// shared between windows (the scrambler key and the flags that describe
// "the library opened last" included).
#include "platform/common/shared_procedures.h"
#include "libraries/library_tree.h"
#include "platform/db/database.h"

#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

namespace gj::libraries {

struct LibraryState {
    LibraryState();
    ~LibraryState();
    LibraryState(LibraryState&&) noexcept;
    LibraryState& operator=(LibraryState&&) noexcept;

    // ---- quota library (定额库) ----
    std::unique_ptr<db::Database> quotalibdb;  // quotalibdbs
    QString quotalibpath;                      // quotalibpaths: the full path opened
    QString quotalibname;                      // quotalibnames: the library's name
    // featureflags 3..6: the library has GLZYB, DEZMGCL, JXZMDYB, ZCK.
    std::array<bool, 7> featureflags{};
    bool libhaszmglb = false;
    bool libhasauto = false;
    bool libhasgjde = false;
    bool libhasbcptype = false;
    bool genrowsexist = false;  // AUTO present and the project holds tjb rows with yslb 5
    bool libthreemat = false;   // xtb first row "三大材"
    bool libv2 = false;         // xtb first row "V2.0": composition amounts scrambled
    bool libversionflag = false;  // xtb last row "V1.0"/"V3.0": items by deb.id
    bool libisv3 = false;         // xtb last row "V3.0": nested compositions
    common::ScrambleKey scramblekey{};  // the key of this window's quota library
    double earthqty = 0;       // 土方量 of the current unit
    double earthqtyvalue = 0;  // 石方量 of the current unit

    // What the window shows because of the quota library.
    QString comdektext;         // the status-band library combo
    QString cmdqd10caption;     // Fortb.cmdqd(10)
    QString cmdqd10tooltip;
    QString miEazgcfcaption;    // popEdit tool miEazgcf; empty: its own caption
    QStringList pricefiles;     // Fortb.ImageCombo1(1): *.vxjg titles
    QStringList feefiles;       // Fortb.ImageCombo1(2): *.vxjf titles
    std::unique_ptr<LibraryTree> quotachapters;  // Fortb.Tree1(2), keys "i"+deSYB.id
    std::unique_ptr<LibraryTree> pricechapters;  // Fortb.Tree1(3), keys cjsyb.btm

    // ---- bill rule library (清单规则库) ----
    std::unique_ptr<db::Database> billlibdb;  // billlibdbs
    QString billlibversion;                   // "", "V3.0", "V4.0", "V5.0"
    int quotalibkey = 0;                      // qdxx key of the quota library; 0 none
    bool hasquotalibkey = false;
    std::unique_ptr<LibraryTree> billchapters;  // Fortb.Tree1(1), keys "i"+ORD
    QPersistentModelIndex billselected;         // the node selected after a rebuild

    // ---- main-material and equipment libraries ----
    std::unique_ptr<db::Database> mainmatlibdb;     // .zck / .zzk
    std::unique_ptr<db::Database> mainmatcatalog;   // .BWCLK / .pwk
    std::unique_ptr<db::Database> equipmentlib;     // .bwsbk
    int mainmatlibkind = 0;  // 0 zcb, 1 ZCDM/ZCDJ, 2 tblMaterialList, 3 TBLMATERIALLIST
    std::unique_ptr<LibraryTree> mainmatchapters;   // Fortb.Tree1(4)
    // The node selected in Tree1(4) is a price-list workbook of 主材文件
    // (picture 6): a main material typed into a sheet then takes the
    // library list's current row.
    bool workbookselected = false;
    std::unique_ptr<LibraryTree> equipmentchapters; // Fortb.Tree1(8)

    // The name of the DYB_ table of this window's quota library in its bill
    // library ("DYB_3"), made from the integer key only; empty without key.
    QString guidetable() const;
};

}  // namespace gj::libraries
