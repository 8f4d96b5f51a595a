// Template scripts: each line may read the project and update its columns,
// nothing else; a line that fails is passed over and listed; an open window
// shows again what the script touched.
#include <QFile>
#include <memory>

#include "exchange/template_script.h"
#include "platform/db/database.h"
#include "project/project_schema.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "support/bounded_child.h"
#include "support/project_db.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

class TemplateScript : public ::testing::Test {
protected:
    QString dbpath;
    void SetUp() override {
        dbpath = tempDir() + QStringLiteral("/p.vxqd");
        db::Database d;
        d.open(dbpath, db::OpenMode::Create);
        project::createprojectdatabase(d);
        d.execute(QStringLiteral("INSERT INTO zjb (glid, fy, dh, fl1, note) VALUES (3, '1', 'glf', '15', '')"));
        d.execute(QStringLiteral("INSERT INTO fylist (glid, id, mc, note) VALUES (3, 1, '建筑', ''), (4, 1, '安装', '')"));
    }
    QString script(const QString& lines) {
        const QString path = tempDir() + QStringLiteral("/t费率.bti");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((QStringLiteral("标题\n") + lines).toUtf8());
        return path;
    }
    QStringList rows(const QString& sql) {
        db::Database d;
        d.open(dbpath, db::OpenMode::ReadOnly);
        return rowsof(d, sql);
    }
};

// Only UPDATE and reads: every other kind of statement is refused, listed
// with its line, and the lines after it still run.
TEST_F(TemplateScript, OnlyUpdatesRunAndRefusalsAreListed) {
    const exchange::BtiContext c{QStringLiteral("变电"), {}, QStringLiteral("0")};
    const exchange::BtiResult r = exchange::runbti(dbpath,
                                                   script(QStringLiteral(
                                                       "DELETE FROM zjb -- set\n"
                                                       "INSERT INTO zjb (dh) VALUES ('x') -- set\n"
                                                       "CREATE TABLE settings (a) -- set\n"
                                                       "UPDATE zjb set nosuchfield = 1\n"
                                                       "UPDATE zjb set fl1 = (SELECT count(*) FROM fylist) "
                                                       "WHERE dh = 'glf'\n")),
                                                   c);
    EXPECT_EQ(r.run, 1);
    EXPECT_EQ(r.failed, 4);
    ASSERT_EQ(r.failures.size(), 4);
    EXPECT_TRUE(r.failures[0].startsWith(QStringLiteral("第2行: DELETE FROM zjb"))) << r.failures[0].toStdString();
    EXPECT_TRUE(r.failures[3].startsWith(QStringLiteral("第5行: UPDATE zjb set nosuchfield"))) << r.failures[3].toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT dh, fl1 FROM zjb")), QStringList{QStringLiteral("glf|2")});
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'settings'")),
              QStringList{QStringLiteral("0")});
}

// Mode 1 on a window: a script touching zjb marks every fee file of the
// current unit changed (not another unit's), and the failed lines are told.
TEST_F(TemplateScript, OnAWindowFeeFilesOfTheUnitAreMarkedAndFailuresTold) {
    project::ProjectSession s(0);
    s.projectdb = std::make_unique<db::Database>();
    s.projectdb->open(dbpath, db::OpenMode::ReadWrite);
    s.curunit = 3;
    const exchange::BtiResult r = exchange::applybti(
        s, 1, script(QStringLiteral("UPDATE zjb set fl1 = '16' WHERE dh = 'glf'\nDELETE FROM zjb -- set\n")));
    EXPECT_EQ(r.touched, QStringList{QStringLiteral("zjb")});
    EXPECT_TRUE(s.feetablesdirty);
    EXPECT_EQ(rowsof(*s.projectdb, QStringLiteral("SELECT glid, note FROM fylist ORDER BY glid")),
              QStringList({QStringLiteral("3|修改"), QStringLiteral("4|")}));
    EXPECT_EQ(rowsof(*s.projectdb, QStringLiteral("SELECT fl1 FROM zjb")), QStringList{QStringLiteral("16")});
    ASSERT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().firsttext().contains(QStringLiteral("第3行: DELETE FROM zjb")));
}

// A script larger than the memory left can read is told, never the end of
// the program, and changes nothing: 40 MB of lines, read by a child whose
// memory may grow 48 MB.
TEST_F(TemplateScript, AScriptLargerThanTheMemoryLeftIsToldAndChangesNothing) {
    const QString path = tempDir() + QStringLiteral("/大费率.bti");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("标题\n");
        const QByteArray block = QByteArray("UPDATE zjb set fl1 = '99' WHERE dh = 'glf'\n").repeated(1 << 14);
        while (f.size() < 40 << 20) f.write(block);
    }
    const QStringList before = rows(QStringLiteral("SELECT dh, fl1 FROM zjb"));
    const BoundedRun run = runbounded(48, [&] {
        project::ProjectSession s(0);
        s.projectdb = std::make_unique<db::Database>();
        s.projectdb->open(dbpath, db::OpenMode::ReadWrite);
        prompts().clear();
        const exchange::BtiResult r = exchange::applybti(s, 1, path);
        return prompts().texts().join(QLatin1Char('|')) + QStringLiteral("/%1").arg(r.run);
    });
    ASSERT_TRUE(run.finished) << run.how.toStdString();
    EXPECT_EQ(run.said, QStringLiteral("内存不足，未能读入文件[大费率.bti]，工程未作任何改动。/0"));
    EXPECT_EQ(rows(QStringLiteral("SELECT dh, fl1 FROM zjb")), before);
}

}  // namespace
}  // namespace gj::test
