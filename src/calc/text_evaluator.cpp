#include "calc/text_evaluator.h"

#include "calc/expression_lexer.h"

#include "platform/numbers/numbers.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <cmath>
#include <optional>

namespace gj::calc {
namespace {

constexpr QChar kEnd = QLatin1Char('@');
// The shared limits of nesting and length also keep the rewriting (which
// re-reads the text after every step and tries groups one by one) quick on
// any input.
using lex::kMaxLength;
using lex::kMaxNesting;

// Results of group texts already calculated in this evaluation: a group that
// fails is otherwise calculated again for every group around it.
using Cache = QHash<QString, std::optional<QString>>;

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
bool isOperator(QChar c) {
    return c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('/');
}

// A subtraction becomes the addition of a negative operand; double minus
// signs cancel; the end marker closes the text.
QString normalise(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('-')) {
            // Look back past blanks, so "5 * -3" keeps its sign.
            qsizetype k = out.size() - 1;
            while (k >= 0 && isBlank(out.at(k))) --k;
            if (k >= 0 && !isOperator(out.at(k)) && out.at(k) != QLatin1Char('('))
                out += QLatin1Char('+');
        }
        out += c;
    }
    out.replace(QLatin1String("--"), QString());
    out += kEnd;
    return out;
}

struct Reading {
    QList<double> operands;
    QString operators;  // "+", "*", "/" between the operands, the end marker last
    QList<qsizetype> opens;
    QList<qsizetype> closes;
};

// Reads the working text; no value when it is not a well-formed calculation.
std::optional<Reading> read(const QString& work) {
    Reading r;
    QString operand;
    bool grouped = false;  // the operand holds a parenthesis
    const qsizetype n = work.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = work.at(i);
        if (c == QLatin1Char('+') || c == QLatin1Char('*') || c == QLatin1Char('/') || c == kEnd) {
            // -(-2): the two signs cancel once the group's value is in place.
            if (grouped && operand.trimmed().startsWith(QLatin1String("--")))
                operand = operand.trimmed().mid(2);
            const auto v = num::numberOf(operand);
            if (!v) return std::nullopt;  // empty, two operators in a row, letters
            if (c == kEnd && i != n - 1) return std::nullopt;
            r.operands << *v;
            r.operators += c;
            operand.clear();
            grouped = false;
        } else if (c == QLatin1Char('(')) {
            if (i + 1 < n && work.at(i + 1) == QLatin1Char(')')) return std::nullopt;  // "()"
            if (i > 0) {
                const QChar before = work.at(i - 1);
                // ")(" and a number written against a group ("2(3)") are no
                // calculation: without an operator the digits would run
                // together.
                if (!isOperator(before) && before != QLatin1Char('(') && !isBlank(before))
                    return std::nullopt;
            }
            r.opens << i;
            grouped = true;
            if (r.opens.size() - r.closes.size() > kMaxNesting) return std::nullopt;
        } else if (c == QLatin1Char(')')) {
            if (i + 1 < n) {
                const QChar after = work.at(i + 1);
                if (!(after == QLatin1Char('+') || after == QLatin1Char('*') || after == QLatin1Char('/') ||
                      after == QLatin1Char(')') || after == kEnd || isBlank(after)))
                    return std::nullopt;
            }
            r.closes << i;
            grouped = true;
        } else {
            operand += c;
        }
    }
    if (r.operators.isEmpty() || r.operators.back() != kEnd) return std::nullopt;
    if (r.opens.size() != r.closes.size()) return std::nullopt;
    for (qsizetype k = 0; k < r.opens.size(); ++k)
        if (r.opens.at(k) > r.closes.at(k)) return std::nullopt;
    return r;
}

QString rebuild(const Reading& r) {
    QString out;
    for (qsizetype k = 0; k < r.operands.size(); ++k) out += num::plainText(r.operands.at(k)) + r.operators.at(k);
    return out;
}

std::optional<QString> calculate(QString work, Cache& cache) {
    if (work.size() > kMaxLength) return std::nullopt;
    if (!work.endsWith(kEnd)) work = normalise(work);
    for (;;) {
        auto reading = read(work);
        if (!reading) return std::nullopt;
        Reading& r = *reading;

        if (!r.opens.isEmpty()) {
            // The innermost group that can be calculated on its own: try the
            // "(" from the last, each with the ")" from the last.
            bool replaced = false;
            for (qsizetype i = r.opens.size() - 1; i >= 0 && !replaced; --i) {
                const qsizetype open = r.opens.at(i);
                for (qsizetype j = r.closes.size() - 1; j >= 0; --j) {
                    const qsizetype close = r.closes.at(j);
                    if (close < open) return std::nullopt;
                    const QString inner = work.mid(open + 1, close - open - 1);
                    auto cached = cache.constFind(inner);
                    if (cached == cache.constEnd()) cached = cache.insert(inner, calculate(inner, cache));
                    std::optional<QString> value = *cached;
                    if (!value) continue;
                    QString before = work.left(open);
                    // 5-(1-2): the group's sign meets the subtraction's.
                    if (value->startsWith(QLatin1Char('-')) && before.endsWith(QLatin1Char('-'))) {
                        before.chop(1);
                        value->remove(0, 1);
                    }
                    work = before + *value + work.mid(close + 1);
                    replaced = true;
                    break;
                }
            }
            if (!replaced) return std::nullopt;
            continue;
        }

        // Products and quotients left to right, then sums.
        qsizetype k = -1;
        for (qsizetype m = 0; m < r.operators.size(); ++m) {
            if (r.operators.at(m) == QLatin1Char('*') || r.operators.at(m) == QLatin1Char('/')) {
                k = m;
                break;
            }
        }
        if (k < 0 && r.operators.at(0) == QLatin1Char('+')) k = 0;
        if (k >= 0) {
            const double a = r.operands.at(k);
            const double b = r.operands.at(k + 1);
            double v = 0.0;
            switch (r.operators.at(k).unicode()) {
            case '*': v = a * b; break;
            case '/':
                if (b == 0.0) return std::nullopt;
                v = a / b;
                break;
            default: v = a + b; break;
            }
            if (!std::isfinite(v)) return std::nullopt;
            r.operands[k] = v;
            r.operands.removeAt(k + 1);
            r.operators.remove(k, 1);
            work = rebuild(r);
            continue;
        }

        // One number left.
        const auto v = num::numberOf(num::format(r.operands.at(0), QStringLiteral("0.0000")));
        if (!v) return std::nullopt;
        return num::plainText(*v);
    }
}

}  // namespace

QString evalexpr(const QString& text) {
    Cache cache;
    return calculate(text, cache).value_or(QString());
}

}  // namespace gj::calc
