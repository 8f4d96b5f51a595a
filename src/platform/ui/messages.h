#pragma once
// Message boxes. Engines ask and tell only through these functions, never
// through a widget: the program installs a prompter that shows QMessageBox,
// tests install one that answers from a script and records the texts.
#include <QString>
#include <memory>

namespace gj::ui {

enum class Style {
    Information,        // information box (OK)
    Exclamation,        // warning box (OK)
    Question,           // Yes/No question
    QuestionExclamation,  // Yes/No with the warning icon
    QuestionInformation,  // Yes/No with the information icon
    YesNoCancel,        // Yes/No/Cancel question
};

enum class Answer { Ok, Yes, No, Cancel };

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual Answer prompt(Style style, const QString& text, const QString& title) = 0;
};

// Installs the prompter used by ask/tell; returns the previous one.
std::unique_ptr<Prompter> setPrompter(std::unique_ptr<Prompter> prompter);
Prompter* prompter();

// The program's default box title.
QString defaultTitle();
void setDefaultTitle(const QString& title);

// Shows an information (default) or exclamation box.
void tell(const QString& text, Style style = Style::Information, const QString& title = {});
// Asks a question (Question, QuestionExclamation, QuestionInformation or
// YesNoCancel) and gives the answer.
Answer ask(const QString& text, Style style = Style::Question, const QString& title = {});

}  // namespace gj::ui
