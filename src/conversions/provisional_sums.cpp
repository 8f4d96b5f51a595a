#include "conversions/provisional_sums.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"

namespace gj::conversions {

int loadzlje(project::ProjectSession& session, grid::GridData& grid, const QString& key) {
    if (!session.projectdb || !session.projectdb->isOpen() || !session.curunit) return 0;
    static const QStringList fields = {QStringLiteral("bl"), QStringLiteral("mc"), QStringLiteral("gs1"),
                                       QStringLiteral("dw"), QStringLiteral("gcl"), QStringLiteral("dj"),
                                       QStringLiteral("je"), QStringLiteral("note"), QStringLiteral("id")};
    QList<QStringList> rows;
    try {
        db::Recordset rs = session.projectdb->query(
            QStringLiteral("select bl,mc,gs1,dw,gcl,dj,je,note,id from zlje where syid=? and glid=? order by id"),
            {key, *session.curunit});
        for (; !rs.eof(); rs.moveNext()) {
            QStringList r;
            for (const QString& f : fields) r << rs.text(f);
            rows << r;
        }
    } catch (const db::DbError&) {
        return 0;
    }
    if (grid.colCount() < 10) grid.setColCount(10);
    if (grid.rowCount() < 2) grid.setRowCount(2);
    for (int c = 0; c < fields.size(); ++c) grid.setText(1, c + 1, fields[c]);
    grid.setRowHidden(1, true);
    if (rows.isEmpty()) return 0;
    grid.setRowCount(2 + int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        grid.setText(i + 2, 0, QString::number(i + 1));
        grid.setRowTexts(i + 2, 1, rows[i]);
    }
    return int(rows.size());
}

}  // namespace gj::conversions
