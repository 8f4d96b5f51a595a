#pragma once
// The preview window Frmview ("预览" for a report): maximised, captioned and
// tagged with the report's title, it shows the pages the report's load made
// for the preview in its viewer GRPrintViewer1 (tools in groups: print and
// PDF; page fit; page box and navigation; zoom; page layouts; close), or
// the reason there are none. The viewer's close tool closes the window.
// The box "起始页码" (Text1) numbers the pages from the number typed: when
// it loses the focus (an empty or non-numeric text becomes "1") the page
// counter takes it and the report titled by the window's tag is loaded
// again for the preview.
#include <QDialog>

class QLabel;
class QLineEdit;

namespace gj::project {
class ProjectSession;
}

namespace gj::reports {

class ProjectReport;
class ReportViewer;

class Frmview : public QDialog {
    Q_OBJECT
public:
    // Without a session the start-page box renumbers nothing.
    Frmview(ProjectReport& report, project::ProjectSession* session = nullptr, QWidget* parent = nullptr);
    ReportViewer* viewer() const { return m_viewer; }
    QLineEdit* startpagebox() const { return m_text1; }
    // The start-page box lost the focus.
    void renumber();

    // The viewer's tools in their groups (1 between groups).
    static QList<int> previewtools();

private:
    void showreport();

    ProjectReport& m_report;
    project::ProjectSession* m_session = nullptr;
    ReportViewer* m_viewer = nullptr;
    QLabel* m_why = nullptr;
    QLineEdit* m_text1 = nullptr;
};

}  // namespace gj::reports
