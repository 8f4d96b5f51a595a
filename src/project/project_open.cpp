#include "project/project_open.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <new>
#include <stdexcept>

#include "calc/load_services.h"
#include "libraries/bill_library.h"
#include "libraries/material_libraries.h"
#include "libraries/quota_library.h"
#include "platform/common/program_state.h"
#include "platform/db/database.h"
#include "platform/db/write_ahead_log.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/password.h"
#include "project/project_schema.h"
#include "project/project_list.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/unit_tree.h"
#include "reports/report_tree.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_services.h"

namespace gj::project {
namespace {

// From the version test on, each step stands on its own: a missing table,
// row or field skips that step and the opening goes on. Memory running out
// is no such thing: it ends the opening, which the caller refuses.
template <class F>
void step(F&& f) {
    try {
        f();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
    }
}

bool isfile(const std::optional<QString>& path) { return path && QFileInfo(*path).isFile(); }

void mergeheader(grid::GridData& g) {
    if (g.rowCount() < 2) g.setRowCount(2);
    g.setRowMerge(0, true);
    g.setRowMerge(1, true);
    for (int c = 0; c < g.colCount(); ++c) g.setColMerge(c, true);
}

// Tree1(0): two characters a root, four a child of the last root, six a
// child of the last four-character node. Node 4 is selected.
void buildpagetree(db::Database& db, OpenResult& r) {
    r.pagetree = std::make_unique<libraries::LibraryTree>();
    libraries::LibraryTree& t = *r.pagetree;
    db::Recordset rs = db.query(QStringLiteral("SELECT syid, mc FROM gcxxtree ORDER BY rowid"));
    QStandardItem* root = nullptr;
    QStandardItem* second = nullptr;
    for (int i = 0; !rs.eof(); rs.moveNext(), ++i) {
        const QString syid = rs.text(QStringLiteral("syid"));
        const QString mc = rs.text(QStringLiteral("mc"));
        if (syid.isEmpty() || mc.isEmpty()) continue;
        switch (syid.size()) {
            case 2:
                root = t.addNode(nullptr, {}, mc, 1, 1);
                break;
            case 4:
                if (!root) break;  // no root yet: the node cannot be placed
                second = i <= 2 ? t.addNode(root, {}, mc, 5, 5) : t.addNode(root, {}, mc, 3, 4);
                break;
            case 6:
                if (second) t.addNode(second, {}, mc, 2, 3);
                break;
            default:
                break;
        }
    }
    if (t.addedOrder().size() >= 4) r.pageselected = t.addedOrder().at(3);
}

// Tree1(5): the resource categories, all with images 2 and 3; power
// regions get the root 显示需调差项目. The first node is selected.
void buildresourcetree(db::Database& db, const QString& regioncode, OpenResult& r) {
    r.resourcetree = std::make_unique<libraries::LibraryTree>();
    libraries::LibraryTree& t = *r.resourcetree;
    db::Recordset rs = db.query(QStringLiteral("SELECT syid, mc FROM cjtree ORDER BY rowid"));
    if (rs.eof()) return;
    QStandardItem* root = nullptr;
    QStandardItem* second = nullptr;
    for (; !rs.eof(); rs.moveNext()) {
        const QString syid = rs.text(QStringLiteral("syid"));
        const QString mc = rs.text(QStringLiteral("mc"));
        if (syid.isEmpty() || mc.isEmpty()) continue;
        if (syid.size() == 2)
            root = t.addNode(nullptr, {}, mc, 2, 3);
        else if (syid.size() == 4 && root)
            second = t.addNode(root, {}, mc, 2, 3);
        else if (syid.size() == 6 && second)
            t.addNode(second, {}, mc, 2, 3);
    }
    if (regioncode == QLatin1String("D") || regioncode == QLatin1String("Q") ||
        regioncode == QLatin1String("6"))
        t.addNode(nullptr, {}, QStringLiteral("显示需调差项目"), 9, 8);
    if (!t.addedOrder().isEmpty()) r.resourceselected = t.addedOrder().first();
}

QStringList fieldlist(db::Database& db, const QString& sql, const QVariantList& params) {
    QStringList out;
    db::Recordset rs = db.query(sql, params);
    for (; !rs.eof(); rs.moveNext())
        out << rs.text(QStringLiteral("bl")) + QStringLiteral("—") + rs.text(QStringLiteral("mc"));
    return out;
}

// A combo refilled from a choice list, keeping the text it shows.
void choicelist(OpenResult& r, const QString& combo, const QString& value, bool cleartooltip) {
    ControlState& c = r.controls[combo];
    c.items = parsechoicelist(value);
    if (cleartooltip) c.tooltip = QString();
}

struct Remembered {
    QString projectlist;  // 工程目录
    QString mainmat;
    QString equipment;
    QString recalc;
    bool listimported = false;  // a project list replaced a sheet's rows
};

// One settings row applied to the session and the window (the settings
// table of the opening).
void applysetting(ProjectSession& s, const OpenContext& ctx, const QString& key, const QString& value,
                  OpenResult& r, Remembered& keep) {
    db::Database& db = *s.projectdb;
    auto& c = r.controls;
    if (key == QStringLiteral("清单库")) {
        s.billlibname = value;
    } else if (key == QStringLiteral("定额库")) {
        s.quotalibname = value;
    } else if (key == QStringLiteral("主材库")) {
        keep.mainmat = value;
    } else if (key == QStringLiteral("设备库")) {
        keep.equipment = value;
    } else if (key == QStringLiteral("地区类别")) {
        c[QStringLiteral("Combo1(0)")].text = value;
        s.regionclass = value;
    } else if (key == QStringLiteral("工程类别")) {
        c[QStringLiteral("Combo1(1)")].text = value;
        s.projectclass = value;
    } else if (key == QStringLiteral("小数位")) {
        // A format the number helpers cannot use keeps the window's own.
        if (num::patternDecimals(value) >= 0) s.pricefmt = value;
        c[QStringLiteral("Combo1(5)")].text = value;
    } else if (key == QStringLiteral("合价小数位")) {
        if (num::patternDecimals(value) >= 0) s.totalfmt = value;
        c[QStringLiteral("Combo1(3)")].text = value;
    } else if (key == kUnitTreeRecalcKey) {
        keep.recalc = value;
    } else if (key == QStringLiteral("配合比换算")) {
        s.mixconversions = value;
    } else if (key == QStringLiteral("容量及电压")) {
        const CapacityVoltage cv = parsecapacityvoltage(value);
        ControlState& box = c[QStringLiteral("Combo1(4)")];
        box.items = cv.choices;
        box.tag = value.contains(QLatin1Char('|')) ? value.section(QLatin1Char('|'), 1) : value;
        box.text = cv.current;
    } else if (key == QStringLiteral("报表方案")) {
        // A plain scheme name of 报表文件, applied once: the row is emptied
        // whether or not the scheme was found.
        if (const auto file =
                settingfile(ctx.programfolder, QStringLiteral("报表文件"), value, QStringLiteral(".vxfa"));
            isfile(file))
            step([&] { reports::importreportscheme(db, *file); });
        db.execute(QStringLiteral("UPDATE xtxx SET nr = '' WHERE mc = ? COLLATE BINARY"), {key});
    } else if (key == QStringLiteral("编制依据")) {
        c[QStringLiteral("Text4")].text = value;
    } else if (key == QStringLiteral("分解材料")) {
        c[QStringLiteral("Check4")].checked = num::val(value) != 0;
    } else if (key == QStringLiteral("选项页")) {
        readtabstring(value, s.tabvisible);
        r.printbar = reports::syncprintbar(s);
    } else if (key == QStringLiteral("分项选项页")) {
        readtabstring(value, s.detailtabvisible);
        r.lowertabstag = QStringLiteral("1");
    } else if (key == QStringLiteral("其他项目")) {
        readtabstring(value, s.othertools);
    } else if (key == QStringLiteral("报表设置")) {
        readoptionstring(value, s.optionflags);
        if (!r.estimatekind.isEmpty()) s.optionflags[21] = -1;
        c[QStringLiteral("butline")].checked = s.optionflags[0] != 0;
        c[QStringLiteral("butblank")].checked = s.optionflags[1] != 0;
    } else if (key == QStringLiteral("编页码")) {
        c[QStringLiteral("butbh")].checked = num::val(value) != 0;
    } else if (key == QStringLiteral("下拉名称1")) {
        c[QStringLiteral("ImageCombo1(1)")].text = value;
    } else if (key == QStringLiteral("下拉名称2")) {
        c[QStringLiteral("ImageCombo1(2)")].text = value;
    } else if (key.startsWith(QStringLiteral("设置")) && key.size() > 2 && key.size() <= 4) {
        bool ok = false;
        const int n = key.mid(2).toInt(&ok);
        if (ok && n >= 0 && n < int(s.pagesettings.size()) && key.mid(2) == QString::number(n))
            s.pagesettings[size_t(n)] = value;
    } else if (key == QStringLiteral("工程类别设置")) {
        c[QStringLiteral("Label2(3)")].caption = value;
    } else if (key == QStringLiteral("地区类别设置")) {
        c[QStringLiteral("Label2(2)")].caption = value;
    } else if (key == QStringLiteral("电压等级设置")) {
        c[QStringLiteral("Label2(10)")].caption = value;
    } else if (key == QStringLiteral("外海设置")) {
        c[QStringLiteral("Check5")].caption = value;
        c[QStringLiteral("Check5")].visible = true;
        c[QStringLiteral("cmdqd(6)")].visible = true;
        ToolState t;
        t.tool = QStringLiteral("miEhs2");
        t.visible = true;
        r.tools << t;
    } else if (key == QStringLiteral("是否外海")) {
        const bool yes = value == QStringLiteral("是");
        c[QStringLiteral("Check5")].checked = yes;
        s.offshore = yes ? QStringLiteral("1") : QStringLiteral("0");
    } else if (key == QStringLiteral("工程类别选择")) {
        choicelist(r, QStringLiteral("Combo1(1)"), value, true);
    } else if (key == QStringLiteral("地区类别选择")) {
        choicelist(r, QStringLiteral("Combo1(0)"), value, false);
    } else if (key == QStringLiteral("材料单价计算")) {
        s.matpricecalc = -1;
        s.matpricesort = value;
        for (int n : {31, 32, 33}) c[QStringLiteral("Command1(%1)").arg(n)].visible = true;
    } else if (key == QStringLiteral("工程单价")) {
        s.unitpricemode = value == QLatin1String("1") ? -1 : 0;
    } else if (key == kProjectListSetting) {
        keep.projectlist = value;
    }
    // Every other key has no effect at opening.
}

void openlibraries(ProjectSession& s, const OpenContext& ctx, const Remembered& keep, OpenResult& r) {
    const QString quotafolder = libraries::kQuotaFolder;
    if (const auto file = settingfile(ctx.programfolder, quotafolder, s.quotalibname, QStringLiteral(".dde"));
        isfile(file))
        step([&] {
            libraries::opendek(s, *file, s.quotalibname);
            r.librariesopened << *file;
        });
    if (const auto file = settingfile(ctx.programfolder, quotafolder, s.billlibname, QStringLiteral(".qdk"));
        isfile(file))
        step([&] {
            libraries::openqdk(s.libraries, *file);
            r.librariesopened << *file;
        });
    if (!keep.mainmat.isEmpty())
        for (const char* ext : {".zck", ".zzk", ".BWCLK", ".pwk"}) {
            const auto file = settingfile(ctx.programfolder, libraries::kMainMatFolder, keep.mainmat,
                                          QString::fromLatin1(ext));
            if (!isfile(file)) continue;
            step([&] {
                libraries::openzck(s.libraries, *file);
                r.librariesopened << *file;
            });
        }
    if (!keep.equipment.isEmpty())
        if (const auto file = settingfile(ctx.programfolder, libraries::kEquipmentFolder, keep.equipment,
                                          QStringLiteral(".bwsbk"));
            isfile(file))
            step([&] {
                libraries::openpwsbk(s.libraries, *file);
                r.librariesopened << *file;
            });
}

// ---- the steps of openfile, in the order they run ----

// Every refusal: the database is closed again and the message (followed by
// the user's file when it is known) shown.
bool refuse(ProjectSession& s, const OpenContext& ctx, OpenResult& r, OpenRefusal why, const QString& message) {
    if (s.projectdb) {
        if (s.projectdb->isOpen()) s.projectdb->close();
        s.projectdb.reset();
    }
    if (!message.isEmpty()) {
        // A refusal that names the file already says which it is.
        const QString file = QDir::toNativeSeparators(ctx.userfile);
        const bool named = ctx.userfile.isEmpty() || message.contains(file) || message.contains(ctx.userfile);
        const QString shown = named ? message : message + QLatin1Char('\n') + file;
        ui::tell(shown, ui::Style::Exclamation);
    }
    r.refusal = why;
    r.message = message;
    return false;
}

// Steps 1-2: the file opened for writing (which rolls back a journal a
// crash left in it), then it must be a database with tjb and zjb.
bool opendatabase(ProjectSession& s, const QString& path, const OpenContext& ctx, OpenResult& r) {
    if (!issqlitefile(path)) return refuse(s, ctx, r, OpenRefusal::BadFormat, badprojectfile(path));
    try {
        auto db = std::make_unique<db::Database>();
        db->open(path, db::OpenMode::ReadWrite);
        s.projectdb = std::move(db);
    } catch (const db::DbError& e) {
        return refuse(s, ctx, r, OpenRefusal::BadFormat, badprojectfile(path, e));
    }
    return true;
}

// Steps 3-4: the version test; a file a newer program wrote is refused too.
bool versiontest(ProjectSession& s, const OpenContext& ctx, OpenResult& r) {
    s.feetablesdirty = false;
    const CheckResult check = checkprojectfile(*s.projectdb);
    switch (check.outcome) {
        case ProjectCheck::Ok:
            return true;
        case ProjectCheck::BadFormat:
            return refuse(s, ctx, r, OpenRefusal::BadFormat, check.message);
        case ProjectCheck::TooOld:
            return refuse(s, ctx, r, OpenRefusal::TooOld, kProjectTooOld);
        case ProjectCheck::TooNew:
            return refuse(s, ctx, r, OpenRefusal::TooNew, check.message);
    }
    return true;
}

// Steps 5-6: the upgrades whose version row is missing.
void upgradeolder(ProjectSession& s) {
    step([&] {
        upgradeprojectdatabase(*s.projectdb);
        ensureprojectindexes(*s.projectdb);
    });
}

// Step 7: the project's own password.
bool askprojectpassword(ProjectSession& s, const OpenContext& ctx, OpenResult& r) {
    PasswordCheck password = PasswordCheck::None;
    try {
        password = checkprojectpassword(*s.projectdb);
    } catch (const db::DbError&) {
        password = PasswordCheck::None;  // no settings table: nothing to ask
    }
    if (password == PasswordCheck::Cancelled) return refuse(s, ctx, r, OpenRefusal::Cancelled, {});
    return true;
}

// Step 8.
void readpricingmode(ProjectSession& s) {
    step([&] {
        if (const auto mode = readxtxx(*s.projectdb, QStringLiteral("计价方式")); mode && num::isNumeric(*mode))
            s.pricingmode = int(num::val(*mode));
    });
}

// Step 9: the file is accepted; the window starts on sheet 1.
void acceptfile(ProjectSession& s, OpenResult& r) {
    s.browserkind = 1;
    r.feetablekind = 1;
    s.cursheet = 1;
    s.curgrid = 0;
    s.recalcflags[2] = true;
    for (int n : {5, 8, 11, 12, 25, 28, 29}) s.optionflags[size_t(n)] = -1;
    s.optionflags[7] = 0;
}

// Steps 10-12: the unit tree, the field list of the rich-text bar.
void buildunitsandfields(ProjectSession& s, const QString& path, OpenResult& r) {
    db::Database& db = *s.projectdb;
    // Rows an earlier version wrote outside every unit get a unit of their
    // own before the tree is built, and the user is told where they went.
    step([&] {
        if (const int moved = rehomestrayrows(s); moved > 0)
            ui::tell(rehomedrows(moved), ui::Style::Information);
    });
    step([&] { buildunittree(s); });
    step([&] {
        r.butbl << fieldlist(db, QStringLiteral("SELECT bl, mc FROM gcxx WHERE syid = '0103' ORDER BY rowid"),
                             {});
        r.butbl << fieldlist(db, QStringLiteral("SELECT bl, mc FROM gcxx WHERE syid = '0104' ORDER BY rowid"),
                             {});
        if (s.curunit)
            r.butbl << fieldlist(db, QStringLiteral("SELECT bl, mc FROM xtbl WHERE glid = ? ORDER BY rowid"),
                                 {*s.curunit});
    });
    s.workcopypath = path;
}

// Step 13: the price-list row of content adjustments.
void addcontentadjustment(db::Database& db) {
    step([&] {
        if (db.scalar(QStringLiteral("SELECT count(*) FROM cjb WHERE cjid = 'phbtz'")).toInt() == 0)
            db.execute(
                QStringLiteral("INSERT INTO cjb (cjid, mc, dw, dedj, scdj, cjlb) VALUES ('phbtz', "
                               "'含量调整', '元', 1, 1, 2)"));
    });
}

// Step 14: the sub-item fee files.
void listsubitemfeefiles(const OpenContext& ctx, OpenResult& r) {
    step([&] {
        const auto folder = files::ProgramFolder::inside(ctx.programfolder, QStringLiteral("子目取费"));
        if (!folder) return;
        const QStringList names =
            QDir(*folder).entryList({QStringLiteral("*.vxzj")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QString& n : names) r.subitemfeefiles << n.chopped(5);
    });
}

// Steps 15-18: the page tree, the estimate kind, the resource and report trees.
void buildtrees(ProjectSession& s, const OpenContext& ctx, OpenResult& r) {
    db::Database& db = *s.projectdb;
    step([&] { buildpagetree(db, r); });
    step([&] {
        const QString kind = readgcxx(db, QStringLiteral("yslb")).value_or(QString());
        if (kind == QStringLiteral("报价") || kind == QStringLiteral("清单")) r.estimatekind = kind;
    });
    step([&] { buildresourcetree(db, ctx.regioncode, r); });
    r.reporttree = std::make_unique<libraries::LibraryTree>();
    reports::loadbb(s, *r.reporttree, &r.reportselected);
}

// Step 19: the pricing mode shown.
void showpricingmode(ProjectSession& s, OpenResult& r) {
    ToolState ebd;
    ebd.tool = QStringLiteral("miEbd");
    ebd.band = QStringLiteral("barTable");
    // The tool is shared by every window: a quota budget opened earlier hid
    // it, and a bill project shows it again.
    switch (s.pricingmode) {
        case 1:
            ebd.caption = QStringLiteral("招   标");
            ebd.visible = true;
            break;
        case 2:
            ebd.caption = QStringLiteral("投   标");
            ebd.visible = true;
            break;
        case 3:
            ebd.caption = QStringLiteral("标   底");
            ebd.visible = true;
            break;
        case 4:
            ebd.visible = false;
            r.controls[QStringLiteral("butqd")].visible = false;
            r.controls[QStringLiteral("butde")].checked = true;
            r.lowertab0caption = QStringLiteral("浏览定额");
            s.browserkind = 2;
            r.controls[QStringLiteral("Tree1(1)")].visible = false;
            r.controls[QStringLiteral("Tree1(2)")].visible = true;
            break;
        default:
            break;
    }
    if (ebd.caption || ebd.visible) r.tools << ebd;
}

// Step 20: the capacity and the management class only where the project has them.
void hideunusedboxes(ProjectSession& s, OpenResult& r) {
    db::Database& db = *s.projectdb;
    s.regionclassshown = true;
    step([&] {
        if (!readxtxx(db, QStringLiteral("容量及电压"))) {
            r.controls[QStringLiteral("Label2(10)")].visible = false;
            r.controls[QStringLiteral("Combo1(4)")].visible = false;
        }
        const auto region = readxtxx(db, QStringLiteral("地区类别选择"));
        if (!region || region->isNull()) {
            r.controls[QStringLiteral("Label2(2)")].visible = false;
            r.controls[QStringLiteral("Combo1(0)")].visible = false;
            s.regionclassshown = false;
        }
    });
}

// Step 21: every settings row, in stored order.
Remembered applysettings(ProjectSession& s, const OpenContext& ctx, OpenResult& r) {
    s.matpricecalc = 0;
    s.unitpricemode = 0;
    Remembered keep;
    step([&] {
        db::Recordset rs = s.projectdb->query(QStringLiteral("SELECT mc, nr FROM xtxx ORDER BY rowid"));
        for (; !rs.eof(); rs.moveNext()) {
            const QString key = rs.text(QStringLiteral("mc"));
            const QString value = rs.text(QStringLiteral("nr"));
            if (value.isEmpty()) continue;
            step([&] { applysetting(s, ctx, key, value, r, keep); });
        }
    });
    // The project lists the setting names: converted the first time, then
    // shown as tree 7.
    if (!keep.projectlist.isEmpty())
        step([&] {
            openprojectlists(s, keep.projectlist, ctx.programfolder, ctx.regioncode,
                             common::programstate().levelnames, &keep.listimported);
        });
    return keep;
}

// Step 26: the material price formula the settings name.
void readmatpriceformula(ProjectSession& s, OpenResult& r) {
    if (s.matpricecalc == 0) return;
    step([&] {
        db::Recordset rs = s.projectdb->query(
            QStringLiteral("SELECT gs FROM GljMaterialCalTempletSort WHERE CalSort = ?"), {s.matpricesort});
        if (!rs.eof()) s.matpriceformula = rs.text(QStringLiteral("gs"));
        r.controls[QStringLiteral("optrcj(1)")].checked = true;
    });
}

}  // namespace

std::optional<QString> settingfile(const QString& programfolder, const QString& folder, const QString& name,
                                   const QString& extension) {
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QStringLiteral("..")) || name.contains(QLatin1Char(':')))
        return std::nullopt;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control) return std::nullopt;
    const auto dir = files::ProgramFolder::inside(programfolder, folder);
    if (!dir) return std::nullopt;
    return files::ProgramFolder::fileIn(*dir, name + extension);
}

OpenResult openfile(ProjectSession& s, const QString& path, const OpenContext& ctx) {
    OpenResult r;
    if (!opendatabase(s, path, ctx, r)) return r;
    if (!versiontest(s, ctx, r)) return r;
    upgradeolder(s);
    if (!askprojectpassword(s, ctx, r)) return r;
    // Accepted: from here on its commits go through a write-ahead log, one
    // sync each. A refused file is left as it was, in its own journal mode.
    step([&] { db::usewriteaheadlog(*s.projectdb); });
    readpricingmode(s);
    acceptfile(s, r);
    buildunitsandfields(s, path, r);
    addcontentadjustment(*s.projectdb);
    listsubitemfeefiles(ctx, r);
    buildtrees(s, ctx, r);
    showpricingmode(s, r);
    hideunusedboxes(s, r);
    const Remembered keep = applysettings(s, ctx, r);
    // Step 22: option 40 hides the unit tree.
    if (s.optionflags[40] != 0 && s.window.unittreeshown) unittreetoggle(s);
    openlibraries(s, ctx, keep, r);         // 23
    step([&] { layoutsummaryheader(s); });  // 24
    step([&] { sheet::setjjlb(s, s.pricingmode, QString()); });  // 25
    readmatpriceformula(s, r);                                   // 26
    for (int n : {12, 17})                                       // 27
        if (grid::GridData* g = s.window.mstj(n)) mergeheader(*g);
    // Step 28 (showing the window) is the caller's; 29: the recalculation
    // the project asked for.
    if (keep.recalc == QLatin1String("1")) {
        step([&] { recalcproject(s); });
        r.recalculated = true;
    }
    // A project list replaced the unit's rows: its fees, fee summary and
    // totals are worked out again over the rows it now holds, not kept as
    // the template stored them.
    if (keep.listimported && s.curunit) {
        step([&] { sheet::setjjlb(s, s.pricingmode, QString()); });
        step([&] { calc::loadjs(s, 1, 1); });
        step([&] { calc::loadjs(s, 0, 5); });
        r.recalculated = true;
    }
    return r;
}

void layoutsummaryheader(ProjectSession& s) {
    if (!s.projectdb) return;
    db::Database& db = *s.projectdb;
    grid::GridData& g = *s.window.mstj(18);
    if (g.rowCount() < 2) g.setRowCount(2);
    if (g.fixedRows() < 2) g.setFixedRows(2);
    db::Recordset rs = db.query(QStringLiteral(
        "SELECT mc, yc, xs, width FROM bg WHERE bgid = 20 AND gs IS NOT NULL AND yc = 0 ORDER BY col"));
    const int n = rs.recordCount();
    if (n > 0) {
        g.setColCount(n + 3);
        g.setRowMerge(0, true);
        g.setRowMerge(1, true);
        for (int i = 1; !rs.eof(); rs.moveNext(), ++i) {
            const QString mc = rs.text(QStringLiteral("mc"));
            g.setText(0, i, sheet::upperheader(mc));
            g.setText(1, i, sheet::lowerheader(mc));
            g.setColMerge(i, true);
            g.setColHidden(i, rs.number(QStringLiteral("yc")) != 0);
            const double width = rs.number(QStringLiteral("width"));
            if (width != 0) g.setColWidthTwips(i, int(width));
            const QString xs = rs.text(QStringLiteral("xs"));
            if (xs.isEmpty()) continue;
            g.setColAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
            if (xs == QLatin1String("check"))
                g.setCheckBoxCol(i, true);
            else
                g.setColFormat(i, xs);
        }
        return;
    }
    // No shown row with a formula: one header row, captions from every row.
    g.setRowHidden(1, true);
    db::Recordset all = db.query(QStringLiteral("SELECT mc, yc FROM bg WHERE bgid = 20 ORDER BY col"));
    for (int k = 0; !all.eof(); all.moveNext(), ++k) {
        if (g.colCount() < k + 2) g.setColCount(k + 2);
        g.setText(0, k + 1, all.text(QStringLiteral("mc")));
        g.setColHidden(k + 1, all.number(QStringLiteral("yc")) != 0);
    }
}

void recalcproject(ProjectSession& s) {
    if (!s.projectdb) return;
    db::Database& db = *s.projectdb;
    step([&] {
        db.execute(QStringLiteral("UPDATE xtxx SET nr = '0' WHERE mc = ? COLLATE BINARY"),
                   {kUnitTreeRecalcKey});
    });
    const std::optional<qint64> remembered = s.curunit;
    QList<qint64> units;
    step([&] {
        db::Recordset rs = db.query(QStringLiteral("SELECT stid FROM gcgl ORDER BY stid DESC"));
        for (; !rs.eof(); rs.moveNext()) units << qint64(rs.number(QStringLiteral("stid")));
    });
    std::optional<qint64> lastloaded;
    for (const qint64 unit : units) {
        s.curunit = unit;
        bool quotas = false;
        step([&] {
            quotas =
                db.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = ? AND lb = '子目'"), {unit})
                    .toInt() > 0;
        });
        if (!quotas) continue;
        step([&] { sheet::setjjlb(s, s.pricingmode, QString()); });
        step([&] { calc::loadjs(s, 1, 1); });
        lastloaded = unit;
    }
    s.curunit = remembered;
    // The window must show the unit curunit names, not the one recalculated last.
    if (lastloaded && remembered && *lastloaded != *remembered)
        step([&] { sheet::setjjlb(s, s.pricingmode, QString()); });
}

}  // namespace gj::project
