#pragma once
// The program's prompter: a modal QMessageBox over the active window.
#include "platform/ui/messages.h"

namespace gj::ui {

class MessageBoxPrompter : public Prompter {
public:
    Answer prompt(Style style, const QString& text, const QString& title) override;
    Answer promptwithdetail(Style style, const QString& text, const QString& title, const QString& detail) override;
};

// The program's input box: a modal QInputDialog over the active window.
class InputDialogAsker : public InputAsker {
public:
    QString input(const QString& prompt, const QString& title, const QString& defaulttext) override;
};

}  // namespace gj::ui
