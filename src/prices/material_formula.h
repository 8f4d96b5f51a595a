#pragma once
// The material price formula of a project: one template of
// GljMaterialCalTempletSort (name CalSort, formula gs, explanation
// PriceFormula) chosen by the settings row 材料单价计算, whose formula gives
// the market price of a material from its own row of the price list (cjb).
//
// The formula comes from templates, project files and typed text, so it is
// never run as SQL: it is compiled over numbers, + - * / ( ) and the numeric
// price build-up fields of the price list (materialformulafields), and any
// other name or sign refuses it. An empty build-up field (transport cost,
// the purchase and storage rate, …) counts 0, as a cost nobody entered; an
// empty quota price, market price or coefficient, and a division by zero,
// give the formula no value: the price stays, and formulaprices says so.
//
// Every price the formula gives is stored through savescdj, so the items,
// the summary and the mixes follow. The summary edit, the Frmdjjs dialog and
// the closing of the utility and transport calculators all price through
// formulaprices here.
#include <QString>
#include <QStringList>
#include <optional>

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

// The fields a material formula may read: dedj, scdj, xs and the build-up
// fields dwyf, dwmz, zs, ycshl, ywshl, ywsh, cgbgfl, cgbgf, bsfl, bsf.
const QStringList& materialformulafields();

// Why the formula is refused (the program's own text); empty when it is
// acceptable. An empty formula is acceptable (it prices nothing).
QString materialformulafault(const QString& formula);

// The value of `formula` on the price-list row of `code`; none when the
// formula is empty or refused, the code not listed, or the value empty (a
// field without value, a division by zero).
std::optional<double> matpricevalue(db::Database& db, const QString& formula, const QString& code);
// The same with the window's formula (matpriceformula).
std::optional<double> matpricevalue(project::ProjectSession& session, const QString& code);

// formulaprices(codes): each code's market price from the window's formula,
// stored with savescdj("scdj", …); a listed code whose formula has no value
// keeps its price, and those are told in one box (unpricedmessage). A
// refused formula is told once ("材料单价计算公式有误…") and nothing is
// stored. Returns how many prices were stored.
int formulaprices(project::ProjectSession& session, const QStringList& codes);
// The box of materials the formula gives no value: "code name" lines.
QString unpricedmessage(const QString& formula, const QStringList& materials);

// ---- Frmdjjs, 设置材料单价计算公式 ----

struct FormulaTemplate {
    qint64 id = 0;  // CalSortID; 0 none
    QString name;   // CalSort
    QString formula;
    QString explanation;
};

// The template names in CalSortID order; the template of a name (the first
// one with it), none when there is none.
QStringList formulatemplatenames(db::Database& db);
std::optional<FormulaTemplate> formulatemplate(db::Database& db, const QString& name);

// What Frmdjjs shows at load: the template the settings row 材料单价计算
// names, else nothing (an empty template).
FormulaTemplate djjsstart(project::ProjectSession& session);

enum class DjjsOutcome {
    Saved,
    NoName,         // "请录入公式名称!" told; the dialog stays
    FormulaFault,   // the formula is refused, told; the dialog stays
    Failed,         // the database refused; told
};

// OK of Frmdjjs. `start` is the template as shown at load (its texts are
// the starting texts), `shown` the template whose texts the boxes hold now
// (its id is the one remembered), name, formula and explanation the boxes.
// A changed name goes to the row 材料单价计算 (when present), the gcxx row
// DJJS, the remembered template and matpricesort, and into the current cell
// of the information grid mstj(0); a changed formula into the template and
// matpriceformula, then every material (cjlb 2) is priced by it
// (formulaprices); a changed explanation into the template.
DjjsOutcome savedjjs(project::ProjectSession& session, const FormulaTemplate& start, qint64 shownid,
                     const QString& name, const QString& formula, const QString& explanation);

}  // namespace gj::prices
