#pragma once
// Unit-price apportioning ("单价分摊") of an item row: a new unit price is
// split over labour, material, machine and management in the proportions
// of the row's current price, and the labour, material and machine shares
// become the row's adjustment resources (hlb rgtz, cltz, jxtz), so that the
// repriced row carries the shares typed.
#include <QString>
#include <QtGlobal>
#include <functional>

namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

struct UnitPriceSplit {
    qint64 id = 0;
    double newprice = 0;  // boxes 1 and 8
    // The row's current unit price and its parts (tjb rgf, clf, jxf, and the
    // rest of the price as management).
    double oldprice = 0;
    double rgf = 0, clf = 0, jxf = 0, glf = 0;
    // The proposed new parts: the current ones scaled to the new price (all
    // management when the current price is 0), to 2 decimals, management
    // taking the rounding rest.
    double newrgf = 0, newclf = 0, newjxf = 0, newglf = 0;
};

// The load of the dialog: the current split of row id and the proposal for
// the typed price (a text that is no number counts 0).
UnitPriceSplit loadunitpricesplit(project::ProjectSession& session, qint64 id, const QString& newprice);

// OK: the row's adjustment resources take the shares, so that labour,
// material and machine of the row become rg, cl and jx per unit; missing
// adjustment records are added (price 1). The row is marked for repricing.
// One transaction; a database failure is rolled back and thrown on as
// db::DbError.
void applyunitpricesplit(project::ProjectSession& session, qint64 id, double rg, double cl, double jx);

// The dialog, installed by the window layer: shows the split of row id for
// the typed price modally; true when OK wrote it. Empty without a window.
using UnitPriceSplitDialog = std::function<bool(project::ProjectSession&, qint64 id, const QString& price)>;
UnitPriceSplitDialog& unitpricesplitdialog();

}  // namespace gj::conversions
