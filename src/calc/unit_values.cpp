#include "calc/unit_values.h"

#include "calc/fee_formula.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "project/project_session.h"

namespace gj::calc {

void loadunitvars(project::ProjectSession& session) {
    if (!session.projectdb || !session.projectdb->isOpen() || !session.curunit) return;
    db::Database& db = *session.projectdb;
    if (!db.hasTable(QStringLiteral("xtbl"))) return;
    const qint64 unit = *session.curunit;
    struct Value {
        QString code;
        double amount;
    };
    QList<Value> values;
    for (db::Recordset rs =
             db.query(QStringLiteral("SELECT bl, je FROM xtbl WHERE glid = ? ORDER BY rowid"), {unit});
         !rs.eof(); rs.moveNext()) {
        const QString code = rs.text(QStringLiteral("bl")).trimmed();
        if (!code.isEmpty()) values.append({code, rs.number(QStringLiteral("je"))});
    }
    if (db.hasTable(QStringLiteral("sxtbl"))) {
        db::Transaction t(db);
        db.execute(QStringLiteral("DELETE FROM sxtbl WHERE glid = ?"), {unit});
        for (const Value& v : values)
            db.execute(QStringLiteral("INSERT INTO sxtbl (glid, bl, je) VALUES (?, ?, ?)"),
                       {unit, v.code, v.amount});
        t.commit();
    }
    for (const Value& v : values) {
        session.fees.scbl(v.code);
        session.fees.jrbl(v.code, v.amount);
    }
}

}  // namespace gj::calc
