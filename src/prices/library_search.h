#pragma once
// The keyword search of the library pane (查询(&F) beside the keyword box
// Combo2): the keyword looked for in the library the pane shows
// (browserkind), by code or by name, the hits shown in the pane's item list
// mstj(2) through the library listers.
#include <QString>
#include <QStringList>

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

inline const QString kNeedKeyword = QStringLiteral("请输入要查询的关键字！");

// The keyword box's history: its list and its tag (the keywords run
// together). A keyword joins both only when the tag text does not contain
// it already. True when it joined.
bool addsearchkeyword(QString& tag, QStringList& history, const QString& keyword);

// A code search when the keyword's last character is a digit.
bool iscodesearch(const QString& keyword);

// The search itself on the session's browserkind: 1 bills (the bill guide
// of the first bill whose code, else name, contains the keyword), 2 quotas
// (code first, then name, whatever the last character), 3 the quota
// library's resources, 4 main materials by mainmatlibkind. A search without
// hits, a library not open and any other kind leave the list as it was,
// except the main-material kinds 0 and 1, whose list keeps only its header.
// True when the list was filled.
bool searchlibrary(project::ProjectSession& session, const QString& keyword);

}  // namespace gj::prices
