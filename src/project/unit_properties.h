#pragma once
// The properties of a node of the unit tree (项目属性, Frmxmname) as data:
// eight boxes bound to gcgl fields, read from the selected node's row and
// written back by OK.
#include <QList>
#include <QString>
#include <QStringList>

namespace gj::project {

class ProjectSession;

struct UnitPropertyBox {
    QString field;    // gcgl field
    QString caption;  // the box's label
};
// From the top: 项目序号 bzsj, 项目名称 mc, 项目类别 lb, 项目造价 zj,
// 建筑面积 xg, 指标单位 dw, 定额库 dek, 标段名称 bl.
const QList<UnitPropertyBox>& unitpropertyboxes();
enum UnitPropertyIndex { kPropBzsj, kPropMc, kPropLb, kPropZj, kPropXg, kPropDw, kPropDek, kPropBl };

// The texts of the selected node's row, one per box; all empty without a row.
QStringList readunitproperties(ProjectSession& session);

// A key typed in 项目造价: a node priced by a typed total is an estimate
// without a quota library.
void unitcosttyped(QStringList& texts);

// OK: writes the boxes into the selected node's row (an empty box stores a
// blank, but 定额库 stays empty; a text a number field cannot take leaves
// it unchanged), shows the name in the tree, passes a changed area to the
// node's descendants and rolls the totals up. False when the row is gone
// or the database refused (then nothing is written).
bool saveunitproperties(ProjectSession& session, const QStringList& texts);

}  // namespace gj::project
