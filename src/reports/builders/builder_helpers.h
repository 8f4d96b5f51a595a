#pragma once
// Small rules several report builders share.
#include <QString>
#include <QStringList>

namespace gj::reports {

struct BuildContext;

// A row name split into its number prefix and the name: the first
// separator of `separators` that occurs at all in `text` is used (in the
// list's order, even when a later one stands earlier in the text); the
// prefix is the text before it, the name the text after it. Without any
// separator the prefix is empty and the name is the text.
struct NumberPrefix {
    QString prefix;
    QString name;
};
NumberPrefix splitnumberprefix(const QString& text, const QStringList& separators);

// Whether a row kind counts as one of a builder's kinds: `kind` occurs
// anywhere in the builder's kind string ("子目估价人工材料机械主材设备配合比费用"
// and the like); an empty kind counts as listed.
bool kindlisted(const QString& kind, const QString& kinds);

// The cell of row `row` at the position `name`: empty when the report lacks
// the position. A write to a missing position is skipped, so no builder
// writes into buffer column 0 by mistake.
QString poscell(const BuildContext& ctx, int row, const QString& name);
void setposcell(BuildContext& ctx, int row, const QString& name, const QString& text);

// Cells first … last column of row `from` copied into row `to` (nothing
// when first is 0: a missing position).
void copycells(BuildContext& ctx, int from, int to, int first);

// The column right after 市场合价, which takes a line's amount too; 0 where
// the report has no 市场合价, the column is past the last or another
// position names it (the group, a bill's cells).
int amountneighbour(const BuildContext& ctx);

// Whether a fee-program row (its formula, whether it has a rate, its
// outline code LayerID) sums the row numbered `row` (outline `layer`):
// without a rate, its formula is a sum of rows (F5+F6, f5, a range F1:F4)
// that names it, or it has no formula and the row stands directly below
// it. A row that prices a rate on others (F5 at 15 %) or works a figure
// from them (F1*0.5) sums nothing.
bool feerowsums(const QString& formula, bool rated, const QString& bylayer, int row, const QString& layer);

}  // namespace gj::reports
