#pragma once
// The project window as the panels it hosts see it: the controls the sheet,
// library, price, conversion and information panels wire themselves to,
// the window's own steps they ask for, and the few services of the main
// window they need (tool states, the status band, a pop-up menu, the file
// dialog of the main window, its batch-file window). The window itself is
// composed in src/app/forms (Fortb); a panel includes this header only, so
// no form below the app layer reaches up into it.
//
// The window of a session is found with windowof(); it registers itself
// when built and leaves when destroyed, so a panel holding a session never
// holds a window that is gone.
#include <QString>
#include <QWidget>

#include "project/tab_rules.h"

class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;
class QTreeWidget;

namespace gj::grid {
class GridView;
}
namespace gj::reports {
struct ProjectReport;
}

namespace gj::project {

class ProjectSession;

class ProjectWindow : public QWidget {
    Q_OBJECT
public:
    ~ProjectWindow() override;

    // The window of a session; nullptr when it has none.
    static ProjectWindow* windowof(const ProjectSession* session);

    virtual ProjectSession& session() = 0;
    virtual reports::ProjectReport& report() = 0;

    // ---- controls ----
    virtual QTreeWidget* tree2() const = 0;
    virtual QTabWidget* sstab1(int index) const = 0;
    virtual QToolBar* abar1(int index) const = 0;
    virtual grid::GridView* mstj(int n) const = 0;
    virtual QTreeWidget* tree1(int n) const = 0;
    virtual QSplitter* labre(int n) const = 0;
    virtual QTimer* timer1() const = 0;

    // ---- the window's own steps ----
    virtual void applytabsettings() = 0;
    virtual void switchuppertab(int tab) = 0;
    virtual void showfirstcategory() = 0;
    virtual void settabsforrow() = 0;
    virtual void setdjtab(int lb) = 0;
    virtual void toggleunittree() = 0;
    virtual void applytools(const ToolStates& states) = 0;
    // After a command changed what the unit's pages are worked out from
    // (an option, a fee, a price): the unit's fee tables worked out again
    // and the tab on screen shown anew, with the unit tree, so that every
    // page shows what the file holds without a tab change or a save.
    virtual void showtabanew() = 0;

    // ---- what the panels need of the main window ----
    // A tool of the main window's bars switched on or off.
    virtual void setcommandenabled(const QString& tool, bool on) = 0;
    // The status band's text.
    virtual void setstatustext(const QString& text) = 0;
    virtual QString statustext() const = 0;
    // A pop-up band of the main window at the mouse.
    virtual void popupband(const QString& band) = 0;
    // The main window's file-open dialog over this window's session,
    // captioned and filtered, on a folder; its choice goes where the
    // session's current grid says.
    virtual void showopenfile(const QString& caption, const QString& filter, const QString& folder) = 0;
    // The main window's batch-file window over this window's session.
    virtual void showbatchfiles() = 0;

signals:
    // The window is going. A panel that watches the window's controls lets
    // go of it here: from now on the window is no longer whole (its parts
    // are destroyed after this, and its controls still send events then).
    void ending();

protected:
    // Made by the composing window for its session, which it registers.
    ProjectWindow(ProjectSession& session, QWidget* parent);
    // Raises ending once; the composing window calls it first thing in its
    // destructor (this class's destructor does it too, for any other).
    void endwindow();

private:
    const ProjectSession* m_registered = nullptr;
    bool m_ended = false;
};

// The print band's states (reports::syncprintbar) on the upper tab strip,
// which is the window's one row of tab captions: the state of tool n + "but"
// gives tab n its caption (when it has one) and shows or hides it.
void applyprintbar(ProjectWindow& window, const ToolStates& states);

}  // namespace gj::project
