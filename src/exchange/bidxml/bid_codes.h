#pragma once
// The fixed codes of the Guangdong bid-evaluation files: the fee code that
// names the base of a fee row (CostBase) with its fee class (CostKind), and
// the small maps from the project's own texts and classes to the numbers
// the evaluation system reads.
#include <QString>

namespace gj::exchange {

// The fee code of a fee row from its base text, failing that from its name.
// The base is compared in lower case and exactly against the fixed list of
// bases (the first match wins); an empty base is replaced by the name as it
// stands. Only when no base matches, the name is searched for the words of
// the second list (case-sensitive), and the last word found wins.
// bidfeeclass holds the class of the last code found: a call that finds none
// leaves it as it was, so a caller that needs the class of one row's own
// code sets it to 0 first.
struct BidFeeCodes {
    int bidfeeclass = 0;
    QString bidfeecode(const QString& name, const QString& base);
};

// ProjectList Speciality of a unit from gcgl.lb: 装饰工程 1, 安装工程 2,
// 市政工程 3, 园林工程 4, anything else 0.
int specialitykind(const QString& lb);
// AreaKind of the main file from the bid's 地区类别 (gcxx dqlb): 二类 2,
// 三类 3, anything else 1.
int bidareakind(const QString& dqlb);
// AreaKind of the two price-analysis files from the project's own 地区类别
// setting: 一类 1, 二类 2, anything else 3.
int analysisareakind(const QString& regionclass);
// TenderInfo SuretyKind from the surety text: 支票 1, 电汇 2, 汇票 3,
// anything else (现金 among them) 0.
int suretykind(const QString& text);
// ResourceItem CostKind from the resource class cjlb: 1 → 1, 2 → 2, 3 → 9,
// 4 → 8, 5 → 4, 6 → 5, any other class itself.
int resourcecostkind(int cjlb);
// The cost kind of a fee-program formula, as the analysis files name a
// line's CostFormula: the formula in lower case reduced to the first of
// rgf, clf, jxf and glf it holds, in that order ("(RGF+JXF)*gcl" and
// "scrgf*gcl" are rgf, "scclf*0.5" is clf), else the lower-cased formula
// itself.
QString formulacostkind(const QString& formula);
// The CostCode of an analysis line: ZMDJ for the row code dj, ZMHJ for hj
// (any case), else the formula's cost kind.
QString analysiscostcode(const QString& rowcode, const QString& costkind);

}  // namespace gj::exchange
