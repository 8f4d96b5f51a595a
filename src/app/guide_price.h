#pragma once
// The guide-price window's data (Frmzdj): the guide-price databases (.zdj)
// of 价格文件 with their category tree and makers, and the addresses of
// the service's guide-price pages (findjg).
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace gj::db {
class Database;
}
namespace gj::grid {
class GridData;
}

namespace gj::app {

// The .zdj files of 价格文件, by name without ".zdj", in name order.
QStringList zdjtitles(const QString& home);
// The file of 价格文件 for a title, when the title is a plain name and the
// file exists; else empty.
QString zdjfile(const QString& home, const QString& title);

// One node of the category tree, in the order the nodes are added.
struct GuidePriceNode {
    QString key;  // the name, which is also the text
    QString text;
    int level = 1;       // 1 to 5
    int parent = -1;     // index of the parent node; -1 for a top node
    int image = 0;       // 4 for levels 1 and 2, 1 below
    int selectedimage = 0;  // 4 for level 1, 5 for level 2, 2 below
};

struct GuidePriceData {
    QList<GuidePriceNode> nodes;
    QStringList makers;  // Factory.name, for the maker box
};

// Reads the tree from cjsyb (mc, tn) in table order: level 1 is a top node,
// levels 2 to 5 hang under the last node of the level above; other levels,
// a level without a node above it and a name already in the tree are
// skipped. Missing tables give an empty tree or list.
GuidePriceData readguideprices(db::Database& zdj);

// What findjg works with besides lb and text: the 指导价 combo's text, the
// 规格 and 产家 boxes, and the resource summary grid 12 of the current
// project window (null without one).
struct FindjgFields {
    QString combo;
    QString findgg;
    QString findcj;
    const grid::GridData* grid12 = nullptr;
};

// The key and value of a guide-price page for lb 0 to 5 (empty key for any
// other lb): cjid, mc, cid, pid, name, mc, each with combo + ".asp|" and
// the rest of the lookup.
struct FindjgQuery {
    QString key;
    QString value;
};
FindjgQuery findjgquery(int lb, const QString& text, const FindjgFields& fields);

// siteurl + "/gdcl/gdjglist.asp?" + key "=" value, the value
// percent-encoded; invalid without a site address or a query.
QUrl findjgaddress(const QString& siteurl, int lb, const QString& text, const FindjgFields& fields);

}  // namespace gj::app
