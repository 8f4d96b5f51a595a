#include "reports/bill_printing.h"

#include <QStringList>
#include <optional>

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

namespace {

// The pages of each of `bills` as it runs, laid out once to count them.
qsizetype countedpages(ProjectReport& report, const QList<int>& bills) {
    report.setpagenumbering({});
    qsizetype total = 0;
    for (int k : bills) {
        report.viewertag = QString::number(k);
        total += report.run().size();
    }
    return total;
}

// Runs `take` over the runs of `bills` of a report paged by bill, in the
// order given, their pages numbered through the whole ("第k页 共N页", and
// the running page numbers (编页) on from the report's first page); `begin`
// starts the whole, `take` false stops. Unless `countfirst`, the count is
// taken to be a page a bill until a bill shows otherwise; then the bills
// are laid out once to count their pages and the whole is begun again (a
// printer's jobs cannot be taken back: printing counts first). Afterwards
// the report shows the bill it showed, and the page counter stands past
// the whole. False when `take` stopped.
bool numberedbills(ProjectReport& report, const QList<int>& bills, const std::function<void()>& begin,
                   const std::function<bool(ProjectReport&)>& take, bool countfirst = false) {
    const QString shown = report.viewertag;
    bool counted = countfirst, ok = true;
    qsizetype total = counted ? countedpages(report, bills) : bills.size();
    for (bool again = true; again;) {
        again = false;
        begin();
        qsizetype before = 0;
        for (qsizetype i = 0; i < bills.size() && ok && !again; ++i) {
            report.viewertag = QString::number(bills[i]);
            report.setpagenumbering({int(before) + 1, int(total)});
            report.run();
            before += report.pagecount();
            // More pages than the count leaves the bills still to come.
            again = !counted && before + (bills.size() - 1 - i) > total;
            if (!again) ok = take(report);
        }
        if (ok && !counted && !again && before != total) again = true;
        if (again) {
            total = countedpages(report, bills);
            counted = true;
        }
    }
    report.setpagenumbering({});
    if (ok) reportstate().pagecounter = report.firstpage + int(total);
    report.viewertag = shown;
    if (!bills.isEmpty()) report.run();
    return ok;
}

// Runs `take` over the report as a file takes it: once over the pages it
// shows, or, when it is paged by bill, over every bill's run in bill order,
// numbered through the whole (numberedbills).
bool everybill(ProjectReport& report, const std::function<void()>& begin,
               const std::function<bool(ProjectReport&)>& take) {
    if (report.billpagecount <= 0 || reportstate().supplementmode != 0) {
        begin();
        return take(report);
    }
    QList<int> bills;
    for (int k = 1; k <= report.billpagecount; ++k) bills << k;
    return numberedbills(report, bills, begin, take);
}

}  // namespace

QList<int> printbills(ProjectReport& report, const QList<int>& bills, const std::function<bool(ProjectReport&)>& print) {
    QList<int> printed;
    numberedbills(
        report, bills, [] {},
        [&](ProjectReport& r) {
            if (print(r)) printed << int(num::val(r.viewertag));
            return true;
        },
        true);
    return printed;
}

Pages billpages(ProjectReport& report, const QList<int>& bills) {
    Pages all;
    numberedbills(report, bills, [&all] { all.clear(); }, [&all](ProjectReport& r) {
        all += r.pages();
        return true;
    });
    return all;
}

Pages wholereport(ProjectReport& report) {
    Pages all;
    everybill(report, [&all] { all.clear(); }, [&all](ProjectReport& r) {
        all += r.pages();
        return true;
    });
    return all;
}

bool writewholepdf(ProjectReport& report, const QString& path, const QString& title, QString* error) {
    // A paged report's pages are painted a few dozen at a time: laying out
    // and painting each keep their own working set warm, and the pages held
    // stay few. A whole begun again starts a new file.
    std::optional<PdfPages> pdf;
    Pages batch;
    const bool ok = everybill(
        report,
        [&] {
            batch.clear();
            pdf.reset();
            pdf.emplace(path, title);
        },
        [&](ProjectReport& r) {
            batch += r.pages();
            if (batch.size() < 64) return true;
            const bool added = pdf->add(batch);
            batch.clear();
            return added;
        });
    if (ok) pdf->add(batch);
    return pdf->finish(error);
}

bool writewholexlsx(ProjectReport& report, const QString& path, const QString& title, const XlsxOptions& options,
                    QString* error) {
    std::optional<XlsxReportSheet> sheet;
    everybill(report, [&] { sheet.emplace(title, options); }, [&sheet](ProjectReport& r) {
        sheet->add(r);
        return true;
    });
    return writexlsxcontent({sheet->take()}, path, error);
}

void showbill(ProjectReport& report, int bill) {
    if (bill < 1 || bill > report.billpagecount) return;
    report.viewertag = QString::number(bill);
    report.run();
    if (report.shown) report.shown(report);
}

}  // namespace gj::reports
