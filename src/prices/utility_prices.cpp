/*
 * Works out the prices of electricity, air and water a project makes for itself from two tables,
 * fdjs for the calculation rows and fsjsb for the machines behind them, and mirrors both in grids.
 * load or tabclick picks the utility through m_tab; the links in its rows then lead to m_tag, the
 * link on which fillmachines, recalcutility and addjx work. Values flow upward: composition to
 * machine price, price times quantity to amount, summed amounts to the linked rows, and at close
 * the result rows into the price list.
 */
#include "prices/utility_prices.h"

#include <algorithm>

#include "calc/fee_tables.h"
#include "platform/common/program_state.h"
#include "platform/common/row_colours.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/market_prices.h"
#include "prices/material_formula.h"
#include "prices/price_list.h"
#include "prices/resource_list.h"
#include "project/project_session.h"
#include "sheet/detail_grids.h"

namespace gj::prices {

namespace {

const QStringList kSheetHeads = {QStringLiteral("序号"),     QStringLiteral("代号"), QStringLiteral("参数名称"),
                                 QStringLiteral("单位"),     QStringLiteral("数量"), QStringLiteral("备注"),
                                 QStringLiteral("计算公式")};
const QStringList kMachineHeads = {QStringLiteral("序号"),   QStringLiteral("机械编号"), QStringLiteral("机械名称"),
                                   QStringLiteral("单位"),   QStringLiteral("额定容量"), QStringLiteral("单价"),
                                   QStringLiteral("数量"),   QStringLiteral("合价")};
// The fields fill the grid from column 1 in this order, so je lands in kValueColumn (4), st in
// kLinkColumn (7) and stid in the last column (9), from which refreshfeeamounts takes the record
// key. The machine query below follows the same layout for afteredit and deletemachine.
const QString kSheetQuery =
    QStringLiteral("SELECT bl, mc, dw, je, note, gs, st, LayerID, stid FROM fdjs WHERE syid = ? ORDER BY LayerID");
const QString kMachineQuery =
    QStringLiteral("SELECT cjid, mc, dw, ll, dj, sl, hj, LayerID, stid FROM fsjsb WHERE st = ? ORDER BY LayerID");
// The tint of the value column (blue C8, green FF, red FF).
const QColor kValueTint(255, 255, 200);
// Machine columns after the unit: capacity, price, quantity, amount.
constexpr int kMachineUnit = 3;
constexpr int kMachineAmount = 7;

// Columns 8 and 9 carry LayerID and stid out of sight. The sheet has seven heads for columns 0 to
// 6, so its link column stays without one and is hidden in fillsheet.
std::unique_ptr<grid::GridData> makegrid(const QStringList& heads) {
    auto g = std::make_unique<grid::GridData>(2, 10, 2, 1);
    g->setEditable(true);
    for (int c = 0; c < heads.size(); ++c) g->setText(0, c, heads.at(c));
    g->setRowHidden(1, true);
    g->setColHidden(8, true);
    g->setColHidden(9, true);
    return g;
}

}  // namespace

UtilityCalculator::UtilityCalculator(project::ProjectSession& session)
    : m_session(session), m_sheet(makegrid(kSheetHeads)), m_machines(makegrid(kMachineHeads)) {}

UtilityCalculator::~UtilityCalculator() = default;

QString UtilityCalculator::layerid(int rowcount) { return QStringLiteral("%1").arg(rowcount, 3, 10, QLatin1Char('0')); }

void UtilityCalculator::fillsheet() {
    m_sheet->setRowCount(m_sheet->fixedRows());
    if (!m_session.projectdb || !m_session.projectdb->isOpen() || !m_session.projectdb->hasTable(QStringLiteral("fdjs")))
        return;
    sheet::gridfromsql(*m_session.projectdb, *m_sheet, kSheetQuery, 1, {m_codes.at(size_t(m_tab))});
    m_sheet->setColHidden(kLinkColumn, true);
}

void UtilityCalculator::fillmachines() {
    const int current = m_machines->currentRow();
    m_machines->setRowCount(m_machines->fixedRows());
    if (!m_session.projectdb || !m_session.projectdb->isOpen() || !m_session.projectdb->hasTable(QStringLiteral("fsjsb")))
        return;
    sheet::gridfromsql(*m_session.projectdb, *m_machines, kMachineQuery, 1, {m_tag});
    // The selection is put back within the new length: with 2 fixed rows and 6 rows in all, a
    // former row 6 becomes 5. Without machines std::clamp would get an upper bound below its lower
    // one, hence the test.
    if (m_machines->rowCount() > m_machines->fixedRows())
        m_machines->setCurrentCell(std::clamp(current, m_machines->fixedRows(), m_machines->rowCount() - 1),
                                   std::max(1, m_machines->currentCol()));
}

void UtilityCalculator::load() {
    m_codes = {};
    if (m_session.projectdb && m_session.projectdb->isOpen())
        for (db::Recordset r = m_session.projectdb->query(
                 QStringLiteral("SELECT mc, nr FROM xtxx WHERE mc = '电' OR mc = '水' OR mc = '风' ORDER BY rowid"));
             !r.eof(); r.moveNext()) {
            const QString key = r.text(QStringLiteral("mc"));
            // The query admits three names, so what is neither 电 nor 风 is 水. A name with several
            // rows takes its code from the last.
            const size_t i = key == QStringLiteral("电") ? 1 : key == QStringLiteral("风") ? 2 : 3;
            m_codes[i] = r.text(QStringLiteral("nr")).trimmed();
        }
    m_tab = 1;
    // The order matters: markmachinerows reads the links from the filled sheet and sets m_tag,
    // which recalcutility needs to know whose amounts to total.
    fillsheet();
    markmachinerows();
    recalcutility();
}

void UtilityCalculator::tabclick(int tab) {
    if (tab < 1 || tab > 3) return;
    m_tab = tab;
    fillsheet();
    markmachinerows();
}

void UtilityCalculator::markmachinerows() {
    grid::GridData& g = *m_sheet;
    if (g.rowCount() <= g.fixedRows()) return;
    // The tint goes on first; on linked rows the link colour then covers it, value cell included.
    g.setBackColor({g.fixedRows(), kValueColumn, g.rowCount() - 1, kValueColumn}, kValueTint);
    const QColor linked = common::resolvecolour(common::programstate().rowcolours[1]);
    QString first;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
        const QString st = g.text(r, kLinkColumn).trimmed();
        if (st.isEmpty()) continue;
        g.setBackColor({r, 1, r, g.colCount() - 1}, linked);
        if (first.isEmpty()) first = st;
    }
    if (!first.isEmpty()) showmachines(first);
}

void UtilityCalculator::showmachines(const QString& st) {
    if (st == m_tag) return;
    m_tag = st;
    m_label = st + QStringLiteral("列表");
    fillmachines();
}

void UtilityCalculator::sheetclick() {
    const int r = m_sheet->currentRow();
    if (r < m_sheet->fixedRows() || r >= m_sheet->rowCount()) return;
    const QString st = m_sheet->text(r, kLinkColumn).trimmed();
    if (!st.isEmpty()) showmachines(st);
}

void UtilityCalculator::afteredit(int k, int row, int col, const QString& oldtext) {
    grid::GridData& g = k == 0 ? *m_sheet : *m_machines;
    const QString text = g.text(row, col);
    if (text == oldtext) return;
    // The table decides before the grid: a text that was not stored gives way to the old one, so
    // the cell does not show a value the record lacks.
    const sheet::AuxCellResult stored = sheet::saveauxcell(
        m_session, g, -1, k == 0 ? QStringLiteral("fdjs") : QStringLiteral("fsjsb"), QString(), row, col, text);
    if (!stored.stored()) {
        if (stored.outcome == sheet::AuxStore::Refused && !stored.message.isEmpty()) ui::tell(stored.message);
        g.setText(row, col, oldtext);
        return;
    }
    // Covers columns 4 to 7. A typed price or amount may not last: recalcutility sets the price of
    // a machine that has a composition, and the amount under the shown link becomes price times
    // quantity.
    if (k == 1 && col > kMachineUnit && col <= kMachineAmount) {
        recalcutility();
    } else if (k == 0 && (col == kValueColumn || col == 6)) {
        // jfjs is given the table and the utility's code, not the grid, so the edit must be stored
        // by now and the results fetched afterwards.
        calc::jfjs(m_session, QStringLiteral("fdjs"), m_codes.at(size_t(m_tab)), 3);
        refreshfeeamounts();
    }
}

void UtilityCalculator::refreshfeeamounts() {
    if (!m_session.projectdb || !m_session.projectdb->isOpen()) return;
    grid::GridData& g = *m_sheet;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
        const QVariant je = m_session.projectdb->scalar(QStringLiteral("SELECT je FROM fdjs WHERE stid = ?"),
                                                        {g.text(r, g.colCount() - 1).toLongLong()});
        // A null value shows as an empty cell, not as 0.
        g.setText(r, kValueColumn, je.isNull() || !je.isValid() ? QString() : num::plainText(je.toDouble()));
    }
}

void UtilityCalculator::recalcutility() {
    if (!m_session.projectdb || !m_session.projectdb->isOpen() || !m_session.projectdb->hasTable(QStringLiteral("fsjsb")))
        return;
    db::Database& db = *m_session.projectdb;
    double total = 0;
    try {
        db::Transaction t(db);
        // Each machine once from its own composition, however many links
        // list it; one without composition keeps its price.
        struct Price {
            QString code;
            double value;
        };
        // Collected before the updates start, so that fsjsb is not changed while a query reading
        // it is still open.
        QList<Price> prices;
        for (db::Recordset r = db.query(QStringLiteral(
                 "SELECT cjphb.phid AS code, sum(cjb.scdj * cjphb.sl) AS price FROM cjphb INNER JOIN cjb "
                 "ON cjb.cjid = cjphb.cjid WHERE cjphb.phid IN (SELECT cjid FROM fsjsb) GROUP BY cjphb.phid"));
             !r.eof(); r.moveNext())
            prices.append({r.text(QStringLiteral("code")), r.number(QStringLiteral("price"))});
        for (const Price& p : prices)
            db.execute(QStringLiteral("UPDATE fsjsb SET dj = ? WHERE cjid = ?"), {p.value, p.code});
        // The shown link's amounts and total; without a link no sheet row
        // is touched (an empty link code would match every unlinked row).
        if (!m_tag.isEmpty()) {
            db.execute(QStringLiteral("UPDATE fsjsb SET hj = dj * sl WHERE st = ?"), {m_tag});
            // coalesce turns the missing sum of a link without machines into 0, so its rows fall
            // to 0 when the last machine is deleted.
            total = db.scalar(QStringLiteral("SELECT coalesce(sum(hj), 0) FROM fsjsb WHERE st = ?"), {m_tag}).toDouble();
            db.execute(QStringLiteral("UPDATE fdjs SET je = ? WHERE st = ?"), {total, m_tag});
        }
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("机械单价计算失败，数据未作修改："));
        return;
    }
    if (m_tag.isEmpty()) return;
    for (int r = m_sheet->fixedRows(); r < m_sheet->rowCount(); ++r)
        if (m_sheet->text(r, kLinkColumn).trimmed() == m_tag) m_sheet->setText(r, kValueColumn, num::plainText(total));
    fillmachines();
}

UtilityCalculator::Added UtilityCalculator::addjx(const QString& cjid) {
    if (m_tag.isEmpty() || !m_session.projectdb || !m_session.projectdb->isOpen()) return Added::NoLink;
    db::Database& db = *m_session.projectdb;
    if (db.scalar(QStringLiteral("SELECT count(*) FROM fsjsb WHERE cjid = ? AND st = ?"), {cjid, m_tag}).toInt() > 0) {
        ui::tell(QStringLiteral("添加的机械已存在!"));
        return Added::Exists;
    }
    const QString find = QStringLiteral("SELECT mc, dw, scdj, cjlb FROM cjb WHERE cjid = ?");
    // The project's own price list comes first; the quota library is asked about a machine the
    // project does not have.
    db::Recordset r = db.query(find, {cjid});
    if (r.eof() && m_session.libraries.quotalibdb && m_session.libraries.quotalibdb->isOpen())
        r = m_session.libraries.quotalibdb->query(find, {cjid});
    if (r.eof()) return Added::NotFound;
    if (r.number(QStringLiteral("cjlb")) != 3) {
        ui::tell(QStringLiteral("添加数据有误,请添加机械!"));
        return Added::NotMachine;
    }
    // The link row and the price list entry share one transaction, so the machine is not committed
    // without its entry. The row count given to layerid includes the 2 fixed rows: with three
    // machines listed, the new one gets "005".
    try {
        db::Transaction t(db);
        db.execute(QStringLiteral("INSERT INTO fsjsb (st, cjid, mc, dw, dj, LayerID) VALUES (?, ?, ?, ?, ?, ?)"),
                   {m_tag, cjid, r.text(QStringLiteral("mc")), r.text(QStringLiteral("dw")),
                    r.number(QStringLiteral("scdj")), layerid(m_machines->rowCount())});
        addtopricelist(m_session, cjid, m_session.slot());
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("机械未能添加："));
        return Added::NotFound;
    }
    fillmachines();
    return Added::Added;
}

void UtilityCalculator::deletemachine() {
    grid::GridData& g = *m_machines;
    const int r = g.currentRow();
    double key = 0;
    if (r < g.fixedRows() || r >= g.rowCount() || !num::isNumeric(g.text(r, g.colCount() - 1).trimmed(), &key) ||
        !m_session.projectdb || !m_session.projectdb->isOpen())
        return;
    try {
        m_session.projectdb->execute(QStringLiteral("DELETE FROM fsjsb WHERE stid = ?"), {key});
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("机械未能删除："));
        return;
    }
    g.removeRows(r);
    // The deleted amount has to leave the link's total; the reload at the end also sets a valid
    // current row.
    recalcutility();
}

// Takes the result rows of every utility, not just those of the selected tab. A resource missing
// from cjb is skipped, as is one whose dedj already equals the value: 0.85 against 0.85 does
// nothing, 0.85 against 0.8 or null is saved. dedj is read again for each row, so of two result
// rows with one code the later in LayerID order has the last word.
void UtilityCalculator::close() {
    if (!m_session.projectdb || !m_session.projectdb->isOpen() || !m_session.projectdb->hasTable(QStringLiteral("fdjs")))
        return;
    db::Database& db = *m_session.projectdb;
    struct Result {
        QString code;
        double price;
    };
    QList<Result> results;
    for (db::Recordset r = db.query(QStringLiteral("SELECT syid, je FROM fdjs WHERE hj IS NOT NULL AND hj <> 0 "
                                                   "ORDER BY syid, LayerID"));
         !r.eof(); r.moveNext())
        results.append({r.text(QStringLiteral("syid")).trimmed(), r.number(QStringLiteral("je"))});
    for (const Result& result : results) {
        if (result.code.isEmpty()) continue;
        const QVariant dedj = db.scalar(QStringLiteral("SELECT dedj FROM cjb WHERE cjid = ?"), {result.code});
        if (!dedj.isValid() || (!dedj.isNull() && dedj.toDouble() == result.price)) continue;
        if (savescdj(m_session, QStringLiteral("dedj"), result.code, result.price))
            formulaprices(m_session, {result.code});
    }
    if (grid::GridData* summary = m_session.window.mstj(12); summary && !m_session.window.summarynodetext.isEmpty())
        rejg(m_session, m_session.window.summarynodetext, m_session.window.summarynodepath, *summary);
}

}  // namespace gj::prices
