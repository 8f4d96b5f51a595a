#pragma once
// Procedures of the project window that later parts of the program supply:
// the unit loader (loadxm), applying a template's or another project's unit
// to a unit (openmbfile) and showing the selected information page
// (loadgcxx). Until a part installs its procedure the call does nothing, so
// a unit added from a template stays empty and selecting a unit only makes
// it current.
//
// Hooks that remain, and what fills each:
//   loadxm      project::loadunit (installunitloader, at the main window's
//               start, with the program folder), or the sheet window's
//               loader where none is installed
//   openmbfile  project::openmbfile (installtemplateapplier, at start)
//   loadgcxx    the information page view (forms/info_page_view)
//   closecd     the main window
// loadxm and openmbfile are this subsystem's own procedures, installed at
// start; the tests of the unit tree, opening and the sheets record the
// units loaded through them.
#include <QString>
#include <functional>
#include <optional>

namespace gj::project {

class ProjectSession;

struct WindowHooks {
    // Loads the unit session.curunit into the window.
    std::function<void(ProjectSession&)> loadxm;
    // Applies the unit sourcenode of file (the template's first unit when
    // empty) to the current unit; mode 1 from the unit tree.
    std::function<void(ProjectSession&, const QString& file, int mode, std::optional<qint64> sourcenode)>
        openmbfile;
    // Shows the page selected in the information tree.
    std::function<void(ProjectSession&)> loadgcxx;
    // The main window's closecd(kind, on): the first window (slot 0)
    // switches the project tools on when it loads.
    std::function<void(int kind, bool on)> closecd;
};

WindowHooks& windowhooks();

// Each calls the installed procedure when there is one.
void loadxm(ProjectSession& session);
void openmbfile(ProjectSession& session, const QString& file, int mode, std::optional<qint64> sourcenode);
void loadgcxx(ProjectSession& session);

}  // namespace gj::project
