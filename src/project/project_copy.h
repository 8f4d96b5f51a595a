#pragma once
// The one way a project file is copied between the user's file and the
// working copy: a consistent copy written to a temporary file beside the
// target, checked, then renamed over the target. The target is never
// deleted first, so a failure leaves it exactly as it was.
#include <QString>

#include "platform/db/database.h"

namespace gj::project {

// Copies the project database `from` (which may be open elsewhere) to `to`.
// The copy is checked (integrity, tables tjb and zjb) before it replaces
// the target. Throws ProjectError naming the file on any failure; the
// target is then untouched and no temporary file is left behind.
void copyprojectfile(const QString& from, const QString& to);
// The same from a database this program already holds open (the working
// copy of a window): what has been committed is copied.
void copyprojectfile(db::Database& from, const QString& to);

}  // namespace gj::project
