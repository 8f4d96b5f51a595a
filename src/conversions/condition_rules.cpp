/*
 * Turns the text of a condition rule into four coefficient strings and a list of tagged entries,
 * and reads an entry's tag back into its kind. parseconditionrule lowers the text once, searches
 * it for the coefficient keywords, then hands the lines after the first to entryof. Nothing is
 * kept between calls.
 */
#include "conversions/condition_rules.h"

#include "platform/numbers/numbers.h"

namespace gj::conversions {

namespace {

// With "rgxs=1.255" the value starts at offset 5 and reads "1.25": the fifth character is cut off
// before the rounding.
QString coefficient(const QString& text, const QString& keyword) {
    const int at = text.indexOf(keyword);
    if (at < 0) return QStringLiteral("1");
    // One separator character ("=") between the keyword and its value.
    const double v = num::roundHalfEven(num::val(text.mid(at + keyword.size() + 1, 4)), 2);
    return v == 0 ? QStringLiteral("1") : num::plainText(v);
}

// "||" is tested first, so a ">" or "=" behind the bars does not change the kind; ">" in turn goes
// before "=".
QString entryof(const QString& line) {
    const int bars = line.indexOf(QStringLiteral("||"));
    if (bars >= 0) {
        const QString code = line.left(bars).trimmed();
        const QString part = line.mid(bars + 2).trimmed();
        return (part.contains(QLatin1Char('*')) ? QStringLiteral("系数:") : QStringLiteral("数量:")) + code +
               QLatin1Char('\\') + part;
    }
    if (line.contains(QLatin1Char('>'))) return QStringLiteral("替换:") + line.trimmed();
    if (line.contains(QLatin1Char('='))) return QStringLiteral("改量:") + line.trimmed();
    return {};
}

}  // namespace

ConditionRule parseconditionrule(const QString& hsnr) {
    ConditionRule rule;
    const QString text = hsnr.toLower();
    const char* keywords[] = {"djxs", "rgxs", "clxs", "jxxs"};
    for (int i = 0; i < 4; ++i) rule.coefficients[size_t(i)] = coefficient(text, QLatin1String(keywords[i]));
    if (!text.contains(QStringLiteral("||")) && !text.contains(QLatin1Char('>')) && !text.contains(QLatin1Char('=')))
        return rule;
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (int i = 1; i < lines.size(); ++i) {
        const QString e = entryof(lines.at(i));
        if (!e.isEmpty()) rule.entries << e;
    }
    return rule;
}

// 增加 entries and text without a known word before the colon give None.
EntryKind entrykind(const QString& entry) {
    const QString word = entry.section(QLatin1Char(':'), 0, 0);
    if (word == QStringLiteral("系数")) return EntryKind::Coefficient;
    if (word == QStringLiteral("数量")) return EntryKind::Amount;
    if (word == QStringLiteral("替换")) return EntryKind::Replacement;
    if (word == QStringLiteral("改量")) return EntryKind::Consumption;
    return EntryKind::None;
}

}  // namespace gj::conversions
