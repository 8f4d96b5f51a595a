#pragma once
// What the price library window and the material picker share: a quota
// library's material chapters (cjsyb) as a tree, the listings of its
// materials (cjb) by chapter, code, name, code prefix or class, the column
// widths kept across refills, and the search of the boxes 记录 and 字符.
//
// Chapters are keyed by cjsyb.sybid (what cjb.sybh names), so a chapter whose
// heading repeats an earlier one is still a node and lists its own materials.
// Every text that comes from the user or the data is bound, never spliced
// into the SQL; LIKE patterns are escaped.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace gj::db {
class Database;
}
namespace gj::grid {
class GridData;
}

namespace gj::prices {

struct MaterialChapter {
    QString sybid;    // cjsyb.sybid: the node's key
    QString text;     // cjsyb.btm
    int parent = -1;  // index of the parent node in the list; -1 top level
};

// The tree from "select sybid,NodeId,btm from cjsyb" in table order: a
// NodeId of at most four characters is a top-level node, eight, twelve and
// sixteen characters a child of the last node one level up (a row with no
// such node, and every other length, gets no node). With leaveoutcontents
// the chapters headed "目录" are left out, and the chapters below them too.
// A library without cjsyb has no chapters.
QList<MaterialChapter> materialchapters(db::Database& db, bool leaveoutcontents = false);

// The sybid of the first chapter headed heading (null when there is none).
QVariant chapterofheading(db::Database& db, const QString& heading);
// The heading of a material's chapter (cjb.sybh → cjsyb.btm); "" none.
QString chapterofmaterial(db::Database& db, const QString& cjid);

// Which materials a listing shows.
struct MaterialQuery {
    enum Kind {
        None,        // nothing
        Chapter,     // sybh = value
        CodeLike,    // the code contains value
        NameLike,    // the name contains value
        CodePrefix,  // the code begins with value
        Class,       // cjlb = value
    } kind = None;
    QVariant value;

    // The condition after WHERE, with one bound parameter ("" for None).
    QString where() const;
    QVariant parameter() const;
};

// The first data row (from 1) whose cell in col contains text, compared
// without regard to case; -1 when none.
int findcontaining(const grid::GridData& g, const QString& text, int col);

// The lists of the two search boxes.
struct SearchLists {
    QStringList records;     // 记录
    QStringList characters;  // 字符
};

// 查找: a text in 记录 lists the whole library by code (else, when nothing
// matches, by name) and makes the first row that contains the text current;
// a text in 字符 looks within the listing shown, code first, then name.
// Each text joins its box's list once. Codes are in column 1, names in 2.
// Returns whether a row was made current.
bool findmaterial(const QString& record, const QString& characters, SearchLists& lists, grid::GridData& g,
                  const std::function<void(const MaterialQuery&)>& list);

}  // namespace gj::prices
