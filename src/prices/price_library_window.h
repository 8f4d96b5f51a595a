#pragma once
// The price library window (价格库, Frmjgk) as far as other windows need it
// today: the caption of its managing level, which the quota library window
// sets when a level is entered there. The window itself is still to come.
#include <QString>

namespace gj::prices {

// "价格库", "价格库-系统管理" or "价格库-用户管理".
QString pricelibrarycaption();
void setpricelibrarycaption(const QString& caption);

}  // namespace gj::prices
