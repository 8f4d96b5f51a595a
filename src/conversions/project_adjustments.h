#pragma once
// Adjustments of a whole sheet by one factor:
//  - 统一调整工程量: the quantities of the current sheet's rows multiplied by a
//    factor, or divided by it again ("按以上系数还原"), each row keeping the
//    factor in its quantity formula;
//  - 市场价系数: the market prices of one resource class or of all resources
//    multiplied by a coefficient (through prices::savexs);
//  - 材价系数调整: the material-price adjustment percentage of each section
//    (分部) of the current sheet and the calculation base of the fee line
//    "jctz".
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

inline const QString kFactorEmpty = QStringLiteral("调整系数不能为空!");
inline const QString kFactorOne = QStringLiteral("调整系数为1不能调整?");
inline const QString kAskFactorZero = QStringLiteral("是否把工程量全部调整为0?");
inline const QString kFactorNotNumber = QStringLiteral("调整系数需为数字!");
inline const QString kFactorTooLarge = QStringLiteral("调整系数可能太大!");
// A restore divides by the factor: 0 cannot be restored.
inline const QString kFactorZeroRestore = QStringLiteral("调整系数为0不能还原!");
inline const QString kPriceFactorNotNumber = QStringLiteral("请输入调价系数需为数字!");

// The checks of the factor box in their order. Refusals are told as
// warnings; AskZero asks kAskFactorZero first (No ends the click).
enum class FactorCheck { Ok, Empty, One, AskZero, NotNumber, TooLarge };
FactorCheck checkquantityfactor(const QString& text);
// The refusal text of a check (empty for Ok and AskZero).
QString factorcheckmessage(FactorCheck check);

// The quantity and its formula of one row after the factor: adjusting,
// q (to 3 decimals, half to even, when the unit factor f is 1) times k, the
// formula "q*k" or "(f×q*k)/f" with k as typed; restoring, q ÷ the box
// value, the formula the new quantity or "(f×new)/f".
struct ScaledQuantity {
    double quantity = 0;
    QString formula;
};
ScaledQuantity scalequantity(double q, double f, const QString& factortext, bool restore);

// 统一调整工程量 OK after the checks passed (and the question was answered
// Yes): the rows of the current sheet's grid from row 3 to the last, or with
// `selectedonly` the rows from the current row to the selection's end (in
// increasing order whichever way the selection was made), whose kind is an
// item, resource, mix, fee or empty kind and whose tjb row exists get the
// scaled quantity (tjb gcl, jsgs, zjid 0; grid columns 7 and 8). Then the
// sheet is rolled up (mode 1). Returns the rows changed. One transaction;
// a database failure is thrown as db::DbError with nothing written.
int adjustquantities(project::ProjectSession& session, const QString& factortext, bool restore, bool selectedonly);

// The class code of a choice of 市场价系数: 0 全部 "*", 1 人工 "1", 2 材料
// "2", 3 机械 "3", 4 主材 "5".
QString priceclasscode(int choice);
// 市场价系数 OK: a coefficient that is no number is told and refused
// (false); the value 0 is ignored without a message (false); otherwise
// prices::savexs scales the prices of the class (true, whatever it did).
bool scalemarketprices(project::ProjectSession& session, const QString& coefficient, int choice);

// 材价系数调整: one section row of the current sheet and unit.
struct SectionPercentage {
    QString zj;  // section number
    QString mc;
    QString jcxs;  // percentage as stored (empty when none)
};
struct SectionPercentages {
    std::vector<SectionPercentage> sections;  // by syid
    QString base;                             // gs of the first zjb row "jctz"
};
SectionPercentages loadsectionpercentages(project::ProjectSession& session);
// OK: each section's percentage (a text that is no number counts 0) into
// jcxs of the section rows of that number of the current sheet and unit;
// every row of the current sheet (all units) marked for repricing; the base
// into gs of every zjb row "jctz"; the fee programs composed again and the
// sheet rolled up (mode 2). The writes are one transaction (db::DbError).
void savesectionpercentages(project::ProjectSession& session, const std::vector<SectionPercentage>& sections,
                            const QString& base);
// Whether the current unit's fee summary (or a fee table it adds) takes the
// current sheet's 材机调整: jjctz for sheet 1, jctz for the measures.
bool feesummarytakesadjustment(project::ProjectSession& session);
inline const QString kAdjustmentNotInSummary =
    QStringLiteral("本工程的费用汇总没有引用材机调整（%1），调整额计入各子目，但不计入工程造价。");

}  // namespace gj::conversions
