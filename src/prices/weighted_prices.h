#pragma once
// Weighted and merged price files (加权价格文件 / 合并价格文件, Frmjjg) as
// data: the price files that may be combined, the formula that names them
// ("jgk1*1.2+jgk2": entry 1 weighted 1.2, entry 2 weighted 1) and the new
// price file made from them.
//
// Every code's price in the result is the weighted sum of the prices the
// named files give for it, divided by the number of files that gave one, so
// a material missing from some files keeps its full price. The weighted
// mode keeps the materials of the first file; the merged mode also takes
// the materials that only later files have. The result keeps the first
// file's alternatives (jgsy) and header (xt) and is written beside its
// target and renamed over it only when complete.
#include <QList>
#include <QString>
#include <QStringList>

namespace gj::prices {

enum class WeightMode { Weighted, Merged };

inline const QString kWeightedCaption = QStringLiteral("加权价格文件");
inline const QString kMergedCaption = QStringLiteral("合并价格文件");

// The mode of a dialog caption: merged for "合并价格文件", else weighted.
WeightMode weightmode(const QString& caption);
// "加权指导价" or "合并指导价".
QString modeword(WeightMode mode);

// The files the dialog lists: the folder and the names (without the
// extension) of its *.vxjg files that hold "价" but neither "加权" nor
// "合并"; entry n of the formula is names[n - 1].
struct WeightingList {
    QString folder;
    QStringList names;
};

// The subfolder of 价格文件 named after the quota library when it exists,
// else 价格文件 itself; no folder (an empty list) when neither exists.
WeightingList weightinglist(const QString& programfolder, const QString& quotalibname);

// A click on entry n: "jgk" n is added to the formula unless the formula
// already holds that text; an empty formula becomes it, one ending in "+"
// gets it appended, any other gets "+" and it.
QString addformulaterm(const QString& formula, int n);

struct FormulaTerm {
    QString text;       // the term as typed
    int entry = 0;      // the list entry it names (from 1); 0 when none
    double weight = 1;  // after "*"; 1 when missing or not a number
};

// The counted terms of a formula: terms separated by "+", each must hold
// "k"; the text after the first "k" (up to "*") is the entry number. Terms
// without "k" are left out. A term whose number is no whole number is kept
// with entry 0.
QList<FormulaTerm> formulaterms(const QString& formula);

struct WeightingResult {
    bool made = false;  // a result file was written
    QString path;       // the result file
    QString name;       // its name without the extension
    QString error;      // the message to show when nothing was written
};

// Makes the result of the formula: <first term's file><mode word>.vxjg in
// the list's folder. No counted term: nothing happens (made false, no
// error). A term naming no entry of the list, or a file that is no price
// file, stops it with a message naming the term or file; nothing is written.
WeightingResult weightpricefiles(const WeightingList& list, const QString& formula, WeightMode mode);

}  // namespace gj::prices
