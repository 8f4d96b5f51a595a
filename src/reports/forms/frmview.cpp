#include "reports/forms/frmview.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "reports/report_services.h"

namespace gj::reports {

Frmview::Frmview(const ProjectReport& report, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Frmview"));
    setWindowTitle(report.name);
    setProperty("tag", report.name);
    auto* v = new QVBoxLayout(this);
    auto* head = new QLabel(this);
    head->setObjectName(QStringLiteral("Label1"));
    QString text = QStringLiteral("报表：") + report.name;
    if (!report.loaded)
        text += QLatin1Char('\n') + kNoReportFile;
    else if (!report.templatepath.isEmpty())
        text += QStringLiteral("\n模板：") + QDir::toNativeSeparators(report.templatepath);
    head->setText(text);
    v->addWidget(head);
    auto* body = new QPlainTextEdit(this);
    body->setObjectName(QStringLiteral("viewer"));
    body->setReadOnly(true);
    body->setPlainText(report.templatetext);
    if (report.templatetext.isEmpty()) {
        body->hide();
        v->addStretch(1);
    } else {
        v->addWidget(body, 1);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(buttons);
    resize(600, 420);
}

}  // namespace gj::reports
