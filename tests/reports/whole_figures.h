#pragma once
// Figures as the page draws them: each text item that is one figure
// (an amount, a quantity, a rate) is drawn on one line, within its box.
#include <QRegularExpression>
#include <QStringList>

#include "reports/engine/report_layout.h"
#include "reports/engine/report_pages.h"

namespace gj::test {

// An amount, a quantity or a rate as a page prints it ("1911487.55",
// "-12.500", "9.00%").
inline bool printedfigure(const QString& text) {
    static const QRegularExpression figure(QStringLiteral("^[-+]?[0-9][0-9,]*\\.[0-9]+%?$"));
    return figure.match(text).hasMatch();
}

// The figures of the pages that are broken over lines or drawn wider than
// their box, each described by page, band, box and text as drawn.
inline QStringList brokenfigures(const reports::Pages& pages) {
    QStringList out;
    for (const reports::Page& page : pages)
        for (const reports::PageItem& item : page.items) {
            if (item.kind != reports::PageItem::Kind::Text) continue;
            const QString& given = reports::typedtext(item);
            if (!printedfigure(given)) continue;
            const double width = reports::textwidth(item.text, item.font);
            if (item.text.contains(QLatin1Char('\n')) || width > item.rect.width() + 1e-6)
                out << QStringLiteral("page %1 %2 %3: \"%4\" (%5 mm in a box of %6 mm)")
                           .arg(page.number)
                           .arg(item.band, item.name, QString(item.text).replace(QLatin1Char('\n'), QStringLiteral("⏎")))
                           .arg(width, 0, 'f', 2)
                           .arg(item.rect.width(), 0, 'f', 2);
        }
    return out;
}

// The detail cells of the columns `names` (序号, 编码) the page breaks over
// lines where their text has no break of its own, each described by page,
// column and text.
inline QStringList brokencodes(const reports::Pages& pages, const QStringList& names) {
    QStringList out;
    for (const reports::Page& page : pages)
        for (const reports::PageItem& item : page.items) {
            if (item.kind != reports::PageItem::Kind::Text || item.band != QLatin1String("detail") ||
                !names.contains(item.name))
                continue;
            const QString& given = reports::typedtext(item);
            if (item.text.count(QLatin1Char('\n')) > given.count(QLatin1Char('\n')))
                out << QStringLiteral("page %1 %2: \"%3\" in a column of %4 mm")
                           .arg(page.number)
                           .arg(item.name, given)
                           .arg(item.rect.width(), 0, 'f', 1);
        }
    return out;
}

}  // namespace gj::test
