/*
 * Turns a combination expression into a merged resource list and stores it as one item's
 * resources. Parsed terms pass through three working sets, namely term rows, composition records
 * sorted by resource code, and result rows with one amount per term. Per-column cost sums gathered
 * on the way later yield the adjustment rows. Merging only reads the session's open quota library,
 * while storing reads that library again for extra fields and changes the project database. The
 * merge result must therefore be stored while the same session still has the same library open.
 */
#include "libraries/quota_combination.h"

#include <algorithm>
#include <map>
#include <optional>
#include <QSet>

#include "libraries/quota_library.h"
#include "platform/common/program_state.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "prices/price_list.h"
#include "project/project_session.h"
#include "platform/grid/grid_data.h"
#include "sheet/refresh_row.h"

namespace gj::libraries {

namespace {

constexpr int kOptionNoAdjustmentPrice = 46;  // 定额组价不计取补差

// A flag counts as set only when it is -1; an index outside the flag list reads as off.
bool on(const project::ProjectSession& s, int option) {
    return option >= 0 && option < int(s.optionflags.size()) && s.optionflags[size_t(option)] == -1;
}

// Gives the library only when all three tables the merge joins are there. Otherwise zhde returns
// early with default headers and found still false, which savecombination turns into NoTerms.
db::Database* quotalib(project::ProjectSession& s) {
    db::Database* d = s.libraries.quotalibdb.get();
    return d && d->isOpen() && d->hasTable(QStringLiteral("deb")) && d->hasTable(QStringLiteral("decjb")) &&
                   d->hasTable(QStringLiteral("cjb"))
               ? d
               : nullptr;
}

// What one amount column gathers while the compositions are merged.
struct ColumnSums {
    // Products such as a*j, taken from the last record of that class in the column. They scale the
    // difference to the quota's own cost, not the sums below.
    double labourcoef = 0, materialcoef = 0, machinecoef = 0;
    // Costs at library price before any coefficient, so that they compare directly with the
    // unscaled dergf, declf and dejxf of deb.
    double labour = 0, material = 0, machine = 0;
    // The j of the column's last record; it scales the management fee.
    double whole = 0;
};

// One row of the terms table: a term or a resource of a term's composition.
struct TermRow {
    // Holds a quota code, a quota id as text in libraries keyed by id, or a resource code; it is
    // matched against decjb.deh later.
    QString cjid;
    double j = 1, a = 1, b = 1, c = 1;
    // How much of this row one unit of its term holds: 1 for the term itself, the composition
    // amount for a nested resource.
    double gcl = 1;
};

double coefficient(const QString& text) {
    if (text.isEmpty()) return 1;
    return num::val(text);
}

}  // namespace

// Cuts at each "+" and reads the text after the first "*" character by character. For example
// "1-1+1-5*1.2a1.5+1-6" gives 1-1 all ones, 1-5 with j 1.2 and a 1.5, and 1-6 the same pair,
// because it has no "*" of its own.
std::vector<CombineTerm> parseterms(const QString& expression) {
    std::vector<CombineTerm> terms;
    QString rest = expression;
    // Declared outside the loop so that a term without "*" inherits the values of the term before
    // it.
    std::array<QString, 4> coefs{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")};
    int number = 1;
    // Each pass removes at least one character or ends the loop, so the expression's length is
    // enough as a bound; an empty expression gives no terms.
    for (qsizetype guard = 0; guard < expression.size(); ++guard) {
        const qsizetype plus = rest.indexOf(QLatin1Char('+'));
        const QString head = plus < 0 ? rest : rest.left(plus);
        rest = plus < 0 ? QString() : rest.mid(plus + 1);
        // Blanks around a part are no part of its code: "A1-5 + A1-6 * 2"
        // reads as "A1-5+A1-6*2".
        if (!head.trimmed().isEmpty()) {
            QString code = head.trimmed();
            const qsizetype star = head.indexOf(QLatin1Char('*'));
            if (star >= 0) {
                code = head.left(star).trimmed();
                const QString tail = head.mid(star + 1).toLower();
                // A term with "*" starts afresh and inherits nothing. A number with no letter
                // before it goes to slot 0, which is j.
                coefs = {};
                int slot = 0;
                QString reading;
                for (QChar ch : tail) {
                    if (ch == QChar(0x3002)) ch = QLatin1Char('.');
                    if (ch.isDigit() || ch == QLatin1Char('.') || ch == QLatin1Char('-')) {
                        // The slot is rewritten with the longer text at each character, so "1.5"
                        // passes through "1" and "1." and needs no closing step.
                        reading += ch;
                        coefs[size_t(slot)] = reading;
                        continue;
                    }
                    // Any other character ends the number. The slot stays unless the character is
                    // one of the four letters, so a second number for the same slot replaces the
                    // first.
                    reading.clear();
                    if (ch == QLatin1Char('j')) slot = 0;
                    else if (ch == QLatin1Char('a')) slot = 1;
                    else if (ch == QLatin1Char('b')) slot = 2;
                    else if (ch == QLatin1Char('c')) slot = 3;
                }
            }
            // Slots the term did not name become 1, which leaves amounts unchanged and is also
            // what the next term inherits.
            for (QString& v : coefs)
                if (v.isEmpty()) v = QStringLiteral("1");
            terms.push_back({code, coefficient(coefs[0]), coefficient(coefs[1]), coefficient(coefs[2]),
                             coefficient(coefs[3])});
            ++number;
        }
        // The counter starts at 1 and grows only for non-blank parts, so it reaches 5 after four
        // terms. This bound keeps the term's number minus 1 inside the four amount columns.
        if (number >= 5 || rest.isEmpty()) break;
    }
    return terms;
}

// Uses the same parser as zhde, so a fifth part is ignored in both places.
QStringList unknownterms(project::ProjectSession& s, const QString& expression) {
    QStringList unknown;
    db::Database* lib = s.libraries.quotalibdb.get();
    if (!lib || !lib->isOpen() || !lib->hasTable(QStringLiteral("deb"))) return unknown;
    for (const CombineTerm& t : parseterms(expression))
        if (!unknown.contains(t.code) &&
            !lib->scalar(QStringLiteral("SELECT 1 FROM deb WHERE deh = ? LIMIT 1"), {t.code}).isValid())
            unknown << t.code;
    return unknown;
}

std::array<QString, 4> defaultcombinationheaders() {
    return {QStringLiteral("主定额含量"), QStringLiteral("辅助定额1含量"), QStringLiteral("辅助定额2含量"),
            QStringLiteral("辅助定额3含量")};
}

// Pairs without a code are skipped, and the first code equal to the main code ends the work with
// an empty expression.
QString combinationexpression(const QString& maincode, const std::vector<std::pair<QString, QString>>& auxiliaries,
                              bool* duplicate) {
    if (duplicate) *duplicate = false;
    QStringList parts;
    for (const auto& [code, factor] : auxiliaries) {
        if (code.isEmpty()) continue;
        if (code == maincode) {
            if (duplicate) *duplicate = true;
            return {};
        }
        parts << code + QLatin1Char('*') + factor;
    }
    // With no pairs left this gives "1-1+"; parseterms drops the empty end and reads the main code
    // alone.
    return maincode + QLatin1Char('+') + parts.join(QLatin1Char('+'));
}

Combination zhde(project::ProjectSession& s, const QString& maincode, const QString& expression) {
    Combination result;
    result.headers = defaultcombinationheaders();
    db::Database* lib = quotalib(s);
    if (!lib) return result;
    const LibraryState& st = s.libraries;
    const bool byid = st.libversionflag;

    // The terms, each quota code (or id) once with its first coefficients.
    std::vector<TermRow> rows;
    int number = 1;
    for (const CombineTerm& t : parseterms(expression)) {
        result.termnumbers.insert(t.code, number++);
        QString key = t.code;
        if (byid) {
            const QVariant id = lib->scalar(QStringLiteral("SELECT id FROM deb WHERE deh = ? LIMIT 1"), {t.code});
            // In a library keyed by id, decjb.deh holds the id as text, so the key must be plain
            // digits. A code not found keeps itself as key.
            if (id.isValid() && !id.isNull()) key = num::plainText(id.toDouble());
        }
        rows.push_back({key, t.j, t.a, t.b, t.c, 1});
    }
    // Nested expansion: every resource of every term's composition, with the
    // term's coefficients and its composition amount.
    const size_t termcount = rows.size();
    // The bound was taken before rows are appended, which limits the expansion to one level.
    for (size_t i = 0; i < termcount; ++i) {
        // A copy, not a reference: the push_back below may move the vector's storage.
        const TermRow t = rows[i];
        const QString sql = byid ? QStringLiteral("SELECT decjb.cjid, decjb.sl FROM deb INNER JOIN decjb ON decjb.deh = "
                                                  "CAST(deb.id AS TEXT) WHERE deb.id = ? ORDER BY decjb.id")
                                 : QStringLiteral("SELECT decjb.cjid, decjb.sl FROM deb INNER JOIN decjb ON decjb.deh = "
                                                  "deb.deh WHERE deb.deh = ? ORDER BY decjb.id");
        for (db::Recordset r = lib->query(sql, {t.cjid}); !r.eof(); r.moveNext())
            rows.push_back({r.text(QStringLiteral("cjid")), t.j, t.a, t.b, t.c,
                            compositionamount(st, r.field(QStringLiteral("sl"))).value_or(0)});
    }
    {
        QSet<QString> seen;
        std::vector<TermRow> kept;
        // The first row of a key wins. Terms stand before nested resources, so a term that is also
        // another term's resource keeps its own coefficients and amount 1.
        for (const TermRow& r : rows)
            if (!seen.contains(r.cjid)) {
                seen.insert(r.cjid);
                kept.push_back(r);
            }
        rows.swap(kept);
    }

    // The compositions of the rows that are quotas, in resource-code order.
    struct Record {
        QString quota, code, name, unit;
        double price = 0, amount = 0;
        int cls = 0;
        // Points into rows, which must not grow or be reordered from here on.
        const TermRow* term = nullptr;
    };
    std::vector<Record> records;
    // Rows that are plain resources match no decjb.deh and add no records; only quotas do.
    for (const TermRow& t : rows) {
        const QString sql = QStringLiteral(
            "SELECT decjb.deh, decjb.cjid, cjb.mc, cjb.dw, cjb.dedj, decjb.sl, cjb.cjlb FROM decjb INNER JOIN cjb ON "
            "decjb.cjid = cjb.cjid WHERE decjb.deh = ? ORDER BY decjb.id");
        for (db::Recordset r = lib->query(sql, {t.cjid}); !r.eof(); r.moveNext()) {
            Record rec;
            rec.quota = r.text(QStringLiteral("deh"));
            if (byid) {
                // Brings the id back to the quota code, since termnumbers is keyed by code.
                const QVariant deh = lib->scalar(QStringLiteral("SELECT deh FROM deb WHERE id = ? LIMIT 1"), {rec.quota});
                rec.quota = deh.toString();
            }
            rec.code = r.text(QStringLiteral("cjid"));
            rec.name = r.text(QStringLiteral("mc"));
            rec.unit = r.text(QStringLiteral("dw"));
            rec.price = r.number(QStringLiteral("dedj"));
            // A nested quota's amounts are multiplied by its own: 2 of a quota that holds 0.5 of a
            // resource gives 1. An unreadable amount counts as 0.
            rec.amount = compositionamount(st, r.field(QStringLiteral("sl"))).value_or(0) * t.gcl;
            rec.cls = int(r.number(QStringLiteral("cjlb")));
            rec.term = &t;
            records.push_back(rec);
        }
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& x, const Record& y) { return x.code < y.code; });

    std::array<ColumnSums, 4> sums{};
    std::map<QString, size_t> rowof;
    // Rows are found by index because the vector grows; the returned reference holds only until
    // the next row is added.
    auto rowfor = [&](const QString& code) -> CombinationRow& {
        auto it = rowof.find(code);
        if (it == rowof.end()) {
            it = rowof.emplace(code, result.rows.size()).first;
            result.rows.push_back({});
        }
        return result.rows[it->second];
    };
    for (const Record& rec : records) {
        int column = 0;
        if (const auto n = result.termnumbers.find(rec.quota); n != result.termnumbers.end()) {
            column = n.value() - 1;
            result.headers[size_t(column)] = rec.quota + QStringLiteral(" 含量");
        } else {
            // A nested quota that is not itself a term has no column of its own, so its resources
            // count in the first one, under the main code.
            result.headers[0] = maincode + QStringLiteral(" 含量");
        }
        CombinationRow& row = rowfor(rec.code);
        row.code = rec.code;
        row.name = rec.name;
        row.unit = rec.unit;
        row.price = rec.price;
        row.cls = rec.cls;
        const TermRow& t = *rec.term;
        const double m = rec.amount;
        ColumnSums& c = sums[size_t(column)];
        // Classes other than 1 to 4 take j alone. For labour with j 2, a 1.5 and m 0.4 the amount
        // becomes 1.2.
        double grow = t.j * m;
        if (rec.cls == 1) {
            grow = t.a * t.j * m;
            c.labourcoef = t.a * t.j;
            c.labour += m * rec.price;
        } else if (rec.cls == 2 || rec.cls == 4) {
            grow = t.b * t.j * m;
            c.materialcoef = t.b * t.j;
            c.material += m * rec.price;
        } else if (rec.cls == 3) {
            grow = t.c * t.j * m;
            c.machinecoef = t.c * t.j;
            c.machine += m * rec.price;
        }
        // Adds rather than assigns, since several records may share a resource and a column.
        row.amounts[size_t(column)] += grow;
        c.whole = t.j;
        result.found = true;
    }

    // Adjustments and the management fee.
    if (common::programstate().region.regioncode != QStringLiteral("5")) {
        // With the option on, the adjustment rows still appear with their amounts, but at price 0
        // they cost nothing.
        const double adjustprice = on(s, kOptionNoAdjustmentPrice) ? 0 : 1;
        struct Adjust {
            const char* code;
            const char* name;
            int cls;
        };
        static constexpr Adjust kAdjust[3] = {
            {"rgtz", "A 人工调整", 1}, {"cltz", "B 材料调整", 2}, {"jxtz", "C 机械调整", 3}};
        // Indexes of the adjustment rows, empty until a first non-zero difference creates the row;
        // later columns add to the same row.
        std::array<std::optional<size_t>, 3> adjustrow{};
        CombinationRow fee{QStringLiteral("glf"), QStringLiteral("管理费"), QStringLiteral("元"), 1, {}, 0, 8};
        const char* feecol = s.regionclass == QStringLiteral("二类")   ? "elglf"
                             : s.regionclass == QStringLiteral("三类") ? "slglf"
                                                                       : "ylglf";
        for (int col = 0; col < 4; ++col) {
            const QString& header = result.headers[size_t(col)];
            // The header tells which quota filled the column. An unused first column still reads
            // 主定额含量 and is skipped here; an unused auxiliary one passes but finds no quota in deb.
            if (!header.contains(QChar(0x542B)) || header.contains(QChar(0x4E3B))) continue;  // 含, 主
            const QString q = header.left(header.indexOf(QChar(0x542B))).trimmed();
            db::Recordset d = lib->query(
                QStringLiteral("SELECT dergf, declf, dejxf, %1 FROM deb WHERE deh = ? LIMIT 1").arg(QLatin1String(feecol)),
                {q});
            if (d.eof()) continue;
            ColumnSums& c = sums[size_t(col)];
            // What the quota's own cost holds beyond its itemised resources, scaled by the term.
            // With dergf 50, itemised labour 48.5 and a*j of 3, the difference is 4.5.
            const std::array<double, 3> diffs{
                num::roundHalfAway(c.labourcoef * (d.number(QStringLiteral("dergf")) - c.labour), 4),
                num::roundHalfAway(c.materialcoef * (d.number(QStringLiteral("declf")) - c.material), 4),
                num::roundHalfAway(c.machinecoef * (d.number(QStringLiteral("dejxf")) - c.machine), 4)};
            const double whole = c.whole == 0 ? 1 : c.whole;
            // The row's price is 1, so its amount is the fee in money. Fees of all columns are
            // summed in the first amount, and a, b and c do not affect them.
            fee.amounts[0] += whole * d.number(QLatin1String(feecol));
            for (size_t k = 0; k < 3; ++k) {
                if (diffs[k] == 0) continue;
                if (!adjustrow[k]) {
                    adjustrow[k] = result.rows.size();
                    result.rows.push_back({QString::fromUtf8(kAdjust[k].code), QString::fromUtf8(kAdjust[k].name),
                                           QStringLiteral("元"), adjustprice, {}, 0, kAdjust[k].cls});
                }
                result.rows[*adjustrow[k]].amounts[0] += diffs[k];
            }
        }
        // Added even when it is zero or no quota was found, so a non-empty row list does not prove
        // a match; found does.
        result.rows.push_back(fee);
    }

    // Totals and order.
    std::erase_if(result.rows, [](const CombinationRow& r) { return r.code.isEmpty(); });
    for (CombinationRow& r : result.rows) r.total = r.amounts[0] + r.amounts[1] + r.amounts[2] + r.amounts[3];
    // A stable sort keeps resource-code order within a class and puts each adjustment row after
    // the resources of its class.
    std::stable_sort(result.rows.begin(), result.rows.end(),
                     [](const CombinationRow& x, const CombinationRow& y) { return x.cls < y.cls; });
    return result;
}

// The checks that refuse run before the delete, so a refused combination leaves the item's rows as
// they were.
CombinationResult savecombination(project::ProjectSession& s, const Combination& c, const QString& maincode,
                                  qint64 itemid, int sheet) {
    CombinationResult out;
    if (maincode.isEmpty()) {
        out.outcome = CombinationOutcome::NoMainCode;
        return out;
    }
    // Nothing found in the library: the item keeps the resources it has.
    if (!c.found || c.rows.empty()) {
        out.outcome = CombinationOutcome::NoTerms;
        return out;
    }
    db::Database* d = s.projectdb.get();
    if (!d || !d->isOpen() || itemid == 0) {
        out.outcome = CombinationOutcome::NoItem;
        return out;
    }
    db::Database* lib = s.libraries.quotalibdb.get();
    try {
        db::Transaction tx(*d);
        // Deleting and inserting share one transaction; an error between them must not leave the
        // item without resources.
        d->execute(QStringLiteral("DELETE FROM hlb WHERE id = ?"), {itemid});
        for (const CombinationRow& r : c.rows) {
            if (r.code == QStringLiteral("glf") && r.total == 0) continue;
            double market = r.price;
            // Fee and adjustment rows are recognised by name and keep their computed price; other
            // rows take the project's market price where cjb has one.
            const bool libraryprice = r.name.contains(QStringLiteral("管理费")) || r.name.contains(QStringLiteral("调整"));
            if (!libraryprice) {
                const QVariant p = d->scalar(QStringLiteral("SELECT scdj FROM cjb WHERE cjid = ? LIMIT 1"), {r.code});
                if (p.isValid() && !p.isNull()) market = p.toDouble();
            }
            int sc = 0;
            QString xhgg;
            if (lib && lib->isOpen()) {
                // These two fields are not part of the merged rows, so they are read again from
                // the library; without a match they stay 0 and empty.
                db::Recordset l = lib->query(QStringLiteral("SELECT sc, xhgg FROM cjb WHERE cjid = ? LIMIT 1"), {r.code});
                if (!l.eof()) {
                    sc = l.number(QStringLiteral("sc")) != 0 ? 1 : 0;
                    xhgg = l.text(QStringLiteral("xhgg"));
                }
            }
            if (r.cls == 3 || r.cls == 4) prices::addtopricelist(s, r.code, s.slot());
            // Coefficient 1: the combined consumption is the line's own.
            d->execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, dedj, scdj, shl, cjlb, sc, xs) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
                       {itemid, sheet, r.code, r.name, xhgg, r.unit, r.price, market, r.total, r.cls, sc});
        }
        tx.commit();
        out.outcome = CombinationOutcome::Written;
    } catch (const db::DbError& e) {
        out.outcome = CombinationOutcome::Failed;
        out.message = QStringLiteral("定额组合未能写入，数据未作修改：") + e.message();
    }
    return out;
}

CombinationResult combinequota(project::ProjectSession& s, const QString& maincode, const QString& expression) {
    const Combination c = zhde(s, maincode, expression);
    // The item is the current row of the current sheet (its id in the last column).
    qint64 item = s.currowid;
    // The id in the grid's current row takes precedence; currowid serves when there is no grid or
    // the row gives no id. An id of 0 ends as NoItem.
    if (grid::GridData* g = s.window.mstj(s.cursheet))
        if (const auto id = sheet::gridrowid(*g, g->currentRow())) item = *id;
    return savecombination(s, c, maincode, item, s.cursheet);
}

}  // namespace gj::libraries
