#include "sheet/quota_resources.h"

#include <QSet>
#include <cmath>

#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"

namespace gj::sheet {

namespace {

const QString kPercentNames = QStringLiteral("其他材料其他船机");

QString feefield(const QString& regionclass) {
    if (regionclass == QStringLiteral("二类")) return QStringLiteral("elglf");
    if (regionclass == QStringLiteral("三类")) return QStringLiteral("slglf");
    return QStringLiteral("ylglf");
}

double r2(double v) { return num::roundHalfAway(v, 2); }

struct Composition {
    QString cjid, mc, xhgg, dw;
    double dedj = 0, scdj = 0, amount = 0;
    int cjlb = 0;
    bool sc = false;
    QString cjid1, nestflag;
    QVariant scbh, scxs;
};

// The work table of the expansion lives on the library's connection as a
// TEMP table: the shipped library stays read-only and two windows on the
// same library file do not share it. It is made only when missing: any
// table statement, even one that finds its table there, makes the
// connection drop every statement it keeps prepared.
void preparejcjs1(db::Database& lib) {
    if (!lib.scalar(QStringLiteral("SELECT 1 FROM sqlite_temp_master WHERE type = 'table' AND name = 'jcjs1'")).isValid())
        lib.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS jcjs1 (cjid1 TEXT, cjid TEXT, gcl REAL)"));
    lib.execute(QStringLiteral("DELETE FROM temp.jcjs1"));
}

std::vector<Composition> readcomposition(project::ProjectSession& s, db::Database& lib, const QString& key) {
    const libraries::LibraryState& st = s.libraries;
    preparejcjs1(lib);
    lib.execute(QStringLiteral("INSERT INTO temp.jcjs1 (cjid1, cjid, gcl) VALUES (?, NULL, 1)"), {key});
    if (st.libisv3)
        lib.execute(QStringLiteral("INSERT INTO temp.jcjs1 (cjid1, cjid, gcl) SELECT decjb.cjid, decjb.flag, decjb.sl "
                                   "FROM decjb WHERE flag = 3 AND deh = ?"),
                    {key});
    const QString amount = st.libv2 ? QStringLiteral("decjb.sl") : QStringLiteral("decjb.sl * j.gcl");
    const QString three = st.libthreemat ? QStringLiteral(", cjb.SCBH, cjb.SCXS") : QString();
    const QString sql = QStringLiteral("SELECT cjb.cjid, cjb.mc, cjb.xhgg, cjb.dw, cjb.dedj, cjb.scdj, %1 AS amount, "
                                       "cjb.cjlb, cjb.sc, j.cjid1, j.cjid AS nestflag%2 FROM (temp.jcjs1 j INNER JOIN "
                                       "decjb ON decjb.deh = j.cjid1) INNER JOIN cjb ON decjb.cjid = cjb.cjid "
                                       "ORDER BY cjb.cjlb, decjb.id")
                            .arg(amount, three);
    std::vector<Composition> out;
    for (db::Recordset r = lib.query(sql); !r.eof(); r.moveNext()) {
        Composition c;
        c.cjid = r.text(QStringLiteral("cjid"));
        c.mc = r.text(QStringLiteral("mc"));
        c.xhgg = r.text(QStringLiteral("xhgg"));
        c.dw = r.text(QStringLiteral("dw"));
        c.dedj = r.number(QStringLiteral("dedj"));
        c.scdj = r.number(QStringLiteral("scdj"));
        if (st.libv2) c.amount = libraries::compositionamount(st, r.field(QStringLiteral("amount"))).value_or(0);
        else c.amount = r.number(QStringLiteral("amount"));
        c.cjlb = r.field(QStringLiteral("cjlb")).toInt();
        c.sc = r.field(QStringLiteral("sc")).toInt() != 0;
        c.cjid1 = r.text(QStringLiteral("cjid1"));
        c.nestflag = r.text(QStringLiteral("nestflag"));
        if (st.libthreemat) {
            c.scbh = r.field(QStringLiteral("SCBH"));
            c.scxs = r.field(QStringLiteral("SCXS"));
        }
        out.push_back(std::move(c));
    }
    return out;
}

// A mix or machine the project does not know yet: its library components
// into the project's cjphb and cjb. Gives the components' price sum P, or
// nothing when the library lists no components.
std::optional<double> copymix(project::ProjectSession& s, db::Database& d, db::Database& lib, const QString& code,
                              const QString& libcode, double libprice) {
    if (d.scalar(QStringLiteral("SELECT 1 FROM cjphb WHERE phid = ? LIMIT 1"), {code}).isValid()) return std::nullopt;
    db::Recordset c = lib.query(QStringLiteral("SELECT p.cjid, p.sl, r.mc, r.xhgg, r.dw, r.dedj, r.scdj, r.cjlb, r.sc%1 "
                                               "FROM cjphb p LEFT JOIN cjb r ON r.cjid = p.cjid WHERE p.phid = ? "
                                               "ORDER BY p.id")
                                    .arg(s.libraries.libthreemat ? QStringLiteral(", r.SCBH, r.SCXS") : QString()),
                                {libcode});
    if (c.eof()) return std::nullopt;
    double p = 0;
    for (; !c.eof(); c.moveNext()) {
        const QString cjid = c.text(QStringLiteral("cjid"));
        const double sl = libraries::compositionamount(s.libraries, c.field(QStringLiteral("sl"))).value_or(0);
        d.execute(QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) VALUES (?, ?, ?)"), {code, cjid, sl});
        if (!c.isNull(QStringLiteral("mc")) &&
            !d.scalar(QStringLiteral("SELECT 1 FROM cjb WHERE cjid = ? LIMIT 1"), {cjid}).isValid()) {
            const QVariant sdc = s.libraries.libthreemat ? c.field(QStringLiteral("SCBH")) : QVariant(0);
            const QVariant sdcxs = s.libraries.libthreemat ? c.field(QStringLiteral("SCXS")) : QVariant(0);
            d.execute(QStringLiteral("INSERT INTO cjb (cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc, sdc, sdcxs) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {cjid, c.text(QStringLiteral("mc")), c.text(QStringLiteral("xhgg")), c.text(QStringLiteral("dw")),
                       c.number(QStringLiteral("dedj")), c.number(QStringLiteral("scdj")),
                       c.field(QStringLiteral("cjlb")).toInt(), c.field(QStringLiteral("sc")).toInt() != 0 ? -1 : 0,
                       sdc, sdcxs});
        }
        p += c.number(QStringLiteral("dedj")) * sl;
    }
    p = r2(p);
    if (libprice != 0 && r2(libprice - p) != 0)
        d.execute(QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) VALUES (?, 'phbtz', ?)"), {code, r2(libprice - p)});
    return p;
}

void insertplain(db::Database& d, qint64 rowid, int sheet, const QString& cjid, const QString& mc, const QString& dw,
                 double price, double amount, int cjlb, const QString& deh) {
    d.execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, cjlb, xs, deh) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
              {rowid, sheet, cjid, mc, dw, price, price, amount, cjlb, deh});
}

// "其他材料" / "其他船机": priced at a per cent of the row's other
// materials and mixes, or machines. Returns p x B for the class sum.
double pricepercent(db::Database& d, qint64 rowid, int cjlb, const QString& name) {
    db::Recordset r = d.query(QStringLiteral("SELECT cjid, shl FROM hlb WHERE id = ? AND dw = '%' AND cjlb = ? AND mc = ? "
                                             "LIMIT 1"),
                              {rowid, cjlb, name});
    if (r.eof()) return 0;
    const QString c = r.text(QStringLiteral("cjid"));
    const double p = r.number(QStringLiteral("shl"));
    const QString classes = cjlb == 2 ? QStringLiteral("(2, 4)") : QStringLiteral("(3)");
    db::Recordset sums = d.query(QStringLiteral("SELECT sum(dedj * shl * xs), sum(scdj * shl * xs) FROM hlb "
                                                "WHERE id = ? AND cjlb IN %1 AND cjid <> ?")
                                     .arg(classes),
                                 {rowid, c});
    const double b = sums.eof() ? 0 : sums.field(0).toDouble() / 100;
    const double m = sums.eof() ? 0 : sums.field(1).toDouble() / 100;
    d.execute(QStringLiteral("UPDATE hlb SET dedj = ?, scdj = ? WHERE id = ? AND cjid = ?"), {b, m, rowid, c});
    return p * b;
}

}  // namespace

bool rebuildresources(project::ProjectSession& s, qint64 rowid, const QString& key) {
    if (!s.projectdb || !s.projectdb->isOpen()) return false;
    db::Database* libp = s.libraries.quotalibdb.get();
    if (!libp || !libp->isOpen()) return false;
    db::Database& d = *s.projectdb;
    db::Database& lib = *libp;
    const libraries::LibraryState& st = s.libraries;
    if (d.scalar(QStringLiteral("SELECT 1 FROM hlb WHERE id = ? LIMIT 1"), {rowid}).isValid()) return false;

    const int sheet = s.cursheet;
    const std::vector<Composition> comp = readcomposition(s, lib, key);
    double s1 = 0, s2 = 0, s3 = 0;
    for (const Composition& c : comp) {
        QString code = c.cjid;
        // A resource the project already uses at another quota price gets
        // a code of its own in this row.
        if (c.cjlb <= 3 && c.dw != QStringLiteral("元") && c.dw != QStringLiteral("%")) {
            const QVariant found = d.scalar(QStringLiteral("SELECT dedj FROM hlb WHERE cjid = ? LIMIT 1"), {code});
            if (found.isValid() && c.dedj != 0 && r2(found.toDouble() - c.dedj) != 0) code = QStringLiteral("[0]") + code;
        }
        double dedj = c.dedj, scdj = c.scdj;
        QString note;
        db::Recordset pl = d.query(QStringLiteral("SELECT scdj, zcf FROM cjb WHERE cjid = ? LIMIT 1"), {code});
        if (!pl.eof()) {
            scdj = pl.number(QStringLiteral("scdj"));
            const QString zcf = pl.text(QStringLiteral("zcf"));
            if (zcf == QStringLiteral("甲供材") || zcf == QStringLiteral("暂定材料")) note = zcf;
        }
        if (c.cjlb == 3 || c.cjlb == 4) {
            if (auto p = copymix(s, d, lib, code, c.cjid, c.dedj)) dedj = scdj = *p;
        }
        const bool own = c.cjid1 == key;
        const QVariant deh = own ? QStringLiteral("0") : c.cjid1;
        const QVariant cjlb1 = own ? QVariant(0) : QVariant(c.nestflag.toInt());
        const QVariant sdc = st.libthreemat ? c.scbh : QVariant(0);
        const QVariant sdcxs = st.libthreemat ? c.scxs : QVariant(0);
        d.execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, dedj, scdj, shl, cjlb, xs, sc, deh, cjlb1, "
                                 "sdc, sdcxs, note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?)"),
                  {rowid, sheet, code, c.mc, c.xhgg, c.dw, dedj, scdj, c.amount, c.cjlb, c.sc ? -1 : 0, deh, cjlb1, sdc,
                   sdcxs, note.isEmpty() ? QVariant() : QVariant(note)});
        const bool percent = c.dw == QStringLiteral("%") && !c.mc.isEmpty() && kPercentNames.contains(c.mc);
        if (percent) continue;
        if (c.cjlb == 1) s1 += c.amount * dedj;
        else if (c.cjlb == 2 || c.cjlb == 4) s2 += c.amount * dedj;
        else if (c.cjlb == 3) s3 += c.amount * dedj;
    }

    const QString fee = feefield(s.regionclass);
    const bool hasfee = lib.hasColumn(QStringLiteral("deb"), fee);
    const QString feeexpr = hasfee ? fee : QStringLiteral("0");

    if (st.libisv3) {
        for (db::Recordset n = lib.query(QStringLiteral("SELECT cjid1, gcl FROM temp.jcjs1 WHERE cjid1 <> ?"), {key});
             !n.eof(); n.moveNext()) {
            const QString nested = n.text(QStringLiteral("cjid1"));
            db::Recordset q = lib.query(QStringLiteral("SELECT deh, mc, dw, dergf + declf + dejxf + %1 AS price FROM deb "
                                                       "WHERE id = ?")
                                            .arg(feeexpr),
                                        {nested});
            if (q.eof()) continue;
            const QString code = q.text(QStringLiteral("deh"));
            insertplain(d, rowid, sheet, code, q.text(QStringLiteral("mc")), q.text(QStringLiteral("dw")),
                        q.number(QStringLiteral("price")), n.number(QStringLiteral("gcl")), 0, nested);
            d.execute(QStringLiteral("UPDATE hlb SET deh = ? WHERE deh = ? AND id = ?"), {code, nested, rowid});
        }
    }

    s2 += pricepercent(d, rowid, 2, QStringLiteral("其他材料"));
    s3 += pricepercent(d, rowid, 3, QStringLiteral("其他船机"));

    const QString where = st.libversionflag ? QStringLiteral("id = ?") : QStringLiteral("deh = ?");
    db::Recordset base = lib.query(QStringLiteral("SELECT dergf, declf, dejxf, %1 AS fee FROM deb WHERE %2 LIMIT 1")
                                       .arg(feeexpr, where),
                                   {key});
    if (!base.eof()) {
        const double price = s.optionflags[46] == -1 ? 0 : 1;
        const struct {
            const char* cjid;
            const char* mc;
            int cjlb;
            double diff;
        } adjustments[] = {
            {"rgtz", "A 人工调整", 1, num::roundHalfAway(base.number(QStringLiteral("dergf")) - s1, 6)},
            {"cltz", "B 材料调整", 2, num::roundHalfAway(base.number(QStringLiteral("declf")) - s2, 6)},
            {"jxtz", "C 机械调整", 3, num::roundHalfAway(base.number(QStringLiteral("dejxf")) - s3, 6)},
        };
        for (const auto& a : adjustments)
            if (std::abs(a.diff) > 0)
                insertplain(d, rowid, sheet, QString::fromLatin1(a.cjid), QString::fromUtf8(a.mc),
                            QStringLiteral("元"), price, a.diff, a.cjlb, QStringLiteral("0"));
        const double glf = base.number(QStringLiteral("fee"));
        if (glf > 0 && !d.scalar(QStringLiteral("SELECT 1 FROM hlb WHERE cjlb = 8 AND id = ? LIMIT 1"), {rowid}).isValid())
            insertplain(d, rowid, sheet, QStringLiteral("glf"), QStringLiteral("管理费"), QStringLiteral("元"), 1, glf, 8,
                        QStringLiteral("0"));
    }
    return true;
}

}  // namespace gj::sheet
