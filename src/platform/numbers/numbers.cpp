#include "platform/numbers/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace gj::num {
namespace {

// A finite number as the user sees it: at most 15 significant decimal
// digits. value = sign * 0.d1d2d3... * 10^pointPos
struct Decimal {
    bool negative = false;
    std::string digits;  // no leading zeros, no trailing zeros; empty for zero
    int pointPos = 0;    // digits before the decimal point (may be <= 0)
};

// Reads a plain decimal (optional '-', digits, point, exponent) whatever the
// process locale says the decimal point is.
double parseDouble(const std::string& s) {
    double v = 0.0;
    const char* first = s.data();
    if (!s.empty() && s[0] == '+') ++first;
    std::from_chars(first, s.data() + s.size(), v);
    return v;
}

Decimal toDecimal(double value) {
    Decimal d;
    if (value == 0.0 || !std::isfinite(value)) return d;
    d.negative = value < 0;
    // Locale-independent conversion (the program runs under the user's locale).
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    // buf: "d.dddddddddddddde[+-]XX"
    std::string s(buf, res.ptr);
    const auto e = s.find('e');
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
    const int exp10 = std::atoi(s.c_str() + e + 1);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    std::size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') ++lead;
    digits.erase(0, lead);
    d.digits = digits;
    d.pointPos = exp10 + 1 - int(lead);
    if (d.digits.empty()) d.negative = false;
    return d;
}

double toDouble(const Decimal& d) {
    if (d.digits.empty()) return 0.0;
    const std::string s = (d.negative ? "-0." : "0.") + d.digits + "e" + std::to_string(d.pointPos);
    return parseDouble(s);
}

enum class Tie { Even, AwayFromZero };

// Rounds to the given number of decimals on the decimal digits.
Decimal roundDecimal(Decimal d, int decimals, Tie tie) {
    if (d.digits.empty()) return d;
    const int keep = d.pointPos + decimals;  // significant digits that stay
    if (keep >= int(d.digits.size())) return d;
    if (keep < 0) return Decimal{};
    const char next = d.digits[std::size_t(keep)];
    bool restNonZero = false;
    for (std::size_t i = std::size_t(keep) + 1; i < d.digits.size(); ++i)
        if (d.digits[i] != '0') restNonZero = true;
    std::string kept = d.digits.substr(0, std::size_t(keep));
    bool up = false;
    if (next > '5' || (next == '5' && restNonZero)) {
        up = true;
    } else if (next == '5') {
        if (tie == Tie::AwayFromZero) {
            up = true;
        } else {
            const int last = kept.empty() ? 0 : kept.back() - '0';
            up = (last % 2) == 1;
        }
    }
    if (up) {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[std::size_t(i)] == '9') {
            kept[std::size_t(i)] = '0';
            --i;
        }
        if (i < 0) {
            kept.insert(kept.begin(), '1');
            d.pointPos += 1;
        } else {
            kept[std::size_t(i)] += 1;
        }
    }
    while (!kept.empty() && kept.back() == '0') kept.pop_back();
    d.digits = kept;
    if (d.digits.empty()) d.negative = false;
    return d;
}

// Fixed text with exactly `decimals` decimals (decimals < 0: as many as needed).
QString fixedText(const Decimal& d, int decimals) {
    std::string intPart, fracPart;
    if (d.digits.empty()) {
        intPart = "0";
    } else if (d.pointPos <= 0) {
        intPart = "0";
        fracPart = std::string(std::size_t(-d.pointPos), '0') + d.digits;
    } else if (d.pointPos >= int(d.digits.size())) {
        intPart = d.digits + std::string(std::size_t(d.pointPos) - d.digits.size(), '0');
    } else {
        intPart = d.digits.substr(0, std::size_t(d.pointPos));
        fracPart = d.digits.substr(std::size_t(d.pointPos));
    }
    if (decimals >= 0) {
        if (int(fracPart.size()) < decimals) fracPart.append(std::size_t(decimals) - fracPart.size(), '0');
        fracPart.resize(std::size_t(decimals));
    }
    std::string out = (d.negative ? "-" : "") + intPart;
    if (!fracPart.empty()) out += "." + fracPart;
    return QString::fromStdString(out);
}

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Rounding without the decimal digits, for the values where they cannot
// matter. The 15-digit decimal of a value and the value scaled by 10^n
// differ by less than 1e-14 of the scaled value; unless the scaled value
// lies that close to a half, both round to the same integer k, whichever
// way ties go, and k / 10^n is the double nearest the rounded decimal.
// Values near a half, or too large to scale exactly, are left to the
// digits (false).
bool roundQuickly(double value, int decimals, double* out) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (decimals < 0 || decimals > 15) return false;
    const double p = kPow10[decimals];
    const double scaled = std::fabs(value) * p;
    if (!(scaled < 1e13)) return false;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;  // exact below 2^52
    if (std::fabs(fraction - 0.5) <= 1e-14 * std::max(scaled, 1.0)) return false;
    const double k = fraction > 0.5 ? whole + 1 : whole;
    if (k == 0) {
        *out = 0.0;
        return true;
    }
    *out = value < 0 ? -(k / p) : k / p;
    return true;
}

}  // namespace

double roundHalfEven(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    double quick = 0;
    if (roundQuickly(value, decimals, &quick)) return quick;
    return toDouble(roundDecimal(toDecimal(value), decimals, Tie::Even));
}

double roundHalfAway(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    double quick = 0;
    if (roundQuickly(value, decimals, &quick)) return quick;
    return toDouble(roundDecimal(toDecimal(value), decimals, Tie::AwayFromZero));
}

int patternDecimals(const QString& pattern) {
    if (pattern == QLatin1String("0")) return 0;
    if (pattern.size() < 3 || !pattern.startsWith(QLatin1String("0."))) return -1;
    for (int i = 2; i < pattern.size(); ++i)
        if (pattern.at(i) != QLatin1Char('0')) return -1;
    const int n = int(pattern.size()) - 2;
    return n <= 15 ? n : -1;
}

std::optional<std::pair<int, int>> optionalDecimals(const QString& pattern) {
    if (pattern.size() < 3 || !pattern.startsWith(QLatin1String("0.")) || !pattern.endsWith(QLatin1Char('#')))
        return std::nullopt;
    int least = 0, i = 2;
    for (; i < pattern.size() && pattern.at(i) == QLatin1Char('0'); ++i) ++least;
    for (; i < pattern.size(); ++i)
        if (pattern.at(i) != QLatin1Char('#')) return std::nullopt;
    const int most = int(pattern.size()) - 2;
    if (most > 15) return std::nullopt;
    return std::pair{least, most};
}

QString format(double value, const QString& pattern) {
    const int n = patternDecimals(pattern);
    if (n >= 0) return formatDecimals(value, n);
    const auto optional = optionalDecimals(pattern);
    if (!optional || !std::isfinite(value)) return plainText(value);
    // Rounded to the most places, then the optional places' trailing zeros
    // dropped.
    QString text = formatDecimals(value, optional->second);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0) return text;
    qsizetype end = text.size();
    while (end > point + 1 + optional->first && text.at(end - 1) == QLatin1Char('0')) --end;
    if (end == point + 1) --end;
    return text.left(end);
}

QString formatDecimals(double value, int decimals) {
    if (!std::isfinite(value)) return plainText(value);
    if (decimals < 0) decimals = 0;
    return fixedText(roundDecimal(toDecimal(value), decimals, Tie::AwayFromZero), decimals);
}

QString plainText(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
    if (value == 0) return QStringLiteral("0");
    // To 15 significant digits without trailing zeros, as printf's "%.15g"
    // writes it: the same digits as the decimal route below, already in
    // plain form unless written with an exponent (very large or small).
    char buf[48];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    if (res.ec == std::errc() && std::find(buf, res.ptr, 'e') == res.ptr)
        return QString::fromLatin1(buf, int(res.ptr - buf));
    return fixedText(toDecimal(value), -1);
}

bool isNumeric(const QString& text, double* value) {
    int i = 0;
    const int n = int(text.size());
    while (i < n && isBlank(text.at(i))) ++i;
    const int start = i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) ++i;
    int digits = 0, points = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digits;
        } else if (c == QLatin1Char('.')) {
            if (++points > 1) return false;
        } else {
            break;
        }
        ++i;
    }
    const int end = i;
    while (i < n && isBlank(text.at(i))) ++i;
    if (i != n || digits == 0) return false;
    if (value) *value = parseDouble(text.mid(start, end - start).toStdString());
    return true;
}

std::optional<double> numberOf(const QString& text) {
    if (!isNumeric(text)) return std::nullopt;
    std::string s = text.trimmed().toStdString();
    if (!s.empty() && s.front() == '+') s.erase(0, 1);
    double v = 0.0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

double val(const QString& text) {
    // Blanks are skipped wherever they stand ("1 2" is 12), the number ends
    // at the first other character that cannot continue it.
    std::string s;
    int i = 0;
    const int n = int(text.size());
    auto skip = [&] {
        while (i < n && (isBlank(text.at(i)) || text.at(i) == QLatin1Char('\n') || text.at(i) == QLatin1Char('\r')))
            ++i;
    };
    skip();
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        if (text.at(i) == QLatin1Char('-')) s += '-';
        ++i;
    }
    bool point = false, digit = false;
    for (skip(); i < n; ++i, skip()) {
        const QChar c = text.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            s += char(c.unicode());
            digit = true;
        } else if (c == QLatin1Char('.') && !point) {
            s += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digit) return 0.0;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E') ||
                  text.at(i) == QLatin1Char('d') || text.at(i) == QLatin1Char('D'))) {
        std::string e = "e";
        int j = i + 1;
        if (j < n && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
            e += char(text.at(j++).unicode());
        std::string ed;
        while (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128) ed += char(text.at(j++).unicode());
        if (!ed.empty()) s += e + ed;
    }
    return parseDouble(s);
}

}  // namespace gj::num
