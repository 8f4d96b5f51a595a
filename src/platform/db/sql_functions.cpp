// SQL functions registered on every connection: the functions of the old
// database engine that the program's queries use, with its rules (Yes/No is
// -1/0, positions are 1-based, text compares without case), and a LIKE that
// understands [..] classes.
//
// NULL in gives NULL out for every function except nz() and isnull(); where
// the old engine stopped with "invalid use of Null" (val, cstr, cdbl) NULL
// passes through instead, so a query over a column with gaps still runs.
// A value of the wrong kind (cdbl('abc'), round(x, -1), mid(s, 0)) is an
// SQL error, never a silent 0.
#include "platform/db/db_internal.h"
#include "platform/numbers/numbers.h"

#include <cmath>
#include <limits>

namespace gj::db {

namespace detail {

namespace {

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// Text of a value as the old engine shows it: reals in plain number text.
QString valueText(sqlite3_value* v) {
    // Integers and reals are formatted from their numeric value; text and blobs both reach the
    // default case, where their bytes are read as UTF-8.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return gj::num::plainText(sqlite3_value_double(v));
    case SQLITE_NULL:
        return {};
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    }
}

// A number from an integer, a real or numeric text; false otherwise.
bool valueNumber(sqlite3_value* v, double* out) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        *out = double(sqlite3_value_int64(v));
        return true;
    case SQLITE_FLOAT:
        *out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT:
        // Text counts as a number only when isNumeric() accepts it; NULL and blobs fall to the
        // default and are refused.
        return gj::num::isNumeric(valueText(v), out);
    default:
        return false;
    }
}

void resultText(sqlite3_context* ctx, const QString& s) {
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before returning, which is needed because u is
    // destroyed at the end of this function.
    sqlite3_result_text64(ctx, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void resultError(sqlite3_context* ctx, const QString& s) {
    const QByteArray u = s.toUtf8();
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
}

// An integer argument (a count or position); false and an error set when the
// value is not a whole number in range.
bool intArg(sqlite3_context* ctx, sqlite3_value* v, const char* fn, const char* what, qint64 min, qint64* out) {
    // A NULL argument would end in the "must be a number" error, so callers that want NULL to pass
    // through test for it before calling.
    double d = 0;
    if (!valueNumber(v, &d) || !std::isfinite(d)) {
        resultError(ctx, QStringLiteral("%1(): %2 must be a number").arg(QLatin1String(fn), QLatin1String(what)));
        return false;
    }
    // The fraction is cut off toward zero before the range check: a length of 2.9 counts as 2,
    // while a mid() start of 0.9 becomes 0 and is refused. The upper limit of 1e15 keeps the
    // conversion to qint64 within range.
    d = std::trunc(d);
    if (d < double(min) || d > 1e15) {
        resultError(ctx, QStringLiteral("%1(): %2 must be at least %3")
                             .arg(QLatin1String(fn), QLatin1String(what))
                             .arg(min));
        return false;
    }
    *out = qint64(d);
    return true;
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    // Counts UTF-16 units, so a character outside the basic plane counts as 2. A number is
    // measured by its text: len(120) is 3.
    sqlite3_result_int64(ctx, valueText(argv[0]).size());
}

void fnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    // A NULL pattern reads as empty text, just like a missing one, and the number then comes out
    // as plain text.
    const QString pattern = argc > 1 ? valueText(argv[1]) : QString();
    double d = 0;
    if (!valueNumber(argv[0], &d)) return resultText(ctx, valueText(argv[0]));  // text stays as it is
    resultText(ctx, pattern.isEmpty() ? gj::num::plainText(d) : gj::num::format(d, pattern));
}

void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) return sqlite3_result_null(ctx);
    double d = 0;
    if (!valueNumber(argv[0], &d)) return resultError(ctx, QStringLiteral("round(): the value is not a number"));
    qint64 n = 0;
    if (argc > 1) {
        if (!intArg(ctx, argv[1], "round", "the number of decimals", 0, &n)) return;
        // intArg() has already refused negative counts, so n is 0 to 15 here, and 0 when the
        // argument is left out.
        if (n > 15) return resultError(ctx, QStringLiteral("round(): at most 15 decimals"));
    }
    sqlite3_result_double(ctx, gj::num::roundHalfEven(d, int(n)));
}

// Hands the chosen argument back as it is, keeping its type; nz(NULL, NULL) is therefore still
// NULL.
void fnNz(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!isNull(argv[0])) return sqlite3_result_value(ctx, argv[0]);
    if (argc > 1) return sqlite3_result_value(ctx, argv[1]);
    resultText(ctx, QString(""));  // the old engine's Nz(Null) in a query: ""
}

void fnVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        // Numbers are returned unchanged, so an integer stays an integer; only text and blobs go
        // through num::val() and come back as a real.
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_result_value(ctx, argv[0]);
    default:
        sqlite3_result_double(ctx, gj::num::val(valueText(argv[0])));
    }
}

// Positions are 1-based: mid('abcd', 2, 2) takes two characters from index 1 and gives 'bc'. A
// start past the end gives empty text, not an error.
void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) return sqlite3_result_null(ctx);
    qint64 start = 0;
    // -1 stands for "no length given" and takes the rest of the text; a given length of 0 is valid
    // and yields empty text.
    qint64 len = -1;
    if (!intArg(ctx, argv[1], "mid", "the start", 1, &start)) return;
    if (argc > 2 && !intArg(ctx, argv[2], "mid", "the length", 0, &len)) return;
    const QString s = valueText(argv[0]);
    if (start > s.size()) return resultText(ctx, QString(""));
    resultText(ctx, s.mid(start - 1, len < 0 ? -1 : len));
}

void fnLeft(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    qint64 n = 0;
    if (!intArg(ctx, argv[1], "left", "the length", 0, &n)) return;
    // QString::left() returns the whole text when n exceeds its length, so no upper check is
    // needed; right() below does the same.
    resultText(ctx, valueText(argv[0]).left(n));
}

void fnRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    qint64 n = 0;
    if (!intArg(ctx, argv[1], "right", "the length", 0, &n)) return;
    resultText(ctx, valueText(argv[0]).right(n));
}

// instr([start,] s, sub): 1-based position of sub in s without case, 0 when absent.
void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) return sqlite3_result_null(ctx);
    qint64 start = 1;
    if (argc == 3 && !intArg(ctx, argv[0], "instr", "the start", 1, &start)) return;
    // Counted from the end, because the optional start comes first and shifts the two texts by
    // one.
    const QString s = valueText(argv[argc - 2]);
    const QString sub = valueText(argv[argc - 1]);
    // Empty text is found at the start position itself, up to one past the end: instr(4, 'abc',
    // '') is 4, but with a start of 5 it is 0.
    if (start > s.size()) return sqlite3_result_int64(ctx, sub.isEmpty() && start == s.size() + 1 ? start : 0);
    if (sub.isEmpty()) return sqlite3_result_int64(ctx, start);
    // indexOf() gives -1 when nothing is found, which the + 1 turns into 0. The position counts
    // from the beginning of s, not from start: instr(2, 'abcabc', 'A') is 4.
    sqlite3_result_int64(ctx, s.indexOf(sub, start - 1, Qt::CaseInsensitive) + 1);
}

void fnCstr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    resultText(ctx, valueText(argv[0]));
}

void fnCdbl(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    double d = 0;
    if (!valueNumber(argv[0], &d))
        return resultError(ctx, QStringLiteral("cdbl(): \"%1\" is not a number").arg(valueText(argv[0])));
    sqlite3_result_double(ctx, d);
}

void fnIsNull(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // -1 is Yes in the Yes/No convention, and SQL conditions take any nonzero number as true.
    sqlite3_result_int64(ctx, isNull(argv[0]) ? -1 : 0);
}

// like(pattern, text [, escape]) is what "text LIKE pattern [ESCAPE e]" calls.
void fnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) return sqlite3_result_null(ctx);
    // A null QChar means that no escape character is in force; matchFrom() tests for it.
    QChar escape;
    if (argc > 2) {
        const QString e = valueText(argv[2]);
        // size() counts UTF-16 units, so an escape character that needs a surrogate pair is
        // refused as well.
        if (e.size() != 1) return resultError(ctx, QStringLiteral("ESCAPE expression must be a single character"));
        escape = e.at(0);
    }
    sqlite3_result_int(ctx, likeMatch(valueText(argv[0]), valueText(argv[1]), escape) ? 1 : 0);
}

// One name with one argument count. SQLite checks the count before calling, which is why the
// functions index argv without checking argc for their required arguments.
struct FunctionSpec {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

// A function with an optional argument needs one entry per count. The entries for round, like and
// two-argument instr take the place of SQLite's built-in functions of the same name and count.
const FunctionSpec kFunctions[] = {
    {"len", 1, fnLen},      {"format", 1, fnFormat}, {"format", 2, fnFormat}, {"round", 1, fnRound},
    {"round", 2, fnRound},  {"nz", 1, fnNz},         {"nz", 2, fnNz},         {"val", 1, fnVal},
    {"mid", 2, fnMid},      {"mid", 3, fnMid},       {"left", 2, fnLeft},     {"right", 2, fnRight},
    {"instr", 2, fnInstr},  {"instr", 3, fnInstr},   {"cstr", 1, fnCstr},     {"cdbl", 1, fnCdbl},
    {"isnull", 1, fnIsNull}, {"like", 2, fnLike},    {"like", 3, fnLike},
};

// Does c (case-folded) belong to the class text between '[' and ']'?
bool inClass(const QString& cls, QChar c) {
    int i = 0;
    bool negate = false;
    // Only a leading '!' negates; further on it is an ordinary member.
    if (i < cls.size() && cls.at(i) == QLatin1Char('!')) {
        negate = true;
        ++i;
    }
    bool found = false;
    for (; i < cls.size(); ++i) {
        const QChar lo = cls.at(i);
        // A range needs a character on both sides of the '-': in "a-c" it spans a to c, while in
        // "a-" both characters stand for themselves. Bounds compare by code value, so a range
        // written backwards matches nothing.
        if (i + 2 < cls.size() && cls.at(i + 1) == QLatin1Char('-')) {
            const QChar hi = cls.at(i + 2);
            if (c >= lo && c <= hi) found = true;
            i += 2;
        } else if (lo == c) {
            found = true;
        }
    }
    // Flips the result for a negated class: with "!a", the character b is not found and therefore
    // belongs.
    return found != negate;
}

// Matches p from pi against t from ti, both already case-folded. It walks the two side by side and
// calls itself only after a '%', where several continuations are possible.
bool matchFrom(const QString& p, int pi, const QString& t, int ti, QChar esc) {
    while (pi < p.size()) {
        const QChar c = p.at(pi);
        // Tested before the wildcards so that an escaped '%', '_' or '[' is compared as itself. An
        // escape character at the very end of the pattern has nothing to escape and is treated
        // like any other character.
        if (!esc.isNull() && c == esc && pi + 1 < p.size()) {
            if (ti >= t.size() || t.at(ti) != p.at(pi + 1)) return false;
            pi += 2;
            ++ti;
        } else if (c == QLatin1Char('%')) {
            while (pi < p.size() && p.at(pi) == QLatin1Char('%')) ++pi;
            if (pi == p.size()) return true;
            // Tries the rest of the pattern at each later position, as the first hit may be the
            // wrong one: '%b' on 'abab' fails after the b at index 1, because text is left over,
            // and succeeds at index 3.
            for (int k = ti; k <= t.size(); ++k)
                if (matchFrom(p, pi, t, k, esc)) return true;
            return false;
        } else if (c == QLatin1Char('_')) {
            if (ti >= t.size()) return false;
            ++pi;
            ++ti;
        } else if (c == QLatin1Char('[')) {
            // The search for ']' begins one character into the class, after any '!', so "[]]" is a
            // class holding ']' while "[]" and "[!]" count as unclosed. The escape character has
            // no meaning inside a class.
            int first = pi + 1;
            if (first < p.size() && p.at(first) == QLatin1Char('!')) ++first;
            const int close = p.indexOf(QLatin1Char(']'), first + 1);  // a class holds at least one character
            if (close < 0) {  // unclosed: a literal '['
                if (ti >= t.size() || t.at(ti) != c) return false;
                ++pi;
                ++ti;
                continue;
            }
            if (ti >= t.size() || !inClass(p.mid(pi + 1, close - pi - 1), t.at(ti))) return false;
            pi = close + 1;
            ++ti;
        } else {
            if (ti >= t.size() || t.at(ti) != c) return false;
            ++pi;
            ++ti;
        }
    }
    // The pattern must cover the whole text; leftover characters are a mismatch.
    return ti == t.size();
}

}  // namespace

// Folds both texts once, so matchFrom() can compare single characters, beyond ASCII too. The
// escape character is folded along with them, or ESCAPE 'X' would not be recognised in a pattern
// whose X has become x.
bool likeMatch(const QString& pattern, const QString& text, QChar escape) {
    const QChar esc = escape.isNull() ? escape : escape.toCaseFolded();
    return matchFrom(pattern.toCaseFolded(), 0, text.toCaseFolded(), 0, esc);
}

// SQLITE_DETERMINISTIC lets SQLite reuse a result for the same arguments, and SQLITE_INNOCUOUS
// admits the functions in views and triggers of a schema that is not trusted. A function added to
// the table must therefore depend on its arguments alone and have no side effects.
void registerFunctions(sqlite3* db) {
    for (const FunctionSpec& f : kFunctions)
        sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, f.fn, nullptr, nullptr, nullptr);
}

}  // namespace detail

// ---------------------------------------------------------------- LIKE patterns

namespace {

// LIKE has no escape character by default, so a statement using a pattern built below must say
// ESCAPE '\'.
const QLatin1Char kEscape('\\');

QString escapeLikeText(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        // ']' needs no escape, since it is special only after an open '['. "50%_a" becomes
        // "50\%\_a".
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('[') || c == kEscape)
            out += kEscape;
        out += c;
    }
    return out;
}

}  // namespace

// Rewrites a pattern from Jet or ADO syntax into the one matchFrom() reads. Classes are handled
// first, as both syntaxes have them; the single wildcards differ and follow below.
QString likePattern(const QString& pattern, PatternSyntax syntax) {
    QString out;
    out.reserve(pattern.size() + 8);
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('[')) {
            int first = i + 1;
            // '^' negates only in ADO syntax and is written out as '!', the one sign inClass()
            // knows; in a Jet pattern it stays a member of the class.
            const bool negate = first < pattern.size() &&
                                (pattern.at(first) == QLatin1Char('!') ||
                                 (syntax == PatternSyntax::Ado && pattern.at(first) == QLatin1Char('^')));
            if (negate) ++first;
            const int close = pattern.indexOf(QLatin1Char(']'), first);
            if (close < 0) {
                // Unclosed: only the '[' is made literal, and the loop goes on to translate what
                // follows it.
                out += kEscape;
                out += c;
            } else if (close == i + 1) {
                i = close;  // "[]": the empty string
            } else if (close == first) {
                // "[!]": a literal "!" (or "^") and "]" follow; keep them literal
                out += kEscape;
                out += c;
            } else {
                out += QLatin1Char('[');
                if (negate) out += QLatin1Char('!');
                // Members are copied without escapes because wildcards are ordinary characters
                // inside a class: Jet's "[*]" still matches a star.
                out += pattern.mid(first, close - first);
                out += QLatin1Char(']');
                i = close;
            }
            continue;
        }
        if (syntax == PatternSyntax::Jet) {
            // '%', '_' and the backslash are plain characters in Jet syntax and have to be
            // escaped: "A#*%" becomes "A[0-9]%\%".
            if (c == QLatin1Char('*'))
                out += QLatin1Char('%');
            else if (c == QLatin1Char('?'))
                out += QLatin1Char('_');
            else if (c == QLatin1Char('#'))
                out += QLatin1String("[0-9]");
            else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == kEscape)
                out += kEscape, out += c;
            else
                out += c;
        } else {
            // '%' and '_' already mean the same in ADO syntax and pass through; only a backslash
            // has to be doubled to stay literal.
            if (c == kEscape) out += kEscape;
            out += c;
        }
    }
    return out;
}

// Empty user text gives "%%", which matches every text but not NULL.
QString likeContains(const QString& userText) {
    return QLatin1Char('%') + escapeLikeText(userText) + QLatin1Char('%');
}

QString likeStartsWith(const QString& userText) { return escapeLikeText(userText) + QLatin1Char('%'); }

}  // namespace gj::db
