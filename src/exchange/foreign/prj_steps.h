#pragma once
// The steps of the import of .prj cost files (prj_import.h) and the state
// they hand each other. Internal to exchange/foreign: the flow in
// prj_import.cpp calls them in their order, inside the import's one
// transaction, on the target unit only; each step reads the foreign file
// through the import's table cache (shared with the format-A import) and
// writes the target with bound values only. A row a step cannot use is
// left out and named in the report; a database failure throws db::DbError
// and ends the import.
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "exchange/foreign/bwepc_steps.h"
#include "exchange/foreign/prj_import.h"

namespace gj::exchange::prj {

// Foreign tables of format B.
inline const QString kGc = QStringLiteral("GC");
inline const QString kInfo = QStringLiteral("info");
inline const QString kSumCost = QStringLiteral("SumCostValue");
inline const QString kComplexity = QStringLiteral("复杂程度");
inline const QString kAdjustment = QStringLiteral("附加调整系数表");
inline const QString kWorkItem = QStringLiteral("WorkItem");
inline const QString kClItem = QStringLiteral("CLItem");
inline const QString kCost = QStringLiteral("Cost");
// Foreign tables of format C.
inline const QString kInformation = QStringLiteral("Information");
inline const QString kOtherCostList = QStringLiteral("OtherCostList");
inline const QString kProjectList = QStringLiteral("projectlist");
inline const QString kWorkList = QStringLiteral("WorkList");
inline const QString kQuotaName = QStringLiteral("QuotaName");
inline const QString kAddQuota = QStringLiteral("AddQuota");
inline const QString kMaterialList = QStringLiteral("MaterialList");
inline const QString kAddMaterial = QStringLiteral("AddMaterial");
inline const QString kCostList = QStringLiteral("CostList");

// The import's state: the format-A import's table cache and target, the
// dialog's choices and the sheet filled (bwepc::Import::sheet).
struct Import : bwepc::Import {
    Import(const db::TableSource& source, db::Database& target, qint64 unitid, ImportReport& account,
           const PrjChoices& chosen)
        : bwepc::Import(source, target, unitid, account), choices(chosen) {
        sheet = chosen.sheet();
    }
    PrjChoices choices;
};

// ---- shared by both layouts (prj_sheet.cpp) ----

// Deletes the target unit's rows of the sheet with their records; the
// next free id + 1 is the base of the unit rows' ids.
qint64 emptysheet(Import& im);
// A unit row's name: one without a space holding a full-width "）" gets a
// space after its first "）".
QString unitrowname(const QString& name);
// The commissioning group a unit row of sheet 19 stands for, by its name:
// ZTTS (整套), STTS (分系统), DTTS (单体), TSTS (特殊), the last match
// winning; empty for none.
QString commissioningcode(const QString& name);
// The rules by name of an other-cost row, after its formula: 勘察费 KCF
// and 设计费 SJF (计算); a sub-row (bl holding sep) named for a
// commissioning group takes its code (定额).
void othercostnamerules(const QString& mc, const QString& bl, QChar sep, QVariant& gs, QString& lb);
// The second pass over the unit's other costs (bl levels joined by sep):
// notes emptied, top rows numbered classes (st "_n"), a row without rate
// whose formula is empty or a number sums its direct sub-rows (with
// onechild, a single row below it of any depth is taken alone); then the
// formulas are checked.
void othercostsecondpass(Import& im, QChar sep, bool onechild);
// The level pass: from each top row of the unit's sheet down to depth 8,
// lbid = depth, lb = the level name (rows of kind 子目, 主材, 设备 keep
// theirs), zj = a running number over the rows at depth 2.
void levelpass(Import& im);

// ---- fee programs (prj_fees.cpp) ----

// One imported fee-program row before it is written.
struct FeeLine {
    QString mc;
    QString mc1;      // the foreign row's code
    QString note;     // the foreign formula as it came
    QString formula;  // the foreign formula to translate (may differ from note)
    QString gs;       // translated
    QVariant fl1;     // rate in percent as text; null: none
    QString where;    // where the row stands in the foreign file
};

// Fee files of the target unit for the imported sheet: removes the unit's
// non-fixed fee files of that sheet and gives out the ids that follow.
class FeeFiles {
public:
    explicit FeeFiles(Import& im);
    // The next id after the last one given (the first: 1 for sheet 1, 10
    // for sheet 10), skipping 19, 26 to 30 and ids the unit still uses.
    int next();
    // Adds the fylist row 建筑取费<id> / 安装取费<id> and writes the
    // program: the lines, the last one the total (hj), then 单价 and
    // 材机系数调整; each formula checked (a failing one is left empty and
    // reported); the rows ordered (dh1) and laid out in that order.
    void write(int id, const QList<FeeLine>& lines);
    // Items whose provisional key (<group>-) no fee file took lose it.
    void clearprovisional();

private:
    Import& m_im;
    int m_last;
    QSet<int> m_used;
};

// A foreign fee formula of format B in local form; `refrow` gives the row
// written for a foreign row code of the same group (nullopt when none).
QString getjs1(const QString& formula, const std::function<std::optional<int>(const QString&)>& refrow);
// One fee code or row name of format B.
QString getbl1(const QString& name, const std::function<std::optional<int>(const QString&)>& refrow);
// A foreign fee formula of format C in local form.
QString getjs2(const QString& formula);
// One fee-base name of format C; never empty.
QString getbl2(const QString& name);

// ---- format B (prj_format_b.cpp) ----
void othercostsb(Import& im);
void surveysettingsb(Import& im);
// false when the file has no unit rows (the import ends unchanged).
bool sheetb(Import& im);
void feesb(Import& im);

// ---- format C (prj_format_c.cpp) ----
void othercostsc(Import& im);
bool sheetc(Import& im);
void feesc(Import& im);

}  // namespace gj::exchange::prj
