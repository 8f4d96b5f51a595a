#pragma once
// The preview window Frmview ("预览" for a report): captioned and tagged with
// the report's name, it shows the pages the report's load made for the
// preview in its viewer GRPrintViewer1, or the reason there are none. The
// viewer's close tool closes the window.
#include <QDialog>

namespace gj::reports {

class ProjectReport;
class ReportViewer;

class Frmview : public QDialog {
    Q_OBJECT
public:
    Frmview(const ProjectReport& report, QWidget* parent = nullptr);
    ReportViewer* viewer() const { return m_viewer; }

private:
    ReportViewer* m_viewer = nullptr;
};

}  // namespace gj::reports
