#pragma once
// The market-price pick list (Frmscdj, "选择市场价格"): when a price file
// offers several prices for one resource, the price import fills the list
// with them and the user picks one for the resource summary's current row.
// The pick itself is here, without the form.
#include <QString>
#include <QStringList>

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// One list item: the price padded with blanks to 10 characters, then the
// price's note.
QString marketpriceitem(const QString& price, const QString& note);

// The price of an item: its text up to the first blank (all of it when it
// has none).
QString itemprice(const QString& item);

// pickmarketprice(item): a price that is a number goes, in bold, into the
// market-price column (prices::marketpricecolumn: 7, or the build-up's scdj
// column) of the current row of the resource summary (mstj(12)) and is
// stored as the market price of that row's resource (column 1) through
// prices::savescdj. Anything else stores nothing. Returns whether a price
// was stored.
bool pickmarketprice(project::ProjectSession& session, const QString& item);

}  // namespace gj::sheet
