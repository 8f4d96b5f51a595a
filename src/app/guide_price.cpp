/*
 * Finds the local guide-price databases, reads one into a category tree with its makers, and
 * builds the web addresses for price lookups. The local and the web half share no state, and
 * readguideprices works on a database its caller has opened. For a lookup, findjgaddress takes a
 * key and value from findjgquery, which can draw codes from the selected grid rows, and adds them
 * to the service page's address. Nothing here sends a request; a title or lookup that cannot be
 * used gives an empty result.
 */
#include "app/guide_price.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrlQuery>
#include <array>

#include "app/online_service.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"

namespace gj::app {
namespace {

const QString kZdj = QStringLiteral(".zdj");

// The codes of grid 12 (column 1) that a lookup of the summary sends: the
// current row's, or for a range from the current row to the selection end
// each as cjid='code', joined by " or ".
QString summarycodes(const grid::GridData& g) {
    const int current = g.currentRow();
    const int end = g.selectionEndRow();
    if (current < g.fixedRows() || current >= g.rowCount()) return {};
    if (end == current) return g.text(current, 1);
    QStringList parts;
    const int step = end > current ? 1 : -1;
    // Tested for the end only after the row is handled, so both ends are included in either
    // direction: current 5 and end 3 give rows 5, 4, 3. Rows outside the data are passed over
    // without ending the walk.
    for (int r = current;; r += step) {
        if (r >= g.fixedRows() && r < g.rowCount()) parts << QStringLiteral("cjid='") + g.text(r, 1) + QLatin1Char('\'');
        if (r == end) break;
    }
    return parts.join(QStringLiteral(" or "));
}

// The name of a name search: 水泥 for any cement, else at most three
// characters.
QString searchname(const QString& text) {
    if (text.contains(QStringLiteral("水泥"))) return QStringLiteral("水泥");
    return text.size() > 3 ? text.left(3) : text;
}

}  // namespace

QStringList zdjtitles(const QString& home) {
    const QDir dir(QDir(home).filePath(kPriceFileFolder));
    QStringList titles;
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (fi.fileName().endsWith(kZdj, Qt::CaseInsensitive)) titles << fi.fileName().chopped(kZdj.size());
    return titles;
}

QString zdjfile(const QString& home, const QString& title) {
    const QString name = title + kZdj;
    // The plain-name test refuses separators and "..", which keeps the path inside the price
    // folder.
    if (title.isEmpty() || !plainfilename(name)) return {};
    const QString path = QDir(QDir(home).filePath(kPriceFileFolder)).filePath(name);
    return common::fileexists(path) ? path : QString();
}

GuidePriceData readguideprices(db::Database& zdj) {
    GuidePriceData data;
    if (zdj.hasTable(QStringLiteral("cjsyb"))) {
        // The last node added at each level, 1 to 5.
        std::array<int, 6> last;
        last.fill(-1);
        QSet<QString> keys;
        // The row order carries the tree's structure, since a row names only its level and not its
        // parent.
        db::Recordset rs = zdj.query(QStringLiteral("select mc, tn from cjsyb order by rowid"));
        for (; !rs.eof(); rs.moveNext()) {
            const QString name = rs.text(QStringLiteral("mc"));
            const int level = int(rs.number(QStringLiteral("tn")));
            if (level < 1 || level > 5 || name.isEmpty() || keys.contains(name)) continue;
            // Levels 1, 2, 3, 2, 3 become nodes 0 to 4, and the last one gets parent 3, the newer
            // level 2 node. A parent's index is therefore always lower than its child's.
            const int parent = level == 1 ? -1 : last[size_t(level - 1)];
            if (level > 1 && parent < 0) continue;
            GuidePriceNode node;
            node.key = node.text = name;
            node.level = level;
            node.parent = parent;
            node.image = level <= 2 ? 4 : 1;
            node.selectedimage = level == 1 ? 4 : level == 2 ? 5 : 2;
            // Taken before the append, when the size is still the index the new node will get.
            last[size_t(level)] = int(data.nodes.size());
            keys.insert(name);
            data.nodes << node;
        }
    }
    if (zdj.hasTable(QStringLiteral("Factory"))) {
        db::Recordset rs = zdj.query(QStringLiteral("select name from Factory order by rowid"));
        for (; !rs.eof(); rs.moveNext()) data.makers << rs.text(QStringLiteral("name"));
    }
    return data;
}

FindjgQuery findjgquery(int lb, const QString& text, const FindjgFields& fields) {
    const QString head = fields.combo + QStringLiteral(".asp|");
    switch (lb) {
    case 0: {
        // A given text wins; the grid selection is used only when the text is empty.
        QString list = text;
        if (list.isEmpty() && fields.grid12) list = summarycodes(*fields.grid12);
        return {QStringLiteral("cjid"), head + list};
    }
    case 1:
        // With combo "A", text "abcd" and both boxes empty the value is "A.asp|abc||": empty boxes
        // keep their separators.
        return {QStringLiteral("mc"), head + searchname(text) + QLatin1Char('|') + fields.findgg + QLatin1Char('|') +
                                          fields.findcj};
    case 2:
        return {QStringLiteral("cid"), head + text};
    case 3:
        return {QStringLiteral("pid"), head + text};
    case 4:
        return {QStringLiteral("name"), head + text};
    // Shares the key of case 1 but sends the text uncut and without the two boxes.
    case 5:
        return {QStringLiteral("mc"), head + text};
    default:
        return {};
    }
}

QUrl findjgaddress(const QString& siteurl, int lb, const QString& text, const FindjgFields& fields) {
    const FindjgQuery q = findjgquery(lb, text, fields);
    // An empty key marks an lb outside 0 to 5.
    if (q.key.isEmpty()) return {};
    QUrl url = serviceurl(siteurl, {QStringLiteral("gdcl"), QStringLiteral("gdjglist.asp")});
    if (!url.isValid()) return {};
    // Every character of the value that means something in a query is
    // encoded, so the value stays one value whatever it holds.
    QUrlQuery query;
    query.addQueryItem(q.key, QString::fromLatin1(QUrl::toPercentEncoding(q.value)));
    url.setQuery(query);
    return url;
}

}  // namespace gj::app
