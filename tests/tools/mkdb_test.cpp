// The data build's tool: a database from SQL scripts, in order, all or nothing.
#include "platform/db/database.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// Returns the full path for use as a tool argument. The directory must already exist, since
// opening a file for writing creates no folders. The local QFile closes when the function returns,
// so the whole script is on disk before the tool reads it.
QString writeScript(const QString& dir, const QString& name, const QString& sql) {
    const QString path = dir + '/' + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(sql.toUtf8());
    return path;
}

// Runs the built tool as a separate process and gives its exit code. A crash becomes -1, so it
// can't pass for the 0 of a successful build.
int runTool(const QStringList& args, QString* err = nullptr) {
    QProcess p;
    p.start(QStringLiteral(GUJIA_BINARY_DIR "/bin/gujia_mkdb"), args);
    p.waitForFinished(30000);
    if (err) *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TEST(DataBuildTool, RunsScriptsInOrderIntoOneDatabase) {
    const QString dir = gj::test::tempDir();
    const QString a = writeScript(dir, "01_tables.sql", "create table t(id integer, mc text collate nocase);");
    const QString b = writeScript(dir, "02_rows.sql", "insert into t values (1, '演示'); insert into t values (2, 'b');");
    // The test doesn't create the "out" folder itself, and the file name is not ASCII, so both the
    // folder and the encoding of the argument are put to the test.
    const QString out = dir + "/out/演示.dde";
    ASSERT_EQ(runTool({out, a, b}), 0);

    gj::db::Database db;
    db.open(out, gj::db::OpenMode::ReadOnly);
    EXPECT_EQ(db.scalar("select count(*) from t").toInt(), 2);
    EXPECT_EQ(db.scalar("select mc from t where id = 1").toString(), QStringLiteral("演示"));
}

TEST(DataBuildTool, AFailingScriptNamesItselfAndLeavesNoDatabase) {
    const QString dir = gj::test::tempDir();
    const QString a = writeScript(dir, "01.sql", "create table t(id integer);");
    // The first script succeeds and this one fails, so the checks below show that work already
    // done is dropped too.
    const QString b = writeScript(dir, "02_bad.sql", "insert into missing_table values (1);");
    const QString out = dir + "/out.dde";
    QString err;
    EXPECT_NE(runTool({out, a, b}, &err), 0);
    EXPECT_TRUE(err.contains("02_bad.sql")) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
    // The name of the half-built file beside the target: a failed run must remove it as well.
    EXPECT_FALSE(QFileInfo::exists(out + ".building"));
}

TEST(DataBuildTool, AFailedRebuildKeepsThePreviousDatabase) {
    const QString dir = gj::test::tempDir();
    const QString good = writeScript(dir, "good.sql", "create table t(id integer); insert into t values (7);");
    // The first statement is valid, so the build fails only after it has begun; writing straight
    // into keep.dde would put the stored 7 at risk.
    const QString bad = writeScript(dir, "bad.sql", "create table t(id integer); this is not sql;");
    const QString out = dir + "/keep.dde";
    ASSERT_EQ(runTool({out, good}), 0);
    EXPECT_NE(runTool({out, bad}), 0);
    gj::db::Database db;
    db.open(out, gj::db::OpenMode::ReadOnly);
    EXPECT_EQ(db.scalar("select id from t").toInt(), 7);
}

TEST(DataBuildTool, IncludedScriptsStandInTheirPlace) {
    const QString dir = gj::test::tempDir();
    QDir(dir).mkpath("base.d");
    QDir(dir).mkpath("variant.d");
    writeScript(dir + "/base.d", "10.sql", "create table t(id integer, mc text); insert into t values (1, 'a');");
    // The path is relative to the including script's folder, variant.d. The update needs the
    // included table and row, so 'a' becomes 'b' only if the include runs first.
    const QString variant = writeScript(dir + "/variant.d", "10.sql",
                                        "-- gujia:include ../base.d/10.sql\nupdate t set mc = 'b' where id = 1;");
    const QString out = dir + "/variant.dde";
    ASSERT_EQ(runTool({out, variant}), 0);
    gj::db::Database db;
    db.open(out, gj::db::OpenMode::ReadOnly);
    EXPECT_EQ(db.scalar("select mc from t where id = 1").toString(), QStringLiteral("b"));
}

TEST(DataBuildTool, AnIncludeLoopFailsTheBuild) {
    const QString dir = gj::test::tempDir();
    // The script includes itself, so only a limit on depth ends the reading.
    const QString loop = writeScript(dir, "loop.sql", "-- gujia:include loop.sql\n");
    QString err;
    EXPECT_NE(runTool({dir + "/loop.dde", loop}, &err), 0);
    EXPECT_TRUE(err.contains("nested too deeply")) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir + "/loop.dde"));
}

}  // namespace
