#pragma once
// Shared test base: every test runs in a fresh temporary program folder with
// a scripted message-box prompter; an unscripted box fails the test.
#include "platform/ui/messages.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace gj::test {

// The current test's program folder (fresh and empty for every test).
QString programFolder();
// A file under tests/fixtures.
QString fixture(const QString& relative);
// A file under the shared fixtures folder beside the project.
QString sharedFixture(const QString& relative);
// The built data folder (what the program ships).
QString dataBuild();
// A new empty temporary folder that lives until the current test ends.
QString tempDir();

struct ShownBox {
    ui::Style style;
    QString text;
    QString title;
    QString detail{};  // the folded technical detail of a failure
};

// Answers message boxes from a queue of answers and records every box shown.
class ScriptedPrompter : public ui::Prompter {
public:
    ui::Answer prompt(ui::Style style, const QString& text, const QString& title) override;
    ui::Answer promptwithdetail(ui::Style style, const QString& text, const QString& title,
                                const QString& detail) override;
    // Queues the answer for the next question box (Yes/No...). Plain
    // information and exclamation boxes need no answer.
    void answer(ui::Answer a) { m_answers.append(a); }
    const QList<ShownBox>& shown() const { return m_shown; }
    QStringList texts() const;
    // The first and the last text shown, empty when none was: a test that
    // expects a message fails on its own expectation, and the tests after
    // it still run.
    QString firsttext() const;
    QString lasttext() const;
    int pendingAnswers() const { return int(m_answers.size()); }
    void dropanswers() { m_answers.clear(); }
    void clear() { m_shown.clear(); m_answers.clear(); }

private:
    QList<ui::Answer> m_answers;
    QList<ShownBox> m_shown;
};

// The current test's prompter.
ScriptedPrompter& prompts();

}  // namespace gj::test

// Money and quantities: equal to the cent / to the given tolerance.
#define EXPECT_MONEY_EQ(actual, expected) EXPECT_NEAR((actual), (expected), 0.005)
