/*
 * Copies detail records between two project databases by matching column names, so the two table
 * layouts need not agree. The column match and its INSERT text are worked out once per table and
 * then reused for each record. A row's resources go first, because the codes they end up with
 * decide what the price list needs; the records its kind calls for follow, and the price list
 * comes last. The set of codes already handled lasts as long as the copier, across rows. No
 * transaction is opened here, so one that covers the whole copy is the caller's to hold.
 */
#include "sheet/row_details.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "prices/price_list.h"
#include "project/project_session.h"
#include "sheet/sheet_services.h"

namespace gj::sheet {

// Walks the target's columns and fills m_columns, m_read and the INSERT's marks in the same order;
// insert binds by position, so the three must stay in step. With target columns id, stid, mc and
// extra, a source without extra, stid skipped and id overridden, m_columns is id, mc and m_read is
// "", "mc". The INSERT stays empty, and the copier invalid, also when no column is left.
RowCopier::RowCopier(db::Database& source, db::Database& target, const QString& table,
                     const QStringList& skip, const QStringList& overridden)
    : m_target(target) {
    const QString from = source.tableName(table);
    const QString to = target.tableName(table);
    if (from.isEmpty() || to.isEmpty()) return;
    // Keyed in lower case but holding the source's own spelling, so columns that differ only in
    // case still match.
    QHash<QString, QString> sourcecols;
    for (const db::ColumnInfo& c : source.columns(from)) sourcecols.insert(c.name.toLower(), c.name);
    QSet<QString> skipped, given;
    for (const QString& c : skip) skipped.insert(c.toLower());
    for (const QString& c : overridden) given.insert(c.toLower());
    QStringList quoted, marks;
    for (const db::ColumnInfo& c : target.columns(to)) {
        const QString low = c.name.toLower();
        if (skipped.contains(low)) continue;
        const bool over = given.contains(low);
        // A column unknown to the source is left out of the INSERT, not bound as null, so the
        // target's own default applies.
        if (!over && !sourcecols.contains(low)) continue;
        m_columns << low;
        m_read << (over ? QString() : sourcecols.value(low));
        quoted << db::quoteIdentifier(c.name);
        marks << QStringLiteral("?");
    }
    if (quoted.isEmpty()) return;
    m_insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(db::quoteIdentifier(to), quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

// Must run before m_index or m_at is used, since both hold positions in the last recordset seen
// and another query may order its fields differently.
void RowCopier::follow(const db::Recordset& rs) {
    QStringList names = rs.fieldNames();
    if (names == m_names && !m_names.isEmpty()) return;
    m_names = std::move(names);
    m_index.clear();
    // Counts down because a later insert replaces an earlier one: for the fields id, mc, ID the
    // key "id" ends at position 0.
    for (int i = int(m_names.size()) - 1; i >= 0; --i) m_index.insert(m_names.at(i).toLower(), i);
    m_at.clear();
    for (const QString& read : m_read) m_at << (read.isEmpty() ? -1 : m_index.value(read.toLower(), -1));
}

QVariant RowCopier::field(const db::Recordset& rs, const QString& name) {
    follow(rs);
    const int at = m_index.value(name.toLower(), -1);
    return at >= 0 ? rs.field(at) : QVariant();
}

// Only columns named as overridden at construction take their value from overrides; other keys are
// ignored. A named column without a value here is bound as null.
void RowCopier::insert(const db::Recordset& rs, const QVariantMap& overrides) {
    if (m_insert.isEmpty()) return;
    follow(rs);
    QVariantList values;
    values.reserve(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_read[i].isEmpty()) values << overrides.value(m_columns[i]);
        else values << (m_at[i] >= 0 ? rs.field(m_at[i]) : rs.field(m_read[i]));  // a missing field throws
    }
    m_target.execute(m_insert, values);
}

// The keys of overrides serve twice: they tell the copier which columns are given, then supply the
// values. The where and orderby texts enter the statement as they stand, so values belong in
// params.
int copyrowsbyname(db::Database& source, db::Database& target, const QString& table, const QString& where,
                   const QVariantList& params, const QStringList& skip, const QVariantMap& overrides,
                   const QString& orderby) {
    QStringList given;
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) given << it.key();
    RowCopier copier(source, target, table, skip, given);
    if (!copier.valid()) return 0;
    // insert looks values up by its lower-case column names, so a key such as "ID" would otherwise
    // be missed and bound as null.
    QVariantMap lower;
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        lower.insert(it.key().toLower(), it.value());
    QString select = QStringLiteral("SELECT * FROM %1").arg(db::quoteIdentifier(source.tableName(table)));
    if (!where.isEmpty()) select += QStringLiteral(" WHERE ") + where;
    if (!orderby.isEmpty()) select += QStringLiteral(" ORDER BY ") + orderby;
    db::Recordset rs = source.query(select, params);
    int copied = 0;
    for (; !rs.eof(); rs.moveNext(), ++copied) copier.insert(rs, lower);
    return copied;
}

namespace {

const QString kItem = QStringLiteral("子目");
const QString kQuantityKinds = QStringLiteral("子目估价清单");

// The kinds are joined in one string and tested as a substring. The empty kind needs its own test,
// because every string contains the empty one.
bool occursin(const QString& list, const QString& kind) { return !kind.isEmpty() && list.contains(kind); }

// A main material or equipment with a generic code ("zcf", "sbf" in any
// case) is given the code of its name and price in the destination.
bool genericcode(int cjlb, const QString& code) {
    // The kind is tested first: "ZCF-2" counts with cjlb 5 or 6, but not with 3.
    if (cjlb != 5 && cjlb != 6) return false;
    const QString low = code.toLower();
    return low.contains(QStringLiteral("zcf")) || low.contains(QStringLiteral("sbf"));
}

}  // namespace

// The six copiers of one source and target pair. Each skips stid and overrides id; hlb also
// overrides the sheet and the code, which copy works out per record.
struct RowDetailsCopier::Tables {
    Tables(db::Database& source, db::Database& target)
        : hlb(source, target, QStringLiteral("hlb"), {QStringLiteral("stid")},
              {QStringLiteral("id"), QStringLiteral("lb"), QStringLiteral("cjid")}),
          hsb(source, target, QStringLiteral("hsb"), {QStringLiteral("stid")}, {QStringLiteral("id")}),
          gcf(source, target, QStringLiteral("gcf"), {QStringLiteral("stid")}, {QStringLiteral("id")}),
          cjhlb(source, target, QStringLiteral("cjhlb"), {QStringLiteral("stid")}, {QStringLiteral("id")}),
          gcl(source, target, QStringLiteral("gcl"), {QStringLiteral("stid")}, {QStringLiteral("id")}),
          tznr(source, target, QStringLiteral("tznr"), {QStringLiteral("stid")}, {QStringLiteral("id")}),
          m_source(source) {}
    RowCopier hlb, hsb, gcf, cjhlb, gcl, tznr;
    // These values index both names and m_selects, so a new table needs its place in all three, in
    // the same order.
    enum Table { Hsb, Gcf, Cjhlb, Gcl, Tznr };
    // The select of a row's records of a table of the source, its name
    // looked up once for the whole paste.
    const QString& select(Table t) {
        static const char* const names[] = {"hsb", "gcf", "cjhlb", "gcl", "tznr"};
        // An empty text means not built yet; the reference returned stays good for the life of
        // this object.
        QString& sql = m_selects[t];
        if (sql.isEmpty())
            sql = QStringLiteral("SELECT * FROM %1 WHERE id = ? ORDER BY rowid")
                      .arg(m_source.quotedTable(QString::fromLatin1(names[t])));
        return sql;
    }

private:
    db::Database& m_source;
    QString m_selects[5];
};

RowDetailsCopier::RowDetailsCopier(db::Database& source, db::Database& target, project::ProjectSession* session,
                                   int sheet)
    : m_source(source), m_target(target), m_session(session), m_sheet(sheet),
      m_tables(std::make_unique<Tables>(source, target)) {}

// Defined here because the unique_ptr needs the complete Tables to delete it, and the header only
// declares that type.
RowDetailsCopier::~RowDetailsCopier() = default;

QString RowDetailsCopier::copy(const QString& lb, qint64 oldid, qint64 newid) {
    QString recoded;
    const QVariantMap byid{{QStringLiteral("id"), newid}};
    // The valid test comes before the select is built, so a table that either database lacks is
    // passed over without a query.
    const auto copyall = [&](RowCopier& copier, Tables::Table table) {
        if (!copier.valid()) return;
        for (db::Recordset rs = m_source.query(m_tables->select(table), {oldid}); !rs.eof(); rs.moveNext())
            copier.insert(rs, byid);
    };

    // Resources, of every kind of row.
    QStringList pricelisted;  // machines and mixes to list
    // Codes for the price list are only collected in this loop and handled after all the detail
    // records are in.
    if (m_tables->hlb.valid()) {
        for (db::Recordset rs = m_source.query(QStringLiteral("SELECT * FROM hlb WHERE id = ? ORDER BY rowid"), {oldid});
             !rs.eof(); rs.moveNext()) {
            // A file of another version may lack a field: it counts as empty.
            const auto value = [&](const char* name) { return m_tables->hlb.field(rs, QString::fromLatin1(name)); };
            QString code = value("cjid").toString();
            const int cjlb = value("cjlb").toInt();
            if (m_session && genericcode(cjlb, code)) {
                // The part before the first dash is the base: "ZCF-3" gives "ZCF", and a code
                // without a dash is used whole.
                const QString base = code.section(QLatin1Char('-'), 0, 0);
                const QString found =
                    prices::resourcecode(*m_session, base, value("mc").toString(), value("scdj").toDouble(), newid);
                if (found != code) {
                    code = found;
                    recoded = found;
                }
            }
            // Sheet 0 means no destination sheet, so the record keeps the lb it had in the source.
            const QVariant sheet = m_sheet != 0 ? QVariant(m_sheet) : value("lb");
            // A null cjid stays null; the string read from it would have turned it into an empty
            // code.
            m_tables->hlb.insert(rs, {{QStringLiteral("id"), newid},
                                      {QStringLiteral("lb"), sheet},
                                      {QStringLiteral("cjid"), value("cjid").isNull() ? QVariant() : QVariant(code)}});
            if ((cjlb == 3 || cjlb == 4) && !code.isEmpty()) pricelisted << code;
        }
    }
    if (lb == kItem) {
        copyall(m_tables->hsb, Tables::Hsb);
        copyall(m_tables->gcf, Tables::Gcf);
        copyall(m_tables->cjhlb, Tables::Cjhlb);
    }
    // A 子目 passes this test as well as the one above and gets all five tables; 估价 and 清单 get only
    // these two.
    if (occursin(kQuantityKinds, lb)) {
        copyall(m_tables->gcl, Tables::Gcl);
        copyall(m_tables->tznr, Tables::Tznr);
    }

    if (m_session) {
        // When two pasted rows use the same code, the second finds it in m_listed and the price
        // list is not asked again.
        for (const QString& code : pricelisted) {
            if (m_listed.contains(code)) continue;
            m_listed.insert(code);
            prices::addtopricelist(*m_session, code, &m_source);
        }
        return recoded;
    }
    // Without a window: the price-list rows of the copied resources that
    // the project lacks, one per code, the first the source holds.
    if (!m_source.hasTable(QStringLiteral("cjb")) || !m_target.hasTable(QStringLiteral("cjb")) ||
        !m_target.hasTable(QStringLiteral("hlb")))
        return recoded;
    // Reads the codes back from the target, after the insert, so they are the ones row newid
    // really holds there.
    for (db::Recordset codes = m_target.query(
             QStringLiteral("SELECT DISTINCT cjid FROM hlb WHERE id = ? AND cjid IS NOT NULL"), {newid});
         !codes.eof(); codes.moveNext()) {
        const QString code = codes.text(QStringLiteral("cjid"));
        if (m_listed.contains(code)) continue;
        m_listed.insert(code);
        // A code the target already lists keeps its own row and price; the source's row is not
        // merged into it.
        if (m_target.scalar(QStringLiteral("SELECT COUNT(*) FROM cjb WHERE cjid = ?"), {code}).toInt() > 0) continue;
        // Picks a single row even when the source repeats the code. If the source lacks the code,
        // min gives null, the comparison matches nothing and no row is copied.
        copyrowsbyname(m_source, m_target, QStringLiteral("cjb"),
                       QStringLiteral("rowid = (SELECT min(rowid) FROM cjb WHERE cjid = ?)"), {code});
    }
    return recoded;
}

// With no session and sheet 0, codes and lb go over unchanged, so the returned text is always
// empty. The copier lives for this one call, so its statements and its set of codes are built anew
// each time; for many rows, keep one RowDetailsCopier.
QString copyrowdetails(db::Database& source, db::Database& target, const QString& lb, qint64 oldid,
                       qint64 newid) {
    RowDetailsCopier copier(source, target, nullptr, 0);
    return copier.copy(lb, oldid, newid);
}

}  // namespace gj::sheet
