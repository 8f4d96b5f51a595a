#pragma once
// What the project window needs of the sheet editing part before that part
// is complete: deleting an item row with its detail records, giving sheet 19
// a layout before a unit is loaded, and hooks that the sheet editor
// installs for refreshing the lower tab, the outline of sheet 1, relinking
// quota rows to their bills and writing the sheet order back.
#include <QString>
#include <QVariant>
#include <functional>

#include "platform/db/database.h"

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// Row kinds whose rows own resources, conversions, item fees, quantity
// lines and mix contents.
inline const QString kKindsWithDetails = QStringLiteral("子目估价人工材料机械主材设备配合比");

// Deletes the detail records of a tjb row (hlb, hsb, gcf, gcl, cjhlb for a
// kind contained in kKindsWithDetails; tznr for a bill "清单"), then the row
// itself; with flag "-1" the row stays and its numeric fields from the
// ninth on are set to 0. An empty or non-numeric id does nothing.
void deleterow(db::Database& db, const QString& flag, const QVariant& id, const QString& lb);

// Makes sure sheet 19 has layout rows in bg (made from sheet 1's first
// fourteen columns and seven columns of its own), then loads the current
// unit (project::loadxm). The pricing mode and text are not used.
void setjjlb(project::ProjectSession& session, int pricingmode, const QString& sorttext);

struct SheetHooks {
    // Refreshes the lower tab page for the current row of the current sheet.
    std::function<void(project::ProjectSession&)> seletab;
    // Fills mstj(2) with the outline of sheet 1 of the current unit.
    std::function<void(project::ProjectSession&)> filloutlinegrid;
    // Links the unit's quota rows to the bills before them.
    std::function<void(project::ProjectSession&)> relinkquotas;
    // Writes the grid order back to tjb: mode 0 sheets 1, 10, 19; 1 sheet 1.
    std::function<void(project::ProjectSession&, int mode)> savesheetorder;
};
SheetHooks& sheethooks();

void seletab(project::ProjectSession& session);
void filloutlinegrid(project::ProjectSession& session);
// Without an installed procedure only the unit tree's totals are rolled up,
// which relinking ends with.
void relinkquotas(project::ProjectSession& session);
void savesheetorder(project::ProjectSession& session, int mode);

}  // namespace gj::sheet
