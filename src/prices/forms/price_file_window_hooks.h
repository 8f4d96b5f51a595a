#pragma once
// The price-file window Frmjgwj as the price-file wizard reaches it: the
// wizard hands over the file it made or chose with loadjgwj(path, 1) and
// then shows the window modeless. The price-file window fills these when it
// is built; while they are empty the hand-over does nothing (the file the
// wizard made stays made, nothing else changes).
#include <QString>
#include <functional>

namespace gj::prices {

struct PriceFileWindowHooks {
    std::function<void(const QString& path, int mode)> loadjgwj;
    std::function<void()> show;
};

PriceFileWindowHooks& pricefilewindowhooks();
void resetpricefilewindowhooks();

}  // namespace gj::prices
