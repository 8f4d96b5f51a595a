#include "conversions/bill_texts.h"

#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/refresh_row.h"

namespace gj::conversions {

bool savebilltexts(project::ProjectSession& session, const QString& workcontent, const QString& features) {
    session.gridevents.billtextdirty = 0;
    grid::GridData* g = session.window.mstj(session.cursheet);
    if (!g || !session.projectdb || !session.projectdb->isOpen()) return false;
    const int row = g->currentRow();
    if (row < g->fixedRows() || row >= g->rowCount()) return false;
    const auto id = sheet::gridrowid(*g, row);
    if (!id) return false;
    return savebilltexts(session, *id, workcontent, features);
}

bool savebilltexts(project::ProjectSession& session, qint64 id, const QString& workcontent, const QString& features) {
    session.gridevents.billtextdirty = 0;
    if (id <= 0 || !session.projectdb || !session.projectdb->isOpen()) return false;
    try {
        return session.projectdb->execute(QStringLiteral("UPDATE tjb SET nr = ?, xmtz = ? WHERE id = ?"),
                                          {workcontent, features, id}) > 0;
    } catch (const db::DbError& e) {
        ui::tell(e.message(), ui::Style::Exclamation);
        return false;
    }
}

}  // namespace gj::conversions
