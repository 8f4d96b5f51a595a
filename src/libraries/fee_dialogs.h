#pragma once
// What the small fee dialogs of a project window do: the fee-rate notes of
// the quota library (费率信息, flxx), the rate picker of a rate cell
// (选择费率), the unit's macro variables (系统宏变量) and their notes file
// (宏变量说明, 变量说明.txt), a new fee summary file (新建取费文件) and the
// project's pricing mode (选择文件类别). The dialogs in forms/ show them.
//
// Every value goes to the databases bound; writes into the current grid
// are stored through the sheet's saveauxcell, and fee tables are
// recalculated through calc::jfjs.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace gj::project {
class ProjectSession;
}

namespace gj::libraries {

inline const QString kNoFeeRates = QStringLiteral("没有相关费率文件!");
inline const QString kNoVariableNotes = QStringLiteral("没有找到变量说明文件!");
inline const QString kNeedFeeFileName = QStringLiteral("请录入费用文件名称!");
inline const QString kNeedFeeFileCode = QStringLiteral("请录入费用文件代号!");
inline const QString kFeeFileCodeTaken = QStringLiteral("请录入费用文件代号,已存在!");

// ---- 费率信息 ----
struct FeeRateNode {
    qint64 id = 0;
    QString name;  // FLMC
    std::vector<FeeRateNode> children;
};
// The flxx entries of the window's quota library, four levels deep, each
// level by ORD; nothing when the library has none (or no such table).
std::optional<std::vector<FeeRateNode>> feerateinfo(project::ProjectSession& session);
// The information text (FLXX) of an entry, empty when it has none.
QString feeratetext(project::ProjectSession& session, qint64 id, const QString& name);

// ---- 选择费率 ----
// The rates offered for the current row of the current grid: the cell four
// columns from the right, split at "|".
QStringList rateentries(project::ProjectSession& session);
// The rate of an entry: the text before "[", trimmed; else its leading run
// of digits and "."; nothing when that is no number either.
std::optional<QString> parserate(const QString& entry);
// Writes a rate into the current cell of the current grid and follows it
// up by grid: 6 marks the fee file changed, 11 recalculates its table,
// others the fee summary. False when the cell could not be stored.
bool applyrate(project::ProjectSession& session, const QString& rate);

// ---- 系统宏变量 ----
struct MacroVariable {
    QString name;     // bl
    QString caption;  // mc
    double value = 0; // je
    int level = 1;    // syid length / 2 (1 when empty)
};
std::vector<MacroVariable> loadbl(project::ProjectSession& session);
// The text the current cell gets for variable `name`: the name, or the
// cell's text + "+" + the name.
QString withvariable(const QString& celltext, const QString& name);
// Writes it into the current cell of the current grid and recalculates.
bool insertvariable(project::ProjectSession& session, const QString& name);

// ---- 宏变量说明 ----
// The first 100 lines of 变量说明.txt in the program folder; nothing when
// the file is missing.
std::optional<QStringList> variablenotes(const QString& programfolder);

// ---- 新建取费文件 ----
// "FYWJ" + the number of the unit's fee files made here + 1.
QString proposefeefilecode(project::ProjectSession& session);
struct NewFeeFile {
    QString message;  // the refusal, empty when added
    int id = 0;       // fylist.id of the new file
};
// Adds the fylist row (lb -1) of a new fee summary file of the current unit
// and makes it the window's fee-summary file. The template, when given, is
// loaded by the caller.
NewFeeFile addfeefile(project::ProjectSession& session, const QString& name, const QString& code);

// The fee-summary grid (mstj 13) after a new fee file: filled from the fee
// template `path` and stored as the new file's summary rows when the file
// exists; otherwise emptied to its fixed rows.
void loadfeetemplate(project::ProjectSession& session, const QString& path);

// ---- 选择文件类别 ----
// The caption of the pricing-mode tool miEbd: "招   标", "投   标",
// "标   底"; empty for other modes.
QString pricingmodecaption(int mode);
// Changes the pricing mode: the sheet order is saved, the mode set and
// written (its settings row added when missing) and the report tree
// rebuilt through the window. The same mode changes nothing: false.
bool setpricingmode(project::ProjectSession& session, int mode);

}  // namespace gj::libraries
