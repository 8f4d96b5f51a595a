// Test program entry: a headless QApplication, and around every test a fresh
// program folder and a scripted prompter.
#include "support/test_support.h"

#include "app/forms/desktop_look.h"
#include "platform/files/program_folder.h"
#include "platform/ui/desktop_open.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace gj::test {
namespace {

// What the running test owns. The prompter pointer only borrows the object handed to
// ui::setPrompter, so it is null between tests.
struct PerTest {
    std::unique_ptr<QTemporaryDir> home;
    std::vector<std::unique_ptr<QTemporaryDir>> temps;
    ScriptedPrompter* prompter = nullptr;
};
PerTest g_current;

// GoogleTest calls listeners in reverse order for end events, so this one, appended last, can
// still add a failure before the default printer reports the test's result.
class FreshFolderListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        g_current.home = std::make_unique<QTemporaryDir>();
        g_current.temps.clear();
        // The variable reaches helper programs a test starts, since they inherit the environment;
        // setHome covers this process.
        qputenv("GUJIA_HOME", g_current.home->path().toUtf8());
        files::ProgramFolder::setHome(g_current.home->path());
        auto p = std::make_unique<ScriptedPrompter>();
        g_current.prompter = p.get();
        ui::setPrompter(std::move(p));
        // No desktop here: nothing a test writes is shown by another
        // program, unless the test installs an opener of its own.
        ui::setdocumentopener([](const QString&) { return false; });
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        // An answer left in the queue means that a question the test expected never came up: two
        // queued and one asked leaves 1, and the test fails.
        if (g_current.prompter && g_current.prompter->pendingAnswers() > 0)
            ADD_FAILURE() << g_current.prompter->pendingAnswers()
                          << " scripted answer(s) were never asked for";
        ui::setPrompter(nullptr);
        ui::setdocumentopener([](const QString&) { return false; });
        g_current.prompter = nullptr;
        g_current.temps.clear();
        g_current.home.reset();
    }
};

}  // namespace

QString programFolder() { return g_current.home ? g_current.home->path() : QString(); }
QString fixture(const QString& relative) { return QStringLiteral(GUJIA_FIXTURES_DIR "/") + relative; }
QString sharedFixture(const QString& relative) {
    return QDir::cleanPath(QStringLiteral(GUJIA_SHARED_FIXTURES_DIR "/") + relative);
}
QString dataBuild() { return QStringLiteral(GUJIA_DATA_BUILD_DIR); }
// Each call makes another folder. It is held by pointer, so earlier ones stay put when the list
// grows; clearing the list deletes them from disk.
QString tempDir() {
    g_current.temps.push_back(std::make_unique<QTemporaryDir>());
    return g_current.temps.back()->path();
}

// Records the box first, so even an unscripted one shows up in shown(). Information and
// exclamation boxes leave the queue alone: with one Yes queued, an information box gets Ok and the
// YesNo box after it still gets Yes. An unscripted question fails the test but returns Cancel or
// No, so the code under test can run on.
ui::Answer ScriptedPrompter::prompt(ui::Style style, const QString& text, const QString& title) {
    m_shown.append({style, text, title});
    if (style == ui::Style::Information || style == ui::Style::Exclamation) return ui::Answer::Ok;
    if (m_answers.isEmpty()) {
        ADD_FAILURE() << "unscripted question box: " << text.toStdString();
        return style == ui::Style::YesNoCancel ? ui::Answer::Cancel : ui::Answer::No;
    }
    return m_answers.takeFirst();
}

ui::Answer ScriptedPrompter::promptwithdetail(ui::Style style, const QString& text, const QString& title,
                                              const QString& detail) {
    const ui::Answer a = prompt(style, text, title);
    // prompt has just appended this box, whichever way it returned, so last() is the right one.
    m_shown.last().detail = detail;
    return a;
}

QStringList ScriptedPrompter::texts() const {
    QStringList out;
    for (const auto& b : m_shown) out << b.text;
    return out;
}

QString ScriptedPrompter::firsttext() const { return m_shown.isEmpty() ? QString() : m_shown.first().text; }
QString ScriptedPrompter::lasttext() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }

// Valid only while a test runs; outside one the pointer is null.
ScriptedPrompter& prompts() { return *g_current.prompter; }

}  // namespace gj::test

int main(int argc, char** argv) {
    // Qt reads the platform when QApplication is constructed, so this must come first. A value
    // already set is kept, which lets a run use a real display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The program's own look, so that windows are tried as a person sees them.
    gj::app::installdesktoplook(app);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new gj::test::FreshFolderListener);
    return RUN_ALL_TESTS();
}
