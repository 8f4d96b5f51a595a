#include "project/project_settings.h"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "calc/rate_classes.h"
#include "calc/rollup.h"
#include "exchange/template_script.h"
#include "libraries/quota_combination.h"
#include "project/password.h"
#include "project/project_open.h"
#include "project/project_session.h"
#include "sheet/refresh_row.h"
#include "sheet/sheet_layout.h"

namespace gj::project {

namespace {

using T = SettingsTab;

OptionDef def(int i, T tab, const char* caption, const char* tooltip = "", bool hidden = false) {
    return OptionDef{i, tab, QString::fromUtf8(caption), QString::fromUtf8(tooltip), hidden};
}

const QString kReportSettings = QStringLiteral("报表设置");
const QString kUnitPrice = QStringLiteral("工程单价");

// Runs a statement of the settings steps; a failing one is passed over so
// the steps after it still run.
void tryexecute(db::Database& db, const QString& sql, const QVariantList& params = {}) {
    try {
        db.execute(sql, params);
    } catch (const db::DbError&) {
    }
}

bool validformat(const QString& fmt) {
    static const QRegularExpression re(QStringLiteral("^0(\\.0{1,5})?$"));
    return re.match(fmt).hasMatch();
}

// The full roll-up of sheets 1 and 10; the current sheet is kept.
void rollupitemsheets(ProjectSession& session) {
    const int keep = session.cursheet;
    for (int sheet : {1, 10}) {
        session.cursheet = sheet;
        calc::rollupsheet(session, 1);
    }
    session.cursheet = keep;
}

// The captions and visibility of a list as a tab strip (ticked = hidden).
TabStrip striplist(const QStringList& texts, const QList<bool>& ticked) {
    TabStrip s;
    s.captions = texts;
    for (int i = 0; i < texts.size(); ++i) s.visible.append(!(i < ticked.size() && ticked[i]));
    return s;
}

void listfromstrip(const TabStrip& strip, QStringList& texts, QList<bool>& ticked) {
    texts = strip.captions;
    ticked.clear();
    for (int i = 0; i < texts.size(); ++i) ticked.append(i < strip.visible.size() && !strip.visible[i]);
}

}  // namespace

QString settingstabcaption(SettingsTab tab) {
    static const char* const names[] = {"隐藏选项页", "隐藏其他项目", "报表选项", "文件保护",
                                        "分析表",     "预算书设置",   "操作设置"};
    return QString::fromUtf8(names[int(tab)]);
}

const std::array<OptionDef, kOptionCount>& optiondefs() {
    static const std::array<OptionDef, kOptionCount> defs = {
        def(0, T::Reports, "表格边框加粗"),
        def(1, T::Reports, "自动追加空行"),
        def(2, T::Reports, "其他费用表只显示有金额项目"),
        def(3, T::Operation, "输入定额不带出主材", "输入定额时时主材不带出来"),
        def(4, T::Operation, "主材消耗量计入工程量", "定额主材的损耗率计入到工程量中"),
        def(5, T::Reports, "工料机序号格式按1.1,1.2格式"),
        def(6, T::Reports, "工料机序号格式按a.b.c格式"),
        def(7, T::Reports, "工料机带定额子目"),
        def(8, T::Reports, "价差为0不输出"),
        def(9, T::Reports, "工料机不带子目取费项目"),
        def(10, T::Reports, "工料机带管理费"),
        def(11, T::Reports, "价差按工料机分类"),
        def(12, T::Sheets, "建筑工程按市场价计算", "重要设置：设置子目单价按工料机市场价计算", true),
        def(13, T::Sheets, "手工修改机械单价", "工料机分析中机械台班单价需要用户手工录入"),
        def(14, T::Reports, "工作内容以定额名称显示"),
        def(15, T::Reports, "导出EXCEL报表只导出明细表", "只能在导出一种报表时才有效"),
        def(16, T::Operation, "工程量输入按定额单位", "输入工程量时是否根据定额单位量转换工程量"),
        def(17, T::Reports, "预算表按单项重新编号", "", true),
        def(18, T::Sheets, "子目工料机显示补差项目", "在子目工料机中显示补差项目"),
        def(19, T::Reports, "预算表不显示序号"),
        def(20, T::Sheets, "手工修改配合比单价", "工料机分析中配合比单价需要用户手工录入"),
        def(21, T::Sheets, "单价按综合单价显示", "预算书单价按综合单价显示出来"),
        def(22, T::Reports, "价差按实体与措施分类"),
        def(23, T::Sheets, "甲供材取费后自动扣除",
            "重要设置:设置后工程取费后合价直接扣甲供材,如取费有扣甲供材则无需设置"),
        def(24, T::Sheets, "工程费计入子目中", "重要设置:设置后调整的工程费直接计入相关子目中"),
        def(25, T::Sheets, "安装工程按市场价计算", "重要设置：设置子目单价按工料机市场价计算", true),
        def(26, T::Operation, "替换子目时锁定名称", "替换子目时不替换名称"),
        def(27, T::Reports, "预算书带取费项目", "预算书自动带取费程序", true),
        def(28, T::Reports, "预算书显示有金额的取费", "预算书自动带取费程序只显示有金额的项目", true),
        def(29, T::Reports, "总预算表不显示总体工程", "总预算书不显示总体工程这一行", true),
        def(30, T::Reports, "预算书带取费显示代号", "预算书自动带取费程序时不显示取费代号", true),
        def(31, T::Operation, "汇总计算时全部重算", "手工汇总计算时强制计算所有子目"),
        def(32, T::Operation, "不显示子目或主材制作窗口", "输入定额时不显示子目砼制作、模板关联窗口"),
        def(33, T::Operation, "不显示其他换算窗口", "输入定额时不显示配合比及步距换算窗口"),
        def(34, T::Operation, "工程量不随清单变化", "子目工程量变化方式"),
        def(35, T::Operation, "配合比换算显示所有材料"),
        def(36, T::Operation, "没有清单时可以增加子目"),
        def(37, T::Operation, "选择清单时自动增加工作内容", "选择清单时自动增加工作内容"),
        def(38, T::Sheets, "清单合价=综合单价*工程量", "重要设置:设置清单合价是如何组成的"),
        def(39, T::Operation, "新增清单不自动编顺号", "新增清单不自动编顺号"),
        def(40, T::Sheets, "隐藏项目管理窗口"),
        def(41, T::Analysis, "自动筛选，金额比重"),
        def(42, T::Analysis, "手动选择主材(在工料机分析中主要材料中选择)"),
        def(43, T::Analysis, "显示工料机前几项:"),
        def(44, T::Reports, "预算表显示主材编号", "", true),
        def(45, T::Reports, "带定额号"),
        def(46, T::Sheets, "定额组价不计取补差", "重要设置:子目计取相关补差材料"),
        def(47, T::Operation, "工程单价->选择单价", "单价的套用模式"),
    };
    return defs;
}

QString option38caption(bool ticked) {
    return ticked ? QStringLiteral("清单合价=子目合价") : QStringLiteral("清单合价=综合单价*工程量");
}

QString SettingsForm::optioncaption(int i) const {
    if (i == 38) return option38caption(checks[38]);
    return optiondefs()[size_t(i)].caption;
}

QStringList feetoolcaptions() {
    return {QStringLiteral("措施项目费"), QStringLiteral("其他项目费"), QStringLiteral("零星工作费"),
            QStringLiteral("工程独立费"), QStringLiteral("建筑年价差"), QStringLiteral("安装年价差")};
}

QStringList feetoolnames() {
    return {QStringLiteral("butjsf"), QStringLiteral("butqtxmf"), QStringLiteral("butgrf"),
            QStringLiteral("butcsf"), QStringLiteral("butjzjc"),  QStringLiteral("butazjc")};
}

// ---- the dialog's state ----

SettingsForm loadsettingsform(ProjectSession& session, const common::RowColours& colours) {
    SettingsForm form;
    listfromstrip(session.tabvisible, form.listtexts[0], form.listticked[0]);
    // The six tools keep their design captions where the project names none.
    TabStrip tools = session.othertools;
    const QStringList design = feetoolcaptions();
    for (int i = 0; i < design.size(); ++i) {
        if (i >= tools.captions.size()) tools.captions.append(design[i]);
        else if (tools.captions[i].isEmpty()) tools.captions[i] = design[i];
    }
    while (tools.captions.size() > design.size()) tools.captions.removeLast();
    listfromstrip(tools, form.listtexts[1], form.listticked[1]);
    listfromstrip(session.detailtabvisible, form.listtexts[2], form.listticked[2]);

    for (int i = 0; i < kOptionCount; ++i) {
        form.visible[size_t(i)] = !optiondefs()[size_t(i)].hidden;
        if (session.optionflags[size_t(i)] != 0) clickoption(form, i, true);
    }
    form.colours = colours;

    db::Database* db = session.projectdb.get();
    if (db && db->isOpen()) {
        const QString analysis = readxtxx(*db, QStringLiteral("单价分析")).value_or(QString());
        if (analysis.contains(QLatin1Char('|'))) {
            form.analysis[0] = analysis.section(QLatin1Char('|'), 0, 0);
            form.analysis[1] = analysis.section(QLatin1Char('|'), 1);
        }
        const QString limit = readxtxx(*db, QStringLiteral("单价上限")).value_or(QString());
        if (!limit.isEmpty()) form.analysis[2] = limit;
        if (readxtxx(*db, kUnitPrice)) form.checks[47] = session.unitpricemode != 0;
        else form.visible[47] = false;
    } else {
        form.visible[47] = false;
    }
    // Loading is not an edit by the user.
    form.optionstouched = false;
    return form;
}

void clickoption(SettingsForm& form, int i, bool ticked) {
    if (i < 0 || i >= kOptionCount) return;
    form.checks[size_t(i)] = ticked;
    form.optionstouched = true;
    if (i == 42 && ticked) {
        form.checks[41] = form.checks[43] = false;
        form.analysisenabled[0] = form.analysisenabled[1] = false;
        form.analysisenabled[2] = false;
    } else if (i == 43) {
        if (ticked) {
            form.checks[41] = form.checks[42] = false;
            form.analysisenabled[0] = form.analysisenabled[1] = false;
        }
        form.analysisenabled[2] = ticked;
    } else if (i == 41) {
        if (ticked) {
            form.checks[42] = form.checks[43] = false;
            form.analysisenabled[2] = false;
        }
        form.analysisenabled[0] = form.analysisenabled[1] = ticked;
    }
}

void ticklistitem(SettingsForm& form, int list, int item, bool ticked) {
    if (list < 0 || list > 2 || item < 0 || item >= form.listtexts[size_t(list)].size()) return;
    QList<bool>& t = form.listticked[size_t(list)];
    while (t.size() <= item) t.append(false);
    t[item] = ticked;
    form.listtouched[size_t(list)] = true;
}

void renamelistitem(SettingsForm& form, int list, int item, const QString& text) {
    if (list < 0 || list > 2 || item < 0 || item >= form.listtexts[size_t(list)].size()) return;
    form.listtexts[size_t(list)][item] = text;
    form.listtouched[size_t(list)] = true;
}

void choosecolour(SettingsForm& form, int i, quint32 colour) {
    if (i < 0 || i >= int(form.colours.size()) || colour == 0) return;
    form.colours[size_t(i)] = colour;
    form.colourstouched = true;
}

void defaultcolours(SettingsForm& form) {
    form.colours = common::defaultrowcolours();
    form.colourstouched = true;
}

// ---- OK ----

OptionEffects optioneffects(const OptionFlags& before, const std::array<bool, kOptionCount>& after) {
    auto changed = [&](int i) { return (before[size_t(i)] != 0) != after[size_t(i)]; };
    OptionEffects e;
    e.relayout = changed(21);
    for (int i : {12, 23, 24, 25, 46})
        if (changed(i)) e.reprice = e.rollup = true;
    if (changed(38)) e.rollup = true;
    return e;
}

bool writerowcolours(const QString& path, const common::RowColours& colours) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QByteArray text;
    for (quint32 c : colours) text += QByteArray::number(qint32(c)) + '\n';
    file.write(text);
    return file.commit();
}

SettingsResult applysettingsform(ProjectSession& session, const SettingsForm& form, const SettingsServices& services) {
    SettingsResult result;
    // 1. Colours.
    if (form.colourstouched && services.colours) {
        *services.colours = form.colours;
        if (!services.colourfile.isEmpty()) writerowcolours(services.colourfile, form.colours);
    }
    // 2. Password: a mismatch keeps the dialog open and writes nothing more.
    if (form.password1 != form.password2) {
        ui::tell(QStringLiteral("密码设置不正确"), ui::Style::Information);
        return result;
    }
    result.accepted = true;
    db::Database* db = session.projectdb.get();
    const bool hasdb = db && db->isOpen();
    if (hasdb) {
        // Stored as its hash; the row is added when the project has none, so
        // a password typed here is never dropped.
        try {
            setprojectpassword(*db, form.password1);
        } catch (const db::DbError&) {
        }
        // 3. Unit-price analysis.
        try {
            writextxx(*db, QStringLiteral("单价分析"), form.analysis[0] + QLatin1Char('|') + form.analysis[1],
                      RowWrite::AddWhenMissing);
            writextxx(*db, QStringLiteral("单价上限"), form.analysis[2], RowWrite::AddWhenMissing);
        } catch (const db::DbError&) {
        }
    }

    std::array<QStringList, 3> texts = form.listtexts;
    std::array<QList<bool>, 3> ticked = form.listticked;
    std::array<bool, 3> touched = form.listtouched;
    for (auto& t : ticked)
        while (t.size() < 10) t.append(false);

    // 4. Option 47: the unit-price mode shows or hides upper tab 1.
    bool hasunitprice = false;
    if (hasdb) {
        try {
            hasunitprice = readxtxx(*db, kUnitPrice).has_value();
        } catch (const db::DbError&) {
        }
    }
    const bool on47 = form.checks[47];
    if (hasunitprice && (on47 || session.unitpricemode != 0)) {
        touched[0] = true;
        ticked[0][1] = !on47;
        session.unitpricemode = on47 ? -1 : 0;
        try {
            writextxx(*db, kUnitPrice, on47 ? QStringLiteral("1") : QStringLiteral("0"), RowWrite::ExistingOnly);
        } catch (const db::DbError&) {
        }
        if (!on47 && services.setdjtab) services.setdjtab(session, 1);
    }

    // 5-7. The tab and tool lists.
    const QString rowkeys[3] = {QStringLiteral("选项页"), QStringLiteral("其他项目"), QStringLiteral("分项选项页")};
    TabStrip* strips[3] = {&session.tabvisible, &session.othertools, &session.detailtabvisible};
    const std::function<void(ProjectSession&)>* apply[3] = {&services.applyuppertabs, &services.applyfeetools,
                                                            &services.applylowertabs};
    for (int k : {0, 2, 1}) {
        if (!touched[size_t(k)]) continue;
        QList<bool> t = ticked[size_t(k)].mid(0, texts[size_t(k)].size());
        *strips[k] = striplist(texts[size_t(k)], t);
        if (hasdb) {
            try {
                writextxx(*db, rowkeys[k], writetabstring(*strips[k]), RowWrite::AddWhenMissing);
            } catch (const db::DbError&) {
            }
        }
        if (*apply[k]) (*apply[k])(session);
    }

    // 8. Options.
    OptionEffects effects;
    if (form.optionstouched) {
        effects = optioneffects(session.optionflags, form.checks);
        const bool was46 = session.optionflags[46] != 0;
        if (was46 != form.checks[46] && hasdb) {
            const int price = form.checks[46] ? 0 : 1;
            tryexecute(*db,
                       QStringLiteral("UPDATE hlb SET dedj=?, scdj=? WHERE cjid IN ('rgtz','cltz','jxtz')"),
                       {price, price});
        }
        for (int i = 0; i < kOptionCount; ++i) session.optionflags[size_t(i)] = form.checks[size_t(i)] ? -1 : 0;
        if (services.reportbar) services.reportbar(session, form.checks[0], form.checks[1]);
        if (hasdb) {
            try {
                writextxx(*db, kReportSettings, writeoptionstring(session.optionflags), RowWrite::AddWhenMissing);
            } catch (const db::DbError&) {
            }
        }
        if (services.regeneratereport) services.regeneratereport(session);
    }

    // 9. Layout of the item sheets.
    if (effects.relayout) {
        sheet::settjb(session, 1);
        sheet::settjb(session, 10);
    }
    result.relayout = effects.relayout;

    // 10. Option 40 hides the unit tree; the pane button does it.
    if (services.unittreevisible && services.toggleunittree) {
        const bool hide = session.optionflags[40] != 0;
        if (hide == services.unittreevisible(session)) {
            services.toggleunittree(session);
            result.panetoggled = true;
        }
    }

    // 11. Repricing and roll-up.
    if (effects.reprice && hasdb) tryexecute(*db, QStringLiteral("UPDATE tjb SET zjid=0"));
    if (effects.rollup) rollupitemsheets(session);
    result.reprice = effects.reprice;
    result.rollup = effects.rollup;
    return result;
}

// ---- the settings row ----

QString overheadcolumn(const QString& cls) {
    if (cls == QStringLiteral("一类")) return QStringLiteral("ylglf");
    if (cls == QStringLiteral("二类")) return QStringLiteral("elglf");
    if (cls == QStringLiteral("三类")) return QStringLiteral("slglf");
    return {};
}

std::optional<QString> ratetemplate(const QString& programfolder, const QString& regionclass) {
    if (regionclass.isEmpty() || programfolder.isEmpty()) return std::nullopt;
    // The class comes from the project's own choice list: a plain name only.
    if (regionclass.contains(QLatin1Char('/')) || regionclass.contains(QLatin1Char('\\'))) return std::nullopt;
    const auto path = files::ProgramFolder::inside(QDir(programfolder).filePath(QStringLiteral("模板文件")),
                                                   regionclass + QStringLiteral("费率.bti"));
    if (!path || !QFileInfo(*path).isFile()) return std::nullopt;
    return path;
}

namespace {

// The class's rate script sets the rates of the fee programs of every unit
// (its statements name no unit). Items priced at the old rates would keep
// their old fees until someone happened to tick 汇总计算时全部重算, so when
// the script changed a fee program every item of the project is marked and
// every unit recalculated at once. True when that happened.
bool applyratetemplate(ProjectSession& session, const SettingsRowServices& services) {
    const auto path = ratetemplate(services.programfolder, session.regionclass);
    if (!path) return false;
    const exchange::BtiResult ran = exchange::applybti(session, 1, *path);
    if (ran.run == 0 || !ran.touched.contains(QStringLiteral("zjb"))) return false;
    db::Database* db = session.projectdb.get();
    if (!db || !db->isOpen()) return false;
    tryexecute(*db, QStringLiteral("UPDATE tjb SET zjid=0"));
    session.feetablesdirty = true;
    recalcproject(session);
    return true;
}

// The class's rates in the fee rows that list one for it.
void changerates(ProjectSession& session, const QString& cls) {
    if (db::Database* db = session.projectdb.get(); db && db->isOpen()) {
        try {
            calc::changelb(session, 1, cls);
        } catch (const db::DbError&) {
        }
    }
}

// The management class is the project's: the rates listed per class in
// every unit (fee programs, the six measure and other-item tables, fee
// summaries) take the class's rate, whichever table the window shows. An
// item priced at a fee program's old rate is marked to be priced again.
// True when any rate was written (the units must then be worked out
// again).
bool classrates(ProjectSession& session, const QString& cls) {
    db::Database* db = session.projectdb.get();
    if (!db || !db->isOpen()) return false;
    try {
        const calc::ChangeLbResult r = calc::changelb(session, 0, cls);
        if (r.feeprogramrows > 0) tryexecute(*db, QStringLiteral("UPDATE tjb SET zjid=0"));
        return r.feeprogramrows > 0 || r.measurerows > 0 || r.summaryrows > 0;
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("费率类别未能应用："));
        return false;
    }
}

bool commonstep(ProjectSession& session, const QString& xtxxkey, const QString& gcxxkey, const QString& value,
                const SettingsRowServices& services) {
    if (db::Database* db = session.projectdb.get(); db && db->isOpen()) {
        try {
            writextxx(*db, xtxxkey, value, RowWrite::ExistingOnly);
            writegcxx(*db, gcxxkey, value, RowWrite::ExistingOnly);
        } catch (const db::DbError&) {
        }
    }
    return applyratetemplate(session, services);
}

// Each quota item of sheets 1 and 10 of every unit of the project (the
// question says 统一设置) takes into its glf resource the overhead its code
// gives under the class (session.regionclass, already the new one) and is
// marked to be priced again, so that every unit's resource summary and fee
// summary agree. The overhead is worked out from the item's code, not
// scaled from what the resource held: a file saved by an earlier version
// keeps, in the units its class change did not reach, the overheads of an
// older class. A plain code holding its quota's overhead of any class
// takes the quota's overhead of the new one; a combined code (A6-2*2,
// A1-1+A1-2) the overhead its combination gives, as typing the code under
// the class gives it. A plain code holding an overhead no class gives its
// quota was converted (a coefficient on labour and overhead): it keeps its
// share, the overhead of the class it was at (`previous`, the column of
// the class the project named) scaled to the new one. One transaction;
// each id and code bound, each code worked out once. True when rows of a
// unit other than the current one were written.
bool writeoverheads(ProjectSession& session, const QString& column, const QString& previous) {
    db::Database* db = session.projectdb.get();
    db::Database* lib = session.libraries.quotalibdb.get();
    if (!db || !db->isOpen() || !lib || !lib->isOpen()) return false;
    if (!lib->hasTable(QStringLiteral("deb")) || !lib->hasColumn(QStringLiteral("deb"), column)) return false;
    // The quota's overhead of the new class, of the class the project
    // named, then of every class the library prices.
    QStringList columns{column, previous};
    for (const char* cls : {"一类", "二类", "三类"}) columns << overheadcolumn(QString::fromUtf8(cls));
    QStringList selected;
    for (const QString& c : columns)
        selected << (!c.isEmpty() && lib->hasColumn(QStringLiteral("deb"), c) ? lib->quotedColumn("deb", c)
                                                                                : QStringLiteral("NULL"));
    const QString select = QStringLiteral("SELECT %1 FROM deb WHERE deh=? LIMIT 1").arg(selected.join(QLatin1Char(',')));
    bool others = false;
    try {
        struct Item {
            qint64 id;
            QString quota;  // debh: the quota the row was filled from
            QString code;   // deh: as typed, a combination included
            qint64 unit;
            QVariant held;  // the glf resource's amount now
        };
        QList<Item> items;
        for (db::Recordset rs = db->query(QStringLiteral("SELECT id, debh, coalesce(deh, ''), glid, (SELECT shl FROM hlb "
                                                         "WHERE hlb.id = tjb.id AND cjid = 'glf' LIMIT 1) FROM tjb WHERE "
                                                         "lb = '子目' AND bg IN (1, 10) AND debh IS NOT NULL AND EXISTS "
                                                         "(SELECT 1 FROM hlb WHERE hlb.id = tjb.id AND cjid = 'glf') "
                                                         "ORDER BY glid, id"));
             !rs.eof(); rs.moveNext())
            items.append({rs.field(0).toLongLong(), rs.field(1).toString().trimmed(), rs.field(2).toString().trimmed(),
                          rs.field(3).toLongLong(), rs.field(4)});
        // A combined code's overhead under the class, a plain code's
        // overheads by class (new, named, every class); nullopt or a null
        // first value when the library does not know the code (the row is
        // then left as it is).
        QHash<QString, std::optional<double>> combined;
        QHash<QString, QVariantList> plain;
        const auto same = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); };
        const auto overhead = [&](const Item& item) -> std::optional<double> {
            if (item.code.contains(QLatin1Char('+')) || item.code.contains(QLatin1Char('*'))) {
                const QString key = item.quota + QLatin1Char('\n') + item.code;
                auto found = combined.constFind(key);
                if (found == combined.cend()) {
                    std::optional<double> value;
                    const libraries::Combination c = libraries::zhde(session, item.quota, item.code);
                    for (const libraries::CombinationRow& r : c.rows)
                        if (c.found && r.code == QStringLiteral("glf")) value = r.total;
                    found = combined.insert(key, value);
                }
                return *found;
            }
            auto found = plain.constFind(item.quota);
            if (found == plain.cend()) {
                QVariantList values;
                db::Recordset q = lib->query(select, {item.quota});
                if (!q.eof())
                    for (int i = 0; i < columns.size(); ++i) values << q.field(i);
                found = plain.insert(item.quota, values);
            }
            if (found->isEmpty() || found->first().isNull()) return std::nullopt;
            const double now = found->first().toDouble();
            if (item.held.isNull()) return now;
            const double held = item.held.toDouble();
            for (int i = 1; i < found->size(); ++i)
                if (!found->at(i).isNull() && same(held, found->at(i).toDouble())) return now;
            // Converted: its share of the quota's overhead of the class it was at.
            const double before = found->at(1).isNull() ? 0 : found->at(1).toDouble();
            return before != 0 ? held * now / before : now;
        };
        db::Transaction t(*db);
        for (const Item& item : items) {
            const std::optional<double> value = overhead(item);
            if (!value) continue;
            db->execute(QStringLiteral("UPDATE hlb SET shl=? WHERE id=? AND cjid='glf'"), {*value, item.id});
            db->execute(QStringLiteral("UPDATE tjb SET zjid=0 WHERE id=?"), {item.id});
            others = others || item.unit != session.curunit.value_or(0);
        }
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return false;
    }
    return others;
}

}  // namespace

bool changemanagementclass(ProjectSession& session, const QString& cls, const SettingsRowServices& services) {
    if (services.regioncode == QStringLiteral("6")) {
        changerates(session, cls);
        session.regionclass = cls;
        return true;
    }
    const QString question =
        QStringLiteral("是否统一设置") + services.classlabel + QLatin1Char('[') + cls + QStringLiteral("]?");
    if (ui::ask(question, ui::Style::Question) != ui::Answer::Yes) return false;
    const QString previous = overheadcolumn(session.regionclass);
    session.regionclass = cls;
    // The overheads are written and the class's rates set before anything
    // is priced, so no item is priced at the old class's rates.
    const QString column = overheadcolumn(cls);
    const bool others = !column.isEmpty() && writeoverheads(session, column, previous);
    const bool rates = classrates(session, cls);
    const bool recalculated =
        commonstep(session, QStringLiteral("地区类别"), QStringLiteral("dqlb"), cls, services);
    // Every unit priced again at the class's rates, when nothing has done
    // so yet and they reach beyond the current unit's items.
    if (!recalculated && (others || rates))
        recalcproject(session);
    else if (!column.isEmpty() && !recalculated)
        rollupitemsheets(session);
    return true;
}

void changeprojectclass(ProjectSession& session, const QString& cls, const SettingsRowServices& services) {
    changerates(session, cls);
    session.projectclass = cls;
    commonstep(session, QStringLiteral("工程类别"), QStringLiteral("zylb"), cls, services);
}

namespace {
void changedecimals(ProjectSession& session, const QString& key, QString& target, const QString& fmt) {
    if (!validformat(fmt)) return;
    target = fmt;
    if (db::Database* db = session.projectdb.get(); db && db->isOpen()) {
        try {
            writextxx(*db, key, fmt, RowWrite::AddWhenMissing);
        } catch (const db::DbError&) {
        }
        tryexecute(*db, QStringLiteral("UPDATE tjb SET zjid=0"));
    }
}
}  // namespace

void changetotaldecimals(ProjectSession& session, const QString& fmt) {
    changedecimals(session, QStringLiteral("合价小数位"), session.totalfmt, fmt);
}

void changepricedecimals(ProjectSession& session, const QString& fmt) {
    changedecimals(session, QStringLiteral("小数位"), session.pricefmt, fmt);
}

void changecapacityvoltage(ProjectSession& session, const QString& choice, const QStringList& choices,
                           const SettingsRowServices& services) {
    changerates(session, choice);
    if (db::Database* db = session.projectdb.get(); db && db->isOpen()) {
        try {
            writextxx(*db, QStringLiteral("容量及电压"), writecapacityvoltage({choice, choices}),
                      RowWrite::ExistingOnly);
        } catch (const db::DbError&) {
        }
    }
    applyratetemplate(session, services);
}

void changeoffshore(ProjectSession& session, bool on, const SettingsRowServices& services) {
    session.offshore = on ? QStringLiteral("1") : QStringLiteral("0");
    if (db::Database* db = session.projectdb.get(); db && db->isOpen()) {
        try {
            writextxx(*db, QStringLiteral("是否外海"), on ? QStringLiteral("是") : QStringLiteral("否"),
                      RowWrite::ExistingOnly);
        } catch (const db::DbError&) {
        }
    }
    applyratetemplate(session, services);
}

}  // namespace gj::project
