#include "platform/ui/input_line.h"

#include <QInputDialog>
#include <QLineEdit>

#include "platform/ui/messages.h"

namespace gj::ui {

std::optional<QString> inputline(QWidget* parent, const QString& title, const QString& prompt, bool masked) {
    bool ok = false;
    // An untitled box is named after the program, as the message boxes are.
    const QString t = QInputDialog::getText(parent, title.isEmpty() ? defaultTitle() : title, prompt, masked ? QLineEdit::Password : QLineEdit::Normal,
                                            QString(), &ok);
    if (!ok) return std::nullopt;
    return t;
}

}  // namespace gj::ui
