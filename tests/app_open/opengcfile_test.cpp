// Opening a user's file through its working copy and a window slot.
#include "app/open_project.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTreeWidget>
#include <QSysInfo>
#include <QThread>
#include <sqlite3.h>

#include "app/forms/open_pages.h"
#include "app/recovery.h"
#include "app/working_copy.h"
#include "app_open_fixture.h"
#include "support/escape_at_call.h"
#include "support/stale_index.h"
#include "project/copy_origin.h"
#include "project/file_companions.h"
#include "project/project_copy.h"
#include "project/project_lock.h"
#include "project/project_save.h"
#include "project/unit_tree.h"
#include "sheet/sheet_services.h"

using namespace gj;
using gj::test::AppOpenFixture;
using gj::test::prompts;

TEST_F(AppOpenFixture, AMissingFileIsToldAndNothingOpens) {
    const auto r = open(gj::test::tempDir() + QStringLiteral("/没有.vxqd"));
    EXPECT_EQ(r.outcome, app::OpenGcOutcome::Missing);
    EXPECT_EQ(prompts().texts(), QStringList{app::kProjectMissing});
    EXPECT_EQ(prompts().shown().first().style, ui::Style::Information);
    EXPECT_EQ(windows->count(), 0);
    EXPECT_TRUE(copies().isEmpty());
}

TEST_F(AppOpenFixture, AFileOpensOnItsOwnLockedCopyInTheLowestFreeSlot) {
    const QString file = project(
        gj::test::tempDir() + QStringLiteral("/甲"), QStringLiteral("综合楼.vxqd"),
        [](db::Database& d) { project::writextxx(d, QStringLiteral("计价方式"), QStringLiteral("2")); });
    const QByteArray before = digest(file);
    const auto r = open(file);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.slot, 0);
    project::ProjectSession* s = windows->session(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->projectpath, app::canonicalprojectpath(file));
    EXPECT_EQ(s->workcopypath, r.workingcopy);
    EXPECT_EQ(QFileInfo(r.workingcopy).absolutePath(),
              QFileInfo(gj::test::programFolder()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(r.workingcopy).fileName().startsWith(QStringLiteral("~$综合楼~")));
    EXPECT_TRUE(app::WorkingCopyLock::isHeld(r.workingcopy));
    EXPECT_TRUE(app::holdsworkingcopy(s));
    EXPECT_EQ(shown, QList<int>{0});
    EXPECT_EQ(windows->curwindow(), 0);
    EXPECT_EQ(digest(file), before);  // the user's file is only read
    // The main window shows the pricing mode and the file among the recent ones.
    EXPECT_EQ(bars.instance(QStringLiteral("barTable"), QStringLiteral("miEbd"))->caption,
              QStringLiteral("投   标"));
    EXPECT_EQ(recentrows(), 1);
    EXPECT_TRUE(bars.tool(QStringLiteral("file1"))->visible);
    EXPECT_EQ(bars.tool(QStringLiteral("file1"))->path, app::canonicalprojectpath(file));
    EXPECT_TRUE(app::takerecentreload());
}

TEST_F(AppOpenFixture, AFileAlreadyOpenActivatesItsWindow) {
    const QString a = project(gj::test::tempDir(), QStringLiteral("a.vxqd"));
    const QString b = project(gj::test::tempDir(), QStringLiteral("b.vxqd"));
    ASSERT_TRUE(open(a).ok());
    ASSERT_TRUE(open(b).ok());
    EXPECT_EQ(windows->curwindow(), 1);
    // The same file by another spelling of its path.
    const QString again = QFileInfo(a).absolutePath() + QStringLiteral("/./a.vxqd");
    const auto r = open(again);
    EXPECT_EQ(r.outcome, app::OpenGcOutcome::Activated);
    EXPECT_EQ(r.slot, 0);
    EXPECT_EQ(windows->count(), 2);
    EXPECT_EQ(windows->curwindow(), 0);
    EXPECT_EQ(activated, QList<int>{0});
    EXPECT_EQ(copies().size(), 2);
}

TEST_F(AppOpenFixture, TwoFilesWithOneTitleGetTwoCopiesAndTwoRecentRows) {
    const QString a =
        project(gj::test::tempDir() + QStringLiteral("/A"), QStringLiteral("x.vxqd"),
                [](db::Database& d) { project::writextxx(d, QStringLiteral("标记"), QStringLiteral("A")); });
    const QString b =
        project(gj::test::tempDir() + QStringLiteral("/B"), QStringLiteral("x.vxqd"),
                [](db::Database& d) { project::writextxx(d, QStringLiteral("标记"), QStringLiteral("B")); });
    const auto ra = open(a);
    const auto rb = open(b);
    ASSERT_TRUE(ra.ok());
    ASSERT_TRUE(rb.ok());
    EXPECT_NE(ra.workingcopy, rb.workingcopy);
    EXPECT_EQ(copies().size(), 2);
    EXPECT_EQ(project::readxtxx(*windows->session(0)->projectdb, QStringLiteral("标记")),
              QStringLiteral("A"));
    EXPECT_EQ(project::readxtxx(*windows->session(1)->projectdb, QStringLiteral("标记")),
              QStringLiteral("B"));
    EXPECT_EQ(recentrows(), 2);
}

TEST_F(AppOpenFixture, ALeftoverCopyNobodyHoldsIsTakenUpWithoutCopying) {
    const QString file = project(gj::test::tempDir(), QStringLiteral("留下.vxqd"));
    const QString copy = app::workingcopyfor(gj::test::programFolder(), file);
    // The copy holds work the user's file does not have.
    QFile::copy(file, copy);
    {
        db::Database d;
        d.open(copy, db::OpenMode::ReadWrite);
        project::writextxx(d, QStringLiteral("未保存"), QStringLiteral("是"));
    }
    const auto r = open(file);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.workingcopy, copy);
    EXPECT_EQ(project::readxtxx(*windows->session(0)->projectdb, QStringLiteral("未保存")),
              QStringLiteral("是"));
}

TEST_F(AppOpenFixture, ACopyAnotherInstanceHoldsIsNotOpened) {
    const QString file = project(gj::test::tempDir(), QStringLiteral("占用.vxqd"));
    const QString copy = app::workingcopyfor(gj::test::programFolder(), file);
    QFile::copy(file, copy);
    app::WorkingCopyLock other;
    ASSERT_TRUE(other.acquire(copy));
    const auto r = open(file);
    EXPECT_EQ(r.outcome, app::OpenGcOutcome::InUse);
    EXPECT_EQ(prompts().texts(), QStringList{app::kProjectInUse});
    EXPECT_EQ(windows->count(), 0);
    EXPECT_TRUE(QFileInfo::exists(copy));
}

TEST_F(AppOpenFixture, RefusedFilesFreeTheSlotDeleteOnlyTheirOwnCopyAndKeepTheUsersFile) {
    struct Case {
        const char* name;
        std::function<void(db::Database&)> make;
        QStringList typed;
        QStringList messages;  // each followed by the user's file, which it names
        bool named = true;
    };
    const QList<Case> cases = {
        {"too old",
         [](db::Database& d) { project::writextxx(d, QStringLiteral("文件版本"), QStringLiteral("6")); },
         {},
         {project::kProjectTooOld}},
        // The file named in the message, with what is wrong with it.
        {"no zjb",
         [](db::Database& d) { d.dropTable(QStringLiteral("zjb")); },
         {},
         {project::kBadProjectFormat + QStringLiteral("\n文件[%1]缺少数据表[zjb]：文件已损坏，或不是本程序的文件。")},
         false},
        {"password cancelled",
         [](db::Database& d) { project::setprojectpassword(d, QStringLiteral("pw")); },
         {QStringLiteral("wrong")},
         {project::kWrongPassword},
         false},
        {"written by a newer program",
         [](db::Database& d) { project::writextxx(d, QStringLiteral("文件版本"), QStringLiteral("8")); },
         {},
         {project::projecttoonew(QStringLiteral("8"))}},
        // A view answering for a table the program reads and writes: its
        // rows would come from elsewhere, and writes would fail.
        {"rows a view in place of tjb",
         [](db::Database& d) {
             d.execute(QStringLiteral("ALTER TABLE tjb RENAME TO tjb_rows"));
             d.execute(QStringLiteral("CREATE VIEW tjb AS SELECT * FROM tjb_rows"));
         },
         {},
         {project::kBadProjectFormat + QLatin1Char('\n') + project::viewinplaceof(QStringLiteral("tjb"))}},
        {"project information a view",
         [](db::Database& d) {
             d.dropTable(QStringLiteral("gcxx"));
             d.execute(QStringLiteral("CREATE VIEW gcxx AS SELECT mc AS bl, mc, nr, mc AS syid, 0 AS id, 0 AS stid FROM xtxx"));
         },
         {},
         {project::kBadProjectFormat + QLatin1Char('\n') + project::viewinplaceof(QStringLiteral("gcxx"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts().clear();
        const QString file = project(gj::test::tempDir(), QStringLiteral("拒绝.vxqd"), c.make);
        const QByteArray before = digest(file);
        passwords->typed = c.typed;
        const auto r = open(file);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.outcome, app::OpenGcOutcome::Refused);
        QStringList expected = c.messages;
        for (QString& m : expected)
            if (m.contains(QStringLiteral("%1"))) m = m.arg(QDir::toNativeSeparators(app::canonicalprojectpath(file)));
        if (c.named)
            for (QString& m : expected) m += QLatin1Char('\n') + QDir::toNativeSeparators(file);
        EXPECT_EQ(prompts().texts(), expected);
        EXPECT_EQ(windows->count(), 0);
        EXPECT_FALSE(windows->curwindow().has_value());
        EXPECT_TRUE(copies().isEmpty());
        EXPECT_EQ(digest(file), before);
        EXPECT_EQ(recentrows(), 0);
        EXPECT_TRUE(shown.isEmpty());
    }
}

TEST_F(AppOpenFixture, ARefusedLeftoverStaysLockedForRecoveryAndOpensLater) {
    const QString file = project(gj::test::tempDir(), QStringLiteral("密.vxqd"), [](db::Database& d) {
        project::setprojectpassword(d, QStringLiteral("pw"));
    });
    const QString copy = app::workingcopyfor(gj::test::programFolder(), file);
    QFile::copy(file, copy);
    passwords->typed = {};  // cancelled
    EXPECT_EQ(open(file).outcome, app::OpenGcOutcome::Refused);
    EXPECT_TRUE(QFileInfo::exists(copy));
    // The sweep after the last window leaves it alone.
    const app::SweepResult swept = app::sweepworkingcopies(gj::test::programFolder());
    EXPECT_TRUE(swept.deleted.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(copy));
    passwords->typed = {QStringLiteral("pw")};
    const auto r = open(file);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.workingcopy, copy);
}

TEST_F(AppOpenFixture, ClosingTheWindowLetsGoOfTheCopyAndTheLockBesideTheFile) {
    const QString file = project(gj::test::tempDir(), QStringLiteral("关.vxqd"));
    const auto r = open(file);
    ASSERT_TRUE(r.ok());
    const QString lockfile = project::locknameof(app::canonicalprojectpath(file));
    EXPECT_TRUE(QFileInfo::exists(lockfile));
    EXPECT_EQ(project::readlockowner(lockfile)->pid, qint64(QCoreApplication::applicationPid()));
    app::markdiscardable(r.workingcopy);  // even a copy marked as let go of stays while held
    EXPECT_TRUE(app::sweepworkingcopies(gj::test::programFolder()).deleted.isEmpty());
    windows->closeprojectwindow();
    EXPECT_FALSE(app::WorkingCopyLock::isHeld(r.workingcopy));
    EXPECT_FALSE(QFileInfo::exists(lockfile));
    EXPECT_EQ(app::sweepworkingcopies(gj::test::programFolder()).deleted, QStringList{r.workingcopy});
    // Without the mark (a window that went without its close question) the
    // copy stays for the next start's recovery.
    const auto again = open(file);
    ASSERT_TRUE(again.ok());
    windows->closeprojectwindow();
    EXPECT_TRUE(app::sweepworkingcopies(gj::test::programFolder()).deleted.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(again.workingcopy));
}

TEST_F(AppOpenFixture, AFifthWindowIsRefusedAndItsCopyRemoved) {
    for (int n = 0; n < 4; ++n)
        ASSERT_TRUE(open(project(gj::test::tempDir(), QStringLiteral("p%1.vxqd").arg(n))).ok());
    prompts().clear();
    const auto r = open(project(gj::test::tempDir(), QStringLiteral("第五.vxqd")));
    EXPECT_EQ(r.outcome, app::OpenGcOutcome::NoSlot);
    EXPECT_EQ(prompts().texts(), QStringList{project::kTooManyWindows});
    EXPECT_EQ(copies().size(), 4);
}

TEST_F(AppOpenFixture, WorkingCopyNamesFollowTheCanonicalPath) {
    const QString dir = gj::test::tempDir();
    const QString file = project(dir, QStringLiteral("名.vxqd"));
    QFile::link(file, dir + QStringLiteral("/别名.vxqd"));
    const QString home = gj::test::programFolder();
    EXPECT_EQ(app::workingcopyfor(home, file),
              app::workingcopyfor(home, dir + QStringLiteral("/sub/../名.vxqd")));
    // A link opens its target's copy.
    EXPECT_EQ(app::workingcopyfor(home, dir + QStringLiteral("/别名.vxqd")), app::workingcopyfor(home, file));
    EXPECT_NE(app::workingcopyfor(home, file),
              app::workingcopyfor(home, gj::test::tempDir() + QStringLiteral("/名.vxqd")));
    EXPECT_TRUE(app::isworkingcopyname(QFileInfo(app::workingcopyfor(home, file)).fileName()));
}

namespace {

// A left working copy of `file` whose record says it was made from the file
// as it was then, holding work the file does not have.
QString leftcopyof(const QString& file) {
    const QString canonical = app::canonicalprojectpath(file);
    const QString copy = app::workingcopyfor(gj::test::programFolder(), canonical);
    project::copyprojectfile(canonical, copy);
    project::writecopyorigin(copy, {canonical, {*project::stampof(canonical)}});
    db::Database d;
    d.open(copy, db::OpenMode::ReadWrite);
    project::writextxx(d, QStringLiteral("标记"), QStringLiteral("未保存的工作"));
    return copy;
}

QString markof(const QString& file) {
    db::Database d;
    d.open(file, db::OpenMode::ReadOnly);
    return project::readxtxx(d, QStringLiteral("标记")).value_or(QString());
}

}  // namespace

TEST_F(AppOpenFixture, ALeftCopyIsTakenUpSilentlyWhileTheFileIsTheOneItWasMadeFrom) {
    const QString file = project(gj::test::tempDir(), QStringLiteral("同.vxqd"));
    leftcopyof(file);
    const auto r = open(file);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(prompts().texts().isEmpty());
    EXPECT_EQ(project::readxtxx(*windows->session(0)->projectdb, QStringLiteral("标记")),
              QStringLiteral("未保存的工作"));
}

// 取消 at 恢复上次文件 declines the left work: the file then opens as it was
// saved, not on the declined copy, and the declined work is kept aside
// (offered by a later recovery, declined as the user left it).
TEST_F(AppOpenFixture, AFileWhoseLeftCopyWasDeclinedOpensAsSaved) {
    const QString home = gj::test::programFolder();
    const QString file = project(gj::test::tempDir(), QStringLiteral("谢绝.vxqd"));
    const QString copy = leftcopyof(file);
    {
        app::Frmhf offered(home);
        ASSERT_EQ(offered.list()->topLevelItemCount(), 1);
        offered.cancelbutton()->click();
    }
    const auto r = open(file);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(project::readxtxx(*windows->session(0)->projectdb, QStringLiteral("标记")).value_or(QString()),
              markof(file));
    EXPECT_NE(markof(file), QStringLiteral("未保存的工作"));
    // The declined work is still there, named for the user's file.
    const QList<app::RecoverableCopy> kept = app::listrecoverable(home, {copy});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].title, QStringLiteral("谢绝"));
    EXPECT_EQ(markof(kept[0].path), QStringLiteral("未保存的工作"));
    EXPECT_TRUE(app::isdiscardable(kept[0].path));
    app::cleardiscardable();
}

// The user's file changed after the left copy was made (edited elsewhere,
// restored from a backup): the old copy is never used silently.
TEST_F(AppOpenFixture, ALeftCopyOfAFileChangedSinceAsksWhichToKeep) {
    struct Case {
        const char* name;
        ui::Answer answer;
        app::OpenGcOutcome outcome;
        const char* shown;      // 标记 of the project the window shows
        const char* besidemark;  // 标记 of the file saved beside, if any
        const char* backupmark;  // 标记 of 备份文件/<title>.vxqd, if any
    };
    const Case cases[] = {
        {"the newer file", ui::Answer::Yes, app::OpenGcOutcome::Opened, "较新", nullptr, "未保存的工作"},
        {"the left work", ui::Answer::No, app::OpenGcOutcome::Opened, "未保存的工作", "未保存的工作", nullptr},
        {"neither for now", ui::Answer::Cancel, app::OpenGcOutcome::Declined, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts().clear();
        const QString dir = gj::test::tempDir();
        const QString file = project(dir, QStringLiteral("变.vxqd"));
        const QString copy = leftcopyof(file);
        QThread::msleep(10);
        {
            db::Database d;  // changed elsewhere meanwhile
            d.open(file, db::OpenMode::ReadWrite);
            project::writextxx(d, QStringLiteral("标记"), QStringLiteral("较新"));
        }
        const QByteArray newer = digest(file);
        prompts().answer(c.answer);
        const auto r = open(file);
        EXPECT_EQ(r.outcome, c.outcome);
        ASSERT_EQ(prompts().texts().size(), 1);
        EXPECT_EQ(prompts().shown()[0].style, ui::Style::YesNoCancel);
        EXPECT_TRUE(prompts().texts()[0].contains(QDir::toNativeSeparators(app::canonicalprojectpath(file))));
        EXPECT_EQ(digest(file), newer);  // never overwritten
        const QString beside = dir + QStringLiteral("/变(恢复).vxqd");
        const QString backup = gj::test::programFolder() + QStringLiteral("/备份文件/变.vxqd");
        if (c.shown) {
            ASSERT_TRUE(r.ok());
            EXPECT_EQ(project::readxtxx(*windows->session(r.slot)->projectdb, QStringLiteral("标记")),
                      QString::fromUtf8(c.shown));
        } else {
            EXPECT_TRUE(QFileInfo::exists(copy));  // left for later
        }
        EXPECT_EQ(QFileInfo::exists(beside), c.besidemark != nullptr);
        if (c.besidemark) {
            EXPECT_EQ(markof(beside), QString::fromUtf8(c.besidemark));
            EXPECT_EQ(windows->session(r.slot)->projectpath, app::canonicalprojectpath(beside));
        }
        EXPECT_EQ(QFileInfo::exists(backup), c.backupmark != nullptr);
        if (c.backupmark) {
            EXPECT_EQ(markof(backup), QString::fromUtf8(c.backupmark));
        }
        while (windows->count() > 0) windows->closeprojectwindow();
        app::releaseallworkingcopies();
        QDir(gj::test::programFolder() + QStringLiteral("/备份文件")).removeRecursively();
    }
}

// Another program folder (another user on a shared folder) has the project
// open: its lock file beside the project says who.
TEST_F(AppOpenFixture, AProjectAnotherProgramHasOpenAsksWhetherToOpenAnyway) {
    const QString file = project(gj::test::tempDir(), QStringLiteral("共享.vxqd"));
    const QString lockfile = project::locknameof(app::canonicalprojectpath(file));
    const QByteArray theirs = "user=张工\nhost=另一台电脑\npid=4242\nsince=2024-03-01T09:30:00\n";
    auto write = [&](const QByteArray& text) {
        QFile f(lockfile);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
    };
    write(theirs);
    prompts().answer(ui::Answer::No);
    EXPECT_EQ(open(file).outcome, app::OpenGcOutcome::Declined);
    ASSERT_EQ(prompts().texts().size(), 1);
    for (const char* part : {"张工", "另一台电脑", "4242", "2024-03-01 09:30"})
        EXPECT_TRUE(prompts().texts()[0].contains(QString::fromUtf8(part))) << part;
    EXPECT_EQ(prompts().shown()[0].style, ui::Style::QuestionExclamation);
    EXPECT_EQ(windows->count(), 0);
    EXPECT_TRUE(copies().isEmpty());
    {
        QFile f(lockfile);
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), theirs);  // their lock stays as it was
    }

    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    ASSERT_TRUE(open(file).ok());
    windows->closeprojectwindow();

    // A lock whose process is gone on this machine is taken over silently.
    prompts().clear();
    write("user=x\nhost=" + QSysInfo::machineHostName().toUtf8() + "\npid=999999999\nsince=2024-03-01T09:30:00\n");
    ASSERT_TRUE(open(file).ok());
    EXPECT_TRUE(prompts().texts().isEmpty());
    EXPECT_EQ(project::readlockowner(lockfile)->pid, qint64(QCoreApplication::applicationPid()));
    windows->closeprojectwindow();
    EXPECT_FALSE(QFileInfo::exists(lockfile));
}

TEST_F(AppOpenFixture, TemporaryFilesOfAKilledSaveBesideTheFileGoWhenItIsOpened) {
    const QString dir = gj::test::tempDir();
    const QString file = project(dir, QStringLiteral("半.vxqd"));
    for (const char* name : {"~$半.vxqd.saving", "~$半.vxqd.saving-journal"}) {
        QFile f(dir + QLatin1Char('/') + QString::fromUtf8(name));
        f.open(QIODevice::WriteOnly);
        f.write("half");
    }
    ASSERT_TRUE(open(file).ok());
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("~$半.vxqd.lock"), QStringLiteral("半.vxqd")}));
}

// A title of 66 Chinese characters: every name made from it fits, so the
// project saves, closes and opens again.
TEST_F(AppOpenFixture, ALongTitleOpensSavesAndOpensAgain) {
    const QString title = QString(66, QChar(0x697c));
    const QString file = project(gj::test::tempDir(), title + QStringLiteral(".vxqd"));
    auto r = open(file);
    ASSERT_TRUE(r.ok()) << prompts().texts().join('|').toStdString();
    project::ProjectSession& s = *windows->session(r.slot);
    project::writextxx(*s.projectdb, QStringLiteral("标记"), QStringLiteral("改过"));
    project::SaveContext save{gj::test::programFolder(), {}};
    ASSERT_TRUE(project::save(s, 1, save).ok) << prompts().texts().join('|').toStdString();
    windows->closeprojectwindow();
    app::releaseallworkingcopies();
    QFile::remove(r.workingcopy);
    r = open(file);
    ASSERT_TRUE(r.ok()) << prompts().texts().join('|').toStdString();
    EXPECT_EQ(project::readxtxx(*windows->session(r.slot)->projectdb, QStringLiteral("标记")), QStringLiteral("改过"));
    // A title too long for a working copy's name is shortened there only.
    const QString longer = project(gj::test::tempDir(), QString(80, QChar(0x697c)) + QStringLiteral(".vxqd"));
    r = open(longer);
    ASSERT_TRUE(r.ok()) << prompts().texts().join('|').toStdString();
    EXPECT_LE(QFile::encodeName(QFileInfo(r.workingcopy).fileName()).size() + 16, 255);
}

// A damaged file is told with the program's words and its own name first.
TEST_F(AppOpenFixture, ADamagedFileIsToldByItsNameBeforeAnyCopyIsMade) {
    const QString file = project(gj::test::tempDir(), QStringLiteral("坏.vxqd"));
    {
        QFile f(file);
        f.open(QIODevice::ReadWrite);
        f.seek(100);
        f.write(QByteArray(4000, '\xff'));  // the schema page overwritten
    }
    const auto r = open(file);
    EXPECT_EQ(r.outcome, app::OpenGcOutcome::Refused);
    ASSERT_EQ(prompts().texts().size(), 1);
    const QString text = prompts().texts()[0];
    EXPECT_TRUE(text.startsWith(project::kBadProjectFormat + QStringLiteral("\n文件[") +
                                QDir::toNativeSeparators(app::canonicalprojectpath(file)) + QStringLiteral("]已损坏")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("~$")));
    EXPECT_TRUE(copies().isEmpty());
}

// A compact project is copied as its bytes while its pages are checked: a
// damaged page of a table no index covers (the fee programs) is found by
// that check, and the opening refuses the file, leaving it untouched.
TEST_F(AppOpenFixture, ADamagedTableWithoutAnIndexIsRefused) {
    qint64 root = 0, pagesize = 0;
    const QString file = project(gj::test::tempDir(), QStringLiteral("费用坏.vxqd"), [&](db::Database& d) {
        d.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                 "INSERT INTO zjb (glid, \"row\", mc, gs) "
                                 "SELECT 3, i, hex(randomblob(40)), 'rgf+clf' FROM n"));
        EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);  // compact as made
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM pragma_index_list('zjb')")).toInt(), 0);
        root = d.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'zjb'")).toLongLong();
        pagesize = d.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    });
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek((root - 1) * pagesize + 8);
        f.write(QByteArray(pagesize - 8, '\x5a'));  // the table's root page past its header
    }
    const QByteArray before = digest(file);
    const auto r = open(file);
    EXPECT_EQ(r.outcome, app::OpenGcOutcome::CopyFailed);  // the working copy is refused
    ASSERT_EQ(prompts().texts().size(), 1) << prompts().texts().join('|').toStdString();
    EXPECT_TRUE(prompts().firsttext().contains(QStringLiteral("已损坏"))) << prompts().firsttext().toStdString();
    EXPECT_EQ(digest(file), before);
    EXPECT_TRUE(copies().isEmpty());
}

// Damage no page check sees, done to a project by another program: an
// index whose stored definition names another column than the one it was
// built from (its entries hold the names, its definition says units), and
// a column SQLite computes as each row is read, a zeroblob of 400 MB (every
// read of the 8 KB file cost gigabytes). The opening refuses either, the
// user's file untouched, no working copy left.
TEST_F(AppOpenFixture, DamageBeyondThePagesIsRefusedBeforeAnythingReadsIt) {
    struct Case {
        const char* what;
        const char* sql;
    };
    const Case cases[] = {
        {"an index over another column",
         "PRAGMA writable_schema = ON;"
         "UPDATE sqlite_master SET sql = 'CREATE INDEX ix ON tjb(dw)' WHERE name = 'ix';"
         "PRAGMA writable_schema = OFF;"},
        {"a computed column", "ALTER TABLE tjb ADD COLUMN big BLOB GENERATED ALWAYS AS (zeroblob(400000000)) VIRTUAL;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = project(gj::test::tempDir(), QStringLiteral("改过.vxqd"), [](db::Database& d) {
            for (int k = 1; k <= 50; ++k)
                d.execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, mc, dw) VALUES (?, 3, 1, ?, 'm3')"),
                          {k, QStringLiteral("名称%1").arg(k)});
            d.execute(QStringLiteral("CREATE INDEX ix ON tjb(mc)"));
        });
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &h), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(h, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
        sqlite3_close(h);
        const QByteArray before = digest(file);
        prompts().clear();
        const auto r = open(file);
        EXPECT_FALSE(r.ok());
        ASSERT_EQ(prompts().texts().size(), 1) << prompts().texts().join('|').toStdString();
        const QString told = prompts().texts()[0];
        EXPECT_TRUE(told.contains(QStringLiteral("改过.vxqd"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("文件已损坏")) || told.startsWith(project::kBadProjectFormat))
            << told.toStdString();
        EXPECT_EQ(digest(file), before);
        EXPECT_TRUE(copies().isEmpty());
    }
}

// The window loads while the user's file is still checked. A file whose
// index differs from its table in one row (a table with several indexes,
// the changed column second in its index) is refused as damaged, and
// nothing the loading would ask comes first: the project's password is
// not asked. The user's file stays untouched, no working copy is left.
// A file that fails its check only in what a copy does not carry (a page
// no table uses) opens, from a compacted copy, with nothing told.
TEST_F(AppOpenFixture, AFileFailingItsCheckWhileTheWindowLoadsIsRefusedBeforeAnythingIsAsked) {
    const auto made = [&](const QString& name) {
        return project(gj::test::tempDir(), name, [](db::Database& d) {
            d.execute(QStringLiteral("INSERT INTO gcgl (stid, syid, noid, mc, lb) VALUES (3, '001', 1, '单位', '定额预算')"));
            for (int k = 1; k <= 40; ++k)
                d.execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, mc, dw) VALUES (?, 3, 1, ?, 'm3')"),
                          {k, QStringLiteral("名称%1").arg(k)});
            d.execute(QStringLiteral("CREATE INDEX tjb_mc_dw ON tjb (mc, dw)"));
            project::setprojectpassword(d, QStringLiteral("秘密"));
        });
    };
    {
        const QString file = made(QStringLiteral("索引坏.vxqd"));
        gj::test::makeindexstale(file, QStringLiteral("tjb_mc_dw"), QStringLiteral("UPDATE tjb SET dw = 'kg' WHERE id = 7"));
        const QByteArray before = digest(file);
        passwords->typed = {QStringLiteral("秘密")};
        prompts().clear();
        const auto r = open(file);
        EXPECT_EQ(r.outcome, app::OpenGcOutcome::CopyFailed);
        EXPECT_EQ(passwords->typed.size(), 1) << "the password was asked";
        ASSERT_EQ(prompts().texts().size(), 1) << prompts().texts().join('|').toStdString();
        EXPECT_TRUE(prompts().firsttext().contains(QStringLiteral("文件已损坏"))) << prompts().firsttext().toStdString();
        EXPECT_TRUE(prompts().firsttext().contains(QStringLiteral("索引坏.vxqd")));
        EXPECT_EQ(digest(file), before);
        EXPECT_TRUE(copies().isEmpty());
        EXPECT_TRUE(shown.isEmpty());
        EXPECT_EQ(recentrows(), 0);
    }
    {
        const QString file = made(QStringLiteral("空页.vxqd"));
        {
            // One page more, counted in the header, in no table and not free.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(16);
            const QByteArray size = f.read(2);
            const qint64 pagesize = (uchar(size[0]) << 8) | uchar(size[1]);
            const quint32 pages = quint32(f.size() / pagesize) + 1;
            f.seek(f.size());
            f.write(QByteArray(int(pagesize), '\0'));
            f.seek(28);
            const char count[4] = {char(pages >> 24), char(pages >> 16), char(pages >> 8), char(pages)};
            f.write(count, 4);
        }
        {
            db::Database d;
            d.open(file, db::OpenMode::ReadOnly);
            ASSERT_EQ(d.scalar(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
            ASSERT_NE(d.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
        }
        passwords->typed = {QStringLiteral("秘密")};
        prompts().clear();
        const auto r = open(file);
        ASSERT_TRUE(r.ok()) << prompts().texts().join('|').toStdString();
        EXPECT_TRUE(passwords->typed.isEmpty());
        EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('|').toStdString();
        EXPECT_EQ(shown, QList<int>{r.slot});
        db::Database copy;
        copy.open(r.workingcopy, db::OpenMode::ReadOnly);
        EXPECT_TRUE(copy.integrityOk());
        EXPECT_EQ(copy.scalar(QStringLiteral("SELECT count(*) FROM tjb")).toInt(), 40);
    }
}

// A project another program left in write-ahead mode: nothing is ever
// left beside the user's file, and a save writes it with a rollback
// journal again. The working copy keeps its own log ("-wal", "-shm") in
// the program folder while its window holds it, and none after.
TEST_F(AppOpenFixture, AProjectInWriteAheadModeLeavesNoSideFiles) {
    const QString folder = gj::test::tempDir();
    const QString file = project(folder, QStringLiteral("预写.vxqd"), [](db::Database& d) {
        d.scalar(QStringLiteral("PRAGMA journal_mode = WAL"));
        d.execute(QStringLiteral("INSERT INTO tjb (id, glid, mc) VALUES (1, 3, '原有')"));
    });
    const auto sidefiles = [](const QString& dir) {
        return QDir(dir).entryList({QStringLiteral("*-wal"), QStringLiteral("*-shm")}, QDir::Files | QDir::Hidden);
    };
    const auto r = open(file);
    ASSERT_TRUE(r.ok());
    project::ProjectSession* s = windows->session(r.slot);
    ASSERT_TRUE(s && s->projectdb);
    EXPECT_EQ(s->projectdb->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    s->projectdb->execute(QStringLiteral("UPDATE tjb SET mc = '已改' WHERE id = 1"));
    EXPECT_TRUE(sidefiles(folder).isEmpty()) << sidefiles(folder).join(' ').toStdString();
    project::SaveContext save{gj::test::programFolder(), {}};
    ASSERT_TRUE(project::save(*s, 1, save).ok);
    EXPECT_TRUE(sidefiles(folder).isEmpty()) << sidefiles(folder).join(' ').toStdString();
    db::Database saved;
    saved.open(file, db::OpenMode::ReadOnly);
    EXPECT_EQ(saved.scalar(QStringLiteral("SELECT mc FROM tjb WHERE id = 1")).toString(), QStringLiteral("已改"));
    EXPECT_EQ(saved.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    saved.close();
    EXPECT_TRUE(sidefiles(folder).isEmpty()) << sidefiles(folder).join(' ').toStdString();
    windows->closeprojectwindow();
    app::releaseallworkingcopies();
    EXPECT_TRUE(sidefiles(gj::test::programFolder()).isEmpty())
        << sidefiles(gj::test::programFolder()).join(' ').toStdString();
}

// A failure of the working copy, told by a command on the open project,
// names the user's file and says in Chinese what is wrong; the engine's
// words (and the working copy's own name) go only into the details.
TEST_F(AppOpenFixture, AFailureOfTheWorkingCopyNamesTheUsersFile) {
    const QString file = project(gj::test::tempDir(), QStringLiteral("教学楼.vxqd"));
    const auto r = open(file);
    ASSERT_TRUE(r.ok());
    project::ProjectSession* s = windows->session(r.slot);
    ASSERT_TRUE(s && s->projectdb);
    s->curunit = s->curunit.value_or(1);
    // A file written by another program: tjb without id1 (its index goes first).
    db::Recordset indexes = s->projectdb->query(
        QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'tjb' AND sql LIKE '%id1%'"));
    QStringList names;
    for (; !indexes.eof(); indexes.moveNext()) names << indexes.field(0).toString();
    for (const QString& name : names) s->projectdb->execute(QStringLiteral("DROP INDEX \"%1\"").arg(name));
    s->projectdb->execute(QStringLiteral("ALTER TABLE tjb DROP COLUMN id1"));
    prompts().clear();
    sheet::relinkquotas(*s);
    ASSERT_FALSE(prompts().shown().isEmpty());
    const gj::test::ShownBox box = prompts().shown().first();
    EXPECT_TRUE(box.text.contains(QDir::toNativeSeparators(app::canonicalprojectpath(file)))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("缺少字段[id1]"))) << box.text.toStdString();
    EXPECT_FALSE(box.text.contains(QStringLiteral("~$"))) << box.text.toStdString();
    EXPECT_FALSE(box.text.contains(QStringLiteral("no such column"))) << box.text.toStdString();
    EXPECT_TRUE(box.detail.contains(QStringLiteral("no such column"))) << box.detail.toStdString();
}

// An untitled project given its name on saving: the lock beside the user's
// file moves to the named file.
TEST_F(AppOpenFixture, TheLockFollowsAProjectSavedUnderItsNewName) {
    const QString dir = gj::test::tempDir();
    const QString untitled = project(dir, project::kUntitledName + QStringLiteral(".vxqd"));
    const auto r = open(untitled);
    ASSERT_TRUE(r.ok());
    project::savehooks().projectfilechanged = [](project::ProjectSession& s, const QString& file) {
        app::retargetproject(&s, file);
    };
    project::SaveContext save{gj::test::programFolder(), [&](const QString&) { return dir + QStringLiteral("/命名.vxqd"); }};
    ASSERT_TRUE(project::save(*windows->session(r.slot), 1, save).ok);
    project::savehooks() = {};
    EXPECT_FALSE(QFileInfo::exists(project::locknameof(app::canonicalprojectpath(untitled))));
    EXPECT_TRUE(QFileInfo::exists(project::locknameof(dir + QStringLiteral("/命名.vxqd"))));
    windows->closeprojectwindow();
    EXPECT_FALSE(QFileInfo::exists(project::locknameof(dir + QStringLiteral("/命名.vxqd"))));
}

// The first opening numbers every row of the unit by its bill (id1, xs)
// and its place (syid); a save keeps that, so the file the program saved
// opens again with nothing to renumber: the working copy holds the rows'
// numbers as the user's file does.
TEST_F(AppOpenFixture, AProjectTheProgramSavedOpensWithItsRowsNumberedAsStored) {
    const QString dir = gj::test::tempDir();
    const QString file = dir + QStringLiteral("/编号.vxqd");
    ASSERT_TRUE(QFile::copy(gj::test::dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), file));
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const auto numbers = [](db::Database& d) {
        QStringList out;
        for (db::Recordset r = d.query(QStringLiteral(
                 "SELECT id, quote(syid), quote(id1), quote(xs) FROM tjb WHERE lb IN ('清单', '子目') ORDER BY rowid"));
             !r.eof(); r.moveNext())
            out << QStringList{r.field(0).toString(), r.field(1).toString(), r.field(2).toString(), r.field(3).toString()}.join(QLatin1Char(' '));
        return out;
    };
    const auto stored = [&numbers](const QString& path) {
        db::Database d;
        d.open(path, db::OpenMode::ReadOnly);
        return numbers(d);
    };
    {
        db::Database d;
        d.open(file, db::OpenMode::ReadWrite);
        // Two bills with their items under a division, numbered as no
        // opening numbers them.
        const struct {
            int id, syid, lbid, parent;
            const char* lb;
            double gcl;
        } rows[] = {{5000, 0, 0, 0, "工程", 1},    {5001, 1, 1, 5000, "分部", 1}, {5002, 2, 2, 5001, "清单", 4},
                    {5003, 3, 3, 5002, "子目", 2}, {5004, 4, 3, 5002, "子目", 3}, {5005, 5, 2, 5001, "清单", 7},
                    {5006, 6, 3, 5005, "子目", 1}};
        for (const auto& w : rows)
            d.execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, gcl, mc, zjid) "
                                     "VALUES (?, 3, 1, ?, ?, ?, ?, ?, ?, '行', 1)"),
                      {w.id, w.syid, w.lbid, w.parent, QString::fromUtf8(w.lb), w.lbid, w.gcl});
    }
    const QStringList before = stored(file);
    ASSERT_GT(before.size(), 3);
    auto r = open(file);
    ASSERT_TRUE(r.ok()) << prompts().texts().join('|').toStdString();
    project::ProjectSession* s = windows->session(r.slot);
    ASSERT_GT(s->window.mstj(1)->rowCount(), 3);
    EXPECT_NE(numbers(*s->projectdb), before);  // numbered as it opened
    ASSERT_TRUE(project::save(*s, 1, {gj::test::programFolder(), {}}).ok) << prompts().texts().join('|').toStdString();
    const QStringList saved = stored(file);
    windows->closeprojectwindow();
    app::releaseallworkingcopies();
    QFile::remove(r.workingcopy);

    r = open(file);
    ASSERT_TRUE(r.ok()) << prompts().texts().join('|').toStdString();
    project::ProjectSession* again = windows->session(r.slot);
    EXPECT_EQ(numbers(*again->projectdb), saved);
    // Numbered again from the same sheets, no row is written (the unit
    // tree's totals, which relinking sums up last, are rewritten as they
    // are): so the opening found every row as it would number it.
    const auto changes = [&] { return sqlite3_total_changes64(again->projectdb->handle()); };
    qint64 from = changes();
    project::rolluptree(*again->projectdb);
    const qint64 tree = changes() - from;
    from = changes();
    sheet::relinkquotas(*again);
    EXPECT_EQ(changes() - from, tree);
    EXPECT_EQ(stored(file), saved);
}

// Memory running out while the window loads the project (thrown where the
// sheet's loading shows its rows, as an allocation there would be) is told
// naming the file: no window, no working copy left, the user's file as it
// was; the next opening goes through.
TEST_F(AppOpenFixture, MemoryRunningOutWhileTheWindowLoadsRefusesTheFileAndKeepsIt) {
    const QString file = gj::test::tempDir() + QStringLiteral("/内存.vxqd");
    ASSERT_TRUE(QFile::copy(gj::test::dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), file));
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = digest(file);
    {
        gj::test::MemoryOutAtCall out(2);
        prompts().clear();
        const auto r = open(file);
        EXPECT_EQ(out.calls, 2);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.outcome, app::OpenGcOutcome::Refused);
    }
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("内存不足，未能读入文件[内存.vxqd]，工程未打开。")});
    EXPECT_EQ(windows->count(), 0);
    EXPECT_TRUE(copies().isEmpty());
    EXPECT_EQ(digest(file), before);
    EXPECT_TRUE(shown.isEmpty());
    prompts().clear();
    const auto r = open(file);
    ASSERT_TRUE(r.ok()) << prompts().texts().join('|').toStdString();
    EXPECT_EQ(windows->count(), 1);
    EXPECT_EQ(copies().size(), 1);
}
