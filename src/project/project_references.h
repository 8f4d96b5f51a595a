#pragma once
// Taking parts of another project file over into the current one: its
// report list (yybbwj), the current measure or other-item table of a unit
// (yyqtwj) and a unit's sub-item fee programs with their fee-file list
// (yyzjwj). The other file is opened read-only; what is replaced is
// replaced in one transaction, columns matched by name. A file without
// what is asked for changes nothing.
#include <QString>

namespace gj::project {

class ProjectSession;

inline const QString kReferenceNoReports = QStringLiteral("对不起！引用的文件没有相关报表！");
inline const QString kReferenceNoContent = QStringLiteral("对不起！引用的文件没有相关内容！");

enum class ReferenceOutcome { Replaced, Empty, Failed };

// The unit of the other file that yyqtwj and yyzjwj read: its first unit
// on the window's quota library, else unit 3.
qint64 referencesourceunit(const ProjectSession& session, const QString& file);

// Every bb row replaced by the other file's (by syid), report tree rebuilt.
ReferenceOutcome yybbwj(ProjectSession& session, const QString& file);
// The current unit's rows of the table chosen by feetablekind replaced by
// the source unit's (by LayerID), then the table recalculated.
ReferenceOutcome yyqtwj(ProjectSession& session, const QString& file);
// The current unit's zjb rows (by row), then its fylist rows, replaced by
// the source unit's; the current fee file is marked 修改, feetablesdirty
// set and the fee-file lists refilled.
ReferenceOutcome yyzjwj(ProjectSession& session, const QString& file);

}  // namespace gj::project
