/*
 * Turns a click on a tool, or a new choice in a library combo, into the work behind it. The
 * constructor fills a table from tool name to action. A click first goes through the name
 * families, then through that table, and afterwards the undo tool is brought in line with the
 * current window. The actions reach the rest of the program through the current project session,
 * the main-window port and the hook tables, and mostly do nothing when the one they need is
 * absent. Combo changes follow the picker target, which the commands that open library windows
 * set.
 */
#include "app/command_dispatcher.h"

#include <QDir>
#include <QFileInfo>

#include "app/app_state.h"
#include "app/bar_model.h"
#include "app/command_hooks.h"
#include "app/desktop_shell.h"
#include "app/file_commands.h"
#include "app/foreign_files.h"
#include "app/online_service.h"
#include "app/open_project.h"
#include "app/sheet_commands.h"
#include "app/version_check.h"
#include "platform/common/shared_procedures.h"
#include "app/startup_hooks.h"
#include "app/tool_states.h"
#include "conversions/command_hooks.h"
#include "conversions/panel_buttons.h"
#include "exchange/command_hooks.h"
#include "libraries/bill_library.h"
#include "libraries/command_hooks.h"
#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "platform/files/program_folder.h"
#include "platform/ui/messages.h"
#include "prices/command_hooks.h"
#include "project/command_hooks.h"
#include "project/pricing_template.h"
#include "project/project_save.h"
#include "project/window_slots.h"
#include "reports/command_hooks.h"
#include "sheet/command_hooks.h"
#include "sheet/row_delete.h"
#include "sheet/row_order.h"
#include "sheet/user_library.h"
#include "sheet/undo_edit.h"
#include "tools/command_hooks.h"
#include "tools/generators/item_generators.h"
#include "tools/generators/site_transport.h"

namespace gj::app {
namespace {

// Calls a hook when it is filled: an empty one is a window the program does
// not have (tests, headless runs), and the command does nothing.
template <typename F, typename... Args>
void call(const F& hook, Args&&... args) {
    if (hook) hook(std::forward<Args>(args)...);
}

const QString kProjectFilter = QStringLiteral("造价文件|*.vxqd|");
const QString kOpenProjectTitle = QStringLiteral("打开工程文件");

}  // namespace

// Several upper tabs may share a settings tab: 1 and 2 both lead to 5. Tabs without one of their
// own, such as 4, and the -1 passed when the upper tab is not known, give -1.
int settingstabfor(int uppertab) {
    switch (uppertab) {
    case 0:
        return 0;
    case 1:
    case 2:
        return 5;
    case 3:
        return 1;
    case 6:
        return 2;
    default:
        return -1;
    }
}

// Only the part after the last point counts, in either case: "a.QFMD" gives 1, and "a.qfmd.tkq"
// gives 0. Zero is no error; importtakeoff reads such a file as text.
int takeoffkind(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("qfmd")) return 1;
    if (ext == QLatin1String("qfnb")) return 2;
    if (ext == QLatin1String("qfrt")) return 3;
    return 0;
}

// State, windows and bars are held by reference and must outlive the dispatcher. Port and shell
// may be null, which is why their uses here test them first. The routes capture this, so a copy of
// the object would still act on the one that built them.
CommandDispatcher::CommandDispatcher(AppState& state, project::WindowSlots& windows, BarModel& bars,
                                     QString programFolder, MainWindowPort* port, Shell* shell)
    : m_state(state), m_windows(windows), m_bars(bars), m_home(std::move(programFolder)), m_port(port),
      m_shell(shell) {
    buildroutes();
}

// Each name gets its own copy of the same action; an action that serves several names tells them
// apart by the name in the click.
void CommandDispatcher::route(std::initializer_list<const char*> names, Route r) {
    for (const char* n : names) m_routes.insert(QString::fromLatin1(n), r);
}

QString CommandDispatcher::libraryfile(const QString& name, const QString& extension) const {
    // The combo text is a plain library name: anything else names no file.
    const auto folder = files::ProgramFolder::inside(m_home, libraries::kQuotaFolder);
    // An empty result means no usable file, and callers test for that before they open anything. A
    // name with two points in a row is refused wherever they stand, so "a..b" finds no library
    // either.
    if (!folder) return {};
    const auto file = files::ProgramFolder::fileIn(*folder, name + extension);
    if (!file || name.contains(QLatin1String(".."))) return {};
    return *file;
}

QString CommandDispatcher::wizardfolder() const {
    const auto& hook = commandhooks().wizardfolder;
    return hook ? hook() : m_home;
}

// Put together anew for each command, so a save option or folder changed since the last click is
// picked up.
FileCommandContext CommandDispatcher::filecontext() const {
    FileCommandContext ctx;
    ctx.programfolder = m_home;
    ctx.windows = &m_windows;
    ctx.port = m_port;
    ctx.shell = m_shell;
    // Passed as a function, so the folder is worked out when the command asks for it, not when the
    // context is made.
    ctx.wizardfolder = [this] { return wizardfolder(); };
    // The whole option set is assigned first and its folder afterwards; the other way round the
    // folder would be overwritten.
    ctx.save = project::programsaveoptions();
    ctx.save.programfolder = m_home;
    return ctx;
}

void CommandDispatcher::closecd(int i, bool on) {
    // The app:: is needed: inside the class the plain name finds this two-argument member and
    // hides the free function. Region and product flag are read at each call, so callers pass only
    // the tool set and the direction.
    app::closecd(m_bars, i, on, m_state.region.regioncode, m_state.config.flag(ProductFlag::sbf));
}

// ---------------------------------------------------------------------------
// Tool clicks

void CommandDispatcher::ontoolclick(const ToolClick& tool) {
    // The dispatcher works on the window curwindow names, read again first.
    if (project::ProjectSession* s = m_windows.current()) m_windows.setcurrent(s->slot());
    // Families come before the table, so a route whose name fits one of their patterns would never
    // run. A click handled here also leaves without the undo refresh below.
    if (family(tool)) return;
    const auto r = m_routes.constFind(tool.name);
    // Unknown names and the tools that only open a sub-menu do nothing.
    if (r != m_routes.constEnd()) (*r)(tool);
    // 撤消 is on exactly when the window now current has something to take
    // back, whatever the command did to its rows or to which window is
    // current.
    if (project::ProjectSession* s = m_windows.current())
        m_bars.setenabled(QStringLiteral("miEundo"), sheet::canundo(*s));
}

// Covers tools whose names share a pattern and cannot be listed one by one. True means that the
// name belongs to a family, even if no file was found and nothing happened, so the caller looks no
// further.
bool CommandDispatcher::family(const ToolClick& tool) {
    const QString& name = tool.name;
    if (name.startsWith(QLatin1String("newgc"))) {
        // A unit made from the template named by the whole caption, points
        // included.
        const auto folder = files::ProgramFolder::inside(m_home, QStringLiteral("模板文件"));
        const auto file = folder ? files::ProgramFolder::fileIn(*folder, tool.caption + QStringLiteral(".vxqd"))
                                 : std::nullopt;
        if (file && m_port) m_port->addprojectnode(2, tool.caption, *file);
        return true;
    }
    if (name.startsWith(QLatin1String("dehelp"))) {
        const auto folder = files::ProgramFolder::inside(m_home, QStringLiteral("帮助文件"));
        const auto file = folder ? files::ProgramFolder::fileIn(*folder, tool.caption) : std::nullopt;
        // The caption is the complete file name here, extension included, as nothing is added to
        // it. The shell gets the file only if isdocument accepts it.
        if (file && isdocument(*file) && m_shell) m_shell->opendocument(*file);
        return true;
    }
    // Meant for file1 to file5, but the test takes any name that begins with these two letters, so
    // a new tool of another kind must not start this way. A recent-file tool without a path does
    // nothing.
    if (name.startsWith(QLatin1String("fi"))) {
        if (!tool.path.isEmpty()) opengcfile(tool.path);
        return true;
    }
    if (name.contains(QLatin1String("Toolxp"))) {
        // The last character is the style counted from one, so Toolxp3 gives 3 - 1 = 2. Names of
        // this family must therefore end in their digit.
        const int style = name.right(1).toInt() - 1;
        m_bars.setbarstyle(style);
        project::ProjectSession* s = m_windows.current();
        // The bars take the style in any case; it is passed on for the project only when the
        // current window has a project path.
        if (s && !s->projectpath.isEmpty() && m_port) m_port->setprojectbarstyle(*s, style);
        return true;
    }
    return false;
}

// The hook tables are captured by reference, and such a capture refers to the table itself, not to
// the local name. It stays valid after this function returns, and a hook filled later is found at
// the click. Copying the tables here would freeze them as they are at construction.
void CommandDispatcher::buildroutes() {
    auto& apph = commandhooks();
    auto& proj = project::commandhooks();
    auto& libs = libraries::commandhooks();
    auto& prices = prices::commandhooks();
    auto& conv = conversions::commandhooks();
    auto& reps = reports::commandhooks();
    auto& exch = exchange::commandhooks();
    auto& tools = tools::commandhooks();
    // Captured by copy in the routes below, because this local is gone by the time a tool is
    // clicked.
    const auto hasWindow = [this] { return m_windows.current() != nullptr; };

    // Project file commands.
    route({"miFnew"}, [&apph](const ToolClick&) { call(apph.showwizard, 0); });
    // The same wizard serves both commands: 0 for a new project, 1 for opening one.
    route({"miFopen"}, [&apph](const ToolClick&) { call(apph.showwizard, 1); });
    route({"miFopenfile"}, [this](const ToolClick&) {
        const QString file = common::filedialog({}, 1, wizardfolder(), kOpenProjectTitle, kProjectFilter,
                                        QStringLiteral("vxqd"), QStringLiteral("vxqd"));
        // An empty name means that no file was chosen; the file routes below keep to the same
        // rule.
        if (!file.isEmpty()) opengcfile(file);
    });
    route({"miFSave"}, [this, hasWindow](const ToolClick&) {
        if (hasWindow() && m_port) m_port->saveproject(1);
    });
    // The file commands on the current window; nothing without one.
    const auto onwindow = [this](void (*command)(project::ProjectSession&, const FileCommandContext&)) {
        // The returned action holds the function pointer by value and builds the file context at
        // the click, when the current window is known.
        return [this, command](const ToolClick&) {
            if (project::ProjectSession* s = m_windows.current()) command(*s, filecontext());
        };
    };
    route({"miFSaveAs"}, [this](const ToolClick&) {
        // cgcwj takes a third argument, empty here, so it does not fit the signature that onwindow
        // expects.
        if (project::ProjectSession* s = m_windows.current()) cgcwj(*s, QString(), filecontext());
    });
    route({"miFdcwj"}, [this](const ToolClick&) {
        if (project::ProjectSession* s = m_windows.current()) budgetfile(*s, filecontext());
    });
    route({"miFyy"}, onwindow(&reference));
    route({"miFview"}, onwindow(&preview));
    route({"miEopen"}, onwindow(&opengrid));
    route({"miEbc"}, onwindow(&savegrid));
    route({"miFmb"}, [this](const ToolClick&) {
        project::ProjectSession* window = m_windows.current();
        if (!window) return;
        // Starts in the template folder below the program folder, not in the wizard's folder as
        // the other project dialogs do.
        const QString file = common::filedialog({}, 1, m_home + QStringLiteral("/模板文件"), kOpenProjectTitle,
                                        kProjectFilter, QStringLiteral("vxqd"), QStringLiteral("vxqd"));
        if (!file.isEmpty()) project::openmbfile(*window, file, 0, QString());
    });
    route({"mifycl"}, [&proj](const ToolClick&) {
        // Without the hook the tab is -1, which settingstabfor hands on as -1. With upper tab 3
        // the settings open on tab 1.
        const int upper = proj.uppertab ? proj.uppertab() : -1;
        call(proj.showprojectsettings, settingstabfor(upper));
    });
    route({"miFrar"}, [this](const ToolClick&) {
        if (project::ProjectSession* s = m_windows.current()) sheet::delenotjb(*s, 1);
    });
    route({"miFExit"}, [this](const ToolClick&) {
        if (m_port) m_port->closemainwindow();
    });

    // Data exchange.
    route({"miFdc"}, [&exch](const ToolClick&) { call(exch.frmdcbs); });
    // The names do not run in parallel: miFdc opens frmdcbs, while miFdcbs opens frmdcgdbs. Match
    // them by this table and not by likeness.
    route({"miFdcbs"}, [&exch](const ToolClick&) { call(exch.frmdcgdbs); });
    route({"miFex"}, [&exch](const ToolClick&) { call(exch.frmex); });
    route({"Tooldrgc"}, [&exch](const ToolClick&) { call(exch.frmdrxm); });
    route({"miFgj"}, [this](const ToolClick&) {
        const QString file = common::filedialog({}, 1, wizardfolder(), QStringLiteral("导入造价文件"),
                                        QStringLiteral("造价文件|*.BWEPC|"), QStringLiteral("BWEPC"),
                                        QStringLiteral("BWEPC"));
        if (!file.isEmpty()) importbwepcfile(file);
    });
    route({"miFhw"}, [this](const ToolClick&) {
        const QString file = common::filedialog({}, 1, wizardfolder(), QStringLiteral("导入造价文件"),
                                        QStringLiteral("造价文件|*.prj|"), QStringLiteral("prj"),
                                        QStringLiteral("prj"));
        if (!file.isEmpty()) importprjfile(file);
    });
    route({"miFsl"}, [this](const ToolClick&) { importtakeoff(); });

    // Unit tree.
    route({"Toolnew"}, [this](const ToolClick&) {
        // The number tells where the node goes: 2 for the same level and 4, in the next route, for
        // the level below, as the captions of the two tools say.
        if (m_port) m_port->addprojectnode(2, QStringLiteral("新建项目"), QString());
    });
    route({"Toolnew1"}, [this](const ToolClick&) {
        if (m_port) m_port->addprojectnode(4, QStringLiteral("新建项目"), QString());
    });
    route({"Toolnewsm"}, [&proj](const ToolClick&) { call(proj.createunitdescription); });
    route({"Toolcopy"}, [this](const ToolClick&) {
        if (m_port) m_port->copyunit();
    });
    route({"Toolpase"}, [this](const ToolClick&) {
        if (m_port) m_port->pasteunit();
    });
    route({"Tooldel"}, [this](const ToolClick&) {
        if (m_port) m_port->deleteunit();
    });
    route({"Toolname"}, [this](const ToolClick&) {
        if (m_port) m_port->showprojectname();
    });

    // Fee files.
    route({"tooljfadd"}, [&libs](const ToolClick&) { call(libs.frmnewjf); });

    // Sheet commands done in the main window (cut, copy, paste and the rest)
    // on the current window.
    route({"miECut", "miECopy", "miEPaste", "miEDelete", "miEinsert", "miEzc", "miESB", "miEfindde", "miEsetbq",
           "miEsetbq1", "miEsetbq2", "miEzjs", "miEdw", "miEhs1", "miEzdj", "tooljfdel"},
          [this](const ToolClick& t) {
              // The name goes along because runsheettool has to tell these commands apart. A tool
              // added to this list needs its own handling there.
              if (project::ProjectSession* s = m_windows.current()) runsheettool(*s, t.name, {&m_bars, m_port});
          });

    // Sheet and item operations.
    route({"miEundo"}, [this](const ToolClick&) {
        project::ProjectSession* s = m_windows.current();
        if (!s) return;
        sheet::undoedit(*s, sheet::undogrid(*s), 2);
    });
    for (int n = 1; n <= 4; ++n) {
        // Makes the names miEmove1 to miEmove4. The number is captured by value below, since the
        // loop variable is gone when the tool is clicked, and it tells moverows which of the four
        // moves to make.
        const QByteArray name = "miEmove" + QByteArray::number(n);
        m_routes.insert(QString::fromLatin1(name), [this, n](const ToolClick&) {
            if (project::ProjectSession* s = m_windows.current()) sheet::moverows(*s, n);
        });
    }
    route({"miEgc", "miEfb", "miEqd", "miEsortqd"}, [this](const ToolClick& t) {
        // These four go to runsheetcommand in the sheet code, not to runsheettool as the list
        // above does, so a tool moved between the two lists lands in another function.
        if (project::ProjectSession* s = m_windows.current()) sheet::runsheetcommand(*s, t.name);
    });
    route({"miEsort"}, [this](const ToolClick&) {
        if (project::ProjectSession* s = m_windows.current()) sheet::sortbychapter(*s);
    });
    route({"miEhb"}, [this](const ToolClick&) {
        if (project::ProjectSession* s = m_windows.current()) sheet::mergequotarows(*s);
    });
    route({"miEbcde"}, [this](const ToolClick&) {
        if (project::ProjectSession* s = m_windows.current()) sheet::savetouserlib(*s);
    });
    route({"miEysjs"}, [this](const ToolClick&) {
        project::ProjectSession* s = m_windows.current();
        if (!s) return;
        // A run says what it added, or why nothing, as the other item
        // generators do.
        if (const QString notice = tools::sitetransportnotice(tools::gensitetransport(*s)); !notice.isEmpty())
            ui::tell(notice, ui::Style::Information);
    });
    // The item generators tell what they added, or why nothing.
    route({"miEgjjs"}, [this](const ToolClick&) {
        // The generator runs first and its result is turned into a text; an empty text means there
        // is nothing to say, and no message appears.
        if (project::ProjectSession* s = m_windows.current())
            if (const QString notice = tools::steelitemsnotice(tools::genrelateditems(*s)); !notice.isEmpty())
                ui::tell(notice, ui::Style::Information);
    });
    route({"miEzcjs"}, [this](const ToolClick&) {
        if (project::ProjectSession* s = m_windows.current())
            if (const QString notice = tools::featureitemsnotice(tools::genfeatureitems(*s)); !notice.isEmpty())
                ui::tell(notice, ui::Style::Information);
    });
    route({"miEdegcl"}, [this, hasWindow](const ToolClick&) {
        if (hasWindow() && m_port) m_port->selectlowertab(7);
    });
    route({"miEqx"}, [this](const ToolClick&) {
        if (project::ProjectSession* s = m_windows.current()) conversions::cmdqd(*s, 1);
    });
    route({"miEhs"}, [this, &conv, &proj, hasWindow](const ToolClick&) {
        // The region code is text, so it is compared with "5" and not with a number. This region
        // has a conversion window of its own, which opens even when no project window is current;
        // the others work in the current window's lower tab.
        if (m_state.region.regioncode == QLatin1String("5")) {
            call(conv.forhs1);
            return;
        }
        if (!hasWindow()) return;
        // The tab is brought forward before the grid is focused, so that the focus goes to a grid
        // on the page now shown.
        if (m_port) m_port->selectlowertab(4);
        call(proj.focusgrid, 14);
    });
    route({"miEhs2"}, [&conv](const ToolClick&) { call(conv.frmwhhs); });
    route({"miEbaths"}, [&conv](const ToolClick&) { call(conv.frmhs); });
    route({"miEjl"}, [&conv](const ToolClick&) { call(conv.frmjl); });
    route({"miEtzzj"}, [&conv](const ToolClick&) { call(conv.frmtzzj); });
    route({"miEcljs"}, [&conv](const ToolClick&) { call(conv.frmjcjs); });
    route({"miEclby"}, [&conv](const ToolClick&) { call(conv.frmcljs); });
    route({"miEcgjs"}, [&conv](const ToolClick&) { call(conv.frmcgjs); });
    route({"miEazgcf"}, [&conv](const ToolClick&) { call(conv.frmazgcf); });
    route({"miEtzhyt"}, [&conv](const ToolClick&) { call(conv.frmjl1); });
    route({"miEtzgcl"}, [&conv](const ToolClick&) { call(conv.frmtzgcl); });
    route({"miEgq"}, [&tools](const ToolClick&) { call(tools.frmgq); });
    route({"miEycl"}, [&reps](const ToolClick&) { call(reps.frmsetl); });
    route({"miEbd"}, [&libs](const ToolClick&) { call(libs.frmjjlb); });

    // Data maintenance and prices.
    route({"middek"}, [this](const ToolClick&) {
        // Must come before the window is shown: it loads the libraries into windows that are still
        // empty and switches the project tools off. The result says whether that happened and is
        // needed below to undo it.
        const bool opened = openlibrarywindows();
        std::function<void()> show;
        // The port has already shown the window when it returns true. The empty function only
        // marks that, so librarywindowshown does not take the window for absent.
        if (m_port && m_port->showfrmdek()) show = [] {};
        librarywindowshown(opened, show);
        // From here on a change in the quota combo goes to this window: 1 stands for frmdek, 2 for
        // frmqdk and 3 for frmjgk, as openlibraryondek reads them.
        m_state.pickertarget = 1;
    });
    route({"midjgk"}, [this](const ToolClick&) {
        const bool opened = openlibrarywindows();
        std::function<void()> show;
        if (m_port && m_port->showfrmjgk()) show = [] {};
        librarywindowshown(opened, show);
        m_state.pickertarget = 3;
    });
    route({"midqdk"}, [this, &libs](const ToolClick&) {
        // The argument is evaluated before the call, so the libraries are loaded before the window
        // shows. The hook is passed as it is, and an empty one tells librarywindowshown that there
        // is no window.
        librarywindowshown(openlibrarywindows(), libs.frmqdk.show);
        m_state.pickertarget = 2;
    });
    route({"midyhk"}, [&prices](const ToolClick&) { call(prices.frmbcjg, QStringLiteral("用户补充材料维护")); });
    route({"midzck"}, [this](const ToolClick& t) {
        const QString file = common::filedialog({}, 1, m_home + QLatin1Char('/') + libraries::kMainMatFolder,
                                        QStringLiteral("选择装材库"), QStringLiteral("装材库|*.bwclk;*.pwk|"),
                                        QStringLiteral("bwclk"), QStringLiteral("pwk"));
        // The number tells the maintenance window which library it gets: 2 for main materials, 5
        // in the next route for equipment.
        if (!file.isEmpty()) xjsjck(2, file, t.caption);
    });
    route({"midsbk"}, [this](const ToolClick& t) {
        const QString file = common::filedialog({}, 1, m_home + QLatin1Char('/') + libraries::kEquipmentFolder,
                                        QStringLiteral("选择设备库"), QStringLiteral("设备库|*.bwsbk|"),
                                        QStringLiteral("bwsbk"), QStringLiteral("bwsbk"));
        if (!file.isEmpty()) xjsjck(5, file, t.caption);
    });
    route({"midjgwj"}, [this](const ToolClick&) {
        if (m_port) m_port->showpricefilewizard();
    });
    // Weighted and merged price files share one window, and the text passed to it tells them
    // apart.
    route({"midjq"}, [&prices](const ToolClick&) { call(prices.frmjjg, QStringLiteral("加权价格文件")); });
    route({"midhb"}, [&prices](const ToolClick&) { call(prices.frmjjg, QStringLiteral("合并价格文件")); });
    route({"middown", "miEdown"}, [this](const ToolClick&) {
        if (m_port) m_port->showdownload();
    });
    route({"miEfw"}, [this](const ToolClick&) {
        if (m_port) m_port->showonline(m_state.config.chatlink);
    });
    // The material guide prices: the guide-price window with its tree, and
    // the lookup of the current row's material when a window is current.
    route({"midxj", "miExj"}, [this](const ToolClick& t) {
        if (project::ProjectSession* s = m_windows.current())
            runsheettool(*s, t.name, {&m_bars, m_port});
        else if (m_port)
            m_port->showguideprice();
    });

    // Tools.
    route({"Toolvs"}, [this, &tools](const ToolClick&) {
        const QString file = common::filedialog({}, 1, wizardfolder(), kOpenProjectTitle, kProjectFilter,
                                        QStringLiteral("vxqd"), QStringLiteral("vxqd"));
        if (!file.isEmpty()) call(tools.frmvs, file);
    });
    route({"mifjsq"}, [this](const ToolClick&) {
        if (m_port) m_port->showcalculator();
    });
    route({"mifgs"}, [this](const ToolClick&) {
        if (m_port) m_port->showgraphicformulas();
    });
    route({"miHys"}, [&libs](const ToolClick&) { call(libs.frmys); });
    route({"miffh"}, [&libs](const ToolClick&) { call(libs.frmfh); });
    route({"mifwj"}, [&libs](const ToolClick&) { call(libs.frmwj); });
    route({"mifsjf"}, [&tools](const ToolClick&) { call(tools.frmsjf); });
    route({"miFjdgl", "miEjdgl"}, [&tools](const ToolClick&) { call(tools.frmjdgl); });
    route({"mifxp"}, [this](const ToolClick&) {
        const ToolInstance* t = m_bars.tool(QStringLiteral("mifxp"));
        // Worked out from the first instance before anything is written. A missing tool counts as
        // not ticked, so the first click always turns the look on. The tick is then set in every
        // band, and the look itself is stored apart from it.
        const bool ticked = !(t && t->checked);
        m_bars.set(QStringLiteral("mifxp"), ToolProperty::Checked, ticked);
        m_bars.setxplook(ticked);
    });

    // Windows.
    route({"miWss"}, [this](const ToolClick&) { arrange(Arrangement::TileHorizontally); });
    route({"miWzy"}, [this](const ToolClick&) { arrange(Arrangement::TileVertically); });
    route({"miWcd"}, [this](const ToolClick&) { arrange(Arrangement::Cascade); });
    route({"miWzc"}, [this](const ToolClick&) { minimiseall(); });

    // Help.
    route({"miHbz"}, [this](const ToolClick&) { openhelp(0); });
    route({"miHjc"}, [this](const ToolClick&) { openhelp(1); });
    route({"miEvcd"}, [this](const ToolClick&) {
        // The tutorial is a program of its own; programs are never started,
        // so it counts as not installed.
        const QString tutorial = m_home + QStringLiteral("/qdvcd.exe");
        if (isdocument(tutorial) && m_shell)
            m_shell->opendocument(tutorial);
        else
            ui::tell(QStringLiteral("对不起!你没有安装软件VCD教程"), ui::Style::Information);
    });
    route({"miHwz"}, [this](const ToolClick&) {
        const QUrl url = siteaddress(m_state.config.siteurl);
        if (!url.isEmpty() && m_shell) m_shell->openurl(url);
    });
    route({"miHlive"}, [this](const ToolClick&) { sj(1, onlinecontext()); });
    route({"miHbl"}, [&libs](const ToolClick&) { call(libs.frmgcbl); });
    route({"miHabout"}, [this](const ToolClick&) {
        if (m_port) m_port->showabout();
    });
}

void CommandDispatcher::importtakeoff() {
    // Asks the chooser directly, as one filter entry has to offer several extensions together.
    // Without a chooser, as in a run with no windows, the command ends here.
    common::FileChooser* chooser = common::fileChooser();
    if (!chooser) return;
    const QString file =
        chooser->choose(common::FileChooser::Mode::Open, {}, m_home, QStringLiteral("导入钢筋及工程量算量数据"),
                        QStringLiteral("钢筋及工程量文件|*.tkq;*.qfmd;*.qfnb"));
    if (file.isEmpty()) return;
    // The kind is the chosen file's own: a folder name plays no part.
    const int kind = takeoffkind(file);
    // A .tkq file has no kind of its own and arrives here as 0, so it is read as text. The others
    // are databases, and their kind says which layout to expect.
    if (kind == 0)
        importtakeofftext(file);
    else
        importtakeoffdatabase(file, kind, [this](project::ProjectSession& s, int tab) {
            // Handed over as a function so that the import can bring a tab forward without knowing
            // the main window; without a port the import still runs.
            if (m_port) m_port->showuppertab(s, tab);
        });
}

// ---------------------------------------------------------------------------
// Library combos and library windows

void CommandDispatcher::oncombochange(const QString& combo) {
    // The choice is read from the model, not from the widget, so the window has to store the new
    // text there before it reports the change. Combos other than these two are ignored.
    const QString text = m_bars.combotext(combo);
    if (combo == QLatin1String("comdek"))
        openlibraryondek(text);
    else if (combo == QLatin1String("comqdk"))
        openlibraryonqdk(text);
}

void CommandDispatcher::openlibraryondek(const QString& text) {
    const QString file = libraryfile(text, QStringLiteral(".dde"));
    // Worked out once for all targets: with no such file each branch leaves what is open as it is.
    const bool exists = !file.isEmpty() && common::fileexists(file);
    // The same combo serves several windows. Targets 0 and 4 change the library of the current
    // project, 1 to 3 that of a library window, and with any other value the choice has no effect.
    switch (m_state.pickertarget) {
    case 0:
    case 4: {
        project::ProjectSession* s = m_windows.current();
        if (!s || s->projectpath.isEmpty()) return;
        // The file is tested for every window, not only the first.
        if (!exists) return;
        // Unchanged when the open library has this very name; a name that is
        // only part of the open one's is another library.
        const QString open = s->libraries.quotalibpath.isEmpty() ? s->libraries.quotalibname
                                                                  : common::filetitle(s->libraries.quotalibpath);
        if (!open.isEmpty() && open == text) return;
        const bool opened = libraries::opendek(*s, file, text);
        // The current unit remembers the library it now uses.
        if (opened && s->projectdb && s->curunit) {
            try {
                // The values are bound in the order of the question marks: first the library name,
                // then the id of the unit. A failed update is reported, but the library stays
                // open, so only the unit's record of it is missing.
                s->projectdb->execute(QStringLiteral("update gcgl set dek=? where stid=?"), {text, *s->curunit});
            } catch (const db::DbError& e) {
                ui::tellfailure(e);
            }
        }
        return;
    }
    case 1: {
        // The tag holds the name of the library the window shows, so choosing the same one again
        // does not reload it.
        if (!m_port || m_port->frmdektag() == text || !exists) return;
        // Load, clear the lists, then set the tag. With the tag last, it does not name the new
        // library before the window really holds it.
        m_port->frmdekdkdek(file);
        m_port->frmdekemptylists();
        m_port->setfrmdektag(text);
        return;
    }
    case 2:
        // The bill library goes first and the quota library second. openlibraryonqdk calls the
        // same hook in the same order, with the changed name in the first place instead.
        if (exists) call(libraries::commandhooks().frmqdk.dkdek, m_bars.combotext(QStringLiteral("comqdk")), text);
        return;
    case 3: {
        if (!m_port || m_port->frmjgktag() == text || !exists) return;
        m_port->frmjgkdkdek(file);
        m_port->frmjgkemptylist();
        m_port->setfrmjgktag(text);
        return;
    }
    default:
        return;  // no library window takes the change
    }
}

void CommandDispatcher::openlibraryonqdk(const QString& text) {
    const QString file = libraryfile(text, QStringLiteral(".qdk"));
    const bool exists = !file.isEmpty() && common::fileexists(file);
    // Fewer targets than for the quota combo: windows 1 and 3 work with quota files alone, so a
    // new bill library does not touch them.
    switch (m_state.pickertarget) {
    case 0:
    case 4: {
        project::ProjectSession* s = m_windows.current();
        if (!s || s->projectpath.isEmpty() || !exists) return;
        // Opened again even if the name is the same, as there is no comparison like the one for
        // quota libraries.
        libraries::openqdk(s->libraries, file);
        // The window's bill library, which the status band shows for it.
        s->billlibname = text;
        return;
    }
    case 2:
        if (exists) call(libraries::commandhooks().frmqdk.dkdek, text, m_bars.combotext(QStringLiteral("comdek")));
        return;
    default:
        return;
    }
}

// Settles what openlibrarywindows began. With a window to show, the project tools stay off while
// it is used. Without one they would stay off for no reason, so they are switched on again if they
// had been switched off and a project window is current.
void CommandDispatcher::librarywindowshown(bool opened, const std::function<void()>& show) {
    if (show) {
        show();
        return;
    }
    if (!opened || !m_windows.current()) return;
    closecd(1, true);
    // Comes after the general switch-on, so that the port can set the tools that depend on the
    // project's own state.
    if (m_port) m_port->refreshprojecttools();
}

// Finds a quota file in three steps: the combo's text, then the first entry of its list, then a
// dialog. True means that the project tools are now off, which is what librarywindowshown needs to
// know.
bool CommandDispatcher::openlibrarywindows() {
    const QString dek = QStringLiteral("comdek");
    QString file;
    const QString text = m_bars.combotext(dek);
    const QStringList list = m_bars.combolist(dek);
    if (!text.isEmpty()) {
        file = libraryfile(text, QStringLiteral(".dde"));
    } else if (!list.isEmpty() && !list.first().isEmpty()) {
        file = libraryfile(list.first(), QStringLiteral(".dde"));
        // Written back so that the status band names the library that is about to be loaded.
        m_bars.setcombotext(dek, list.first());
    } else {
        file = common::filedialog({}, 1, m_home + QLatin1Char('/') + libraries::kQuotaFolder, QStringLiteral("选择定额库"),
                          QStringLiteral("定额库|*.dde"), QStringLiteral("dde"), QStringLiteral("dde"));
    }
    // Leaves before any tool is switched off, so a cancelled dialog changes nothing.
    if (file.isEmpty()) return false;

    // Project commands are off while a library window is used.
    closecd(1, false);

    // Read again because the branch above may have filled the combo since text was taken.
    const QString dektext = m_bars.combotext(dek);
    auto& libs = libraries::commandhooks();
    // Here and in the steps below, a library window is filled only while it is empty; one that
    // already holds a library keeps it, even if the combo names another.
    if (m_port && m_port->frmdekempty()) m_port->frmdekdkdek(file);
    if (libs.frmqdk.chaptersempty && libs.frmqdk.chaptersempty())
        call(libs.frmqdk.dkdek, m_bars.combotext(QStringLiteral("comqdk")), dektext);
    if (m_port && m_port->frmjgkempty()) {
        m_port->frmjgkdkdek(file);
        // Records the name together with the file, so that choosing the same library in the combo
        // afterwards does not load it a second time.
        m_port->setfrmjgktag(dektext);
    }
    if (m_port && m_port->frmjgempty()) m_port->frmjgdkdek(file);
    return true;
}

// ---------------------------------------------------------------------------
// Help, data maintenance and windows

void CommandDispatcher::openhelp(int mode) {
    QString document;
    if (mode == 0) {
        // Tried in this order, and the first file that exists wins: with both manuals present and
        // no 帮助.chm, 电力用户手册.doc is opened.
        for (const char* name : {"帮助.chm", "电力用户手册.doc", "用户手册.doc"}) {
            // The names are Chinese text in the source, so they are read as UTF-8; fromLatin1,
            // used for tool names elsewhere, would garble them.
            const QString candidate = QDir(m_home).filePath(QString::fromUtf8(name));
            if (common::fileexists(candidate)) {
                document = candidate;
                break;
            }
        }
        if (document.isEmpty())
            document = common::filedialog({}, 1, m_home, QStringLiteral("帮助文件"), QStringLiteral("帮助文件|*.chm|"),
                                  QStringLiteral("chm"), QStringLiteral("chm"));
        if (document.isEmpty()) return;
    } else {
        // The path is fixed before the download, and the result of the download is not looked at,
        // so a copy from an earlier run is still shown when the service does not answer. The
        // configured timeout is multiplied by 1000 for the call: 20 becomes 20000.
        document = QDir(m_home).filePath(QStringLiteral("最新信息.txt"));
        // The latest copy when the service gives one; the old one otherwise.
        downloader().downloadfile(latestinformationurl(m_state), m_home, m_state.config.downloadtimeout * 1000);
    }
    // Nothing is shown when the document cannot be opened.
    if (m_shell && isdocument(document)) m_shell->opendocument(document);
}

OnlineContext CommandDispatcher::onlinecontext() const {
    // The fields are filled by position, so the order must match the struct. Without a port there
    // is no notice board, and null is passed.
    return {m_state, m_home, downloader(), m_shell, m_port ? m_port->noticeboard() : nullptr};
}

void CommandDispatcher::xjsjck(int id, const QString& file, const QString& caption) {
    call(libraries::commandhooks().frmsjwh, id, file, caption);
}

void CommandDispatcher::mainwindowclick() {
    // Gives up the current window once the port no longer reports it visible. With no port at all
    // it counts as not visible and is cleared too.
    if (m_windows.curwindow() && !(m_port && m_port->windowvisible(0))) m_windows.clearcurrent();
}

void CommandDispatcher::arrange(Arrangement how) {
    // Names the current window afresh before the windows move, as a click on a tool does; this
    // happens even when there is no port to arrange them.
    if (project::ProjectSession* s = m_windows.current()) m_windows.setcurrent(s->slot());
    if (!m_port) return;
    switch (how) {
    case Arrangement::Cascade:
        m_port->cascade();
        break;
    case Arrangement::TileHorizontally:
        m_port->tilehorizontally();
        break;
    case Arrangement::TileVertically:
        m_port->tilevertically();
        break;
    }
}

void CommandDispatcher::minimiseall() {
    // Runs from the highest slot down, and each window becomes current before it is minimised. The
    // lowest slot with a project is therefore current at the end: with projects in slots 0 and 2,
    // first 2 and then 0. Empty slots and sessions without a project path are passed over.
    for (int slot = project::WindowSlots::kSlotCount - 1; slot >= 0; --slot) {
        project::ProjectSession* s = m_windows.session(slot);
        if (!s || s->projectpath.isEmpty()) continue;
        m_windows.setcurrent(slot);
        if (m_port) m_port->minimisewindow(slot);
    }
}

}  // namespace gj::app
