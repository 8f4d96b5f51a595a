/*
 * Opens main-material and equipment libraries and turns their chapter tables into trees; the price
 * chapters come from the quota library that is already open. openzck chooses the reader by file
 * name, then adds the price workbooks. Except for the recursive fillZzk, the readers make one pass
 * and remember the last node of each level, so a parent's row has to come before its children's.
 * Database errors are caught here, so a failure shows only as a missing library or a shorter tree.
 */
#include "libraries/material_libraries.h"

#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"

#include <QDir>
#include <QFileInfo>

namespace gj::libraries {

// The letters are looked for anywhere in the file name, in this order and whatever their case. A
// name with none of them, such as one ending in .BWCLK, gives kind 2.
int mainmatkindforfile(const QString& path) {
    const QString name = QFileInfo(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (name.contains(QStringLiteral("zck"), Qt::CaseInsensitive)) return 0;
    if (name.contains(QStringLiteral("zzk"), Qt::CaseInsensitive)) return 1;
    if (name.contains(QStringLiteral("pwk"), Qt::CaseInsensitive)) return 3;
    return 2;
}

namespace {

// Returns null for a path that is no file and for any DbError on opening or on reading the table
// list, so callers have to test the result.
std::unique_ptr<db::Database> openLibrary(const QString& path) {
    if (!QFileInfo(path).isFile()) return nullptr;
    try {
        auto db = std::make_unique<db::Database>();
        db->openWritableOrReadOnly(path);  // a read-only library is read
        db->tables();  // a file that is no database fails here
        return db;
    } catch (const db::DbError&) {
        return nullptr;
    }
}

// .zck: the level of a zcsyb row is read from its level columns by name.
void fillZck(LibraryState& st) {
    db::Recordset rs = st.mainmatlibdb->query(QStringLiteral("select * from zcsyb order by ch,zh,jh,xh"));
    std::array<QStandardItem*, 5> last{};
    for (; !rs.eof(); rs.moveNext()) {
        // The first zero among zh, jh and xh sets the level: zh 2 with jh 0 is level 2, and a row
        // with none of them zero is level 4.
        int level = 4;
        if (rs.number(QStringLiteral("zh")) == 0) level = 1;
        else if (rs.number(QStringLiteral("jh")) == 0) level = 2;
        else if (rs.number(QStringLiteral("xh")) == 0) level = 3;
        QStandardItem* parent = nullptr;
        if (level > 1) {
            parent = last[std::size_t(level - 1)];
            // A row is dropped when no node of the level above has been added yet.
            if (!parent) continue;
        }
        // btm serves as key and as text, so a text already in the tree adds no second node.
        const QString btm = rs.text(QStringLiteral("btm"));
        if (QStandardItem* node = st.mainmatchapters->addNode(parent, btm, btm, 1, 2))
            last[std::size_t(level)] = node;
    }
}

// .zzk: ZCLB by parent, three levels.
void fillZzk(LibraryState& st, QStandardItem* parent, const QVariant& pid, int level) {
    // A null pid asks for the top rows, which carry PID -1 or none; SQL equality would not find
    // the null ones.
    db::Recordset rs = pid.isNull()
        ? st.mainmatlibdb->query(QStringLiteral("select * from ZCLB where PID=-1 or PID is null order by ID,ORD"))
        : st.mainmatlibdb->query(QStringLiteral("select * from ZCLB where PID=? order by ID,ORD"), {pid});
    for (; !rs.eof(); rs.moveNext()) {
        const QVariant id = rs.field(QStringLiteral("ID"));
        QStandardItem* node =
            st.mainmatchapters->addNode(parent, QStringLiteral("i") + id.toString(), rs.text(QStringLiteral("MC")), 1, 2);
        // The limit of three levels also ends the recursion when PIDs form a circle. A row whose
        // ID is already in the tree gets no node and is not descended into.
        if (node && level < 3) fillZzk(st, node, id, level + 1);
    }
}

// Catalogue trees: the length of Layer (3 characters a level) gives the level.
void fillCatalogue(db::Database& db, const QString& table, LibraryTree& tree, bool trim) {
    // Sorting by Layer puts a parent before its children, since 001 sorts before 001002. A table
    // name cannot be bound as a parameter, hence quotedTable.
    db::Recordset rs = db.query(QStringLiteral("select * from ") + db.quotedTable(table) +
                                QStringLiteral(" order by Layer"));
    if (rs.eof()) return;  // the tree keeps what it has
    tree.empty();
    std::array<QStandardItem*, 6> last{};
    for (; !rs.eof(); rs.moveNext()) {
        QString layer = rs.text(QStringLiteral("Layer"));
        QString name = rs.text(QStringLiteral("Name"));
        // The level comes from the length of Layer, so padding blanks would give a wrong level or
        // have the row skipped.
        if (trim) {
            layer = layer.trimmed();
            name = name.trimmed();
        }
        const int len = int(layer.size());
        // Lengths 3, 6, 9, 12 and 15 pass, so the level runs from 1 to 5 and stays inside the six
        // slots of last. Layer 001002 has length 6 and is level 2.
        if (len == 0 || len % 3 != 0 || len > 15) continue;
        const int level = len / 3;
        QStandardItem* parent = nullptr;
        if (level > 1) {
            parent = last[std::size_t(level - 1)];
            if (!parent) continue;
        }
        if (QStandardItem* node = tree.addNode(parent, name, name, 1, 2)) last[std::size_t(level)] = node;
    }
}

// The kind selects the catalogue table's name and whether its texts are trimmed, which is done for
// kind 3 only.
void openCatalogue(LibraryState& st, const QString& path, int kind) {
    st.mainmatlibkind = kind;
    st.mainmatcatalog.reset();  // the previous catalogue is closed before reopening
    st.mainmatcatalog = openLibrary(path);
    if (!st.mainmatcatalog) return;
    try {
        fillCatalogue(*st.mainmatcatalog,
                      kind == 2 ? QStringLiteral("tblMaterialCatalog") : QStringLiteral("TBLMATERIALCATALOG"),
                      *st.mainmatchapters, kind == 3);
    } catch (const db::DbError&) {
    }
}

}  // namespace

void openbwzck(LibraryState& st, const QString& path) { openCatalogue(st, path, 2); }
void openpwzck(LibraryState& st, const QString& path) { openCatalogue(st, path, 3); }

void openzck(LibraryState& st, const QString& path) {
    st.mainmatchapters->empty();
    st.workbookselected = false;
    const int kind = mainmatkindforfile(path);
    if (kind == 0 || kind == 1) {
        // For these two kinds the previous library is replaced only after the new one has opened;
        // otherwise mainmatlibdb and mainmatlibkind stay as they were.
        if (auto db = openLibrary(path)) {
            st.mainmatlibdb = std::move(db);
            st.mainmatlibkind = kind;
            try {
                if (kind == 0)
                    fillZck(st);
                else
                    fillZzk(st, nullptr, QVariant(), 1);
            } catch (const db::DbError&) {
            }
        }
    } else if (kind == 3) {
        openpwzck(st, path);
    } else {
        openbwzck(st, path);
    }

    // The workbooks of 主材文件, whatever the kind and even when no library
    // could be opened.
    if (const auto dir = files::ProgramFolder::inside(kMainMatFolder); dir && QFileInfo(*dir).isDir()) {
        // This has to follow the chapters: fillCatalogue empties the tree and would remove
        // workbook nodes added earlier.
        const QFileInfoList entries = QDir(*dir).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
        // Workbook nodes have no key, so addNode never refuses them, even when a title equals a
        // chapter's text. chopped(4) takes off the .xls; names ending in .xlsx do not pass the
        // test.
        for (const QFileInfo& fi : entries)
            if (fi.fileName().endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
                st.mainmatchapters->addNode(nullptr, QString(), fi.fileName().chopped(4), 6, 6);
    }
}

void openpwsbk(LibraryState& st, const QString& path) {
    // The old connection is closed before the new one is opened, so the two never hold the same
    // file together.
    st.equipmentlib.reset();
    st.equipmentlib = openLibrary(path);
    if (!st.equipmentlib) return;
    try {
        fillCatalogue(*st.equipmentlib, QStringLiteral("TBLEQUIPMENTCATALOG"), *st.equipmentchapters, true);
    } catch (const db::DbError&) {
    }
}

// Needs the quota library opened first; without it the price tree is left empty.
void openjgk(LibraryState& st) {
    st.pricechapters->empty();
    if (!st.quotalibdb) return;
    try {
        db::Recordset rs = st.quotalibdb->query(QStringLiteral("select sybid,NodeId,btm from cjsyb"));
        std::array<QStandardItem*, 5> last{};
        for (; !rs.eof(); rs.moveNext()) {
            // NodeId takes 4 characters a level: length 12 is level 3. Up to 4 characters count as
            // level 1, and other lengths than 8, 12 and 16 are skipped.
            const int len = int(rs.text(QStringLiteral("NodeId")).size());
            int level = 0;
            if (len <= 4) level = 1;
            else if (len == 8 || len == 12 || len == 16) level = len / 4;
            if (level == 0) continue;
            QStandardItem* parent = nullptr;
            if (level > 1) {
                parent = last[std::size_t(level - 1)];
                if (!parent) continue;
            }
            const QString btm = rs.text(QStringLiteral("btm"));
            if (QStandardItem* node = st.pricechapters->addNode(parent, btm, btm, 1, 2))
                last[std::size_t(level)] = node;
        }
    } catch (const db::DbError&) {
    }
}

// The loop does not stop at the first file found. Each one is opened in turn and openzck empties
// the tree every time, so with both a .zck and a .pwk of that name the tree ends up with what the
// .pwk gives.
void openmainmatbyname(LibraryState& st, const QString& name) {
    for (const char* ext : {".zck", ".zzk", ".BWCLK", ".pwk"}) {
        const auto path = libraryfile(kMainMatFolder, name, QString::fromLatin1(ext));
        if (path && QFileInfo(*path).isFile()) openzck(st, *path);
    }
}

// When the name gives no existing file, the equipment library already open and its tree are left
// alone.
void openequipmentbyname(LibraryState& st, const QString& name) {
    const auto path = libraryfile(kEquipmentFolder, name, QStringLiteral(".bwsbk"));
    if (path && QFileInfo(*path).isFile()) openpwsbk(st, *path);
}

}  // namespace gj::libraries
