/*
 * Sends laid-out report pages to a QPrinter and picks the printer name to use. printreport unpacks
 * a report's own settings into printwithdialog, which does the printing. A false result covers
 * empty pages, a cancelled dialog and a failed print, but only the failure is told to the user.
 */
#include "reports/forms/report_print.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/ui/messages.h"
#include "reports/engine/report.h"

namespace gj::reports {

bool printwithdialog(const Pages& pages, const QString& title, int copies, bool collate, const QString& printername,
                     QWidget* parent, bool dialog) {
    if (pages.isEmpty()) return false;
    QPrinter printer(QPrinter::HighResolution);
    if (!printername.isEmpty()) printer.setPrinterName(printername);
    printer.setDocName(title);
    printer.setCopyCount(qMax(1, copies));
    printer.setCollateCopies(collate);
    printer.setFullPage(true);
    if (dialog) {
        // The dialog works on the same QPrinter, so what the user picks there replaces the
        // settings made above.
        QPrintDialog box(&printer, parent);
        box.setWindowTitle(QStringLiteral("打印"));
        if (box.exec() != QDialog::Accepted) return false;
    }
    // Validity is tested first, so paintpages is not called on an invalid printer.
    if (!printer.isValid() || !paintpages(pages, printer)) {
        ui::tell(QStringLiteral("报表[%1]未能打印：打印机不可用。").arg(title), ui::Style::Exclamation);
        return false;
    }
    return true;
}

bool printreport(const Report& report, QWidget* parent, bool dialog) {
    return printwithdialog(report.pages(), report.title(), report.copies(), report.collate(), report.printername(),
                           parent, dialog);
}

Printers installedprinters() { return {QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName()}; }

QString printerinuse(const QString& own, const Printers& printers) {
    if (!own.isEmpty() && printers.installed.contains(own)) return own;
    if (!printers.fallback.isEmpty() && printers.installed.contains(printers.fallback)) return printers.fallback;
    // value(0) gives an empty string for an empty list, where at(0) would be out of range.
    return printers.installed.value(0);
}

}  // namespace gj::reports
