#include "prices/price_list.h"

#include <QSet>

#include "project/window_slots.h"
#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "project/project_session.h"
#include "project/window_slots.h"

namespace gj::prices {

namespace {

const QString kPriceColumns = QStringLiteral("cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc");

bool listed(db::Database& d, const QString& code) {
    return d.scalar(QStringLiteral("SELECT 1 FROM cjb WHERE cjid = ? LIMIT 1"), {code}).isValid();
}

// Copies one resource into the project's price list from `from` (a
// project's or a library's cjb); false when `from` does not hold it.
bool copyresource(db::Database& to, db::Database& from, const QString& code) {
    if (!from.hasTable(QStringLiteral("cjb"))) return false;
    db::Recordset r = from.query(QStringLiteral("SELECT * FROM cjb WHERE cjid = ? LIMIT 1"), {code});
    if (r.eof()) return false;
    QStringList cols;
    QVariantList values;
    for (const QString& c : QStringList{"cjid", "mc", "xhgg", "dw", "dedj", "scdj", "cjlb", "sc", "xs", "sdc",
                                        "sdcxs", "zcf", "sybh"}) {
        if (!to.hasColumn(QStringLiteral("cjb"), c)) continue;
        // The price coefficient is 1 where the source gives none, so that
        // the market price reaches the summary's totals.
        const bool coefficient = c == QLatin1String("xs");
        if (!r.hasField(c) && !coefficient) continue;
        QVariant v = r.hasField(c) ? r.field(c) : QVariant();
        if (c == QLatin1String("sc")) v = v.toInt() != 0 ? -1 : 0;
        if (coefficient && (v.isNull() || !v.isValid())) v = 1.0;
        cols << c;
        values << v;
    }
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
    to.execute(QStringLiteral("INSERT INTO cjb (%1) VALUES (%2)").arg(cols.join(u','), marks.join(u',')), values);
    return true;
}

db::Database* sourceproject(project::ProjectSession& s, int sourceslot) {
    if (sourceslot == s.slot()) return nullptr;
    project::ProjectSession* other = project::windowslots().session(sourceslot);
    if (!other || other == &s || !other->projectdb || !other->projectdb->isOpen()) return nullptr;
    return other->projectdb.get();
}

void ensurelisted(project::ProjectSession& s, db::Database& d, const QString& code, db::Database* source) {
    if (listed(d, code)) return;
    if (source && copyresource(d, *source, code)) return;
    if (s.libraries.quotalibdb && s.libraries.quotalibdb->isOpen()) copyresource(d, *s.libraries.quotalibdb, code);
}

}  // namespace

void addtopricelist(project::ProjectSession& s, const QString& code, int sourceslot) {
    addtopricelist(s, code, sourceproject(s, sourceslot));
}

void addtopricelist(project::ProjectSession& s, const QString& code, db::Database* source) {
    if (!s.projectdb || !s.projectdb->isOpen() || code.isEmpty()) return;
    db::Database& d = *s.projectdb;
    if (source == &d || (source && !source->isOpen())) source = nullptr;
    db::Transaction tx(d);
    ensurelisted(s, d, code, source);
    // A mix's components come with it, from where the mix came.
    if (!d.scalar(QStringLiteral("SELECT 1 FROM cjphb WHERE phid = ? LIMIT 1"), {code}).isValid()) {
        db::Database* from = source;
        if (!from && s.libraries.quotalibdb && s.libraries.quotalibdb->isOpen()) from = s.libraries.quotalibdb.get();
        if (from && from->hasTable(QStringLiteral("cjphb"))) {
            for (db::Recordset c = from->query(QStringLiteral("SELECT cjid, sl FROM cjphb WHERE phid = ?"), {code});
                 !c.eof(); c.moveNext()) {
                QVariant sl = c.field(1);
                if (from == s.libraries.quotalibdb.get())
                    if (auto v = libraries::compositionamount(s.libraries, sl)) sl = *v;
                d.execute(QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) VALUES (?, ?, ?)"),
                          {code, c.field(0), sl});
                ensurelisted(s, d, c.field(0).toString(), source);
            }
        }
    }
    db::Recordset p = d.query(QStringLiteral("SELECT dedj, scdj FROM cjb WHERE cjid = ? LIMIT 1"), {code});
    if (!p.eof())
        d.execute(QStringLiteral("UPDATE hlb SET dedj = ?, scdj = ? WHERE cjid = ? AND cjlb <= 4"),
                  {p.field(0), p.field(1), code});
    tx.commit();
}

QString resourcecode(project::ProjectSession& s, const QString& base, const QString& name, double price,
                     qint64 rowid) {
    if (!s.projectdb || !s.projectdb->isOpen()) return base;
    db::Database& d = *s.projectdb;
    // Codes of this base in use by other rows, with their name and price.
    const QString pattern = db::likeStartsWith(base + QLatin1Char('-'));
    db::Recordset r = d.query(QStringLiteral("SELECT cjid, mc, scdj FROM hlb WHERE (cjid = ? OR cjid LIKE ? ESCAPE '\\') "
                                             "AND id <> ?"),
                              {base, pattern, rowid});
    QSet<QString> used;
    for (; !r.eof(); r.moveNext()) {
        const QString code = r.text(QStringLiteral("cjid"));
        if (r.text(QStringLiteral("mc")) == name && qAbs(r.number(QStringLiteral("scdj")) - price) < 0.005) return code;
        used.insert(code.toLower());
    }
    if (!used.contains(base.toLower())) return base;
    for (int n = 1;; ++n) {
        const QString code = base + QLatin1Char('-') + QString::number(n);
        if (!used.contains(code.toLower())) return code;
    }
}

int setmainmaterial(project::ProjectSession& s, qint64 rowid) {
    if (!s.projectdb || !s.projectdb->isOpen()) return 0;
    db::Database* lib = s.libraries.mainmatlibdb.get();
    if (!lib || !lib->isOpen()) return 0;
    db::Database& d = *s.projectdb;
    const int kind = s.libraries.mainmatlibkind;
    QString sql;
    if (kind == 0 && lib->hasTable(QStringLiteral("zcb")))
        sql = QStringLiteral("SELECT bm AS code, xhgg AS model, dj AS price FROM zcb WHERE mc = ? LIMIT 1");
    else if (kind == 1 && lib->hasTable(QStringLiteral("ZCDM")) && lib->hasTable(QStringLiteral("ZCDJ")))
        sql = QStringLiteral("SELECT ZCDM.CLH AS code, '' AS model, ZCDJ.YSJ AS price FROM ZCDM INNER JOIN ZCDJ "
                             "ON ZCDJ.CLH = ZCDM.CLH WHERE ZCDM.CLM = ? LIMIT 1");
    if (sql.isEmpty()) return 0;
    int changed = 0;
    db::Transaction tx(d);
    for (db::Recordset h = d.query(QStringLiteral("SELECT stid, mc FROM hlb WHERE id = ? AND cjlb IN (5, 6)"), {rowid});
         !h.eof(); h.moveNext()) {
        db::Recordset m = lib->query(sql, {h.text(QStringLiteral("mc"))});
        if (m.eof()) continue;
        d.execute(QStringLiteral("UPDATE hlb SET cjid = ?, xhgg = ?, dedj = ?, scdj = ? WHERE stid = ?"),
                  {m.text(QStringLiteral("code")), m.text(QStringLiteral("model")), m.number(QStringLiteral("price")),
                   m.number(QStringLiteral("price")), h.field(0)});
        ++changed;
    }
    tx.commit();
    return changed;
}

}  // namespace gj::prices
