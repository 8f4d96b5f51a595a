#pragma once
// The program's main window (MDIForm1): the frame that holds the project
// windows. Creating it runs its load step (caption, the menus built from the
// program folder, the region profile, row colours and names, the user's
// supplementary materials); the start-up controller then applies the
// product configuration's decisions about its tools.
#include <QMainWindow>
#include <functional>

#include "app/app_state.h"

class QMdiArea;
class QMenu;
class QLabel;
class QProgressBar;

namespace gj::app {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppState& state, const QString& programFolder, QWidget* parent = nullptr);

    const MainWindowLoad& loadResult() const { return m_load; }
    QMdiArea* mdiArea() const { return m_area; }
    // popgc (单位工程) and popdehelp (帮助文件); nullptr when their folder is
    // empty. They hang under the tools Toolnewgc and miHdebz when the bars
    // have them.
    QMenu* templateMenu() const { return m_templateMenu; }
    QMenu* helpFileMenu() const { return m_helpMenu; }
    QProgressBar* progressBar() const { return m_progress; }

    // Applies tool decisions to the tools the window has: a tool is a
    // QAction or widget whose objectName is the tool's name; a decision
    // naming a band touches the tool only where that band shows it.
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

private:
    QMenu* buildMenu(const QString& name, const QString& title, const QList<MenuTool>& tools);

    MainWindowLoad m_load;
    QMdiArea* m_area = nullptr;
    QMenu* m_templateMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_text = nullptr;
    QLabel* m_text1 = nullptr;
    std::function<void()> m_closeHandler;
};

}  // namespace gj::app
