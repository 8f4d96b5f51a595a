#pragma once
// Folder conversions/: what the conversion dialogs of a quota row are
// shown with, the unit-price split and the item-fee command of a sheet
// (item_fee_adjust.h). Calls project/ and calc/ (the roll-up); the
// conversion dialogs are reached through command_hooks.h and the row
// engine's dialogs.
//
// What the conversion dialogs of a quota row are shown with: the mix
// choices of a mix conversion and the step rules of a quota (the related
// items are libraries/related_items.h). Read from the window's quota
// library and the project's price list; nothing is written here.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

// The choices of a mix conversion: mixtext is one mix code or two joined by
// "+"; each code gives "code\tname\tunit\tprice" from the project's price
// list, else from the quota library, else the code alone.
QStringList fillconvchoices(project::ProjectSession& session, const QString& mixtext);

// The step rules (hsxx hslb 4) of quota `quotaid`: "tsxx\thsnr" each.
QStringList applystepconv(project::ProjectSession& session, const QString& code, qint64 quotaid);

}  // namespace gj::conversions
