#pragma once
// The program's main window (MDIForm1): the frame that holds the project
// windows. Creating it runs its load step (caption, the menus built from the
// program folder, the region profile, row colours and names, the user's
// supplementary materials) and builds its bars from the bar model; the
// start-up controller then applies the product configuration's decisions
// about its tools. Every tool and both library combos go to the command
// dispatcher; the window itself only arranges the project windows.
//
// A project window lives in a QMdiSubWindow of mdiArea() whose property
// "slot" holds its window slot.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

#include "app/app_state.h"
#include "app/command_dispatcher.h"
#include "app/desktop_shell.h"
#include "app/online_service.h"

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QLabel;
class QProgressBar;

namespace gj::app {

class MainBars;
class NoticeWindows;
class SplashForm;

class MainWindow : public QMainWindow, public MainWindowPort {
    Q_OBJECT
public:
    // shell opens documents and addresses; the desktop's when null.
    explicit MainWindow(AppState& state, const QString& programFolder, QWidget* parent = nullptr,
                        std::unique_ptr<Shell> shell = {});
    ~MainWindow() override;

    MainBars* bars() const { return m_bars; }
    CommandDispatcher& dispatcher() { return *m_dispatcher; }
    // A band of the bars (the sheets show popEdit, popgcgl and popjfgl at
    // the mouse).
    QMenu* band(const QString& name) const;

    // MainWindowPort
    void cascade() override;
    void tilehorizontally() override;
    void tilevertically() override;
    void minimisewindow(int slot) override;
    bool windowvisible(int slot) override;
    void showabout() override;
    void closemainwindow() override;
    void refreshprojecttools() override;
    void showdownload() override;
    void showonline(const QString& page) override;
    void showguideprice() override;
    NoticeBoard* noticeboard() override;
    bool frmdekempty() override;
    void frmdekdkdek(const QString& file) override;
    void frmdekemptylists() override;
    bool showfrmdek() override;
    QString frmdektag() override;
    void setfrmdektag(const QString& text) override;
    bool frmjgkempty() override;
    void frmjgkdkdek(const QString& file) override;
    void frmjgkemptylist() override;
    bool showfrmjgk() override;
    QString frmjgktag() override;
    void setfrmjgktag(const QString& text) override;
    bool frmjgempty() override;
    void frmjgdkdek(const QString& file) override;
    void addprojectnode(int kind, const QString& name, const QString& templatefile) override;
    void copyunit() override;
    void pasteunit() override;
    void deleteunit() override;
    void showprojectname() override;
    void selectlowertab(int tab) override;
    void showuppertab(project::ProjectSession& session, int tab) override;
    void saveproject(int mode) override;
    void setprojectbarstyle(project::ProjectSession& session, int style) override;
    void showcalculator() override;
    void showgraphicformulas() override;
    void showpricefilewizard() override;
    // ProjectWindowPort: the current project window's controls and the
    // dialogs of the sheet and file commands.
    void clearedittext(project::ProjectSession& session, int grid) override;
    void setclipboard(const QString& text) override;
    int infonodeindex(project::ProjectSession& session) override;
    std::optional<FeeFileItem> selectedfeefile(project::ProjectSession& session) override;
    void removeselectedfeefile(project::ProjectSession& session) override;
    void showaddmaterial(project::ProjectSession& session, const prices::MaterialEntry& entry) override;
    void findguideprice(int lb, const QString& name) override;
    QString feefilecombotext(project::ProjectSession& session) override;
    void setfeefilecombotext(project::ProjectSession& session, const QString& text) override;
    void projectrenamed(project::ProjectSession& session) override;
    void unittreechanged(project::ProjectSession& session) override;
    void showimport(project::ProjectSession& session) override;
    reports::ProjectReport* windowreport(project::ProjectSession& session) override;
    void showpreview(project::ProjectSession& session, reports::ProjectReport& report) override;
    void showopenfile(project::ProjectSession& session, FileOpenDialog& dialog) override;
    void showbatchfiles(project::ProjectSession& session) override;

    // What the online windows and the version check work with: the
    // program's state and folder, the downloader, this window's shell and
    // notice window.
    OnlineContext online();

    const MainWindowLoad& loadResult() const { return m_load; }
    QMdiArea* mdiArea() const { return m_area; }
    // popgc (单位工程) and popdehelp (帮助文件); nullptr when their folder is
    // empty. They hang under the tools Toolnewgc and miHdebz when the bars
    // have them.
    QMenu* templateMenu() const { return m_templateMenu; }
    QMenu* helpFileMenu() const { return m_helpMenu; }
    QProgressBar* progressBar() const;

    // Applies tool decisions: to the bar model (so to the bars), and to any
    // further QAction or widget of the window whose objectName is the tool's
    // name; a decision naming a band touches the tool only in that band.
    void applyToolChanges(const QList<ToolChange>& changes);
    // Icon and status-band service line of the product configuration.
    void applyProductConfig(const ProductConfig& config);
    // Hangs the start menus under their tools (after the bars are built).
    void attachStartMenus();

    // Called on every close request; the window closes only when no
    // handler is set. The handler decides what happens instead.
    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenu* buildMenu(const QString& name, const QString& title, const QList<MenuTool>& tools);
    QMdiSubWindow* subWindow(int slot) const;
    void fillwindowlist(QMenu* menu);
    void tile(Qt::Orientation stacking);

    AppState& m_state;
    MainWindowLoad m_load;
    QMdiArea* m_area = nullptr;
    MainBars* m_bars = nullptr;
    std::unique_ptr<Shell> m_shell;
    QString m_home;
    std::unique_ptr<NoticeWindows> m_notices;
    std::unique_ptr<CommandDispatcher> m_dispatcher;
    QMenu* m_templateMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QPointer<SplashForm> m_about;
    std::function<void()> m_closeHandler;
};

}  // namespace gj::app
