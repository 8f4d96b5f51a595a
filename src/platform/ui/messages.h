#pragma once
// Message boxes. Engines ask and tell only through these functions, never
// through a widget: the program installs a prompter that shows QMessageBox,
// tests install one that answers from a script and records the texts.
#include <QString>
#include <memory>

namespace gj::common {
class UserError;
}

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
    // A box with technical details the user may unfold (a failure's
    // engine text); by default the details are left out.
    virtual Answer promptwithdetail(Style style, const QString& text, const QString& title, const QString& detail) {
        (void)detail;
        return prompt(style, text, title);
    }
};

// Installs the prompter used by ask/tell; returns the previous one.
std::unique_ptr<Prompter> setPrompter(std::unique_ptr<Prompter> prompter);
Prompter* prompter();

// The program's default box title.
QString defaultTitle();
void setDefaultTitle(const QString& title);

// Shows an information (default) or exclamation box.
void tell(const QString& text, Style style = Style::Information, const QString& title = {});
// Tells of a failure: `lead` (what did not happen; it ends with its own
// separator) followed by the failure's message, which names the user's
// file; the failure's technical detail goes only into the box's details.
void tellfailure(const common::UserError& failure, const QString& lead = {}, Style style = Style::Exclamation);
// Asks a question (Question, QuestionExclamation, QuestionInformation or
// YesNoCancel) and gives the answer.
Answer ask(const QString& text, Style style = Style::Question, const QString& title = {});

// The input box: a prompt, a title and the text it starts with. Gives the
// text typed, or an empty text when the box is cancelled.
class InputAsker {
public:
    virtual ~InputAsker() = default;
    virtual QString input(const QString& prompt, const QString& title, const QString& defaulttext) = 0;
};

// Installs the input box used by inputbox; returns the previous one.
// Without one every input box counts as cancelled.
std::unique_ptr<InputAsker> setInputAsker(std::unique_ptr<InputAsker> asker);
QString inputbox(const QString& prompt, const QString& title, const QString& defaulttext = {});

}  // namespace gj::ui
