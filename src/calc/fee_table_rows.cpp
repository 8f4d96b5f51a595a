#include "calc/fee_table_rows.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <array>
#include <vector>

#include "calc/expression_lexer.h"
#include "calc/fee_display.h"
#include "calc/fee_files.h"
#include "calc/fee_tables.h"
#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/detail_grids.h"

namespace gj::calc {

namespace {

using project::ProjectSession;

const QString kZjb = QStringLiteral("zjb");
const QString kHzb = QStringLiteral("hzb");
const QString kXmb = QStringLiteral("xmb");
const QString kEarthwork = QStringLiteral("tbl土方计算");

bool sixtable(const QString& table) { return feetablenames().contains(table, Qt::CaseInsensitive); }

bool ready(const ProjectSession& s) { return s.projectdb && s.projectdb->isOpen() && s.curunit; }

// How a table row is found from its grid row: the key column and the unit
// column that keeps the reach to the current unit.
struct RowKey {
    QString where;  // "<key> = ? AND <unit> = ?"
    qint64 unit = 0;
    QVariantList params(qint64 key) const { return {key, unit}; }
};

RowKey rowkey(const ProjectSession& s, const QString& table) {
    const QString keycol = sixtable(table) ? QStringLiteral("rowid") : QStringLiteral("stid");
    const QString unitcol = sixtable(table) ? QStringLiteral("syid") : QStringLiteral("glid");
    return {keycol + QStringLiteral(" = ? AND ") + unitcol + QStringLiteral(" = ?"), s.curunit.value_or(0)};
}

// The key a grid row shows in its last column; none when it holds no whole
// number.
std::optional<qint64> keyof(const grid::GridData& g, int row) {
    if (row < g.fixedRows() || row >= g.rowCount() || g.colCount() < 1) return std::nullopt;
    bool ok = false;
    const qint64 key = g.text(row, g.colCount() - 1).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(key) : std::nullopt;
}

// A grid without any outline row is a flat list: every row is a top row.
bool hasoutline(const grid::GridData& g) {
    for (int r = g.fixedRows(); r < g.rowCount(); ++r)
        if (g.isNode(r)) return true;
    return false;
}

int position(const grid::GridData& g, int row) { return row - g.fixedRows() + 1; }

// ---- references ----

struct Reference {
    qsizetype start = 0, end = 0;  // the name's extent in the formula
    qint64 number = 0;
};

// The row number a name stands for: F and the digits of a number written
// without leading zeros, as the row references are named.
std::optional<qint64> referencenumber(QStringView name) {
    if (name.size() < 2 || name.size() > 10 || name.front().toUpper() != QLatin1Char('F')) return std::nullopt;
    const QStringView digits = name.mid(1);
    for (QChar c : digits)
        if (!lex::isDigit(c)) return std::nullopt;
    if (digits.size() > 1 && digits.front() == QLatin1Char('0')) return std::nullopt;
    return digits.toLongLong();
}

// The references of a formula as the formula language reads it: whole
// names, not inside labels, lookups or quoted texts.
std::vector<Reference> references(const QString& f) {
    std::vector<Reference> out;
    qsizetype i = 0;
    const qsizetype n = f.size();
    auto skipto = [&](QChar close) {
        const qsizetype e = f.indexOf(close, i + 1);
        i = e < 0 ? n : e + 1;
    };
    while (i < n) {
        const QChar c = f.at(i);
        if (c == QLatin1Char('[')) {
            skipto(QLatin1Char(']'));
        } else if (c == QLatin1Char('{')) {
            skipto(QLatin1Char('}'));
        } else if (c == QLatin1Char('"')) {
            skipto(QLatin1Char('"'));
        } else if (lex::isLetter(c)) {
            const qsizetype end = lex::scanName(f, i);
            if (const auto number = referencenumber(QStringView(f).mid(i, end - i)))
                out.push_back({i, end, *number});
            i = end;
        } else if (lex::isDigit(c) || c == QLatin1Char('.')) {
            i = lex::scanNumber(f, i, nullptr);
        } else {
            ++i;
        }
    }
    return out;
}

// The second reference of a range "Fa:Fb" that starts with out[k]; -1 when
// out[k] opens no range.
int rangeend(const QString& f, const std::vector<Reference>& refs, size_t k) {
    if (k + 1 >= refs.size()) return -1;
    const QString between = f.mid(refs[k].end, refs[k + 1].start - refs[k].end).trimmed();
    return between == QStringLiteral(":") ? int(k + 1) : -1;
}

struct ShiftedFormula {
    QString text;
    bool changed = false;
    bool zeroed = false;  // a reference to the deleted row became 0
};

ShiftedFormula shift(const QString& formula, RefShift mode, int pos) {
    const std::vector<Reference> refs = references(formula);
    // What each reference becomes: a new number, or 0 written in its place
    // (-1). Ranges are worked on as a whole.
    std::vector<qint64> now(refs.size());
    std::vector<bool> dropped(refs.size(), false);
    ShiftedFormula out;
    for (size_t k = 0; k < refs.size(); ++k) {
        const qint64 a = refs[k].number;
        if (mode == RefShift::Insert) {
            now[k] = a >= pos ? a + 1 : a;
            continue;
        }
        const int e = rangeend(formula, refs, k);
        if (e >= 0 && a <= refs[size_t(e)].number) {
            // A range keeps the rows it still has; a range of the deleted
            // row alone becomes 0.
            const qint64 b = refs[size_t(e)].number;
            const qint64 na = a > pos ? a - 1 : a, nb = b >= pos ? b - 1 : b;
            if (na > nb) {
                dropped[k] = dropped[size_t(e)] = true;
                out.zeroed = true;
            }
            now[k] = na;
            now[size_t(e)] = nb;
            k = size_t(e);
            continue;
        }
        if (a == pos) {
            dropped[k] = true;
            out.zeroed = true;
        }
        now[k] = a > pos ? a - 1 : a;
    }
    for (size_t k = 0; k < refs.size(); ++k)
        if (dropped[k] || now[k] != refs[k].number) out.changed = true;
    if (!out.changed) {
        out.text = formula;
        return out;
    }
    qsizetype at = 0;
    for (size_t k = 0; k < refs.size(); ++k) {
        out.text += formula.mid(at, refs[k].start - at).toLower();
        at = refs[k].end;
        if (!dropped[k]) {
            out.text += QStringLiteral("F") + QString::number(now[k]);
            continue;
        }
        // A dropped range: both ends and the colon become one 0.
        if (const int e = rangeend(formula, refs, k); e >= 0 && dropped[size_t(e)]) {
            at = refs[size_t(e)].end;
            k = size_t(e);
        }
        out.text += QStringLiteral("0");
    }
    out.text += formula.mid(at).toLower();
    return out;
}

}  // namespace

QString followreferences(const QString& formula, const QHash<qint64, qint64>& moved) {
    const std::vector<Reference> refs = references(formula);
    const auto now = [&](qint64 n) { return moved.value(n, n); };
    // A formula naming no moved row stays as it was written.
    bool touched = false;
    for (size_t k = 0; k < refs.size() && !touched; ++k) {
        const int e = rangeend(formula, refs, k);
        const qint64 last = e >= 0 ? refs[size_t(e)].number : refs[k].number;
        for (auto it = moved.cbegin(); it != moved.cend() && !touched; ++it)
            touched = it.key() >= refs[k].number && it.key() <= last;
    }
    if (!touched) return formula;
    QString out;
    qsizetype at = 0;
    for (size_t k = 0; k < refs.size(); ++k) {
        out += formula.mid(at, refs[k].start - at);
        at = refs[k].end;
        const int e = rangeend(formula, refs, k);
        // A range the evaluator would refuse (backwards, or longer than any
        // table) is left to refuse.
        if (e < 0 || refs[size_t(e)].number < refs[k].number ||
            refs[size_t(e)].number - refs[k].number >= 10000) {
            out += QStringLiteral("F") + QString::number(now(refs[k].number));
            continue;
        }
        QList<qint64> rows;
        for (qint64 n = refs[k].number; n <= refs[size_t(e)].number; ++n) rows << now(n);
        std::sort(rows.begin(), rows.end());
        if (rows.back() - rows.front() == rows.size() - 1) {
            out += QStringLiteral("F%1:F%2").arg(rows.front()).arg(rows.back());
        } else {
            QStringList terms;
            for (qint64 n : rows) terms << QStringLiteral("F") + QString::number(n);
            out += terms.join(QLatin1Char('+'));
        }
        at = refs[size_t(e)].end;
        k = size_t(e);
    }
    return out + formula.mid(at);
}

namespace {

struct ShiftedRow {
    int row = 0;
    bool zeroed = false;
};

// The column of gs: the one the field-name row names so, else the caller's.
int formulacolumn(const grid::GridData& g, int fallback) {
    const int names = g.fixedRows() - 1;
    if (names >= 0)
        for (int c = 1; c < g.colCount(); ++c)
            if (g.text(names, c).trimmed().compare(QLatin1String("gs"), Qt::CaseInsensitive) == 0) return c;
    return fallback;
}

std::vector<ShiftedRow> shiftrows(ProjectSession& s, grid::GridData& g, RefShift mode, const QString& table,
                                  int pos, int formulacol) {
    std::vector<ShiftedRow> out;
    db::Database& d = *s.projectdb;
    if (!d.hasColumn(table, QStringLiteral("gs"))) return out;
    const int col = formulacolumn(g, formulacol);
    if (col < 0 || col >= g.colCount()) return out;
    const RowKey key = rowkey(s, table);
    const QString update =
        QStringLiteral("UPDATE %1 SET gs = ? WHERE %2").arg(d.quotedTable(table), key.where);
    for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
        const QString formula = g.text(r, col);
        if (formula.trimmed().isEmpty()) continue;
        const ShiftedFormula f = shift(formula, mode, pos);
        if (!f.changed) continue;
        if (const auto k = keyof(g, r)) {
            QVariantList params = {f.text};
            params << key.params(*k);
            d.execute(update, params);
        }
        g.setText(r, col, f.text);
        out.push_back({r, f.zeroed});
    }
    return out;
}

// ---- order ----

QString piece(int n) { return n > 999 ? QString::number(n) : QString::number(n).rightJustified(3, QLatin1Char('0')); }

// Writes row numbers and level codes from the grid; throws db::DbError.
void writeorder(ProjectSession& s, grid::GridData& g, const FeeTableSpec& shape) {
    db::Database& d = *s.projectdb;
    const QString& t = shape.table;
    const bool numbers = !shape.numberfield.isEmpty() && d.hasColumn(t, shape.numberfield);
    const bool layers = d.hasColumn(t, QStringLiteral("LayerID"));
    const RowKey key = rowkey(s, t);
    QStringList sets;
    if (numbers) sets << d.quotedColumn(t, shape.numberfield) + QStringLiteral(" = ?");
    if (layers) sets << d.quotedColumn(t, QStringLiteral("LayerID")) + QStringLiteral(" = ?");
    const QString update =
        sets.isEmpty() ? QString()
                       : QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(d.quotedTable(t), sets.join(QStringLiteral(", ")), key.where);
    const QString exists = QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(d.quotedTable(t), key.where);

    const bool outline = hasoutline(g);
    int sequence = 1;
    std::array<int, 8> counter;
    counter.fill(1);
    std::array<int, 8> pieces{};
    QString previous;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
        // The tables' column 0 shows the row number; the earthwork page's
        // holds the first field.
        if (g.colCount() > 0 && t != kEarthwork) g.setText(r, 0, QString::number(position(g, r)));
        const auto k = keyof(g, r);
        if (!k || !d.scalar(exists, key.params(*k)).isValid()) continue;  // no table row: no number used
        const int level = outline ? (g.isNode(r) ? g.outlineLevel(r) : 0) : 1;
        QString code = previous;
        if (level >= 1 && level <= 6) {
            pieces[size_t(level)] = counter[size_t(level)]++;
            counter[size_t(level) + 1] = 1;
            code.clear();
            for (int l = 1; l <= level; ++l) code += piece(pieces[size_t(l)]);
        }
        QVariantList params;
        if (numbers) params << sequence;
        if (layers) params << code;
        params << key.params(*k);
        if (!update.isEmpty()) d.execute(update, params);
        ++sequence;
        previous = code;
    }
}

// ---- insertion and deletion ----

// A new table row with the defaults of its table; its key.
qint64 addtablerow(ProjectSession& s, const FeeTableSpec& shape) {
    db::Database& d = *s.projectdb;
    const QString& t = shape.table;
    const qint64 unit = *s.curunit;
    QStringList cols;
    QVariantList values;
    auto set = [&](const QString& c, const QVariant& v) {
        cols << d.quotedColumn(t, c);
        values << v;
    };
    set(QStringLiteral("LayerID"), QStringLiteral("01"));  // until the order is stored
    if (t == kZjb) {
        set(QStringLiteral("glid"), unit);
        set(QStringLiteral("fy"), shownprogram(s));
    } else if (t == kHzb) {
        set(QStringLiteral("glid"), unit);
        set(QStringLiteral("syid"), s.feesummaryfile);
    } else if (t == kXmb) {
        set(QStringLiteral("glid"), unit);
    } else if (t == kEarthwork) {
        set(QStringLiteral("glid"), unit);
        set(QStringLiteral("lb"), s.auxtablekind);
        set(QStringLiteral("KS"), 1);  // one pit until the user says how many
        if (s.auxtablekind == 1) set(QStringLiteral("jsgs2"), QStringLiteral("每基坑数*(每坑土方量+马道)"));
    } else {
        set(QStringLiteral("syid"), unit);
        set(QStringLiteral("gcl"), 1);
    }
    QStringList marks;
    for (qsizetype i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
    d.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(d.quotedTable(t), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
              values);
    return d.lastInsertId();
}

// A new row of the earthwork page shows what it was stored with (one
// pit): each column whose field-name row names a field of the table.
void showstored(ProjectSession& s, grid::GridData& g, int row, const FeeTableSpec& shape, qint64 key) {
    db::Database& d = *s.projectdb;
    if (g.fixedRows() < 1) return;
    const RowKey k = rowkey(s, shape.table);
    for (int c = 0; c + 1 < g.colCount(); ++c) {
        const QString field = g.text(g.fixedRows() - 1, c).trimmed();
        if (field.isEmpty() || !d.hasColumn(shape.table, field)) continue;
        const QVariant v = d.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                        .arg(d.quotedColumn(shape.table, field), d.quotedTable(shape.table), k.where),
                                    k.params(key));
        g.setText(row, c, v.isNull() ? QString() : v.toString());
    }
}

// Step 2 of the insertion: the new grid row for the level at the cursor.
int placerow(grid::GridData& g, bool outline, int level, int cursor) {
    const bool last = cursor >= g.rowCount() - 1 || cursor < g.fixedRows();
    if (!outline) return g.insertRows(last ? g.rowCount() : cursor + 1, 1);
    if (last && (level == 0 || cursor < g.fixedRows())) {
        const int row = g.appendRow();
        g.setNode(row, true, 1);
        return row;
    }
    if (!g.isNode(cursor)) {
        // A detail row of a node: the new row follows it at its node's level.
        const int row = g.insertRows(cursor + 1, 1);
        g.setNode(row, true, std::max(1, g.outlineLevel(cursor)));
        return row;
    }
    return level == 0 ? g.addNextSibling(cursor) : g.addLastChild(cursor);
}

// The table shown again from the database (after a rollback, and for the
// paint of a new program row).
void redisplay(ProjectSession& s, const FeeTableSpec& shape) {
    if (shape.table == kZjb) xszjb(s, shownprogram(s));
    else if (shape.table == kHzb) xsjfb(s, s.feesummaryfile);
    else if (shape.table == kXmb) xsxmb(s);
    else if (sixtable(shape.table)) xscsb(s, shape.table);
}

// Every table but the fee programs and the earthwork rows is recalculated
// after its rows changed.
void recalculate(ProjectSession& s, const FeeTableSpec& shape) {
    if (shape.table == kZjb || shape.table == kEarthwork) return;
    jfjs(s, shape.table, shape.table == kXmb ? QStringLiteral("-1") : QString(), 1);
}

// A failed change: the database was rolled back, the grid goes back too.
void undo(ProjectSession& s, grid::GridData& g, const grid::GridData::Content& before, const FeeTableSpec& shape,
          const QString& what, const db::DbError& e) {
    g.setContent(before);
    redisplay(s, shape);
    ui::tellfailure(e, QStringLiteral("%1未能完成，数据未作修改：").arg(what));
}

// The row number of each table row the grid shows, by its key.
QHash<qint64, qint64> rownumbers(ProjectSession& s, const grid::GridData& g, const FeeTableSpec& shape) {
    QHash<qint64, qint64> out;
    db::Database& d = *s.projectdb;
    if (shape.numberfield.isEmpty() || !d.hasColumn(shape.table, shape.numberfield)) return out;
    const RowKey key = rowkey(s, shape.table);
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3")
            .arg(d.quotedColumn(shape.table, shape.numberfield), d.quotedTable(shape.table), key.where);
    for (int r = g.fixedRows(); r < g.rowCount(); ++r)
        if (const auto k = keyof(g, r)) {
            const QVariant n = d.scalar(sql, key.params(*k));
            if (n.isValid() && !n.isNull()) out.insert(*k, n.toLongLong());
        }
    return out;
}

// After the order was stored: the formulas' references follow the rows to
// their new numbers, in the table and in the grid, so that a moved row is
// still the row a formula names.
void followrows(ProjectSession& s, grid::GridData& g, const FeeTableSpec& shape,
                const QHash<qint64, qint64>& before) {
    db::Database& d = *s.projectdb;
    if (before.isEmpty() || !d.hasColumn(shape.table, QStringLiteral("gs"))) return;
    const QHash<qint64, qint64> after = rownumbers(s, g, shape);
    QHash<qint64, qint64> moved;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (after.contains(it.key()) && after.value(it.key()) != it.value())
            moved.insert(it.value(), after.value(it.key()));
    if (moved.isEmpty()) return;
    const int col = formulacolumn(g, shape.formulacol);
    if (col < 0 || col >= g.colCount()) return;
    const RowKey key = rowkey(s, shape.table);
    const QString update =
        QStringLiteral("UPDATE %1 SET gs = ? WHERE %2").arg(d.quotedTable(shape.table), key.where);
    for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
        const QString formula = g.text(r, col);
        if (formula.trimmed().isEmpty()) continue;
        const QString followed = followreferences(formula, moved);
        if (followed == formula) continue;
        if (const auto k = keyof(g, r)) {
            QVariantList params = {followed};
            params << key.params(*k);
            d.execute(update, params);
        }
        g.setText(r, col, followed);
    }
}

}  // namespace

std::optional<FeeTableSpec> feetablespec(const ProjectSession& s, int grid, const QString& table) {
    const QString name = (table.isEmpty() ? sheet::auxtableofgrid(s, grid) : table).trimmed();
    FeeTableSpec shape;
    if (name.compare(kZjb, Qt::CaseInsensitive) == 0) {
        shape = {kZjb, 6, QStringLiteral("row"), 3};
    } else if (name.compare(kHzb, Qt::CaseInsensitive) == 0) {
        shape = {kHzb, 13, QStringLiteral("id"), 3};
    } else if (name.compare(kXmb, Qt::CaseInsensitive) == 0) {
        shape = {kXmb, 18, QStringLiteral("id"), 3};
    } else if (name.compare(kEarthwork, Qt::CaseInsensitive) == 0) {
        shape = {kEarthwork, 0, QStringLiteral("id"), 5};
    } else if (sixtable(name)) {
        shape = {name.toLower(), 11, QStringLiteral("id"), 5};
    } else {
        return std::nullopt;
    }
    if (shape.grid != grid) return std::nullopt;
    if (!s.projectdb || !s.projectdb->isOpen() || !s.projectdb->hasTable(shape.table)) return std::nullopt;
    return shape;
}

QString shiftreferences(const QString& formula, RefShift mode, int pos, bool* changed) {
    const ShiftedFormula f = shift(formula, mode, pos);
    if (changed) *changed = f.changed;
    return f.text;
}

QList<int> shiftfeerefs(ProjectSession& s, int grid, RefShift mode, const QString& table, int pos, int formulacol) {
    QList<int> rows;
    const auto shape = feetablespec(s, grid, table);
    grid::GridData* g = s.window.mstj(grid);
    if (!shape || !g || !ready(s)) return rows;
    for (const ShiftedRow& r : shiftrows(s, *g, mode, shape->table, pos, formulacol)) rows << r.row;
    return rows;
}

bool storetableorder(ProjectSession& s, int grid, const QString& table) {
    const auto shape = feetablespec(s, grid, table);
    grid::GridData* g = s.window.mstj(grid);
    if (!shape || !g || !ready(s)) return false;
    writeorder(s, *g, *shape);
    return true;
}

bool savetableorder(ProjectSession& s, int grid, const QString& table) {
    const auto shape = feetablespec(s, grid, table);
    grid::GridData* g = s.window.mstj(grid);
    if (!shape || !g || !ready(s)) return false;
    try {
        db::Transaction t(*s.projectdb);
        const QHash<qint64, qint64> before = rownumbers(s, *g, *shape);
        storetableorder(s, grid, table);
        followrows(s, *g, *shape, before);
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("保存行顺序未能完成，数据未作修改："));
        return false;
    }
    return true;
}

int insertfeerow(ProjectSession& s, int level, int grid, const QString& table) {
    const auto shape = feetablespec(s, grid, table);
    grid::GridData* g = s.window.mstj(grid);
    if (!shape || !g || !ready(s)) return -1;
    const grid::GridData::Content before = g->content();
    const bool outline = grid != 0 && (hasoutline(*g) || g->rowCount() == g->fixedRows());
    const int col = std::max(g->currentCol(), 1);
    int row = -1;
    try {
        db::Transaction t(*s.projectdb);
        const qint64 key = addtablerow(s, *shape);
        row = placerow(*g, outline, level, g->currentRow());
        if (row < 0) throw db::DbError(QStringLiteral("当前行不在表格的层次中。"));
        g->setText(row, g->colCount() - 1, QString::number(key));
        shiftrows(s, *g, RefShift::Insert, shape->table, position(*g, row), shape->formulacol);
        writeorder(s, *g, *shape);
        if (shape->table == kEarthwork) showstored(s, *g, row, *shape, key);
        t.commit();
    } catch (const db::DbError& e) {
        undo(s, *g, before, *shape, QStringLiteral("插入行"), e);
        return -1;
    }
    if (shape->table == kZjb) {
        // The rates of the new program row are input cells like the others.
        if (g->colCount() > 8) g->setBackColor({row, 5, row, 8}, feeratecolour());
    }
    recalculate(s, *shape);
    if (row < g->rowCount()) g->setCurrentCell(row, std::min(col, g->colCount() - 1));
    return row;
}

FeeRowsDeleted deletefeerows(ProjectSession& s, int grid, const QString& table) {
    FeeRowsDeleted result;
    const auto shape = feetablespec(s, grid, table);
    grid::GridData* g = s.window.mstj(grid);
    if (!shape || !g || !ready(s)) return result;
    const int first = g->currentRow();
    if (first < g->fixedRows() || first >= g->rowCount()) return result;
    const int last = g->isNode(first) ? std::max(first, g->subtreeEnd(first)) : first;
    const grid::GridData::Content before = g->content();
    db::Database& d = *s.projectdb;
    const RowKey key = rowkey(s, shape->table);
    // The keys of the rows whose references moved; zeroed: one named a
    // deleted row.
    QList<qint64> moved, zeroed;
    try {
        db::Transaction t(d);
        const QString remove = QStringLiteral("DELETE FROM %1 WHERE %2").arg(d.quotedTable(shape->table), key.where);
        for (int r = last; r >= first; --r) {
            if (const auto k = keyof(*g, r)) result.rows += d.execute(remove, key.params(*k));
            const int number = position(*g, r);
            g->removeRows(r, 1);
            for (const ShiftedRow& c : shiftrows(s, *g, RefShift::Delete, shape->table, number, shape->formulacol)) {
                const auto k = keyof(*g, c.row);
                if (!k) continue;
                if (!moved.contains(*k)) moved << *k;
                if (c.zeroed && !zeroed.contains(*k)) zeroed << *k;
            }
        }
        // Renumber the rows that have a table row.
        if (!shape->numberfield.isEmpty() && d.hasColumn(shape->table, shape->numberfield)) {
            const QString renumber = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
                                         .arg(d.quotedTable(shape->table),
                                              d.quotedColumn(shape->table, shape->numberfield), key.where);
            int sequence = 1;
            for (int r = g->fixedRows(); r < g->rowCount(); ++r) {
                const auto k = keyof(*g, r);
                if (!k) continue;
                QVariantList params = {sequence};
                params << key.params(*k);
                if (d.execute(renumber, params) == 0) continue;
                if (g->colCount() > 0) g->setText(r, 0, QString::number(sequence));
                ++sequence;
            }
        }
        t.commit();
    } catch (const db::DbError& e) {
        undo(s, *g, before, *shape, QStringLiteral("删除行"), e);
        result.ok = false;
        result.rows = 0;
        return result;
    }

    // The status line names the rows by the numbers they now show.
    QStringList movedrows, zeroedrows;
    for (int r = g->fixedRows(); r < g->rowCount(); ++r) {
        const auto k = keyof(*g, r);
        if (!k) continue;
        const QString label = g->text(r, 0).trimmed().isEmpty() ? QString::number(position(*g, r)) : g->text(r, 0).trimmed();
        if (moved.contains(*k)) movedrows << label;
        if (zeroed.contains(*k)) zeroedrows << label;
    }
    if (!movedrows.isEmpty()) {
        result.status = QStringLiteral("已调整第%1行公式中的行号").arg(movedrows.join(QStringLiteral("、")));
        if (!zeroedrows.isEmpty())
            result.status += QStringLiteral("；第%1行引用了被删除的行，该引用已改为0").arg(zeroedrows.join(QStringLiteral("、")));
    }

    recalculate(s, *shape);
    const int above = first - 1;
    if (above >= g->fixedRows() && above < g->rowCount())
        g->setCurrentCell(above, std::max(g->currentCol(), 1));
    else if (g->rowCount() > g->fixedRows())
        g->setCurrentCell(g->fixedRows(), std::max(g->currentCol(), 1));
    return result;
}

QString shownprogram(const ProjectSession& s) {
    return QString::number(s.curfeefile == 0 ? s.cursheet : s.curfeefile);
}

}  // namespace gj::calc
