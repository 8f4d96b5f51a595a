#pragma once
// A shipped report template run as the report tab runs it: loaded from the
// program's 报表文件, its records fetched by the report events of a project
// window (query rewrites, report sheets, the titled builders), its pages
// laid out; the pages' text dump and the records' values for the checks.
#include <memory>

#include "reports/engine/report_pages.h"
#include "reports/report_events.h"
#include "reports/report_services.h"
#include "support/test_support.h"

namespace gj::test {

// The records' values of one field, as text.
inline QStringList recordvalues(const reports::ProjectReport& report, const char* field) {
    QStringList out;
    const int f = report.fieldindex(QString::fromUtf8(field));
    for (int r = 0; r < report.recordcount(); ++r) out << report.value(r, f).toString();
    return out;
}

struct RenderedReport {
    reports::ProjectReport report;

    QString render(project::ProjectSession& session, const QString& file) {
        reports::TemplateError error;
        EXPECT_TRUE(report.loadfromfile(dataBuild() + QStringLiteral("/报表文件/") + file + QStringLiteral(".vxbb"),
                                        &error))
            << error.message.toStdString();
        auto h = std::make_unique<reports::ProjectReportEvents>();
        h->session = &session;
        report.handlers = std::move(h);
        report.viewertag = QStringLiteral("1");
        report.setevents(report.handlers.get());
        reports::reportstate().reportsetready = 0;
        report.run();
        return reports::dumppages(report.pages());
    }

    QStringList values(const char* field) const { return recordvalues(report, field); }
};

// A fixture over `Base` whose report state (page counter, per-item report,
// batches) starts and ends empty.
template <class Base>
class WithReportState : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        reports::reportstate() = {};
    }
    void TearDown() override {
        reports::reportstate() = {};
        Base::TearDown();
    }
};

}  // namespace gj::test
