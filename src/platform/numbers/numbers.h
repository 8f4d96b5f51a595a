#pragma once
// Every amount shown, stored or printed passes through here, so rounding is
// done one way throughout the program. Ties are judged on the decimal value
// of the number to 15 significant digits (what the user sees), not on its
// binary double: 2.675 is a tie, whatever the double holds.
#include <QString>
#include <optional>
#include <utility>

namespace gj::num {

// Rounds to n decimals (0..15), halves to even: round(2.5,0)=2, round(0.125,2)=0.12.
double roundHalfEven(double value, int decimals);
// Rounds to n decimals, halves away from zero: 2.5 -> 3, -2.5 -> -3.
double roundHalfAway(double value, int decimals);

// Decimals of a pattern "0", "0.0" ... "0.00000"; -1 when the text is not
// such a pattern.
int patternDecimals(const QString& pattern);
// The places of a pattern "0.00##" (the format language's optional
// digits): at least the zeros' count, at most the places written (15 at
// most); nullopt for any other text.
std::optional<std::pair<int, int>> optionalDecimals(const QString& pattern);
// Formats with a pattern "0", "0.0" ... "0.00000": halves away from zero,
// exactly that many decimals, no separators ("-0.00" is written "0.00").
// A pattern with optional digits ("0.00##") rounds to its places and shows
// the optional ones only where they are not 0 (0.825 → "0.825", 92 →
// "92.00"). Other patterns fall back to plainText.
QString format(double value, const QString& pattern);
// Formats to n decimals, halves away from zero.
QString formatDecimals(double value, int decimals);

// Plain number text: no exponent or separators, no trailing zeros, at most
// 15 significant digits, "0" before a leading point (0.05, 12.5, 1005, -3).
QString plainText(double value);

// The run time's numeric test: optional blanks, an optional sign, digits with
// at most one point (at least one digit), optional blanks. Sets *value.
bool isNumeric(const QString& text, double* value = nullptr);
// The number a text is by that test; nullopt when it is none, or when its
// digits lie beyond what a double holds.
std::optional<double> numberOf(const QString& text);
// The number a text starts with (leading blanks skipped), 0 when none; like
// the run time's Val for plain decimals.
double val(const QString& text);

}  // namespace gj::num
