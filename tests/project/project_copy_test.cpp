// Copying a project file between the user's file and the working copy.
#include "project/project_copy.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <cstring>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "project/project_error.h"
#include "platform/files/file_lock.h"
#include "project/file_companions.h"
#include "project/project_schema.h"
#include "support/crashed_database.h"
#include "support/stale_index.h"
#include "support/test_support.h"

using namespace gj;

namespace {

QString makeProject(const QString& path, const QString& name) {
    db::Database d;
    d.open(path, db::OpenMode::Create);
    project::createprojectdatabase(d);
    d.execute("INSERT INTO tjb (id, glid, mc) VALUES (1, 3, ?)", {name});
    d.close();
    return path;
}

// A project of 3,000 rows of 200 characters (about 1 MB).
QString makeBigProject(const QString& path, const QString& name) {
    makeProject(path, name);
    db::Database d;
    d.open(path, db::OpenMode::ReadWrite);
    d.execute("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
              "INSERT INTO tjb (id, glid, mc) SELECT i, 3, hex(randomblob(100)) FROM n");
    return path;
}

QByteArray bytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QString rowName(const QString& path) {
    db::Database d;
    d.open(path, db::OpenMode::ReadOnly);
    return d.scalar("SELECT mc FROM tjb WHERE id=1").toString();
}

// Nothing but the files the test put there stays in the folder.
QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(CopyProjectFile, ReplacesTheTargetWithACheckedCopy) {
    const QString dir = gj::test::tempDir();
    const QString from = makeProject(QDir(dir).filePath("~$演示.vxqd"), "新数据");
    const QString to = makeProject(QDir(dir).filePath("演示.vxqd"), "旧数据");
    project::copyprojectfile(from, to);
    EXPECT_EQ(rowName(to), QStringLiteral("新数据"));
    EXPECT_TRUE(project::checkprojectfile(to).ok());
    EXPECT_EQ(filesIn(dir), (QStringList{"~$演示.vxqd", "演示.vxqd"}));
}

TEST(CopyProjectFile, CopiesAnOpenWorkingCopyAsCommitted) {
    const QString dir = gj::test::tempDir();
    const QString work = makeProject(QDir(dir).filePath("~$a.vxqd"), "一");
    db::Database open;
    open.open(work, db::OpenMode::ReadWrite);
    open.execute("UPDATE tjb SET mc='二' WHERE id=1");
    const QString to = QDir(dir).filePath("a.vxqd");
    project::copyprojectfile(open, to);  // through the open handle
    EXPECT_EQ(rowName(to), QStringLiteral("二"));
    open.execute("UPDATE tjb SET mc='三' WHERE id=1");
    project::copyprojectfile(work, to);  // by path while it stays open
    EXPECT_EQ(rowName(to), QStringLiteral("三"));
    EXPECT_EQ(open.scalar("SELECT mc FROM tjb WHERE id=1").toString(), QStringLiteral("三"));
}

TEST(CopyProjectFile, AFailureLeavesTheTargetUntouchedAndNamesTheFile) {
    const QString dir = gj::test::tempDir();
    const QString to = makeProject(QDir(dir).filePath("user.vxqd"), "用户数据");
    const QByteArray before = bytes(to);

    const QString textFile = QDir(dir).filePath("text.vxqd");
    {
        QFile f(textFile);
        f.open(QIODevice::WriteOnly);
        f.write("this is no database, only text that looks long enough to be read");
    }
    const QString notProject = QDir(dir).filePath("other.db");
    {
        db::Database d;
        d.open(notProject, db::OpenMode::Create);
        d.execute("CREATE TABLE t (a)");
    }
    struct Case {
        const char* what;
        QString from;
        QString to;
        QString named;
    };
    const QList<Case> cases = {
        {"missing source", QDir(dir).filePath("missing.vxqd"), to, "missing.vxqd"},
        {"text file", textFile, to, "text.vxqd"},
        {"database without tjb and zjb", notProject, to, "other.db"},
        {"source is the target", to, to, "user.vxqd"},
        {"target folder missing", to, QDir(dir).filePath("nowhere/user.vxqd"), "nowhere"},
    };
    const QStringList filesBefore = filesIn(dir);
    for (const auto& c : cases) {
        try {
            project::copyprojectfile(c.from, c.to);
            ADD_FAILURE() << c.what << ": copied";
        } catch (const project::ProjectError& e) {
            EXPECT_TRUE(e.message().contains(c.named)) << c.what << ": " << e.message().toStdString();
        }
        EXPECT_EQ(bytes(to), before) << c.what;
        EXPECT_EQ(filesIn(dir), filesBefore) << c.what << ": a temporary file was left";
    }
}

}  // namespace

namespace {

QStringList namesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

QStringList contentOf(const QString& path);

mode_t modeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

TEST(CopyProjectFile, ASourceLeftWithAJournalIsCopiedAsCommittedAndLeftAlone) {
    const QString dir = gj::test::tempDir();
    const QString clean = makeProject(QDir(dir).filePath("clean.vxqd"), "已提交");
    const QString crashed = QDir(dir).filePath("crashed.vxqd");
    gj::test::makecrashedcopy(clean, crashed, "tjb", 300);
    const QByteArray before = bytes(crashed), journal = bytes(crashed + "-journal");
    const QString to = QDir(dir).filePath("copy.vxqd");
    project::copyprojectfile(crashed, to);
    db::Database d;
    d.open(to, db::OpenMode::ReadOnly);
    EXPECT_TRUE(d.integrityOk());
    EXPECT_EQ(d.scalar("SELECT group_concat(mc) FROM tjb").toString(), QStringLiteral("已提交"));
    // The source is only read: its journal stays for its owner.
    EXPECT_EQ(bytes(crashed), before);
    EXPECT_EQ(bytes(crashed + "-journal"), journal);
    EXPECT_FALSE(namesIn(dir).join(' ').contains("saving"));
}

TEST(CopyProjectFile, TheTargetKeepsItsPermissionBitsAndGroup) {
    const QString dir = gj::test::tempDir();
    const QString from = makeProject(QDir(dir).filePath("from.vxqd"), "新");
    const QString to = makeProject(QDir(dir).filePath("to.vxqd"), "旧");
    ASSERT_EQ(::chmod(QFile::encodeName(to).constData(), 0640), 0);
    // Another group than the file's: any one for the administrator, else
    // one this process belongs to, where there is one.
    struct stat st {};
    ::stat(QFile::encodeName(to).constData(), &st);
    gid_t other = ::geteuid() == 0 ? (st.st_gid == 1 ? 2 : 1) : st.st_gid;
    gid_t groups[64];
    const int n = ::geteuid() == 0 ? 0 : ::getgroups(64, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] != st.st_gid) other = groups[i];
    ASSERT_EQ(::chown(QFile::encodeName(to).constData(), uid_t(-1), other), 0);
    project::copyprojectfile(from, to);
    EXPECT_EQ(rowName(to), QStringLiteral("新"));
    EXPECT_EQ(modeOf(to), mode_t(0640));
    ::stat(QFile::encodeName(to).constData(), &st);
    EXPECT_EQ(st.st_gid, other);
}

TEST(CopyProjectFile, AReadOnlyTargetIsNotReplaced) {
    const QString dir = gj::test::tempDir();
    const QString from = makeProject(QDir(dir).filePath("from.vxqd"), "新");
    const QString to = makeProject(QDir(dir).filePath("只读.vxqd"), "旧");
    ASSERT_EQ(::chmod(QFile::encodeName(to).constData(), 0444), 0);
    const QByteArray before = bytes(to);
    try {
        project::copyprojectfile(from, to);
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const project::CopyError& e) {
        EXPECT_EQ(e.why(), project::kReadOnlyTarget);
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(to))) << e.message().toStdString();
    }
    EXPECT_EQ(bytes(to), before);
    EXPECT_EQ(namesIn(dir), (QStringList{"from.vxqd", "只读.vxqd"}));
}

// Temporary names are shortened to fit the file system; a target whose own
// name does not fit is refused in the program's words.
TEST(CopyProjectFile, LongNamesFitOrAreRefusedClearly) {
    const QString dir = gj::test::tempDir();
    const QString from = makeProject(QDir(dir).filePath("from.vxqd"), "长");
    const QString fits = QDir(dir).filePath(QString(80, QChar(0x5de5)) + ".vxqd");  // 245 bytes
    project::copyprojectfile(from, fits);
    EXPECT_EQ(rowName(fits), QStringLiteral("长"));
    project::copyprojectfile(from, fits);  // and again over it
    EXPECT_EQ(namesIn(dir).size(), 2);
    const QString toolong = QDir(dir).filePath(QString(90, QChar(0x5de5)) + ".vxqd");  // 275 bytes
    try {
        project::copyprojectfile(from, toolong);
        ADD_FAILURE() << "copied to a name the file system cannot hold";
    } catch (const project::CopyError& e) {
        EXPECT_EQ(e.why(), project::kNameTooLong);
    }
    EXPECT_EQ(namesIn(dir).size(), 2);
}

// A disk that fills up during the write: the write fails, the target stays,
// and neither the temporary file nor SQLite's journal of it is left.
TEST(CopyProjectFile, AFullDiskLeavesNoTemporaryFileOrJournal) {
    const QString dir = gj::test::tempDir();
    const QString from = QDir(dir).filePath("big.vxqd");
    makeBigProject(from, "大");
    const QString to = makeProject(QDir(dir).filePath("user.vxqd"), "旧");
    const QByteArray before = bytes(to);
    db::Database source;
    source.open(from, db::OpenMode::ReadOnly);
    // Files of this process may grow to 64 KB only: a full disk for the copy.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    QString why;
    try {
        project::copyprojectfile(source, to);
    } catch (const project::CopyError& e) {
        failed = true;
        why = e.why();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(failed);
    EXPECT_EQ(why, QStringLiteral("磁盘已满，写入失败。"));
    EXPECT_EQ(bytes(to), before);
    EXPECT_EQ(namesIn(dir), (QStringList{"big.vxqd", "user.vxqd"}));
}

// A source whose pages are damaged is told as damaged, not as a full disk;
// the engine's words go to the detail only.
TEST(CopyProjectFile, ADamagedSourceIsToldAsDamaged) {
    const QString dir = gj::test::tempDir();
    const QString from = QDir(dir).filePath("damaged.vxqd");
    makeBigProject(from, "坏");
    {
        // Every page but the first (the schema) overwritten.
        QFile f(from);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        f.seek(4096);
        f.write(QByteArray(int(size - 4096), '\x5a'));
    }
    const QString to = makeProject(QDir(dir).filePath("user.vxqd"), "旧");
    const QByteArray before = bytes(to);
    try {
        project::copyprojectfile(from, to);
        ADD_FAILURE() << "copied";
    } catch (const project::CopyError& e) {
        EXPECT_EQ(e.why(), QStringLiteral("文件已损坏。"));
        EXPECT_FALSE(e.message().contains(QStringLiteral("磁盘已满")));
        EXPECT_FALSE(e.message().contains(QStringLiteral("malformed")));
        EXPECT_TRUE(e.detail().contains(QStringLiteral("malformed"))) << e.detail().toStdString();
    }
    EXPECT_EQ(bytes(to), before);
}

// The source is checked while it is copied. A source that fails only in
// what the copy does not carry (its count of free pages) still gives its
// copy, judged on its own as before; one damaged in its rows gives none.
TEST(CopyProjectFile, ASourceFailingItsCheckIsJudgedByItsCopy) {
    const QString dir = gj::test::tempDir();
    for (const bool rows : {false, true}) {
        SCOPED_TRACE(rows ? "rows" : "free pages");
        const QString from = makeBigProject(QDir(dir).filePath("source.vxqd"), "源");
        qint64 root = 0;
        {
            db::Database d;
            d.open(from, db::OpenMode::ReadOnly);
            ASSERT_TRUE(d.integrityOk());
            root = d.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'tjb'").toLongLong();
        }
        {
            QFile f(from);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            if (rows) {
                f.seek((root - 1) * 4096);
                f.write(QByteArray(4096, '\x5a'));
            } else {
                f.seek(36);  // the header's count of free pages
                f.write(QByteArray("\0\0\0\x03", 4));
            }
        }
        {
            db::Database d;
            d.open(from, db::OpenMode::ReadOnly);
            EXPECT_FALSE(d.integrityOk());
        }
        const QString to = QDir(dir).filePath("copy.vxqd");
        QFile::remove(to);
        bool copied = true;
        try {
            project::copyprojectfile(from, to);
        } catch (const project::CopyError& e) {
            copied = false;
            EXPECT_EQ(e.why(), QStringLiteral("文件已损坏。"));
        }
        EXPECT_EQ(copied, !rows);
        if (copied) {
            db::Database c;
            c.open(to, db::OpenMode::ReadOnly);
            EXPECT_TRUE(c.integrityOk());
            EXPECT_EQ(c.scalar("SELECT count(*) FROM tjb").toInt(), 3000);
        } else {
            EXPECT_FALSE(QFileInfo::exists(to));
        }
        QFile::remove(from);
    }
}

// A file with no free pages is already compact: its copy holds the same
// rows in as many pages as VACUUM INTO writes, none of them free. A file
// with free pages is compacted.
TEST(CopyProjectFile, ACopyIsAsCompactAsVacuumIntoWritesIt) {
    const QString dir = gj::test::tempDir();
    for (const bool freed : {false, true}) {
        SCOPED_TRACE(freed ? "with free pages" : "compact");
        const QString from = QDir(dir).filePath("from.vxqd"), to = QDir(dir).filePath("to.vxqd"),
                      vacuumed = QDir(dir).filePath("vacuumed.vxqd");
        for (const QString& f : {from, to, vacuumed}) QFile::remove(f);
        {
            const QString made = makeBigProject(QDir(dir).filePath("made.vxqd"), "紧");
            db::Database d;
            d.open(made, db::OpenMode::ReadWrite);
            d.vacuumInto(from);
            d.close();
            QFile::remove(made);
        }
        if (freed) {
            db::Database d;
            d.open(from, db::OpenMode::ReadWrite);
            d.execute("DELETE FROM tjb WHERE id > 1500");
        }
        const auto pages = [](const QString& path, const char* pragma) {
            db::Database d;
            d.open(path, db::OpenMode::ReadOnly);
            return d.scalar(QString::fromLatin1(pragma)).toLongLong();
        };
        ASSERT_EQ(pages(from, "PRAGMA freelist_count") > 0, freed);
        {
            db::Database d;
            d.open(from, db::OpenMode::ReadOnly);
            d.vacuumInto(vacuumed);
        }
        project::copyprojectfile(from, to);
        EXPECT_EQ(contentOf(to), contentOf(vacuumed));
        EXPECT_EQ(contentOf(to), contentOf(from));
        EXPECT_EQ(pages(to, "PRAGMA page_count"), pages(vacuumed, "PRAGMA page_count"));
        EXPECT_EQ(pages(to, "PRAGMA freelist_count"), 0);
        EXPECT_EQ(pages(to, "SELECT count(*) FROM sqlite_master WHERE type = 'index'"),
                  pages(from, "SELECT count(*) FROM sqlite_master WHERE type = 'index'"));
        db::Database c;
        c.open(to, db::OpenMode::ReadOnly);
        EXPECT_TRUE(c.integrityOk());
    }
}

// The cells of page `page` (of 4096 bytes) overwritten, past the file
// header on page 1.
void overwritepage(const QString& path, qint64 page) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek((page - 1) * 4096 + (page == 1 ? 100 : 0) + 8);
    f.write(QByteArray(4096 - 8 - (page == 1 ? 100 : 0), '\x5a'));
}

// A compact file damaged in a table's or an index's page: refused as
// damaged with nothing left behind, or copied whole (the damage in what
// the copy does not carry); never a copy that fails its own check.
TEST(CopyProjectFile, ADamagedCompactFileIsRefusedOrCopiedSound) {
    const QString dir = gj::test::tempDir();
    for (const char* page : {"tjb", "tjb_glid_bg_syid", "sqlite_master"}) {
        SCOPED_TRACE(page);
        const QString made = makeBigProject(QDir(dir).filePath("made.vxqd"), "坏");
        const QString from = QDir(dir).filePath("from.vxqd"), to = QDir(dir).filePath("to.vxqd");
        QFile::remove(from);
        QFile::remove(to);
        qint64 root = 1;
        {
            db::Database d;
            d.open(made, db::OpenMode::ReadWrite);
            d.execute("CREATE INDEX IF NOT EXISTS tjb_glid_bg_syid ON tjb (glid, bg, syid)");
            d.vacuumInto(from);
            d.close();
            QFile::remove(made);
            db::Database f;
            f.open(from, db::OpenMode::ReadOnly);
            ASSERT_EQ(f.scalar("PRAGMA freelist_count").toInt(), 0);
            if (qstrcmp(page, "sqlite_master") != 0)
                root = f.scalar("SELECT rootpage FROM sqlite_master WHERE name = ?", {QString::fromLatin1(page)})
                           .toLongLong();
        }
        overwritepage(from, root);
        const QStringList before = namesIn(dir);
        try {
            project::copyprojectfile(from, to);
            db::Database c;
            c.open(to, db::OpenMode::ReadOnly);
            EXPECT_TRUE(c.integrityOk());
            EXPECT_EQ(c.scalar("SELECT count(*) FROM tjb").toInt(), 3000);
            EXPECT_EQ(c.scalar("PRAGMA freelist_count").toInt(), 0);
        } catch (const project::CopyError& e) {
            EXPECT_EQ(e.why(), QStringLiteral("文件已损坏。"));
            EXPECT_EQ(namesIn(dir), before);
        }
    }
}

// A compact file copied as its bytes is checked page by page: a damaged
// page of a table no index covers (the fee programs) is found by that
// check alone, and the file is refused with nothing written.
TEST(CopyProjectFile, ADamagedTableWithoutAnIndexIsRefused) {
    const QString dir = gj::test::tempDir();
    const QString made = makeProject(QDir(dir).filePath("made.vxqd"), "坏");
    const QString from = QDir(dir).filePath("from.vxqd"), to = QDir(dir).filePath("to.vxqd");
    qint64 root = 0;
    {
        db::Database d;
        d.open(made, db::OpenMode::ReadWrite);
        d.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                  "INSERT INTO zjb (glid, \"row\", mc, gs) SELECT 3, i, hex(randomblob(40)), 'rgf+clf' FROM n");
        ASSERT_EQ(d.scalar("SELECT count(*) FROM pragma_index_list('zjb')").toInt(), 0);
        d.vacuumInto(from);
        d.close();
        db::Database f;
        f.open(from, db::OpenMode::ReadOnly);
        root = f.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'zjb'").toLongLong();
    }
    overwritepage(from, root);
    const QStringList before = namesIn(dir);
    try {
        project::copyprojectfile(from, to);
        ADD_FAILURE() << "a damaged file was copied";
    } catch (const project::CopyError& e) {
        EXPECT_EQ(e.why(), QStringLiteral("文件已损坏。"));
    }
    EXPECT_EQ(namesIn(dir), before);
}

// An index that differs from its table in one row, in a table with
// several indexes (the project's own and two more, the changed column
// second in its index), passes the page check: the copy compares every
// index with its table and refuses the file with nothing written. The
// same file with its index put right is copied.
TEST(CopyProjectFile, AnIndexThatDiffersFromItsTableInOneRowIsRefused) {
    struct Case {
        const char* what;
        const char* change;
    };
    const Case cases[] = {
        {"a value of one row", "UPDATE tjb SET dw = 'kg' WHERE id = 7"},
        {"a number of one row, a cent off", "UPDATE tjb SET gcl = gcl + 0.01 WHERE id = 8"},
        {"a row the index lacks", "INSERT INTO tjb (id, glid, bg, mc, dw, gcl) VALUES (99, 3, 1, 'x', 'm2', 1)"},
        {"a row the table lost", "DELETE FROM tjb WHERE id = 9"},
    };
    const QString dir = gj::test::tempDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString made = makeProject(QDir(dir).filePath("made.vxqd"), "索引");
        const QString from = QDir(dir).filePath("from.vxqd"), to = QDir(dir).filePath("to.vxqd");
        {
            db::Database d;
            d.open(made, db::OpenMode::ReadWrite);
            d.execute("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                      "INSERT INTO tjb (id, glid, bg, mc, dw, gcl) SELECT i, 3, 1, 'mc' || i, 'm3', i * 1.5 FROM n");
            d.execute("CREATE INDEX tjb_mc_dw ON tjb (mc, dw)");
            d.execute("CREATE INDEX tjb_gcl ON tjb (glid, gcl)");
            ASSERT_GE(d.scalar("SELECT count(*) FROM pragma_index_list('tjb')").toInt(), 4);
            d.vacuumInto(from);
            d.close();
            QFile::remove(made);
        }
        gj::test::makeindexstale(from, QString::fromLatin1(std::strstr(c.change, "gcl =") ? "tjb_gcl" : "tjb_mc_dw"),
                                 QString::fromLatin1(c.change));
        {
            db::Database f;
            f.open(from, db::OpenMode::ReadOnly);
            ASSERT_EQ(f.scalar("PRAGMA quick_check").toString(), QStringLiteral("ok"));
            ASSERT_EQ(f.scalar("PRAGMA freelist_count").toInt(), 0);
        }
        const QStringList before = namesIn(dir);
        try {
            project::copyprojectfile(from, to);
            ADD_FAILURE() << "a file with a stale index was copied";
        } catch (const project::CopyError& e) {
            EXPECT_EQ(e.why(), QStringLiteral("文件已损坏。"));
        }
        EXPECT_EQ(namesIn(dir), before);
        {
            db::Database f;
            f.open(from, db::OpenMode::ReadWrite);
            f.execute("REINDEX");
        }
        project::copyprojectfile(from, to);
        EXPECT_TRUE(QFileInfo::exists(to));
        QFile::remove(from);
        QFile::remove(to);
    }
}

// A template copied once is not checked again while it is the same file,
// unchanged: one changed on disk after the first copy (damaged in place
// with another time, with its time set back, or with another size) is
// checked again and refused, with nothing written.
TEST(CopyProjectFile, ATemplateChangedAfterItsFirstCopyIsCheckedAgain) {
    struct Case {
        const char* what;
        bool timeback;
        bool grow;
    };
    const Case cases[] = {
        {"damaged in place", false, false},
        {"damaged in place, its time set back", true, false},
        {"damaged and grown, its time set back", true, true},
    };
    project::setcheckedfilesettle(40);
    const QString dir = gj::test::tempDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString made = makeProject(QDir(dir).filePath("made.vxqd"), "模板");
        const QString templ = QDir(dir).filePath("template.vxqd");
        qint64 root = 0;
        {
            db::Database d;
            d.open(made, db::OpenMode::ReadWrite);
            d.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                      "INSERT INTO zjb (glid, \"row\", mc, gs) SELECT 3, i, hex(randomblob(40)), 'rgf+clf' FROM n");
            d.vacuumInto(templ);
            d.close();
            QFile::remove(made);
            db::Database f;
            f.open(templ, db::OpenMode::ReadOnly);
            root = f.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'zjb'").toLongLong();
        }
        struct stat first {};
        ASSERT_EQ(::stat(QFile::encodeName(templ).constData(), &first), 0);
        QThread::msleep(60);  // settled: remembered once it passes
        for (const char* to : {"first.vxqd", "second.vxqd"}) {
            project::copyprojectfile(templ, QDir(dir).filePath(to));
            EXPECT_EQ(rowName(QDir(dir).filePath(to)), QStringLiteral("模板"));
        }
        overwritepage(templ, root);
        if (c.grow) {
            QFile f(templ);
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write(QByteArray(4096, '\0'));
        }
        if (c.timeback) {
            const timespec times[2] = {first.st_atim, first.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(templ).constData(), times, 0), 0);
        }
        struct stat changed {};
        ASSERT_EQ(::stat(QFile::encodeName(templ).constData(), &changed), 0);
        ASSERT_EQ(changed.st_ino, first.st_ino) << "changed in place";
        QThread::msleep(60);  // settled again: only its stamp tells that it changed
        const QStringList before = namesIn(dir);
        try {
            project::copyprojectfile(templ, QDir(dir).filePath("third.vxqd"));
            ADD_FAILURE() << "a template damaged after its first copy was copied";
        } catch (const project::CopyError& e) {
            EXPECT_EQ(e.why(), QStringLiteral("文件已损坏。"));
        }
        EXPECT_EQ(namesIn(dir), before);
        for (const QString& f : namesIn(dir)) QFile::remove(QDir(dir).filePath(f));
    }
    project::setcheckedfilesettle(3000);
}

TEST(CopyProjectFile, WhatAKilledWriteLeftGoesWithTheNextWriteUnlessAnotherProgramHoldsTheFile) {
    const QString dir = gj::test::tempDir();
    const QString from = makeProject(QDir(dir).filePath("from.vxqd"), "新");
    const QString to = makeProject(QDir(dir).filePath("用户.vxqd"), "旧");
    auto leave = [&] {
        for (const char* name : {"~$用户.vxqd.saving", "~$用户.vxqd.saving-journal"}) {
            QFile f(QDir(dir).filePath(QString::fromUtf8(name)));
            f.open(QIODevice::WriteOnly);
            f.write("half");
        }
    };
    leave();
    project::copyprojectfile(from, to);
    EXPECT_EQ(rowName(to), QStringLiteral("新"));
    EXPECT_EQ(namesIn(dir), (QStringList{"from.vxqd", "用户.vxqd"}));

    // Another program that holds the file may be writing right now.
    leave();
    QProcess other;
    other.start("sh", {"-c", "exec 9>>\"$1\" && flock -n -x 9 && exec sleep 30", "sh", project::locknameof(to)});
    if (!other.waitForStarted(5000)) GTEST_SKIP() << "no shell to hold a lock";
    for (int i = 0; i < 100 && !gj::files::FileLock::isHeld(project::locknameof(to)); ++i) QThread::msleep(20);
    ASSERT_TRUE(gj::files::FileLock::isHeld(project::locknameof(to)));
    const QByteArray before = bytes(to);
    EXPECT_THROW(project::copyprojectfile(from, to), project::CopyError);
    EXPECT_EQ(bytes(to), before);
    EXPECT_TRUE(QFile::exists(QDir(dir).filePath("~$用户.vxqd.saving")));
    other.kill();
    other.waitForFinished(5000);
}

}  // namespace

namespace {

// Every row of every table of a project file, in a stable order.
QStringList contentOf(const QString& path) {
    db::Database d;
    d.open(path, db::OpenMode::ReadOnly);
    QStringList out;
    QStringList tables;
    for (db::Recordset t = d.query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"); !t.eof();
         t.moveNext())
        tables << t.field(0).toString();
    for (const QString& table : tables)
        for (db::Recordset r = d.query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table)); !r.eof();
             r.moveNext()) {
            QStringList row{table};
            for (int i = 0; i < r.fieldCount(); ++i) row << r.field(i).toString();
            out << row.join(QLatin1Char('|'));
        }
    return out;
}

}  // namespace

// A save while the window stays open copies what has been committed as it
// is: the same rows as the compacted copy a close writes, in a file that
// keeps a rollback journal, with the same checks against a foreign target.
TEST(SaveProjectFile, WritesWhatACompactedCopyHoldsWithoutCompacting) {
    const QString dir = gj::test::tempDir();
    const QString work = makeBigProject(QDir(dir).filePath("~$a.vxqd"), "一");
    db::Database open;
    open.open(work, db::OpenMode::ReadWrite);
    open.execute("DELETE FROM tjb WHERE id > 2000");  // pages a compaction would drop
    open.execute("UPDATE tjb SET mc = '二', gcl = 2.5 WHERE id = 1");
    const QString saved = QDir(dir).filePath("a.vxqd");
    const QString compacted = QDir(dir).filePath("b.vxqd");
    project::saveprojectfile(open, saved);
    project::copyprojectfile(open, compacted);
    EXPECT_EQ(contentOf(saved), contentOf(compacted));
    EXPECT_EQ(rowName(saved), QStringLiteral("二"));
    EXPECT_GT(QFileInfo(saved).size(), QFileInfo(compacted).size());
    EXPECT_TRUE(project::checkprojectfile(saved).ok());
    EXPECT_EQ(filesIn(dir), (QStringList{"a.vxqd", "b.vxqd", "~$a.vxqd"}));

    // Work in progress is not written: the file stays as it was.
    const QByteArray before = bytes(saved);
    {
        db::Transaction t(open);
        open.execute("UPDATE tjb SET mc = '三' WHERE id = 1");
        EXPECT_THROW(project::saveprojectfile(open, saved), project::CopyError);
    }
    EXPECT_EQ(bytes(saved), before);
    EXPECT_THROW(project::saveprojectfile(open, work), project::CopyError);
    EXPECT_EQ(filesIn(dir), (QStringList{"a.vxqd", "b.vxqd", "~$a.vxqd"}));
}

// A working copy another program put in write-ahead mode holds committed
// rows in its log: they are saved too, and the saved file keeps a
// rollback journal.
TEST(SaveProjectFile, AFileInWriteAheadModeIsSavedWithItsLog) {
    const QString dir = gj::test::tempDir();
    const QString work = makeProject(QDir(dir).filePath("~$w.vxqd"), "一");
    db::Database open;
    open.open(work, db::OpenMode::ReadWrite);
    ASSERT_EQ(open.scalar("PRAGMA journal_mode = WAL").toString(), QStringLiteral("wal"));
    open.execute("UPDATE tjb SET mc = '日志' WHERE id = 1");
    ASSERT_TRUE(QFileInfo::exists(work + "-wal"));
    const QString saved = QDir(dir).filePath("w.vxqd");
    project::saveprojectfile(open, saved);
    EXPECT_EQ(rowName(saved), QStringLiteral("日志"));
    db::Database check;
    check.open(saved, db::OpenMode::ReadOnly);
    EXPECT_NE(check.scalar("PRAGMA journal_mode").toString(), QStringLiteral("wal"));
}
