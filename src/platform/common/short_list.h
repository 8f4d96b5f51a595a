#pragma once
// The lines of a message about many things (the rows an import left out):
// the first `most` lines, then how many more there are, so that a file of
// thousands of bad rows is told in one box a user can read.
#include <QString>
#include <QStringList>

namespace gj::common {

inline QString shortlist(const QStringList& lines, int most = 20) {
    if (lines.size() <= most) return lines.join(QLatin1Char('\n'));
    return lines.mid(0, most).join(QLatin1Char('\n')) + QStringLiteral("\n……另有%1条未列出").arg(lines.size() - most);
}

}  // namespace gj::common
