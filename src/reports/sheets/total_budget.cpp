// The total budget sheet: shares and indexes of the query's rows, then the
// heading rows of the unit (building works, with their installation
// partners in a power project) and what they leave of the investment put
// before them.
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "reports/builders/budget_support.h"
#include "reports/builders/builder_helpers.h"
#include "reports/builders/printed_figures.h"
#include "reports/engine/report.h"
#include "reports/field_positions.h"
#include "reports/sheets/report_sheets.h"
#include "reports/sheets/sheet_buffer.h"

namespace gj::reports {

namespace sb = sheetbuffer;

namespace {

struct BudgetColumns {
    int number, name, kind, building, installation, equipment, other, total, index, share;
};

// A report parameter read as a number (a missing one or a text: 0).
double parameter(const Report& report, const QString& name) {
    if (!report.hasparameter(name)) return 0;
    if (report.parameterisnumber(name)) return report.parameternumber(name);
    return sb::valuenumber(report.parametertext(name).trimmed());
}

// Multiplies (or divides) a cell that holds a number; other cells stay.
void scale(grid::GridData& buffer, int row, int col, double factor) {
    double v = 0;
    if (sb::isnumber(buffer, row, col, &v)) sb::setnumber(buffer, row, col, v * factor);
}

// A row's amounts in yuan: its total and parts, other cost when known.
struct Amounts {
    double total, building, installation, equipment;
    std::optional<double> other;
};

// Writes a row's amounts in the report's unit (S), its share of the
// investment T and its index per JZMJ; cells whose divisor is 0 stay empty.
void amounts(grid::GridData& buffer, int row, const BudgetColumns& col, const Amounts& a, double S, double T,
             double area, bool indexinwan) {
    sb::setnumber(buffer, row, col.total, a.total / S);
    if (T != 0) sb::setnumber(buffer, row, col.share, 100 * a.total / T);
    if (area != 0)
        sb::setnumber(buffer, row, col.index, indexinwan ? a.total / area / 10000 : a.total / area);
    sb::setnumber(buffer, row, col.building, a.building / S);
    sb::setnumber(buffer, row, col.installation, a.installation / S);
    sb::setnumber(buffer, row, col.equipment, a.equipment / S);
    if (a.other) sb::setnumber(buffer, row, col.other, *a.other / S);
}

// The works a sheet's top row stands for, by the sheet's caption
// (分部分项 → 分部分项工程, 建筑工程 stays).
QString sheetworks(const QString& caption) {
    const QString c = caption.trimmed();
    if (c.isEmpty()) return QStringLiteral("工程费用");
    return c.endsWith(QStringLiteral("工程")) ? c : c + QStringLiteral("工程");
}

// Whether a fee summary line's base is the equipment alone (sbf, jsbf).
bool equipmentbase(const QString& base) {
    const QStringList terms = QString(base).remove(QLatin1Char(' ')).split(QLatin1Char('+'));
    return std::all_of(terms.begin(), terms.end(), [](const QString& t) {
        return t == QLatin1String("sbf") || t == QLatin1String("jsbf");
    });
}

// The name of what the headings leave: the lines of the unit's fee summary
// beyond its sheets' works (the lines whose base is the works of sheet 1,
// or of sheet 10 when it holds installation works, the equipment when the
// headings hold all of it, and the totals left out), those with an amount,
// in its order; 其他费用 when none.
QString restname(db::Database& db, qint64 unit, bool installation, bool equipmentinheadings) {
    QStringList names;
    try {
        for (db::Recordset rs =
                 db.query(QStringLiteral("SELECT mc, gs FROM hzb WHERE glid = ? AND syid = 0 AND "
                                         "coalesce(hj, 0) = 0 AND coalesce(je, 0) <> 0 ORDER BY LayerID"),
                          {unit});
             !rs.eof(); rs.moveNext()) {
            const QString base = rs.text(QStringLiteral("gs")).trimmed().toLower();
            if (base == QStringLiteral("zjf") || (installation && base == QStringLiteral("jzjf"))) continue;
            if (equipmentinheadings && equipmentbase(base)) continue;
            if (const QString mc = rs.text(QStringLiteral("mc")).trimmed(); !mc.isEmpty()) names << mc;
        }
    } catch (const db::DbError&) {
    }
    return names.isEmpty() ? QStringLiteral("其他费用") : names.join(QStringLiteral("、"));
}

// The shares as the page prints them: the outermost rows' add up to 100
// (the rows beside the headings and the line of what the headings leave
// make the investment), and the headings within one make its share where
// their totals make its total. Each share is its own rounding but where
// a unit of the last place must move for them to close (apportion).
// The sum of figures each rounded on its own (so apportion leaves them so).
double printedsum(const QList<double>& figures) {
    double sum = 0;
    for (const double v : figures) sum += printed(v);
    return sum;
}

struct ShareRow {
    int row;
    int level;  // the outermost rows: 0; a heading within one: its level
    double total;
};
void closeshares(grid::GridData& buffer, int sharecol, const QList<ShareRow>& rows, double T, double S) {
    if (sharecol <= 0 || T == 0 || rows.isEmpty()) return;
    const auto place = [&](const QList<int>& members, double whole) {
        QList<double> exact;
        double sum = 0;
        for (const int i : members) {
            exact << 100 * rows[i].total * S / T;
            sum += exact.last();
        }
        // Rows that do not make the whole (a static investment's rows below
        // its ratio row get no share) keep each its own rounding.
        const bool closes = std::abs(sum - whole) < 0.005 * double(members.size()) + 1e-9;
        const QList<double> shares = closes ? apportion(exact, whole) : apportion(exact, printedsum(exact));
        for (qsizetype k = 0; k < members.size(); ++k) sb::setnumber(buffer, rows[members[k]].row, sharecol, shares[k]);
    };
    QList<int> outer;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].level == 0) outer << i;
    place(outer, 100);
    // Each outermost heading's own headings, one level in.
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].level != 0) continue;
        QList<int> inner;
        double sum = 0;
        int level = -1;
        for (int j = i + 1; j < rows.size() && rows[j].level > 0; ++j) {
            if (level < 0) level = rows[j].level;
            if (rows[j].level != level) continue;
            inner << j;
            sum += rows[j].total;
        }
        if (!inner.isEmpty() && std::abs(sum - rows[i].total) < 0.005)
            place(inner, sb::number(buffer, rows[i].row, sharecol));
    }
}

}  // namespace

void sheettotalbudget(project::ProjectSession& session, grid::GridData& buffer, Report& report,
                      const FieldPositions& positions) {
    const QString title = report.title();
    const BudgetColumns col{positions.at(QStringLiteral("序号")),       positions.at(QStringLiteral("名称")),
                            positions.at(QStringLiteral("类别")),       positions.at(QStringLiteral("建筑工程费")),
                            positions.at(QStringLiteral("安装工程费")), positions.at(QStringLiteral("设备购置费")),
                            positions.at(QStringLiteral("其他费")),     positions.at(QStringLiteral("合价")),
                            positions.at(QStringLiteral("经济指标")),   positions.at(QStringLiteral("比例"))};
    const double S = title.contains(QStringLiteral("万元")) ? 10000.0 : 1.0;
    const bool staticinvestment = title.contains(QStringLiteral("静态"));
    const double T = parameter(report, staticinvestment ? QStringLiteral("JTZZJ") : QStringLiteral("XZZJ"));
    const double area = parameter(report, QStringLiteral("JZMJ"));
    const bool indexinwan = title.contains(QStringLiteral("单位投资万元"));
    // The indexes are per unit of the project's size: the column says which.
    if (session.projectdb && session.projectdb->isOpen())
        if (ColumnDef* index = report.column(QStringLiteral("经济指标")))
            report.settitletext(index->name, budget::perunittitle(index->title, budget::sizeunit(*session.projectdb),
                                                                  indexinwan));

    // Phase 1: the query's rows. Below a 比例 or 指标 row of a 静态 report
    // the rows get no share. The rows of costs (not ratios, indexes or
    // totals) are parts of the investment beside the headings: their sum,
    // in yuan.
    bool noshare = false;
    Amounts queried{0, 0, 0, 0, 0};
    QList<ShareRow> sharerows;  // the query's cost rows (moved down as rows go in above them)
    for (int r = 1; r < buffer.rowCount(); ++r) {
        const QString kind = sb::text(buffer, r, col.kind);
        if (kind == QStringLiteral("比例") || kind == QStringLiteral("指标")) {
            if (staticinvestment) noshare = true;
            for (int c : {col.building, col.installation, col.equipment, col.other}) scale(buffer, r, c, S);
            if (kind == QStringLiteral("比例")) {
                sb::setnumber(buffer, r, col.total, 100);
            } else if (title.contains(QStringLiteral("指标万元"))) {
                for (int c : {col.total, col.building, col.installation, col.equipment, col.other})
                    scale(buffer, r, c, 1.0 / S);
            } else {
                scale(buffer, r, col.total, S);
            }
            continue;
        }
        double total = 0;
        if (!sb::isnumber(buffer, r, col.total, &total)) continue;
        if (kind != QStringLiteral("合计") && kind != QStringLiteral("小计")) {
            queried.total += total * S;
            queried.building += sb::number(buffer, r, col.building) * S;
            queried.installation += sb::number(buffer, r, col.installation) * S;
            queried.equipment += sb::number(buffer, r, col.equipment) * S;
            if (!noshare) sharerows.append({r, 0, total});
        }
        if (!noshare && T != 0) sb::setnumber(buffer, r, col.share, 100 * (total * S) / T);
        if (area != 0) sb::setnumber(buffer, r, col.index, indexinwan ? total / area : total * S / area);
    }

    // Phase 2: the heading rows of sheet 1, each with its partner of the
    // same name on sheet 10 when that sheet holds installation works (power
    // projects; the top row's partner is sheet 10's top row), then sheet
    // 10's headings that partner none, each in a line of its own: each
    // sheet's works stand in their lines, whether or not the two sheets
    // name their headings alike. In a building project sheet 10 holds the
    // measures, which are no installation cost.
    if (!session.curunit || !session.projectdb || !session.projectdb->isOpen()) return;
    db::Database& db = *session.projectdb;
    const qint64 unit = *session.curunit;
    const bool installation = session.tabvisible.captions.value(2).contains(QStringLiteral("安装"));
    const int hi = title.contains(QStringLiteral("显示单项")) ? 1 : 2;
    struct Heading {
        int level;
        double total, building, installation, equipment;
    };
    std::vector<Heading> headings;
    // A heading's line: its number and name, its amounts.
    const auto write = [&](QString fullname, int level, double h1, double s1, double h2, double s2) {
        const int row = buffer.insertRows(int(headings.size()) + 1);
        const double G = h1 + h2 + s1 + s2;
        headings.push_back({level, G, h1, h2, s1 + s2});
        for (ShareRow& q : sharerows) ++q.row;
        // "一、建筑工程" → 一 and 建筑工程; a blank goes first wherever it stands.
        const QStringList separators{QStringLiteral(" "), QStringLiteral("、"), QStringLiteral(")"),
                                     QStringLiteral("）")};
        const NumberPrefix split = splitnumberprefix(fullname, separators);
        bool separated = false;
        for (const QString& sep : separators) separated = separated || fullname.contains(sep);
        sb::settext(buffer, row, col.number, split.prefix);
        sb::settext(buffer, row, col.name, separated ? split.name.trimmed() : split.name);
        if (col.total == 0) return;
        amounts(buffer, row, col, {G, h1, h2, s1 + s2, std::nullopt}, S, T, area, indexinwan);
    };
    try {
        const auto read = [&](int sheet, int lo) {
            return db.query(
                QStringLiteral(
                    "SELECT id, mc, hj, gcl, sbf, lbid FROM tjb WHERE lbid <= ? AND lbid > ? AND bg = ? AND "
                    "delb <= 2 AND lb <> '清单' AND glid = ? ORDER BY syid"),
                {hi, lo, sheet, unit});
        };
        int lo = session.optionflags[29] != 0 ? 0 : -1;  // 总预算表不显示总体工程
        db::Recordset heading = read(1, lo);
        // A sheet without headings under its top row (its bills or items
        // stand right under it) shows the top row: the works themselves.
        if (heading.eof()) {
            lo = -1;
            heading = read(1, lo);
        }
        QSet<qint64> partnered;  // the rows of sheet 10 a heading of sheet 1 took
        for (; !heading.eof(); heading.moveNext()) {
            QString fullname = heading.text(QStringLiteral("mc")).trimmed();
            // The top row has no name of its own: the sheet's caption names it.
            if (fullname.isEmpty()) fullname = sheetworks(session.tabvisible.captions.value(1));
            // Its partner: a heading of sheet 10 of the same name not taken
            // yet; the top row's, sheet 10's top row. Items are no partners.
            const int level = int(heading.number(QStringLiteral("lbid")));
            double h2 = 0, s2 = 0;
            if (installation) {
                db::Recordset partner =
                    level == 0 ? db.query(QStringLiteral("SELECT id, hj, gcl, sbf FROM tjb WHERE lbid = 0 AND bg = 10 AND "
                                                         "delb <= 2 AND lb <> '清单' AND glid = ? ORDER BY syid"),
                                          {unit})
                               : db.query(QStringLiteral("SELECT id, hj, gcl, sbf FROM tjb WHERE lbid <= ? AND lbid > 0 AND "
                                                         "bg = 10 AND delb <= 2 AND lb <> '清单' AND mc = ? AND glid = ? "
                                                         "ORDER BY syid"),
                                          {hi, heading.text(QStringLiteral("mc")).trimmed(), unit});
                for (; !partner.eof(); partner.moveNext()) {
                    const qint64 id = qint64(partner.number(QStringLiteral("id")));
                    if (partnered.contains(id)) continue;
                    partnered.insert(id);
                    h2 = partner.number(QStringLiteral("hj"));
                    s2 = partner.number(QStringLiteral("gcl")) * partner.number(QStringLiteral("sbf"));
                    break;
                }
            }
            write(fullname, level, heading.number(QStringLiteral("hj")),
                  heading.number(QStringLiteral("gcl")) * heading.number(QStringLiteral("sbf")), h2, s2);
        }
        if (installation)
            for (db::Recordset own = read(10, lo); !own.eof(); own.moveNext()) {
                if (partnered.contains(qint64(own.number(QStringLiteral("id"))))) continue;
                QString fullname = own.text(QStringLiteral("mc")).trimmed();
                if (fullname.isEmpty()) fullname = sheetworks(session.tabvisible.captions.value(2));
                write(fullname, int(own.number(QStringLiteral("lbid"))), 0, 0, own.number(QStringLiteral("hj")),
                      own.number(QStringLiteral("gcl")) * own.number(QStringLiteral("sbf")));
            }
    } catch (const db::DbError&) {
        // A damaged row table leaves the headings written so far.
    }

    // Phase 3: what the headings and the query's cost rows leave of the
    // investment (the measures, fees and tax of a building unit; equipment,
    // other costs and price differences), split as the project summary
    // splits its total, so the shares of the outermost rows add up to the
    // 100 % of the ratio row.
    if (col.total == 0 || T == 0) return;
    int outer = 1000;
    for (const Heading& h : headings) outer = std::min(outer, h.level);
    // The headings' rows (1 …) and the query's cost rows, as their shares close.
    const auto shares = [&](int restrow) {
        QList<ShareRow> rows;
        for (int j = 0; j < int(headings.size()); ++j) {
            const int row = j + 1 + (restrow > 0 && restrow <= j + 1 ? 1 : 0);
            rows.append({row, headings[size_t(j)].level - outer, headings[size_t(j)].total / S});
        }
        if (restrow > 0) rows.append({restrow, 0, sb::number(buffer, restrow, col.total)});
        for (ShareRow q : sharerows) {
            if (restrow > 0 && q.row >= restrow) ++q.row;
            rows.append(q);
        }
        closeshares(buffer, col.share, rows, T, S);
    };
    Amounts rest{T - queried.total, -queried.building, -queried.installation, -queried.equipment, 0};
    for (const Heading& h : headings) {
        if (h.level != outer) continue;
        rest.total -= h.total;
        rest.building -= h.building;
        rest.installation -= h.installation;
        rest.equipment -= h.equipment;
    }
    if (std::abs(rest.total) < 0.005) {
        shares(0);
        return;
    }
    // The project summary's total row of that investment: its split (other
    // cost what the three parts leave); without one the rest is other cost.
    std::optional<Amounts> split;
    try {
        // The static investment is the summary's first total, the whole its last.
        db::Recordset t = db.query(QStringLiteral("SELECT je, jzf, azf, sbf FROM xmb WHERE glid = ? AND "
                                                  "coalesce(hj, 0) <> 0 ORDER BY LayerID %1")
                                       .arg(staticinvestment ? QStringLiteral("ASC") : QStringLiteral("DESC")),
                                   {unit});
        if (!t.eof() && std::abs(t.number(QStringLiteral("je")) - T) < 0.005)
            split = Amounts{T, t.number(QStringLiteral("jzf")), t.number(QStringLiteral("azf")),
                            t.number(QStringLiteral("sbf")), 0};
    } catch (const db::DbError&) {
    }
    if (split) {
        rest.building += split->building;
        rest.installation += split->installation;
        rest.equipment += split->equipment;
    } else {
        rest.building = rest.installation = rest.equipment = 0;
    }
    rest.other = rest.total - rest.building - rest.installation - rest.equipment;
    const int row = buffer.insertRows(int(headings.size()) + 1);
    double headingequipment = 0;
    for (const Heading& h : headings)
        if (h.level == outer) headingequipment += h.equipment;
    sb::settext(buffer, row, col.name,
                restname(db, unit, installation, headingequipment != 0 && std::abs(rest.equipment) < 0.005));
    amounts(buffer, row, col, rest, S, T, area, indexinwan);
    shares(row);
}

}  // namespace gj::reports
