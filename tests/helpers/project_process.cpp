// A small program the crash tests start and kill: it opens, edits and saves
// a project the way the program does, printing each step on its own line
// ("phase open", "phase save", "phase close", "done") so the test knows
// where it is when it kills it. Messages are printed ("tell: …"); the close
// question is answered Yes; any other question ends it with code 3.
//
//   session HOME FILE MARK          open FILE, set 标记 to MARK-1 and save,
//                                   set it to MARK-2 and close with Yes
//   race HOME FILE GO EDITS         wait for the file GO, open FILE, then
//                                   commit EDITS rows one by one, wait for
//                                   the file GO.stop and stop without closing
//   saveas HOME FILE TARGET MARK    open FILE, set 标记 to MARK and save it
//                                   as TARGET (另存为)
//   hold HOME FILE                  open FILE and wait to be killed
//   share HOME FILE MARK            open FILE that another program has open
//                                   (its question answered Yes), set 标记 to
//                                   MARK, save, print "saved" and end with
//                                   the window left as it is
//   hang DATABASE COMMITTED PENDING [log]
//                                   commit rows to 标记 rows of xtxx, then
//                                   wait inside a transaction that has
//                                   written PENDING more rows into the file
//                                   (with "log": into the write-ahead log,
//                                   as a window holds its working copy)
//   bidxml HOME FILE ROUNDS         write the bid-evaluation files of the
//                                   project database FILE ROUNDS times, the
//                                   project name (gcxx ysmc) "甲" and "乙"
//                                   by turns
//   import HOME FILE STEP           import the cost file FILE as a new
//                                   project (replacing one of its name),
//                                   printing "phase " and each step; at
//                                   STEP wait to be killed
//   outcome HOME KIND               make the situation KIND in HOME (a file
//                                   that opens, a left copy of a changed
//                                   file, a left copy then refused, a
//                                   damaged or missing file, a copy or a
//                                   file another holder has), open the file
//                                   answering every question No / Cancel,
//                                   print "outcome N", then end as the
//                                   program ends (its close request and
//                                   shutdown tick) and return from main
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <cstdlib>

#include "app/app_state.h"
#include "app/file_commands.h"
#include "app/open_project.h"
#include "app/shutdown.h"
#include "app/working_copy.h"
#include "exchange/bidxml/bid_export.h"
#include "exchange/bidxml/bid_fields.h"
#include "exchange/foreign/bwepc_import.h"
#include "exchange/foreign/prj_import.h"
#include "platform/db/database.h"
#include "platform/db/write_ahead_log.h"
#include "platform/files/program_folder.h"
#include "platform/ui/messages.h"
#include "project/copy_origin.h"
#include "project/password.h"
#include "project/project_lock.h"
#include "project/project_save.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/window_slots.h"
#include "support/left_copy.h"

using namespace gj;

namespace {

void say(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

class PrintingPrompter : public ui::Prompter {
public:
    ui::Answer prompt(ui::Style style, const QString& text, const QString&) override {
        if (style == ui::Style::Information || style == ui::Style::Exclamation) {
            say(QStringLiteral("tell: ") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            return ui::Answer::Ok;
        }
        if (text.startsWith(QStringLiteral("关闭前是否保存")) || text.startsWith(QStringLiteral("生成[")))
            return ui::Answer::Yes;
        say(QStringLiteral("question: ") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        std::exit(3);
    }
};

struct Opened {
    project::WindowSlots windows;
    project::ProjectSession* session = nullptr;
};

bool openproject(Opened& o, const QString& home, const QString& file) {
    app::OpenGcContext ctx;
    ctx.windows = &o.windows;
    ctx.programfolder = home;
    const app::OpenGcResult r = app::opengcfile(ctx, file);
    if (r.outcome == app::OpenGcOutcome::InUse) {
        say(QStringLiteral("inuse"));
        return false;
    }
    if (!r.ok()) {
        say(QStringLiteral("refused %1").arg(int(r.outcome)));
        return false;
    }
    o.session = o.windows.session(r.slot);
    say(QStringLiteral("opened"));
    return true;
}

int session(const QString& home, const QString& file, const QString& mark) {
    say(QStringLiteral("phase open"));
    Opened o;
    if (!openproject(o, home, file)) return 2;
    project::ProjectSession& s = *o.session;
    project::SaveContext save{home, {}};

    say(QStringLiteral("phase save"));
    project::writextxx(*s.projectdb, QStringLiteral("标记"), mark + QStringLiteral("-1"));
    if (!project::save(s, 1, save).ok) return 4;

    say(QStringLiteral("phase close"));
    project::writextxx(*s.projectdb, QStringLiteral("标记"), mark + QStringLiteral("-2"));
    project::CloseContext close;
    close.save = save;
    close.releaseworkingcopy = [](project::ProjectSession& x) {
        app::markdiscardable(x.workcopypath);
        app::releaseworkingcopy(&x);
    };
    if (project::closeproject(s, close) != project::CloseOutcome::Closed) return 5;
    o.windows.releaseslot(s.slot());
    say(QStringLiteral("done"));
    return 0;
}

int saveas(const QString& home, const QString& file, const QString& target, const QString& mark) {
    Opened o;
    if (!openproject(o, home, file)) return 2;
    project::ProjectSession& s = *o.session;
    project::writextxx(*s.projectdb, QStringLiteral("标记"), mark);
    app::FileCommandContext ctx;
    ctx.programfolder = home;
    ctx.windows = &o.windows;
    ctx.save = {home, {}};
    say(QStringLiteral("phase saveas"));
    if (app::cgcwj(s, target, ctx) != app::SaveAsOutcome::Renamed) return 4;
    say(QStringLiteral("done"));
    std::_Exit(0);  // the window stays open: nothing is closed
}

int race(const QString& home, const QString& file, const QString& go, int edits) {
    for (int i = 0; i < 10000 && !QFileInfo::exists(go); ++i) QThread::usleep(500);
    Opened o;
    if (!openproject(o, home, file)) return 0;
    db::Database& d = *o.session->projectdb;
    for (int i = 1; i <= edits; ++i) {
        d.execute(QStringLiteral("INSERT INTO xtxx (mc, nr) VALUES ('编辑', ?)"), {QString::number(i)});
        QThread::usleep(1000);
    }
    say(QStringLiteral("edited"));
    for (int i = 0; i < 60000 && !QFileInfo::exists(go + QStringLiteral(".stop")); ++i) QThread::usleep(500);
    std::_Exit(0);  // as a program that goes on working: nothing is closed
}

// A second program on a project another one has open: the question that
// it is open there is answered Yes; anything else as PrintingPrompter.
class SharingPrompter : public PrintingPrompter {
public:
    ui::Answer prompt(ui::Style style, const QString& text, const QString& title) override {
        if (text.contains(QStringLiteral("是否仍然打开"))) {
            say(QStringLiteral("question: ") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            return ui::Answer::Yes;
        }
        return PrintingPrompter::prompt(style, text, title);
    }
};

int share(const QString& home, const QString& file, const QString& mark) {
    ui::setPrompter(std::make_unique<SharingPrompter>());
    Opened o;
    if (!openproject(o, home, file)) return 2;
    project::ProjectSession& s = *o.session;
    project::writextxx(*s.projectdb, QStringLiteral("标记"), mark);
    if (!project::save(s, 1, {home, {}}).ok) return 4;
    say(QStringLiteral("saved"));
    std::_Exit(0);  // the window stays open: nothing is closed
}

int hold(const QString& home, const QString& file) {
    Opened o;
    if (!openproject(o, home, file)) return 2;
    QThread::sleep(120);
    return 0;
}

int hang(const QString& path, int committed, int pending, bool log) {
    db::Database d;
    d.open(path, db::OpenMode::ReadWrite);
    // As a window holds its working copy: commits go to the log.
    if (log) db::usewriteaheadlog(d);
    for (int i = 1; i <= committed; ++i)
        d.execute(QStringLiteral("INSERT INTO xtxx (mc, nr) VALUES ('已提交', ?)"), {QString::number(i)});
    // A small page cache makes the transaction write its pages into the
    // file before it commits, as a large edit does.
    sqlite3_exec(d.handle(), "PRAGMA cache_size = 1", nullptr, nullptr, nullptr);
    db::Transaction t(d);
    for (int i = 1; i <= pending; ++i)
        d.execute(QStringLiteral("INSERT INTO xtxx (mc, nr) VALUES ('未提交', ? || hex(randomblob(300)))"),
                  {QString::number(i)});
    say(QStringLiteral("inside"));
    QThread::sleep(120);
    return 0;
}

int bidxml(const QString& home, const QString& file, int rounds) {
    // The project database itself: the export reads it as the window's
    // working copy, and writes only into 导出格式.
    project::ProjectSession s(0);
    s.projectdb = std::make_unique<db::Database>();
    s.projectdb->open(file, db::OpenMode::ReadWrite);
    s.projectpath = file;
    for (int i = 1; i <= rounds; ++i) {
        exchange::storebidfield(*s.projectdb, QStringLiteral("ysmc"), i % 2 ? QStringLiteral("甲") : QStringLiteral("乙"));
        say(QStringLiteral("phase export %1").arg(i));
        const exchange::BidExportResult r = exchange::exportbidfiles(s, home);
        if (!r.ok) {
            say(QStringLiteral("failed ") + r.error);
            return 4;
        }
        say(QStringLiteral("exported %1").arg(i));
    }
    say(QStringLiteral("done"));
    return 0;
}

// Prints each step of an import and stops for good at one of them.
class StepPrinter : public exchange::ImportProgress {
public:
    explicit StepPrinter(QString stop) : m_stop(std::move(stop)) {}
    void step(const QString& name) override {
        say(QStringLiteral("phase ") + name);
        if (name == m_stop) QThread::sleep(120);
    }

private:
    QString m_stop;
};

int importfile(const QString& home, const QString& file, const QString& stop) {
    StepPrinter steps(stop);
    exchange::BwepcRequest req;
    req.file = file;
    req.programfolder = home;
    req.progress = &steps;
    const exchange::BwepcResult r = exchange::importbwepc(req);
    say(r.imported ? QStringLiteral("done") : QStringLiteral("not imported"));
    return r.imported ? 0 : 6;
}

// A .prj file with every box of the dialog ticked.
int importprjfile(const QString& home, const QString& file, const QString& stop) {
    StepPrinter steps(stop);
    exchange::PrjRequest req;
    req.file = file;
    req.programfolder = home;
    req.progress = &steps;
    req.chooser = [](exchange::PrjChoices& c) {
        c.othercosts = c.surveysettings = c.feefiles = c.usedfeefiles = true;
        return true;
    };
    const exchange::PrjResult r = exchange::importprj(req);
    say(r.imported ? QStringLiteral("done") : QStringLiteral("not imported"));
    return r.imported ? 0 : 6;
}

// Answers every question the cautious way (No, or Cancel where there is
// one) and prints it.
class DecliningPrompter : public ui::Prompter {
public:
    ui::Answer prompt(ui::Style style, const QString& text, const QString&) override {
        say((style == ui::Style::Information || style == ui::Style::Exclamation ? QStringLiteral("tell: ")
                                                                               : QStringLiteral("question: ")) +
            QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        if (style == ui::Style::Information || style == ui::Style::Exclamation) return ui::Answer::Ok;
        return style == ui::Style::YesNoCancel ? ui::Answer::Cancel : ui::Answer::No;
    }
};

void makeproject(const QString& path, const QString& mark) {
    db::Database d;
    d.open(path, db::OpenMode::Create);
    project::createprojectdatabase(d);
    project::writextxx(d, QStringLiteral("标记"), mark);
}

int outcome(const QString& home, const QString& kind) {
    ui::setPrompter(std::make_unique<DecliningPrompter>());
    const QString folder = home + QStringLiteral("/我的工程文件");
    QDir().mkpath(folder);
    QString file = folder + QStringLiteral("/甲.vxqd");
    makeproject(file, QStringLiteral("1"));
    const QString copy = app::workingcopyfor(home, file);
    // Held for the whole run, as another holder would.
    app::WorkingCopyLock heldcopy;
    project::ProjectLock heldfile;
    if (kind == QLatin1String("stale")) {
        test::leavestalecopy(home, file, [&] { makeproject(file, QStringLiteral("2")); });
    } else if (kind == QLatin1String("refusedleftover")) {
        // A copy left by an earlier run, taken up and then refused: its
        // project asks for a password nobody gives.
        db::Database d;
        d.open(file, db::OpenMode::ReadWrite);
        project::setprojectpassword(d, QStringLiteral("pw"));
        d.close();
        QFile::copy(file, copy);
    } else if (kind == QLatin1String("damaged")) {
        QFile f(file);
        f.open(QIODevice::ReadWrite);
        f.seek(100);
        f.write(QByteArray(4000, '\xff'));
    } else if (kind == QLatin1String("missing")) {
        file = folder + QStringLiteral("/没有.vxqd");
    } else if (kind == QLatin1String("inuse")) {
        if (!heldcopy.acquire(copy)) return 6;
    } else if (kind == QLatin1String("declined")) {
        if (heldfile.acquire(app::canonicalprojectpath(file), {}) != project::ProjectLock::Outcome::Taken) return 6;
    }

    project::WindowSlots windows;
    app::OpenGcContext ctx;
    ctx.windows = &windows;
    ctx.programfolder = home;
    const app::OpenGcResult r = app::opengcfile(ctx, file);
    say(QStringLiteral("outcome %1").arg(int(r.outcome)));
    // The program ends as its main window's close ends it.
    app::AppState& state = app::appstate();
    if (app::closerequest(state, windows) != app::CloseOutcome::Proceed) return 7;
    if (!app::shutdowntick(state, home)) return 8;
    say(QStringLiteral("done"));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    ui::setPrompter(std::make_unique<PrintingPrompter>());
    if (a.size() >= 5 && a[1] == QLatin1String("session")) {
        files::ProgramFolder::setHome(a[2]);
        return session(a[2], a[3], a[4]);
    }
    if (a.size() >= 6 && a[1] == QLatin1String("race")) {
        files::ProgramFolder::setHome(a[2]);
        return race(a[2], a[3], a[4], a[5].toInt());
    }
    if (a.size() >= 6 && a[1] == QLatin1String("saveas")) {
        files::ProgramFolder::setHome(a[2]);
        return saveas(a[2], a[3], a[4], a[5]);
    }
    if (a.size() >= 4 && a[1] == QLatin1String("hold")) {
        files::ProgramFolder::setHome(a[2]);
        return hold(a[2], a[3]);
    }
    if (a.size() >= 5 && a[1] == QLatin1String("share")) {
        files::ProgramFolder::setHome(a[2]);
        return share(a[2], a[3], a[4]);
    }
    if (a.size() >= 5 && a[1] == QLatin1String("hang"))
        return hang(a[2], a[3].toInt(), a[4].toInt(), a.size() >= 6 && a[5] == QLatin1String("log"));
    if (a.size() >= 5 && a[1] == QLatin1String("bidxml")) {
        files::ProgramFolder::setHome(a[2]);
        return bidxml(a[2], a[3], a[4].toInt());
    }
    if (a.size() >= 5 && a[1] == QLatin1String("import")) {
        files::ProgramFolder::setHome(a[2]);
        return importfile(a[2], a[3], a[4]);
    }
    if (a.size() >= 5 && a[1] == QLatin1String("prjimport")) {
        files::ProgramFolder::setHome(a[2]);
        return importprjfile(a[2], a[3], a[4]);
    }
    if (a.size() >= 4 && a[1] == QLatin1String("outcome")) {
        files::ProgramFolder::setHome(a[2]);
        return outcome(a[2], a[3]);
    }
    std::fputs("usage: project_process session|saveas|race|hold|share|hang|bidxml|import|prjimport|outcome ...\n", stderr);
    return 64;
}
