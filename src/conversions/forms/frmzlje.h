#pragma once
// Frmzlje, 暂列金额: the details of a fee line (loadzlje), shown modally
// with the line's name as caption. The details are listed; editing them,
// inserting, deleting and the detail files come with the window's own
// issue.
#include <QString>

class QWidget;

namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

void showfrmzlje(project::ProjectSession& session, const QString& caption, const QString& key, QWidget* parent);

}  // namespace gj::conversions
