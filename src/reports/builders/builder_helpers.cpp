/*
 * Holds the text, cell and fee-row rules the builders lean on. The cell helpers look a column up
 * by position name and treat 0 as missing, so a report without that position reads as empty and
 * ignores writes. The fee-row test works on the formula text alone and evaluates nothing.
 */
#include "reports/builders/builder_helpers.h"

#include <QRegularExpression>

#include "platform/grid/grid_data.h"
#include "reports/builders/build_context.h"

namespace gj::reports {

NumberPrefix splitnumberprefix(const QString& text, const QStringList& separators) {
    // List order decides, not place in the text: with space before 、 in the list, "1、土方 工程" splits
    // at the space into "1、土方" and "工程".
    for (const QString& sep : separators) {
        if (sep.isEmpty()) continue;
        const qsizetype at = text.indexOf(sep);
        if (at < 0) continue;
        return {text.left(at), text.mid(at + sep.size())};
    }
    return {QString(), text};
}

bool kindlisted(const QString& kind, const QString& kinds) { return kind.isEmpty() || kinds.contains(kind); }

QString poscell(const BuildContext& ctx, int row, const QString& name) {
    const int c = ctx.positions.at(name);
    return c > 0 ? ctx.buffer.text(row, c) : QString();
}

void setposcell(BuildContext& ctx, int row, const QString& name, const QString& text) {
    const int c = ctx.positions.at(name);
    if (c > 0) ctx.buffer.setText(row, c, text);
}

void copycells(BuildContext& ctx, int from, int to, int first) {
    if (first <= 0) return;
    for (int c = first; c < ctx.buffer.colCount(); ++c) ctx.buffer.setText(to, c, ctx.buffer.text(from, c));
}

int amountneighbour(const BuildContext& ctx) {
    int next = ctx.positions.at(QStringLiteral("市场合价"));
    if (next <= 0) return 0;
    ++next;
    // A neighbour that another position names holds that position's data, which an amount written
    // there would overwrite.
    for (auto it = ctx.positions.columns.cbegin(); it != ctx.positions.columns.cend(); ++it)
        if (it.value() == next) return 0;
    return next < ctx.buffer.colCount() ? next : 0;
}

bool feerowsums(const QString& formula, bool rated, const QString& bylayer, int row, const QString& layer) {
    if (rated) return false;
    // One outline level is three characters: "001002" stands directly below "001", while
    // "001002003" does not.
    if (formula.trimmed().isEmpty())
        return layer.size() == bylayer.size() + 3 && layer.startsWith(bylayer) && !bylayer.isEmpty();
    // The whole formula must be references joined by plus signs, so F1*0.5 fails here before any
    // reference is read.
    static const QRegularExpression sum(
        QStringLiteral("^\\s*[Ff]\\d+(?:\\s*:\\s*[Ff]\\d+)?(?:\\s*\\+\\s*[Ff]\\d+(?:\\s*:\\s*[Ff]\\d+)?)*\\s*$"));
    if (!sum.match(formula).hasMatch()) return false;
    static const QRegularExpression ref(QStringLiteral("[Ff](\\d+)(?:\\s*:\\s*[Ff](\\d+))?"));
    for (auto it = ref.globalMatch(formula); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int from = m.captured(1).toInt();
        // A single reference is a range of one; F1:F4 gives 1 to 4 and so names row 3.
        const int to = m.capturedLength(2) > 0 ? m.captured(2).toInt() : from;
        if (row >= from && row <= to) return true;
    }
    return false;
}

}  // namespace gj::reports
