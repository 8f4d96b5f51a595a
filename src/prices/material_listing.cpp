/*
 * Reads a library's material chapters into a flat list with parent indexes, turns a listing
 * request into a condition with its bound value, and searches a filled grid for a text. where()
 * and parameter() belong together: one writes a single placeholder, the other supplies its value.
 * findmaterial runs no query itself; it asks the callback for a listing and then looks through the
 * grid, so the callback must have refilled the grid by the time it returns.
 */
#include "prices/material_listing.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"

namespace gj::prices {

QList<MaterialChapter> materialchapters(db::Database& db, bool leaveoutcontents) {
    QList<MaterialChapter> out;
    if (!db.hasTable(QStringLiteral("cjsyb"))) return out;
    // The last node of each level (1 … 4); -1 none, also below a left-out
    // chapter, so its children are not hung under another one.
    int last[5] = {-1, -1, -1, -1, -1};
    db::Recordset rs = db.query(QStringLiteral("select sybid,NodeId,btm from cjsyb order by rowid"));
    for (; !rs.eof(); rs.moveNext()) {
        const int len = int(rs.text(QStringLiteral("NodeId")).size());
        int level = 0;
        if (len <= 4)
            level = 1;
        else if (len == 8 || len == 12 || len == 16)
            level = len / 4;
        else
            continue;
        const int parent = level == 1 ? -1 : last[level - 1];
        if (level > 1 && parent < 0) continue;
        // A new chapter ends the branches below the one before it. After NodeIds of 4, 8, 12 and
        // again 4 characters, a row of 12 finds no level 2 node and is skipped.
        for (int l = level; l <= 4; ++l) last[l] = -1;
        const QString text = rs.text(QStringLiteral("btm"));
        if (leaveoutcontents && text == QStringLiteral("目录")) continue;
        out.append({rs.text(QStringLiteral("sybid")), text, parent});
        // Parents are appended before their children, so a parent index points to an earlier
        // entry.
        last[level] = int(out.size()) - 1;
    }
    return out;
}

QVariant chapterofheading(db::Database& db, const QString& heading) {
    if (!db.hasTable(QStringLiteral("cjsyb"))) return {};
    return db.scalar(QStringLiteral("select sybid from cjsyb where btm=? order by rowid"), {heading});
}

QString chapterofmaterial(db::Database& db, const QString& cjid) {
    const QVariant sybh = db.scalar(QStringLiteral("select sybh from cjb where cjid=?"), {cjid});
    // An unlisted code and a material without a chapter number both stop here with an empty
    // heading.
    if (sybh.isNull() || !db.hasTable(QStringLiteral("cjsyb"))) return {};
    return db.scalar(QStringLiteral("select btm from cjsyb where sybid=?"), {sybh}).toString();
}

QString MaterialQuery::where() const {
    switch (kind) {
    case Chapter: return QStringLiteral("sybh=?");
    case CodeLike:
    // The escape character must agree with the one the pattern helpers used in parameter() put
    // before wildcards.
    case CodePrefix: return QStringLiteral("cjid like ? escape '\\'");
    case NameLike: return QStringLiteral("mc like ? escape '\\'");
    case Class: return QStringLiteral("cjlb=?");
    case None: break;
    }
    // None has no condition, so a caller must test the kind before placing this text after WHERE,
    // as MaterialPicker::xzjg does.
    return {};
}

QVariant MaterialQuery::parameter() const {
    switch (kind) {
    case CodeLike:
    case NameLike: return db::likeContains(value.toString());
    case CodePrefix: return db::likeStartsWith(value.toString());
    default: return value;
    }
}

int findcontaining(const grid::GridData& g, const QString& text, int col) {
    for (int r = g.fixedRows(); r < g.rowCount(); ++r)
        if (g.text(r, col).contains(text, Qt::CaseInsensitive)) return r;
    return -1;
}

namespace {

bool locate(grid::GridData& g, const QString& text, int col) {
    const int row = findcontaining(g, text, col);
    if (row < 0) return false;
    // Keeps the current column but never goes left of column 1: from column 0 it moves to 1.
    g.setCurrentCell(row, std::max(1, g.currentCol()));
    return true;
}

}  // namespace

bool findmaterial(const QString& record, const QString& characters, SearchLists& lists, grid::GridData& g,
                  const std::function<void(const MaterialQuery&)>& list) {
    bool found = false;
    if (!record.isEmpty()) {
        if (!lists.records.contains(record)) lists.records << record;
        list({MaterialQuery::CodeLike, record});
        // Names are tried only when the code listing came back without data rows.
        if (g.rowCount() > g.fixedRows()) {
            found = locate(g, record, 1);
        } else {
            list({MaterialQuery::NameLike, record});
            found = locate(g, record, 2);
        }
    }
    if (!characters.isEmpty()) {
        if (!lists.characters.contains(characters)) lists.characters << characters;
        // Searches the listing that the record text has just left in the grid. The name column is
        // looked at only when no code contains the text.
        found = locate(g, characters, 1) || locate(g, characters, 2);
    }
    return found;
}

}  // namespace gj::prices
