#pragma once
// Printing a report's pages on a printer (QPrinter): the report's printer
// (its name; the default printer when empty), copies and collation, with or
// without the print dialog.
#include <QString>
#include <QStringList>

#include "reports/engine/report_pages.h"

class QWidget;

namespace gj::reports {

class Report;

// Prints pages; with `dialog` the print dialog comes first (Cancel prints
// nothing). Returns whether the pages went to the printer; a printer that
// cannot be painted on is told.
bool printwithdialog(const Pages& pages, const QString& title, int copies, bool collate, const QString& printer,
                     QWidget* parent, bool dialog = true);
// The same for a report that has run, with its printer settings.
bool printreport(const Report& report, QWidget* parent, bool dialog);

// The printers of the machine: the installed ones and the system's default.
struct Printers {
    QStringList installed;
    QString fallback;  // the default printer; empty when none is set
};
Printers installedprinters();
// The printer a print goes to: the report's own when it is installed, else
// the default, else the first installed; empty when none is installed.
QString printerinuse(const QString& own, const Printers& printers);

}  // namespace gj::reports
