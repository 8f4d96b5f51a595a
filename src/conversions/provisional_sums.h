#pragma once
// The details of a provisional sum or another fee line (暂列金额): the rows
// of zlje under the line's key, per unit.
#include <QString>

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

// loadzlje: the details of `key` in the current unit into `grid`: row 1
// holds the field names (hidden), record i row i + 1 with its fields
// bl, mc, gs1, dw, gcl, dj, je, note, id in columns 1 to 9. Without records
// the grid keeps its rows. Returns the number of records shown.
int loadzlje(project::ProjectSession& session, grid::GridData& grid, const QString& key);

}  // namespace gj::conversions
