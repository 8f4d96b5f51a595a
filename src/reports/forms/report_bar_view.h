#pragma once
// The report bar as the project window shows it: its 22 tools on a tool
// bar, and the window's side of its commands (report tree, dialogs,
// printing, viewer) for ReportBar.
#include <QObject>
#include <functional>
#include <memory>

#include "reports/report_bar.h"

class QToolBar;
class QTreeWidget;
class QWidget;

namespace gj::reports {

class ReportViewer;

// Puts the tools onto `bar` in their order: captions, tooltips, toggles
// checkable, separators after 另存报表方案 and 设计. Each tool is a QAction
// named after the tool. With a pane, each tool also answers Alt plus its
// letter (shown in its caption) while the keyboard is inside the pane.
void fillreportbar(QToolBar* bar, QWidget* pane = nullptr);

// The bar's port over the window's report tree (Tree1(6): key in
// Qt::UserRole, image in Qt::UserRole + 1, check boxes), its viewer and
// the panes full display hides.
class ReportBarWindow : public QObject, public ReportBarPort {
public:
    ReportBarWindow(project::ProjectSession& session, ProjectReport& report, QToolBar* bar, QTreeWidget* tree,
                    ReportViewer* viewer, QList<QWidget*> treepanes, QWidget* owner);
    ~ReportBarWindow() override;

    ReportBar& bar() { return m_bar; }

    QList<ReportBarNode> reportnodes() override;
    std::optional<ReportBarNode> selectedreport() override;
    void setreportchecked(const QString& key, bool checked) override;
    void removereportnode(const QString& key) override;
    void rebuildreporttree() override;
    bool ask(const QString& question) override;
    QString openfile(const QString& folder, const QString& title, const QString& filter) override;
    QString savefile(const QString& folder, const QString& title, const QString& filter,
                     const QString& proposed) override;
    bool printreport(ProjectReport& report, bool dialog) override;
    bool opendocument(const QString& path) override;
    void showpagesettings() override;
    void showdesigner() override;
    void zoom(bool in) override;
    void turnpage(bool forward) override;
    void setfullscreen(bool on) override;
    void tell(const QString& text) override;
    void inform(const QString& text) override;
    void status(const QString& text) override;
    // Where status lines go (the main window's status band); unset, nowhere.
    void setstatusband(std::function<void(const QString&)> band) { m_statusband = std::move(band); }

private:
    project::ProjectSession& m_session;
    ProjectReport& m_report;
    QTreeWidget* m_tree;
    ReportViewer* m_viewer;
    QList<QWidget*> m_treepanes;
    QWidget* m_owner;
    ReportBar m_bar;
    std::function<void(const QString&)> m_statusband;
};

}  // namespace gj::reports
