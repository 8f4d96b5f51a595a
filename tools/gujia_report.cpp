// The report engine from the command line, headless (offscreen, C locale;
// the engine lays pages out in millimetres, whatever the screen's DPI).
//
//   gujia_report render TEMPLATE PROJECT OUTDIR [NAME] [--home DIR]
//       runs the template (.vxbb) over the project file (read only) for its
//       first unit and its settings, with the report events of a project
//       window and the project's quota library (read only, from the
//       program folder's 定额文件: DIR, else the environment's GUJIA_HOME,
//       else the folder the template's 报表文件 stands in), and writes
//       OUTDIR/NAME.txt (the pages' text dump), NAME.pdf, NAME.xlsx and
//       NAME.cells.txt (the workbook read back). NAME defaults to the
//       template's file name. What the report could not do is said on
//       standard error.
//   gujia_report golden CASES PROJECT OUTDIR [--update]
//       renders every case of CASES/cases.txt ("name path" lines, the path
//       of the template relative to CASES) into OUTDIR; with --update the
//       dumps become the references CASES/name.txt and CASES/name.cells.txt.
//   gujia_report canonical FILE...
//       rewrites templates in the engine's canonical text.
// Exit status 0; 1 when a template or project cannot be read (said on
// standard error); 2 for a wrong command line.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QTextStream>
#include <cstdio>

#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "project/project_open.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "reports/engine/report.h"
#include "reports/engine/report_xlsx.h"
#include "reports/engine/xlsx_cells.h"
#include "reports/report_events.h"
#include "reports/report_services.h"

namespace {

using namespace gj;

void say(const QString& text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }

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

// The project's quota library opened read only into the session (the
// special sheets read its tables); said on standard error when it is not
// found.
void openquotalibrary(project::ProjectSession& session, const QString& folder) {
    const QString name = project::readxtxx(*session.projectdb, QStringLiteral("定额库")).value_or(QString());
    if (name.trimmed().isEmpty()) return;
    const auto file = folder.isEmpty() ? std::nullopt
                                       : project::settingfile(folder, libraries::kQuotaFolder, name, QStringLiteral(".dde"));
    if (!file || !QFileInfo(*file).isFile()) {
        say(folder.isEmpty() ? QStringLiteral("没有程序文件夹（--home），找不到工程的定额库[%1]，用到定额库的报表不能取数。").arg(name)
                             : QStringLiteral("工程的定额库[%1]在程序文件夹[%2]中没有找到，用到定额库的报表不能取数。")
                                   .arg(name, QDir::toNativeSeparators(folder)));
        return;
    }
    auto lib = std::make_unique<db::Database>();
    try {
        lib->open(*file, db::OpenMode::ReadOnly);
    } catch (const db::DbError& e) {
        say(QStringLiteral("定额库[%1]无法打开：%2").arg(*file, e.message()));
        return;
    }
    session.libraries.quotalibdb = std::move(lib);
    session.quotalibname = name;
}

bool render(const QString& templatefile, const QString& projectfile, const QString& outdir, QString name,
            const QString& home = {}) {
    if (name.isEmpty()) name = QFileInfo(templatefile).completeBaseName();
    project::ProjectSession session(0);
    session.projectdb = std::make_unique<db::Database>();
    try {
        session.projectdb->open(projectfile, db::OpenMode::ReadOnly);
    } catch (const db::DbError& e) {
        say(QStringLiteral("工程文件[%1]无法打开：%2").arg(projectfile, e.message()));
        return false;
    }
    // The project's own settings (page header and footer texts among them).
    session.loadsettings();
    try {
        openquotalibrary(session, programfolder(home, templatefile));
    } catch (const db::DbError& e) {
        say(e.message());
    }
    // The report shows the project's first unit (the first that has rows).
    try {
        const QVariant unit = session.projectdb->scalar(
            QStringLiteral("SELECT glid FROM tjb WHERE glid > 0 GROUP BY glid ORDER BY min(rowid) LIMIT 1"));
        if (unit.isValid() && !unit.isNull()) session.curunit = unit.toLongLong();
    } catch (const db::DbError& e) {
        say(e.message());
    }
    reports::ProjectReport report;
    reports::TemplateError error;
    if (!report.loadfromfile(templatefile, &error)) {
        say(error.message);
        return false;
    }
    reports::ProjectReportEvents events;
    events.session = &session;
    report.setevents(&events);
    report.run();
    if (!report.status.isEmpty()) say(report.status);

    QDir().mkpath(outdir);
    const QString base = QDir(outdir).filePath(name);
    QString why;
    bool ok = writetext(base + QStringLiteral(".txt"), reports::dumppages(report.pages()));
    if (!reports::writepdf(report.pages(), base + QStringLiteral(".pdf"), report.title(), &why)) {
        say(why);
        ok = false;
    }
    if (!reports::writexlsx({{report.title(), &report}}, base + QStringLiteral(".xlsx"), {}, &why)) {
        say(why);
        ok = false;
    }
    const auto cells = reports::readxlsx(base + QStringLiteral(".xlsx"), &why);
    if (!cells) {
        say(why);
        ok = false;
    } else {
        ok = writetext(base + QStringLiteral(".cells.txt"), reports::dumpxlsx(*cells)) && ok;
    }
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
