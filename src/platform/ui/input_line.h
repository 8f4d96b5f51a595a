#pragma once
// A one-line input box over a window: the text typed, nullopt when the user
// cancels. A masked box shows what is typed as dots (access words).
#include <QString>
#include <optional>

class QWidget;

namespace gj::ui {

std::optional<QString> inputline(QWidget* parent, const QString& title, const QString& prompt, bool masked);

}  // namespace gj::ui
