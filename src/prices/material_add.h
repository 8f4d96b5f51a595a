#pragma once
// The add dialog Frmbczc (增加主材, 增加设备) as data: what the caller fills
// into its boxes and what OK does with them. Opened from the main window's
// commands (tag empty), the material or equipment becomes a sheet row of
// its own below the cursor with one composition record; the user library,
// the supply and category box and the composition-panel way (tag "1") are
// the dialog's later work.
#include <QString>
#include <QStringList>

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

inline const QString kNeedName = QStringLiteral("请录入名称！");
inline const QString kNeedQuotaPrice = QStringLiteral("请录入定额单价！");
inline const QString kNeedMarketPrice = QStringLiteral("请录入市场单价！");

// The fixed type list of the dialog.
const QStringList& materialtypes();
// The default code of a type number (1 "rgf001", 2 "clf001", 3 "jxf001",
// 5 "zcf001", 6 "sbf001", 8 "glf", 9 "zdj001"); empty for another.
QString defaultmaterialcode(int type);

// The boxes of the dialog.
struct MaterialEntry {
    QString caption;  // 增加主材 / 增加设备
    QString type;     // "5-主材", "6-设备" …
    QString code;     // empty: the type's default code
    QString name;
    QString unit;
    QString quantity = QStringLiteral("1");
    QString quotaprice = QStringLiteral("0");
    QString marketprice = QStringLiteral("0");
    QString tag;  // empty: a new sheet row
};

// What the main window's command fills for 增加主材 (main = true) or
// 增加设备 from the current row of the current sheet: the name of column
// 4, the unit of column 5 without its leading number, and as quantity that
// number (1 without one) times the quantity of column 8.
MaterialEntry materialentryfor(project::ProjectSession& session, bool main);

// The refusal of OK for the boxes as they are; empty when OK may go on.
QString materialentryproblem(const MaterialEntry& entry);

// OK with an empty tag: a row of the type's kind is inserted at the cursor
// of the current sheet (insertrow kind 4, so its refusals apply), given the
// code (resourcecode over the quota price), name, kind, quantity, unit, a
// link to the 子目 row the cursor stood on and the market price, with one
// composition record; then it is priced and the sheet rolled up (mode 4).
// False when nothing was added (refused or failed; told).
bool addmaterialrow(project::ProjectSession& session, const MaterialEntry& entry);

}  // namespace gj::prices
