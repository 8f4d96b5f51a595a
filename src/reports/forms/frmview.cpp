#include "reports/forms/frmview.h"

#include <QLabel>
#include <QVBoxLayout>

#include "reports/forms/report_viewer.h"
#include "reports/report_services.h"

namespace gj::reports {

Frmview::Frmview(const ProjectReport& report, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Frmview"));
    setWindowTitle(report.name);
    setProperty("tag", report.name);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    m_viewer = new ReportViewer(this);
    m_viewer->setObjectName(QStringLiteral("GRPrintViewer1"));
    if (report.viewer == 3 && report.pagecount() > 0) {
        m_viewer->setpages(report.pages(), report.name);
    } else {
        auto* why = new QLabel(this);
        why->setObjectName(QStringLiteral("Label1"));
        why->setText(QStringLiteral("报表：") + report.name + QLatin1Char('\n') +
                     (report.error.isEmpty() ? QStringLiteral("报表没有内容。") : report.error));
        v->addWidget(why);
    }
    v->addWidget(m_viewer, 1);
    connect(m_viewer, &ReportViewer::closed, this, &QDialog::reject);
    resize(900, 700);
    setWindowState(windowState() | Qt::WindowMaximized);
}

}  // namespace gj::reports
