#pragma once
// Item fees (工程费调整): percentage fees on the labour, material, machine or
// management-fee base of one quota item, one gcf line per fee. The fee page
// of the lower tabs shows the lines of the selected item in mstj(8); its
// buttons (cmdqd 2 to 5) apply the fees of the sheet, cancel or delete fee
// lines and add a fee of the user's own.
//
// A line's base js is an arithmetic expression over the line's own bases
// rgfhj, clfhj, jxfhj and glfhj (numbers, + - * /, parentheses), or the
// text "砼单价" (the concrete of the item). It is evaluated by the program,
// never handed to the database; any other text is refused.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtGlobal>
#include <optional>

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

inline const QString kConcreteBase = QStringLiteral("砼单价");
inline const QString kAskCancelFees = QStringLiteral("是否要取消选中子目的工程费设置？");
inline const QString kNeedFeeName = QStringLiteral("请录入费用名称!");
inline const QString kBadFeeBase = QStringLiteral("请录入的公式不正确!");

// The four bases of a line.
struct FeeBases {
    double labour = 0, material = 0, machine = 0, management = 0;
};

// One fee line (gcf) of the fields named, the values bound in that order;
// fields are the program's own names, never typed text.
void insertfeeline(db::Database& db, const QStringList& fields, const QVariantList& values);

// Whether js is a base the program evaluates (empty counts as valid: no base).
bool validfeebase(const QString& js);
// The value of js over the bases; nullopt for a refused text. "砼单价" is
// the material base.
std::optional<double> feebasevalue(const QString& js, const FeeBases& bases);

// showfeeadjust: the fee grid mstj(8) for the current row of the current
// sheet (the overload: for the sheet row of that id). Only a quota row
// (子目) fills it, else the grid keeps only its fixed rows. Bases per class
// at market or quota prices (LowerTabView::feeatmarket), the management
// base from column 24; each line's hj from its own js; the lines as
// lb, mc, tz, js, xs, four shares, the four amounts hj × xs × share / 10000
// and the key. An item without lines shows the library's "无" rules of its
// chapter. Column 2 light yellow; the grid's current cell is kept.
void showfeeadjust(project::ProjectSession& session);
void showfeeadjust(project::ProjectSession& session, qint64 id);

// What an apply did.
struct FeeApplyReport {
    QStringList refused;  // fee names whose base was refused (not applied)
    int pseudoresources = 0;
    int feerows = 0;      // generated 费用 rows
};

// applyfeeadjust (cmdqd(2)): the fee lines of the current sheet of the
// current unit. Bases from each line's own js; option 24 on: pseudo
// resources gcftzrg/gcftzcl/gcftzjx & index & " " per unit of quantity
// from the item fees (a measure fee is only counted on sheet 10);
// off: generated 费用 rows at the end of each block (sheets with a 分部 or
// 工程 row). On sheet 10 the measure fees (措施费用) of the unit go under
// the 分部 row matched by "脚手架" or the fee name's first two characters.
// Rolled up with mode 1 (option 24 on) or 2. Refused bases are told once.
// A database failure is told; the sheet is left as the failed step left it.
FeeApplyReport applyfeeadjust(project::ProjectSession& session);

// cmdqd(3): asks kAskCancelFees, then deletes the fee lines of the sheet
// rows from the current row to the end of the selection.
void cancelitemfees(project::ProjectSession& session);
// cmdqd(5): deletes the fee named in column 1 of the fee grid's current row
// from every selected sheet row, after asking.
void deleteitemfee(project::ProjectSession& session);

// The add-fee dialog's boxes (Frmaddgcf).
struct NewItemFee {
    QString name = QStringLiteral("增加费用");
    QString base = QStringLiteral("rgfhj");
    QString rate = QStringLiteral("0");
    QString labour = QStringLiteral("100");
    QString material = QStringLiteral("0");
    QString machine = QStringLiteral("0");
    bool allitems = false;  // 所有子目, else 选中子目
};
enum class AddFeeOutcome { Added, NoName, BadBase };
// OK of Frmaddgcf: the refusals are told (the dialog stays); else a line
// per quota row of the selection (or of the sheet) and seletab.
AddFeeOutcome additemfee(project::ProjectSession& session, const NewItemFee& fee);

}  // namespace gj::conversions
