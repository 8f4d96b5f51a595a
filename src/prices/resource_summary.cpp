#include "prices/resource_summary.h"

#include <QStringList>

#include "calc/unit_values.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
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
// With a library that classifies three main materials the class (sdc) and
// factor (sdcxs) come along, 0 where the source has none.
void fillattributes(project::ProjectSession& s, db::Database& db) {
    const bool three = s.libraries.libthreemat;
    const QString hlbthree = three ? QStringLiteral(", sdc, sdcxs") : QString();
    const QString hthree = three ? QStringLiteral(", coalesce(h.sdc, 0), coalesce(h.sdcxs, 0)") : QString();
    const QString cthree = three ? QStringLiteral(", coalesce(c.sdc, 0), coalesce(c.sdcxs, 0)") : QString();
    db.execute(QStringLiteral(
                   "UPDATE rcj SET (mc, xhgg, dw, dedj, scdj, cjlb, sc, zcf%1) = (SELECT trim(h.mc), h.xhgg, h.dw, "
                   "h.dedj, h.scdj, h.cjlb, h.sc, CASE WHEN instr(h.note, '材') > 0 THEN h.note ELSE rcj.zcf END%2 "
                   "FROM hlb h WHERE h.cjid = rcj.cjid ORDER BY h.stid LIMIT 1) "
                   "WHERE %3 AND EXISTS (SELECT 1 FROM hlb h WHERE h.cjid = rcj.cjid)")
                   .arg(hlbthree, hthree, kUnnamed));
    db.execute(QStringLiteral(
                   "UPDATE rcj SET (mc, xhgg, dw, dedj, scdj, cjlb, sc%1) = (SELECT trim(c.mc), c.xhgg, c.dw, c.dedj, "
                   "c.scdj, c.cjlb, c.sc%2 FROM cjb c WHERE c.cjid = rcj.cjid LIMIT 1) WHERE %3 "
                   "AND NOT EXISTS (SELECT 1 FROM hlb h WHERE h.cjid = rcj.cjid) "
                   "AND EXISTS (SELECT 1 FROM cjb c WHERE c.cjid = rcj.cjid)")
                   .arg(hlbthree, cthree, kUnnamed));

    db::Database* lib = s.libraries.quotalibdb.get();
    if (lib && lib->isOpen() && lib->hasTable(QStringLiteral("cjb"))) {
        const bool libthree =
            three && lib->hasColumn(QStringLiteral("cjb"), QStringLiteral("sdc")) &&
            lib->hasColumn(QStringLiteral("cjb"), QStringLiteral("sdcxs"));
        QStringList codes;
        for (db::Recordset rs = db.query(
                 QStringLiteral("SELECT DISTINCT cjid FROM rcj WHERE %1 "
                                "AND NOT EXISTS (SELECT 1 FROM hlb h WHERE h.cjid = rcj.cjid) "
                                "AND NOT EXISTS (SELECT 1 FROM cjb c WHERE c.cjid = rcj.cjid)")
                     .arg(kUnnamed));
             !rs.eof(); rs.moveNext())
            codes << rs.text(QStringLiteral("cjid"));
        const QString select = QStringLiteral("SELECT mc, xhgg, dw, dedj, scdj, cjlb, sc%1 FROM cjb WHERE cjid = ?")
                                   .arg(libthree ? QStringLiteral(", sdc, sdcxs") : QString());
        for (const QString& code : codes) {
            db::Recordset c = lib->query(select, {code});
            if (c.eof()) continue;
            db.execute(QStringLiteral("UPDATE rcj SET mc = ?, xhgg = ?, dw = ?, dedj = ?, scdj = ?, cjlb = ?, "
                                      "sc = ?, sdc = ?, sdcxs = ? WHERE cjid = ?"),
                       {c.text(QStringLiteral("mc")).trimmed(), c.field(QStringLiteral("xhgg")),
                        c.field(QStringLiteral("dw")), c.field(QStringLiteral("dedj")),
                        c.field(QStringLiteral("scdj")), c.field(QStringLiteral("cjlb")),
                        c.field(QStringLiteral("sc")), libthree ? c.number(QStringLiteral("sdc")) : 0.0,
                        libthree ? c.number(QStringLiteral("sdcxs")) : 0.0, code});
        }
    }
    db.execute(QStringLiteral("UPDATE rcj SET zc = -1 WHERE cjlb = 5"));
    if (three) {
        // Steel, timber, cement... of the library's three main materials are
        // main materials of the project too (a mix never is).
        const QString main = QStringLiteral("coalesce(cjlb, 0) <> 4 AND coalesce(sdc, 0) >= 1");
        db.execute(QStringLiteral("UPDATE rcj SET zc = -1 WHERE ") + main);
        db.execute(QStringLiteral("UPDATE cjb SET zc = -1 WHERE cjid IN (SELECT cjid FROM rcj WHERE %1)").arg(main));
    }
    // The price list takes the name, model and prices the summary found.
    db.execute(QStringLiteral(
        "UPDATE cjb SET (mc, xhgg, dedj, scdj) = (SELECT r.mc, r.xhgg, r.dedj, r.scdj FROM rcj r "
        "WHERE r.cjid = cjb.cjid AND r.cjlb IS NOT NULL ORDER BY r.lb LIMIT 1) "
        "WHERE cjid IN (SELECT cjid FROM rcj WHERE cjlb IS NOT NULL)"));
}

// Mixes (class 4) and machine shifts (class 3) present in the unit take the
// sum of their components at the price list's market prices, unless their
// prices are entered by hand (options 20 and 13). True when the summary's
// market prices changed.
bool pricecomposites(project::ProjectSession& s, db::Database& db) {
    const bool machinesbyhand = s.optionflags[13] != 0;
    const bool mixesbyhand = s.optionflags[20] != 0;
    if (machinesbyhand && mixesbyhand) return false;
    const double before = db.scalar(QStringLiteral("SELECT coalesce(sum(scdj), 0) FROM rcj")).toDouble();
    struct Composite {
        QString code;
        double price;
    };
    QList<Composite> composites;
    for (db::Recordset rs = db.query(QStringLiteral(
             "SELECT p.phid AS phid, sum(p.sl * c.scdj) AS scdj, (SELECT k.cjlb FROM cjb k WHERE k.cjid = p.phid "
             "LIMIT 1) AS cjlb FROM cjphb p INNER JOIN cjb c ON p.cjid = c.cjid "
             "WHERE p.phid IN (SELECT cjid FROM rcj) GROUP BY p.phid"));
         !rs.eof(); rs.moveNext()) {
        const double sum = rs.number(QStringLiteral("scdj"));
        const int cls = int(rs.number(QStringLiteral("cjlb")));
        if (sum == 0) continue;
        if ((cls == 3 && !machinesbyhand) || (cls == 4 && !mixesbyhand))
            composites.append({rs.text(QStringLiteral("phid")), compositeprice(sum)});
    }
    for (const Composite& c : composites)
        for (const char* table : {"hlb", "cjb", "rcj"})
            db.execute(QStringLiteral("UPDATE %1 SET scdj = ? WHERE cjid = ?").arg(QLatin1String(table)),
                       {c.price, c.code});
    const double after = db.scalar(QStringLiteral("SELECT coalesce(sum(scdj), 0) FROM rcj")).toDouble();
    return after != before;
}

// What the price list says of a resource wins over the item's copy, so the
// summary's market price is always the price list's.
void fromPriceList(project::ProjectSession& s, db::Database& db) {
    const QString known = QStringLiteral(" WHERE EXISTS (SELECT 1 FROM cjb c WHERE c.cjid = rcj.cjid)");
    db.execute(QStringLiteral(
                   "UPDATE rcj SET (xs, zc, zd, zcf, cd, yq, cj, note, sc, scdj, sdc, sdcxs) = (SELECT c.xs, c.zc, "
                   "c.zd, c.zcf, c.cd, c.yq, c.cj, c.note, c.sc, c.scdj, coalesce(nullif(c.sdc, ''), rcj.sdc), "
                   "coalesce(nullif(c.sdcxs, ''), rcj.sdcxs) FROM cjb c WHERE c.cjid = rcj.cjid LIMIT 1)") +
               known);
    if (!s.matpricecalc) return;
    db.execute(QStringLiteral(
                   "UPDATE rcj SET (dwyf, dwmz, zs, ycshl, ywshl, ywsh, cgbgfl, cgbgf, bsfl, bsf, bz) = (SELECT "
                   "c.dwyf, c.dwmz, c.zs, c.ycshl, c.ywshl, c.ywsh, c.cgbgfl, c.cgbgf, c.bsfl, c.bsf, c.bz "
                   "FROM cjb c WHERE c.cjid = rcj.cjid LIMIT 1)") +
               known);
}

// Codes the price list lacks are added to it (once, whatever sheet they
// come from); quotas (class 0) have no place in it.
void completepricelist(db::Database& db) {
    const QString cols =
        QStringLiteral("cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc, xs, zc, zd, zcf, cd, yq, cj, note, sdc, sdcxs");
    db.execute(QStringLiteral("INSERT INTO cjb (%1) SELECT %1 FROM rcj WHERE rowid IN (SELECT min(rowid) FROM rcj "
                              "WHERE cjid NOT IN (SELECT cjid FROM cjb WHERE cjid IS NOT NULL) GROUP BY cjid)")
                   .arg(cols));
    db.execute(QStringLiteral("DELETE FROM cjb WHERE cjlb = 0"));
}

// Returns whether market prices of composites changed.
bool rebuild(project::ProjectSession& s, db::Database& db, qint64 unit) {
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
    const bool repriced = pricecomposites(s, db);
    fromPriceList(s, db);
    completepricelist(db);
    db.execute(QStringLiteral("DELETE FROM rcj1 WHERE glid = ?"), {unit});
    db.execute(QStringLiteral("INSERT INTO rcj1 (cjid, lb, shl, glid) SELECT cjid, lb, shl, ? FROM rcj"), {unit});
    return repriced;
}

}  // namespace

double compositeprice(double sum) { return num::roundHalfAway(sum, 2); }

bool rcj(project::ProjectSession& s, int lb, const std::optional<ResourceNode>& shown) {
    if (!s.projectdb || !s.projectdb->isOpen() || !s.curunit) return false;
    if (lb == 0 && !(s.recalcflags[0] && s.recalcflags[2])) return true;
    db::Database& db = *s.projectdb;
    bool repriced = false;
    try {
        db::Transaction t(db);
        repriced = rebuild(s, db, *s.curunit);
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
    if (repriced) s.pricesdirty = true;
    if (shown)
        if (grid::GridData* grid = s.window.mstj(12)) rejg(s, shown->text, shown->path, *grid);
    return true;
}

bool decomposemachines(project::ProjectSession& s, bool on, const std::optional<ResourceNode>& shown) {
    if (!s.projectdb || !s.projectdb->isOpen()) return false;
    db::Database& db = *s.projectdb;
    db::Database* lib = s.libraries.quotalibdb.get();
    try {
        db::Transaction t(db);
        const QString value = on ? QStringLiteral("1") : QStringLiteral("0");
        if (db.scalar(QStringLiteral("SELECT count(*) FROM xtxx WHERE mc = '分解材料'")).toInt() > 0)
            db.execute(QStringLiteral("UPDATE xtxx SET nr = ? WHERE mc = '分解材料'"), {value});
        else
            db.execute(QStringLiteral("INSERT INTO xtxx (mc, nr) VALUES ('分解材料', ?)"), {value});
        if (lib && lib->isOpen() && lib->hasTable(QStringLiteral("cjb")) && lib->hasTable(QStringLiteral("cjphb"))) {
            // A machine with a composition counts through its secondary
            // resources while ticked; every other machine always counts.
            db::Transaction lt(*lib);
            const QString flag = QStringLiteral(
                "CASE WHEN %1 AND EXISTS (SELECT 1 FROM cjphb p WHERE p.phid = cjb.cjid) THEN 0 ELSE -1 END");
            lib->execute(QStringLiteral("UPDATE cjb SET sc = ") + flag.arg(on ? 1 : 0) +
                         QStringLiteral(" WHERE cjlb = 3"));
            QList<QPair<QString, int>> machines;
            for (db::Recordset rs = lib->query(QStringLiteral("SELECT cjid, sc FROM cjb WHERE cjlb = 3")); !rs.eof();
                 rs.moveNext())
                machines.append({rs.text(QStringLiteral("cjid")), int(rs.number(QStringLiteral("sc")))});
            for (const auto& [code, sc] : machines)
                db.execute(QStringLiteral("UPDATE cjb SET sc = ? WHERE cjid = ?"), {sc, code});
            lt.commit();
        }
        t.commit();
    } catch (const db::DbError& e) {
        ui::tell(QStringLiteral("机械台班的计取方式未能保存：\n") + QString::fromUtf8(e.what()), ui::Style::Exclamation);
        return false;
    }
    s.recalcflags[0] = true;
    return rcj(s, 1, shown);
}

}  // namespace gj::prices
