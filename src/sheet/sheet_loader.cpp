#include "sheet/sheet_loader.h"

#include <QHash>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/common/program_state.h"
#include "platform/common/row_colours.h"
#include "calc/fee_program.h"
#include "platform/db/query.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "sheet/sheet_select.h"

namespace gj::sheet {

LoadProgress& loadprogress() {
    static LoadProgress p;
    return p;
}

namespace detail {

QString celltext(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return num::plainText(v.toDouble());
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return QString::number(v.toLongLong());
        default:
            return v.toString();
    }
}

void fillrow(grid::GridData& grid, int row, const FieldReader& field, const SheetSelect& select, bool refreshmode) {
    for (int k = 0; k < select.size(); ++k) {
        const int col = k + 1;
        if (col >= grid.colCount()) break;
        if (select.isBad(k)) {
            if (!refreshmode) grid.setText(row, col, QString());
            continue;
        }
        const QVariant v = field(k);
        const bool empty = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
        if (refreshmode && empty) {
            grid.setText(row, col, QString());
            continue;
        }
        if (select.yesno.value(k)) {
            grid.setCheck(grid::CellRange::cell(row, col),
                          v.toLongLong() == 0 ? grid::CheckState::Cleared : grid::CheckState::Ticked);
            continue;
        }
        grid.setText(row, col, celltext(v));
        // Amounts from grid column 9 on show nothing for 0.
        if (k > 7 && grid.text(row, col) == QLatin1String("0")) grid.setText(row, col, QString());
    }
}

void fillrow(grid::GridData& grid, int row, const db::Recordset& rs, const SheetSelect& select, bool refreshmode) {
    fillrow(grid, row, [&rs](int k) { return rs.field(k); }, select, refreshmode);
}

void putcelltext(grid::GridData& grid, int row, int col, const QVariant& value, int k, const SheetSelect& select) {
    if (select.isBad(k) || select.yesno.value(k)) return;
    // A number goes in as its value: the grid keeps it so, and its text is
    // the one celltext gives.
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        if (!(k > 7 && d == 0)) grid.setNumber(row, col, d);
        return;
    }
    grid.setText(row, col, newcelltext(value, k, select));
}

QString newcelltext(const QVariant& value, int k, const SheetSelect& select) {
    if (select.isBad(k) || select.yesno.value(k)) return {};
    QString text = celltext(value);
    if (k > 7 && text == QLatin1String("0")) text.clear();
    return text;
}

void headingcleanup(const project::ProjectSession& session, grid::GridData& grid, int row, int sheet,
                    bool quantityonly) {
    if (!quantityonly) {
        for (int c : session.sheetfieldmap[size_t(calc::sheetkind(sheet))])
            if (c > 0 && c < grid.colCount()) grid.setText(row, c, QString());
        if (grid.colCount() > 9) grid.setText(row, 9, QString());
    }
    // 0, 1, 0.5 and negative quantities sort at or before "1" as text.
    if (grid.colCount() > 8 && grid.text(row, 8).compare(QLatin1String("1")) <= 0) grid.setText(row, 8, QString());
}

QColor rowcolour(int index) {
    if (index < 0 || index > 7) return {};
    return common::resolvecolour(common::programstate().rowcolours[size_t(index)]);
}

QImage rowicon(int lbid) {
    // The pictures of the window's image list for levels 0 to 3: a project,
    // a single project, a division and a sub-division.
    static const QColor colours[] = {QColor(0x2f, 0x6f, 0xb5), QColor(0x3a, 0x9a, 0x4a), QColor(0xd8, 0x8a, 0x1e),
                                     QColor(0x8a, 0x5a, 0xb0)};
    if (lbid < 0 || lbid > 3) return {};
    static QImage cache[4];
    if (cache[lbid].isNull()) {
        QImage img(14, 14, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(colours[lbid].darker(140));
        p.setBrush(colours[lbid]);
        if (lbid == 0)
            p.drawRoundedRect(QRectF(1.5, 2.5, 11, 10), 2, 2);
        else if (lbid == 1)
            p.drawEllipse(QRectF(1.5, 1.5, 11, 11));
        else if (lbid == 2)
            p.drawRect(QRectF(2.5, 2.5, 9, 9));
        else
            p.drawPolygon(QPolygonF({QPointF(7, 1.5), QPointF(12.5, 12.5), QPointF(1.5, 12.5)}));
        p.end();
        cache[lbid] = img;
    }
    return cache[lbid];
}

void feefilerule(grid::GridData& grid, int row) {
    if (grid.colCount() <= 6) return;
    const QString list = grid.colComboList(6);
    if (list.isEmpty()) return;
    if (list.contains(QLatin1Char('|') + grid.text(row, 6) + QStringLiteral("\t子目")))
        grid.setForeColor({row, 2, row, grid.colCount() - 1}, QColor(255, 0, 0));
}

}  // namespace detail

namespace {

// The values of the select's columns as stored, written into the grid
// without a QVariant each: a cell gets the text detail::fillrow writes for
// the QVariant of the same value, made here for the kinds that make up a
// sheet (NULL, whole numbers, numbers, text), and a cell that already
// holds that text is left alone. The rebuild and the in-place rewrite
// both write through it.
class CellWriter {
public:
    // What a select column puts into the grid, decided once per load.
    enum class Put : char { Nothing, Tick, Value };

    CellWriter(grid::GridData& grid, const SheetSelect& select) : m_grid(grid), m_select(select) {
        const int n = select.size();
        m_put.assign(size_t(std::max(n, 0)), Put::Value);
        for (int k = 0; k < n; ++k)
            m_put[size_t(k)] = select.isBad(k) ? Put::Nothing : select.yesno.value(k) ? Put::Tick : Put::Value;
    }

    Put put(int k) const { return m_put[size_t(k)]; }

    // A whole number as QVariant::toLongLong reads the value.
    static qint64 whole(const db::Query& q, int k) {
        const db::Query::Cell c = q.cell(k);
        if (c.kind == db::Query::Cell::Integer) return c.integer;
        if (c.kind == db::Query::Cell::Null) return 0;
        return q.value(k).toLongLong();
    }

    // The tick box of a Yes/No column.
    static grid::CheckState tick(const db::Query& q, int k) {
        return whole(q, k) == 0 ? grid::CheckState::Cleared : grid::CheckState::Ticked;
    }

    // Select column k of the current record into cell (row, col): a
    // number as num::plainText writes it, any other value as celltext's
    // text; from grid column 9 on a value whose text is "0" shows empty.
    void value(int row, int col, const db::Query& q, int k) {
        const db::Query::Cell c = q.cell(k);
        const bool money = k > 7;
        switch (c.kind) {
            case db::Query::Cell::Real:
                if (money && c.real == 0)
                    m_grid.setText(row, col, QString());
                else
                    m_grid.setNumber(row, col, c.real);
                return;
            case db::Query::Cell::Integer:
                if (money && c.integer == 0)
                    m_grid.setText(row, col, QString());
                else
                    m_grid.setInteger(row, col, c.integer);
                return;
            case db::Query::Cell::Text:
                if (money && c.bytes == QByteArrayView("0"))
                    m_grid.setText(row, col, QString());
                else
                    m_grid.setUtf8(row, col, c.bytes);
                return;
            case db::Query::Cell::Null:
                m_grid.setText(row, col, QString());
                return;
            case db::Query::Cell::Blob:
                m_grid.setText(row, col, detail::newcelltext(q.value(k), k, m_select));
                return;
        }
    }

    // The current record written over grid row `row` as fillrow writes
    // it (not in refresh mode): a column the select cannot read shows
    // empty, a Yes/No column sets the tick box.
    void row(int row, const db::Query& q) {
        const int n = int(m_put.size());
        for (int k = 0; k < n && k + 1 < m_grid.colCount(); ++k) {
            const int col = k + 1;
            switch (m_put[size_t(k)]) {
                case Put::Nothing:
                    m_grid.setText(row, col, QString());
                    break;
                case Put::Tick:
                    m_grid.setCheck(grid::CellRange::cell(row, col), tick(q, k));
                    break;
                case Put::Value:
                    value(row, col, q, k);
                    break;
            }
        }
    }

private:
    grid::GridData& m_grid;
    const SheetSelect& m_select;
    std::vector<Put> m_put;
};

// One row of the sheet as the rebuild read it (its texts went straight
// into the grid, in the order read).
struct SheetRow {
    QList<std::pair<int, grid::CheckState>> checks;  // Yes/No columns: grid column, box
    qint64 id = 0;      // the select's last column, the row's id
    int lbid = 0;
    bool top = false;   // lbid = 0
    std::optional<qint64> parent;  // dwxs, when it can name a row
};

// The parent a dwxs value names: a whole number, as "dwxs = id" matches.
std::optional<qint64> parentof(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            return v.toLongLong();
        case QMetaType::Double: {
            const double d = v.toDouble();
            if (d == std::floor(d) && std::fabs(d) < 9.0e15) return qint64(d);
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// "lbid = 0" as SQL judges it: a number equal to 0.
bool istop(const QVariant& v) {
    return (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Double) &&
           v.toDouble() == 0;
}

struct Loader {
    project::ProjectSession& session;
    grid::GridData& grid;
    int sheet;
    const SheetSelect& select;
    std::vector<SheetRow> rows;
    QHash<qint64, std::vector<size_t>> children;  // by parent id, in sheet order
    std::vector<std::pair<size_t, int>> order;    // rows to show, with their depth
    int progress = 1;
    int progressmax = 0;
    std::array<std::optional<QColor>, 8> colours;

    // rowcolours(index), resolved once per load.
    QColor rowcolour(int index) {
        if (index < 0 || index > 7) return {};
        std::optional<QColor>& c = colours[size_t(index)];
        if (!c) c = detail::rowcolour(index);
        return *c;
    }

    bool isheading(const QString& kind) const { return !kItemKinds.contains(kind); }

    // The unit's sheet in one query, in (syid, row) order, each row's texts
    // into a row of the grid appended below `first`; its tick boxes wait
    // for the row's place in the tree.
    void read(qint64 unit, int first) {
        const int n = select.size();
        CellWriter write(grid, select);
        forsheetrows(*session.projectdb, select, {QStringLiteral("lbid"), QStringLiteral("dwxs")},
                     QStringLiteral("glid = ? AND bg = ?"), {unit, sheet}, QStringLiteral("syid, rowid"),
                     [&](const db::Query& q) {
                         SheetRow r;
                         const int row = first + int(rows.size());
                         if (row >= grid.rowCount()) grid.setRowCount(row + 1 + row / 2);
                         for (int k = 0; k < n && k + 1 < grid.colCount(); ++k) {
                             const int col = k + 1;
                             switch (write.put(k)) {
                                 case CellWriter::Put::Nothing:
                                     break;
                                 case CellWriter::Put::Tick:
                                     r.checks.append({col, CellWriter::tick(q, k)});
                                     break;
                                 case CellWriter::Put::Value:
                                     write.value(row, col, q, k);
                                     break;
                             }
                         }
                         r.id = CellWriter::whole(q, n - 1);
                         const db::Query::Cell lbid = q.cell(n);
                         if (lbid.kind == db::Query::Cell::Integer) {
                             r.lbid = int(lbid.integer);
                             r.top = lbid.integer == 0;
                         } else {
                             const QVariant v = q.value(n);
                             r.lbid = int(v.toLongLong());
                             r.top = istop(v);
                         }
                         const db::Query::Cell dwxs = q.cell(n + 1);
                         r.parent = dwxs.kind == db::Query::Cell::Integer ? std::optional<qint64>(dwxs.integer)
                                                                          : parentof(q.value(n + 1));
                         rows.push_back(std::move(r));
                     });
    }

    // The rows in tree order: each top row, then its children depth first
    // down to depth 9; a row id shows once.
    void lay() {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].parent) children[*rows[i].parent].push_back(i);
        QSet<qint64> shown;
        std::vector<size_t> tops;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].top) {
                tops.push_back(i);
                shown.insert(rows[i].id);
            }
        const std::function<void(qint64, int)> below = [&](qint64 parent, int depth) {
            if (depth > 9) return;
            const auto it = children.constFind(parent);
            if (it == children.constEnd()) return;
            for (size_t c : *it) {
                if (shown.contains(rows[c].id)) continue;
                shown.insert(rows[c].id);
                order.push_back({c, depth});
                below(rows[c].id, depth + 1);
            }
        };
        for (size_t t : tops) {
            order.push_back({t, 1});
            below(rows[t].id, 2);
        }
    }

    void styleheading(int row, int depth, int lbid) {
        const int last = grid.colCount() - 1;
        if (depth <= 7)
            detail::headingcleanup(session, grid, row, sheet);
        else if (depth == 8)
            detail::headingcleanup(session, grid, row, sheet, true);
        QColor back;
        if (depth <= 2)
            back = lbid <= 5 ? rowcolour(lbid) : QColor();
        else if (depth <= 6)
            back = lbid <= 7 ? rowcolour(lbid) : QColor();
        else if (depth == 7)
            back = rowcolour(5);
        if (back.isValid() && last >= 2) grid.setBackColor({row, 2, row, last}, back);
        if (depth <= 4 && grid.colCount() > 4) grid.setBold(grid::CellRange::cell(row, 4), true);
    }

    // The outline level of an item row; a main-material or equipment row
    // hangs one level below the item above it (or beside the one above).
    int styleitem(int row, int depth, int lbid) {
        const int last = grid.colCount() - 1;
        const QString kind = grid.text(row, 3);
        if (kind == QStringLiteral("清单") && depth <= 6 && last >= 2)
            grid.setBackColor({row, 2, row, last}, rowcolour(5));
        if ((kind == QStringLiteral("主材") || kind == QStringLiteral("设备")) && last >= 2)
            grid.setForeColor({row, 2, row, last}, rowcolour(kind == QStringLiteral("主材") ? 6 : 7));
        int level = lbid;
        if (QStringLiteral("主材设备").contains(kind)) {
            if (depth == 1 || row <= grid.fixedRows()) {
                level = lbid + 1;
            } else {
                const int above = row - 1;
                level = QStringLiteral("主材设备").contains(grid.text(above, 3)) ? grid.outlineLevel(above)
                                                                               : grid.outlineLevel(above) + 1;
            }
        }
        detail::feefilerule(grid, row);
        return level;
    }

    // The grid's rows put in the laid-out order, and styled.
    void show(int first) {
        std::vector<int> shown;
        shown.reserve(order.size());
        for (const auto& [i, depth] : order) shown.push_back(first + int(i));
        grid.reorderRows(first, shown);
        for (size_t n = 0; n < order.size(); ++n) {
            const int row = first + int(n);
            const auto [i, depth] = order[n];
            SheetRow& r = rows[i];
            for (const auto& [col, state] : r.checks)
                if (col < grid.colCount()) grid.setCheck(grid::CellRange::cell(row, col), state);
            const QString kind = grid.text(row, 3);
            int level = r.lbid;
            if (isheading(kind))
                styleheading(row, depth, r.lbid);
            else
                level = styleitem(row, depth, r.lbid);
            grid.setNode(row, true, level);
            if (depth <= 4) {
                const QImage icon = detail::rowicon(r.lbid);
                if (!icon.isNull()) grid.setPicture(grid::CellRange::cell(row, grid.outlineCol()), icon);
            }
            if (progressmax > 0 && loadprogress()) loadprogress()(++progress, progressmax);
        }
    }
};

void selectafterload(project::ProjectSession& session, grid::GridData& grid, const QString& noted) {
    const int last = grid.colCount() - 1;
    int row = -1;
    if (!noted.isEmpty() && last >= 0) row = grid.findRow(noted, grid.fixedRows(), last);
    if (row >= 0) {
        grid.setCurrentCell(row, 1);
        grid.showRow(row);
    } else {
        row = grid.findRow(QStringLiteral("子目"), 3, 3);
        if (row < 0) row = grid.findRow(QStringLiteral("分部"), 3, 3);
        if (row < 0 && grid.rowCount() > 2) row = 2;
        if (row >= 0) grid.setCurrentCell(row, 1);
    }
    bool ok = false;
    const qint64 id = row >= 0 && last >= 0 ? grid.text(row, last).trimmed().toLongLong(&ok) : 0;
    session.currowid = ok ? id : 0;
}

}  // namespace

void renumberbills(grid::GridData& grid, int flag) {
    if (flag != 1 && grid.isColHidden(0)) return;
    if (grid.colCount() < 4) return;
    int counter = 1;
    for (int r = 3; r < grid.rowCount(); ++r) {
        if (grid.text(r, 3) != QStringLiteral("清单")) continue;
        grid.setText(r, 0, QString::number(counter++));
        grid.setBold(grid::CellRange::cell(r, 0), true);
    }
}

void renumberbillsfrom(grid::GridData& grid, int row) {
    if (grid.isColHidden(0) || grid.colCount() < 4) return;
    int counter = 1;
    for (int r = qMin(row, grid.rowCount()) - 1; r >= 3; --r) {
        if (grid.text(r, 3) != QStringLiteral("清单")) continue;
        bool ok = false;
        const int above = grid.text(r, 0).toInt(&ok);
        if (!ok) {
            renumberbills(grid, 0);
            return;
        }
        counter = above + 1;
        break;
    }
    for (int r = qMax(row, 3); r < grid.rowCount(); ++r) {
        if (grid.text(r, 3) != QStringLiteral("清单")) continue;
        grid.setText(r, 0, QString::number(counter++));
        grid.setBold(grid::CellRange::cell(r, 0), true);
    }
}

namespace {
// Mode 2 of loadsheet: the values of the shown rows written again, of
// every row or only of the rows of the ids in `only`.
void rewriteshown(project::ProjectSession& session, grid::GridData& grid, int sheet, const SheetSelect& select,
                  const QSet<qint64>* only) {
    db::Database& db = *session.projectdb;
    const qint64 unit = session.curunit.value_or(0);
    // The ids are whole numbers of ours: written into the statement, they
    // keep the read to those rows, found by id (the unit and sheet are
    // tested, not looked up). Both reads take the records in one order,
    // that of the index on unit, sheet and kind, which the read of the
    // whole sheet walks anyway: where records share an id, the same one
    // is shown last.
    QString where = QStringLiteral("glid = ? AND bg = ?");
    const QString order = QStringLiteral("tjb.lb, tjb.id1, tjb.rowid");
    if (only) {
        QStringList ids;
        for (qint64 id : *only) ids << QString::number(id);
        where = QStringLiteral("+glid = ? AND +bg = ? AND id IN (") + ids.join(QLatin1Char(',')) + QStringLiteral(")");
    }
    if (select.isEmpty() || grid.colCount() < 1) return;
    const int last = grid.colCount() - 1;
    // The shown rows by id (then by row); the rows of the unit's sheet come
    // in one query, and a shown row it does not return (another unit's) is
    // read on its own below.
    std::vector<std::pair<qint64, int>> shown;
    for (int r = 2; r < grid.rowCount(); ++r) {
        bool ok = false;
        const qint64 id = grid.text(r, last).trimmed().toLongLong(&ok);
        if (!ok || (only && !only->contains(id))) continue;
        shown.emplace_back(id, r);
    }
    std::sort(shown.begin(), shown.end());
    std::vector<char> filled(size_t(grid.rowCount()), 0);
    CellWriter write(grid, select);
    auto fill = [&](int r, const db::Query& q) {
        write.row(r, q);
        if (!kItemKinds.contains(grid.text(r, 3))) detail::headingcleanup(session, grid, r, sheet);
        filled[size_t(r)] = 1;
    };
    const int idcol = select.size() - 1;
    try {
        forsheetrows(db, select, {}, where, {unit, sheet}, order, [&](const db::Query& q) {
            const qint64 id = CellWriter::whole(q, idcol);
            auto it = std::lower_bound(shown.begin(), shown.end(), std::pair<qint64, int>(id, INT_MIN));
            for (; it != shown.end() && it->first == id; ++it) fill(it->second, q);
        });
    } catch (const db::DbError&) {
        // Row by row below.
    }
    for (const auto& [id, at] : shown) {
        const int r = at;  // a copy the lambda below can capture
        if (filled[size_t(r)]) continue;
        try {
            // The first record of the id, as the row shows it.
            bool read = false;
            forsheetrows(db, select, {}, QStringLiteral("id = ?"), {id}, {}, [&](const db::Query& q) {
                if (!read) fill(r, q);
                read = true;
            });
        } catch (const db::DbError&) {
            // The row keeps what it shows.
        }
    }
}
}  // namespace

QStringList loadsheet(project::ProjectSession& session, grid::GridData& grid, int sheet, int mode) {
    if (mode != 0 && mode != 2) return {};
    if (!session.projectdb || !session.projectdb->isOpen()) return {};
    db::Database& db = *session.projectdb;
    const QString list = session.sheetfieldlists[size_t(calc::sheetkind(sheet))];
    const SheetSelect select = compileselect(db, list);
    const qint64 unit = session.curunit.value_or(0);

    if (mode == 2) {
        rewriteshown(session, grid, sheet, select, nullptr);
        return select.errors;
    }

    // 2. Progress over the sheet's rows (of every unit).
    int progressmax = 0;
    try {
        const int count = db.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE bg = ?"), {sheet}).toInt();
        if (count > 0) {
            progressmax = count + 1;
            if (loadprogress()) loadprogress()(1, progressmax);
        }
    } catch (const db::DbError&) {
    }

    // 3. The row shown before.
    QString noted;
    if (grid.currentRow() >= grid.fixedRows() && grid.currentRow() < grid.rowCount() && grid.colCount() > 0)
        noted = grid.text(grid.currentRow(), grid.colCount() - 1).trimmed();

    // 4. Empty down to the header rows.
    grid.setRowCount(2);
    grid.setFixedRows(2);
    session.currowid = 0;
    if (select.isEmpty()) {
        if (loadprogress()) loadprogress()(0, progressmax);
        return {};
    }
    grid.setColCount(select.size() + 1);
    if (grid.fixedCols() < 1) grid.setFixedCols(1);
    grid.setOutlineBar(true);

    {
        grid::GridData::Rebuild rebuild(grid);
        Loader load{session, grid, sheet, select, {}, {}, {}, 1, progressmax, {}};
        try {
            const int first = grid.rowCount();
            load.read(unit, first);
            load.lay();
            load.show(first);
        } catch (const db::DbError&) {
            // A select that cannot run leaves the header rows only.
            grid.setRowCount(2);
        }
        grid.foldToLevel(2);
        renumberbills(grid, 1);
    }

    if (loadprogress()) loadprogress()(0, progressmax);
    selectafterload(session, grid, noted);
    return select.errors;
}

void refreshrows(project::ProjectSession& session, grid::GridData& grid, int sheet, const QSet<qint64>& ids) {
    if (!session.projectdb || !session.projectdb->isOpen() || ids.isEmpty()) return;
    const SheetSelect select =
        compileselect(*session.projectdb, session.sheetfieldlists[size_t(calc::sheetkind(sheet))]);
    rewriteshown(session, grid, sheet, select, &ids);
}

}  // namespace gj::sheet
