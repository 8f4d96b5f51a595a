#pragma once
// The main window's library tool windows: the quota library window Frmdek,
// the price library window Frmjgk and the material picker Frmjg, each made
// on first use and kept (hidden when closed) until the program shuts down.
// The main window's port methods reach them through here.
#include <QString>

class QWidget;

namespace gj::libraries {
class Frmdek;
}
namespace gj::prices {
class Frmjg;
class Frmjgk;
}

namespace gj::app {

class MainWindow;

namespace librarywindows {

// The windows, made on first use, owned by the main window; home is the
// program folder.
libraries::Frmdek* frmdek(MainWindow* main, const QString& home);
prices::Frmjgk* frmjgk(MainWindow* main, const QString& home);
prices::Frmjg* frmjg(MainWindow* main);
// The windows when they exist; null otherwise.
libraries::Frmdek* existingfrmdek();
prices::Frmjgk* existingfrmjgk();
prices::Frmjg* existingfrmjg();
// All go for good (shutdown).
void unload();

}  // namespace librarywindows
}  // namespace gj::app
