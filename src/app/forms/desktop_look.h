#pragma once
// What the program looks like on the desktop, set once at start: Qt's own
// texts (file dialogs, standard buttons, the context menus of text boxes) in
// the program's language, the tool pictures of the freedesktop Breeze theme
// (platform/ui/desktop_pictures.h),
// the program's icon on every window, and dialogs that fit their content
// and open centred on their owner.
#include <QIcon>
#include <QString>

class QApplication;

namespace gj::app {

// The program's language: Simplified Chinese.
QString programlanguage();

// Loads Qt's translations of the program's language (qtbase, and qt where
// installed); false when none was found, and Qt then speaks English.
bool installqttranslations(QApplication& app);

// The program's own icon (main window, project windows, dialogs).
QIcon programicon();

// All of the above, the tool pictures (platform/ui/desktop_pictures.h) and
// the fitting of dialogs (platform/ui/window_fit.h).
void installdesktoplook(QApplication& app);

}  // namespace gj::app
