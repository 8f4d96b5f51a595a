#include "sheet/row_quantity.h"

#include <QRegularExpression>
#include <cmath>
#include <deque>
#include <set>
#include <vector>

#include "calc/derived_items.h"
#include "calc/fee_formula.h"
#include "calc/parse_status.h"
#include "calc/price_row.h"
#include "calc/rollup.h"
#include "calc/text_evaluator.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "sheet/cell_edit.h"
#include "sheet/refresh_row.h"

namespace gj::sheet {

namespace {

// Kind groups, tested by occurrence of the kind text.
const QString kQuotaLike = QStringLiteral("子目估价人工材料机械主材设备配合比");
const QString kBillOrQuota = QStringLiteral("清单子目");
const QString kMaterialGroup = QStringLiteral("主材设备");
const QString kBill = QStringLiteral("清单");

bool ingroup(const QString& group, const QString& kind) { return !kind.isEmpty() && group.contains(kind); }

double factorof(QString unit) { return common::unitfactor(unit); }

// Every road that works a row's quantity out of an expression (typed,
// carried down from the bill, followed, restored by 撤消, summed from the
// lines) takes this one value: a formula gives one quantity.
double evalnumber(project::ProjectSession& session, const QString& text) {
    return sheetquantity(session, text).value_or(0);
}

// The bill quantity of a row: its parent's when the parent is a bill, else
// that of the bill with the row's bill number on the current sheet. nullopt
// when the row has no bill.
std::optional<double> billquantity(project::ProjectSession& session, qint64 id) {
    db::Database& db = *session.projectdb;
    // Read in place through the statements the database keeps prepared: an
    // import asks this for every quota it writes.
    db::Query r(db, QStringLiteral("SELECT dwxs, id1 FROM tjb WHERE id = ?"));
    r.bind({id});
    if (!r.next()) return std::nullopt;
    db::Query parent(db, QStringLiteral("SELECT lb, gcl FROM tjb WHERE id = ?"));
    parent.bind({r.value(0)});
    if (parent.next() && parent.text(0) == kBill) return db::storedNumber(parent.value(1)).value_or(0.0);
    if (r.isNull(1)) return std::nullopt;
    // Through the index on unit, sheet, kind and bill number, which holds
    // the few bills of that number, and those sorted. In the order the bills
    // are kept, SQLite would walk the index that leads with the bill number
    // and read every row that shares it: every quota item of a sheet with
    // no bill shares one, so a sheet of such items cost the square of its
    // rows.
    db::Query bill(db, QStringLiteral("SELECT gcl FROM tjb WHERE glid = ? AND bg = ? AND lb = '清单' AND id1 = ? "
                                      "ORDER BY +syid, +id"));
    bill.bind({session.curunit ? QVariant(*session.curunit) : QVariant(), session.cursheet, r.value(1)});
    if (!bill.next()) return std::nullopt;
    return db::storedNumber(bill.value(0)).value_or(0.0);
}

// The expression of a follower or a 子目 row below a bill after the row it
// depends on took the quantity `lead` (f x q of that row): the part from the
// first "*" on stays.
QString ledexpression(const QString& jsgs, double lead) {
    const qsizetype star = jsgs.indexOf(QLatin1Char('*'));
    QString out = quantitytext(lead) + jsgs.mid(star);
    if (jsgs.contains(QLatin1Char(')'))) out.prepend(QLatin1Char('('));
    return out;
}

void setcell(grid::GridData& g, int row, int col, const QString& text) {
    if (row >= 0 && row < g.rowCount() && col < g.colCount()) g.setText(row, col, text);
}

}  // namespace

QString quantitytext(double value) { return num::plainText(value); }

double sheetround(double value) {
    // Four decimals, a tie away from zero: what a ratio kept to six decimals
    // of the bill gives back as its quantity without the ratio's noise.
    return num::numberOf(num::format(value, QStringLiteral("0.0000"))).value_or(value);
}

namespace {

// The decimals a number text is written with.
int decimalsof(const QString& number) {
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(number.size() - point - 1);
}

// A plain number, or a plain number over a unit factor ("(302.5)/100", as
// a typed quantity or the sum of the lines is written for a unit of 100):
// its value to every place it has. nullopt for any other text.
std::optional<double> plainquantity(const QString& text) {
    double v = 0;
    if (num::isNumeric(text, &v)) return v;
    static const QRegularExpression share(
        QStringLiteral("^\\(\\s*([+-]?[0-9]*\\.?[0-9]+)\\s*\\)\\s*/\\s*(1(0+))$"));
    const QRegularExpressionMatch m = share.match(text);
    if (!m.hasMatch() || !num::isNumeric(m.captured(1), &v) || m.captured(3).size() > 9) return std::nullopt;
    const int k = int(m.captured(3).size());
    return num::roundHalfEven(v / std::pow(10.0, k), std::min(15, decimalsof(m.captured(1)) + k));
}

}  // namespace

std::optional<double> sheetquantity(project::ProjectSession& session, const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    // A quantity given as a number keeps its places.
    if (const std::optional<double> plain = plainquantity(text.trimmed())) return plain;
    // Arithmetic (labels left out) is worked out at full precision and
    // rounded once.
    const QString plain = text.contains(QLatin1Char('[')) ? calc::FeeFormulaEvaluator::fmtgs(text) : text;
    double v = 0;
    if (num::isNumeric(calc::evalexpr(plain), &v)) return v;
    // Named values, lookups and functions: the sheets' evaluator, to the
    // same places.
    const QString value = session.fees.jsbl(text, session.formulacontext(1));
    if (!num::isNumeric(value, &v) || calc::lastparsebroken(session.fees.parser())) return std::nullopt;
    return sheetround(v);
}

std::optional<double> linevalue(project::ProjectSession& session, const QList<double>& above,
                                const QString& formula) {
    if (formula.trimmed().isEmpty()) return std::nullopt;
    // The window's named values in a parser of the line's own, without the
    // row references a fee table left there: F1, F2, … are the lines.
    calc::ExpressionParser parser = session.parser;
    calc::FeeFormulaEvaluator lines(parser);
    static const QRegularExpression rowref(QStringLiteral("^F[0-9]+$"));
    for (const QString& name : parser.constantNames())
        if (rowref.match(name).hasMatch()) lines.scbl(name);
    for (qsizetype k = 0; k < above.size(); ++k)
        lines.rebl(QLatin1Char('F') + QString::number(k + 1), above.at(k));
    const QString value = lines.jsbl(formula, session.formulacontext(9));
    double v = 0;
    if (!num::isNumeric(value, &v) || calc::lastparsebroken(parser)) return std::nullopt;
    return v;
}

QList<double> linesabove(const grid::GridData& lines, int row) {
    QList<double> out;
    for (int r = lines.fixedRows(); r < row && r < lines.rowCount(); ++r) out << num::val(lines.text(r, 2));
    return out;
}

bool unworkablequantity(project::ProjectSession& session, const QString& text) {
    // An empty text clears; a formula item ({…}) is priced by its own
    // lookups; anything else must give a number.
    if (text.trimmed().isEmpty() || text.contains(QLatin1Char('{'))) return false;
    return !sheetquantity(session, text).has_value();
}

std::optional<QString> billmultiple(project::ProjectSession& session, qint64 id, double q, double f, bool exact) {
    const std::optional<double> bill = billquantity(session, id);
    if (!bill || *bill == 0) return std::nullopt;
    const double r = num::roundHalfEven(q / *bill, 6);
    const QString b = quantitytext(*bill);
    QString text = f == 1 ? b + QLatin1Char('*') + quantitytext(r)
                          : QLatin1Char('(') + b + QLatin1Char('*') + quantitytext(f * r) + QStringLiteral(")/") +
                                quantitytext(f);
    if (exact && std::abs(evalnumber(session, text) - q) > 1e-9 * std::max(1.0, std::abs(q)))
        text = f == 1 ? b + QLatin1Char('*') + quantitytext(q) + QLatin1Char('/') + b
                      : QLatin1Char('(') + b + QLatin1Char('*') + quantitytext(f * q) + QLatin1Char('/') + b +
                            QStringLiteral(")/") + quantitytext(f);
    return text;
}

std::optional<QString> unwrapquantity(const QString& text, double f) {
    if (f == 1) return std::nullopt;
    const QString t = text.trimmed();
    const QString suffix = QStringLiteral(")/") + quantitytext(f);
    if (!t.startsWith(QLatin1Char('(')) || !t.endsWith(suffix) || t.size() <= suffix.size())
        return std::nullopt;
    const QString inner = t.mid(1, t.size() - 1 - suffix.size());
    // The opening bracket must be the one the suffix closes.
    int depth = 0;
    for (const QChar c : inner) {
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')') && --depth < 0) return std::nullopt;
    }
    if (depth != 0) return std::nullopt;
    return inner;
}

QString wrapquantity(const QString& text, double f) {
    if (f == 1 || text.trimmed().isEmpty() || unwrapquantity(text, f)) return text;
    return QLatin1Char('(') + text + QStringLiteral(")/") + quantitytext(f);
}

std::optional<double> storequantityline(project::ProjectSession& session, qint64 id, const QString& text) {
    db::Database& db = *session.projectdb;
    const int lines = db.scalar(QStringLiteral("SELECT count(*) FROM gcl WHERE id = ?"), {id}).toInt();
    if (lines > 1) return std::nullopt;
    const double f = factorof(db.scalar(QStringLiteral("SELECT dw FROM tjb WHERE id = ?"), {id}).toString());
    const QString formula = unwrapquantity(text, f).value_or(text);
    const double value = evalnumber(session, formula);
    db::Transaction t(db);
    if (lines == 0)
        db.execute(QStringLiteral("INSERT INTO gcl (id, \"row\", gs, gcl) VALUES (?, 1, ?, ?)"),
                   {id, formula, value});
    else
        db.execute(QStringLiteral("UPDATE gcl SET gs = ?, gcl = ? WHERE id = ?"), {formula, value, id});
    t.commit();
    return value;
}

void autogcl(project::ProjectSession& session, qint64 code, double quantity, double f) {
    if (!session.projectdb) return;
    db::Database& db = *session.projectdb;
    const int savedsheet = session.cursheet;
    struct Lead {
        qint64 id;
        double q;
        double f;
    };
    std::deque<Lead> leads{{code, quantity, f}};
    std::set<qint64> visited{code};
    bool changed1 = false, changed10 = false;
    db::Transaction t(db);
    while (!leads.empty()) {
        const Lead lead = leads.front();
        leads.pop_front();
        struct Follower {
            qint64 id;
            QString jsgs;
            int bg;
            QString dw;
        };
        // Read whole before the edits below reuse the database.
        std::vector<Follower> followers;
        db::Recordset rs =
            db.query(QStringLiteral("SELECT id, jsgs, bg, dw FROM tjb WHERE glid = ? AND tz = ? ORDER BY id"),
                     {session.curunit ? QVariant(*session.curunit) : QVariant(), QString::number(lead.id)});
        for (; !rs.eof(); rs.moveNext())
            followers.push_back({rs.field(QStringLiteral("id")).toLongLong(), rs.text(QStringLiteral("jsgs")),
                                 rs.field(QStringLiteral("bg")).toInt(), rs.text(QStringLiteral("dw"))});
        for (const Follower& fw : followers) {
            if (!visited.insert(fw.id).second) continue;  // each row once: a cycle ends here
            if (!fw.jsgs.contains(QLatin1Char('*'))) continue;
            const int gridnum = fw.bg == 1 ? 1 : 10;
            grid::GridData* g = session.window.mstj(gridnum);
            if (!g || g->colCount() == 0) continue;
            const int r = g->findRow(QString::number(fw.id), 2, g->colCount() - 1);
            if (r < 0) continue;
            const QString expr = ledexpression(fw.jsgs, lead.f * lead.q);
            g->setCurrentCell(r, g->currentCol() >= 0 ? g->currentCol() : 2);
            session.cursheet = gridnum;
            applycelledit(session, *g, gridnum, fw.id, 7, expr);
            const double q = evalnumber(session, expr);
            applycelledit(session, *g, gridnum, fw.id, 8, quantitytext(q));
            setcell(*g, r, 7, expr);
            setcell(*g, r, 8, quantitytext(q));
            calc::pricerow(session, *g, r, 1);
            (gridnum == 1 ? changed1 : changed10) = true;
            leads.push_back({fw.id, q, factorof(fw.dw)});
        }
    }
    if (changed1) {
        session.cursheet = 1;
        calc::rollupsheet(session, 4);
    }
    if (changed10) {
        session.cursheet = 10;
        calc::rollupsheet(session, 4);
    }
    session.cursheet = savedsheet;
    t.commit();
}

void carryquantity(project::ProjectSession& session, grid::GridData& sheetgrid, int row, qint64 id, double q,
                   double f) {
    const int sheet = session.cursheet;
    calc::pricerow(session, sheetgrid, row, 1);
    const QVariant followers =
        session.projectdb->scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE tz = ?"), {QString::number(id)});
    if (followers.toInt() > 0) {
        autogcl(session, id, q, f);
        session.cursheet = sheet;
    }
}

void setrowquantity(project::ProjectSession& session, grid::GridData& sheetgrid, const QString& text,
                    int column) {
    if (!session.projectdb) return;
    db::Database& db = *session.projectdb;
    session.sheetchanged = -1;
    const int row = sheetgrid.currentRow();
    if (row < sheetgrid.fixedRows() || row >= sheetgrid.rowCount()) return;
    const qint64 id = gridrowid(sheetgrid, row).value_or(0);
    const QString kind = sheetgrid.text(row, 3);
    const double f = factorof(sheetgrid.text(row, 5));
    const bool quotalike = ingroup(kQuotaLike, kind);
    const int sheet = session.cursheet;
    const bool option16 = session.optionflags[16] != 0;

    db::Transaction t(db);
    QString expression = text;
    double q = 0;
    if (column == 8) {
        // The typed text in the item's unit: its value over the unit
        // factor, as the expression "(value)/f" gives it.
        q = evalnumber(session, text);
        if (!option16 && f != 1)
            q = evalnumber(session,
                           QLatin1Char('(') + quantitytext(q) + QStringLiteral(")/") + quantitytext(f));
        if (!option16) expression = quantitytext(q);
        std::optional<QString> written;  // nullopt: the expression stays
        const std::optional<double> bill = quotalike ? billquantity(session, id) : std::nullopt;
        if (quotalike && bill && *bill != 0) {
            written = billmultiple(session, id, q, f);
        } else if (quotalike && bill) {
            written = QString();
        } else if (quotalike && f == 1 && ingroup(kMaterialGroup, kind)) {
            const QString current =
                db.scalar(QStringLiteral("SELECT jsgs FROM tjb WHERE id = ?"), {id}).toString();
            const qsizetype star = current.indexOf(QLatin1Char('*'));
            if (star < 0) {
                written = QString();
            } else {
                const QString ktext = current.mid(star + 1);
                double k = 0;
                if (num::isNumeric(ktext, &k) && k != 0)
                    written = quantitytext(num::roundHalfEven(num::val(expression) / k, 3)) +
                              QLatin1Char('*') + ktext.trimmed();
            }
        } else {
            written = QString();
        }
        if (written) {
            applycelledit(session, sheetgrid, sheet, id, 7, *written);
            setcell(sheetgrid, row, 7, *written);
        }
        // The typed quantity stays the row's line as the user typed it, in
        // the base unit of the lines: a later line (a graphic calculation)
        // is added to it, never put in its place with it read as 0.
        if (session.curgrid != 9 && !text.trimmed().isEmpty())
            storequantityline(
                session, id,
                option16 && f != 1 ? QLatin1Char('(') + text + QStringLiteral(")*") + quantitytext(f) : text);
    } else {
        expression = wrapquantity(text, f);
        applycelledit(session, sheetgrid, sheet, id, 7, expression);
        setcell(sheetgrid, row, 7, expression);
        q = evalnumber(session, expression);
    }
    applycelledit(session, sheetgrid, sheet, id, 8, quantitytext(q));
    setcell(sheetgrid, row, 8, quantitytext(q));

    bool rolledup = false;
    if (quotalike) carryquantity(session, sheetgrid, row, id, q, f);

    // A bill or quota with rows below carries its quantity down to the 子目
    // rows whose expression depends on it.
    const int last = sheetgrid.subtreeEnd(row);
    if (ingroup(kBillOrQuota, kind) && last > row && session.optionflags[34] == 0) {
        for (int r = row + 1; r <= last && r < sheetgrid.rowCount(); ++r) {
            if (sheetgrid.text(r, 3) != QStringLiteral("子目")) continue;
            const qint64 childid = gridrowid(sheetgrid, r).value_or(0);
            db::Recordset child =
                db.query(QStringLiteral("SELECT jsgs, dw FROM tjb WHERE id = ?"), {childid});
            if (child.eof()) continue;
            const QString jsgs = child.text(QStringLiteral("jsgs"));
            if (!jsgs.contains(QLatin1Char('*'))) continue;
            const double childf = factorof(child.text(QStringLiteral("dw")));
            const QString expr = ledexpression(jsgs, f * q);
            const double childq = evalnumber(session, expr);
            applycelledit(session, sheetgrid, sheet, childid, 7, expr);
            applycelledit(session, sheetgrid, sheet, childid, 8, quantitytext(childq));
            setcell(sheetgrid, r, 7, expr);
            setcell(sheetgrid, r, 8, quantitytext(childq));
            calc::pricerow(session, sheetgrid, r, 1);
            if (db.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE tz = ?"), {QString::number(childid)})
                    .toInt() > 0) {
                autogcl(session, childid, childq, childf);
                session.cursheet = sheet;
            }
        }
        // The quantities below have changed: the row is totalled from its
        // repriced children before its ancestors are, whichever row the
        // short roll-up finds under the cursor (a bill priced by its own
        // unit price on sheet 10 keeps it).
        const bool ownprice = sheet == 10 && session.unitpricemode != 0 && kind == kBill;
        if (!calc::isitemkind(kind) && !ownprice) calc::totalparent(session, id, false);
        calc::rollupsheet(session, 4);
        rolledup = true;
    }

    if (!quotalike) {
        if (text.contains(QLatin1Char('{'))) calc::priceformulaitems(session, id);
        db::Recordset r = db.query(QStringLiteral("SELECT lb, gcl, dj, hj, sbf FROM tjb WHERE id = ?"), {id});
        if (!r.eof()) {
            const QString lb = r.text(QStringLiteral("lb"));
            double gcl = r.number(QStringLiteral("gcl"));
            if (gcl == 0 && lb != kBill) gcl = 1;
            if (lb == QStringLiteral("内容")) {
                gcl = 1;
                session.editoldtext = QStringLiteral("1");
            }
            db.execute(QStringLiteral("UPDATE tjb SET gcl = ? WHERE id = ?"), {gcl, id});
            double old = 0;
            const bool oldnumeric = num::isNumeric(session.editoldtext, &old);
            if (lb == kBill && sheet == 10 && session.unitpricemode != 0) {
                if (gcl != 0) {
                    const double dj =
                        num::val(num::format(r.number(QStringLiteral("hj")) / gcl, session.pricefmt));
                    db.execute(QStringLiteral("UPDATE tjb SET dj = ? WHERE id = ?"), {dj, id});
                }
            } else {
                const double hj =
                    num::val(num::format(gcl * r.number(QStringLiteral("dj")), session.pricefmt));
                db.execute(QStringLiteral("UPDATE tjb SET hj = ? WHERE id = ?"), {hj, id});
                if (lb == kBill && oldnumeric && gcl != 0)
                    db.execute(QStringLiteral("UPDATE tjb SET sbf = ? WHERE id = ?"),
                               {old * r.number(QStringLiteral("sbf")) / gcl, id});
            }
            if (!oldnumeric) {
                session.editoldtext = QStringLiteral("1");
                old = 1;
            }
            if (lb != kBill && gcl != 0) {
                // Each component's total keeps its value at the new quantity.
                const double k = old / gcl;
                db.execute(
                    QStringLiteral("UPDATE tjb SET rgf = rgf * ?, clf = clf * ?, jxf = jxf * ?, "
                                   "scrgf = scrgf * ?, scclf = scclf * ?, scjxf = scjxf * ?, zcf = zcf * ?, "
                                   "dezcf = dezcf * ?, sbf = sbf * ?, jgc = jgc * ?, dejgc = dejgc * ?, "
                                   "zgj = zgj * ? WHERE id = ?"),
                    {k, k, k, k, k, k, k, k, k, k, k, k, id});
            }
        }
        int shown = row;
        refreshrow(session, sheetgrid, shown, id);
    }
    if (!rolledup) calc::rollupsheet(session, 4);
    t.commit();
}

void jsgcl(project::ProjectSession& session, grid::GridData& sheetgrid, grid::GridData& linegrid) {
    if (!session.projectdb) return;
    double sum = 0;
    for (int r = linegrid.fixedRows(); r < linegrid.rowCount(); ++r) {
        double v = 0;
        if (num::isNumeric(linegrid.text(r, 2), &v)) sum += v;
    }
    const QString s = quantitytext(sum);
    const int row = sheetgrid.currentRow();
    // The row takes its expression from the lines, which must not be
    // rewritten from it in turn (a graphic line would lose its formula):
    // the lines are the grid in use while the row is written.
    struct GridInUse {
        project::ProjectSession& s;
        int kept;
        ~GridInUse() { s.curgrid = kept; }
    } inuse{session, session.curgrid};
    session.curgrid = 9;
    db::Transaction t(*session.projectdb);
    // The expression "(S)/f" and the quantity S / f, carried on to the rows
    // that depend on this one.
    setrowquantity(session, sheetgrid, s, 7);
    calc::pricerow(session, sheetgrid, row, 1);
    calc::rollupsheet(session, 4);
    t.commit();
}

}  // namespace gj::sheet
