#pragma once
// Folder app/: start-up, the main window's load, bars and command
// dispatcher, the quick wizard, opening projects, recent files, working
// copies, shutdown, and the online services (online_service.h: downloads,
// version check, price and enquiry files, guide-price pages). It sits on top: it calls every other folder's engine,
// and no engine outside app/ includes one of its headers (a test checks it).
//
// The program-wide state that start-up sets: the product configuration, the
// shutdown mark, the main window's facts, and (by name) the facts the engines
// below read from common::programstate(): the region profile, the row
// colours, level and cost names and the user's supplementary-materials
// library.
#include <QList>
#include <QString>
#include <memory>

#include "app/product_config.h"
#include "app/region_profile.h"
#include "platform/common/row_colours.h"

namespace gj::db {
class Database;
}
namespace gj::project {
class WindowSlots;
WindowSlots& windowslots();
}  // namespace gj::project

namespace gj::app {

struct AppState {
    ProductConfig config;
    // The storage of common::programstate(), named here for the start-up
    // code that fills it.
    common::RegionProfile& region;
    common::RowColours& rowcolours;
    common::LevelNames& levelnames;
    common::CostNames& costnames;
    std::unique_ptr<db::Database>& supplementdb;
    // "close" while the program shuts down, empty otherwise.
    QString tag;
    bool mainwindowcreated = false;
    // Where the status band's library combos send a change: 0 or 4 the
    // current project window, 1 the quota library window, 2 the bill rule
    // library window, 3 the price library window.
    int pickertarget = 0;

    AppState();
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    bool shuttingdown() const { return tag == QLatin1String("close"); }
};

// The program's one state.
AppState& appstate();
// The program's four project-window slots (held by the project subsystem).
using project::windowslots;
// Back to the start values: supplementdb closed, every slot released and
// the slots' notifications removed (tests, and a fresh start).
void resetappstate();

// A tool of a menu built at start.
struct MenuTool {
    int id = 0;    // index of the file in its folder listing
    QString name;  // "newgc" or "dehelp" followed by the id
    QString caption;
    QString path;  // the file it stands for
};

// What the main window's load decided, for the window to show.
struct MainWindowLoad {
    QString caption;                // programtitle as known at creation
    QList<ToolChange> toolchanges;  // tools the load hides or shows
    bool templatemenu = false;      // popgc "单位工程": 模板文件 holds *.vxqd files
    QList<MenuTool> templatetools;  // newgc<i>, skipping names with "计价"
    bool helpmenu = false;          // popdehelp "帮助文件": 帮助文件 holds files
    QList<MenuTool> helptools;      // dehelp<i>
};

// The main window's load: caption, the tools it hides and shows, the
// supplementary-materials library, the unit-template and help-file menus,
// the region profile, row colours and names. Runs once; marks the main
// window as created.
MainWindowLoad mainwindowload(AppState& state, const QString& programFolder);

// Closes supplementdb (the close request does so); safe when not open.
void closesupplementdb(AppState& state);

}  // namespace gj::app
