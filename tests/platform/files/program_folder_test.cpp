/*
 * Checks how the program's folder is chosen, how it is filled from shipped data, and which outside
 * names may lead into it. The install tests build a shipped tree and a home in temporary folders,
 * run the install, then compare the files on disk and the returned list of copies. The home is
 * state shared by the whole process: install and inside take no home argument and use the current
 * one, so a test that switches it has to put it back.
 */
#include "platform/files/program_folder.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using gj::files::ProgramFolder;

namespace {

// Parent folders are made first, and existing content is replaced. A failed ASSERT leaves this
// helper only, not the test that called it.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The marker text keeps an absent file apart from an empty one when contents are compared.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(ProgramFolder, HomeOptionWinsOverEnvironment) {
    const QString a = gj::test::tempDir(), b = gj::test::tempDir();
    // Set before the first two calls, so that they show the option, in either spelling, beating a
    // variable that is present.
    qputenv("GUJIA_HOME", b.toUtf8());
    EXPECT_EQ(ProgramFolder::resolveHome({"gujia", "--home", a}), QDir::cleanPath(a));
    EXPECT_EQ(ProgramFolder::resolveHome({"gujia", "--home=" + a}), QDir::cleanPath(a));
    EXPECT_EQ(ProgramFolder::resolveHome({"gujia"}), QDir::cleanPath(b));
    qunsetenv("GUJIA_HOME");
    const QString perUser = ProgramFolder::resolveHome({"gujia"});
    EXPECT_FALSE(perUser.isEmpty());
    EXPECT_NE(perUser, QDir::cleanPath(b));
}

TEST(ProgramFolder, InstallCopiesMissingFilesAndKeepsTheUsers) {
    const QString shipped = gj::test::tempDir();
    writeFile(shipped + "/.gujia-data", "");
    writeFile(shipped + "/模板文件/演示.vxqd", "shipped template");
    writeFile(shipped + "/设置.ini", "shipped colours");
    writeFile(shipped + "/定额文件/深/层.dde", "deep");

    const QString home = gj::test::programFolder();
    writeFile(home + "/设置.ini", "the user's colours");

    const QStringList copied = ProgramFolder::install(shipped);
    EXPECT_EQ(readFile(home + "/设置.ini"), QByteArray("the user's colours"));
    EXPECT_EQ(readFile(home + "/模板文件/演示.vxqd"), QByteArray("shipped template"));
    EXPECT_EQ(readFile(home + "/定额文件/深/层.dde"), QByteArray("deep"));
    EXPECT_FALSE(QFileInfo::exists(home + "/.gujia-data"));
    EXPECT_TRUE(QFileInfo(home + "/我的工程文件").isDir());
    EXPECT_TRUE(QFileInfo(home + "/备份文件").isDir());
    // Two of the four shipped files: the settings file was already there and the marker is left
    // out. The folders made along the way don't count.
    EXPECT_EQ(copied.size(), 2);

    // A second start copies nothing and changes nothing the user edited.
    writeFile(home + "/模板文件/演示.vxqd", "edited by the user");
    EXPECT_TRUE(ProgramFolder::install(shipped).isEmpty());
    EXPECT_EQ(readFile(home + "/模板文件/演示.vxqd"), QByteArray("edited by the user"));
}

// The first *.sys file of a folder chooses its region: a folder made for
// another region keeps it (no shipped file before its own comes in), while
// the files after it still do; a new folder takes every shipped one.
TEST(ProgramFolder, InstallLeavesTheRegionOfAFolderThatHasOne) {
    const QString shipped = gj::test::tempDir();
    writeFile(shipped + "/.gujia-data", "");
    // In name order gdsd.sys comes before the home's sysd.sys and would become the first, so it
    // stays out; the third name sorts after it and comes in. The a.sys in the subfolder doesn't
    // compete, since only the top folder's first file counts.
    for (const char* name : {"/gdsd.sys", "/sysd.sys", "/演示建筑装饰定额.sys", "/定额文件/a.sys"})
        writeFile(shipped + name, "shipped");

    const QString home = gj::test::programFolder();
    writeFile(home + "/sysd.sys", "the waterway region");
    const QStringList copied = ProgramFolder::install(shipped);
    EXPECT_FALSE(QFileInfo::exists(home + "/gdsd.sys"));
    EXPECT_EQ(readFile(home + "/sysd.sys"), QByteArray("the waterway region"));
    EXPECT_EQ(readFile(home + "/演示建筑装饰定额.sys"), QByteArray("shipped"));
    EXPECT_EQ(readFile(home + "/定额文件/a.sys"), QByteArray("shipped"));
    EXPECT_FALSE(copied.contains("gdsd.sys"));
    // value(0) gives an empty string for an empty list, so a lost file fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(QDir(home).entryList({"*.sys"}, QDir::Files, QDir::Name | QDir::IgnoreCase).value(0), "sysd.sys");

    const QString fresh = gj::test::tempDir();
    ProgramFolder::setHome(fresh);
    ProgramFolder::install(shipped);
    EXPECT_EQ(QDir(fresh).entryList({"*.sys"}, QDir::Files, QDir::Name | QDir::IgnoreCase),
              (QStringList{"gdsd.sys", "sysd.sys", "演示建筑装饰定额.sys"}));
    // Later code in this process would otherwise go on using the fresh folder as its home.
    ProgramFolder::setHome(home);
}

TEST(ProgramFolder, InstallWithoutShippedDataStillMakesTheFolders) {
    EXPECT_TRUE(ProgramFolder::install(QString()).isEmpty());
    for (const char* folder : {"/备份文件", "/报表文件", "/导出格式"})
        EXPECT_TRUE(QFileInfo(gj::test::programFolder() + folder).isDir()) << folder;
}

TEST(ProgramFolder, FindsTheBuiltDataBesideTheExecutable) {
    EXPECT_EQ(ProgramFolder::findShippedData(), QDir::cleanPath(gj::test::dataBuild()));
}

TEST(ProgramFolder, OutsideNamesStayInsideTheFolder) {
    const QString home = gj::test::programFolder();
    // A backslash counts as a separator on every platform, so "..\\outside" is refused like
    // "../outside". "a/../../outside" enters one folder and climbs two, ending above the home.
    // "a/./b" would stay inside yet is refused as well, and "c:x" shows that a drive letter is
    // enough without a separator.
    const struct {
        const char* relative;
        const char* expected;  // nullptr: refused
    } cases[] = {
        {"定额文件/a.dde", "/定额文件/a.dde"},
        {"定额文件\\a.dde", "/定额文件/a.dde"},
        {"a.sys", "/a.sys"},
        {"", nullptr},
        {"/etc/passwd", nullptr},
        {"../outside", nullptr},
        {"a/../../outside", nullptr},
        {"a/./b", nullptr},
        {"..\\outside", nullptr},
        {"C:\\windows\\x", nullptr},
        {"c:x", nullptr},
    };
    for (const auto& c : cases) {
        const auto got = ProgramFolder::inside(QString::fromUtf8(c.relative));
        if (c.expected) {
            // ASSERT rather than EXPECT, because the next line dereferences the optional.
            ASSERT_TRUE(got.has_value()) << c.relative;
            EXPECT_EQ(*got, home + QString::fromUtf8(c.expected));
        } else {
            EXPECT_FALSE(got.has_value()) << c.relative;
        }
    }
}

TEST(ProgramFolder, FileNamesFromOutsideHoldNoSeparator) {
    const QString dir = gj::test::tempDir();
    EXPECT_EQ(ProgramFolder::fileIn(dir, "演示.dde").value_or(QString()), dir + "/演示.dde");
    // Stricter than inside(), which accepts a subfolder: here "a/b" is refused, since the name
    // must be a single file directly in the given folder.
    for (const char* bad : {"", "a/b", "a\\b", "..", "."})
        EXPECT_FALSE(ProgramFolder::fileIn(dir, QString::fromUtf8(bad)).has_value()) << bad;
}

}  // namespace
