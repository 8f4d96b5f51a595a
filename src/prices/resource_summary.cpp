#include "prices/resource_summary.h"

#include <QStringList>

#include "calc/unit_values.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "prices/resource_list.h"
#include "project/project_session.h"

namespace gj::prices {

namespace {

// The plain path of one sheet: consumptions per resource, main-material
// rows times their loss factor, then one level of composite components
// beside the composite itself.
void collectsheet(db::Database& db, qint64 unit, int bg) {
    db.execute(QStringLiteral(
                   "INSERT INTO rcjsl (cjid, shl) SELECT hlb.cjid, sum(tjb.gcl * hlb.shl * hlb.xs) FROM tjb "
                   "INNER JOIN hlb ON tjb.id = hlb.id WHERE tjb.bg = ? AND tjb.gcl <> 0 AND tjb.glid = ? "
                   "AND coalesce(tjb.lb, '') <> '主材' GROUP BY hlb.cjid"),
               {bg, unit});
    db.execute(QStringLiteral(
                   "INSERT INTO rcjsl (cjid, shl) SELECT hlb.cjid, sum(tjb.gcl * tjb.sh * hlb.shl * hlb.xs) FROM tjb "
                   "INNER JOIN hlb ON tjb.id = hlb.id WHERE tjb.bg = ? AND tjb.gcl <> 0 AND tjb.glid = ? "
                   "AND tjb.lb = '主材' GROUP BY hlb.cjid"),
               {bg, unit});
    db.execute(QStringLiteral("INSERT INTO rcjsl1 (cjid, shl) SELECT cjid, shl FROM rcjsl"));
    db.execute(QStringLiteral(
        "INSERT INTO rcjsl1 (cjid, shl) SELECT cjphb.cjid, sum(rcjsl.shl * cjphb.sl) FROM cjphb "
        "INNER JOIN rcjsl ON cjphb.phid = rcjsl.cjid GROUP BY cjphb.cjid"));
}

// The unit-price path (sheet 1 only): each bill's resources per unit of the
// bill, times the quantity that the sheet-10 rows carrying the bill's code
// add up to; a bill without such rows contributes nothing.
void collectunitprice(db::Database& db, qint64 unit) {
    db.execute(QStringLiteral(
                   "INSERT INTO rcjsl (id1, cjid, shl) SELECT tjb.id1, hlb.cjid, sum(hlb.shl * hlb.xs * tjb.gcl) "
                   "FROM hlb INNER JOIN tjb ON hlb.id = tjb.id WHERE tjb.glid = ? AND tjb.bg = 1 "
                   "GROUP BY tjb.id1, hlb.cjid"),
               {unit});
    db.execute(QStringLiteral("UPDATE rcjsl SET gcl = 0"));
    struct Bill {
        qint64 id1;
        QString code;
    };
    QList<Bill> bills;
    for (db::Recordset rs = db.query(QStringLiteral(
             "SELECT DISTINCT tjb.id1 AS id1, tjb.deh AS deh FROM rcjsl INNER JOIN tjb ON rcjsl.id1 = tjb.id1 "
             "WHERE tjb.lb = '清单' AND tjb.bg = 1 AND tjb.glid = ? ORDER BY tjb.id1"),
             {unit});
         !rs.eof(); rs.moveNext())
        bills.append({qint64(rs.number(QStringLiteral("id1"))), rs.text(QStringLiteral("deh"))});
    for (const Bill& b : bills) {
        const QVariant qty = db.scalar(
            QStringLiteral("SELECT sum(gcl) FROM tjb WHERE debh = ? AND bg = 10 AND glid = ?"), {b.code, unit});
        if (qty.isNull()) continue;
        db.execute(QStringLiteral("UPDATE rcjsl SET gcl = ? WHERE id1 = ?"), {qty.toDouble(), b.id1});
    }
    db.execute(QStringLiteral(
        "INSERT INTO rcjsl1 (cjid, shl) SELECT cjid, sum(shl * gcl) FROM rcjsl GROUP BY cjid"));
    db.execute(QStringLiteral(
        "INSERT INTO rcjsl1 (cjid, shl) SELECT cjphb.cjid, sum(rcjsl.shl * cjphb.sl * rcjsl.gcl) FROM cjphb "
        "INNER JOIN rcjsl ON cjphb.phid = rcjsl.cjid GROUP BY cjphb.cjid"));
}

const QString kUnnamed = QStringLiteral("coalesce(rcj.mc, '') = ''");

// Rows without a name take theirs from the first source that knows the
// code: the item resources, the project price list, the library's list.
void fillattributes(project::ProjectSession& s, db::Database& db) {
    db.execute(QStringLiteral(
                   "UPDATE rcj SET (mc, xhgg, dw, dedj, scdj, cjlb, sc, zcf) = (SELECT trim(h.mc), h.xhgg, h.dw, "
                   "h.dedj, h.scdj, h.cjlb, h.sc, CASE WHEN instr(h.note, '材') > 0 THEN h.note ELSE rcj.zcf END "
                   "FROM hlb h WHERE h.cjid = rcj.cjid ORDER BY h.stid LIMIT 1) "
                   "WHERE %1 AND EXISTS (SELECT 1 FROM hlb h WHERE h.cjid = rcj.cjid)")
                   .arg(kUnnamed));
    db.execute(QStringLiteral(
                   "UPDATE rcj SET (mc, xhgg, dw, dedj, scdj, cjlb, sc) = (SELECT trim(c.mc), c.xhgg, c.dw, c.dedj, "
                   "c.scdj, c.cjlb, c.sc FROM cjb c WHERE c.cjid = rcj.cjid LIMIT 1) WHERE %1 "
                   "AND NOT EXISTS (SELECT 1 FROM hlb h WHERE h.cjid = rcj.cjid) "
                   "AND EXISTS (SELECT 1 FROM cjb c WHERE c.cjid = rcj.cjid)")
                   .arg(kUnnamed));

    db::Database* lib = s.libraries.quotalibdb.get();
    if (lib && lib->isOpen() && lib->hasTable(QStringLiteral("cjb"))) {
        QStringList codes;
        for (db::Recordset rs = db.query(
                 QStringLiteral("SELECT DISTINCT cjid FROM rcj WHERE %1 "
                                "AND NOT EXISTS (SELECT 1 FROM hlb h WHERE h.cjid = rcj.cjid) "
                                "AND NOT EXISTS (SELECT 1 FROM cjb c WHERE c.cjid = rcj.cjid)")
                     .arg(kUnnamed));
             !rs.eof(); rs.moveNext())
            codes << rs.text(QStringLiteral("cjid"));
        for (const QString& code : codes) {
            db::Recordset c = lib->query(
                QStringLiteral("SELECT mc, xhgg, dw, dedj, scdj, cjlb, sc FROM cjb WHERE cjid = ?"), {code});
            if (c.eof()) continue;
            db.execute(QStringLiteral("UPDATE rcj SET mc = ?, xhgg = ?, dw = ?, dedj = ?, scdj = ?, cjlb = ?, "
                                      "sc = ? WHERE cjid = ?"),
                       {c.text(QStringLiteral("mc")).trimmed(), c.field(QStringLiteral("xhgg")),
                        c.field(QStringLiteral("dw")), c.field(QStringLiteral("dedj")),
                        c.field(QStringLiteral("scdj")), c.field(QStringLiteral("cjlb")),
                        c.field(QStringLiteral("sc")), code});
        }
    }
    db.execute(QStringLiteral("UPDATE rcj SET zc = -1 WHERE cjlb = 5"));
}

// What the price list says of a resource wins over the item's copy, so the
// summary's market price is always the price list's.
void fromPriceList(project::ProjectSession& s, db::Database& db) {
    const QString known = QStringLiteral(" WHERE EXISTS (SELECT 1 FROM cjb c WHERE c.cjid = rcj.cjid)");
    db.execute(QStringLiteral(
                   "UPDATE rcj SET (xs, zc, zd, zcf, cd, yq, cj, note, sc, scdj, sdc, sdcxs) = (SELECT c.xs, c.zc, "
                   "c.zd, c.zcf, c.cd, c.yq, c.cj, c.note, c.sc, c.scdj, coalesce(c.sdc, rcj.sdc), "
                   "coalesce(c.sdcxs, rcj.sdcxs) FROM cjb c WHERE c.cjid = rcj.cjid LIMIT 1)") +
               known);
    if (!s.matpricecalc) return;
    db.execute(QStringLiteral(
                   "UPDATE rcj SET (dwyf, dwmz, zs, ycshl, ywshl, ywsh, cgbgfl, cgbgf, bsfl, bsf, bz) = (SELECT "
                   "c.dwyf, c.dwmz, c.zs, c.ycshl, c.ywshl, c.ywsh, c.cgbgfl, c.cgbgf, c.bsfl, c.bsf, c.bz "
                   "FROM cjb c WHERE c.cjid = rcj.cjid LIMIT 1)") +
               known);
}

void rebuild(project::ProjectSession& s, db::Database& db, qint64 unit) {
    db.execute(QStringLiteral("DELETE FROM cjphb WHERE phid = cjid"));
    db.execute(QStringLiteral("DELETE FROM rcj"));
    const bool unitprice = s.unitpricemode != 0;
    for (int pass = 1; pass <= (unitprice ? 1 : 2); ++pass) {
        db.execute(QStringLiteral("DELETE FROM rcjsl"));
        db.execute(QStringLiteral("DELETE FROM rcjsl1"));
        if (unitprice)
            collectunitprice(db, unit);
        else
            collectsheet(db, unit, pass == 1 ? 1 : 10);
        db.execute(QStringLiteral(
                       "INSERT INTO rcj (cjid, shl, lb) SELECT cjid, sum(shl), ? FROM rcjsl1 GROUP BY cjid"),
                   {pass});
    }
    fillattributes(s, db);
    fromPriceList(s, db);
    db.execute(QStringLiteral("DELETE FROM rcj1 WHERE glid = ?"), {unit});
    db.execute(QStringLiteral("INSERT INTO rcj1 (cjid, lb, shl, glid) SELECT cjid, lb, shl, ? FROM rcj"), {unit});
}

}  // namespace

bool rcj(project::ProjectSession& s, int lb, const std::optional<ResourceNode>& shown) {
    if (!s.projectdb || !s.projectdb->isOpen() || !s.curunit) return false;
    if (lb == 0 && !(s.recalcflags[0] && s.recalcflags[2])) return true;
    db::Database& db = *s.projectdb;
    try {
        db::Transaction t(db);
        rebuild(s, db, *s.curunit);
        calc::calcpricediffvars(s);
        t.commit();
    } catch (const db::DbError& e) {
        // The transaction has put everything back; the summary stays stale.
        ui::tell(QStringLiteral("工料机汇总未能完成，数据未作改动：\n") + QString::fromUtf8(e.what()),
                 ui::Style::Exclamation);
        return false;
    }
    s.recalcflags[0] = false;
    s.recalcflags[2] = true;
    if (shown)
        if (grid::GridData* grid = s.window.mstj(12)) rejg(s, shown->text, shown->path, *grid);
    return true;
}

}  // namespace gj::prices
