/*
 * Routes each message, question and input request to a replaceable handler held in a
 * function-local static. Callers go through tell, tellfailure, ask and inputbox, which correct the
 * style or fill in the default title and then pass the call on. The prompter slot is never left
 * empty, since a silent one stands in, while the input slot may be null and is tested before use.
 */
#include "platform/ui/messages.h"

#include "platform/common/user_error.h"

namespace gj::ui {
namespace {

// Without an installed prompter there is nobody to ask: a question is
// answered in the cautious way (No / Cancel) and nothing is shown.
class SilentPrompter : public Prompter {
public:
    Answer prompt(Style style, const QString&, const QString&) override {
        switch (style) {
        case Style::Information:
        case Style::Exclamation: return Answer::Ok;
        case Style::YesNoCancel: return Answer::Cancel;
        default: return Answer::No;
        }
    }
};

std::unique_ptr<Prompter>& current() {
    static std::unique_ptr<Prompter> p = std::make_unique<SilentPrompter>();
    return p;
}

std::unique_ptr<InputAsker>& currentinput() {
    static std::unique_ptr<InputAsker> a;
    return a;
}

QString& titleText() {
    static QString t = QStringLiteral("工程造价");
    return t;
}

}  // namespace

// Passing null puts the silent prompter back, so callers need no null test. The old prompter
// leaves with the caller, and a pointer taken earlier from prompter() lives only as long as that
// result is kept.
std::unique_ptr<Prompter> setPrompter(std::unique_ptr<Prompter> prompter) {
    auto old = std::move(current());
    current() = prompter ? std::move(prompter) : std::make_unique<SilentPrompter>();
    return old;
}

Prompter* prompter() { return current().get(); }

QString defaultTitle() { return titleText(); }
void setDefaultTitle(const QString& title) { titleText() = title; }

void tell(const QString& text, Style style, const QString& title) {
    if (style != Style::Exclamation) style = Style::Information;
    current()->prompt(style, text, title.isEmpty() ? titleText() : title);
}

void tellfailure(const common::UserError& failure, const QString& lead, Style style) {
    if (style != Style::Exclamation) style = Style::Information;
    current()->promptwithdetail(style, lead + failure.message(), titleText(), failure.detail());
}

std::unique_ptr<InputAsker> setInputAsker(std::unique_ptr<InputAsker> asker) {
    auto old = std::move(currentinput());
    currentinput() = std::move(asker);
    return old;
}

QString inputbox(const QString& prompt, const QString& title, const QString& defaulttext) {
    if (!currentinput()) return {};
    return currentinput()->input(prompt, title.isEmpty() ? titleText() : title, defaulttext);
}

// A style with only an OK button could not carry a decision, so it becomes a Yes/No question.
Answer ask(const QString& text, Style style, const QString& title) {
    if (style == Style::Information || style == Style::Exclamation) style = Style::Question;
    return current()->prompt(style, text, title.isEmpty() ? titleText() : title);
}

}  // namespace gj::ui
