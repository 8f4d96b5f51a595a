#pragma once
// Folder conversions/: what the conversion dialogs of a quota row are
// shown with, the unit-price split and the item-fee command of a sheet
// (item_fee_adjust.h). Calls project/ and calc/ (the roll-up); the
// conversion dialogs are reached through command_hooks.h and the row
// engine's dialogs.
//
// What the conversion and related-item dialogs of a quota row are shown
// with: the related items of a quota or material, the mix choices of a mix
// conversion and the step rules of a quota. Read from the window's quota
// library and the project's price list; nothing is written here.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

// The related items of a quota id (GJZMGLB.YZMID) or a material code
// (GJZMGLB.YCLH): one line per record, its fields in stored order as text.
// The category is accepted for the library browser's callers; code entry
// passes an empty one.
std::vector<QStringList> findrelatedquotas(project::ProjectSession& session, const QString& key,
                                           const QString& category);

// The choices of a mix conversion: mixtext is one mix code or two joined by
// "+"; each code gives "code\tname\tunit\tprice" from the project's price
// list, else from the quota library, else the code alone.
QStringList fillconvchoices(project::ProjectSession& session, const QString& mixtext);

// The step rules (hsxx hslb 4) of quota `quotaid`: "tsxx\thsnr" each.
QStringList applystepconv(project::ProjectSession& session, const QString& code, qint64 quotaid);

}  // namespace gj::conversions
