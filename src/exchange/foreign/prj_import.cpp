/*
 * Imports a foreign cost file either into the project open in the window or into a new project
 * made from a template. importprj picks the target, opens the source, settles format B or C by
 * whether the kGc table exists, and turns exceptions into messages. Both targets then build a
 * prj::Import and run the shared steps inside one database transaction, so a file without unit
 * rows leaves nothing written. The PrjResult travels by reference through the whole run, and its
 * imported flag is set only once the data is committed.
 */
#include "exchange/foreign/prj_import.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <new>

#include "calc/fee_files.h"
#include "calc/rollup.h"
#include "exchange/command_hooks.h"
#include "exchange/foreign/import_target.h"
#include "exchange/foreign/interface_database.h"
#include "exchange/foreign/prj_steps.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/ui/messages.h"
#include "platform/ui/out_of_memory.h"
#include "project/password.h"
#include "project/project_error.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/window_slots.h"
#include "sheet/sheet_layout.h"

namespace gj::exchange {

namespace {

const QString kTemplates = QStringLiteral("模板文件");
const QString kInterfaceDb = QStringLiteral("接口配套2.mdb");
// Fallback for a new project when the interface database cannot be read or holds no match.
const QString kDefaultTemplate = QStringLiteral("变电预算模板(06)");

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// A field of the foreign file as the project information shows it: a
// date as yyyy-MM-dd, anything else as its text.
QString infotext(const db::SourceRow& r, const QString& field) {
    // A missing column reads as empty text, and projectinformation still hands that empty text to
    // its writer.
    if (!r.has(field)) return {};
    const QVariant v = r.value(field);
    // Only a value typed as a date and time is reformatted; a date stored as text passes through
    // trimmed but otherwise unchanged.
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    return r.text(field).trimmed();
}

void tellnounits(const QString& file, PrjFormat format) {
    ui::tell(QStringLiteral("造价文件[%1]中没有工程项目（%2），未导入任何数据。")
                 .arg(shown(file), format == PrjFormat::B ? prj::kGc : prj::kProjectList),
             ui::Style::Exclamation);
}

// The steps after the project set-up, in their order; false when the file
// has no unit rows (nothing may stay written).
bool steps(prj::Import& im, PrjFormat format) {
    // The sheet step decides the result, yet other costs and survey settings run before it. A
    // false return can therefore follow writes already made, which is why both callers roll back
    // on it.
    if (format == PrjFormat::B) {
        if (im.choices.othercosts) prj::othercostsb(im);
        if (im.choices.surveysettings) prj::surveysettingsb(im);
        if (!prj::sheetb(im)) return false;
        // Sheet 19, which PrjChoices::sheet gives for kind 2, takes no fee files even when that
        // choice is on.
        if (im.sheet != 19 && im.choices.feefiles) prj::feesb(im);
    } else {
        if (im.choices.othercosts) prj::othercostsc(im);
        if (!prj::sheetc(im)) return false;
        if (im.sheet != 19 && im.choices.feefiles) prj::feesc(im);
    }
    return true;
}

// Without a progress object both callbacks stay unset. The lambdas hold a copy of the raw pointer,
// so the progress object must outlive the Import.
void progressof(prj::Import& im, const PrjRequest& req) {
    if (!req.progress) return;
    im.progress = [p = req.progress](const QString& s) { p->step(s); };
    im.rows = [p = req.progress](qint64 done, qint64 total) { return p->rows(done, total); };
}

// The project information a new project takes from the file.
void projectinformation(prj::Import& im, PrjFormat format) {
    const auto write = [&im](const QString& key, const QString& value) {
        project::writegcxx(im.d, key, value, project::RowWrite::ExistingOnly);
    };
    if (format == PrjFormat::B) {
        // newproject has already returned on an empty table, so row 0 exists here.
        const db::SourceRow g = im.table(prj::kGc).row(0);
        write(QStringLiteral("ysmc"), infotext(g, QStringLiteral("Name")));
        write(QStringLiteral("YSBH"), infotext(g, QStringLiteral("RefID")));
        write(QStringLiteral("ZBR"), infotext(g, QStringLiteral("Developer")));
        write(QStringLiteral("BZDW"), infotext(g, QStringLiteral("Designer")));
        write(QStringLiteral("TBR"), infotext(g, QStringLiteral("Constructor")));
        write(QStringLiteral("BZSJ"), infotext(g, QStringLiteral("StartDate")));
        // A missing or zero area is not written, leaving the template's own entry as it is.
        if (const auto area = g.number(QStringLiteral("Area")); area && *area != 0)
            write(QStringLiteral("JZMJ"), infotext(g, QStringLiteral("Area")));
        write(QStringLiteral("JZDW"), infotext(g, QStringLiteral("Unit")));
        const db::SourceTable& info = im.table(prj::kInfo);
        if (!info.isEmpty()) {
            const db::SourceRow r = info.row(0);
            const QString suffix = infotext(r, QStringLiteral("Name"));
            // Reads back the name written above and appends to it, so it must stay after that
            // write: a name "A" with a suffix "B" ends as "AB". If no name can be read back, the
            // suffix alone is passed on.
            if (!suffix.isEmpty())
                write(QStringLiteral("ysmc"), project::readgcxx(im.d, QStringLiteral("ysmc")).value_or(QString()) + suffix);
            // Read with text and not infotext, so no trimming is applied to the password here.
            if (r.has(QStringLiteral("ReadPassword")))
                project::setprojectpassword(im.d, r.text(QStringLiteral("ReadPassword")));
        }
    } else {
        const db::SourceRow r = im.table(prj::kInformation).row(0);
        write(QStringLiteral("ysmc"), infotext(r, QStringLiteral("Name")));
        write(QStringLiteral("YSBH"), infotext(r, QStringLiteral("FileName")));
        write(QStringLiteral("ZBR"), infotext(r, QStringLiteral("Developer")));
        write(QStringLiteral("BZDW"), infotext(r, QStringLiteral("Designer")));
        write(QStringLiteral("TBR"), infotext(r, QStringLiteral("Constructor")));
        write(QStringLiteral("BZSJ"), infotext(r, QStringLiteral("DateLastModify")));
        if (r.has(QStringLiteral("PassWord1"))) project::setprojectpassword(im.d, r.text(QStringLiteral("PassWord1")));
    }
}

// Reads what the template depends on, asks the user, finds the template, fills a project made from
// it and puts that in place last. Each early return leaves res.imported untouched, and nothing is
// created on disk before the template has been found.
void newproject(const PrjRequest& req, const db::TableSource& src, const QString& newpath, PrjChoices choices,
                PrjResult& res) {
    // What the template is chosen by, read before the dialog.
    db::Database none;
    // An Import needs a target database, but this reader only looks up source tables, so an empty
    // in-memory one with unit 0 is enough.
    none.openMemory();
    prj::Import reader(src, none, 0, res.report, choices);
    QVariant quotadb;
    QString quotalib;
    if (res.format == PrjFormat::B) {
        const db::SourceTable& gc = reader.table(prj::kGc);
        if (gc.isEmpty()) return tellnounits(req.file, res.format);
        // Without a DEDBID column the id stays an invalid QVariant, and the lookup by id still
        // runs with it.
        quotadb = gc.row(0).has(QStringLiteral("DEDBID")) ? gc.row(0).value(QStringLiteral("DEDBID")) : QVariant();
    } else {
        const db::SourceTable& info = reader.table(prj::kInformation);
        if (info.isEmpty()) {
            ui::tell(QStringLiteral("造价文件[%1]中没有工程信息（%2），未导入。").arg(shown(req.file), prj::kInformation),
                     ui::Style::Exclamation);
            return;
        }
        quotalib = infotext(info.row(0), QStringLiteral("QuotaLabName"));
    }
    // A missing chooser counts as a refusal: the import ends without a message.
    if (!req.chooser || !req.chooser(choices)) return;

    // If the lookup below finds nothing, the library stays the file's own name. For format B that
    // is empty, so the library setting is then not written.
    TemplateChoice choice{kDefaultTemplate, quotalib};
    try {
        const auto iface = db::TableSource::open(QDir(req.programfolder).filePath(kInterfaceDb));
        const auto c = res.format == PrjFormat::B ? choosetemplatebyid(*iface, choices.specialtyname(), quotadb)
                                                  : choosetemplate(*iface, choices.specialtyname(), quotalib);
        if (c)
            choice = *c;
        else
            res.report.note(QStringLiteral("%1中没有“%2”专业这一定额库的模板，使用%3").arg(kInterfaceDb, choices.specialtyname(),
                                                                                   kDefaultTemplate));
    } catch (const db::DbError& e) {
        // An unreadable interface database is only noted in the report; the import goes on with
        // the default template.
        res.report.note(QStringLiteral("接口配套文件不能读取，使用%1：%2").arg(kDefaultTemplate, e.message()));
    }
    const auto templatefile = files::ProgramFolder::fileIn(QDir(req.programfolder).filePath(kTemplates),
                                                           choice.templatename + QStringLiteral(".vxqd"));
    if (!templatefile || !QFileInfo::exists(*templatefile)) {
        ui::tell(QStringLiteral("工程模板[%1]不存在，造价文件[%2]未导入。").arg(choice.templatename, shown(req.file)),
                 ui::Style::Exclamation);
        return;
    }
    QDir().mkpath(QFileInfo(newpath).absolutePath());
    NewProjectFile file(*templatefile, newpath);
    const std::optional<qint64> unit = firstunit(file.db());
    if (!unit) {
        ui::tell(QStringLiteral("工程模板[%1]中没有单位工程，造价文件[%2]未导入。").arg(choice.templatename, shown(req.file)),
                 ui::Style::Exclamation);
        return;
    }
    prj::Import im(src, file.db(), *unit, res.report, choices);
    im.newproject = true;
    progressof(im, req);
    {
        // The inner scope ends the transaction object before file.place() is called.
        db::Transaction tx(file.db());
        im.step(QStringLiteral("工程设置"));
        if (!choice.library.isEmpty())
            project::writextxx(im.d, QStringLiteral("定额库"), choice.library, project::RowWrite::ExistingOnly);
        projectinformation(im, res.format);
        if (!steps(im, res.format)) {
            // Takes back the library and project information too, since they were written in the
            // same transaction.
            tx.rollback();
            return tellnounits(req.file, res.format);
        }
        im.step(QStringLiteral("保存"));
        tx.commit();
    }
    file.place();
    // Set after place(), so an exception from placing the file leaves imported false.
    res.imported = true;
    res.newpath = newpath;
    res.sheet = im.sheet;
}

// Writes straight into the open project. importprj calls this only with a window whose project
// path is not empty, so req.window may be dereferenced.
void currentproject(const PrjRequest& req, const db::TableSource& src, PrjChoices choices, PrjResult& res) {
    if (ui::ask(QStringLiteral("导入数据是否直接导入数据到本工程中!"), ui::Style::QuestionInformation) != ui::Answer::Yes)
        return;
    if (!req.chooser || !req.chooser(choices)) return;
    project::ProjectSession& s = *req.window;
    // The current unit is optional and is dereferenced below as the import's target, so it has to
    // be checked first.
    if (!s.projectdb || !s.projectdb->isOpen() || !s.curunit) {
        ui::tell(QStringLiteral("当前工程没有选中的单位工程，造价文件未导入。"), ui::Style::Exclamation);
        return;
    }
    db::Database& d = *s.projectdb;
    prj::Import im(src, d, *s.curunit, res.report, choices);
    progressof(im, req);
    {
        db::Transaction tx(d);
        if (!steps(im, res.format)) {
            tx.rollback();
            return tellnounits(req.file, res.format);
        }
        tx.commit();
    }
    res.imported = true;
    res.sheet = im.sheet;
    // The window shows what came in and prices it; the import itself is in
    // place whatever happens here.
    try {
        // Errors in this block are caught here because the data is already committed. Reaching the
        // handlers in importprj, they would reset imported and tell the user that the project was
        // not changed.
        s.feetablesdirty = true;
        sheet::settjb(s, res.sheet);
        calc::loadfylist(s);
        finishprj(s, res);
    } catch (const db::DbError& e) {
        ui::tell(QStringLiteral("造价文件已导入，但重新显示和计算时出错：") + e.message(), ui::Style::Exclamation);
    } catch (const std::bad_alloc&) {
        ui::tell(QStringLiteral("造价文件已导入，但重新显示和计算时出错：") + ui::kOutOfMemory, ui::Style::Exclamation);
    }
}

}  // namespace

// Kind 0 gives sheet 1, kind 1 gives sheet 10, and any other value gives sheet 19.
int PrjChoices::sheet() const { return kind == 0 ? 1 : kind == 1 ? 10 : 19; }

// The returned text is also the key for the template lookup, so changing the wording changes which
// template is found.
QString PrjChoices::specialtyname() const {
    return specialty == 0 ? QStringLiteral("发电") : specialty == 1 ? QStringLiteral("变电") : QStringLiteral("送电");
}

// Searches the whole path, folder names included, and the first match wins. For "发电/变电建筑" the kind
// is 0 and the specialty 0, because 发电 is tested before 变电. With no keyword at all the result is
// kind 1 and specialty 2.
PrjChoices prjpresets(const QString& path) {
    PrjChoices c;
    if (path.contains(QStringLiteral("建筑")) || path.contains(QStringLiteral("土建")))
        c.kind = 0;
    else if (path.contains(QStringLiteral("调试")))
        c.kind = 2;
    else
        c.kind = 1;
    if (path.contains(QStringLiteral("发电")))
        c.specialty = 0;
    else if (path.contains(QStringLiteral("变电")))
        c.specialty = 1;
    else
        c.specialty = 2;
    return c;
}

PrjResult importprj(const PrjRequest& req) {
    PrjResult res;
    // A window without a project path counts as having no project, so the file then goes into a
    // new one.
    const bool current = req.window && !req.window->projectpath.isEmpty();
    res.newproject = !current;
    QString newpath;
    if (!current) {
        const auto path = newprojectpath(req.programfolder, req.file);
        // No path means an early end without a message; the source has not been opened yet.
        if (!path) return res;
        newpath = *path;
    }
    std::unique_ptr<db::TableSource> src;
    try {
        src = db::TableSource::open(req.file);
    } catch (const db::DbError& e) {
        ui::tell(QStringLiteral("造价文件未导入：") + e.message(), ui::Style::Exclamation);
        return res;
    } catch (const std::bad_alloc&) {
        ui::tell(ui::outofmemoryreading(req.file, QStringLiteral("造价文件未导入。")), ui::Style::Exclamation);
        return res;
    }
    // A file without the project tree GC is of the second layout.
    res.format = src->hastable(prj::kGc) ? PrjFormat::B : PrjFormat::C;
    // Only starting values: the chooser is handed a copy of them before anything is imported.
    const PrjChoices choices = prjpresets(req.file);
    // The file's tables tell their rows as they are read.
    if (req.progress) src->setwatch([p = req.progress](qint64 done, qint64 total) { return p->rows(done, total); });
    try {
        if (current)
            currentproject(req, *src, choices, res);
        else
            newproject(req, *src, newpath, choices, res);
    } catch (const db::ReadStopped&) {
        res.imported = false;
        ui::tell(current ? kImportStopped : kNewProjectStopped, ui::Style::Information);
    } catch (const db::DbError& e) {
        res.imported = false;
        ui::tell(QStringLiteral("造价文件[%1]未能导入，工程未作修改：%2").arg(shown(req.file), e.message()),
                 ui::Style::Exclamation);
    } catch (const std::bad_alloc&) {
        // Unwound as a stop is: the import's transaction, or its new
        // project's file, taken back on the way.
        res.imported = false;
        ui::tell(QStringLiteral("造价文件[%1]未能导入，工程未作修改：%2").arg(shown(req.file), ui::kOutOfMemory),
                 ui::Style::Exclamation);
    } catch (const project::ProjectError& e) {
        res.imported = false;
        ui::tell(QStringLiteral("造价文件[%1]未能导入：%2").arg(shown(req.file), e.message()), ui::Style::Exclamation);
    }
    return res;
}

// Rolls up at once but only flags the resource summary and fee tables. It sets feetablesdirty
// itself, so a caller need not have done so.
void finishprj(project::ProjectSession& s, const PrjResult& result) {
    s.feetablesdirty = true;
    s.cursheet = result.sheet;
    calc::rollupsheet(s, 1);
    s.optionflags[13] = -1;
    // The resource summary and the fee tables are worked out anew when
    // their tabs are shown.
    s.recalcflags[1] = true;
    s.recalcflags[3] = true;
}

PrjResult zhhwwj(const QString& file) {
    StoppableImport progress;
    PrjRequest req;
    // The progress object lives on this stack frame, which is enough because importprj finishes
    // with the source and the Import before it returns.
    req.progress = &progress;
    req.file = file;
    req.programfolder = files::ProgramFolder::home();
    // With no current window this is null, and importprj then makes a new project.
    req.window = project::windowslots().current();
    req.chooser = commandhooks().frmzhwj;
    return importprj(req);
}

}  // namespace gj::exchange
