#pragma once
// The pages of a run as a display list, and everything drawn from it: a
// page is a list of items (text, line, frame, picture, rich text), each in
// millimetres from the page's top left and tagged with the band that made
// it. The same list is painted on the viewer, a printer and PDF, and
// dumped as text for the golden files.
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>

#include "reports/engine/report_template.h"

class QPagedPaintDevice;
class QPainter;

namespace gj::reports {

struct PageItem {
    enum class Kind { Text, Line, Frame, Picture, RichText };
    Kind kind = Kind::Text;
    // reportheader, pageheader, columnheader, groupNheader, detail, blank,
    // groupNfooter, reportfooterN, pagefooter.
    QString band;
    QString name;  // the control or column that made it
    QRectF rect;   // mm; a line runs from the top left to the bottom right
    QString text;  // laid out: its lines joined by "\n"; rich text: Qt rich text
    // A text the page wrapped: the text itself, with only the line breaks
    // it holds of its own ("\n"); empty when the page shows it unwrapped.
    QString unwrapped;
    FontStyle font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Center;
    double pen = 0.1;  // line and frame width, mm
    int record = -1;   // a detail cell: the record it shows
    QImage picture;
};

// The text of a text item as given, without the breaks the page's
// wrapping made: what a workbook cell holds.
inline const QString& typedtext(const PageItem& item) {
    return item.unwrapped.isEmpty() ? item.text : item.unwrapped;
}

struct Page {
    int number = 0;  // from 1 within the report
    QSizeF size;     // mm
    QList<PageItem> items;
};
using Pages = QList<Page>;

// The page size of a setup, in mm, turned for landscape.
QSizeF pagesize(const PageSetup& page);

// The text dump of pages: a header line per page, then one line per item,
// "band kind x y w h" in 0.1 mm and, for texts, the text in quotes (line
// breaks written \n). Fixed for a given layout whatever the machine's locale.
QString dumppages(const Pages& pages);

// Paints one page on a painter whose coordinates are 0.01 mm (the caller
// sets the transform: paintpages and the viewer do).
void paintpage(QPainter& painter, const Page& page);
// Paints the pages on a paged device (a printer or a PDF writer), each page
// set to its size and orientation with no margins. False when the device
// cannot be painted on.
bool paintpages(const Pages& pages, QPagedPaintDevice& device);

// Writes the pages as a PDF file (titled), the program's CJK font embedded;
// written beside and renamed, so a failure leaves no half file. False with
// a message naming the file on failure.
bool writepdf(const Pages& pages, const QString& path, const QString& title, QString* error);

// A PDF file written as its pages are made (a report run after run), so
// they need not all be held at once; as writepdf, written beside and put in
// place by finish, and nothing left when it fails or is never finished.
class PdfPages {
public:
    PdfPages(const QString& path, const QString& title);
    ~PdfPages();
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;
    // Paints the pages after those added before; false when they could not
    // be painted (finish then fails).
    bool add(const Pages& pages);
    // Ends the file (an empty A4 page when no page was added) and puts it in
    // place; false with writepdf's messages on failure.
    bool finish(QString* error);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace gj::reports
