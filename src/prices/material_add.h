#pragma once
// The add dialog Frmbczc as data: what the caller fills into its boxes and
// what its buttons do with them. Opened from the main window's commands
// (增加主材, 增加设备; tag empty) the resource becomes a sheet row of its own
// below the cursor with one composition record; opened from the
// composition panel (插入材料; tag "1") it is added to the current item's
// composition. Either way it may be saved into the user's library.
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
    QString tag;  // empty: a new sheet row; "1": the current item's composition
    // Combo1(2): the supply of a main material (甲供材, 乙供材) or the fee
    // file of an equipment ("id-name").
    QString supply;
};

inline const QString kOwnerSupplied = QStringLiteral("甲供材");

// What choosing a type puts into the supply / category box: its label, its
// list and the entry selected; for equipment with fee files the unit
// becomes "台". A type without "-" changes nothing (changes false).
struct TypeChoice {
    bool changes = false;
    QString code;   // the type's default code
    QString label;  // "主材供材方", "设备类别" or "类型:"
    QStringList supplies;
    QString selected;
    QString unit;   // empty: the unit stays
    QStringList names;  // the project's resource names of the class (5, 6)
};
TypeChoice choosetype(project::ProjectSession& session, const QString& type);

// A name chosen from the list: the first resource record of that name fills
// code, unit, name and prices; its note 甲供材 makes the supply 甲供材.
// False when no record has the name.
bool fillfromname(project::ProjectSession& session, const QString& name, MaterialEntry& entry);
// Enter in the code box: the user library's first material of the code
// fills name, unit and prices. False when the library has none.
bool fillfromlibrary(const QString& code, MaterialEntry& entry);

// What the main window's command fills for 增加主材 (main = true) or
// 增加设备 from the current row of the current sheet: the name of column
// 4, the unit of column 5 without its leading number, and as quantity that
// number (1 without one) times the quantity of column 8.
MaterialEntry materialentryfor(project::ProjectSession& session, bool main);

// The refusal of OK for the boxes as they are; empty when OK may go on.
QString materialentryproblem(const MaterialEntry& entry);

// OK. The code is resourcecode(code box, name, quota price). A supply text
// holding "-" names a fee file f whose rate is fl1 of its program row 2 in
// the current unit; another text is the supply s.
//  - Tag empty: a row of the type's kind is inserted at the cursor of the
//    current sheet (insertrow kind 4, so its refusals apply), given code,
//    name, kind, quantity ("q*1" as formula), unit, a link to the 子目 row
//    the cursor stood on, the market price, the fee file f, gcf 甲供材 for
//    an owner-supplied material and the rate r as sbfl for equipment, with
//    one composition record of consumption 1.
//  - Tag "1": the current row of the sheet is the item, refused unless it
//    is a quota or estimate item (compositionrefusal); without a library
//    quota (deid 0) it becomes an estimate item (估价, check3), else its
//    code gets "扩" after its base code; the record's consumption is the
//    quantity box; the composition grid's tag becomes the code.
// The record notes "增加" (甲供材 for an owner-supplied material); the row
// is priced and the sheet rolled up (mode 4). One transaction. False when
// nothing was added (refused or failed; told).
bool addmaterialrow(project::ProjectSession& session, const MaterialEntry& entry);

// 保存到库: the refusals of OK, then the material saved in the user library
// (prices/user_materials.h) under the code the boxes hold; the answer to
// show, "已成功补充[code] [name]材料到库中" or why nothing was saved. Empty
// for a type without "-" (nothing done).
QString savematerialtolibrary(const MaterialEntry& entry);

}  // namespace gj::prices
