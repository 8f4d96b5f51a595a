// The command line: which file, where it goes, and that the path reaches
// its opener unchanged.
#include "app/command_line.h"

#include <QFileInfo>
#include <QProcess>

#include "app/startup_hooks.h"
#include "startup_test_util.h"
#include "support/held_project.h"

namespace {

using gj::app::classifycommandline;
using gj::app::CommandTarget;

TEST(CommandLineTest, TakesTheFirstFileArgument) {
    EXPECT_EQ(gj::app::commandlinefile({"gujia"}), QString());
    // The values after --home and --quit-after belong to their options. Were they taken as plain
    // arguments, /h would come out as the file to open.
    EXPECT_EQ(gj::app::commandlinefile({"gujia", "--home", "/h", "--quit-after", "200"}), QString());
    EXPECT_EQ(gj::app::commandlinefile({"gujia", "--home", "/h", "/p/My File.vxqd", "other"}),
              QStringLiteral("/p/My File.vxqd"));
    EXPECT_EQ(gj::app::commandlinefile({"gujia", "--home=/h", "a.tkq"}), QStringLiteral("a.tkq"));
    // Quotes inside a path are part of it; a path wrapped whole in one pair
    // loses that pair.
    EXPECT_EQ(gj::app::commandlinefile({"gujia", "/p/\"甲\"方/x.vxqd"}), QStringLiteral("/p/\"甲\"方/x.vxqd"));
    EXPECT_EQ(gj::app::commandlinefile({"gujia", "\"/p/\"甲\"方/x.vxqd\""}), QStringLiteral("/p/\"甲\"方/x.vxqd"));
}

// The program started from a shell: --help and --version print and end it
// at once with 0, an unknown option is told and ends it with 1, as a Linux
// program built on Qt has it; none of them makes a window or a folder.
TEST(CommandLineTest, HelpVersionAndUnknownOptionsAnswerAndEndTheProgram) {
    const QString program = QStringLiteral(GUJIA_BINARY_DIR "/bin/gujia");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    // The folder is named but not created here, and the cases share it. The check at the end of
    // each round therefore catches a program that sets up its folder before it answers the option.
    const QString home = gj::test::tempDir() + QStringLiteral("/家");
    // The entries of out and err are fragments that must occur in the stream, not the whole
    // output, so the wording around them can change freely.
    struct Case {
        QString option;
        int code;
        QStringList out, err;
    };
    const QList<Case> cases = {
        {QStringLiteral("--help"), 0, {QStringLiteral("--home <DIR>"), QStringLiteral("--quit-after <MS>"), QStringLiteral("--version")}, {}},
        {QStringLiteral("--version"), 0, {QStringLiteral("gujia 0.1.0")}, {}},
        {QStringLiteral("--verbose"), 1, {}, {QStringLiteral("verbose")}},
    };
    for (const Case& c : cases) {
        QProcess p;
        p.start(program, {QStringLiteral("--home"), home, c.option});
        // The wait is bounded and asserted, since a program that went on to open its window would
        // not end by itself, and the output and exit code mean something only after the end.
        ASSERT_TRUE(p.waitForFinished(15000)) << c.option.toStdString() << ": the program did not end";
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        // Checked apart from the exit code, because QProcess gives a valid code only for a normal
        // exit; a crash must not pass as one of the expected codes.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.option.toStdString();
        EXPECT_EQ(p.exitCode(), c.code) << c.option.toStdString() << "\n" << err.toStdString();
        for (const QString& text : c.out) EXPECT_TRUE(out.contains(text)) << c.option.toStdString() << ": " << out.toStdString();
        for (const QString& text : c.err) EXPECT_TRUE(err.contains(text)) << c.option.toStdString() << ": " << err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(home)) << c.option.toStdString() << " made the program folder";
    }
}

TEST(CommandLineTest, GoesByTheFilesOwnExtension) {
    struct Case {
        QString path;
        CommandTarget target;
        // Tells the takeoff databases apart, which share one target: qfmd is 1, qfnb is 2 and qfrt
        // is 3. The other targets leave it at 0.
        int kind;
    };
    // The extension is that of the last path part, in any case. In /home/u/a.vxqd/noextension the
    // dot belongs to the folder, so the file counts as having none and falls to the text import,
    // just as .tkq does.
    const QList<Case> cases = {
        {"/home/u/工程/Project.VXQD", CommandTarget::OpenProject, 0},
        {"/home/u/a.vxqd", CommandTarget::OpenProject, 0},
        {"/data/Power.BWEPC", CommandTarget::ImportBwepc, 0},
        {"/data/old.Prj", CommandTarget::ImportPrj, 0},
        // A folder named like another kind plays no part.
        {"/home/u/prj/take.qfnb", CommandTarget::ImportTakeoffDb, 2},
        {"/home/u/vxqd/take.QFMD", CommandTarget::ImportTakeoffDb, 1},
        {"/home/u/bwepc.d/take.qfrt", CommandTarget::ImportTakeoffDb, 3},
        {"/home/u/prj/list.tkq", CommandTarget::ImportTakeoffText, 0},
        {"/home/u/a.vxqd/noextension", CommandTarget::ImportTakeoffText, 0},
        {"C:\\工程\\prj\\x.qfmd", CommandTarget::ImportTakeoffDb, 1},
    };
    for (const Case& c : cases) {
        const auto f = classifycommandline(c.path);
        EXPECT_EQ(f.target, c.target) << c.path.toStdString();
        EXPECT_EQ(f.kind, c.kind) << c.path.toStdString();
        // The extension is matched without regard to case, but that folding must not reach the
        // stored path: Project.VXQD has to keep its capitals, or a case-sensitive file system
        // would not find it.
        EXPECT_EQ(f.path, c.path) << "the path is passed unchanged";
    }
    EXPECT_EQ(classifycommandline({}).target, CommandTarget::None);
}

// Hooks and window slots are shared by the whole process, so the fixture puts them back; otherwise
// one test's hooks or held slots would show up in the next.
class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override { gj::app::resetstartuphooks(); }
    void TearDown() override {
        // The hooks go before the slots are released. Their lambdas refer to locals of the test
        // body, which has already returned by now, so a call into them would touch dead objects.
        gj::app::resetstartuphooks();
        gj::app::openprojecthooks() = {};
        for (int slot = 0; slot < gj::project::WindowSlots::kSlotCount; ++slot)
            gj::project::windowslots().releaseslot(slot);
    }
};

TEST_F(HandOverTest, ProjectFileGoesToTheOpenerWithTheWizardHidden) {
    QStringList calls;
    auto& hooks = gj::app::startuphooks();
    hooks.hidewizard = [&] { calls << "hide"; };
    gj::app::openprojecthooks().activatewindow = [&](int slot) { calls << QStringLiteral("open %1").arg(slot); };
    const QString file = gj::test::tempDir() + "/U/Mixed Case.VXQD";
    // The project already has a slot, so the opener brings its window forward instead of loading
    // the file, and the hook receives the number of that slot.
    const int slot = gj::test::holdproject(file);
    gj::app::handovercommandline(classifycommandline(file));
    // Comparing the whole list checks the order too: the wizard is hidden first, then the window
    // is activated, and neither happens twice.
    EXPECT_EQ(calls, (QStringList{"hide", QStringLiteral("open %1").arg(slot)}));
    EXPECT_TRUE(gj::test::prompts().texts().isEmpty());
}

TEST_F(HandOverTest, AMissingProjectFileIsTold) {
    // No such file exists, and classifying the path does not look at the disk. The absence is
    // noticed during the hand-over and told with a single message.
    gj::app::handovercommandline(classifycommandline("/p/a.vxqd"));
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{gj::app::kProjectMissing});
}

TEST_F(HandOverTest, ImportsNotYetBuiltOrUnreadableNameTheFileAndChangeNothing) {
    const QString folder = gj::test::tempDir();
    // A power cost file that is no database is refused the same way by its
    // importer (whose own work the exchange tests prove).
    const QStringList files = {"Power.BWEPC", "Old.prj", "take.qfnb", "list.tkq"};
    for (const QString& name : files) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("content");
    }
    // The names in the program folder before the hand-overs; the same listing at the end shows
    // that a refused import left no new file or working copy there.
    const QStringList homeBefore =
        QDir(gj::test::programFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString& name : files) {
        // Without this the messages of earlier files would add up, and the count of one below
        // would fail from the second file on.
        gj::test::prompts().clear();
        const QString path = folder + "/" + name;
        gj::app::handovercommandline(classifycommandline(path));
        ASSERT_EQ(gj::test::prompts().shown().size(), 1) << name.toStdString();
        EXPECT_EQ(gj::test::prompts().shown().first().style, gj::ui::Style::Exclamation);
        EXPECT_TRUE(gj::test::prompts().firsttext().contains(path)) << name.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("content"));
    }
    EXPECT_EQ(QDir(gj::test::programFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), homeBefore);
}

}  // namespace
