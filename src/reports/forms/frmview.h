#pragma once
// The preview window Frmview: captioned (and tagged) with the report's
// name, it shows what loading the report for the preview gave (the report
// and its template); the page view itself comes with the report engine.
#include <QDialog>

namespace gj::reports {

struct ProjectReport;

class Frmview : public QDialog {
    Q_OBJECT
public:
    Frmview(const ProjectReport& report, QWidget* parent = nullptr);
};

}  // namespace gj::reports
