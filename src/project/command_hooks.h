#pragma once
// What the main window's commands ask of the project window: the unit tree,
// the window's library openers, saving and templates, the settings dialog and
// the window's tabs and bars. The project window fills these slots when it is
// built; an empty slot makes its command do nothing, as a command given while
// no window can take it does.
//
// Every hook here is the project window's (forms/fortb and
// forms/project_window_close fill them); none stands for an unbuilt part.
// Applying a template (更换工程计价模板) is the engine's own openmbfile
// (pricing_template.h), which the dispatcher calls on the current window.
#include <QString>
#include <functional>

namespace gj::project {

class ProjectSession;

struct CommandHooks {
    // Unit tree: a new node (kind 2 beside the selected one, 4 below it) named
    // `name`, made from `templatefile` when given.
    std::function<void(int kind, const QString& name, const QString& templatefile, const QString& nodeid,
                       int flag)>
        addprojectnode;
    std::function<void()> createunitdescription;  // Toolnewsm: the unit's own description page
    std::function<void()> copyunit;               // Toolcopy
    std::function<void()> pasteunit;              // Toolpase
    std::function<void()> deleteunit;             // Tooldel
    std::function<void()> showprojectname;        // Toolname: Frmxmname, modal

    // The window's quota and bill library openers (library pane included).
    // Without them the library engines open the library on the session.
    std::function<bool(ProjectSession& window, const QString& file, const QString& name)> opendek;
    std::function<void(ProjectSession& window, const QString& file)> openqdk;

    // Saving and templates.
    std::function<void(int mode)> save;  // Fortb.save

    // Project settings Frmycl, modal, on settings tab `tab` (-1 keeps the tab
    // it shows).
    std::function<void(int tab)> showprojectsettings;
    // The window's upper tab, its lower tabs and grids, and its three bars.
    std::function<int()> uppertab;
    std::function<void(int tab)> selectlowertab;
    std::function<void(int grid)> focusgrid;
    std::function<void(int style)> setbarstyle;
};

CommandHooks& commandhooks();
void resetcommandhooks();

}  // namespace gj::project
