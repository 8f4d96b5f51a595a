// Real processes killed while they work on a project: inside a write
// transaction, while two of them open one project at the same moment, and
// at spread moments of opening, saving and closing a project of 20,000
// rows. After every kill the user's file is a whole project, old or new,
// the next start leaves no temporary file, and nothing committed is lost.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QThread>
#include <memory>

#include "app/open_project.h"
#include "app/recovery.h"
#include "app/working_copy.h"
#include "platform/db/database.h"
#include "platform/ui/messages.h"
#include "project/copy_origin.h"
#include "project/file_companions.h"
#include "project/project_copy.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/window_slots.h"
#include "support/child_process.h"
#include "support/left_copy.h"
#include "support/test_support.h"

using namespace gj;

namespace {

using test::Child;

// A project file with `rows` item rows of one unit (and two resources
// each), and the settings row 标记.
QString makeproject(const QString& path, int rows) {
    db::Database d;
    d.open(path, db::OpenMode::Create);
    project::createprojectdatabase(d);
    db::Transaction t(d);
    d.execute(QStringLiteral("INSERT INTO gcgl (stid, syid, mc, lb) VALUES (3, '001', '单位工程', '土建')"));
    const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ");
    d.execute(numbers + QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, deh, mc, dw, gcl, dj, hj, dwxs) "
                                       "SELECT i, 3, 1, i, 2, '子目', 'A1-' || (i % 150 + 1), '人工挖土方 第' || i || '项', "
                                       "'m3', 1.5 + i % 7, 23.4, (1.5 + i % 7) * 23.4, 0 FROM n"),
              {rows});
    for (const char* code : {"00001", "99001"})
        d.execute(numbers + QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, cjlb) "
                                           "SELECT i, 1, ?, '综合工日', '工日', 42, 45.5, 0.37, 1 FROM n"),
                  {rows, QString::fromLatin1(code)});
    project::writextxx(d, QStringLiteral("标记"), QStringLiteral("原始"));
    t.commit();
    d.close();
    return path;
}

struct FileState {
    bool whole = false;  // opens and passes PRAGMA integrity_check
    int rows = -1;
    QString mark;
};

FileState stateof(const QString& path) {
    FileState s;
    try {
        db::Database d;
        d.open(path, db::OpenMode::ReadOnly);
        s.whole = d.scalar(QStringLiteral("PRAGMA integrity_check")).toString() == QLatin1String("ok");
        s.rows = d.scalar(QStringLiteral("SELECT count(*) FROM tjb")).toInt();
        s.mark = project::readxtxx(d, QStringLiteral("标记")).value_or(QString());
    } catch (const db::DbError&) {
    }
    return s;
}

QStringList namesin(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// ---- a crash inside a write transaction ----

// A working copy as the program holds it (its commits in a write-ahead
// log), and one with a rollback journal (as an older program left it).
TEST(KilledProcess, InsideAWriteTransactionRecoveryAndReopeningShowTheCommittedRows) {
    const struct {
        const char* name;
        QString mode, left;  // the helper's mode, the side file the kill leaves
    } cases[] = {{"log", QStringLiteral("log"), QStringLiteral("-wal")},
                 {"journal", QStringLiteral("journal"), QStringLiteral("-journal")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString user = makeproject(test::tempDir() + QStringLiteral("/事务.vxqd"), 10);
        const QString canonical = app::canonicalprojectpath(user);
        const QString home = test::tempDir();
        const QString copy = app::workingcopyfor(home, canonical);
        project::copyprojectfile(canonical, copy);
        project::writecopyorigin(copy, {canonical, {*project::stampof(canonical)}});

        Child child({QStringLiteral("hang"), copy, QStringLiteral("3"), QStringLiteral("400"), c.mode});
        ASSERT_GE(child.waitfor(QStringLiteral("inside")), 0) << child.output().toStdString();
        child.kill();
        ASSERT_TRUE(QFileInfo(copy + c.left).size() > 0) << "the kill left no " << c.left.toStdString();

        // The same crashed state in a second program folder, for the reopening.
        const QString home2 = test::tempDir();
        const QString copy2 = app::workingcopyfor(home2, canonical);
        for (const QString& suffix : {QString(), c.left, QStringLiteral(".origin")})
            ASSERT_TRUE(QFile::copy(copy + suffix, copy2 + suffix));

        // Recovery offers the copy and restores its last committed state.
        const QList<app::RecoverableCopy> offered = app::listrecoverable(home);
        ASSERT_EQ(offered.size(), 1);
        EXPECT_EQ(offered[0].title, QStringLiteral("事务"));
        const app::RecoveryResult restored = app::recovercopies(home, offered);
        ASSERT_EQ(restored.restored.size(), 1) << test::prompts().texts().join('|').toStdString();
        {
            db::Database d;
            d.open(restored.restored[0], db::OpenMode::ReadOnly);
            EXPECT_TRUE(d.integrityOk());
            EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM xtxx WHERE mc = '已提交'")).toInt(), 3);
            EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM xtxx WHERE mc = '未提交'")).toInt(), 0);
            EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
        }
        EXPECT_FALSE(QFileInfo::exists(copy));

        // Reopening the user's file takes the left copy up, as committed.
        project::WindowSlots windows;
        app::OpenGcContext ctx;
        ctx.windows = &windows;
        ctx.programfolder = home2;
        const app::OpenGcResult r = app::opengcfile(ctx, user);
        ASSERT_TRUE(r.ok()) << test::prompts().texts().join('|').toStdString();
        EXPECT_EQ(r.workingcopy, copy2);
        db::Database& d = *windows.session(r.slot)->projectdb;
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM xtxx WHERE mc = '已提交'")).toInt(), 3);
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM xtxx WHERE mc = '未提交'")).toInt(), 0);
        EXPECT_TRUE(d.integrityOk());
        EXPECT_TRUE(test::prompts().texts().isEmpty());
        windows.closeprojectwindow();
        app::releaseallworkingcopies();
    }
}

// ---- two programs opening one project at the same moment ----

TEST(KilledProcess, TwoProgramsOpeningOneProjectTogetherLoseNoEditOfTheOneThatOpens) {
    const QString user = makeproject(test::tempDir() + QStringLiteral("/同时.vxqd"), 50);
    constexpr int kEdits = 20;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const QString home = test::tempDir();
        const QString go = home + QStringLiteral("/go");
        const QStringList args{QStringLiteral("race"), home, user, go, QString::number(kEdits)};
        Child a(args), b(args);
        QFile(go).open(QIODevice::WriteOnly);  // both start now
        // The one that opened holds the project until both have answered.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30000) {
            a.pump(1);
            b.pump(1);
            const bool adone = !a.running() || a.lines().contains(QStringLiteral("edited"));
            const bool bdone = !b.running() || b.lines().contains(QStringLiteral("edited"));
            if (adone && bdone) break;
        }
        QFile(go + QStringLiteral(".stop")).open(QIODevice::WriteOnly);
        EXPECT_EQ(a.finish(), 0) << a.output().toStdString();
        EXPECT_EQ(b.finish(), 0) << b.output().toStdString();
        const QStringList la = a.lines(), lb = b.lines();
        const bool aopened = la.contains(QStringLiteral("opened")), bopened = lb.contains(QStringLiteral("opened"));
        ASSERT_NE(aopened, bopened) << a.output().toStdString() << " / " << b.output().toStdString();
        const QStringList& loser = aopened ? lb : la;
        EXPECT_EQ(loser, (QStringList{QStringLiteral("tell: ") + app::kProjectInUse, QStringLiteral("inuse")}));
        // Every edit of the one that opened is in the working copy.
        db::Database d;
        d.open(app::workingcopyfor(home, user), db::OpenMode::ReadOnly);
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM xtxx WHERE mc = '编辑'")).toInt(), kEdits);
        EXPECT_EQ(namesin(home).filter(QStringLiteral(".vxqd")).filter(QRegularExpression(QStringLiteral("vxqd$"))).size(), 1);
    }
}

// ---- one project opened from two program folders ----

TEST(KilledProcess, AProjectAnotherProgramFolderHasOpenAsksUntilItsProgramIsGone) {
    const QString user = makeproject(test::tempDir() + QStringLiteral("/共用.vxqd"), 10);
    const QString theirhome = test::tempDir();
    Child other({QStringLiteral("hold"), theirhome, user});
    ASSERT_GE(other.waitfor(QStringLiteral("opened")), 0) << other.output().toStdString();

    project::WindowSlots windows;
    app::OpenGcContext ctx;
    ctx.windows = &windows;
    ctx.programfolder = test::tempDir();
    test::prompts().answer(ui::Answer::No);
    EXPECT_EQ(app::opengcfile(ctx, user).outcome, app::OpenGcOutcome::Declined);
    ASSERT_EQ(test::prompts().texts().size(), 1);
    EXPECT_TRUE(test::prompts().texts()[0].contains(QSysInfo::machineHostName()));
    EXPECT_EQ(windows.count(), 0);

    // The other program ends (here: is killed); its lock is then stale and
    // taken over without a question.
    other.kill();
    test::prompts().clear();
    const app::OpenGcResult r = app::opengcfile(ctx, user);
    ASSERT_TRUE(r.ok()) << test::prompts().texts().join('|').toStdString();
    EXPECT_TRUE(test::prompts().texts().isEmpty());
    windows.closeprojectwindow();
    app::releaseallworkingcopies();
}

// ---- durability ----

// What the process asks of the kernel, in order (tests/helpers/sync_log.c):
// each new file is on the disk before it replaces the old one, and the
// folder after the rename, so a power cut at any moment leaves the old file
// or the new one.
TEST(KilledProcess, EveryReplacedFileIsSyncedBeforeItsRenameAndItsFolderAfter) {
    const QString folder = QFileInfo(test::tempDir()).canonicalFilePath();
    const QString user = makeproject(folder + QStringLiteral("/落盘.vxqd"), 50);
    const QString home = QFileInfo(test::tempDir()).canonicalFilePath();
    const QString log = test::tempDir() + QStringLiteral("/syncs.log");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(GUJIA_SYNC_LOG_LIBRARY));
    env.insert(QStringLiteral("GUJIA_SYNC_LOG"), log);
    Child c({QStringLiteral("session"), home, user, QStringLiteral("s")}, env);
    ASSERT_EQ(c.finish(), 0) << c.output().toStdString();
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList steps = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString copy = app::workingcopyfor(home, user);
    // The working copy at the opening, then the user's file at the save and
    // again at the close.
    const struct {
        QString target;
        int times;
    } writes[] = {{copy, 1}, {user, 2}};
    for (const auto& w : writes) {
        SCOPED_TRACE(w.target.toStdString());
        const QString temp = project::savingnameof(w.target);
        const QString dir = QFileInfo(w.target).absolutePath();
        int found = 0;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            if (steps[i] != QStringLiteral("rename ") + w.target) continue;
            ++found;
            bool synced = false;
            for (qsizetype j = i - 1; j >= 0 && !steps[j].startsWith(QStringLiteral("rename ")); --j)
                synced = synced || steps[j] == QStringLiteral("fsync ") + temp;
            EXPECT_TRUE(synced) << "renamed before it was synced";
            EXPECT_TRUE(i + 1 < steps.size() && steps[i + 1] == QStringLiteral("fsync ") + dir)
                << "the folder was not synced after the rename";
        }
        EXPECT_EQ(found, w.times);
    }
}

// ---- killed while opening, saving and closing ----

struct Kill {
    const char* phase;  // the line after which it comes
    double at;          // fraction of that phase's length
};

TEST(KilledProcess, AtSpreadMomentsOfOpeningSavingAndClosingTheUsersFileIsOldOrNew) {
    const QString folder = test::tempDir();
    const QString user = makeproject(folder + QStringLiteral("/大工程.vxqd"), 20000);
    const QString home = test::tempDir();
    QStringList allowed{QStringLiteral("原始")};

    // One whole run tells how long each phase takes here.
    QMap<QString, qint64> length;
    {
        Child c({QStringLiteral("session"), home, user, QStringLiteral("m0")});
        const qint64 open = c.waitfor(QStringLiteral("phase open"));
        const qint64 save = c.waitfor(QStringLiteral("phase save"));
        const qint64 close = c.waitfor(QStringLiteral("phase close"));
        const qint64 done = c.waitfor(QStringLiteral("done"));
        ASSERT_EQ(c.finish(), 0) << c.output().toStdString();
        ASSERT_TRUE(open >= 0 && save > open && close > save && done > close) << c.output().toStdString();
        length[QStringLiteral("phase open")] = save - open;
        length[QStringLiteral("phase save")] = close - save;
        length[QStringLiteral("phase close")] = done - close;
        allowed << QStringLiteral("m0-1") << QStringLiteral("m0-2");
        std::printf("phases: open %lld ms, save %lld ms, close %lld ms\n", save - open, close - save, done - close);
        EXPECT_EQ(stateof(user).mark, QStringLiteral("m0-2"));
    }

    QList<Kill> kills;
    for (int i = 0; i < 7; ++i) kills << Kill{"phase open", (i + 0.5) / 7};
    for (int i = 0; i < 7; ++i) kills << Kill{"phase save", (i + 0.5) / 7};
    for (int i = 0; i < 6; ++i) kills << Kill{"phase close", (i + 0.5) / 6};
    ASSERT_EQ(kills.size(), 20);

    for (int k = 0; k < kills.size(); ++k) {
        const Kill& kill = kills[k];
        SCOPED_TRACE(QStringLiteral("kill %1 at %2 of %3").arg(k).arg(kill.at).arg(QString::fromLatin1(kill.phase)).toStdString());
        const QString mark = QStringLiteral("m%1").arg(k + 1);
        allowed << mark + QStringLiteral("-1") << mark + QStringLiteral("-2");
        {
            Child c({QStringLiteral("session"), home, user, mark});
            const qint64 start = c.waitfor(QString::fromLatin1(kill.phase));
            ASSERT_GE(start, 0) << c.output().toStdString();
            const qint64 when = start + qint64(double(length[QString::fromLatin1(kill.phase)]) * kill.at);
            while (c.running() && c.now() < when) c.pump(1);
            c.kill();
            for (const QString& line : c.lines())
                EXPECT_FALSE(line.startsWith(QStringLiteral("question")) || line.startsWith(QStringLiteral("tell")))
                    << line.toStdString();
        }
        // The user's file is a whole project, the old or the new one.
        const FileState s = stateof(user);
        EXPECT_TRUE(s.whole);
        EXPECT_EQ(s.rows, 20000);
        EXPECT_TRUE(allowed.contains(s.mark)) << s.mark.toStdString();

        // The next start leaves no temporary file and at most one working copy.
        app::cleanprogramfolder(home);
        for (const QString& name : namesin(home)) {
            const bool copy = name.startsWith(QStringLiteral("~$")) && name.endsWith(QStringLiteral(".vxqd"));
            const bool origin = name.endsWith(QStringLiteral(".vxqd.origin"));
            EXPECT_TRUE(copy || origin) << name.toStdString();
        }
        EXPECT_LE(namesin(home).filter(QRegularExpression(QStringLiteral("\\.vxqd$"))).size(), 1);
    }

    // One good run after all of them: the user's folder holds only the
    // user's file, and the program folder nothing of the project.
    Child last({QStringLiteral("session"), home, user, QStringLiteral("last")});
    ASSERT_EQ(last.finish(), 0) << last.output().toStdString();
    EXPECT_EQ(stateof(user).mark, QStringLiteral("last-2"));
    EXPECT_TRUE(stateof(user).whole);
    EXPECT_EQ(namesin(folder), QStringList{QStringLiteral("大工程.vxqd")});
    EXPECT_TRUE(namesin(home).filter(QStringLiteral("~$")).isEmpty()) << namesin(home).join(' ').toStdString();
}

// ---- save as, killed while it writes ----

TEST(KilledProcess, SaveAsKilledAtSpreadMomentsLeavesTheTargetOldOrNewAndTheOpenFileAlone) {
    const QString folder = test::tempDir();
    const QString user = makeproject(folder + QStringLiteral("/源工程.vxqd"), 20000);
    const QString target = makeproject(folder + QStringLiteral("/目标.vxqd"), 10);
    const QString home = test::tempDir();

    // One whole run tells how long the save as takes here.
    qint64 length = 0;
    {
        const QString scratch = folder + QStringLiteral("/试写.vxqd");
        Child c({QStringLiteral("saveas"), home, user, scratch, QStringLiteral("s0")});
        const qint64 start = c.waitfor(QStringLiteral("phase saveas"));
        const qint64 done = c.waitfor(QStringLiteral("done"));
        ASSERT_EQ(c.finish(), 0) << c.output().toStdString();
        ASSERT_TRUE(start >= 0 && done > start) << c.output().toStdString();
        length = done - start;
        EXPECT_EQ(stateof(scratch).mark, QStringLiteral("s0"));
        EXPECT_EQ(stateof(scratch).rows, 20000);
        QFile::remove(scratch);
        app::cleanprogramfolder(home);
        std::printf("save as: %lld ms\n", length);
    }

    for (int k = 0; k < 8; ++k) {
        const double at = (k + 0.5) / 8;
        SCOPED_TRACE(QStringLiteral("kill %1 at %2 of the save as").arg(k).arg(at).toStdString());
        const QString mark = QStringLiteral("s%1").arg(k + 1);
        {
            Child c({QStringLiteral("saveas"), home, user, target, mark});
            const qint64 start = c.waitfor(QStringLiteral("phase saveas"));
            ASSERT_GE(start, 0) << c.output().toStdString();
            const qint64 when = start + qint64(double(length) * at);
            while (c.running() && c.now() < when) c.pump(1);
            c.kill();
            for (const QString& line : c.lines())
                EXPECT_FALSE(line.startsWith(QStringLiteral("question")) || line.startsWith(QStringLiteral("tell")))
                    << line.toStdString();
        }
        // The target is a whole project, the old one or the saved one; the
        // file that was open is untouched.
        const FileState t = stateof(target);
        std::printf("kill %d: target %s\n", k, t.mark == mark ? "new" : "old");
        EXPECT_TRUE(t.whole);
        EXPECT_TRUE((t.mark == QStringLiteral("原始") && t.rows == 10) || (t.mark == mark && t.rows == 20000))
            << t.mark.toStdString() << " " << t.rows;
        const FileState u = stateof(user);
        EXPECT_TRUE(u.whole);
        EXPECT_EQ(u.mark, QStringLiteral("原始"));
        // The next start leaves no temporary file beside either file (a lock
        // file of a killed program holds nothing and stays).
        app::cleanprogramfolder(home);
        project::removeleftoversin(folder);
        QStringList left = namesin(folder);
        left.removeIf([](const QString& name) { return name.endsWith(QStringLiteral(".lock")); });
        EXPECT_EQ(left, (QStringList{QStringLiteral("源工程.vxqd"), QStringLiteral("目标.vxqd")}))
            << namesin(folder).join(' ').toStdString();
        // Put the target back to the old file for the next kill.
        QFile::remove(target);
        makeproject(target, 10);
    }
}

}  // namespace


// The program ends normally, with exit code 0, after every way an opening
// can end: a window that opened and closed, a left copy whose question was
// answered 取消, a left copy taken up and then refused (kept locked until
// the end), a damaged or missing file, a copy or a file another holder has.
// What an opening keeps locked is let go of before the program's own
// objects are destroyed, never after them.
TEST(ProgramEnd, EveryOpeningOutcomeEndsWithExitCodeZero) {
    struct Case {
        const char* kind;
        app::OpenGcOutcome outcome;
    };
    const Case cases[] = {
        {"opened", app::OpenGcOutcome::Opened},           {"stale", app::OpenGcOutcome::Declined},
        {"refusedleftover", app::OpenGcOutcome::Refused}, {"damaged", app::OpenGcOutcome::Refused},
        {"missing", app::OpenGcOutcome::Missing},         {"inuse", app::OpenGcOutcome::InUse},
        {"declined", app::OpenGcOutcome::Declined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString home = test::tempDir();
        Child child({QStringLiteral("outcome"), home, QString::fromLatin1(c.kind)});
        EXPECT_EQ(child.finish(), 0) << child.output().toStdString();
        EXPECT_TRUE(child.lines().contains(QStringLiteral("outcome %1").arg(int(c.outcome)))) << child.output().toStdString();
        EXPECT_TRUE(child.lines().contains(QStringLiteral("done"))) << child.output().toStdString();
    }
}

// The program itself, started on a project whose left copy is stale: the
// question is still up when the program is closed (--quit-after), which
// answers it as a closed box (取消). The program still ends with 0.
TEST(ProgramEnd, TheProgramClosedDuringTheStaleCopyQuestionEndsWithZero) {
    const QString home = test::tempDir();
    const QString folder = home + QStringLiteral("/我的工程文件");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/乙.vxqd");
    makeproject(file, 3);
    const QString copy = test::leavestalecopy(home, file, [&] { makeproject(file, 4); });

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(GUJIA_BINARY_DIR "/bin/gujia"),
                  {QStringLiteral("--home"), home, QStringLiteral("--quit-after"), QStringLiteral("4000"), file});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(program.waitForFinished(90000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // The user's file was never written; the left work is still there.
    EXPECT_EQ(stateof(file).rows, 4);
    EXPECT_TRUE(QFileInfo::exists(copy));
}
