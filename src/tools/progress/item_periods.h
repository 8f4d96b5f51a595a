#pragma once
// Construction periods of items (设置子目所属工期): the resource codes of the
// chosen items get the period's code at the end of their base (C0101 in
// period q1 becomes C0101q1, C0101-2 becomes C0101q1-2), so the resource
// summary, which groups by code, lists each period's resources apart.
// Names may carry the period's name as a label "{第一期}". Restoring takes
// tags and labels away again.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace gj::db {
class Database;
}

namespace gj::tools {

// The list of periods, "code:name".
QStringList itemperiodlist();

// A period chosen from the list text: the code before ":" ("q1" for an
// empty text), the name after it (the whole text without ":").
struct ItemPeriod {
    QString code;
    QString name;
};
ItemPeriod itemperiodof(const QString& listtext);

// The code with the tag `periodcode` (its first character is the tag
// letter): a tag already at the end of the base (the letter and its digits)
// is replaced; any suffix from the first "-" is kept.
QString taggedcode(const QString& code, const QString& periodcode);
// The code without a tag of the letter that starts `periodcode`.
QString untaggedcode(const QString& code, const QString& periodcode);
// The name without its label (everything from the first "{").
QString withoutlabel(const QString& name);

struct ItemPeriodRun {
    ItemPeriod period;
    bool restore = false;         // 还原工期设置
    bool labelitems = false;      // 子目名称标注工期名称
    bool labelresources = false;  // 工料机名称标注工期名称
};

// Tags (or restores) the resources of the items `ids` of the project: the
// resources of class 1 … 6, not the adjustment rows rgtz, cltz, jxtz and
// not measured in 元. On tagging a machine or mix whose new code has no
// composition gets a copy of the old code's. Item names change on restore
// and, on tagging, when labelitems is set. Returns the new names by item id
// (only the items whose name was written). One transaction; throws
// db::DbError on a failure, nothing changed then.
QMap<qint64, QString> applyitemperiods(db::Database& project, const QList<qint64>& ids, const ItemPeriodRun& run);

}  // namespace gj::tools
