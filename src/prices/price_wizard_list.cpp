/*
 * Supplies library names for a selection box from a shared list, or from a folder while that list
 * is empty.
 */
#include "prices/price_wizard_list.h"

#include <QDir>

namespace gj::prices {

QStringList quotalibrarynames(const QString& folder) {
    QStringList out;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.dde")}, QDir::Files,
                                                     QDir::Name | QDir::IgnoreCase);
    for (const QString& f : files) {
        const int cut = f.contains(QLatin1String("dlde"), Qt::CaseInsensitive) ? 5 : 4;
        // A name no longer than the cut would give an empty entry.
        if (f.size() > cut) out << f.left(f.size() - cut);
    }
    return out;
}

// Returned by reference: whoever fills or clears it changes what later calls of wizardlibraries
// offer.
QStringList& pricewizardlibraries() {
    static QStringList list;
    return list;
}

void resetpricewizardlibraries() { pricewizardlibraries().clear(); }

QStringList wizardlibraries(const QString& quotafolder) {
    const QStringList& loaded = pricewizardlibraries();
    return loaded.isEmpty() ? quotalibrarynames(quotafolder) : loaded;
}

}  // namespace gj::prices
