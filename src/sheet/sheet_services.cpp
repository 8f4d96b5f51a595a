#include "sheet/sheet_services.h"

#include <QStringList>

#include <QHash>
#include <QSet>
#include <sqlite3.h>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <unordered_map>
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
// The rows that hold the resource rows shown below them (a resource row
// shown below an item is stored beside it).
const QString kHolderKinds = QStringLiteral("工程单项分部分项子项清单内容");


// A stored order column as far as writing a whole number is concerned: an
// integer and its value, or something else (NULL, a real, a text). Packed:
// a unit's tens of thousands of rows hold four each.
struct [[gnu::packed]] OrderNumber {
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
    qint64 id = 0, rowid = 0;
    QVariant dwxs;
    OrderNumber syid, fbid, lbid, dxid;
    int sheet = 0;  // the place of its sheet among those read (1, 10, 19)
};

// Rows by id, those of one id in the order of their sheets: the last of
// them stands for them all, as when read sheet by sheet.
bool byidandsheet(const OrderFields& a, const OrderFields& b) {
    return a.id < b.id || (a.id == b.id && a.sheet < b.sheet);
}
// Whether two rows of one sheet share an id: which of them stands for
// the others then depends on the index a read takes.
bool sharedinasheet(const std::vector<OrderFields>& rows) {
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i - 1].id == rows[i].id && rows[i - 1].sheet == rows[i].sheet) return true;
    return false;
}

// The order fields of a unit's rows of sheets 1, 10 and 19, kept from the
// last time they were all read (by a whole sheet order, or by relinkquotas,
// which reads the unit's rows anyway) for the next whole sheet order of
// the same unit, which then reads again only the rows changed since.
// Whether every change since is known comes from the connection's update
// hook, which reports each row inserted, updated or deleted: the rows of
// tjb it names are read again, and the count of rows it reported must
// equal the count of changed rows SQLite keeps itself. A change the hook
// does not report leaves the two apart (a table emptied at once, a table
// without rowid) or is seen otherwise: by another connection (the data
// version), a changed schema or a temporary table in tjb's place (the
// schema versions), another connection or hook (the hook found replaced).
// Kept only when read outside any transaction of the caller, whose
// rollback could take back what was read.
struct ChangeLog {
    qint64 reported = 0;              // row changes reported, every table
    std::vector<qint64> tjbrowids;    // the rows of main.tjb among them
    size_t limit = SIZE_MAX;          // more rows than this: read them all again
    bool overflow = false;
};

void logchange(void* log, int, const char* database, const char* table, sqlite3_int64 rowid) {
    auto* l = static_cast<ChangeLog*>(log);
    ++l->reported;
    if (l->overflow || sqlite3_stricmp(table, "tjb") != 0 || sqlite3_stricmp(database, "main") != 0) return;
    if (l->tjbrowids.size() >= l->limit) {
        l->overflow = true;
        l->tjbrowids = {};
        return;
    }
    l->tjbrowids.push_back(rowid);
}

// The place of a row's sheet among 1, 10 and 19, as SQL.
const QString kSheetPlace = QStringLiteral("CASE WHEN bg = 1 THEN 0 WHEN bg = 10 THEN 1 WHEN bg = 19 THEN 2 END");

// Where a query holds the order fields of a row: by default a row of
// `SELECT id, dwxs, syid, fbid, lbid, dxid, rowid[, sheet]`.
struct OrderColumns {
    int id = 0, dwxs = 1, syid = 2, fbid = 3, lbid = 4, dxid = 5, rowid = 6, sheet = 7;
};

class KeptOrder {
public:
    // From now on every change of the connection is logged, for rows of
    // the unit read right before.
    void start(db::Database& db, qint64 unit) {
        forget();
        if (!db.handle()) return;
        if (m_handle != db.handle() || sqlite3_update_hook(db.handle(), logchange, &m_log) != &m_log) {
            sqlite3_update_hook(db.handle(), logchange, &m_log);
            m_handle = db.handle();
        }
        m_unit = unit;
        m_log.tjbrowids.clear();
        m_log.overflow = false;
        m_reported = m_log.reported;
        m_changes = sqlite3_total_changes64(db.handle());
        m_versions = versions(db);
        m_started = true;
    }
    // Keeps `rows` (sorted by id and sheet) as the unit's rows read at
    // start(), the rows changed since being logged. Not when two rows of
    // one sheet share an id.
    void keep(std::vector<OrderFields> rows) {
        if (!m_started) return;
        m_started = false;
        if (sharedinasheet(rows)) return;
        m_rows = std::move(rows);
        m_log.limit = std::max<size_t>(1024, m_rows.size() / 4);
        if (m_log.tjbrowids.size() > m_log.limit) return;
        m_valid = true;
    }
    // The unit's rows as stored now: the kept rows with the changed ones
    // read again, sorted by id; nullopt when a change may be unknown. What
    // was kept is given up either way.
    std::optional<std::vector<OrderFields>> take(db::Database& db, qint64 unit) {
        if (!usable(db, unit)) {
            forget();
            return std::nullopt;
        }
        m_valid = false;
        std::vector<OrderFields> rows = std::move(m_rows);
        m_rows = {};
        std::vector<qint64> changed = std::move(m_log.tjbrowids);
        m_log.tjbrowids = {};
        if (changed.empty()) return rows;
        std::sort(changed.begin(), changed.end());
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
        std::erase_if(rows, [&changed](const OrderFields& r) {
            return std::binary_search(changed.begin(), changed.end(), r.rowid);
        });
        db::Query q(db, QStringLiteral("SELECT id, dwxs, syid, fbid, lbid, dxid, rowid, ") + kSheetPlace +
                               QStringLiteral(" FROM tjb WHERE rowid = ? AND glid = ? AND bg IN (1, 10, 19)"));
        const auto kept = std::ptrdiff_t(rows.size());
        for (qint64 rowid : changed) {
            q.bind({rowid, unit});
            if (q.next()) rows.push_back(readorder(q));
        }
        std::sort(rows.begin() + kept, rows.end(), byidandsheet);
        std::inplace_merge(rows.begin(), rows.begin() + kept, rows.end(), byidandsheet);
        if (sharedinasheet(rows)) return std::nullopt;
        return rows;
    }
    // Whether take() would give the rows: kept for this connection and
    // unit, and every change since known.
    bool usable(db::Database& db, qint64 unit) {
        if (!m_valid || !db.handle() || db.handle() != m_handle || unit != m_unit) return false;
        // Put back in any case: the hook found is this one only when nothing
        // replaced it on this connection.
        if (sqlite3_update_hook(m_handle, logchange, &m_log) != &m_log) return false;
        return !m_log.overflow && sqlite3_total_changes64(m_handle) - m_changes == m_log.reported - m_reported &&
               versions(db) == m_versions;
    }
    void forget() {
        m_valid = false;
        m_started = false;
        m_rows = {};
    }
    // Takes the hook off the connection, when it is still open.
    void unhook(db::Database* db) {
        forget();
        if (!db || !db->handle() || db->handle() != m_handle) return;
        void* previous = sqlite3_update_hook(m_handle, nullptr, nullptr);
        if (previous != &m_log) sqlite3_update_hook(m_handle, logchange, previous);  // not ours: left as it was
        m_handle = nullptr;
    }

    // The order fields of the query's row; without a sheet column, `sheet`.
    static OrderFields readorder(const db::Query& q, int sheet = 0, const OrderColumns& c = {}) {
        return {.id = q.value(c.id).toLongLong(),
                .rowid = q.value(c.rowid).toLongLong(),
                .dwxs = q.value(c.dwxs),
                .syid = ordernumber(q.value(c.syid)),
                .fbid = ordernumber(q.value(c.fbid)),
                .lbid = ordernumber(q.value(c.lbid)),
                .dxid = ordernumber(q.value(c.dxid)),
                .sheet = q.columnCount() > c.sheet ? int(q.value(c.sheet).toLongLong()) : sheet};
    }

private:
    static std::array<qint64, 3> versions(db::Database& db) {
        return {db.scalar(QStringLiteral("PRAGMA main.schema_version")).toLongLong(),
                db.scalar(QStringLiteral("PRAGMA temp.schema_version")).toLongLong(),
                db.scalar(QStringLiteral("PRAGMA main.data_version")).toLongLong()};
    }

    sqlite3* m_handle = nullptr;
    ChangeLog m_log;
    bool m_valid = false, m_started = false;
    qint64 m_unit = 0;
    std::vector<OrderFields> m_rows;
    qint64 m_reported = 0, m_changes = 0;
    std::array<qint64, 3> m_versions{};
};

std::unordered_map<const project::ProjectSession*, std::unique_ptr<KeptOrder>>& keptorders() {
    static std::unordered_map<const project::ProjectSession*, std::unique_ptr<KeptOrder>> kept;
    return kept;
}

KeptOrder& keptorder(const project::ProjectSession& session) {
    auto& k = keptorders()[&session];
    if (!k) k = std::make_unique<KeptOrder>();
    return *k;
}

// Whether a read made now sees only what is committed: no transaction of
// a caller is open on the connection.
bool outsidetransactions(db::Database& db) { return db.handle() && sqlite3_get_autocommit(db.handle()) != 0; }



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
    enum class Kind : quint8 { Null, Integer, Real, Other };

    // A unit holds tens of thousands of rows: a row is kept small, its
    // stored values as plain numbers, a value of another kind aside.
    struct Row {
        qint64 id = 0, rowid = 0;
        qint64 id1 = 0;  // as it is to be
        // The stored syid and id1 when they hold integers (a value of any
        // other kind is rewritten).
        qint64 storedsyid = 0, storedid1 = 0;
        // xs as stored: its number, or its place in m_otherxs.
        union {
            qint64 integer;
            double real;
            int other;
        } storedxs{0};
        int syid = 0;       // as it is to be, once placed
        int xsfrom = -1;    // the bill whose quantity xs takes; -1 keeps xs
        int quantity = -1;  // a bill's quantity: its place in m_quantities
        bool syidinteger = false, id1integer = false;
        Kind xskind = Kind::Null;
        // Another stored row has the same id: what the numbering sets is
        // written to all of them, as their stored fields may differ.
        bool sharedid = false;
        bool placed = false;  // syid set from a grid
        bool bill = false;
    };

    // The order fields of the rows of sheets 1, 10 and 19 are read with
    // them, for order() to give. Room for every row of the unit is made at
    // once: grown as rows come, the tens of thousands of rows read would be
    // moved to new room again and again.
    LinkedRows(db::Database& db, qint64 unit) : m_db(db) {
        const auto count = size_t(std::max<qint64>(
            0, db.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = ?"), {unit}).toLongLong()));
        m_rows.reserve(count);
        m_index.reserve(qsizetype(count));
        m_order.reserve(count);
        db::Query q(db, QStringLiteral("SELECT id, lb = '清单', gcl, syid, id1, xs, rowid, dwxs, fbid, lbid, dxid, ") +
                            kSheetPlace + QStringLiteral(" FROM tjb WHERE glid = ?"));
        q.bind({unit});
        while (q.next()) {
            take(q).id1 = 0;
            if (!q.isNull(11))
                m_order.push_back(KeptOrder::readorder(
                    q, 0,
                    {.id = 0, .dwxs = 7, .syid = 3, .fbid = 8, .lbid = 9, .dxid = 10, .rowid = 6, .sheet = 11}));
        }
    }
    // The order fields of the unit's rows of sheets 1, 10 and 19 as
    // stored once write() has run, sorted by id and sheet.
    std::vector<OrderFields> order() {
        for (OrderFields& o : m_order) {
            const auto it = m_index.constFind(o.id);
            if (it == m_index.cend()) continue;
            const Row& r = m_rows[size_t(*it - 1)];
            if (r.placed) o.syid = {r.syid, true};
        }
        std::sort(m_order.begin(), m_order.end(), byidandsheet);
        return std::move(m_order);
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
    const QVariant& quantityof(int bill) const {
        static const QVariant none;
        const int q = m_rows[size_t(bill)].quantity;
        return q < 0 ? none : m_quantities[size_t(q)];
    }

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
        if (r.bill) {
            r.quantity = int(m_quantities.size());
            m_quantities.push_back(q.value(2));
        }
        if (const auto syid = integer(3)) {
            r.storedsyid = *syid;
            r.syidinteger = true;
        }
        if (const auto id1 = integer(4)) {
            r.storedid1 = *id1;
            r.id1integer = true;
            r.id1 = *id1;
        }
        const QVariant xs = q.value(5);
        switch (xs.typeId()) {
            case QMetaType::UnknownType:
                break;
            case QMetaType::LongLong:
                r.xskind = Kind::Integer;
                r.storedxs.integer = xs.toLongLong();
                break;
            case QMetaType::Double:
                r.xskind = Kind::Real;
                r.storedxs.real = xs.toDouble();
                break;
            default:
                r.xskind = Kind::Other;
                r.storedxs.other = int(m_otherxs.size());
                m_otherxs.push_back(xs);
        }
        r.rowid = q.value(6).toLongLong();
        return r;
    }
    // The fields a row's numbering changes: 1 syid, 2 id1, 4 xs. A row
    // that shares its id gets all it was given, as the other rows of that
    // id may hold other values.
    int changes(const Row& r) const {
        int sets = 0;
        if (r.placed && (r.sharedid || !r.syidinteger || r.storedsyid != qint64(r.syid))) sets |= 1;
        if (r.sharedid || !r.id1integer || r.storedid1 != r.id1) sets |= 2;
        if (r.xsfrom >= 0 && (r.sharedid || !unchanged(storedxs(r), quantityof(r.xsfrom)))) sets |= 4;
        return sets;
    }
    // xs as it was read.
    QVariant storedxs(const Row& r) const {
        switch (r.xskind) {
            case Kind::Integer:
                return QVariant(r.storedxs.integer);
            case Kind::Real:
                return QVariant(r.storedxs.real);
            case Kind::Other:
                return m_otherxs[size_t(r.storedxs.other)];
            case Kind::Null:
                break;
        }
        return {};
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
    std::vector<QVariant> m_quantities;  // of the bills read, as stored
    std::vector<QVariant> m_otherxs;     // xs stored as a text or a blob
    std::vector<OrderFields> m_order;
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

namespace {

// The sheets as the bills were last numbered: the connection, the unit
// and the rows of the three sheet grids in their order, each by its id and
// whether it is a bill. While all of these are the same, the stored
// numbers (id1) follow the sheets, and only a bill whose quantity was
// typed since (its own xs no longer its quantity) leaves its rows behind:
// the numbering need not read the unit's rows again.
struct Numbered {
    const void* connection = nullptr;
    qint64 unit = 0;
    std::vector<qint64> shape;
};

std::unordered_map<const project::ProjectSession*, Numbered>& numberings() {
    static std::unordered_map<const project::ProjectSession*, Numbered> numbered;
    return numbered;
}

// The rows of sheets 1, 10 and 19 as the numbering reads them: each sheet
// as its number negated, then its rows' ids, doubled, plus 1 for a bill.
std::vector<qint64> sheetshape(project::ProjectSession& s) {
    std::vector<qint64> shape;
    for (int sheet : {1, 10, 19}) {
        shape.push_back(-sheet);
        const grid::GridData* g = s.window.mstj(sheet);
        if (!g) continue;
        for (int r = 2; r < g->rowCount(); ++r)
            if (const auto id = gridrowid(*g, r))
                shape.push_back(*id * 2 + (g->text(r, 3) == QStringLiteral("清单") ? 1 : 0));
    }
    return shape;
}

bool stillnumbered(project::ProjectSession& s, db::Database& db, qint64 unit) {
    const auto found = numberings().find(&s);
    if (found == numberings().end()) return false;
    const Numbered& n = found->second;
    if (n.connection != db.handle() || n.unit != unit || n.shape != sheetshape(s)) return false;
    // Bills are few: read through the index on unit, sheet and kind.
    return !db.scalar(QStringLiteral("SELECT 1 FROM tjb WHERE glid = ? AND bg IN (1, 10, 19) AND lb = '清单' "
                                     "AND gcl IS NOT NULL AND xs IS NOT gcl LIMIT 1"),
                      {unit})
                .isValid();
}

// Every row of the unit's sheets numbered after its bill, from the grids.
void numberrows(project::ProjectSession& session) {
    if (!session.projectdb) return;
    db::Database& db = *session.projectdb;
    if (session.curunit) {
        numberings().erase(&session);
        // The unit's rows are all read here: their order is kept for the
        // next sheet order, when read outside any transaction of the caller.
        KeptOrder* kept = outsidetransactions(db) ? &keptorder(session) : nullptr;
        try {
            db::Transaction t(db);
            LinkedRows rows(db, *session.curunit);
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
                        const int bill = rows.indexof(*row);
                        billqty = rows.quantityof(bill).isNull() ? -1 : bill;
                    }
                    row->syid = r;
                    row->placed = true;
                    row->id1 = counter;
                    if (billqty >= 0) row->xsfrom = billqty;
                }
            }
            rows.write();
            t.commit();
            numberings()[&session] = {db.handle(), *session.curunit, sheetshape(session)};
            if (kept) {
                kept->start(db, *session.curunit);
                kept->keep(rows.order());
            }
        } catch (const db::DbError& e) {
            if (kept) kept->forget();
            ui::tellfailure(e);
        }
    }
}

}  // namespace

void numberbills(project::ProjectSession& session) {
    if (!session.projectdb || !session.curunit) return;
    try {
        if (stillnumbered(session, *session.projectdb, *session.curunit)) return;
    } catch (const db::DbError&) {
        // Numbered below, which tells what is wrong.
    }
    numberrows(session);
}

void relinkquotas(project::ProjectSession& session) {
    if (!session.projectdb) return;
    numberrows(session);
    try {
        project::rolluptree(*session.projectdb);
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
}

namespace {

// The order fields of the rows a sheet order writes, read once: the rows
// of the unit's sheets (kept sorted by id: a project's sheets hold tens of
// thousands of rows, looked up once each), and any other row the grids
// name when first met.
class StoredOrder {
public:
    // With `kept`, the rows kept from the last time are taken when every
    // change since is known, and the rows read are kept from here on.
    StoredOrder(db::Database& db, std::optional<qint64> unit, const QList<int>& sheets, KeptOrder* kept)
        : m_db(db) {
        if (!unit) return;
        if (kept) {
            if (auto rows = kept->take(db, *unit)) m_rows = std::move(*rows);
            else readall(*unit, sheets);
            kept->start(db, *unit);
            return;
        }
        readall(*unit, sheets);
    }
    std::vector<OrderFields> release() { return std::move(m_rows); }
    // The row's fields; nullptr when no such row is stored.
    OrderFields* find(qint64 id) {
        const auto it = std::upper_bound(m_rows.begin(), m_rows.end(), id,
                                         [](qint64 key, const OrderFields& r) { return key < r.id; });
        if (it != m_rows.begin() && std::prev(it)->id == id) return &*std::prev(it);
        if (auto other = m_others.find(id); other != m_others.end()) return &other->second;
        db::Query q(m_db, QStringLiteral("SELECT id, dwxs, syid, fbid, lbid, dxid, rowid FROM tjb WHERE id = ?"));
        q.bind({id});
        if (!q.next()) return nullptr;
        return &m_others.emplace(id, KeptOrder::readorder(q)).first->second;
    }

private:
    void readall(qint64 unit, const QList<int>& sheets) {
        db::Query q(m_db, QStringLiteral("SELECT id, dwxs, syid, fbid, lbid, dxid, rowid FROM tjb WHERE glid = ? AND bg = ?"));
        for (int place = 0; place < sheets.size(); ++place) {
            q.bind({unit, sheets[place]});
            while (q.next()) m_rows.push_back(KeptOrder::readorder(q, place));
        }
        // Rows sharing an id keep the order they were read in; the last one
        // read stands for them all (every one gets the same UPDATE).
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [](const OrderFields& a, const OrderFields& b) { return a.id < b.id; });
    }
    db::Database& m_db;
    std::vector<OrderFields> m_rows;
    std::map<qint64, OrderFields> m_others;  // node-based: pointers stay valid
};

}  // namespace

void forgetkeptorder(const project::ProjectSession& session) {
    numberings().erase(&session);
    const auto found = keptorders().find(&session);
    if (found == keptorders().end()) return;
    found->second->unhook(session.projectdb.get());
    keptorders().erase(found);
}

bool keptorderusable(const project::ProjectSession& session) {
    const auto found = keptorders().find(&session);
    return found != keptorders().end() && session.projectdb && session.curunit &&
           found->second->usable(*session.projectdb, *session.curunit);
}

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
    // The whole order is kept between runs, when read outside any
    // transaction of the caller.
    KeptOrder* kept = mode == 0 && session.curunit && outsidetransactions(db) ? &keptorder(session) : nullptr;
    try {
        db::Transaction t(db);
        StoredOrder stored(db, session.curunit, sheets, kept);
        QHash<int, qint64> lastatlevel;  // row ids, as wide as tjb.id
        QHash<int, QString> kindatlevel;  // their kinds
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
                kindatlevel.insert(level, kind);

                OrderFields* row = stored.find(*id);
                if (!row) continue;
                sets.clear();
                values.clear();
                set(row->syid, "syid", r);
                if (enclosing != 0) set(row->fbid, "fbid", enclosing);
                if (level != 0) {
                    const bool resource = !kind.isEmpty() && kResourceKinds.contains(kind);
                    // A resource row shown below an item belongs beside it:
                    // the item's parent holds it, at the item's level. One
                    // shown below a heading or a bill belongs to that row.
                    const qint64 above = lastatlevel.value(level - 1, 0);
                    const QString abovekind = kindatlevel.value(level - 1);
                    const bool beside =
                        resource && (above <= 0 || abovekind.isEmpty() || !kHolderKinds.contains(abovekind));
                    if (!resource || !beside) {
                        QVariant parent = row->dwxs;
                        if (above > 0) {
                            parent = above;
                            if (!holds(row->dwxs, above)) {
                                sets << QStringLiteral("dwxs = ?");
                                values << above;
                                row->dwxs = above;
                            }
                        }
                        if (!resource) remembered = parent;
                    } else if (!remembered.isNull() && remembered != row->dwxs) {
                        sets << QStringLiteral("dwxs = ?");
                        values << remembered;
                        row->dwxs = remembered;
                    }
                    set(row->lbid, "lbid", beside ? level - 1 : level);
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
        // The rows written are logged: they are read again next time.
        if (kept) kept->keep(stored.release());
        return true;
    } catch (const db::DbError& e) {
        if (kept) kept->forget();
        ui::tellfailure(e, QStringLiteral("保存表格顺序失败，表格顺序没有改动："));
        return false;
    }
}

}  // namespace gj::sheet
