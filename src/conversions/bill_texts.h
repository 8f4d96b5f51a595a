#pragma once
// The save button of the bill texts (Fortb.cmdqd(9)): the work-content and
// feature boxes of the lower tab written into the bill they show.
#include <QString>
#include <QtGlobal>

namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

// cmdqd(9): the boxes' texts of the window's LowerTabView (worktext,
// featuretext) into the bill whose texts they show (billtextrow): tjb.nr
// and tjb.xmtz; both boxes then show RGB(240, 248, 255) and the edited
// flag is cleared. The window is told. Returns whether a row was written.
bool savebilltextview(project::ProjectSession& session);
// Writes `workcontent` into tjb.nr and `features` into tjb.xmtz of row `id`
// and clears billtextdirty. Values bound, one statement. Returns whether a
// row was written; a database failure is told and writes nothing.
bool savebilltexts(project::ProjectSession& session, qint64 id, const QString& workcontent, const QString& features);

}  // namespace gj::conversions
