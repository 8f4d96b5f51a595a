#include "reports/bill_printing.h"

#include <QStringList>

#include "platform/numbers/numbers.h"
#include "reports/report_services.h"

namespace gj::reports {
namespace {

// A whole bill number of a text; nullopt when it is none.
std::optional<int> wholenumber(const QString& text) {
    const auto v = num::numberOf(text);
    if (!v || *v != double(qint64(*v)) || *v > 1e6 || *v < -1e6) return std::nullopt;
    return int(*v);
}

}  // namespace

BillChoice billstoprint(BillRange range, const QString& text, int current, int n) {
    BillChoice out;
    switch (range) {
    case BillRange::All:
        for (int k = 1; k <= n; ++k) out.bills << k;
        return out;
    case BillRange::Current:
        out.bills << current;
        return out;
    case BillRange::Range:
        break;
    }
    if (text.trimmed().isEmpty()) {
        out.message = QStringLiteral("请指定输出页范围！");
        return out;
    }
    if (const qsizetype dash = text.indexOf(QLatin1Char('-')); dash >= 0) {
        const auto start = wholenumber(text.left(dash));
        const auto end = wholenumber(text.mid(dash + 1));
        if (!start || *start < 1 || *start > n) {
            out.message = QStringLiteral("起始页输入有误！");
            return out;
        }
        if (!end) {
            out.message = QStringLiteral("结束页输入有误！");
            return out;
        }
        if (*start > *end) {
            out.message = QStringLiteral("结束页要大于起始页！");
            return out;
        }
        for (int k = *start; k <= qMin(*end, n); ++k) out.bills << k;
        return out;
    }
    for (const QString& item : text.split(QLatin1Char(','))) {
        const auto k = wholenumber(item);
        if (k && *k >= 1 && *k <= n) out.bills << *k;
    }
    return out;
}

QList<int> printbills(ProjectReport& report, const QList<int>& bills, const std::function<bool(ProjectReport&)>& print) {
    QList<int> printed;
    const QString shown = report.viewertag;
    for (int k : bills) {
        report.viewertag = QString::number(k);
        report.run();
        if (print(report)) printed << k;
    }
    report.viewertag = shown;
    if (!bills.isEmpty()) report.run();
    return printed;
}

namespace {

// Runs `run` over the report as a file takes it: over each bill's run in
// bill order when the report is paged by bill (the report then runs again
// for the bill it showed), else once over the pages it shows.
void everybill(ProjectReport& report, const std::function<bool(ProjectReport&)>& run) {
    if (report.billpagecount <= 0 || reportstate().supplementmode != 0) {
        run(report);
        return;
    }
    QList<int> bills;
    for (int k = 1; k <= report.billpagecount; ++k) bills << k;
    printbills(report, bills, run);
}

}  // namespace

Pages wholereport(ProjectReport& report) {
    Pages all;
    everybill(report, [&all](ProjectReport& r) {
        all += r.pages();
        return true;
    });
    return all;
}

bool writewholepdf(ProjectReport& report, const QString& path, const QString& title, QString* error) {
    PdfPages pdf(path, title);
    // A paged report's pages are painted a few dozen at a time: laying out
    // and painting each keep their own working set warm, and the pages held
    // stay few.
    Pages batch;
    everybill(report, [&](ProjectReport& r) {
        batch += r.pages();
        if (batch.size() < 64) return true;
        const bool ok = pdf.add(batch);
        batch.clear();
        return ok;
    });
    pdf.add(batch);
    return pdf.finish(error);
}

bool writewholexlsx(ProjectReport& report, const QString& path, const QString& title, const XlsxOptions& options,
                    QString* error) {
    XlsxReportSheet sheet(title, options);
    everybill(report, [&sheet](ProjectReport& r) {
        sheet.add(r);
        return true;
    });
    return writexlsxcontent({sheet.take()}, path, error);
}

void showbill(ProjectReport& report, int bill) {
    if (bill < 1 || bill > report.billpagecount) return;
    report.viewertag = QString::number(bill);
    report.run();
    if (report.shown) report.shown(report);
}

}  // namespace gj::reports
