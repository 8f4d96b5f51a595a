#pragma once
// The project window (Fortb): the unit tree Tree2 at the left with its
// toggle Command3, the upper tabs SSTab1(0) (information, sheets, fee
// tables, resources, fee summary, reports, project summary) over the lower
// tabs SSTab1(1) (library pane and the current row's details), the bars
// ABar1(0) … ABar1(4) and the grids mstj(n) of the session. Panes are Qt
// layouts and splitters Labre(0) … Labre(5); the rules of tabs, tools and
// tree are engine code (tab_rules.h, unit_tree.h) that this window applies.
//
// Controls carry the names of the window's design as objectName
// ("Tree2", "SSTab1(0)", "mstj(12)", "Labre(3)", "butqd" …).
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

#include "project/forms/project_window.h"
#include "project/project_save.h"
#include "project/tab_rules.h"
#include "reports/report_services.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTextEdit;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace gj::grid {
class GridView;
}

namespace gj::prices {
enum class ButtonPanel;
}
namespace gj::reports {
class ReportViewer;
}

namespace gj::project {
class ProjectSession;
}

namespace gj::app {

using project::ProductFlags;
using project::ProjectSession;

class Fortb : public project::ProjectWindow {
    Q_OBJECT
public:
    // The window of a session that has taken its slot; the load step runs
    // here. flags are the product's feature flags (productflags).
    Fortb(ProjectSession& session, const ProductFlags& flags, QWidget* parent = nullptr);
    // The same with the flags of the program's product configuration.
    explicit Fortb(ProjectSession& session, QWidget* parent = nullptr);
    ~Fortb() override;

    ProjectSession& session() override { return m_session; }
    // Where and how this program saves: the program folder and the save
    // dialog for an untitled project.
    static project::SaveContext saveoptions();
    reports::ProjectReport& report() override { return *m_report; }

    // ---- controls ----
    QTreeWidget* tree2() const override { return m_tree2; }
    QToolButton* command2() const { return m_command2; }
    QToolButton* command3() const { return m_command3; }
    QTabWidget* sstab1(int index) const override { return index == 0 ? m_upper : m_lower; }
    // The bands 0, 1, 3 and 4; band 2 (the print band) is the upper tab
    // strip itself, so abar1(2) is null.
    QToolBar* abar1(int index) const override;
    grid::GridView* mstj(int n) const override;
    QTreeWidget* tree1(int n) const override;
    QSplitter* labre(int n) const override;
    QTimer* timer1() const override { return m_timer1; }
    reports::ReportViewer* grprintviewer1() const { return m_viewer; }

    // Captions and visibility of the upper tabs from the project's 选项页,
    // and of the fee-table bar's tools from its 其他项目.
    void applytabsettings() override;
    // Shows the unit tree model of the session (after any unit command).
    void syncunittree();

    // Upper tab switch (also on a click of SSTab1(0)).
    void switchuppertab(int tab) override;
    // The resource categories (Tree1(5)) select their first node and the
    // summary grid shows its resources: where a price file's prices go.
    void showfirstcategory() override;
    // The lower tabs for the current row of the current sheet.
    void settabsforrow() override;
    // Lays the lower pane out for the unit-price mode (lb 0 from the tab
    // switch, 1 from the project settings).
    void setdjtab(int lb) override;
    // Command2: collapses or restores the lower tabs.
    void togglelowertabs();
    // Command3: hides or shows the unit tree.
    void toggleunittree() override;

    // The unit tree's tools (Toolnew, Toolnew1, Toolcopy, Toolpase,
    // Tooldel, Toolname) on this window, the tree shown again afterwards.
    void rununittreetool(const QString& tool);
    // 新建单位工程 with a template named by its menu caption.
    void addunitfromtemplate(const QString& caption);
    // 项目属性.
    void openproperties();

    // The main window's tools as this window's upper tab has them, the
    // project tools switched on again first when closecd switched them off.
    // Unless forced, only when they were off or another window had them.
    void restoretools(bool force = false);

    // Applies tool states to the main window's tools (QActions found by
    // objectName in the top-level window); a state naming a band changes
    // the tool where that band holds it, else wherever it is.
    void applytools(const project::ToolStates& states) override;
    void showtabanew() override;

    // The main window's services for the hosted panels.
    void setcommandenabled(const QString& tool, bool on) override;
    void setstatustext(const QString& text) override;
    QString statustext() const override;
    void popupband(const QString& band) override;
    void showopenfile(const QString& caption, const QString& filter, const QString& folder) override;
    void showbatchfiles() override;

    // The window of a session; nullptr when it has none.
    static Fortb* windowof(const ProjectSession* session);
    // The window the main window's commands act on: the current slot's;
    // nullptr when it has none.
    static Fortb* current();

    // A new node of the unit tree (kind 2 beside the selected one, 4 below
    // it) named `name`, made from `templatefile` when given; the tree is
    // shown again. flag as project::addprojectnode takes it.
    void addprojectnode(int kind, const QString& name, const QString& templatefile, int flag = 0);
    // 保存 of this window's project (mode as project::save takes it).
    void saveproject(int mode);
    // 工具栏风格: the window's three bars ABar1(0) to ABar1(2) take the
    // display style the main window's bars took.
    void setbarstyle(int style);
    // Fills the command slots that engines below the app layer call on the
    // current project window (its upper tab, a grid's focus) and installs
    // the window's dialogs.
    static void installcommandhooks();

protected:
    // Focus, activation and resizing make this window the current one, so
    // every command acts on the window the user works in.
    bool event(QEvent* e) override;

private:
    void buildwindow();
    QWidget* buildinfopage();
    QWidget* buildfeetablepage();
    QWidget* buildresourcepage();
    QWidget* buildfeesummarypage();
    QWidget* buildreportpage();
    QWidget* buildlibrarypage();
    QWidget* buildfeaturepage();
    QWidget* buildcompositionpage();
    QWidget* buildfeefilepage();
    QWidget* buildauditpage();
    QWidget* gridpage(int n, QWidget* extra = nullptr);
    grid::GridView* makegrid(int n, QWidget* parent);
    QTreeWidget* maketree1(int n, QWidget* parent);
    QSplitter* makesplitter(int n, Qt::Orientation o, QWidget* parent);
    QFrame* makepanel(int n, QWidget* parent);
    // Frame1(n) holding the command buttons of a lower panel.
    QFrame* buttonpanel(int n, prices::ButtonPanel buttons, QWidget* parent);
    void loadstep();
    void applyfont();
    void showlowertabs(bool on);
    void applylowertabs(const project::LowerTabs& tabs);
    void onuppertab(int tab);
    void onlowertab(int tab);
    void onunittreeclick(QTreeWidgetItem* item);
    void onunittreeedited(QTreeWidgetItem* item);
    void showunittreemenu(const QPoint& pos);
    void loadselectedreport();
    // The report object's notification after a load: the viewer and the
    // report bar follow it.
    void showreport(reports::ProjectReport& report);
    // Timer1's tick: the reports already output are ticked, once.
    void timer1tick();
    int sheettwips() const;

    ProjectSession& m_session;
    ProductFlags m_flags{};
    std::unique_ptr<reports::ProjectReport> m_report;

    QTreeWidget* m_tree2 = nullptr;
    QToolButton* m_command3 = nullptr;
    QToolButton* m_command2 = nullptr;
    QTabWidget* m_upper = nullptr;
    QTabWidget* m_lower = nullptr;
    std::array<QToolBar*, 5> m_abar1{};
    std::array<grid::GridView*, 20> m_mstj{};
    std::array<QTreeWidget*, 9> m_tree1{};
    std::array<QSplitter*, 6> m_labre{};
    std::array<QFrame*, 9> m_frame1{};
    QStackedWidget* m_infostack = nullptr;   // mstj(0) or RBox1
    QStackedWidget* m_librarystack = nullptr;  // Tree1(1 … 4, 7, 8)
    QTextEdit* m_rbox1 = nullptr;
    QPlainTextEdit* m_text5 = nullptr;  // the note of a quota chapter
    QTimer* m_timer1 = nullptr;
    reports::ReportViewer* m_viewer = nullptr;  // GRPrintViewer1
    QMenu* m_localmenu = nullptr;
    QList<int> m_lowersizes;  // the remembered split while the lower tabs are hidden
    int m_treerevision = -1;
    bool m_syncing = false;
};

}  // namespace gj::app
