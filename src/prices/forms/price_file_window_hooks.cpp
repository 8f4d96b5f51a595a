/*
 * Keeps one shared set of hooks, empty at first and emptied again by the reset.
 */
#include "prices/forms/price_file_window_hooks.h"

namespace gj::prices {

PriceFileWindowHooks& pricefilewindowhooks() {
    static PriceFileWindowHooks hooks;
    return hooks;
}

void resetpricefilewindowhooks() { pricefilewindowhooks() = PriceFileWindowHooks{}; }

}  // namespace gj::prices
