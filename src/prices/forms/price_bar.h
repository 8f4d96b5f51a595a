#pragma once
// The price bar of the resource tab, above the resource summary grid
// (mstj(12)): the price-file combo ImageCombo1(1) "选择价格文件" (the price
// files of the window's list, libraries.pricefiles); and the program's
// answer to the choice among a price file's alternative prices, the pick
// list Frmscdj placed beside the summary grid.
//
// wireimagecombos connects the window's three file combos, found by name:
// ImageCombo1(0) sub-item fee files, (1) price files, (2) fee files. A
// choice runs prices::imagecombo; before a price file is applied,
// `showfirstcategory` selects the first node of the category tree and shows
// it, so the tree and the summary grid agree. Each combo takes the window's
// current list of files when it is opened.
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <functional>

#include "prices/market_prices.h"

class QComboBox;
class QWidget;

namespace gj::sheet {
class Frmscdj;
}

namespace gj::prices {

QWidget* makepricebar(project::ProjectSession& session, QWidget* parent);

// Where the pick list goes for a project window at `window` (screen
// coordinates) whose summary grid is `gridheight` pixels high: its right
// edge 100 twips left of the window's right edge, its bottom 2050 twips plus
// the grid's height below the window's top.
QPoint choiceposition(const QRect& window, int gridheight, const QSize& dialog);

// Offers the alternatives in Frmscdj, modal, at choiceposition, the summary
// grid scrolled to the row.
class FrmscdjChooser : public PriceChooser {
public:
    FrmscdjChooser(QWidget* window, QWidget* summarygrid);
    ~FrmscdjChooser() override;
    void offer(project::ProjectSession& session, int row, const QStringList& items) override;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_grid;
    QPointer<sheet::Frmscdj> m_dialog;
};

void wireimagecombos(project::ProjectSession& session, QWidget* window, QWidget* summarygrid,
                     std::function<void()> showfirstcategory);

}  // namespace gj::prices
