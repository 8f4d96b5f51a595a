#pragma once
// The command dispatcher of the main window. Every tool of every band arrives
// at ontoolclick with its name, caption and stored path; four families of
// names (unit templates, help files, recent files, bar styles) are handled
// first, then the exact names of the routing table. Commands run on the
// current project window (WindowSlots::current()); most of them call a
// command hook of the subsystem that owns the dialog or operation, and do
// nothing while that hook is empty. The status band's library combos have
// their own handler, oncombochange. Nothing here touches a widget: the
// window operations go through MainWindowPort, documents and addresses
// through Shell.
#include <QHash>
#include <QString>
#include <functional>

#include "app/project_window_port.h"

namespace gj::project {
class WindowSlots;
}

namespace gj::app {

struct AppState;
struct OnlineContext;
class BarModel;
class NoticeBoard;
class Shell;

// What a clicked tool brings along.
struct ToolClick {
    QString name;
    QString caption;
    QString path;  // the recent-file tools' stored path
};

struct FileCommandContext;

// The main window's own operations, done by the window, and what the sheet
// and file commands ask of the current project window.
class MainWindowPort : public ProjectWindowPort {
public:
    virtual ~MainWindowPort() = default;
    virtual void cascade() = 0;
    virtual void tilehorizontally() = 0;
    virtual void tilevertically() = 0;
    virtual void minimisewindow(int slot) = 0;
    // Whether the project window of the slot is shown.
    virtual bool windowvisible(int slot) = 0;
    // The splash form, modal, as the About box.
    virtual void showabout() = 0;
    // Unloads the main window: its close request.
    virtual void closemainwindow() = 0;
    // The current project window's tools as its upper tab has them (after
    // a command that switched them off opened no window).
    virtual void refreshprojecttools() {}
    // The online windows: Frmdown modal, Frmline modeless on page, the
    // guide-price window Frmzdj modeless with its tree.
    virtual void showdownload() {}
    virtual void showonline(const QString& page) { (void)page; }
    virtual void showguideprice() {}
    // The notice window the version check reports in; null without one.
    virtual NoticeBoard* noticeboard() { return nullptr; }

    // ---- The quota library window Frmdek, the price library window Frmjgk
    // and the material picker Frmjg ----
    // Whether the window's chapter tree has no node yet (false: no window).
    virtual bool frmdekempty() { return false; }
    // Frmdek.dkdek: opens the library file in the window.
    virtual void frmdekdkdek(const QString& file) { (void)file; }
    // Both of its lists down to their header row.
    virtual void frmdekemptylists() {}
    // Shows it modeless in front; false when there is no such window.
    virtual bool showfrmdek() { return false; }
    // The library name it shows (its tag).
    virtual QString frmdektag() { return {}; }
    virtual void setfrmdektag(const QString& text) { (void)text; }
    // The same for the price library window Frmjgk; its emptylist empties
    // the components grid.
    virtual bool frmjgkempty() { return false; }
    virtual void frmjgkdkdek(const QString& file) { (void)file; }
    virtual void frmjgkemptylist() {}
    virtual bool showfrmjgk() { return false; }
    virtual QString frmjgktag() { return {}; }
    virtual void setfrmjgktag(const QString& text) { (void)text; }
    virtual bool frmjgempty() { return false; }
    virtual void frmjgdkdek(const QString& file) { (void)file; }

    // ---- The current project window's unit tree and tabs ----
    // A new node of the unit tree (kind 2 beside the selected one, 4 below
    // it) named `name`, made from `templatefile` when given.
    virtual void addprojectnode(int kind, const QString& name, const QString& templatefile) {
        (void)kind;
        (void)name;
        (void)templatefile;
    }
    virtual void copyunit() {}         // Toolcopy
    virtual void pasteunit() {}        // Toolpase
    virtual void deleteunit() {}       // Tooldel
    virtual void showprojectname() {}  // Toolname: Frmxmname, modal
    virtual void selectlowertab(int tab) { (void)tab; }
    // The session's project window shows its upper tab `tab`.
    virtual void showuppertab(project::ProjectSession& session, int tab) {
        (void)session;
        (void)tab;
    }
    // 保存 (mode 1): the status band says so only after the file was
    // replaced, and the window's caption follows a project given its name.
    virtual void saveproject(int mode) { (void)mode; }
    // 工具栏风格: the session's project window's bars take the style.
    virtual void setprojectbarstyle(project::ProjectSession& session, int style) {
        (void)session;
        (void)style;
    }

    // ---- The main window's own tool windows ----
    virtual void showcalculator() {}       // 表达式计算器, modeless
    virtual void showgraphicformulas() {}  // 图形公式计算, modal
    virtual void showpricefilewizard() {}  // 价格文件向导, modal
};

class CommandDispatcher {
public:
    CommandDispatcher(AppState& state, project::WindowSlots& windows, BarModel& bars, QString programFolder,
                      MainWindowPort* port, Shell* shell);

    // A tool of any band was clicked.
    void ontoolclick(const ToolClick& tool);
    // A library combo (comdek or comqdk) got a new text from the user; the
    // text is already the combo's text in the bar model.
    void oncombochange(const QString& combo);
    // The library windows of middek, midjgk and midqdk: false when no quota
    // library was chosen (every tool is then left as it was).
    bool openlibrarywindows();
    // 0: the help document, 1: the latest information.
    void openhelp(int mode);
    // What the online procedures of a command work with.
    OnlineContext onlinecontext() const;
    // Data-maintenance window `id` on library `file`, captioned `caption`.
    void xjsjck(int id, const QString& file, const QString& caption);
    // A click on the main window's empty client area.
    void mainwindowclick();
    // The window arrangements, each after re-reading the current window.
    enum class Arrangement { Cascade, TileHorizontally, TileVertically };
    void arrange(Arrangement how);
    // MDIForm1.closecd with the region code and flags of the start-up.
    void closecd(int i, bool on);

    // What the file commands work with: this window's folder, slots, port
    // and shell, the wizard's folder and the program's save options.
    FileCommandContext filecontext() const;

    // Whether a name has an entry of its own in the routing table.
    bool routes(const QString& name) const { return m_routes.contains(name); }

private:
    using Route = std::function<void(const ToolClick&)>;
    void buildroutes();
    void route(std::initializer_list<const char*> names, Route r);
    bool family(const ToolClick& tool);
    QString libraryfile(const QString& name, const QString& extension) const;
    QString wizardfolder() const;
    void minimiseall();
    void importtakeoff();
    void openlibraryondek(const QString& text);
    // A library window that is not there to be used closes at once: the
    // project tools come back as its unload brings them back.
    void librarywindowshown(bool opened, const std::function<void()>& show);
    void openlibraryonqdk(const QString& text);

    AppState& m_state;
    project::WindowSlots& m_windows;
    BarModel& m_bars;
    QString m_home;
    MainWindowPort* m_port;
    Shell* m_shell;
    QHash<QString, Route> m_routes;
};

// The tab of the project settings for the project window's upper tab: 0 → 0,
// 1 and 2 → 5, 3 → 1, 6 → 2; -1 (keep the tab) for any other.
int settingstabfor(int uppertab);

// The import kind of a take-off file by its own extension, without regard to
// case: 0 for .tkq (a text file), 1 .qfmd, 2 .qfnb, 3 .qfrt; 0 for any
// other, which is read as a text file too.
int takeoffkind(const QString& path);

}  // namespace gj::app
