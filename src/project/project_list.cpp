/*
 * Reads an outline of levelled rows from a list database and uses it in two ways: as heading rows
 * inserted into the project's tjb table, and as nodes of a library tree. openprojectlists drives
 * both: it imports the lists a setting names, rewrites the setting with the folder prefix, then
 * opens the first list for the tree. The prefix is the state between openings, because a value
 * that has it skips the import. Both uses rebuild the hierarchy from row order alone, remembering
 * the latest id or item per level, so a parent has to come before its children.
 */
#include "project/project_list.h"

#include <QFileInfo>
#include <QList>
#include <QVariant>
#include <array>

#include "libraries/library_tree.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "project/project_open.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "sheet/sheet_services.h"

namespace gj::project {

namespace {

// The backslash belongs to the text of the setting. listname strips it before a file path is
// built, so it does not act as a path separator.
const QString kFolderPrefix = kProjectListFolder + QLatin1Char('\\');

// One row of a list's gcgl.
struct ListRow {
    QString mc;
    // 0 also stands for text that is not a number; the import treats just 1 to 8 as levels.
    int noid = 0;
    QString file;
    QString dek;
    QString dw;
    QString zb;
};

std::unique_ptr<db::Database> openlist(const QString& path) {
    if (!QFileInfo(path).isFile()) return nullptr;
    auto list = std::make_unique<db::Database>();
    try {
        list->open(path, db::OpenMode::ReadOnly);
    } catch (const db::DbError&) {
        return nullptr;
    }
    return list;
}

// The rows of the list in stored order and the sheet they go to; nothing
// when the list cannot be read.
std::optional<std::pair<QList<ListRow>, int>> readlist(const QString& path) {
    const auto list = openlist(path);
    if (!list) return std::nullopt;
    try {
        // gcgl has no explicit parent that is read here, so the stored order carries the hierarchy
        // and must reach the import unchanged.
        db::Recordset rs = list->query(QStringLiteral("SELECT * FROM gcgl ORDER BY rowid"));
        QList<ListRow> rows;
        int sheet = 1;
        // Fields are found without case; a missing one reads as empty.
        const QStringList names = rs.fieldNames();
        auto find = [&](const char* field) {
            for (const QString& n : names)
                if (n.compare(QLatin1String(field), Qt::CaseInsensitive) == 0) return n;
            return QString();
        };
        const bool hasclass = !find("gclb").isEmpty();
        // A list lacking one of these columns still loads, since the lookup gives an empty name
        // and the text is then empty.
        auto text = [&](const char* field) {
            const QString n = find(field);
            return n.isEmpty() ? QString() : rs.text(n).trimmed();
        };
        for (; !rs.eof(); rs.moveNext()) {
            // The first row alone decides the sheet for the whole list; gclb in later rows is not
            // looked at.
            if (rows.isEmpty()) sheet = !hasclass || text("gclb") == QLatin1String("1") ? 10 : 1;
            ListRow r;
            r.mc = text("mc");
            const QString level = text("noid");
            r.noid = num::isNumeric(level) ? int(num::val(level)) : 0;
            r.file = text("file");
            r.dek = text("dek");
            r.dw = text("dw");
            r.zb = text("zb");
            rows.append(r);
        }
        return std::make_pair(rows, sheet);
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

// A value of the setting without its folder prefix.
QString listname(const QString& value) {
    return value.startsWith(kFolderPrefix) ? value.mid(kFolderPrefix.size()) : value;
}

}  // namespace

std::optional<QString> projectlistfile(const QString& programfolder, const QString& name) {
    return settingfile(programfolder, kProjectListFolder, listname(name), QStringLiteral(".dl"));
}

std::optional<int> projectlistsheet(const QString& path) {
    const auto read = readlist(path);
    // Without rows the sheet number would be just the initial 1 of readlist, so no answer is
    // given.
    if (!read || read->first.isEmpty()) return std::nullopt;
    return read->second;
}

ListImport importprojectlist(ProjectSession& s, const QString& path, const QString& regioncode,
                             const common::LevelNames& levelnames) {
    if (!s.projectdb || !s.curunit) return ListImport::Failed;
    const auto read = readlist(path);
    if (!read) return ListImport::Unreadable;
    const auto& [rows, sheet] = *read;
    if (rows.isEmpty()) return ListImport::Empty;
    db::Database& db = *s.projectdb;
    const qint64 unit = *s.curunit;
    const bool origins = regioncode == QLatin1String("D") || regioncode == QLatin1String("6");
    try {
        db::Transaction t(db);
        // The unit's rows of the sheet go, with what hangs on them.
        QList<std::pair<QVariant, QString>> old;
        // The ids are collected before the first deletion, so the query is not being stepped
        // through while its table changes.
        for (db::Recordset rs = db.query(QStringLiteral("SELECT id, lb FROM tjb WHERE glid=? AND bg=?"), {unit, sheet});
             !rs.eof(); rs.moveNext())
            old.append({rs.field(QStringLiteral("id")), rs.text(QStringLiteral("lb"))});
        for (const auto& [id, lb] : old) sheet::deleterow(db, QString(), id, lb);

        // Asked once, after the deletions and inside the transaction; the loop then counts up by
        // itself, one id per row.
        qint64 id = common::nexttjbid(db);
        // Index is the level, value the id of its latest row. The 0 it starts with doubles as "no
        // parent", so a level 3 row with no level 2 before it gets parent 0.
        std::array<qint64, 9> last{};
        // Counts level 3 rows for zj, which is 1 until the second of them. Levels 1, 2, 3, 3 with
        // ids from 100 give zj 1, 1, 1, 2, lbid 0, 1, 2, 2 and dwxs 0, 100, 101, 101.
        int chapters = 0;
        for (int i = 0; i < rows.size(); ++i, ++id) {
            const ListRow& r = rows[i];
            const bool inrange = r.noid >= 1 && r.noid <= 8;
            if (r.noid == 3) ++chapters;
            double fee = 0;
            // The number is parsed just as a test: fy receives the text itself, and null when that
            // is empty, "0" or not numeric.
            const QVariant fy = !r.file.isEmpty() && r.file != QLatin1String("0") && num::isNumeric(r.file, &fee)
                                    ? QVariant(r.file)
                                    : QVariant();
            const QVariant parent = inrange && r.noid >= 2 ? QVariant(last[size_t(r.noid - 1)]) : QVariant(0);
            double origin = 0;
            // The cast drops any fraction, so "3.7" is stored as 3.
            const QVariant yslb =
                origins && num::isNumeric(r.zb, &origin) ? QVariant(qint64(origin)) : QVariant();
            // The values follow the column list with its four constants left out. r.dw is bound
            // twice, for dw and unit, and the parent id goes into dwxs.
            db.execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, delb, gcl, dj, hj, lb, lbid, zj, fy, deh, "
                                      "mc, dw, unit, dwxs, yslb) VALUES (?, ?, ?, ?, 0, 1, 0, 0, ?, ?, ?, ?, ?, ?, ?, "
                                      "?, ?, ?)"),
                       {id, unit, sheet, i + 1, inrange ? QVariant(levelnames[size_t(r.noid - 1)]) : QVariant(),
                        r.noid - 1, QString::number(chapters > 0 ? chapters : 1), fy,
                        r.dek.isEmpty() ? QVariant() : QVariant(r.dek), r.mc, r.dw, r.dw,
                        inrange && r.noid >= 2 ? parent : QVariant(0), yslb});
            // A row outside 1 to 8 is still inserted, but it cannot become a parent, and its noid
            // could not index the array.
            if (inrange) last[size_t(r.noid)] = id;
        }
        t.commit();
    } catch (const db::DbError&) {
        return ListImport::Failed;
    }
    return ListImport::Imported;
}

bool openprojectlist(ProjectSession& s, const QString& path) {
    auto list = openlist(path);
    if (!list) return false;
    struct Node {
        qint64 id;
        QString mc;
        int level;
        bool coded;
    };
    // Everything is read before the session is touched, so a failing query leaves the previous
    // list and tree in place.
    QList<Node> nodes;
    try {
        for (db::Recordset rs = list->query(QStringLiteral("SELECT id, mc, noid, gcbh FROM gcgl ORDER BY id"));
             !rs.eof(); rs.moveNext()) {
            const QString code = rs.text(QStringLiteral("gcbh")).trimmed();
            double level = 0;
            // A level outside the tree's eight (any a damaged list holds) is
            // no level: taken as a whole number only when it is one of them.
            const bool numericlevel = num::isNumeric(rs.text(QStringLiteral("noid")), &level) && level >= 1 && level < 9;
            nodes.append({rs.field(QStringLiteral("id")).toLongLong(), rs.text(QStringLiteral("mc")),
                          numericlevel ? int(level) : 0, !code.isEmpty() && code != QLatin1String("0")});
        }
    } catch (const db::DbError&) {
        return false;
    }
    // The session takes over the open list even when it has no rows; in that case the tree alone
    // keeps its former content.
    s.projectlistdb = std::move(list);
    if (nodes.isEmpty()) return true;
    libraries::LibraryTree& tree = *s.projectlisttree;
    tree.empty();
    std::array<QStandardItem*, 9> last{};
    for (const Node& n : nodes) {
        if (n.mc.isEmpty() || n.level < 1 || n.level > 8) continue;
        QStandardItem* parent = n.level == 1 ? nullptr : last[size_t(n.level - 1)];
        if (n.level > 1 && !parent) continue;  // no node above to hang it on
        const int image = n.level == 1 || !n.coded ? 1 : 7;
        // An item that could not be added is not remembered, so the level's previous item stays
        // the parent for what follows.
        if (QStandardItem* item = tree.addNode(parent, QStringLiteral("i%1").arg(n.id), n.mc, image,
                                               n.level == 1 ? 1 : 2))
            last[size_t(n.level)] = item;
    }
    return true;
}

bool openprojectlists(ProjectSession& s, const QString& value, const QString& programfolder,
                      const QString& regioncode, const common::LevelNames& levelnames, bool* imported) {
    // Reset before the early return, so the caller never reads a stale value.
    if (imported) *imported = false;
    if (!s.projectdb || value.isEmpty()) return false;
    QString setting = value;
    // An unprefixed value has not been imported yet. For "A|B" the lists A and B are imported in
    // that order and the setting becomes the prefix plus "A". If both go to the same sheet, the
    // rows of B replace those of A, as each import clears its sheet first.
    if (!value.contains(kFolderPrefix)) {
        const int bar = value.indexOf(QLatin1Char('|'));
        const QString name1 = bar < 0 ? value : value.left(bar);
        const QString name2 = bar < 0 ? QString() : value.mid(bar + 1);
        for (const QString& name : {name1, name2})
            if (const auto file = projectlistfile(programfolder, name); file && QFileInfo(*file).isFile())
                if (importprojectlist(s, *file, regioncode, levelnames) == ListImport::Imported && imported)
                    *imported = true;
        setting = kFolderPrefix + name1;
        // Written whether or not an import succeeded. A failed write does not stop the opening,
        // which goes on with the local value.
        try {
            writextxx(*s.projectdb, kProjectListSetting, setting);
        } catch (const db::DbError&) {
        }
    }
    const auto file = projectlistfile(programfolder, setting);
    return file && QFileInfo(*file).isFile() && openprojectlist(s, *file);
}

}  // namespace gj::project
