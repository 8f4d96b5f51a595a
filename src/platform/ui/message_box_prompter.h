#pragma once
// The program's prompter: a modal QMessageBox over the active window.
#include "platform/ui/messages.h"

namespace gj::ui {

class MessageBoxPrompter : public Prompter {
public:
    Answer prompt(Style style, const QString& text, const QString& title) override;
};

}  // namespace gj::ui
