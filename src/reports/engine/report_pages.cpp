/*
 * Turns laid-out pages into output: a text dump, painting on a painter, and a PDF file. paintpage
 * draws in units of 0.01 mm and leaves the transform to its caller. For paged devices paintnext
 * sets that transform and the page layout, and both paintpages and PdfPages go through it.
 * PdfPages keeps one painter open across add calls; the file reaches its path only through finish,
 * since the destructor cancels a file still open.
 */
#include "reports/engine/report_pages.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <optional>

#include "reports/engine/report_layout.h"

namespace gj::reports {
namespace {

// Rich text of a template renders text and formatting only: no picture or
// style sheet is ever loaded from a file or the network.
class TextOnlyDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// Whole tenths of a millimetre, rounded to the nearest: 12.34 gives "123" and 12.36 gives "124".
QString tenths(double mm) { return QString::number(qRound(mm * 10.0)); }

QString escaped(const QString& text) {
    QString out = text;
    // The backslash has to be doubled first; done later, it would double the backslashes that the
    // other two replacements add.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return out;
}

QString kindname(PageItem::Kind kind) {
    switch (kind) {
    case PageItem::Kind::Text: return QStringLiteral("text");
    case PageItem::Kind::Line: return QStringLiteral("line");
    case PageItem::Kind::Frame: return QStringLiteral("frame");
    case PageItem::Kind::Picture: return QStringLiteral("picture");
    case PageItem::Kind::RichText: return QStringLiteral("richtext");
    }
    // Reached only by a value outside the enum. With no default in the switch, a compiler can warn
    // when a new kind has no name here.
    return {};
}

QString plainofrich(const QString& html) {
    TextOnlyDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

// Joins one horizontal and one vertical flag. No wrap flag is added, so drawText breaks a text
// only at the "\n" it already holds.
int alignflags(const PageItem& item) {
    int f = 0;
    switch (item.align) {
    case HAlign::Left: f |= Qt::AlignLeft; break;
    case HAlign::Center: f |= Qt::AlignHCenter; break;
    case HAlign::Right: f |= Qt::AlignRight; break;
    }
    switch (item.valign) {
    case VAlign::Top: f |= Qt::AlignTop; break;
    case VAlign::Center: f |= Qt::AlignVCenter; break;
    case VAlign::Bottom: f |= Qt::AlignBottom; break;
    }
    return f;
}

// From millimetres to the drawing unit: 25.4 mm becomes 2540, one inch, which is the divisor in
// paintnext's scale.
QRectF hundredths(const QRectF& r) { return QRectF(r.x() * 100, r.y() * 100, r.width() * 100, r.height() * 100); }

}  // namespace

// A size other than "A3" counts as A4. Landscape swaps the sides, so A3 gives 420 x 297.
QSizeF pagesize(const PageSetup& page) {
    const QSizeF a = page.size == QLatin1String("A3") ? QSizeF(297, 420) : QSizeF(210, 297);
    return page.landscape ? a.transposed() : a;
}

QString dumppages(const Pages& pages) {
    QString out;
    for (const Page& p : pages) {
        out += QStringLiteral("page %1 %2x%3\n").arg(p.number).arg(tenths(p.size.width()), tenths(p.size.height()));
        for (const PageItem& item : p.items) {
            out += item.band + QLatin1Char(' ') + kindname(item.kind) + QLatin1Char(' ') + tenths(item.rect.x()) +
                   QLatin1Char(' ') + tenths(item.rect.y()) + QLatin1Char(' ') + tenths(item.rect.width()) +
                   QLatin1Char(' ') + tenths(item.rect.height());
            // What follows the box depends on the kind: quoted words for texts, the pen width for
            // lines and frames, nothing for pictures.
            if (item.kind == PageItem::Kind::Text)
                out += QStringLiteral(" \"") + escaped(item.text) + QLatin1Char('"');
            else if (item.kind == PageItem::Kind::RichText)
                out += QStringLiteral(" \"") + escaped(plainofrich(item.text)) + QLatin1Char('"');
            else if (item.kind != PageItem::Kind::Picture)
                out += QLatin1Char(' ') + QString::number(item.pen, 'f', 2);
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// Items are drawn in list order, so a later one lies over an earlier one. The outer save and
// restore give the caller its pen, font and hints back.
void paintpage(QPainter& painter, const Page& page) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Most texts of a page share a few styles: the painter's font is made
    // and set again only when a text's style differs from the last text's.
    std::optional<FontStyle> fontset;
    for (const PageItem& item : page.items) {
        const QRectF r = hundredths(item.rect);
        switch (item.kind) {
        case PageItem::Kind::Text: {
            painter.setPen(QPen(Qt::black));
            // An empty optional differs from every style, so the first text sets its font whatever
            // the painter held before.
            if (fontset != item.font) {
                painter.setFont(reportfont(item.font));
                fontset = item.font;
            }
            painter.drawText(r, alignflags(item), item.text);
            break;
        }
        case PageItem::Kind::Line:
            // A pen of 0.1 mm is 10 units wide. The square cap adds half the pen width at each
            // end, so lines meeting at a corner leave no notch.
            painter.setPen(QPen(Qt::black, item.pen * 100, Qt::SolidLine, Qt::SquareCap));
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case PageItem::Kind::Frame:
            painter.setPen(QPen(Qt::black, item.pen * 100, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            break;
        case PageItem::Kind::Picture: {
            // Fitted into the box with its proportions kept, from the top left: a 200 x 100
            // picture in a 3000 x 3000 box is drawn 3000 x 1500.
            QSizeF s = item.picture.size();
            s.scale(r.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(r.topLeft(), s), item.picture);
            break;
        }
        case PageItem::Kind::RichText: {
            TextOnlyDocument doc;
            // Laid out for a device of 0.01 mm dots, the unit the page is
            // drawn in, so sizes the rich text gives in points keep their
            // size on every device.
            QImage hundredthsofmm(1, 1, QImage::Format_Mono);
            hundredthsofmm.setDotsPerMeterX(100000);
            hundredthsofmm.setDotsPerMeterY(100000);
            // Set before the text is laid out, because the layout measures fonts by this device.
            // It holds only a pointer, so the image has to live until the draw below.
            doc.documentLayout()->setPaintDevice(&hundredthsofmm);
            doc.setDefaultFont(reportfont(item.font));
            doc.setDocumentMargin(0);
            doc.setHtml(item.text);
            doc.setTextWidth(r.width());
            // The document draws from its own origin, hence the translate. The restore also brings
            // back the font that fontset remembers.
            painter.save();
            painter.translate(r.topLeft());
            const QRectF clip(0, 0, r.width(), r.height());
            painter.setClipRect(clip);
            QAbstractTextDocumentLayout::PaintContext ctx;
            ctx.clip = clip;
            // Otherwise text without a colour of its own would take the application palette's,
            // which can be light on a dark desktop.
            ctx.palette.setColor(QPalette::Text, Qt::black);
            doc.documentLayout()->draw(&painter, ctx);
            painter.restore();
            break;
        }
        }
    }
    painter.restore();
}

namespace {

// Paints a page on a paged device: the first begins the painter, each later
// one starts a new page; each set to its size and orientation.
bool paintnext(const Page& page, QPagedPaintDevice& device, QPainter& painter, bool first) {
    const bool landscape = page.size.width() > page.size.height();
    // QPageLayout takes the size upright and turns it by the orientation; a size already turned
    // would be turned back.
    const QSizeF portrait = landscape ? page.size.transposed() : page.size;
    const QPageLayout layout(QPageSize(portrait, QPageSize::Millimeter),
                             landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                             QPageLayout::Millimeter);
    // A layout applies to the next page started, so it is set before begin or newPage.
    device.setPageLayout(layout);
    if (first) {
        if (!painter.begin(&device)) return false;
    } else if (!device.newPage()) {
        return false;
    }
    painter.resetTransform();
    // 0.01 mm to device pixels; the page's top left is the paint area's.
    const double scale = device.logicalDpiX() / 2540.0;
    // At 1200 dpi a unit is 1200 / 2540 pixels, so a 210 mm width of 21000 units covers about
    // 9921. Without the reset above, each page's scale would multiply the last one's.
    painter.scale(scale, device.logicalDpiY() / 2540.0);
    paintpage(painter, page);
    return true;
}

}  // namespace

bool paintpages(const Pages& pages, QPagedPaintDevice& device) {
    QPainter painter;
    for (qsizetype i = 0; i < pages.size(); ++i)
        if (!paintnext(pages[i], device, painter, i == 0)) return false;
    // With no pages the painter was never begun; the call then still returns true.
    if (painter.isActive()) painter.end();
    return true;
}

// The painter draws on the writer and the writer writes into the file, so they are declared in the
// opposite order to the one they must be destroyed in.
struct PdfPages::Impl {
    QString path, name;
    QSaveFile file;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    // Counts pages over all add calls; 0 makes paintnext begin the painter instead of starting a
    // new page.
    qsizetype painted = 0;
    bool ok = true;
    explicit Impl(const QString& p) : path(p), name(QFileInfo(p).fileName()), file(p) {}
};

PdfPages::PdfPages(const QString& path, const QString& title) : m(std::make_unique<Impl>(path)) {
    m->ok = m->file.open(QIODevice::WriteOnly);
    // The writer stays null here; add checks ok before it uses the writer.
    if (!m->ok) return;
    m->writer = std::make_unique<QPdfWriter>(&m->file);
    m->writer->setTitle(title);
    m->writer->setCreator(QStringLiteral("gujia"));
    m->writer->setResolution(1200);
}

PdfPages::~PdfPages() {
    if (m->painter.isActive()) m->painter.end();
    m->writer.reset();
    if (m->file.isOpen()) m->file.cancelWriting();
}

bool PdfPages::add(const Pages& pages) {
    for (const Page& page : pages) {
        if (!m->ok) return false;
        m->ok = paintnext(page, *m->writer, m->painter, m->painted == 0);
        ++m->painted;
    }
    return m->ok;
}

bool PdfPages::finish(QString* error) {
    // A file no longer open, as after an earlier successful finish, makes this call fail.
    if (!m->file.isOpen() && m->ok) m->ok = false;
    // A blank A4 page also begins the painter, which has not been started when nothing was added.
    if (m->ok && m->painted == 0) add({Page{1, QSizeF(210, 297), {}}});
    // Ending the painter writes the closing part of the PDF, so it has to come before the commit.
    if (m->painter.isActive()) m->painter.end();
    m->writer.reset();
    if (!m->file.isOpen()) {
        if (error) *error = QStringLiteral("PDF文件[%1]无法写入：%2").arg(m->name, m->file.errorString());
        return false;
    }
    // Until the commit succeeds, an older file at the path stays as it was.
    if (m->ok && m->file.commit()) return true;
    m->file.cancelWriting();
    if (error) *error = QStringLiteral("PDF文件[%1]未能写成：%2").arg(m->name, m->file.errorString());
    return false;
}

bool writepdf(const Pages& pages, const QString& path, const QString& title, QString* error) {
    PdfPages pdf(path, title);
    // The result needs no check: a failure stays in ok, and finish reports it.
    pdf.add(pages);
    return pdf.finish(error);
}

}  // namespace gj::reports
