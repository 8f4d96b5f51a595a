#pragma once
// The cells of a grid view whose figure, code or unit the user sees cut off.
// Every data row and column is scrolled into view and painted first, as the
// user would scroll to it (a column grows when it paints a figure wider than
// itself); then each cell's text is measured against its column.
#include <QApplication>
#include <QScrollBar>
#include <QStringList>
#include <QStyleOptionViewItem>

#include "platform/grid/grid_data.h"
#include "platform/grid/grid_view.h"

namespace gj::test {

inline bool readasonetoken(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar ch : text)
        if (ch.isSpace() || ch.unicode() >= 0x2E80) return false;  // names and descriptions wrap or cut
    return true;
}

inline QStringList cutcells(grid::GridView& view) {
    const grid::GridData& g = *view.grid();
    const auto shown = [&](int r, int c) {
        return !view.isRowHidden(r) && !view.isColumnHidden(c) && view.columnSpan(r, c) == 1 &&
               readasonetoken(view.cellIndex(r, c).data(Qt::DisplayRole).toString());
    };
    for (int r = g.fixedRows(); r < g.rowCount(); ++r)
        for (int c = 0; c < g.colCount(); ++c) {
            if (!shown(r, c)) continue;
            const QModelIndex index = view.cellIndex(r, c);
            if (!view.viewport()->rect().contains(view.visualRect(index))) {
                view.scrollTo(index);
                QApplication::processEvents();
            }
            view.grab();
            QApplication::processEvents();
        }
    view.scrollToTop();
    view.horizontalScrollBar()->setValue(0);
    QApplication::processEvents();
    QStyleOptionViewItem option;
    option.font = view.font();
    option.fontMetrics = QFontMetrics(view.font());
    QStringList out;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r)
        for (int c = 0; c < g.colCount(); ++c) {
            if (!shown(r, c)) continue;
            const QModelIndex index = view.cellIndex(r, c);
            const int needed = view.itemDelegateForIndex(index)->sizeHint(option, index).width();
            if (needed > view.columnWidth(c))
                out << QStringLiteral("%1,%2 \"%3\" %4>%5")
                           .arg(r)
                           .arg(c)
                           .arg(index.data(Qt::DisplayRole).toString())
                           .arg(needed)
                           .arg(view.columnWidth(c));
        }
    return out;
}

}  // namespace gj::test
