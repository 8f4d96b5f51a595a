#include "prices/price_services.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/detail_grids.h"

namespace gj::prices {

namespace {

// The composition grid's captions and field-name row.
void compositionlayout(grid::GridData& g) {
    if (g.colCount() < 11) g.setColCount(11);
    if (g.fixedRows() >= 2) return;
    g.setRowCount(qMax(g.rowCount(), 2));
    g.setFixedRows(2);
    g.setFixedCols(0);
    g.setRowTexts(0, 0, {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("规格"), QStringLiteral("单位"),
                         QStringLiteral("定额价"), QStringLiteral("市场价"), QStringLiteral("系数"),
                         QStringLiteral("含量"), QStringLiteral("备注"), QStringLiteral("类别"), QString()});
    g.setColHidden(10, true);
}

}  // namespace

void resourcesummary(project::ProjectSession& session, qint64 id, int mode) {
    grid::GridData* g = session.window.mstj(4);
    if (!g || !session.projectdb || !session.projectdb->isOpen()) return;
    compositionlayout(*g);
    db::Database& d = *session.projectdb;
    const QString noadjust = QStringLiteral("cjid NOT IN ('rgtz', 'cltz', 'jxtz')");
    if (mode == 1) {
        QVariant bill;
        try {
            bill = d.scalar(QStringLiteral("SELECT id1 FROM tjb WHERE id = ?"), {id});
        } catch (const db::DbError&) {
        }
        if (!bill.isValid() || bill.isNull() || !session.curunit) {
            g->setRowCount(g->fixedRows());
        } else {
            sheet::gridfromsql(
                d, *g,
                QStringLiteral("select h.cjid as cjid, min(h.mc) as mc, min(h.xhgg) as xhgg, min(h.dw) as dw, "
                               "min(h.dedj) as dedj, min(h.scdj) as scdj, min(h.xs) as xs, "
                               "sum(t.gcl * h.shl * h.xs) as shl, min(h.note) as note, min(h.cjlb) as cjlb "
                               "from hlb h inner join tjb t on h.id = t.id where t.delb >= 3 and t.glid = ? "
                               "and t.id1 = ? and t.bg = ? and h.") +
                    noadjust + QStringLiteral(" group by h.cjid order by h.cjid"),
                0, {*session.curunit, bill, session.cursheet});
        }
    } else {
        sheet::gridfromsql(d, *g,
                           QStringLiteral("select cjid,mc,xhgg,dw,dedj,scdj,xs,shl,note,cjlb,stid from hlb where id=? "
                                          "and ") +
                               noadjust + QStringLiteral(" order by cjlb,cjid"),
                           0, {id});
    }
    g->setRowHidden(g->fixedRows() - 1, true);
}

FormulaCopy& formulacopy() {
    static FormulaCopy copy;
    return copy;
}

void tracematerial(project::ProjectSession& session) {
    if (grid::GridData* g = session.window.mstj(15)) g->setRowCount(g->fixedRows());
}

QString showresourcetotals(project::ProjectSession& session) {
    if (!session.projectdb || !session.projectdb->isOpen() || session.currowid <= 0) return {};
    const QString price = session.gridevents.atmarketprice ? QStringLiteral("scdj") : QStringLiteral("dedj");
    double labour = 0, material = 0, machine = 0, mainmat = 0;
    try {
        db::Recordset rs = session.projectdb->query(
            QStringLiteral("SELECT cjlb, SUM(shl * %1) AS amount FROM hlb WHERE id = ? GROUP BY cjlb").arg(price),
            {session.currowid});
        for (; !rs.eof(); rs.moveNext()) {
            const double a = rs.number(QStringLiteral("amount"));
            switch (int(rs.number(QStringLiteral("cjlb")))) {
            case 1: labour += a; break;
            case 2:
            case 4: material += a; break;
            case 3: machine += a; break;
            case 5:
            case 6: mainmat += a; break;
            default: break;
            }
        }
    } catch (const db::DbError&) {
        return {};
    }
    const QString& fmt = session.pricefmt;
    QString text = QStringLiteral("人工费:%1  材料费:%2  机械费:%3")
                       .arg(num::format(labour, fmt), num::format(material, fmt), num::format(machine, fmt));
    if (session.gridevents.showmainmaterial) text += QStringLiteral("  主材设备费:%1").arg(num::format(mainmat, fmt));
    return text;
}

void showquantitylines(project::ProjectSession& session) {
    grid::GridData* g = session.window.mstj(9);
    if (!g || !session.projectdb) return;
    if (g->colCount() < 9) g->setColCount(9);
    if (g->fixedRows() < 2) {
        g->setRowCount(qMax(g->rowCount(), 2));
        g->setFixedRows(2);
    }
    sheet::gridfromsql(*session.projectdb, *g,
                       QStringLiteral("select th,gs,gcl,note,sy,row,id,stid from gcl where id=? order by row"), 0,
                       {session.currowid});
    g->setRowHidden(g->fixedRows() - 1, true);
    g->autoSizeColumns(1, 1);
}

int addquantityline(project::ProjectSession& session) {
    if (!session.projectdb || !session.projectdb->isOpen() || session.currowid <= 0) return -1;
    db::Database& d = *session.projectdb;
    try {
        db::Transaction t(d);
        const QVariant last = d.scalar(QStringLiteral("SELECT MAX(row) FROM gcl WHERE id = ?"), {session.currowid});
        const int next = (last.isNull() ? 0 : last.toInt()) + 1;
        d.execute(QStringLiteral("INSERT INTO gcl (id, row) VALUES (?, ?)"), {session.currowid, next});
        t.commit();
    } catch (const db::DbError& e) {
        ui::tell(e.message(), ui::Style::Exclamation);
        return -1;
    }
    showquantitylines(session);
    grid::GridData* g = session.window.mstj(9);
    return g ? g->rowCount() - 1 : -1;
}

bool savescdj(project::ProjectSession& session, const QString& field, const QString& code, double value) {
    const QString f = field.toLower();
    if ((f != QLatin1String("scdj") && f != QLatin1String("dedj")) || !session.projectdb ||
        !session.projectdb->isOpen())
        return false;
    db::Database& db = *session.projectdb;
    auto setprice = [&](const QString& table, const QString& cjid, double v) {
        if (db.hasTable(table) && db.hasColumn(table, f))
            db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE cjid = ?").arg(table, f), {v, cjid});
    };
    auto markusers = [&](const QString& cjid) {
        db.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE id IN (SELECT id FROM hlb WHERE cjid = ?)"), {cjid});
    };
    try {
        db::Transaction t(db);
        for (const QString& table : {QStringLiteral("hlb"), QStringLiteral("rcj"), QStringLiteral("cjb")})
            setprice(table, code, value);
        markusers(code);
        // The mixes and machines made of it: components at their price list
        // price, the adjustment component at its amount.
        QStringList mixes;
        for (db::Recordset r = db.query(QStringLiteral("SELECT DISTINCT phid FROM cjphb WHERE cjid = ?"), {code});
             !r.eof(); r.moveNext())
            mixes << r.text(QStringLiteral("phid"));
        for (const QString& mix : mixes) {
            if (mix == code) continue;
            const double price =
                db.scalar(QStringLiteral("SELECT coalesce(sum(p.sl * CASE WHEN p.cjid = 'phbtz' THEN 1 "
                                         "ELSE coalesce(c.%1, 0) END), 0) FROM cjphb p LEFT JOIN cjb c "
                                         "ON c.cjid = p.cjid WHERE p.phid = ?")
                              .arg(f),
                          {mix})
                    .toDouble();
            const double rounded = num::roundHalfEven(price, 4);
            for (const QString& table : {QStringLiteral("hlb"), QStringLiteral("rcj"), QStringLiteral("cjb")})
                setprice(table, mix, rounded);
            markusers(mix);
        }
        t.commit();
    } catch (const db::DbError& e) {
        ui::tell(e.message(), ui::Style::Exclamation);
        return false;
    }
    session.pricesdirty = true;
    // The summary row of the code shows the value.
    if (grid::GridData* g = session.window.mstj(12); g && g->fixedRows() > 0 && g->colCount() > 1) {
        const int row = g->findRow(code, g->fixedRows(), 1);
        for (int c = 0; row >= 0 && c < g->colCount(); ++c)
            if (g->text(g->fixedRows() - 1, c).trimmed().compare(f, Qt::CaseInsensitive) == 0)
                g->setText(row, c, num::plainText(value));
    }
    return true;
}

}  // namespace gj::prices
