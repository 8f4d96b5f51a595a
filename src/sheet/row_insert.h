#pragma once
// Adding one row at the cursor of an item sheet (grids 1, 10 and 19): the
// row at the cursor decides what may be added there, under which parent,
// at which outline level and grid position; divisions and bills get their
// running numbers; the new tjb record is written with zeroed amounts and
// then shown with the cursor in its code cell, ready for code entry.
//
// The cursor row of the grid is the master of the position and of the
// reference row: the reference row is the tjb row whose id stands in the
// cursor row's last column, and currowid only stands in for it when the
// cursor row holds no id. Callers that insert several rows in a row need do
// nothing in between: a successful insertion leaves the cursor on the new
// row and currowid = its id.
//
// Cost: the insertion looks only at the cursor row, its ancestors and its
// subtree in the grid, reads the reference row (and at most its parent) by
// id and, for a 分部 or 清单 row, one indexed maximum; it never walks the
// whole sheet, so it does not grow with the sheet.
#include <QList>
#include <QString>
#include <QtGlobal>
#include <utility>

namespace gj::project {
class ProjectSession;
}
namespace gj::grid {
class GridData;
}

namespace gj::sheet {

// Kind codes a caller passes (the value stored in tjb.delb).
enum RowKindCode : int {
    kKindNote = -1,     // 注解
    kKindHeading = 0,   // heading one level below the cursor row (工程, 单项, 分部 …)
    kKindSibling = 1,   // heading beside the cursor row
    kKindBill = 2,      // 清单
    kKindQuota = 3,     // 子目
    kKindMaterial = 4,  // 主材 (any other code makes a 主材 row too)
    kKindContent = 7,   // 内容 (stored with kind code 3)
};

// The refusals, exactly as the user sees them. A refusal adds nothing.
inline const QString kNeedBill = QStringLiteral("请先增加清单后才可以增加子目！");
inline const QString kNeedHeading = QStringLiteral("对不起!需要先添加工程！");
inline const QString kNoNoteHere = QStringLiteral("对不起!不能在当前位置插入注释行！");
inline const QString kPickRightRow = QStringLiteral("对不起!请选择正确的行,再执行本操作！");
inline const QString kNoteHasNoItems = QStringLiteral("注解不能添加子目！");
inline const QString kNoLayerSkip = QStringLiteral("不可跨层增加子目,请选择正确的分项！");
inline const QString kPickRelatedRow = QStringLiteral("对不起!请选择相关行,再执行本操作！");
// "当前行不可插入[" kind text "]行！"
QString kindrefusal(const QString& kindtext);

// insertrow(session, kindcode, grid): adds a row of the kind code at the
// cursor of mstj(grid) of the session's current unit. Grids 1, 10 and 19
// take an item row (the grid becomes the current sheet). The fee and
// summary grids hand over to calc::insertfeerow with the kind code as level
// (0 a next sibling, any other a last child) and give 0: grid 0 on the
// earthwork page (tbl土方计算), 6 zjb, 11 the table of feetablekind, 13
// hzb, 18 xmb. Grid 3 adds a feature line to the bill at the cursor of the
// current sheet (addfeatureline). Any other grid adds nothing and gives 0.
//
// Without a current unit nothing is added (every row belongs to a unit).
// Result: the grid row of the new row, 0 when nothing was added (a refusal
// has been shown through ui::tell, or held by a HeldRefusals below; a
// database failure has been shown too: the insertion is
// one transaction and a failed one leaves the database and the grid as
// they were). On success session.currowid is the new tjb id, the cursor
// stands on the new row in column 2 and session.sheetchanged is -1.
//
// A benchmark or generator that wants a quota row under a bill puts the
// cursor on the bill (or on a quota row of it) and calls
//   int row = insertrow(session, kKindQuota, 1);
//   qint64 id = session.currowid;  // valid when row > 0
int insertrow(project::ProjectSession& session, int kindcode, int grid);
// How the new item row is shown: drawn from its stored record, or with only
// its id and outline level for a caller that draws it itself (refreshrow)
// before anything reads its cells, as a batch does that writes more of the
// row first.
enum class NewRowDraw { Drawn, LeftToCaller };
int insertrow(project::ProjectSession& session, int kindcode, int grid, NewRowDraw draw);

// While it lives, a bill inserted into the grid leaves the running numbers
// of the grid's bills as they are: a batch that inserts many rows (the
// spreadsheet import) numbers the bills once when its rows are in
// (renumberbills), not once for each bill.
class DeferredBillNumbers {
public:
    explicit DeferredBillNumbers(const grid::GridData& grid);
    ~DeferredBillNumbers();
    DeferredBillNumbers(const DeferredBillNumbers&) = delete;
    DeferredBillNumbers& operator=(const DeferredBillNumbers&) = delete;

private:
    const grid::GridData* m_before;
};

// While it lives, insertrow shows none of its refusals (the texts above):
// it holds them here, each text once with the number of rows it refused,
// in the order first met, so that a batch that inserts many rows (the
// takeoff import) tells a refusal once and not once for every row. A
// failure of the database is still told where it happens.
class HeldRefusals {
public:
    HeldRefusals();
    ~HeldRefusals();
    HeldRefusals(const HeldRefusals&) = delete;
    HeldRefusals& operator=(const HeldRefusals&) = delete;
    void hold(const QString& text);
    const QList<std::pair<QString, int>>& refusals() const { return m_refusals; }

private:
    HeldRefusals* m_before;
    QList<std::pair<QString, int>> m_refusals;
};

}  // namespace gj::sheet
