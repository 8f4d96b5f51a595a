#include "prices/price_library_window.h"

namespace gj::prices {

namespace {
QString& caption() {
    static QString c = QStringLiteral("价格库");
    return c;
}
}  // namespace

QString pricelibrarycaption() { return caption(); }
void setpricelibrarycaption(const QString& c) { caption() = c; }

}  // namespace gj::prices
