/*
 * Brings a foreign cost file into a project: into the open window's current unit when that window
 * has a project path, otherwise into a new project made from a template. Both ways open the file
 * as a table source, wrap source, target database, unit and report in an Import, and run the same
 * chain of steps inside one transaction. The steps share state through that Import, and what the
 * window needs afterwards is copied into the result. After an import into the open project the
 * sheets are shown and rolled up again, once the data is committed.
 */
#include "exchange/foreign/bwepc_import.h"

#include <QDir>
#include <QFileInfo>
#include <new>

#include "calc/fee_files.h"
#include "calc/rollup.h"
#include "exchange/foreign/bwepc_steps.h"
#include "exchange/foreign/import_target.h"
#include "exchange/foreign/interface_database.h"
#include "platform/common/password_settings.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/ui/messages.h"
#include "platform/ui/out_of_memory.h"
#include "platform/ui/progress_bar.h"
#include "project/project_error.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/window_slots.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_loader.h"

namespace gj::exchange {

namespace {

using bwepc::Import;

const QString kTemplates = QStringLiteral("模板文件");
const QString kInterfaceDb = QStringLiteral("接口配套1.mdb");
const QString kDefaultTemplate = QStringLiteral("变电预算模板");
const QString kDefaultLibrary = QStringLiteral("电力预算 建筑工程(2001)");

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// The file name of a path written in either folder style.
QString lastname(const QString& path) {
    // When neither separator occurs both searches give -1, so mid(0) keeps the whole text.
    // "D:\lib/a.mdb" gives "a.mdb".
    const qsizetype sep = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(sep + 1).trimmed();
}

// What the new project takes from the foreign settings before it exists.
struct Preparation {
    QString specialty;
    QString resourcename;
    QString capacitytext;
    // Stays empty when the file has neither a unit capacity nor a voltage.
    QString capacity;  // the bare value of the row read last
};

// Reads settings only and writes nothing, so it can run on an Import whose database is a mere
// placeholder. Returns nothing, after telling the user, when either setting the template choice
// rests on is absent.
std::optional<Preparation> prepare(Import& im, const QString& file) {
    Preparation p;
    const auto specialty = im.inivalue(QStringLiteral("专业类型"));
    const auto resource = im.inivalue(QStringLiteral("建筑默认资源"));
    if (!specialty || !resource) {
        ui::tell(QStringLiteral("造价文件[%1]中没有“%2”的设置，不能选定工程模板，未导入。")
                     .arg(shown(file), !specialty ? QStringLiteral("专业类型") : QStringLiteral("建筑默认资源")),
                 ui::Style::Exclamation);
        return std::nullopt;
    }
    p.specialty = *specialty;
    // Only the part before the first semicolon is taken as a path. Without a semicolon the
    // resource name stays empty, and the template is then chosen with an empty name.
    const qsizetype semicolon = resource->indexOf(QLatin1Char(';'));
    if (semicolon >= 0) p.resourcename = lastname(resource->left(semicolon));
    if (const auto unit = im.inivalue(QStringLiteral("机组容量"))) {
        p.capacitytext = QStringLiteral("机组容量=") + *unit + QStringLiteral("MW");
        p.capacity = *unit;
    }
    // Read second on purpose of order: a voltage replaces a capacity already found. With 300 and
    // 220 both set, the text becomes "电压等级=220KV" and the bare value "220".
    if (const auto voltage = im.inivalue(QStringLiteral("电压等级"))) {
        p.capacitytext = QStringLiteral("电压等级=") + *voltage + QStringLiteral("KV");
        p.capacity = *voltage;
    }
    return p;
}

// Steps 7 to 13, shared by both modes; false when the file has no divisions.
bool commonsteps(Import& im) {
    bwepc::feetables(im);
    // By now feetables may already have deleted and rewritten fee rows of the unit, so a caller
    // that gets false has to roll its transaction back.
    if (!bwepc::itemsheet(im)) return false;
    bwepc::commissioningsheet(im);
    bwepc::freightrates(im);
    bwepc::splittable(im);
    // A new project has had its own survey and design steps before this chain; only an import into
    // an existing project does the survey fee here.
    if (!im.newproject) bwepc::surveyfee(im);
    bwepc::commissioningtotals(im);
    bwepc::contingency(im);
    return true;
}

void tellnodivisions(const QString& file) {
    ui::tell(QStringLiteral("造价文件[%1]中没有工程项目划分（%2），未导入任何数据。").arg(shown(file), bwepc::kDivisions),
             ui::Style::Exclamation);
}

// The interface statements of gcxx: each carries the value of the foreign
// setting of the same name into the new project.
void interfacestatements(Import& im, const db::TableSource* iface) {
    // The source is null when the interface database could not be opened; the new project then
    // goes on without these statements.
    if (!iface || !iface->hastable(QStringLiteral("gcxx"))) return;
    const db::SourceTable t = iface->read(QStringLiteral("gcxx"));
    for (const db::SourceRow& r : t.rows()) {
        const QString sql = r.text(QStringLiteral("sql")).trimmed();
        if (sql.isEmpty()) continue;
        const QString name = r.text(QStringLiteral("name"));
        // A setting the foreign file lacks leaves its statement unrun, so whatever the template
        // holds there stays.
        const auto value = im.inivalue(name);
        if (!value) continue;
        // A statement that fails is reported with its reason, and the loop goes on with the next
        // row.
        const QString why = runinterfacestatement(im.d, sql, *value);
        if (!why.isEmpty())
            im.report.skip(QStringLiteral("%1 gcxx“%2”").arg(kInterfaceDb, name), QStringLiteral("语句未能执行：") + why);
    }
}

void watch(Import& im, const BwepcRequest& req) {
    if (!req.progress) return;
    im.progress = [p = req.progress](const QString& s) { p->step(s); };
    // The answer of the progress object is passed back to the step that reports its rows. The
    // pointer is not owned and has to outlive the Import.
    im.rows = [p = req.progress](qint64 done, qint64 total) { return p->rows(done, total); };
}

void newproject(const BwepcRequest& req, const db::TableSource& src, const QString& newpath, BwepcResult& res) {
    // The settings the template is chosen by, read before anything is made.
    db::Database none;
    // An Import needs a database, but the new project has none yet; an empty one in memory and
    // unit 0 serve while the settings are read.
    none.openMemory();
    Import reader(src, none, 0, res.report);
    const std::optional<Preparation> prep = prepare(reader, req.file);
    if (!prep) return;

    // The defaults stand both when the interface database cannot be read and when it offers no
    // match.
    TemplateChoice choice{kDefaultTemplate, kDefaultLibrary};
    std::unique_ptr<db::TableSource> iface;
    try {
        iface = db::TableSource::open(QDir(req.programfolder).filePath(kInterfaceDb));
        if (const auto c = choosetemplate(*iface, prep->specialty, prep->resourcename)) choice = *c;
    } catch (const db::DbError& e) {
        res.report.note(QStringLiteral("接口配套文件不能读取，使用默认模板：") + e.message());
    }
    const auto templatefile =
        files::ProgramFolder::fileIn(QDir(req.programfolder).filePath(kTemplates), choice.templatename + QStringLiteral(".vxqd"));
    if (!templatefile || !QFileInfo::exists(*templatefile)) {
        ui::tell(QStringLiteral("工程模板[%1]不存在，造价文件[%2]未导入。").arg(choice.templatename, shown(req.file)),
                 ui::Style::Exclamation);
        return;
    }
    QDir().mkpath(QFileInfo(newpath).absolutePath());
    // Until place() is reached the new project is not finished: each return before it leaves
    // without placing the file.
    NewProjectFile file(*templatefile, newpath);
    const std::optional<qint64> unit = firstunit(file.db());
    if (!unit) {
        ui::tell(QStringLiteral("工程模板[%1]中没有单位工程，造价文件[%2]未导入。").arg(choice.templatename, shown(req.file)),
                 ui::Style::Exclamation);
        return;
    }
    Import im(src, file.db(), *unit, res.report);
    im.newproject = true;
    watch(im, req);
    im.specialty = prep->specialty;
    im.capacitytext = prep->capacitytext;
    im.wage = im.inivalue(QStringLiteral("工资津贴补差")).value_or(QString());
    // A wage of blanks alone would pass the isEmpty test in feebasename and put blanks into a
    // formula where a number belongs, hence the trimmed test here.
    if (im.wage.trimmed().isEmpty()) im.wage = QStringLiteral("0");

    {
        db::Transaction tx(file.db());
        im.step(QStringLiteral("工程设置"));
        interfacestatements(im, iface.get());
        project::writegcxx(im.d, QStringLiteral("jzmj"), prep->capacity, project::RowWrite::ExistingOnly);
        project::writextxx(im.d, QStringLiteral("定额库"), choice.library, project::RowWrite::ExistingOnly);
        bwepc::othercosts(im);
        // The design factors depend on the survey complexity step having succeeded.
        if (bwepc::surveycomplexity(im)) bwepc::designfactors(im);
        bwepc::pricedifferences(im);
        bwepc::surveyflags(im);
        // Rolled back before the message is shown, so no transaction stays open while the user
        // reads it.
        if (!commonsteps(im)) {
            tx.rollback();
            tellnodivisions(req.file);
            return;
        }
        im.step(QStringLiteral("保存"));
        tx.commit();
    }
    // Comes after the inner block, so the transaction is committed and gone before the file is
    // placed.
    file.place();
    res.imported = true;
    res.newpath = newpath;
    res.sheet = im.sheet;
    res.commissioning = im.commissioning;
}

void currentproject(const BwepcRequest& req, const db::TableSource& src, BwepcResult& res) {
    project::ProjectSession& s = *req.window;
    // Has to come first: the database and the current unit are dereferenced right below.
    if (!s.projectdb || !s.projectdb->isOpen() || !s.curunit) {
        ui::tell(QStringLiteral("当前工程没有选中的单位工程，造价文件未导入。"), ui::Style::Exclamation);
        return;
    }
    db::Database& d = *s.projectdb;
    Import im(src, d, *s.curunit, res.report);
    watch(im, req);
    im.wage = im.inivalue(QStringLiteral("工资津贴补差")).value_or(QString());
    if (im.wage.trimmed().isEmpty()) im.wage = QStringLiteral("0");
    {
        db::Transaction tx(d);
        if (!commonsteps(im)) {
            tx.rollback();
            tellnodivisions(req.file);
            return;
        }
        tx.commit();
    }
    res.imported = true;
    res.sheet = im.sheet;
    res.commissioning = im.commissioning;

    // The window shows what came in and prices it. The import itself is
    // in place whatever happens here.
    try {
        // Failures are caught here because the data is already committed. The handlers in
        // importbwepc would set imported back to false and tell the user the project was not
        // changed.
        s.feetablesdirty = true;
        if (res.commissioning) sheet::settjb(s, 19);
        // The commissioning sheet goes first, so that the last sheet set is the main one, 1 or 10
        // as feetables chose it.
        sheet::settjb(s, res.sheet);
        calc::loadfylist(s);
        finishbwepc(s, res);
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("造价文件已导入，但重新显示和计算时出错："));
    } catch (const std::bad_alloc&) {
        ui::tell(QStringLiteral("造价文件已导入，但重新显示和计算时出错：") + ui::kOutOfMemory, ui::Style::Exclamation);
    }
}

}  // namespace

BwepcResult importbwepc(const BwepcRequest& req) {
    BwepcResult res;
    // A window without a project path counts as no project, and the import makes a new one.
    const bool current = req.window && !req.window->projectpath.isEmpty();
    res.newproject = !current;
    QString newpath;
    if (!current) {
        const auto path = newprojectpath(req.programfolder, req.file);
        // No path means no import; the result goes back with imported still false and the file
        // unopened.
        if (!path) return res;
        newpath = *path;
    }
    std::unique_ptr<db::TableSource> src;
    try {
        src = db::TableSource::open(req.file, req.key);
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("造价文件未导入："));
        return res;
    } catch (const std::bad_alloc&) {
        ui::tell(ui::outofmemoryreading(req.file, QStringLiteral("造价文件未导入。")), ui::Style::Exclamation);
        return res;
    }
    // Asked only once the file has opened, so the user does not confirm an import that could not
    // begin.
    if (current && ui::ask(QStringLiteral("导入数据是否直接导入数据到本工程中!"), ui::Style::QuestionInformation) !=
                       ui::Answer::Yes)
        return res;

    // The file's tables tell their rows as they are read.
    if (req.progress) src->setwatch([p = req.progress](qint64 done, qint64 total) { return p->rows(done, total); });
    try {
        if (current)
            currentproject(req, *src, res);
        else
            newproject(req, *src, newpath, res);
    } catch (const db::ReadStopped&) {
        res.imported = false;
        ui::tell(current ? kImportStopped : kNewProjectStopped, ui::Style::Information);
    } catch (const db::DbError& e) {
        res.imported = false;
        ui::tellfailure(e, QStringLiteral("造价文件[%1]未能导入，工程未作修改：").arg(shown(req.file)));
    } catch (const std::bad_alloc&) {
        // Unwound as a stop is: the import's transaction, or its new
        // project's file, taken back on the way.
        res.imported = false;
        ui::tell(QStringLiteral("造价文件[%1]未能导入，工程未作修改：").arg(shown(req.file)) + ui::kOutOfMemory,
                 ui::Style::Exclamation);
    } catch (const project::ProjectError& e) {
        res.imported = false;
        ui::tellfailure(e, QStringLiteral("造价文件[%1]未能导入：").arg(shown(req.file)));
    }
    return res;
}

// rollupsheet is given no sheet number, so cursheet is set before each call. Sheet 19 is rolled up
// before the main sheet, which is left as the current one.
void finishbwepc(project::ProjectSession& s, const BwepcResult& result) {
    s.feetablesdirty = true;
    if (result.commissioning) {
        s.cursheet = 19;
        calc::rollupsheet(s, 1);
    }
    s.cursheet = result.sheet;
    calc::rollupsheet(s, 1);
    s.optionflags[13] = -1;
    // The resource summary and the fee tables are worked out anew when
    // their tabs are shown.
    s.recalcflags[1] = true;
    s.recalcflags[3] = true;
}

QString bwepcheading(const QString& file) {
    return QStringLiteral("造价文件[%1]已导入。").arg(shown(file));
}

// One run object serves the whole import, for the source's own reading as well as for the steps.
StoppableImport::StoppableImport() : m_run(std::make_unique<ui::StoppableRun>(sheet::loadprogress())) {}

StoppableImport::~StoppableImport() = default;

bool StoppableImport::rows(qint64 done, qint64 total) { return (*m_run)(done, total); }

BwepcResult zhwj(const QString& file) {
    // Declared before the import starts, since the source and the Import keep plain pointers to it
    // until importbwepc returns.
    StoppableImport progress;
    BwepcRequest req;
    req.progress = &progress;
    req.file = file;
    req.programfolder = files::ProgramFolder::home();
    req.window = project::windowslots().current();
    req.key = common::passwordsetting(req.programfolder, QStringLiteral("foreign"), QStringLiteral("bwepc"));
    return importbwepc(req);
}

}  // namespace gj::exchange
