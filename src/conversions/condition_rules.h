#pragma once
// The text of a condition rule of a quota (hsxx.hsnr of kinds 1 and 17):
// read in lower case, lines separated by CR LF. The four coefficients are
// found anywhere in the text by their keywords (djxs unit price, rgxs
// labour, clxs material, jxxs machine): the four characters starting two
// characters after the keyword, rounded to 2 decimals; a missing keyword,
// a value that is no number or is 0 gives 1. Every line after the first is
// one resource entry, by the first marker it contains:
//   code||*k   -> "系数:code\*k"      code||+a / code||-a -> "数量:code\+a"
//   old>new    -> "替换:old>new"      code=amount         -> "改量:code=amount"
// A line without a marker makes no entry.
#include <QString>
#include <QStringList>
#include <array>

namespace gj::conversions {

struct ConditionRule {
    // Unit price, labour, material, machine, as the boxes show them.
    std::array<QString, 4> coefficients{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                                        QStringLiteral("1")};
    QStringList entries;
};

ConditionRule parseconditionrule(const QString& hsnr);

// The kind of a conversion entry, the word before its ":".
enum class EntryKind { Coefficient, Amount, Replacement, Consumption, None };
EntryKind entrykind(const QString& entry);

}  // namespace gj::conversions
