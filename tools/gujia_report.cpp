// The report engine from the command line, headless (offscreen, C locale;
// the engine lays pages out in millimetres, whatever the screen's DPI).
//
//   gujia_report render TEMPLATE PROJECT OUTDIR [NAME] [--home DIR]
//       prints the template (.vxbb) over the project as the report bar's
//       export prints it: the project is copied into a temporary folder and
//       the copy opened as a project window opens a working copy (its
//       settings, libraries from the program folder's 定额文件 — DIR, else
//       the environment's GUJIA_HOME, else the folder the template's
//       报表文件 stands in — and the unit it opens on), the report tab's
//       preparation made, and the report run with the window's report
//       events, which refill their work tables in the copy; a report paged
//       by bill prints every bill, numbered through the whole. Writes
//       OUTDIR/NAME.txt (the pages' text dump), NAME.pdf, NAME.xlsx and
//       NAME.cells.txt (the workbook read back). NAME defaults to the
//       template's file name. The project file itself is only read.
//       Whatever could not be done (a step that failed, a message the
//       program would have shown, a report that could not fetch all its
//       data) is said on standard error, and the exit status is 1.
//   gujia_report golden CASES PROJECT OUTDIR [--update]
//       renders every case of CASES/cases.txt ("name path" lines, the path
//       of the template relative to CASES) into OUTDIR; with --update the
//       dumps become the references CASES/name.txt and CASES/name.cells.txt.
//   gujia_report canonical FILE...
//       rewrites templates in the engine's canonical text.
// Exit status 0; 1 when something could not be done (said on standard
// error); 2 for a wrong command line.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "platform/db/database.h"
#include "platform/files/program_folder.h"
#include "platform/ui/messages.h"
#include "prices/resource_summary.h"
#include "project/project_copy.h"
#include "project/project_open.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/tab_rules.h"
#include "project/unit_load.h"
#include "project/window_slots.h"
#include "reports/bill_printing.h"
#include "reports/engine/report.h"
#include "reports/engine/report_xlsx.h"
#include "reports/engine/xlsx_cells.h"
#include "reports/report_events.h"
#include "reports/report_services.h"

namespace {

using namespace gj;

// The working copy a render reads, and the user's file it is a copy of:
// what is said names the user's file.
struct Copied {
    QString copy, file;
};
Copied& copied() {
    static Copied c;
    return c;
}

void say(QString text) {
    const Copied& c = copied();
    if (!c.copy.isEmpty()) {
        text.replace(c.copy, c.file);
        text.replace(QDir::toNativeSeparators(c.copy), QDir::toNativeSeparators(c.file));
    }
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

bool writetext(const QString& path, const QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(text.toUtf8());
    return true;
}

// The program folder whose libraries the project names: the one given,
// else GUJIA_HOME, else the folder holding the template's 报表文件 folder.
QString programfolder(const QString& home, const QString& templatefile) {
    if (!home.isEmpty()) return home;
    if (const QString env = qEnvironmentVariable("GUJIA_HOME"); !env.isEmpty()) return env;
    const QDir folder = QFileInfo(templatefile).absoluteDir();
    if (folder.dirName() == QStringLiteral("报表文件")) return QFileInfo(folder.absolutePath()).absolutePath();
    return {};
}

// What the program would show in a message box goes to standard error: a
// headless run has nobody to show it to, and every such text counts as
// something not done. A question is answered as nobody answering it
// (No, Cancel).
class SayingPrompter : public ui::Prompter {
public:
    int told = 0;
    // The box's details (which file, and what is wrong with it) go after
    // its text: they say why.
    ui::Answer promptwithdetail(ui::Style style, const QString& text, const QString& title,
                                const QString& detail) override {
        const ui::Answer answer = prompt(style, text, title);
        if (!detail.trimmed().isEmpty()) say(detail.trimmed());
        return answer;
    }
    ui::Answer prompt(ui::Style style, const QString& text, const QString&) override {
        say(text);
        ++told;
        switch (style) {
            case ui::Style::Information:
            case ui::Style::Exclamation: return ui::Answer::Ok;
            case ui::Style::YesNoCancel: return ui::Answer::Cancel;
            default: return ui::Answer::No;
        }
    }
};

// The prompter installed for the length of a render.
class Saying {
public:
    Saying() {
        auto p = std::make_unique<SayingPrompter>();
        m_prompter = p.get();
        m_old = ui::setPrompter(std::move(p));
    }
    ~Saying() { ui::setPrompter(std::move(m_old)); }
    int told() const { return m_prompter->told; }

private:
    SayingPrompter* m_prompter = nullptr;
    std::unique_ptr<ui::Prompter> m_old;
};

// The window's report events, keeping what each run could not do: a report
// paged by bill runs once a bill, and each run starts its own account.
class RenderEvents : public reports::ProjectReportEvents {
public:
    QStringList notes;
    void initialize(reports::Report& report) override {
        keep(report);
        ProjectReportEvents::initialize(report);
    }
    void keep(reports::Report& report) {
        const auto* pr = dynamic_cast<const reports::ProjectReport*>(&report);
        if (pr && !pr->status.isEmpty() && !notes.contains(pr->status)) notes << pr->status;
    }
};

// The unit loader as the project window has it, the resource summary
// rebuilt for the unit it loads (the window shows it); put back afterwards.
class WindowLoad {
public:
    WindowLoad() : m_old(project::unitloadhooks()) {
        project::unitloadhooks().rcj = [](project::ProjectSession& s, int lb) { prices::rcj(s, lb); };
    }
    ~WindowLoad() { project::unitloadhooks() = m_old; }

private:
    project::UnitLoadHooks m_old;
};

// The report bar's toggles as the project's settings set them in its window.
void settoggles(reports::ProjectReport& report, const project::OpenResult& opened) {
    const std::pair<const char*, bool reports::ProjectReport::Toggles::*> toggles[] = {
        {"butdj", &reports::ProjectReport::Toggles::compositeprices},
        {"butline", &reports::ProjectReport::Toggles::boldgrid},
        {"butblank", &reports::ProjectReport::Toggles::blankrows},
        {"butbh", &reports::ProjectReport::Toggles::pagenumbers}};
    for (const auto& [name, flag] : toggles) {
        const auto it = opened.controls.constFind(QString::fromLatin1(name));
        if (it != opened.controls.constEnd() && it->checked) report.toggles.*flag = *it->checked;
    }
}

bool render(const QString& templatefile, const QString& projectfile, const QString& outdir, QString name,
            const QString& home = {}) {
    if (name.isEmpty()) name = QFileInfo(templatefile).completeBaseName();
    const Saying saying;
    bool ok = true;

    reports::ProjectReport report;
    reports::TemplateError error;
    if (!report.loadfromfile(templatefile, &error)) {
        say(error.message);
        return false;
    }

    // The project read into a copy of its own, which the report events may
    // write: the user's file is only read.
    if (!QFileInfo(projectfile).isFile()) {
        say(QStringLiteral("工程文件[%1]不存在。").arg(QDir::toNativeSeparators(projectfile)));
        return false;
    }
    QTemporaryDir work;
    if (!work.isValid()) {
        say(QStringLiteral("不能建立临时文件夹：%1").arg(work.errorString()));
        return false;
    }
    const QString copy = work.filePath(QStringLiteral("~$") + QFileInfo(projectfile).fileName());
    try {
        project::copyprojectfile(projectfile, copy);
    } catch (const project::CopyError& e) {
        say(e.textwith(QStringLiteral("工程文件不能复制：")));
        return false;
    }
    copied() = {copy, projectfile};
    const auto forget = qScopeGuard([] { copied() = {}; });

    const WindowLoad loading;
    project::ProjectSession session(project::WindowSlots::kSlotCount);
    const QString folder = programfolder(home, templatefile);
    // The program folder's other files (information pages, 用户报表) as
    // the program reads them.
    if (!folder.isEmpty()) files::ProgramFolder::setHome(folder);
    project::OpenContext context;
    context.programfolder = folder;
    context.userfile = projectfile;
    project::OpenResult opened;
    try {
        opened = project::openfile(session, copy, context);
    } catch (const db::DbError& e) {
        say(QStringLiteral("工程文件[%1]无法打开：%2").arg(projectfile, e.message()));
        return false;
    }
    if (!opened.ok() || !session.projectdb) {
        say(!opened.message.isEmpty() ? opened.message
            : opened.refusal == project::OpenRefusal::Cancelled
                ? QStringLiteral("工程文件[%1]有密码，没有打开。").arg(projectfile)
                : QStringLiteral("工程文件[%1]无法打开。").arg(projectfile));
        return false;
    }
    // The project's quota library, which the special sheets read.
    const QString library = project::readxtxx(*session.projectdb, QStringLiteral("定额库")).value_or(QString());
    if (!library.trimmed().isEmpty() && !session.libraries.quotalibdb) {
        say(folder.isEmpty() ? QStringLiteral("没有程序文件夹（--home），找不到工程的定额库[%1]，用到定额库的报表不能取数。").arg(library)
                             : QStringLiteral("工程的定额库[%1]在程序文件夹[%2]中没有找到，用到定额库的报表不能取数。")
                                   .arg(library, QDir::toNativeSeparators(folder)));
        ok = false;
    }
    // The report tab chosen, as before the report bar prints: the unit up
    // to date, its rows in sheet order, the report rows filled.
    try {
        project::switchuppertab(session, {}, 6);
    } catch (const db::DbError& e) {
        say(e.message());
        ok = false;
    }

    auto events = std::make_unique<RenderEvents>();
    RenderEvents& noted = *events;
    events->session = &session;
    report.handlers = std::move(events);
    report.setevents(report.handlers.get());
    settoggles(report, opened);
    reports::reportstate().pagecounter = 1;
    report.run();

    QDir().mkpath(outdir);
    const QString base = QDir(outdir).filePath(name);
    QString why;
    // Every bill of a report paged by bill, as the report bar's export
    // writes it.
    const reports::Pages pages = reports::wholereport(report);
    if (!writetext(base + QStringLiteral(".txt"), reports::dumppages(pages))) {
        say(QStringLiteral("不能写入 ") + base + QStringLiteral(".txt"));
        ok = false;
    }
    if (!reports::writewholepdf(report, base + QStringLiteral(".pdf"), report.title(), &why)) {
        say(why);
        ok = false;
    }
    const reports::XlsxOptions options{session.optionflags[15] != 0};
    if (!reports::writewholexlsx(report, base + QStringLiteral(".xlsx"), report.title(), options, &why)) {
        say(why);
        ok = false;
    }
    const auto cells = reports::readxlsx(base + QStringLiteral(".xlsx"), &why);
    if (!cells) {
        say(why);
        ok = false;
    } else if (!writetext(base + QStringLiteral(".cells.txt"), reports::dumpxlsx(*cells))) {
        say(QStringLiteral("不能写入 ") + base + QStringLiteral(".cells.txt"));
        ok = false;
    }
    noted.keep(report);
    for (const QString& note : noted.notes) say(note);
    if (!noted.notes.isEmpty() || saying.told() > 0) ok = false;
    report.setevents(nullptr);
    session.closedatabases();
    return ok;
}

bool replace(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}

int golden(const QString& cases, const QString& projectfile, const QString& outdir, bool update) {
    QFile list(QDir(cases).filePath(QStringLiteral("cases.txt")));
    if (!list.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("没有找到 ") + list.fileName());
        return 1;
    }
    int failed = 0;
    for (const QString& raw : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QString name = line.section(QLatin1Char(' '), 0, 0);
        const QString path = QDir(cases).filePath(line.section(QLatin1Char(' '), 1).trimmed());
        if (!render(path, projectfile, outdir, name)) {
            ++failed;
            continue;
        }
        if (update)
            for (const char* ext : {".txt", ".cells.txt"})
                if (!replace(QDir(outdir).filePath(name + QLatin1String(ext)),
                             QDir(cases).filePath(name + QLatin1String(ext)))) {
                    say(QStringLiteral("参考文件未能写入：") + name + QLatin1String(ext));
                    ++failed;
                }
    }
    return failed == 0 ? 0 : 1;
}

int canonical(const QStringList& files) {
    int failed = 0;
    for (const QString& file : files) {
        reports::Report report;
        reports::TemplateError error;
        QString why;
        if (!report.loadfromfile(file, &error)) {
            say(error.message);
            ++failed;
        } else if (!report.savetofile(file, &why)) {
            say(why);
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}

int usage() {
    say(QStringLiteral("usage: gujia_report render TEMPLATE PROJECT OUTDIR [NAME] [--home DIR]\n"
                       "       gujia_report golden CASES PROJECT OUTDIR [--update]\n"
                       "       gujia_report canonical FILE..."));
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    QStringList args = app.arguments().mid(1);
    QString home;
    if (const qsizetype at = args.indexOf(QStringLiteral("--home")); at >= 0) {
        if (at + 1 >= args.size()) return usage();
        home = args[at + 1];
        args.remove(at, 2);
    }
    const QString command = args.value(0);
    if (command == QLatin1String("render") && args.size() >= 4)
        return render(args[1], args[2], args[3], args.value(4), home) ? 0 : 1;
    if (command == QLatin1String("golden") && args.size() >= 4)
        return golden(args[1], args[2], args[3], args.contains(QStringLiteral("--update")));
    if (command == QLatin1String("canonical") && args.size() >= 2) return canonical(args.mid(1));
    return usage();
}
