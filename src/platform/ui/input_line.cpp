#include "platform/ui/input_line.h"

#include <QInputDialog>
#include <QLineEdit>

namespace gj::ui {

std::optional<QString> inputline(QWidget* parent, const QString& title, const QString& prompt, bool masked) {
    bool ok = false;
    const QString t = QInputDialog::getText(parent, title, prompt, masked ? QLineEdit::Password : QLineEdit::Normal,
                                            QString(), &ok);
    if (!ok) return std::nullopt;
    return t;
}

}  // namespace gj::ui
