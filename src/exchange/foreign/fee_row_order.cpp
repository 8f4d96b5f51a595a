/*
 * Works out in which order the rows of a fee file can be calculated and stores the result in zjb.
 * Formula text is scanned for row references, these become a dependency map, and repeated sweeps
 * over the rows hand out numbers as dependencies receive theirs. The ordering works on plain
 * lists, apart from the reading and writing of the database, so it can be called without one. The
 * formula check shares the parsing of row names, so both agree on what a row reference is.
 */
#include "exchange/foreign/fee_row_order.h"

#include <QSet>

#include "calc/expression_lexer.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace gj::exchange {

namespace {

constexpr int kMaxRangeWidth = 100;

// Codes are trimmed and upper-cased first, so " dj " counts as DJ.
bool ispricecode(const QString& dh) {
    const QString c = dh.trimmed().toUpper();
    return c == QLatin1String("DJ") || c == QLatin1String("HJ");
}

}  // namespace

std::optional<int> rowreferencenumber(const QString& name) {
    // The whole name has to fit: f007 gives 7, while F, RGF and F1A give none. A number too large
    // for an int fails in toInt and gives none as well. F0 gives 0 here, so a caller that needs
    // rows from 1 has to test for that.
    if (name.size() < 2 || name.front().toUpper() != QLatin1Char('F')) return std::nullopt;
    for (qsizetype i = 1; i < name.size(); ++i)
        if (!calc::lex::isDigit(name.at(i))) return std::nullopt;
    bool ok = false;
    const int n = name.mid(1).toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

QList<int> feereferences(const QString& formula) {
    QList<int> out;
    auto add = [&out](int n) {
        if (!out.contains(n)) out << n;
    };
    qsizetype i = 0;
    const qsizetype size = formula.size();
    while (i < size) {
        const QChar c = formula.at(i);
        // Letters joined to a number are passed over with it, so 2F3 yields no reference to row 3.
        if (calc::lex::isDigit(c) || c == QLatin1Char('.')) {
            // A number, or the digits of a name already passed.
            ++i;
            while (i < size && (calc::lex::isNameChar(formula.at(i)) || formula.at(i) == QLatin1Char('.'))) ++i;
            continue;
        }
        if (!calc::lex::isLetter(c)) {
            ++i;
            continue;
        }
        const qsizetype end = calc::lex::scanName(formula, i);
        const QString name = formula.mid(i, end - i);
        i = end;
        const auto a = rowreferencenumber(name);
        if (!a) continue;
        // A range: F<a> ":" F<b>.
        qsizetype j = i;
        while (j < size && calc::lex::isBlank(formula.at(j))) ++j;
        if (j < size && formula.at(j) == QLatin1Char(':')) {
            ++j;
            while (j < size && calc::lex::isBlank(formula.at(j))) ++j;
            if (j < size && calc::lex::isLetter(formula.at(j))) {
                const qsizetype e2 = calc::lex::scanName(formula, j);
                // When the second name is no row reference, i still stands before the colon: the
                // first row is added alone and the scan meets the second name again by itself.
                if (const auto b = rowreferencenumber(formula.mid(j, e2 - j))) {
                    i = e2;
                    // The limit is on the difference, so F1:F101 still expands, to 101 rows, while
                    // F1:F102 adds only 1 and 102. A reversed F5:F3 adds 5 and 3.
                    if (*a <= *b && *b - *a <= kMaxRangeWidth) {
                        for (int n = *a; n <= *b; ++n) add(n);
                    } else {
                        add(*a);
                        add(*b);
                    }
                    continue;
                }
            }
        }
        add(*a);
    }
    return out;
}

FeeOrderResult feerowsorder(const QList<FeeOrderRow>& input) {
    QList<FeeOrderRow> rows = input;
    // The sweeps below follow this list, so sorting makes the numbering follow row order whatever
    // order the caller passed.
    std::stable_sort(rows.begin(), rows.end(), [](const FeeOrderRow& a, const FeeOrderRow& b) { return a.row < b.row; });
    QSet<int> present;
    for (const FeeOrderRow& r : rows) present.insert(r.row);

    FeeOrderResult out;
    QMap<int, QList<int>> deps;
    for (const FeeOrderRow& r : rows) {
        QList<int> d;
        for (int n : feereferences(r.gs)) {
            // A row that does not exist can never be numbered, so keeping it as a dependency would
            // hold this row back for good. A row whose references are all missing therefore counts
            // as one without references.
            if (!present.contains(n)) {
                out.missing.append({r.row, n});
                continue;
            }
            d << n;  // a row naming itself stays in its own circle
        }
        deps.insert(r.row, d);
        out.dh1.insert(r.row, 0);
    }

    int next = 1;
    QSet<int> done;
    auto ready = [&](int row) {
        for (int d : deps.value(row))
            if (!done.contains(d)) return false;
        return true;
    };
    // Rows held back: the unit-price and total rows without references.
    QSet<int> heldback;
    // Held rows are not in done, so a row that names one is not ready during the first round of
    // passes.
    for (const FeeOrderRow& r : rows)
        if (deps.value(r.row).isEmpty() && ispricecode(r.dh)) heldback.insert(r.row);

    // Rows without references, in row order.
    for (const FeeOrderRow& r : rows)
        if (deps.value(r.row).isEmpty() && !heldback.contains(r.row)) {
            out.dh1[r.row] = next++;
            done.insert(r.row);
        }
    // A number given in a pass counts at once for later rows of that pass. Say row 1 is empty, row
    // 2 is F1+F3 and row 3 is F1: row 1 already has 1, the first pass skips row 2 and gives row 3
    // the 2, and the second gives row 2 the 3. A further pass runs only after one that numbered a
    // row, so the loop ends.
    auto passes = [&] {
        bool changed = true;
        while (changed) {
            changed = false;
            for (const FeeOrderRow& r : rows) {
                if (done.contains(r.row) || heldback.contains(r.row) || !ready(r.row)) continue;
                out.dh1[r.row] = next++;
                done.insert(r.row);
                changed = true;
            }
        }
    };
    passes();
    for (const FeeOrderRow& r : rows)
        if (heldback.contains(r.row)) {
            out.dh1[r.row] = next++;
            done.insert(r.row);
        }
    heldback.clear();
    passes();
    // Besides the members of a circle this catches rows that merely depend on one, since they
    // never become ready.
    for (const FeeOrderRow& r : rows)
        if (!done.contains(r.row)) out.cyclic << r.row;
    return out;
}

QStringList orderfeerows(db::Database& db, qint64 unit, const QString& fy) {
    QList<FeeOrderRow> rows;
    for (db::Recordset rs = db.query(QStringLiteral("SELECT \"row\", gs, dh FROM zjb WHERE fy = ? AND glid = ? "
                                                    "AND \"row\" IS NOT NULL ORDER BY \"row\""),
                                     {fy, unit});
         !rs.eof(); rs.moveNext())
        rows.append({int(rs.number(QStringLiteral("row"))), rs.text(QStringLiteral("gs")), rs.text(QStringLiteral("dh"))});
    const FeeOrderResult order = feerowsorder(rows);
    // Rows left in a circle are in the map too, with 0, so a number stored for them earlier does
    // not survive.
    for (auto it = order.dh1.cbegin(); it != order.dh1.cend(); ++it)
        db.execute(QStringLiteral("UPDATE zjb SET dh1 = ? WHERE fy = ? AND glid = ? AND \"row\" = ?"),
                   {it.value(), fy, unit, it.key()});
    QStringList told;
    for (const auto& [row, ref] : order.missing)
        told << QStringLiteral("取费文件%1 第%2行引用的第%3行不存在").arg(fy).arg(row).arg(ref);
    if (!order.cyclic.isEmpty()) {
        QStringList list;
        for (int r : order.cyclic) list << QString::number(r);
        told << QStringLiteral("取费文件%1 第%2行相互引用，无法排定计算顺序").arg(fy, list.join(QStringLiteral("、")));
    }
    return told;
}

}  // namespace gj::exchange
