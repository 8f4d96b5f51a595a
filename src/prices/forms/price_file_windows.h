#pragma once
// Puts the price-file window (Frmjgwj) and the weighting dialog (Frmjjg)
// behind the price command hooks. There is one price-file window: made on
// first use as a maximised child of the main window's area, closed (and its
// file with it) when the user closes it.
//
// The weighting dialog hands its result over to the current project window,
// or, with no project window current, offers to open it in the price-file
// window (weightinghandover).
#include <QMdiArea>
#include <QPointer>
#include <QString>
#include <functional>

#include "prices/weighted_prices.h"

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

class Frmjgwj;

struct PriceFileWindowServices {
    QString programfolder;
    QPointer<QMdiArea> area;
    // Owner of the modal dialogs.
    QPointer<QWidget> owner;
    // The main window's progress bar: (value, maximum); value 0 resets it.
    std::function<void(int value, int maximum)> progress;
    // The style of the main window's tool bars, which the window's own bar
    // takes when it is made.
    std::function<Qt::ToolButtonStyle()> toolbarstyle;
};

void installpricefilewindows(const PriceFileWindowServices& services);

// The price-file window; nullptr while none is open.
Frmjgwj* pricefilewindow();

// Frmjgwj.loadjgwj(file, lb) and showing the window: the window is made
// when there is none (and dropped again when it cannot load the file).
// False when the file was not loaded (the reason was told).
bool showpricefile(const QString& file, int lb);

// The hand-over of a weighting result: a price-file window showing the
// replaced file shows it again; then the current project window takes it
// (its price-file combo shows the result's name, and the result's prices go
// to the first category of its resource summary, drscjg, on the resource
// tab), or, without one, the question (mode word) "价格文件成功！是否打开？"
// opens it in the price-file window (all materials). True closes the dialog.
bool weightinghandover(const WeightingResult& result, WeightMode mode, project::ProjectSession* current);

// The weighting dialog with that caption, modal.
void showweighting(const QString& caption);

}  // namespace gj::prices
