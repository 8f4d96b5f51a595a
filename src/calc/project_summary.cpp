#include "calc/project_summary.h"

#include <QHash>
#include <algorithm>
#include <QVariantMap>
#include <optional>

#include "calc/fee_formula.h"
#include "platform/common/shared_procedures.h"
#include "calc/unit_values.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "project/window_slots.h"
#include "sheet/detail_grids.h"

namespace gj::calc {

namespace {

using project::ProjectSession;

const QString kXmb = QStringLiteral("xmb");

// The cost columns a linked row fills, in the order of its braced names.
const QString kLinkedColumns[] = {QStringLiteral("jzf"), QStringLiteral("sbf"), QStringLiteral("azf"),
                                  QStringLiteral("qsf"), QStringLiteral("je")};

// Grid 18 as the split sees it: its fields by the field-name row; a field
// the layout does not show is read from and written to the row's xmb
// record alone.
class SummaryGrid {
public:
    SummaryGrid(ProjectSession& s, grid::GridData& g) : m_s(s), m_g(g) {
        const int names = g.fixedRows() - 1;
        for (int c = g.colCount() - 2; c >= 1 && names >= 0; --c) {
            const QString n = g.text(names, c).trimmed().toLower();
            if (!n.isEmpty()) m_cols.insert(n, c);
        }
    }

    int first() const { return m_g.fixedRows(); }
    int end() const { return m_g.rowCount(); }
    // The row's number among the data rows, from 1.
    int number(int row) const { return row - first() + 1; }
    int column(const QString& field) const { return m_cols.value(field, -1); }
    std::optional<qint64> key(int row) const {
        bool ok = false;
        const qint64 k = m_g.text(row, m_g.colCount() - 1).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(k) : std::nullopt;
    }

    QString text(int row, const QString& field) {
        if (const int c = column(field); c >= 0) return m_g.text(row, c);
        const auto k = key(row);
        if (!k) return {};
        return stored(*k).value(field).toString();
    }
    // The value of a cell: an empty cell, or one that is not a number, 0.
    double value(int row, const QString& field) {
        double v = 0;
        return num::isNumeric(text(row, field).trimmed(), &v) ? v : 0.0;
    }
    // Whether the cell holds a number (an empty one does not).
    bool numeric(int row, const QString& field) { return num::isNumeric(text(row, field).trimmed()); }

    // Stores a value in the cell and the row's field (saveauxcell); the
    // row's record alone when the layout does not show the field.
    void store(int row, const QString& field, const QString& value) {
        const int c = column(field);
        const sheet::AuxCellResult r = sheet::saveauxcell(m_s, m_g, 18, kXmb, {}, row,
                                                          c >= 0 ? QVariant(c) : QVariant(field), value);
        if (r.stored() && c < 0)
            if (const auto k = key(row)) stored(*k).insert(field, value);
    }
    void store(int row, const QString& field, double value, int decimals) {
        store(row, field, num::formatDecimals(value, decimals));
    }
    // A cell of the grid alone.
    void show(int row, const QString& field, const QString& value) {
        if (const int c = column(field); c >= 0) m_g.setText(row, c, value);
    }

private:
    QVariantMap& stored(qint64 key) {
        auto it = m_rows.find(key);
        if (it != m_rows.end()) return *it;
        QVariantMap values;
        try {
            db::Recordset rs = m_s.projectdb->query(QStringLiteral("SELECT * FROM xmb WHERE stid = ?"), {key});
            if (!rs.eof())
                for (const QString& f : {QStringLiteral("gs"), QStringLiteral("lb"), QStringLiteral("note"),
                                         QStringLiteral("jzf"), QStringLiteral("sbf"), QStringLiteral("azf"),
                                         QStringLiteral("qsf"), QStringLiteral("je")})
                    if (rs.hasField(f)) values.insert(f, rs.text(f));
        } catch (const db::DbError&) {
        }
        return *m_rows.insert(key, values);
    }

    ProjectSession& m_s;
    grid::GridData& m_g;
    QHash<QString, int> m_cols;
    QHash<qint64, QVariantMap> m_rows;
};

// The value of an expression on the unit's variables; none when the
// evaluation fails (the cell concerned keeps its value).
struct Evaluator {
    ProjectSession& s;
    std::optional<QString> text(const QString& formula) {
        const QString t = s.fees.jsbl(formula, s.formulacontext(s.curgrid));
        if (t.isEmpty()) return std::nullopt;
        return t;
    }
    std::optional<double> value(const QString& formula) {
        const auto t = text(formula);
        return t ? num::numberOf(*t) : std::nullopt;
    }
};

// The constants f1 … f<count> hold the column's values of the first
// `count` data rows.
void setrowconstants(ProjectSession& s, SummaryGrid& g, const QString& field, int count) {
    for (int k = 1; k <= count; ++k) {
        const int row = g.first() + k - 1;
        const QString t = g.text(row, field).trimmed();
        // An empty cell counts 0; a text that is no number is not given to
        // the parser.
        if (t.isEmpty())
            s.fees.rebl(QStringLiteral("f%1").arg(k), 0.0);
        else
            s.fees.rebl(QStringLiteral("f%1").arg(k), QVariant(t));
    }
}

// Off: each code of step 2.2 is looked up by a statement of its own
// (setsummarycodelookups).
bool codesinonepass = true;

// Step 2.2's sheet rows: for each code, the id of the unit's first row (by
// rowid) whose deh is the code, as "SELECT id FROM tjb WHERE deh = ? AND
// glid = ? ORDER BY rowid LIMIT 1" finds it; none for a code no row has. No
// index holds deh, so each such statement looks at every row of the unit:
// the codes are looked up together, in one pass that asks SQLite for each
// row which codes its deh equals. A code whose look-up fails finds nothing.
QHash<QString, QVariant> sheetrowsbycode(ProjectSession& s, QStringList codes) {
    QHash<QString, QVariant> found;
    codes.removeAll(QString());
    codes.removeDuplicates();
    if (codes.isEmpty()) return found;
    db::Database& d = *s.projectdb;
    const qint64 unit = *s.curunit;
    if (!codesinonepass || codes.size() > 32) {
        for (const QString& code : codes) try {
                found.insert(code, d.scalar(QStringLiteral("SELECT id FROM tjb WHERE deh = ? AND glid = ? "
                                                           "ORDER BY rowid LIMIT 1"),
                                            {code, unit}));
            } catch (const db::DbError&) {
            }
        return found;
    }
    QStringList matches, any;
    for (qsizetype k = 1; k <= codes.size(); ++k) {
        matches << QStringLiteral("deh = ?%1").arg(k);
        any << QStringLiteral("deh = ?%1").arg(k);
    }
    QVariantList params;
    for (const QString& code : codes) params << code;
    params << unit;
    try {
        const QString from = unitrowsbyscan(d, unit) ? QStringLiteral("tjb NOT INDEXED") : QStringLiteral("tjb");
        db::Query q(d, QStringLiteral("SELECT id, %1 FROM %2 WHERE glid = ?%3 AND (%4) ORDER BY rowid")
                           .arg(matches.join(QStringLiteral(", ")), from)
                           .arg(codes.size() + 1)
                           .arg(any.join(QStringLiteral(" OR "))));
        q.bind(params);
        while (found.size() < codes.size() && q.next())
            for (qsizetype k = 0; k < codes.size(); ++k)
                if (q.integer(int(k) + 1).value_or(0) != 0 && !found.contains(codes.at(k)))
                    found.insert(codes.at(k), q.value(0));
    } catch (const db::DbError&) {
        found.clear();
    }
    return found;
}

// Step 2.2: the sheet row a building or installation row names by its code.
void linksheetrow(ProjectSession& s, const QVariant& id, qint64 stid) {
    if (!id.isValid() || id.isNull()) return;
    try {
        s.projectdb->execute(QStringLiteral("UPDATE xmb SET sl = ? WHERE glid = ? AND stid = ?"),
                             {id, *s.curunit, stid});
    } catch (const db::DbError&) {
    }
}

// A building (total jzzj, equipment sbf) or installation (azzj, jsbf) row:
// the equipment part when the formula names sbf, then the works' cost.
void splitworks(SummaryGrid& g, Evaluator& ev, int row, const QString& formula, const QString& costfield,
                const QString& total, const QString& equipment, int decimals) {
    const qsizetype plus = formula.indexOf(QLatin1Char('+'));
    const QString rest = plus >= 0 ? formula.mid(plus + 1).trimmed() : QString();
    double e = 0;
    if (formula.contains(QStringLiteral("sbf")))
        if (const auto t = ev.text(rest.isEmpty() ? equipment : rest)) {
            e = num::numberOf(*t).value_or(0);
            g.store(row, QStringLiteral("sbf"), *t);
        }
    if (formula.contains(total)) {
        if (const auto t = ev.text(total)) g.store(row, costfield, *t);
    } else if (const auto v = ev.value(formula)) {
        g.store(row, costfield, num::roundHalfEven(*v - e, decimals), decimals);
    }
}

}  // namespace

void linksummaryrow(ProjectSession& s, int row, const QString& formula, const QString& path) {
    grid::GridData* grid = s.window.mstj(18);
    if (!grid || !s.projectdb || !s.curunit) return;
    SummaryGrid g(s, *grid);
    // 3. The braced names in order; a piece without "{" uses up no column.
    QStringList names;
    for (QString rest = formula;;) {
        const qsizetype close = rest.indexOf(QLatin1Char('}'));
        if (close < 0) break;
        const QString piece = rest.left(close);
        rest = rest.mid(close + 1);
        const qsizetype open = piece.indexOf(QLatin1Char('{'));
        if (open < 0) continue;
        names << piece.mid(open + 1);
    }
    auto zeros = [&] {
        for (const QString& f : kLinkedColumns) g.store(row, f, QStringLiteral("0"));
    };
    // 4. The je of each name's variable of the same unit, 0 when none.
    auto fill = [&](db::Database& from) {
        for (int k = 0; k < names.size() && k < 5; ++k) {
            double v = 0;
            try {
                if (from.hasTable(QStringLiteral("xtbl")))
                    v = from.scalar(QStringLiteral("SELECT je FROM xtbl WHERE bl = ? AND glid = ?"),
                                    {names.at(k), *s.curunit})
                            .toDouble();
            } catch (const db::DbError&) {
            }
            g.store(row, kLinkedColumns[k], num::plainText(v));
        }
    };
    // 1. - 2. The window's own database, or the file read-only after the
    // project-file check; a file that is missing or refused gives zeros.
    const QString file = path.trimmed();
    if (file.isEmpty()) return fill(*s.projectdb);
    if (!common::fileexists(file)) return zeros();
    try {
        project::SideSlot side = project::windowslots().openside(file);
        fill(side.db());
    } catch (const project::ProjectError&) {
        zeros();
    } catch (const db::DbError&) {
        zeros();
    }
}

void setsummarycodelookups(bool together) { codesinonepass = together; }

void splitsummary(ProjectSession& s) {
    grid::GridData* grid = s.window.mstj(18);
    if (!grid || grid->rowCount() <= 2 || !s.projectdb || !s.projectdb->isOpen() || !s.curunit) return;
    SummaryGrid g(s, *grid);
    Evaluator ev{s};
    const QString jzf = QStringLiteral("jzf"), sbf = QStringLiteral("sbf"), azf = QStringLiteral("azf"),
                  qsf = QStringLiteral("qsf"), je = QStringLiteral("je");
    auto kind = [&](int row) { return g.text(row, QStringLiteral("lb")).trimmed(); };
    auto formula = [&](int row) { return g.text(row, QStringLiteral("gs")).trimmed(); };
    const int datarows = g.end() - g.first();
    const int decimals = std::max(0, num::patternDecimals(s.totalfmt));

    // 1. Linked rows first; later formulas read them as f<n>.
    for (int row = g.first(); row < g.end(); ++row) {
        if (kind(row) != QStringLiteral("关联")) continue;
        linksummaryrow(s, row, formula(row), g.text(row, QStringLiteral("note")));
        const QString t = g.text(row, je).trimmed();
        s.fees.rebl(QStringLiteral("f%1").arg(g.number(row)), t.isEmpty() ? QVariant(0.0) : QVariant(t));
    }

    // 2. The codes of 2.2 looked up first; nothing below changes the sheet
    // rows.
    auto linked = [&](int row) { return !kind(row).isEmpty() && QStringLiteral("建筑安装").contains(kind(row)); };
    auto code = [&](int row) {
        const QString gs = formula(row);
        const qsizetype plus = gs.indexOf(QLatin1Char('+'));
        return (plus >= 0 ? gs.left(plus) : gs).trimmed();
    };
    QStringList codes;
    for (int row = g.first(); row < g.end(); ++row)
        if (linked(row) && g.key(row)) codes << code(row);
    const QHash<QString, QVariant> sheetrows = sheetrowsbycode(s, codes);
    std::optional<int> lasttotal;
    for (int row = g.first(); row < g.end(); ++row) {
        const QString k = kind(row);
        if (k.isEmpty()) continue;
        const QString gs = formula(row);
        // 2.1
        if (k != QStringLiteral("关联"))
            for (const QString& f : {jzf, sbf, azf}) g.store(row, f, QStringLiteral("0"));
        // 2.2
        if (linked(row))
            if (const auto key = g.key(row)) linksheetrow(s, sheetrows.value(code(row)), *key);
        // 2.3
        auto evaluated = [&](const QString& field, const QString& expression) {
            if (const auto t = ev.text(expression)) g.store(row, field, *t);
        };
        if (k == QStringLiteral("建筑")) {
            splitworks(g, ev, row, gs, jzf, QStringLiteral("jzzj"), QStringLiteral("sbf"), decimals);
        } else if (k == QStringLiteral("安装")) {
            splitworks(g, ev, row, gs, azf, QStringLiteral("azzj"), QStringLiteral("jsbf"), decimals);
        } else if (k == QStringLiteral("设备")) {
            evaluated(sbf, QStringLiteral("sbf+jsbf"));
        } else if (k == QStringLiteral("小计")) {
            evaluated(jzf, QStringLiteral("jzzj"));
            evaluated(sbf, QStringLiteral("sbf+jsbf"));
            evaluated(azf, QStringLiteral("azzj"));
        } else if (k == QStringLiteral("价差")) {
            evaluated(jzf, QStringLiteral("jzljc"));
            evaluated(azf, QStringLiteral("azljc"));
        } else if (k == QStringLiteral("合计")) {
            for (const QString& f : {jzf, sbf, azf}) {
                setrowconstants(s, g, f, g.number(row) - 1);
                evaluated(f, gs);
            }
            lasttotal = row;
        } else if (k == QStringLiteral("比例")) {
            g.show(row, je, QStringLiteral("100"));
            double total = 0;
            if (lasttotal) {
                const QString t = g.text(*lasttotal, je).trimmed();
                total = num::isNumeric(t) ? g.value(*lasttotal, je) : 1.0;
            }
            for (const QString& f : {jzf, sbf, azf}) {
                // Before any total row, or over a total of 0, the ratio is 0.
                const double q = lasttotal && total != 0 ? num::roundHalfEven(g.value(*lasttotal, f) / total, 4) : 0;
                g.store(row, f, num::roundHalfEven(100 * q, 2), 2);
            }
        } else if (k == QStringLiteral("指标")) {
            double area = ev.value(QStringLiteral("jzmj")).value_or(0);
            if (area == 0) area = 1;
            for (const QString& f : {jzf, sbf, azf, qsf, je})
                g.store(row, f, lasttotal ? num::roundHalfEven(g.value(*lasttotal, f) / area, 2) : 0.0, 2);
        } else if (k == QStringLiteral("单项")) {
            for (const QString& f : {jzf, sbf, azf, qsf, je}) {
                setrowconstants(s, g, f, datarows);
                evaluated(f, gs);
            }
        }
        // 2.4
        g.store(row, qsf,
                num::roundHalfEven(g.value(row, je) - (g.value(row, jzf) + g.value(row, sbf) + g.value(row, azf)), 2),
                2);
    }
    // The column references live only for the split.
    for (int n = 1; n <= datarows; ++n) s.fees.scbl(QStringLiteral("f%1").arg(n));
}

void normalisesummary(ProjectSession& s) {
    if (!s.projectdb || !s.projectdb->isOpen() || !s.curunit) return;
    db::Database& d = *s.projectdb;
    if (!d.hasTable(kXmb)) return;
    struct Row {
        QVariant key;
        QString lb;
        bool total = false;
    };
    std::vector<Row> rows;
    int count = 0;
    for (db::Recordset rs = d.query(QStringLiteral("SELECT rowid AS rid, mc FROM xmb WHERE glid = ? ORDER BY id, rowid"),
                                    {*s.curunit});
         !rs.eof(); rs.moveNext(), ++count) {
        const QString mc = rs.text(QStringLiteral("mc"));
        Row r{rs.field(QStringLiteral("rid")), QStringLiteral("其他")};
        if (mc.contains(QStringLiteral("小计")) && count <= 1) r.lb = QStringLiteral("小计");
        if (mc.contains(QStringLiteral("合计")) ||
            (mc.contains(QStringLiteral("态投资")) && !mc.contains(QStringLiteral("比例")))) {
            r.lb = QStringLiteral("合计");
            r.total = true;
        }
        if (mc.contains(QStringLiteral("年价差"))) r.lb = QStringLiteral("价差");
        if (mc.contains(QStringLiteral("比例"))) r.lb = QStringLiteral("比例");
        if (mc.contains(QStringLiteral("单位投资"))) r.lb = QStringLiteral("指标");
        rows.push_back(r);
    }
    db::Transaction t(d);
    for (const Row& r : rows) {
        if (r.total)
            d.execute(QStringLiteral("UPDATE xmb SET lb = ?, hj = -1 WHERE rowid = ?"), {r.lb, r.key});
        else
            d.execute(QStringLiteral("UPDATE xmb SET lb = ? WHERE rowid = ?"), {r.lb, r.key});
    }
    t.commit();
}

}  // namespace gj::calc
