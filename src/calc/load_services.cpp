#include "calc/load_services.h"

#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "sheet/sheet_services.h"

namespace gj::calc {

void loadjs(project::ProjectSession& session, int /*lb*/, int tab) {
    int sheet = 0;
    switch (tab) {
    case 1:
        sheet = 1;
        break;
    case 2:
        sheet = 10;
        break;
    case 8:
        sheet = 19;
        break;
    default:
        return;
    }
    session.cursheet = sheet;
    session.curgrid = sheet;
    sheet::seletab(session);
}

void chazj(project::ProjectSession& session) {
    if (!session.projectdb || !session.curunit) return;
    db::Database& db = *session.projectdb;
    if (!db.hasTable(QStringLiteral("fylist"))) return;
    const qint64 unit = *session.curunit;
    db::Transaction t(db);
    db::Recordset rs =
        db.query(QStringLiteral("SELECT id FROM fylist WHERE glid = ? AND note = '修改'"), {unit});
    for (; !rs.eof(); rs.moveNext()) {
        const double id = rs.number(QStringLiteral("id"));
        const QString file = num::plainText(id);
        // Rows name their fee file in fy; an empty fy is the default file of
        // the row's sheet (1 and 10).
        db.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE glid = ? AND (trim(fy) = ? OR "
                                  "((fy IS NULL OR trim(fy) = '') AND bg = ? AND ? IN (1, 10)))"),
                   {unit, file, id, id});
    }
    db.execute(QStringLiteral("UPDATE fylist SET note = ' ' WHERE glid = ? AND note = '修改'"), {unit});
    t.commit();
}

}  // namespace gj::calc
