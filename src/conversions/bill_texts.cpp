/*
 * Saves the work content and features of the bill shown in the lower tab. The view function passes
 * its boxes to the one that writes tjb, recolours them only after a successful write, and redraws
 * the view in either case.
 */
#include "conversions/bill_texts.h"

#include "platform/db/database.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/lower_tab_view.h"

namespace gj::conversions {

bool savebilltextview(project::ProjectSession& session) {
    sheet::LowerTabView& v = session.lowertabs;
    const bool saved = savebilltexts(session, v.billtextrow, v.worktext, v.featuretext);
    if (saved) {
        v.workback = sheet::kStoredText;
        v.featureback = sheet::kStoredText;
    }
    sheet::showlowertabview(session);
    return saved;
}

bool savebilltexts(project::ProjectSession& session, qint64 id, const QString& workcontent, const QString& features) {
    // Cleared before the checks, so the flag is off even when no row gets written.
    session.gridevents.billtextdirty = 0;
    if (id <= 0 || !session.projectdb || !session.projectdb->isOpen()) return false;
    try {
        return session.projectdb->execute(QStringLiteral("UPDATE tjb SET nr = ?, xmtz = ? WHERE id = ?"),
                                          {workcontent, features, id}) > 0;
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return false;
    }
}

}  // namespace gj::conversions
