#pragma once
// Labour prices worked out from wage tables. Five parameter tables
// (PriceManualBase 基本工资标准, PriceManualArea 地区工资系数,
// PriceManualAuxiliary 辅助工资标准, PriceManualAppend 工资附加费标准,
// PriceManualOther 其他) hold named values; each labour resource has a tree
// of build-up rows (PriceManulCalFoundation, layerid four characters a
// level) whose calculation basis names those values. calcresourceprice
// works the tree out and stores the price of its isprice row as the
// resource's quota and market price through savescdj.
//
// The labour resource being computed is session.manualpricecode and the
// Name of its PriceManualBase row session.manualpricename (the price terms
// read them; whoever starts a calculation sets them).
//
// The dialog Frmrgjs edits the five tables through the steps below; table
// and field names come only from the fixed list, values are bound.
#include <QList>
#include <QString>
#include <QStringList>

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

// pricetermexpr(text): the arithmetic expression of a calculation basis.
// Only what stands inside the first "[" … "]" counts (when there is one);
// digits, + - * / ( ) and a decimal point after a digit are copied, "×" is
// "*", "÷" "/", "元" is dropped, "%" is "*0.01", and every other run of characters
// is a term name replaced by its value (pricetermvalue). A digit right
// after a term name is part of the name.
QString pricetermexpr(project::ProjectSession& session, const QString& text);

// pricetermvalue(name): the value of a named term, the first table that has
// it winning: PriceManualBase by Name (基本工资标准: the row of the labour
// code being computed), PriceManualArea by AreaName (地区工资系数: the
// project's region class), PriceManualAuxiliary by Item, PriceManualAppend
// by Item (Cj for a grade named with 初级工, else GzAndAdvance),
// PriceManualOther by Name, then the build-up row of that Name of the
// labour code being computed. Base and auxiliary rows give Hinge for the
// project class 枢纽工程, else WaterAndRiver. "0" for a name found nowhere;
// a leading "." gets a "0".
QString pricetermvalue(project::ProjectSession& session, const QString& name);

// calcresourceprice(code): the build-up rows of labour resource `code`:
// every row's formula1 := pricetermexpr(formula); then, deepest level
// first (stored order within a level), a row with a formula1 takes its
// value (jsbl; a formula the evaluator rejects leaves the row's Price), a
// row without one but with children the sum of its direct children, other
// rows keep their Price. The last row in stored order ticked isprice gives
// the price at "0.00", stored with savescdj("dedj") then savescdj("scdj").
// Returns whether a price was stored; a database failure is told and
// changes nothing.
bool calcresourceprice(project::ProjectSession& session, const QString& code);

// ---- Frmrgjs, 设置人工单价计算 ----

struct LabourTable {
    QString table;     // PriceManualBase …
    QString caption;   // the option button's caption
    QStringList heads; // column captions from column 1
    QList<int> widths; // twips, columns 1 …
    QString select;    // its query, id last
};
// The five tables in option order.
const QList<LabourTable>& labourtables();

// Shows table `index` in the grid (two fixed rows: captions, then the
// hidden field names; the id column last and hidden); the grid's "tag"
// property names the table.
void showlabourtable(project::ProjectSession& session, grid::GridData& grid, int index);

// The edited cell (row, col) of the grid, whose text changed from oldtext,
// stored at once into its field of the row whose id is in the last column.
// A table outside the list or a field it lacks stores nothing; a text that
// is no number in a number field is told and the cell gets its old text.
// Returns whether it was stored.
bool savelabourcell(project::ProjectSession& session, grid::GridData& grid, int row, int col,
                    const QString& oldtext);

// OK of Frmrgjs: for every PriceManualBase row in id order the labour code
// and name become the ones computed and calcresourceprice runs; then the
// summary grid (mstj(12)) shows its category again. Returns how many
// prices were stored.
int calclabourprices(project::ProjectSession& session);

}  // namespace gj::prices
