/*
 * Reads and edits a library of materials kept in chapters, and carries materials between it and
 * the current project. The library is passed in as a pointer, and a null or closed one is never
 * queried. Errors from the queries made here are caught and not told to the user, so callers have
 * only the returned value to go by. Grid edits and deletions address a material by id; where data
 * comes from the project or a dialog it is looked up by code, and a material already there is
 * updated instead of added again.
 */
#include "prices/user_materials.h"

#include <QRegularExpression>
#include <algorithm>

#include "platform/common/program_state.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "prices/item_resources.h"
#include "prices/price_list.h"
#include "project/project_session.h"

namespace gj::prices {

namespace {

bool usable(db::Database* lib) { return lib && lib->isOpen(); }

// The position in this list is the grid's column number, and setusermaterialfield writes by it, so
// reordering the names would send edits to other fields.
const QStringList& fields() {
    static const QStringList f = {QStringLiteral("id"),   QStringLiteral("cjid"), QStringLiteral("mc"),
                                  QStringLiteral("xhgg"), QStringLiteral("dw"),   QStringLiteral("dedj"),
                                  QStringLiteral("scdj"), QStringLiteral("cj"),   QStringLiteral("cjlb"),
                                  QStringLiteral("sybh")};
    return f;
}

UserMaterial readmaterial(const db::Recordset& r) {
    UserMaterial m;
    m.id = static_cast<qint64>(r.number(QStringLiteral("id")));
    m.code = r.text(QStringLiteral("cjid"));
    m.name = r.text(QStringLiteral("mc"));
    m.size = r.text(QStringLiteral("xhgg"));
    m.unit = r.text(QStringLiteral("dw"));
    m.quotaprice = r.number(QStringLiteral("dedj"));
    m.marketprice = r.number(QStringLiteral("scdj"));
    m.maker = r.text(QStringLiteral("cj"));
    m.cls = static_cast<int>(r.number(QStringLiteral("cjlb")));
    m.chapter = r.text(QStringLiteral("sybh"));
    return m;
}

QString selectmaterials() { return QStringLiteral("SELECT ") + fields().join(QLatin1Char(',')) + QStringLiteral(" FROM cjb"); }

}  // namespace

// A closed database is turned into a null pointer, so one test is enough for the caller.
db::Database* usermaterials() {
    db::Database* d = common::programstate().supplementdb.get();
    return usable(d) ? d : nullptr;
}

// One pass in table order, remembering the last node of levels 1 and 2. Levels 1, 2, 3, 1, 3 give
// four nodes with parents -1, 0, 1, -1; the last row is dropped because the second level-1 row has
// no level-2 row yet.
std::vector<UserChapter> userchapters(db::Database* lib) {
    std::vector<UserChapter> nodes;
    if (!usable(lib)) return nodes;
    try {
        db::Recordset r = lib->query(QStringLiteral("SELECT sybid, NodeId, btm, lb FROM cjsyb ORDER BY rowid"));
        int lastroot = -1, lastsecond = -1, position = 0;
        for (; !r.eof(); r.moveNext()) {
            // Rows that get no node are counted too, so position can run further ahead of the
            // index in the list.
            ++position;
            UserChapter c;
            c.position = position;
            c.sybid = r.text(QStringLiteral("sybid"));
            c.level = static_cast<int>(r.number(QStringLiteral("NodeId")));
            c.title = r.text(QStringLiteral("btm"));
            c.cls = static_cast<int>(r.number(QStringLiteral("lb")));
            if (c.level == 1) {
                // The size before push_back is the index this node will have. Forgetting the
                // level-2 node keeps a later level-3 row from hanging under the previous root.
                lastroot = static_cast<int>(nodes.size());
                lastsecond = -1;
            } else if (c.level == 2 && lastroot >= 0) {
                c.parent = lastroot;
                lastsecond = static_cast<int>(nodes.size());
            } else if (c.level == 3 && lastsecond >= 0) {
                c.parent = lastsecond;
            } else {
                continue;
            }
            nodes.push_back(c);
        }
    } catch (const db::DbError&) {
        // A library without its chapter table shows no tree.
    }
    return nodes;
}

QString usermaterialfield(int column) { return column >= 0 && column < fields().size() ? fields().at(column) : QString(); }

// If reading fails midway, the materials read so far are returned.
std::vector<UserMaterial> usermaterialsof(db::Database* lib, const QString& chapter) {
    std::vector<UserMaterial> list;
    if (!usable(lib)) return list;
    try {
        db::Recordset r = chapter.isEmpty()
                              ? lib->query(selectmaterials() + QStringLiteral(" ORDER BY id"))
                              : lib->query(selectmaterials() + QStringLiteral(" WHERE sybh = ? ORDER BY id"), {chapter});
        for (; !r.eof(); r.moveNext()) list.push_back(readmaterial(r));
    } catch (const db::DbError&) {
    }
    return list;
}

std::optional<UserMaterial> findusermaterial(db::Database* lib, const QString& code) {
    if (!usable(lib) || code.trimmed().isEmpty()) return std::nullopt;
    try {
        // All hits share the code, so the lowest id decides among duplicates.
        db::Recordset r =
            lib->query(selectmaterials() + QStringLiteral(" WHERE cjid = ? ORDER BY cjid, id LIMIT 1"), {code.trimmed()});
        if (!r.eof()) return readmaterial(r);
    } catch (const db::DbError&) {
    }
    return std::nullopt;
}

// Only codes that begin with the prefix and go on as a whole number count: in chapter 02, B0204
// and B0209 give 9 and so B0210, while B02X7 is passed over. Two digits are the least, not the
// limit: after B0299 comes B02100. With no code to go by, or no library, the number is 01.
QString newusermaterialcode(db::Database* lib, const QString& chapter) {
    const QString prefix = QStringLiteral("B") + chapter;
    int largest = 0;
    if (usable(lib)) {
        try {
            db::Recordset r = lib->query(QStringLiteral("SELECT cjid FROM cjb WHERE sybh = ?"), {chapter});
            for (; !r.eof(); r.moveNext()) {
                const QString code = r.text(QStringLiteral("cjid"));
                if (!code.startsWith(prefix, Qt::CaseInsensitive)) continue;
                bool ok = false;
                const int n = code.mid(prefix.size()).toInt(&ok);
                if (ok) largest = std::max(largest, n);
            }
        } catch (const db::DbError&) {
        }
    }
    return prefix + QStringLiteral("%1").arg(largest + 1, 2, 10, QLatin1Char('0'));
}

qint64 addusermaterial(db::Database* lib, const UserChapter& chapter) {
    if (!usable(lib) || chapter.sybid.isEmpty()) return 0;
    try {
        // Both prices start at 0 rather than NULL. The code is worked out just before the insert,
        // from what the chapter holds then.
        lib->execute(QStringLiteral("INSERT INTO cjb (cjid, sybh, cjlb, dedj, scdj) VALUES (?, ?, ?, 0, 0)"),
                     {newusermaterialcode(lib, chapter.sybid), chapter.sybid, chapter.cls});
        return lib->lastInsertId();
    } catch (const db::DbError&) {
        return 0;
    }
}

bool deleteusermaterial(db::Database* lib, qint64 id) {
    if (!usable(lib) || id <= 0) return false;
    try {
        // The count of affected rows decides, so an id the table does not have gives false.
        return lib->execute(QStringLiteral("DELETE FROM cjb WHERE id = ?"), {id}) > 0;
    } catch (const db::DbError&) {
        return false;
    }
}

// The material's own row is left out, so entering its present code again is no clash. A failed
// query counts as not taken.
bool usermaterialcodetaken(db::Database* lib, qint64 id, const QString& code) {
    if (!usable(lib)) return false;
    try {
        return lib->scalar(QStringLiteral("SELECT 1 FROM cjb WHERE cjid = ? AND id <> ? LIMIT 1"), {code.trimmed(), id})
            .isValid();
    } catch (const db::DbError&) {
        return false;
    }
}

QString usermaterialcodetakenmessage(const QString& code) {
    return QStringLiteral("材料编码[%1]已经存在，请重新录入！").arg(code.trimmed());
}

// Columns 0 and 9, the id and the chapter, cannot be changed here. The tests come before the
// UPDATE, so a refused text leaves the row as it was.
bool setusermaterialfield(db::Database* lib, qint64 id, int column, const QString& text) {
    if (!usable(lib) || id <= 0 || column < 1 || column > 8) return false;
    QVariant value = text.trimmed();
    if (column == 1 && (text.trimmed().isEmpty() || usermaterialcodetaken(lib, id, text))) return false;
    if (column == 5 || column == 6 || column == 8) {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok) return false;
        value = column == 8 ? QVariant(static_cast<int>(v)) : QVariant(v);
    }
    try {
        // A field name cannot be bound as a parameter, so it is put into the statement from the
        // fixed list, while the typed value and the id are bound.
        return lib->execute(QStringLiteral("UPDATE cjb SET %1 = ? WHERE id = ?").arg(usermaterialfield(column)),
                            {value, id}) > 0;
    } catch (const db::DbError&) {
        return false;
    }
}

// putresource changes the item and decides the result; the entry in cjb comes second, and neither
// its failure nor a closed project database turns true into false.
bool putusermaterial(project::ProjectSession& s, const UserMaterial& m, int mode) {
    if (m.code.trimmed().isEmpty()) return false;
    double market = m.marketprice;
    if (!putresource(s, mode, m.code, m.name, m.size, m.unit, m.quotaprice, market, m.cls)) return false;
    if (!s.projectdb || !s.projectdb->isOpen()) return true;
    db::Database& d = *s.projectdb;
    try {
        // putresource lists a code the quota library knows; a material of the
        // user's own is listed here with the library's fields.
        if (!d.scalar(QStringLiteral("SELECT 1 FROM cjb WHERE cjid = ?"), {m.code}).isValid())
            d.execute(QStringLiteral("INSERT INTO cjb (cjid, mc, xhgg, dw, dedj, scdj, cj, cjlb) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {m.code, m.name, m.size, m.unit, m.quotaprice, m.marketprice, m.maker, m.cls});
    } catch (const db::DbError&) {
        // The resource is in the item; the summary lists it from there.
    }
    return true;
}

// Takes the values from the grid's cells, not from the project's tables, except for the class,
// which is looked up in hlb.
qint64 extractusermaterial(project::ProjectSession& s, db::Database* lib, const QString& chapter) {
    if (!usable(lib)) return 0;
    const grid::GridData* g = s.window.mstj(4);
    if (!g) return 0;
    const int r = g->currentRow();
    if (r < g->fixedRows() || r >= g->rowCount()) return 0;
    const QString code = g->text(r, 0).trimmed();
    if (code.isEmpty()) return 0;
    // Stays 2 also when the class found is NULL or the query fails.
    int cls = 2;
    if (s.projectdb && s.projectdb->isOpen()) {
        try {
            const QVariant v = s.projectdb->scalar(QStringLiteral("SELECT cjlb FROM hlb WHERE cjid = ? LIMIT 1"), {code});
            if (v.isValid() && !v.isNull()) cls = v.toInt();
        } catch (const db::DbError&) {
        }
    }
    // In the order of the SET list and of the first six INSERT fields below; the id, or the code
    // and chapter, are appended for the placeholders that remain.
    const QVariantList values = {g->text(r, 1), g->text(r, 2), g->text(r, 3), num::val(g->text(r, 4)),
                                 num::val(g->text(r, 5)), cls};
    try {
        // The UPDATE names neither cj nor sybh, so the maker and chapter of a known material
        // survive.
        if (std::optional<UserMaterial> old = findusermaterial(lib, code)) {
            lib->execute(QStringLiteral("UPDATE cjb SET mc = ?, xhgg = ?, dw = ?, dedj = ?, scdj = ?, cjlb = ? WHERE id = ?"),
                         values + QVariantList{old->id});
            return old->id;
        }
        lib->execute(QStringLiteral("INSERT INTO cjb (mc, xhgg, dw, dedj, scdj, cjlb, cjid, sybh) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     values + QVariantList{code, chapter});
        return lib->lastInsertId();
    } catch (const db::DbError&) {
        return 0;
    }
}

// Works like extractusermaterial, but from arguments. It writes no size or maker, so a known
// material keeps both, and its chapter too.
bool saveusermaterial(db::Database* lib, const QString& code, const QString& name, const QString& unit,
                      double quotaprice, double marketprice, int cls) {
    if (!usable(lib) || code.trimmed().isEmpty()) return false;
    const QVariantList values = {name, unit, quotaprice, marketprice, cls};
    try {
        if (std::optional<UserMaterial> old = findusermaterial(lib, code)) {
            return lib->execute(QStringLiteral("UPDATE cjb SET mc = ?, dw = ?, dedj = ?, scdj = ?, cjlb = ? WHERE id = ?"),
                                values + QVariantList{old->id}) > 0;
        }
        // The chapter is made from the class alone: class 2 goes into 0002.
        lib->execute(QStringLiteral("INSERT INTO cjb (mc, dw, dedj, scdj, cjlb, cjid, sybh) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     values + QVariantList{code.trimmed(), QStringLiteral("000") + QString::number(cls)});
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

// The list opens with a bar, so a cell's own text can be put straight in front of it as the first
// choice.
const QString& userunitlist() {
    static const QString units = QStringLiteral(
        "|100m3|10m3|m3|100m2|10m2|m2|100m|10m|延长米|樘|吨|千克|项|宗|台|台班|套|组|座|工日|米|元|扇|个|件|只|回路|付|支|片|"
        "mm|m|kg");
    return units;
}

}  // namespace gj::prices
