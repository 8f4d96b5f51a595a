/*
 * Keeps three linked grids in step with the tables yfjs, yfjs1 and yfjs2 and works out a unit cost
 * per material from them. Each grid shows the children of the current row of the one before it:
 * places hang on a material's code, routes on a place's stid, so the grids are filled in the order
 * 0, 1, 2. An edit is stored before the cost is summed, because the sum reads the tables and not
 * the cells. The costs reach rcj and cjb only in close, which then reprices the materials and
 * refills the summary grid.
 */
#include "prices/transport_costs.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/material_formula.h"
#include "prices/resource_list.h"
#include "project/project_session.h"
#include "sheet/detail_grids.h"

namespace gj::prices {

namespace {

// The order of the fields in select decides which column each takes, and stid has to come last,
// because the last column is read as the row's key.
struct FreightGrid {
    const char* table;
    int fixedrows;
    QStringList heads;  // the caption row(s), from column 1; two rows for materials
    QString select;
};

const std::array<FreightGrid, 3>& freightgrids() {
    static const std::array<FreightGrid, 3> grids = {{
        {"yfjs", 3,
         {QStringLiteral("材料"), QStringLiteral("材料"), QStringLiteral("材料"), QStringLiteral("货物等级"),
          QStringLiteral("货物等级"), QStringLiteral("货物等级"), QStringLiteral("装载系数"), QStringLiteral("装载系数"),
          QStringLiteral("装载系数"), QStringLiteral("火车"), QStringLiteral("火车"), QStringLiteral("运杂费"),
          QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("单位"), QStringLiteral("火车"),
          QStringLiteral("汽车"), QStringLiteral("船运"), QStringLiteral("火车"), QStringLiteral("汽车"),
          QStringLiteral("船运"), QStringLiteral("整车"), QStringLiteral("零担"), QStringLiteral("运杂费")},
         QStringLiteral("SELECT cjid, mc, dw, hc, qc, cy, hcxs, qcxs, cyxs, hc1, hc2, dj, stid FROM yfjs ORDER BY stid")},
        {"yfjs1", 2,
         {QStringLiteral("编号"), QStringLiteral("交货条件"), QStringLiteral("地点"), QStringLiteral("比例(%)")},
         QStringLiteral("SELECT mc, jhtj, dd, bl, stid FROM yfjs1 WHERE cjid = ? ORDER BY stid")},
        {"yfjs2", 2,
         {QStringLiteral("费用名称"), QStringLiteral("起讫点"), QStringLiteral("距离(km)"), QStringLiteral("计算式"),
          QStringLiteral("金额(元)")},
         QStringLiteral("SELECT mc, qsdd, jl, gs, je, stid FROM yfjs2 WHERE syid = ? ORDER BY stid")},
    }};
    return grids;
}

// The route's amount column and its expression and distance columns.
constexpr int kRouteAmount = 5;

// addfreightrow and deletefreightrow pick these by index, so the order must not change.
const char* kMessages[] = {"请先增加材料!", "请录入材料编号!", "请先增加交货地!", "请选择相关交货地!",
                           "没有数据可以删除!"};
QString message(int i) { return QString::fromUtf8(kMessages[i]); }

}  // namespace

FreightCalculator::FreightCalculator(project::ProjectSession& session) : m_session(session) {
    for (size_t k = 0; k < 3; ++k) {
        const FreightGrid& f = freightgrids()[k];
        // Column 0, the shown fields and the hidden stid: 1 + 12 + 1 = 14 for materials, 4 + 2 = 6
        // for places, 5 + 2 = 7 for routes.
        const int cols = k == 0 ? 14 : int(f.heads.size()) + 2;
        auto g = std::make_unique<grid::GridData>(f.fixedrows, cols, f.fixedrows, 1);
        g->setEditable(true);
        const int perrow = k == 0 ? 12 : int(f.heads.size());
        // Captions run row by row: with 12 to a row, entry 14 (单位) lands in row 14 / 12 = 1,
        // column 1 + 14 % 12 = 3.
        for (int i = 0; i < f.heads.size(); ++i) g->setText(i / perrow, 1 + i % perrow, f.heads.at(i));
        // The field names of the select, so a grid never filled (a new
        // material's places) still knows what its columns store.
        const QString fields = f.select.section(QStringLiteral(" FROM "), 0, 0).mid(7);
        // Names are cut at a comma followed by one blank, so the selects must be spelled that way.
        int c = 1;
        for (const QString& name : fields.split(QStringLiteral(", "))) g->setText(f.fixedrows - 1, c++, name);
        g->setRowHidden(f.fixedrows - 1, true);
        g->setColHidden(cols - 1, true);
        if (k == 0) {
            g->setRowMerge(0, true);
            g->setRowMerge(1, true);
            g->setColMerge(kCostColumn, true);
        }
        m_grids[k] = std::move(g);
    }
}

FreightCalculator::~FreightCalculator() = default;

bool FreightCalculator::hasdatarows(int k) const {
    const grid::GridData& g = *m_grids.at(size_t(k));
    return g.rowCount() > g.fixedRows();
}

// Empty when the current row is a caption row or past the end. Callers test the result with
// isNumeric, so no row and a row without a key are handled alike.
QString FreightCalculator::currentkey(int k) const {
    const grid::GridData& g = *m_grids.at(size_t(k));
    const int r = g.currentRow();
    if (r < g.fixedRows() || r >= g.rowCount()) return {};
    return g.text(r, g.colCount() - 1).trimmed();
}

QString FreightCalculator::currentcode() const {
    const grid::GridData& g = *m_grids[0];
    const int r = g.currentRow();
    if (r < g.fixedRows() || r >= g.rowCount()) return {};
    return g.text(r, 1).trimmed();
}

// Keeps the fixed rows, and with them the hidden field names that afteredit needs to store a cell.
void FreightCalculator::emptygrid(int k) { grid(k).setRowCount(grid(k).fixedRows()); }

void FreightCalculator::loadfreightgrid(int k, const QString& key) {
    grid::GridData& g = grid(k);
    // Emptied before any test, so each return below leaves an empty grid and not the children of
    // another row.
    emptygrid(k);
    if (!m_session.projectdb || !m_session.projectdb->isOpen()) return;
    QVariantList params;
    if (k == 1) {
        if (key.isEmpty()) return;
        params << key;
    } else if (k == 2) {
        double n = 0;
        if (!num::isNumeric(key, &n)) return;
        params << n;
    }
    const FreightGrid& f = freightgrids()[size_t(k)];
    if (!m_session.projectdb->hasTable(QString::fromLatin1(f.table))) return;
    sheet::gridfromsql(*m_session.projectdb, g, f.select, 1, params);
    g.setRowHidden(g.fixedRows() - 1, true);
    g.setColHidden(g.colCount() - 1, true);
    // The first data row becomes current, which is what lets load go on to the next grid through
    // currentcode and currentkey.
    if (hasdatarows(k)) g.setCurrentCell(g.fixedRows(), 1);
}

void FreightCalculator::load() {
    loadfreightgrid(0, {});
    loadfreightgrid(1, currentcode());
    loadfreightgrid(2, currentkey(1));
}

// A change of material reaches the routes too: once the places are filled their first row is
// current, and currentkey(1) gives its stid.
void FreightCalculator::rowchange(int k) {
    if (k == 0 && !currentcode().isEmpty()) loadfreightgrid(1, currentcode());
    if (k == 0 || k == 1) loadfreightgrid(2, currentkey(1));
}

// Stores the edited cell, then what follows from it: name and unit for a material's code, the
// amount for a route, and the unit cost for places and routes.
void FreightCalculator::afteredit(int k, int row, int col, const QString& oldtext) {
    grid::GridData& g = grid(k);
    const QString text = g.text(row, col);
    if (text == oldtext || !m_session.projectdb || !m_session.projectdb->isOpen()) return;
    const QString table = QString::fromLatin1(freightgrids()[size_t(k)].table);
    const QString key = g.text(row, g.colCount() - 1).trimmed();
    const QString field = g.text(g.fixedRows() - 1, col).trimmed().toLower();
    if (num::isNumeric(key)) {
        const sheet::AuxCellResult stored = sheet::saveauxcell(m_session, g, -1, table, key, row, col, text);
        // NothingToStore is no failure and the typed text stays. Every other unstored outcome
        // restores the old text and ends the edit, though only Refused with a message is told to
        // the user.
        if (!stored.stored() && stored.outcome != sheet::AuxStore::NothingToStore) {
            if (!stored.message.isEmpty() && stored.outcome == sheet::AuxStore::Refused) ui::tell(stored.message);
            g.setText(row, col, oldtext);
            return;
        }
        // A material's code brings its name and unit from the project's
        // price list, as 工料机汇总 shows them.
        if (k == 0 && field == QLatin1String("cjid") && !text.trimmed().isEmpty()) {
            db::Recordset known = m_session.projectdb->query(
                QStringLiteral("SELECT mc, dw FROM cjb WHERE cjid = ? ORDER BY rowid LIMIT 1"), {text.trimmed()});
            // With no match in cjb the loop ends at once and name and unit stay. The columns are
            // found by field name, and a value is shown only if it was stored.
            for (int c = 1; !known.eof() && c < g.colCount() - 1; ++c) {
                const QString name = g.text(g.fixedRows() - 1, c).trimmed().toLower();
                if (name != QLatin1String("mc") && name != QLatin1String("dw")) continue;
                const QString value = known.text(name);
                if (sheet::saveauxcell(m_session, g, -1, table, key, row, c, value).stored()) g.setText(row, c, value);
            }
        }
        // Only a new distance or rate recomputes the amount; one typed straight into column 5
        // stands until jl or gs is edited.
        if (k == 2 && (field == QLatin1String("jl") || field == QLatin1String("gs"))) {
            // An expression that fails gives 0.
            QString amount = m_session.fees.jsbl(g.text(row, 4) + QStringLiteral("*") + g.text(row, 3),
                                                 m_session.formulacontext(m_session.curgrid));
            if (amount.isEmpty()) amount = QStringLiteral("0");
            // The amount has to be in yfjs2 before unitfreight runs, since the sum reads je from
            // there.
            sheet::saveauxcell(m_session, g, -1, table, key, row, kRouteAmount, amount);
            g.setText(row, kRouteAmount, amount);
        }
    }
    if (k == 1 || k == 2) unitfreight();
}

// Each route's amount counts by the share of its place: a route of 50 at a place with 60 percent
// and one of 80 at a place with 40 give 50 × 60 / 100 + 80 × 40 / 100 = 62. Shares are used as
// entered, not scaled to a total of 100.
void FreightCalculator::unitfreight() {
    const QString code = currentcode();
    if (code.isEmpty() || !hasdatarows(0) || !m_session.projectdb || !m_session.projectdb->isOpen()) return;
    db::Database& db = *m_session.projectdb;
    try {
        // The inner join drops places without routes. With no route at all the sum is NULL, which
        // is stored as 0, so removing the last route resets the cost.
        const QVariant sum = db.scalar(QStringLiteral("SELECT sum(yfjs2.je * yfjs1.bl / 100) FROM yfjs1 INNER JOIN yfjs2 "
                                                      "ON yfjs1.stid = yfjs2.syid WHERE yfjs1.cjid = ?"),
                                       {code});
        const double v = sum.isValid() && !sum.isNull() ? sum.toDouble() : 0.0;
        db.execute(QStringLiteral("UPDATE yfjs SET dj = ? WHERE cjid = ?"), {v, code});
        grid(0).setText(grid(0).currentRow(), kCostColumn, num::plainText(v));
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("运杂费未能保存："));
    }
}

// Inserts the database row first and shows it only if that worked. A place needs a material with a
// code and a route needs a current place, because these are the keys they are stored under; a
// material starts with a NULL code, to be typed later.
void FreightCalculator::addfreightrow(int k) {
    if (!m_session.projectdb || !m_session.projectdb->isOpen()) return;
    db::Database& db = *m_session.projectdb;
    grid::GridData& g = grid(k);
    QString sql;
    QVariantList params;
    if (k == 1) {
        if (!hasdatarows(0)) return ui::tell(message(0));
        if (currentcode().isEmpty()) return ui::tell(message(1));
        sql = QStringLiteral("INSERT INTO yfjs1 (cjid%1) VALUES (?%2)");
        params << currentcode();
    } else if (k == 2) {
        double place = 0;
        if (!hasdatarows(1)) return ui::tell(message(2));
        if (!num::isNumeric(currentkey(1), &place)) return ui::tell(message(3));
        sql = QStringLiteral("INSERT INTO yfjs2 (syid%1) VALUES (?%2)");
        params << place;
    } else {
        sql = QStringLiteral("INSERT INTO yfjs (cjid%1) VALUES (NULL%2)");
    }
    const QString table = QString::fromLatin1(freightgrids()[size_t(k)].table);
    // The column row is filled only where the table has it. rowCount is taken before the grid
    // grows, so it is the index the new row is about to get.
    const bool row = db.hasColumn(table, QStringLiteral("row"));
    if (row) params << g.rowCount();
    qint64 stid = 0;
    try {
        db.execute(sql.arg(row ? QStringLiteral(", row") : QString(), row ? QStringLiteral(", ?") : QString()), params);
        stid = db.lastInsertId();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("运杂费数据未能增加："));
        return;
    }
    const int r = g.appendRow();
    // Without the stid in the last column, afteredit would find no key and store none of the new
    // row's cells.
    g.setText(r, g.colCount() - 1, QString::number(stid));
    g.setCurrentCell(r, 1);
    if (k == 0) emptygrid(1);
    if (k <= 1) emptygrid(2);
}

void FreightCalculator::deletefreightrow(int k) {
    if (!hasdatarows(k)) return ui::tell(message(4));
    double key = 0;
    if (!num::isNumeric(currentkey(k), &key) || !m_session.projectdb || !m_session.projectdb->isOpen()) return;
    db::Database& db = *m_session.projectdb;
    grid::GridData& g = grid(k);
    const int r = g.currentRow();
    try {
        db::Transaction t(db);
        if (k == 0) {
            const QString code = g.text(r, 1).trimmed();
            if (!code.isEmpty()) {
                // Routes go first: they are found through yfjs1, so once the places were gone
                // their stids could no longer be looked up.
                db.execute(QStringLiteral("DELETE FROM yfjs2 WHERE syid IN (SELECT stid FROM yfjs1 WHERE cjid = ?)"), {code});
                db.execute(QStringLiteral("DELETE FROM yfjs1 WHERE cjid = ?"), {code});
                emptygrid(1);
                emptygrid(2);
            }
            db.execute(QStringLiteral("DELETE FROM yfjs WHERE stid = ?"), {key});
        } else if (k == 1) {
            db.execute(QStringLiteral("DELETE FROM yfjs2 WHERE syid = ?"), {key});
            emptygrid(2);
            db.execute(QStringLiteral("DELETE FROM yfjs1 WHERE stid = ?"), {key});
        } else {
            db.execute(QStringLiteral("DELETE FROM yfjs2 WHERE stid = ?"), {key});
        }
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("运杂费数据未能删除："));
        return;
    }
    g.removeRows(r);
    // The row that moved up becomes current, or the last one: removing row 5 from a grid that ends
    // there gives min(5, 4) = 4.
    if (hasdatarows(k)) g.setCurrentCell(std::min(r, g.rowCount() - 1), 1);
    if (k > 0) unitfreight();
}

// Writes the cost shown in each material row into rcj and cjb, then passes the codes to
// formulaprices. When the database refuses, it stops before repricing.
void FreightCalculator::close() {
    if (!m_session.projectdb || !m_session.projectdb->isOpen()) return;
    db::Database& db = *m_session.projectdb;
    const grid::GridData& g = grid(0);
    QStringList codes;
    try {
        db::Transaction t(db);
        for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
            const QString code = g.text(r, 1).trimmed();
            if (code.isEmpty()) continue;
            // Added before the cost is tested, so a material without a cost is still passed to
            // formulaprices.
            codes << code;
            // A material whose cost was never worked out keeps its dwyf.
            double cost = 0;
            if (!num::isNumeric(g.text(r, kCostColumn).trimmed(), &cost)) continue;
            db.execute(QStringLiteral("UPDATE rcj SET dwyf = ? WHERE cjid = ?"), {cost, code});
            db.execute(QStringLiteral("UPDATE cjb SET dwyf = ? WHERE cjid = ?"), {cost, code});
        }
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("运杂费未能写入材料价格："));
        return;
    }
    // Repricing waits until dwyf is committed. The summary grid is refilled last, to show the
    // outcome, and only if a category is open in it.
    formulaprices(m_session, codes);
    if (grid::GridData* summary = m_session.window.mstj(12); summary && !m_session.window.summarynodetext.isEmpty())
        rejg(m_session, m_session.window.summarynodetext, m_session.window.summarynodepath, *summary);
}

}  // namespace gj::prices
