#pragma once
// What the command buttons of the project window's lower panels and price
// bar do to the project (Fortb.Command1(0 … 33); the window's dispatcher is
// prices/forms/project_buttons.h): the composition panel's deletion and the
// add dialog's start values, the quota-price switch of the price bar, the
// fee-program panel's row and file commands, and the quantity-formula
// panel's lines, their copy and paste. Each works on the session's current
// unit, sheet, item (the sheet's current row) and grids mstj(n).
#include <QString>
#include <QtGlobal>
#include <optional>

#include "calc/graphic_formulas.h"
#include "prices/material_add.h"

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

// ---- composition panel (mstj 4) ----

// "是否删除[" code "]的材料"
QString deleteresourcequestion(const QString& code);

// "本子目已没有[" code "]的材料，未作删除！"
QString resourcegone(const QString& code);

// 删除(&D) (button 3): the composition grid's current resource, after the
// question, when the grid shows at least two resources (an item keeps its
// last one). A sheet row holding no resources of its own (a bill, whose
// panel sums its items') is refused first (compositionrefusal). The item's
// hlb record (the key in the last column) goes and the grid row with it; a
// key naming no record of the item deletes nothing and is told
// (resourcegone), the panel shown again. A 子目 row's code becomes its base
// code and "改"; the row is priced again and the sheet rolled up (mode 4);
// the resource summary is marked stale and the mix panel refreshed. One
// transaction: a failure is told and changes nothing. Returns whether a
// resource was deleted.
bool deleteresource(project::ProjectSession& session);

// The code prefix the picker pre-selects for 增加/替换 (buttons 1, 2): the
// composition grid's current code less its last two characters; empty when
// there is no current code or it is shorter than two characters.
QString pickerprefix(const project::ProjectSession& session);

// The add dialog's boxes for 插入(&A) (button 28): caption "插入材料", type
// "2-材料", tag "1" and, when the composition grid holds a resource, the
// name, unit, prices and consumption of its current row.
MaterialEntry compositionentry(const project::ProjectSession& session);

// ---- price bar ----

inline const QString kQuotaPriceQuestion = QStringLiteral("选择[是]市场单价=定额单价,[否]定额单价=市场单价？");
inline const QString kQuotaPriceConfirm = QStringLiteral("重新确认!是否把定额单价设置=市场单价？");

enum class QuotaPriceSwitch { None, MarketFromQuota, QuotaFromMarket };
// 定额价 (button 27): asks which way, and for "quota := market" asks again;
// then the prices of every labour, material, machine and mix record (class
// below 5) of the whole project are set in hlb, rcj and cjb in one
// transaction, every row of the project is marked for pricing (zjid 0),
// pricesdirty is set and the summary's category shown again. Main
// materials and equipment keep their prices.
QuotaPriceSwitch switchquotaprices(project::ProjectSession& session);

// ---- fee-program panel (mstj 6) ----

// The fee program the panel shows (calc::shownprogram: curfeefile, the
// sheet's own for 0) of the current unit marked "修改", and feetablesdirty.
void markfeefilechanged(project::ProjectSession& session);
// 插入下级 (kind 1, button 16) and 插入同级 (kind 0, button 30): a row into the
// fee program, the fee file marked when one was added. Returns the grid row.
int insertfeeprogramrow(project::ProjectSession& session, int kind);
// 删除行(&D) (button 17): the selected rows after the grid's question, the fee
// file marked when rows went. Returns the rows deleted.
int deletefeeprogramrows(project::ProjectSession& session);

// The folder 选择工程取费文件 (button 9) lists: the subfolder of 取费文件 named
// after the window's quota library when it holds a fee file (*.vxjf), else
// 取费文件 itself.
QString feefilefolder(const project::ProjectSession& session, const QString& programfolder);

inline const QString kDeleteFeeProgramQuestion = QStringLiteral("是否删除当前子目取费文件?");
// "当前子目取费文件正被" n "行子目使用，不能删除！"
QString feeprograminuse(int rows);
// 删除(&S) (button 24): the unit's sub-item fee file `id` with its program,
// after the question; refused while rows of the unit use it (their fee file
// is that id). One transaction. Returns whether it was deleted.
bool deletefeeprogram(project::ProjectSession& session, int id);

// ---- quantity-formula panel (mstj 9) ----

// The item's lines numbered 1, 2, … in their order (line, then key).
void renumberquantitylines(project::ProjectSession& session, qint64 id);

// 插入行(&I) (button 5): an empty line of the current item after the grid's
// current line (line 1 without one, line 2 on the header), before the old
// line of that number; the lines numbered again and shown with the new one
// current. Returns its grid row, -1 when there is no item or it could not
// be stored (told).
int addquantityline(project::ProjectSession& session);

inline const QString kDeleteLineQuestion = QStringLiteral("是否删除当前行？");
// 删除行(&D) (button 6): after the question, the lines of the grid's selection
// (its rows in either direction) of the current item; the rest numbered
// again, the item's quantity worked out again (jsgcl), the lines shown again
// with the line above the first deleted one current. Returns the lines
// deleted.
int deletequantitylines(project::ProjectSession& session);

// The copy of 复制公式 (button 20): the window's session it was made in and
// the item. Dropped when that session goes.
struct FormulaCopy {
    const project::ProjectSession* window = nullptr;
    qint64 row = 0;
    bool empty() const { return window == nullptr; }
};
FormulaCopy& formulacopy();
// 复制公式: the current item of the session.
void copyquantitylines(project::ProjectSession& session);
// The copy forgets a session that closes.
void forgetformulacopy(const project::ProjectSession& session);

inline const QString kPasteLinesQuestion = QStringLiteral("是否粘贴追加公式到当前计算表中?");
inline const QString kSameItem = QStringLiteral("请注意,导入工程量子目相同!");
// 粘贴公式 (button 21): nothing without a copy; after the question the copied
// item's lines, read now from its window's project, are appended to the
// current item numbered after its lines; pasting an item into itself is
// refused (kSameItem). The copy is used up by a paste; the lines are shown
// again and the quantity worked out. Returns the lines pasted.
int pastequantitylines(project::ProjectSession& session);
// The lines of item `from` in the project of `source`, read now in their
// order, appended to the current item of `session` numbered after its own
// lines (one transaction); then the lines are shown again and the item's
// quantity worked out. The current item itself is refused (kSameItem); an
// item without lines appends nothing. Returns the lines appended.
int appendquantitylines(project::ProjectSession& session, const project::ProjectSession& source, qint64 from);

// 图形计算 (button 14): what the graphic formula window shows for the current
// line: the recorded formula (none when its text has no ":"), the line's
// formula text and value.
struct GraphicLine {
    std::optional<calc::FormulaRecord> record;
    QString process;
    QString result;
};
GraphicLine graphicline(const project::ProjectSession& session);

}  // namespace gj::prices
