#pragma once
// The save button of the bill texts (Fortb.cmdqd(9)): the work-content and
// feature boxes of the lower tab written into the current bill row.
#include <QString>

namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

// Writes `workcontent` into tjb.nr and `features` into tjb.xmtz of the row
// whose id stands in the last column of the current sheet's current row,
// and clears billtextdirty. Values bound, one statement. Returns whether a
// row was written; a database failure is told and writes nothing.
bool savebilltexts(project::ProjectSession& session, const QString& workcontent, const QString& features);
// The same into the bill row `id` (the row whose texts the boxes show).
bool savebilltexts(project::ProjectSession& session, qint64 id, const QString& workcontent, const QString& features);

}  // namespace gj::conversions
