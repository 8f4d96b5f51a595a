#pragma once
// The price-file wizard's library list (价格文件向导, Combo1(1)): filled
// once by the quick wizard's load with every quota library of 定额文件 and
// kept for the wizard itself.
#include <QString>
#include <QStringList>

namespace gj::prices {

// The quota libraries of a folder, by name: every *.dde file without its
// extension (five characters taken off when the name holds "dlde", four
// otherwise), in name order.
QStringList quotalibrarynames(const QString& folder);

// The list the price-file wizard offers.
QStringList& pricewizardlibraries();
void resetpricewizardlibraries();
// What the wizard's library box offers: the list the quick wizard filled,
// or, before the quick wizard has loaded, the libraries of quotafolder.
QStringList wizardlibraries(const QString& quotafolder);

}  // namespace gj::prices
