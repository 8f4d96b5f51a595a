#include "sheet/sheet_services.h"

#include <QStringList>

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/common/shared_procedures.h"
#include "platform/db/query.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "sheet/refresh_row.h"
#include "sheet/sheet_loader.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "project/unit_tree.h"
#include "project/unit_load.h"

namespace gj::sheet {

namespace {

// The numeric fields emptied when a row is kept but cleared: every Double
// field that follows the first eight fields of the row's documented order
// (id, glid, bg, syid, lbid, dwxs, lb, delb), by name, so that the order of
// the file's own columns does not matter.
QStringList emptiedfields() {
    QStringList names = {QStringLiteral("unitxs"), QStringLiteral("gcl"),   QStringLiteral("xs"),
                         QStringLiteral("jcxs"),   QStringLiteral("sh"),    QStringLiteral("zl"),
                         QStringLiteral("dj"),     QStringLiteral("hj"),    QStringLiteral("dj1"),
                         QStringLiteral("hj1"),    QStringLiteral("rgf"),   QStringLiteral("clf"),
                         QStringLiteral("jxf"),    QStringLiteral("glf"),   QStringLiteral("lr"),
                         QStringLiteral("zcf"),    QStringLiteral("sbf"),   QStringLiteral("scrgf"),
                         QStringLiteral("scclf"),  QStringLiteral("scjxf"), QStringLiteral("dezcf"),
                         QStringLiteral("zc"),     QStringLiteral("zcdj"),  QStringLiteral("zcfhj"),
                         QStringLiteral("sbdj"),   QStringLiteral("sbfl"),  QStringLiteral("sbyf"),
                         QStringLiteral("jgc"),    QStringLiteral("dejgc"), QStringLiteral("zgj"),
                         QStringLiteral("zgjhj"),  QStringLiteral("grs"),   QStringLiteral("zlhj"),
                         QStringLiteral("jctz"),   QStringLiteral("zzjf"),  QStringLiteral("zjgcf"),
                         QStringLiteral("zjf"),    QStringLiteral("csf"),   QStringLiteral("jjf"),
                         QStringLiteral("gf"),     QStringLiteral("sj"),    QStringLiteral("qyglf"),
                         QStringLiteral("lrf")};
    for (int i = 1; i <= 40; ++i) names << QStringLiteral("f%1").arg(i);
    return names;
}

// The statement that empties a row: the listed fields the file's tjb has.
QString emptyingstatementof(db::Database& db) {
    QSet<QString> have;
    for (const db::ColumnInfo& c : db.columns(QStringLiteral("tjb"))) have.insert(c.name.toLower());
    QStringList sets;
    for (const QString& f : emptiedfields())
        if (have.contains(f)) sets << db::quoteIdentifier(f) + QStringLiteral(" = 0");
    if (sets.isEmpty()) return {};
    return QStringLiteral("UPDATE tjb SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = ?");
}

// The same, made once per connection and schema: a deletion empties its
// rows one by one.
QString emptyingstatement(db::Database& db) {
    static std::mutex guard;
    static struct {
        const sqlite3* handle = nullptr;
        QString path;
        qint64 version = -1;
        QString sql;
    } kept;
    const qint64 version = db.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong() * 65536 +
                           db.scalar(QStringLiteral("PRAGMA temp.schema_version")).toLongLong();
    std::lock_guard lock(guard);
    if (kept.handle != db.handle() || kept.version != version || kept.path != db.path()) {
        kept.sql = emptyingstatementof(db);
        kept.handle = db.handle();
        kept.version = version;
        kept.path = db.path();
    }
    return kept.sql;
}

}  // namespace

void deleterow(db::Database& db, const QString& flag, const QVariant& id, const QString& /*lb*/) {
    double value = 0;
    if (id.isNull() || !num::isNumeric(id.toString(), &value)) return;
    const qint64 rowid = qint64(value);
    // Every detail record keyed by the row's id goes, whatever the row's
    // kind: a record left behind would belong to whichever row is given
    // the id next.
    for (const QString& t : kDetailTables) {
        if (!db.hasTable(t)) continue;
        db.execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(db.quotedTable(t)), {rowid});
    }
    if (flag != QLatin1String("-1")) {
        common::keeptjbid(db, rowid);
        db.execute(QStringLiteral("DELETE FROM tjb WHERE id = ?"), {rowid});
        return;
    }
    // The row stays with its amounts cleared.
    const QString sql = emptyingstatement(db);
    if (!sql.isEmpty()) db.execute(sql, {rowid});
}

void setjjlb(project::ProjectSession& session, int /*pricingmode*/, const QString& /*sorttext*/) {
    if (session.projectdb && session.projectdb->hasTable(QStringLiteral("bg"))) {
        db::Database& db = *session.projectdb;
        try {
            if (db.scalar(QStringLiteral("SELECT count(*) FROM bg WHERE bgid = 19")).toInt() == 0) {
                db::Transaction t(db);
                const QString insert =
                    QStringLiteral("INSERT INTO bg (bgid, col, mc, gs, yc, xs, width) VALUES (19, ?, ?, ?, ?, ?, ?)");
                // In column order, so the positions that are hidden or renamed
                // below are the sheet's own columns 7, 11 to 13 and 14.
                db::Recordset rs = db.query(QStringLiteral(
                    "SELECT col, mc, gs, yc, xs, width FROM bg WHERE bgid = 1 AND col <= 14 ORDER BY col, rowid"));
                for (int p = 0; !rs.eof(); rs.moveNext(), ++p) {
                    QVariant mc = rs.field(QStringLiteral("mc"));
                    QVariant yc = rs.field(QStringLiteral("yc"));
                    QVariant width = rs.field(QStringLiteral("width"));
                    if (p == 6 || p == 10 || p == 11 || p == 12) yc = -1;
                    if (p == 13) {
                        yc = 0;
                        mc = QStringLiteral("人工费");
                        width = 1200;
                    }
                    db.execute(insert, {rs.field(QStringLiteral("col")), mc, rs.field(QStringLiteral("gs")), yc,
                                        rs.field(QStringLiteral("xs")), width});
                }
                struct Own {
                    int col;
                    const char* mc;
                    int yc;
                    const char* gs;
                    const char* xs;
                    int width;  // 0: none
                };
                static const Own own[] = {{15, "总工日数", -1, "grs", "0.00", 1200},
                                          {16, "调整系数", 0, "jcxs", "0.00", 1200},
                                          {17, "人工合计", 0, "rgf*gcl*jcxs", "0.00", 1200},
                                          {18, "备注", -1, "note", "", 1000},
                                          {19, "章节编号", -1, "zj", "", 0},
                                          {20, "关联编号", -1, "id1", "", 0},
                                          {21, "流水号", -1, "id", "", 0}};
                for (const Own& o : own)
                    db.execute(insert, {o.col, QString::fromUtf8(o.mc), QString::fromUtf8(o.gs), o.yc,
                                        *o.xs ? QVariant(QString::fromUtf8(o.xs)) : QVariant(),
                                        o.width ? QVariant(o.width) : QVariant()});
                t.commit();
            }
        } catch (const db::DbError&) {
            // The sheet keeps the layout it has; loading the unit still runs.
        }
    }
    project::loadxm(session);
}

namespace {

const QString kResourceKinds = QStringLiteral("主材设备人工材料机械配合比");


// The rows relinkquotas numbers: every row of the unit (its bill number
// id1 reset to 0) and any other row a grid names, read once as stored.
// The numbering is made in memory; write() stores only the fields that
// end up different from what the file holds, in the order the rows are
// stored (each page of the table is then read and written once): a run
// of rows stored one after another that take the same values by one
// statement over their rowids, a row that shares its id with another by
// that id. A unit already numbered is read once and nothing is written.
class LinkedRows {
public:
    struct Row {
        qint64 id = 0, rowid = 0;
        // Another stored row has the same id: what the numbering sets is
        // written to all of them, as their stored fields may differ.
        bool sharedid = false;
        bool placed = false;  // syid set from a grid
        bool bill = false;
        int syid = 0;         // as it is to be, once placed
        qint64 id1 = 0;       // as it is to be
        int xsfrom = -1;      // the bill whose quantity xs takes; -1 keeps xs
        // The stored syid and id1 when they hold integers (a value of any
        // other kind is rewritten); xs as stored; a bill's quantity.
        std::optional<qint64> storedsyid, storedid1;
        QVariant storedxs, gcl;
    };

    // `expected`: about how many rows the unit has (the rows its grids
    // show), room made for them at once.
    LinkedRows(db::Database& db, qint64 unit, qsizetype expected) : m_db(db) {
        m_rows.reserve(size_t(std::max<qsizetype>(expected, 0)));
        m_index.reserve(expected);
        db::Query q(db, QStringLiteral("SELECT id, lb = '清单', gcl, syid, id1, xs, rowid FROM tjb WHERE glid = ?"));
        q.bind({unit});
        while (q.next()) take(q).id1 = 0;
    }

    // The row of that id; nullptr when no such row is stored.
    Row* find(qint64 id) {
        if (auto it = m_index.constFind(id); it != m_index.cend()) return &m_rows[size_t(*it - 1)];
        db::Query q(m_db, QStringLiteral("SELECT id, lb = '清单', gcl, syid, id1, xs, rowid FROM tjb WHERE id = ?"));
        q.bind({id});
        if (!q.next()) return nullptr;
        Row& r = take(q);
        if (q.next()) r.sharedid = true;
        return &r;
    }
    int indexof(const Row& r) const { return int(&r - m_rows.data()); }
    const QVariant& quantityof(int bill) const { return m_rows[size_t(bill)].gcl; }

    void write() {
        std::vector<const Row*> changed;
        for (const Row& r : m_rows)
            if (changes(r) != 0) changed.push_back(&r);
        if (changed.empty()) return;
        std::sort(changed.begin(), changed.end(), [](const Row* a, const Row* b) { return a->rowid < b->rowid; });
        // One prepared statement for each set of fields and key: a row that
        // shares its id by that id, the others by a range of rowids.
        std::optional<db::Query> statements[16];
        QVariantList values;
        for (size_t first = 0; first < changed.size();) {
            const Row* r = changed[first];
            const int sets = changes(*r);
            // Rows stored one after another (consecutive rowids: no other
            // row lies between them) that take the same fields and values
            // are written by one statement; rows under one bill take the
            // same bill number and quantity. syid differs from row to row.
            size_t end = first + 1;
            if (!r->sharedid && !(sets & 1))
                while (end < changed.size() && changed[end]->rowid == changed[end - 1]->rowid + 1 &&
                       sameWrite(*r, *changed[end], sets))
                    ++end;
            std::optional<db::Query>& st = statements[sets | (r->sharedid ? 8 : 0)];
            if (!st) {
                QStringList fields;
                if (sets & 1) fields << QStringLiteral("syid = ?");
                if (sets & 2) fields << QStringLiteral("id1 = ?");
                if (sets & 4) fields << QStringLiteral("xs = ?");
                st.emplace(m_db, QStringLiteral("UPDATE tjb SET ") + fields.join(QStringLiteral(", ")) +
                                     (r->sharedid ? QStringLiteral(" WHERE id = ?")
                                                  : QStringLiteral(" WHERE rowid BETWEEN ? AND ?")));
            }
            values.clear();
            if (sets & 1) values << r->syid;
            if (sets & 2) values << r->id1;
            if (sets & 4) values << quantityof(r->xsfrom);
            if (r->sharedid)
                values << r->id;
            else
                values << r->rowid << changed[end - 1]->rowid;
            st->run(values);
            first = end;
        }
    }

private:
    Row& take(const db::Query& q) {
        const qint64 id = q.value(0).toLongLong();
        const auto integer = [&q](int i) -> std::optional<qint64> {
            const QVariant v = q.value(i);
            if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) return v.toLongLong();
            return std::nullopt;
        };
        // The last row read of an id stands for all of them, as before
        // (a slot of 0 is an id met for the first time).
        int& slot = m_index[id];
        const bool shared = slot != 0;
        if (!shared) {
            m_rows.emplace_back();
            slot = int(m_rows.size());
        }
        Row& r = m_rows[size_t(slot - 1)];
        r = Row{};
        r.id = id;
        r.sharedid = shared;
        r.bill = q.value(1).toLongLong() != 0;
        if (r.bill) r.gcl = q.value(2);
        r.storedsyid = integer(3);
        r.storedid1 = integer(4);
        r.id1 = r.storedid1.value_or(0);
        r.storedxs = q.value(5);
        r.rowid = q.value(6).toLongLong();
        return r;
    }
    // The fields a row's numbering changes: 1 syid, 2 id1, 4 xs. A row
    // that shares its id gets all it was given, as the other rows of that
    // id may hold other values.
    int changes(const Row& r) const {
        int sets = 0;
        if (r.placed && (r.sharedid || r.storedsyid != qint64(r.syid))) sets |= 1;
        if (r.sharedid || r.storedid1 != r.id1) sets |= 2;
        if (r.xsfrom >= 0 && (r.sharedid || !unchanged(r.storedxs, quantityof(r.xsfrom)))) sets |= 4;
        return sets;
    }
    // Whether row b takes from the numbering the fields `sets` (without
    // syid) with the values row a takes.
    bool sameWrite(const Row& a, const Row& b, int sets) const {
        return !b.sharedid && changes(b) == sets && (!(sets & 2) || a.id1 == b.id1) &&
               (!(sets & 4) || a.xsfrom == b.xsfrom);
    }
    // Whether writing `wanted` would store what is stored: the same kind of
    // value (an integer for an integer) and the same value. The columns'
    // affinity keeps integers in syid and id1 and numbers in xs as they are.
    static bool unchanged(const QVariant& stored, const QVariant& wanted) {
        if (stored.isNull() || wanted.isNull()) return stored.isNull() && wanted.isNull();
        const auto integer = [](const QVariant& v) {
            return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
        };
        if (integer(wanted)) return integer(stored) && stored.toLongLong() == wanted.toLongLong();
        return stored.typeId() == wanted.typeId() && stored == wanted;
    }

    db::Database& m_db;
    // Rows are only added while the grids are read, never removed; a row
    // is found by its index in m_rows, which may grow.
    std::vector<Row> m_rows;
    QHash<qint64, int> m_index;  // id -> index in m_rows plus one
};

}  // namespace

void filloutlinegrid(project::ProjectSession& session) {
    grid::GridData* g = session.window.mstj(2);
    if (!g) return;
    g->setColCount(7);
    g->setRowCount(1);
    g->setFixedRows(1);
    g->setFixedCols(0);
    g->applyFormatString(QStringLiteral(
        "<         |<编号               |^类别 |<名称及说明                                                       "
        "|^单位    |>单价        |"));
    g->setColHidden(1, false);
    g->setCheckBoxCol(0, true);
    g->setOutlineBar(true);
    if (!session.projectdb || !session.curunit) return;
    try {
        db::Recordset rs = session.projectdb->query(
            QStringLiteral("SELECT deh, lb, mc, dw, dj, id, lbid FROM tjb WHERE bg = 1 AND delb < 3 AND lbid <> 0 "
                           "AND glid = ? ORDER BY syid"),
            {*session.curunit});
        const int last = g->colCount() - 1;
        for (; !rs.eof(); rs.moveNext()) {
            const int row = g->appendRow();
            for (int k = 0; k < 6; ++k) g->setText(row, k + 1, detail::celltext(rs.field(k)));
            const int lbid = int(rs.number(QStringLiteral("lbid")));
            if (rs.text(QStringLiteral("lb")) != QStringLiteral("清单")) {
                g->setText(row, 5, QString());
                const QColor back = detail::rowcolour(lbid);
                if (back.isValid()) g->setBackColor({row, 1, row, last}, back);
            }
            g->setNode(row, true, std::max(0, lbid - 1));
            g->setCheck(grid::CellRange::cell(row, 0), grid::CheckState::Cleared);
        }
    } catch (const db::DbError&) {
        g->setRowCount(1);  // the header row only
    }
}

void relinkquotas(project::ProjectSession& session) {
    if (!session.projectdb) return;
    db::Database& db = *session.projectdb;
    if (session.curunit) {
        try {
            db::Transaction t(db);
            qsizetype shown = 0;
            for (int sheet : {1, 10, 19})
                if (const grid::GridData* g = session.window.mstj(sheet)) shown += std::max(0, g->rowCount() - 2);
            LinkedRows rows(db, *session.curunit, shown);
            qint64 counter = 0;
            int billqty = -1;  // the bill whose quantity rows take; none until the first bill
            for (int sheet : {1, 10, 19}) {
                // Rows of sheet 10 above its first bill get a number no bill has.
                if (sheet == 10) ++counter;
                const grid::GridData* g = session.window.mstj(sheet);
                if (!g) continue;
                for (int r = 2; r < g->rowCount(); ++r) {
                    const auto id = gridrowid(*g, r);
                    if (!id) continue;
                    LinkedRows::Row* row = rows.find(*id);
                    if (!row) continue;
                    if (row->bill) {
                        ++counter;
                        billqty = row->gcl.isNull() ? -1 : rows.indexof(*row);
                    }
                    row->syid = r;
                    row->placed = true;
                    row->id1 = counter;
                    if (billqty >= 0) row->xsfrom = billqty;
                }
            }
            rows.write();
            t.commit();
        } catch (const db::DbError& e) {
            ui::tellfailure(e);
        }
    }
    try {
        project::rolluptree(db);
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
}

namespace {

// A stored order column as far as writing a whole number is concerned: an
// integer and its value, or something else (NULL, a real, a text).
struct OrderNumber {
    qint64 value = 0;
    bool integer = false;
};

OrderNumber ordernumber(const QVariant& v) {
    const int type = v.typeId();
    if (type == QMetaType::LongLong || type == QMetaType::Int) return {v.toLongLong(), true};
    return {};
}

// Whether writing the whole number n leaves the stored value as it is:
// only an integer already equal to it (the order columns hold integers).
bool holds(const QVariant& stored, qint64 n) {
    const OrderNumber o = ordernumber(stored);
    return o.integer && o.value == n;
}

// What the sheet order sets in a row, as stored. dwxs is kept as it is: a
// resource row takes its parent's stored value, whatever it holds.
struct OrderFields {
    qint64 id = 0;
    QVariant dwxs;
    OrderNumber syid, fbid, lbid, dxid;
};

// The order fields of the rows a sheet order writes, read once: the rows
// of the unit's sheets (kept sorted by id: a project's sheets hold tens of
// thousands of rows, looked up once each), and any other row the grids
// name when first met.
class StoredOrder {
public:
    StoredOrder(db::Database& db, std::optional<qint64> unit, const QList<int>& sheets) : m_db(db) {
        if (!unit) return;
        db::Query q(db, QStringLiteral("SELECT id, dwxs, syid, fbid, lbid, dxid FROM tjb WHERE glid = ? AND bg = ?"));
        for (int sheet : sheets) {
            q.bind({*unit, sheet});
            while (q.next()) m_rows.push_back(read(q));
        }
        // Rows sharing an id keep the order they were read in; the last one
        // read stands for them all (every one gets the same UPDATE).
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [](const OrderFields& a, const OrderFields& b) { return a.id < b.id; });
    }
    // The row's fields; nullptr when no such row is stored.
    OrderFields* find(qint64 id) {
        const auto it = std::upper_bound(m_rows.begin(), m_rows.end(), id,
                                         [](qint64 key, const OrderFields& r) { return key < r.id; });
        if (it != m_rows.begin() && std::prev(it)->id == id) return &*std::prev(it);
        if (auto other = m_others.find(id); other != m_others.end()) return &other->second;
        db::Query q(m_db, QStringLiteral("SELECT id, dwxs, syid, fbid, lbid, dxid FROM tjb WHERE id = ?"));
        q.bind({id});
        if (!q.next()) return nullptr;
        return &m_others.emplace(id, read(q)).first->second;
    }

private:
    static OrderFields read(const db::Query& q) {
        return {q.value(0).toLongLong(), q.value(1), ordernumber(q.value(2)), ordernumber(q.value(3)),
                ordernumber(q.value(4)), ordernumber(q.value(5))};
    }
    db::Database& m_db;
    std::vector<OrderFields> m_rows;
    std::map<qint64, OrderFields> m_others;  // node-based: pointers stay valid
};

}  // namespace

bool savesheetorder(project::ProjectSession& session, int mode) {
    if (!session.projectdb) return false;
    db::Database& db = *session.projectdb;
    QList<int> sheets;
    if (mode == 0)
        sheets = {1, 10, 19};
    else if (mode == 1)
        sheets = {1};
    else
        sheets = {10};
    const bool unitprice = session.unitpricemode != 0;
    try {
        db::Transaction t(db);
        StoredOrder stored(db, session.curunit, sheets);
        QHash<int, qint64> lastatlevel;  // row ids, as wide as tjb.id
        qint64 enclosing = 0;            // the 单项 row around; carries over to the next sheet
        // Only the fields whose stored value differs are written: a row
        // already in its place is left untouched.
        QStringList sets;
        QVariantList values;
        // Writing the whole number n leaves a stored value as it is only
        // when it is an integer already equal to it (the order columns hold
        // integers).
        const auto set = [&](OrderNumber& field, const char* name, qint64 value) {
            if (field.integer && field.value == value) return;
            sets << QLatin1String(name) + QStringLiteral(" = ?");
            values << value;
            field = {value, true};
        };
        for (int sheet : sheets) {
            const grid::GridData* g = session.window.mstj(sheet);
            if (!g) continue;
            int ordinal = 0;
            QVariant remembered;  // the parent the last non-resource row got
            for (int r = 2; r < g->rowCount(); ++r) {
                const auto id = gridrowid(*g, r);
                if (!id) continue;
                const QString kind = g->colCount() > 3 ? g->text(r, 3) : QString();
                if (kind == QStringLiteral("单项")) {
                    enclosing = *id;
                    ++ordinal;
                }
                const int level = g->outlineLevel(r);
                lastatlevel.insert(level, *id);

                OrderFields* row = stored.find(*id);
                if (!row) continue;
                sets.clear();
                values.clear();
                set(row->syid, "syid", r);
                if (enclosing != 0) set(row->fbid, "fbid", enclosing);
                if (level != 0) {
                    const bool resource = !kind.isEmpty() && kResourceKinds.contains(kind);
                    if (!resource) {
                        QVariant parent = row->dwxs;
                        const qint64 above = lastatlevel.value(level - 1, 0);
                        if (above > 0) {
                            parent = above;
                            if (!holds(row->dwxs, above)) {
                                sets << QStringLiteral("dwxs = ?");
                                values << above;
                                row->dwxs = above;
                            }
                        }
                        remembered = parent;
                    } else if (!remembered.isNull() && remembered != row->dwxs) {
                        sets << QStringLiteral("dwxs = ?");
                        values << remembered;
                        row->dwxs = remembered;
                    }
                    set(row->lbid, "lbid", level);
                }
                if (unitprice) set(row->dxid, "dxid", ordinal);
                if (sets.isEmpty()) continue;
                values << *id;
                db.execute(QStringLiteral("UPDATE tjb SET ") + sets.join(QStringLiteral(", ")) +
                               QStringLiteral(" WHERE id = ?"),
                           values);
            }
        }
        t.commit();
        return true;
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("保存表格顺序失败，表格顺序没有改动："));
        return false;
    }
}

}  // namespace gj::sheet
