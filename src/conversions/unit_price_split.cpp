#include "conversions/unit_price_split.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"

namespace gj::conversions {

UnitPriceSplitDialog& unitpricesplitdialog() {
    static UnitPriceSplitDialog d;
    return d;
}

UnitPriceSplit loadunitpricesplit(project::ProjectSession& session, qint64 id, const QString& newprice) {
    UnitPriceSplit s;
    s.id = id;
    num::isNumeric(newprice, &s.newprice);
    if (!session.projectdb) return s;
    db::Recordset r =
        session.projectdb->query(QStringLiteral("SELECT dj, rgf, clf, jxf FROM tjb WHERE id = ?"), {id});
    if (r.eof()) return s;
    s.oldprice = r.number(QStringLiteral("dj"));
    s.rgf = r.number(QStringLiteral("rgf"));
    s.clf = r.number(QStringLiteral("clf"));
    s.jxf = r.number(QStringLiteral("jxf"));
    s.glf = num::roundHalfAway(s.oldprice - s.rgf - s.clf - s.jxf, 6);
    if (s.oldprice != 0) {
        const double k = s.newprice / s.oldprice;
        s.newrgf = num::roundHalfAway(s.rgf * k, 2);
        s.newclf = num::roundHalfAway(s.clf * k, 2);
        s.newjxf = num::roundHalfAway(s.jxf * k, 2);
    }
    s.newglf = num::roundHalfAway(s.newprice - s.newrgf - s.newclf - s.newjxf, 6);
    return s;
}

void applyunitpricesplit(project::ProjectSession& session, qint64 id, double rg, double cl, double jx) {
    if (!session.projectdb) return;
    db::Database& db = *session.projectdb;
    db::Recordset row = db.query(QStringLiteral("SELECT bg, rgf, clf, jxf FROM tjb WHERE id = ?"), {id});
    if (row.eof()) return;
    const int sheet = row.field(QStringLiteral("bg")).toInt();
    const struct {
        const char* cjid;
        const char* mc;
        int cjlb;
        double wanted;
        double current;
    } parts[] = {
        {"rgtz", "A 人工调整", 1, rg, row.number(QStringLiteral("rgf"))},
        {"cltz", "B 材料调整", 2, cl, row.number(QStringLiteral("clf"))},
        {"jxtz", "C 机械调整", 3, jx, row.number(QStringLiteral("jxf"))},
    };
    db::Transaction t(db);
    for (const auto& p : parts) {
        const QString code = QString::fromLatin1(p.cjid);
        db::Recordset adj = db.query(
            QStringLiteral("SELECT shl, dedj FROM hlb WHERE id = ? AND cjid = ? ORDER BY stid"), {id, code});
        // What the row has of this part besides its adjustment.
        double price = 1;
        double others = p.current;
        if (!adj.eof()) {
            price = adj.isNull(QStringLiteral("dedj")) || adj.number(QStringLiteral("dedj")) == 0
                        ? 1
                        : adj.number(QStringLiteral("dedj"));
            others -= adj.number(QStringLiteral("shl")) * price;
        }
        const double shl = num::roundHalfAway((p.wanted - others) / price, 6);
        if (!adj.eof()) {
            db.execute(QStringLiteral("UPDATE hlb SET shl = ? WHERE id = ? AND cjid = ?"), {shl, id, code});
        } else if (shl != 0) {
            db.execute(
                QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb, deh) "
                               "VALUES (?, ?, ?, ?, '元', 1, 1, ?, 1, ?, '0')"),
                {id, sheet, code, QString::fromUtf8(p.mc), shl, p.cjlb});
        }
    }
    db.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE id = ?"), {id});
    t.commit();
}

}  // namespace gj::conversions
