#pragma once
// Market prices of a project. A price stands in three places at once: the
// project price list (cjb), the resource rows of the items (hlb) and the
// resource summary of the unit (rcj). Every writer of a price goes through
// savescdj, which keeps the three in step, marks the items that use the
// resource for repricing, re-prices the mixes and machine shifts made of it
// and shows the changed rows of the summary grid (mstj(12)) in place.
#include <QList>
#include <QString>

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

struct PriceChange {
    QString code;
    double value = 0;
};

// What savescdj stored: the field written and, when it was stored, the
// resource and then every composite re-priced with it, each with the value
// it now has. Converts to whether the price was stored, so that
// `if (savescdj(...))` reads as before.
struct SavedPrices {
    bool stored = false;
    QString field;
    QList<PriceChange> changed;
    operator bool() const { return stored; }
};

// savescdj(field, code, value): the price field ("scdj" market price or
// "dedj" quota price) of resource `code` takes `value` on every resource row
// of the items (hlb, each owning item marked for repricing: tjb.zjid 0), in
// the summary (rcj) and in the price list (cjb). Then the composites that
// list it (cjphb, one level up) take the sum of their components' field in
// the price list at two decimals (compositeprice), in the same three places
// and with their items marked, as the options of hand-entered prices allow:
// both off every composite; option 20 on (mixes by hand) only machine shifts
// (class 3); option 13 on (machines by hand) only mixes (class 4); both on
// none. One transaction; pricesdirty set. The summary grid then shows each
// changed code's rows again (the price in its column, pricediffrow).
// Nothing is stored (told when the database refuses) for another field.
SavedPrices savescdj(project::ProjectSession& session, const QString& field, const QString& code, double value);

}  // namespace gj::prices
