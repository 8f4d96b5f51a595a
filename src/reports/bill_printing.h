#pragma once
// Printing a report paged by bill (the print dialog Frmdy): which bills a
// choice names, and printing them one job each.
#include <QList>
#include <QString>
#include <functional>

#include "reports/engine/report_pages.h"
#include "reports/engine/report_xlsx.h"

namespace gj::reports {

class ProjectReport;

// The dialog's page range: all bills, the bill shown, or a range or list.
enum class BillRange { All, Current, Range };

// The bills a choice prints, in print order, or the message that keeps the
// dialog open ("请指定输出页范围！", "起始页输入有误！", "结束页输入有误！",
// "结束页要大于起始页！"). A range "s-e" is compared as numbers and its end
// cut to the bill count n; a list "1,3,5" takes its whole numbers 1 … n in
// the order given and passes over the rest.
struct BillChoice {
    QList<int> bills;
    QString message;
};
BillChoice billstoprint(BillRange range, const QString& text, int current, int n);

// Prints each bill as its own job: the viewer's tag takes the bill, the
// report runs again and `print` prints it (copies and collation are the
// report's). The jobs' pages are numbered through the bills printed, as
// one file of them is (billpages). Afterwards the report runs again for
// the bill it showed. Returns the bills printed.
QList<int> printbills(ProjectReport& report, const QList<int>& bills,
                      const std::function<bool(ProjectReport&)>& print);

// The pages of `bills` of a report paged by bill for one file, in the order
// given, numbered through the file (第k页 共N页 and the running page
// numbers); afterwards the report runs again for the bill it showed.
Pages billpages(ProjectReport& report, const QList<int>& bills);

// The report's pages for one file: every bill's pages in bill order when it
// is paged by bill (each bill's run as printing it makes it; the report then
// runs again for the bill it showed), else the pages it shows.
Pages wholereport(ProjectReport& report);
// The same pages written as a PDF file (writepdf), painted a few dozen at a
// time as the bills' runs make them.
bool writewholepdf(ProjectReport& report, const QString& path, const QString& title, QString* error);

// The same bills written as a workbook: the report's sheet holds a block per
// bill, in bill order (XlsxReportSheet), or the pages it shows when it is
// not paged by bill.
bool writewholexlsx(ProjectReport& report, const QString& path, const QString& title, const XlsxOptions& options,
                    QString* error);

// The report paged by bill shows bill `bill`: the viewer's tag takes it, the
// report runs again and its viewer is told (shown). Bills outside 1 … the
// bill count change nothing.
void showbill(ProjectReport& report, int bill);

}  // namespace gj::reports
