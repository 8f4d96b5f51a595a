/*
 * Reads the whole result of a statement into memory and serves it through a cursor, so moving
 * about and reading fields needs no further database access. A recordset over one table also
 * selects the row id as a hidden first column and keeps it in a list beside the rows, which is how
 * a changed or removed row is found again in the database. An edit opens with addNew() or edit(),
 * collects values in a buffer through setField() and ends with update() or cancelUpdate(); until
 * then moves are refused. The connection is held weakly: rows already read outlast it, while
 * writing and re-reading need it open.
 */
#include "platform/db/recordset.h"

#include "platform/db/db_internal.h"
#include "platform/db/query.h"
#include "platform/db/stored_text.h"
#include "platform/numbers/numbers.h"

#include <QHash>

namespace gj::db {

using detail::Connection;
using detail::Statement;

// On a table recordset rows and rowids share positions, so whatever adds or removes an entry in
// one must do the same in the other. pos runs from -1 (before the first row) to rows.size() (past
// the last). names, quoted, defaultSql, buffer and dirty are all indexed by field position, which
// does not count the hidden row id.
struct Recordset::Impl {
    std::weak_ptr<Connection> conn;
    QString sql;
    QVariantList params;

    QStringList names;
    mutable QHash<QString, int> index;  // lower-case name -> position, made on the first look-up
    QList<QVariantList> rows;
    QList<qint64> rowids;  // table recordsets only
    int pos = 0;

    // Table recordsets.
    bool editable = false;
    QString table;      // quoted, qualified
    QString tableShown;  // for messages
    QString rowidName;  // "rowid", or another alias when a column shadows it
    QStringList quoted;  // quoted column names
    QStringList defaultSql;
    enum class Mode { None, Add, Edit } mode = Mode::None;
    // The pending record's values, one for each field; consulted only while mode is Add or Edit.
    QVariantList buffer;
    // Marks the fields given to setField(). update() writes only these, so the other columns of a
    // new row get their table defaults and those of an edited row keep what is stored.
    QList<bool> dirty;

    // The lock is released on return, so the reference is good only as long as another owner keeps
    // the connection; use it within the call and do not store it.
    Connection& connection() const {
        auto c = conn.lock();
        if (!c || !c->db) throw DbError(DbFault::Other, {}, QStringLiteral("The database of this recordset is closed."));
        return *c;
    }

    // Most recordsets are read by position only; the names are indexed
    // when one is first looked up.
    const QHash<QString, int>& nameIndex() const {
        if (index.isEmpty() && !names.isEmpty()) index = detail::nameIndex(names);
        return index;
    }

    // The connection is locked here only to put the database path in the error, so look-ups still
    // work on rows whose database has been closed.
    int fieldIndex(const QString& name) const {
        const auto it = nameIndex().constFind(name.toLower());
        if (it == nameIndex().constEnd()) {
            const auto c = conn.lock();
            throw DbError(DbFault::MissingColumn, c ? c->path : QString(),
                          QStringLiteral("The field \"%1\" is not in this recordset.").arg(name), name);
        }
        return it.value();
    }

    // Replaces rows, names and index with a fresh run of the statement. It also returns to the
    // first row and sets mode to None, so a pending edit does not survive it.
    void load() {
        Connection& c = connection();
        Statement st(c, sql);
        st.bindAll(params);
        // Column 0 of a table recordset is the row id. It goes into rowids and is left out of
        // names and rows: the statement's column 1 is field 0.
        const int first = editable ? 1 : 0;
        // The names once the statement has stepped: a kept statement whose
        // table another connection changed is prepared anew by its first
        // step, and names read before it would be the old table's.
        bool more = st.step();
        names = first == 0 ? st.columnNames() : st.columnNames().mid(first);
        // A statement run again and again shares one index of its names;
        // one run once indexes them only when a name is looked up.
        index = first == 0 && st.reused() ? st.columnIndex() : QHash<QString, int>();
        rows.clear();
        rowids.clear();
        const int n = st.columnCount();
        for (; more; more = st.step()) {
            QVariantList row;
            row.reserve(n - first);
            for (int i = first; i < n; ++i) row << st.value(i);
            if (editable) rowids << st.value(0).toLongLong();
            rows << row;
        }
        pos = 0;
        mode = Mode::None;
    }

    // Reads one row back after a write, so that the copy in memory holds what the database stored,
    // including defaults and any conversion by column type. The columns are selected in the order
    // of quoted, the same as in rows.
    QVariantList readRow(qint64 rowid) {
        Connection& c = connection();
        // The three texts go into one arg() call, which replaces all markers in a single pass;
        // with chained calls a column name containing "%2" would be taken for a marker.
        Statement st(c, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                            .arg(quoted.join(QStringLiteral(", ")), table, rowidName));
        st.bind(1, rowid);
        if (!st.step()) detail::failText(c, QStringLiteral("The row is no longer in the table %1.").arg(tableShown));
        QVariantList row;
        for (int i = 0; i < st.columnCount(); ++i) row << st.value(i);
        return row;
    }

    void requireCurrent() const {
        if (pos < 0 || pos >= rows.size()) throw DbError(DbFault::Other, {}, QStringLiteral("There is no current record."));
    }
    void requireEditable() const {
        if (!editable) throw DbError(DbFault::Other, {}, QStringLiteral("This recordset cannot be changed (it is not over one table)."));
    }
    // Moving with a record pending would make update() write the buffer to a different row, since
    // it finds its row through pos.
    void requireIdle() const {
        if (mode != Mode::None)
            throw DbError(DbFault::Other, {}, QStringLiteral("A new or edited record is pending: update or cancel it first."));
    }
};

Recordset::Recordset() : d(std::make_unique<Impl>()) {}
// Destructor and moves are defaulted here, not in the header, because unique_ptr needs the
// complete Impl to delete it.
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

// A moved-from recordset has no Impl; this and the next three functions then answer as for an
// empty one.
bool Recordset::eof() const { return !d || d->pos >= d->rows.size(); }
bool Recordset::bof() const { return !d || d->pos < 0 || d->rows.isEmpty(); }
int Recordset::recordCount() const { return d ? int(d->rows.size()) : 0; }
int Recordset::position() const { return d ? d->pos : 0; }

void Recordset::moveFirst() {
    d->requireIdle();
    d->pos = 0;
}
void Recordset::moveLast() {
    d->requireIdle();
    d->pos = int(d->rows.size()) - 1;
    // With no rows the line above gives -1; 0 keeps an empty recordset at its usual position,
    // where eof() and bof() are both true.
    if (d->rows.isEmpty()) d->pos = 0;
}
void Recordset::moveNext() {
    d->requireIdle();
    if (eof()) throw DbError(DbFault::Other, {}, QStringLiteral("There is no current record (moved past the last one)."));
    ++d->pos;
}
void Recordset::movePrevious() {
    d->requireIdle();
    // Stepping back from row 0 is allowed and leaves pos at -1, where bof() is true; only a
    // further step throws. moveNext() from -1 lands on row 0 again.
    if (d->pos < 0) throw DbError(DbFault::Other, {}, QStringLiteral("There is no current record (moved before the first one)."));
    --d->pos;
}
void Recordset::move(int index) {
    d->requireIdle();
    if (index < 0 || index >= d->rows.size())
        throw DbError(DbFault::Other, {}, QStringLiteral("There is no record %1 (the recordset has %2).").arg(index).arg(d->rows.size()));
    d->pos = index;
}

int Recordset::fieldCount() const { return int(d->names.size()); }
QStringList Recordset::fieldNames() const { return d->names; }
bool Recordset::hasField(const QString& name) const { return d->nameIndex().contains(name.toLower()); }

QVariant Recordset::field(int index) const {
    if (index < 0 || index >= d->names.size())
        throw DbError(DbFault::Other, {}, QStringLiteral("There is no field %1 in this recordset.").arg(index));
    // A pending record is read from the buffer before the check for a current row, so a new record
    // can be read even when the recordset is empty.
    if (d->mode != Impl::Mode::None) return d->buffer.at(index);
    d->requireCurrent();
    return d->rows.at(d->pos).at(index);
}

QVariant Recordset::field(const QString& name) const { return field(d->fieldIndex(name)); }

bool Recordset::isNull(const QString& name) const { return !field(name).isValid(); }

QString Recordset::text(const QString& name) const { return storedText(field(name)); }

std::optional<double> Recordset::numberOrNull(const QString& name) const { return storedNumber(field(name)); }

double Recordset::number(const QString& name) const { return numberOrNull(name).value_or(0.0); }

bool Recordset::editable() const { return d->editable; }

void Recordset::addNew() {
    d->requireEditable();
    d->requireIdle();
    Connection& c = d->connection();
    d->buffer.clear();
    for (const QString& dflt : d->defaultSql) {
        // No DEFAULT on this column: the new row shows NULL.
        if (dflt.isEmpty()) {
            d->buffer << QVariant();
            continue;
        }
        // The schema holds only constant DEFAULT expressions; evaluate one to
        // show the new row as it will be stored.
        Statement st(c, QStringLiteral("SELECT ") + dflt);
        d->buffer << (st.step() ? st.value(0) : QVariant());
    }
    // The defaults in the buffer are for display and are not marked dirty; the INSERT leaves those
    // columns out and SQLite fills them in itself.
    d->dirty = QList<bool>(d->names.size(), false);
    d->mode = Impl::Mode::Add;
}

void Recordset::edit() {
    d->requireEditable();
    d->requireIdle();
    d->requireCurrent();
    // A copy, so cancelUpdate() only has to drop it: the row in rows is untouched until update()
    // has written.
    d->buffer = d->rows.at(d->pos);
    d->dirty = QList<bool>(d->names.size(), false);
    d->mode = Impl::Mode::Edit;
}

void Recordset::setField(const QString& name, const QVariant& value) {
    d->requireEditable();
    const int i = d->fieldIndex(name);
    if (d->mode == Impl::Mode::None)
        throw DbError(DbFault::Other, {}, QStringLiteral("Call addNew() or edit() before setting the field \"%1\".").arg(name));
    d->buffer[i] = value;
    d->dirty[i] = true;
}

// Writes the dirty columns as an INSERT or UPDATE, then reads the row back into rows. The mode is
// cleared last, so when a statement throws the record is still pending.
void Recordset::update() {
    d->requireEditable();
    if (d->mode == Impl::Mode::None) throw DbError(DbFault::Other, {}, QStringLiteral("There is no new or edited record to update."));
    Connection& c = d->connection();
    QStringList cols;
    QVariantList values;
    for (int i = 0; i < d->names.size(); ++i)
        if (d->dirty.at(i)) {
            cols << d->quoted.at(i);
            values << d->buffer.at(i);
        }
    if (d->mode == Impl::Mode::Add) {
        QString sql;
        // addNew() followed at once by update() sets no field, and SQL has no INSERT with an empty
        // column list.
        if (cols.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(d->table);
        } else {
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(d->table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
        Statement st(c, sql);
        st.bindAll(values);
        st.step();
        // Must be read before anything else inserts on this connection, as it reports the latest
        // insert.
        const qint64 rowid = sqlite3_last_insert_rowid(c.db);
        d->rows << d->readRow(rowid);
        d->rowids << rowid;
        d->pos = int(d->rows.size()) - 1;
    } else if (!cols.isEmpty()) {
        // An edit that set no field comes past here without touching the database.
        QStringList sets;
        for (const QString& col : cols) sets << col + QStringLiteral(" = ?");
        Statement st(c, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                            .arg(d->table, sets.join(QStringLiteral(", ")), d->rowidName));
        // The row id goes last because its placeholder, in the WHERE, follows those of the SET
        // list.
        values << d->rowids.at(d->pos);
        st.bindAll(values);
        st.step();
        // SQLite counts a matched row even if its values stay the same, so 0 means that the row is
        // gone.
        if (sqlite3_changes(c.db) != 1)
            detail::failText(c, QStringLiteral("The record is no longer in the table %1.").arg(d->tableShown));
        d->rows[d->pos] = d->readRow(d->rowids.at(d->pos));
    }
    d->mode = Impl::Mode::None;
    d->buffer.clear();
    d->dirty.clear();
}

void Recordset::cancelUpdate() {
    d->mode = Impl::Mode::None;
    d->buffer.clear();
    d->dirty.clear();
}

void Recordset::remove() {
    d->requireEditable();
    d->requireIdle();
    d->requireCurrent();
    Connection& c = d->connection();
    Statement st(c, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(d->table, d->rowidName));
    st.bind(1, d->rowids.at(d->pos));
    st.step();
    // pos is left alone and so points at the following row; after removing the last one it equals
    // rows.size() and eof() is true.
    d->rows.removeAt(d->pos);
    d->rowids.removeAt(d->pos);
}

void Recordset::requery() {
    // A default-constructed recordset has no statement to run again.
    if (d->sql.isEmpty()) return;
    d->load();
}

// ---------------------------------------------------------------- Database

Recordset Database::query(const QString& sql, const QVariantList& params) {
    detail::need(d);
    Recordset rs;
    rs.d->conn = d->conn;
    rs.d->sql = sql;
    rs.d->params = params;
    rs.d->load();
    return rs;
}

// Opens an editable recordset over one table. where and orderBy are SQL fragments used as written,
// and params fill their placeholders in order.
Recordset Database::table(const QString& table, const QString& where, const QVariantList& params,
                          const QString& orderBy) {
    Connection& c = detail::need(d);
    const detail::TableRef t = detail::requireTable(c, table);
    if (t.isView) detail::failText(c, QStringLiteral("\"%1\" is a view; only a table can be edited.").arg(t.name));
    const QList<detail::ColumnDetail> cols = detail::tableColumns(c, t);

    Recordset rs;
    Recordset::Impl& r = *rs.d;
    r.conn = d->conn;
    r.editable = true;
    r.table = t.qualified();
    r.tableShown = t.name;
    for (const detail::ColumnDetail& col : cols) {
        r.quoted << quoteIdentifier(col.info.name);
        r.defaultSql << col.defaultSql;
    }
    // A column may shadow "rowid"; then one of its other names reaches it.
    for (const char* alias : {"rowid", "_rowid_", "oid"}) {
        bool shadowed = false;
        for (const detail::ColumnDetail& col : cols)
            if (col.info.name.compare(QLatin1String(alias), Qt::CaseInsensitive) == 0) shadowed = true;
        if (!shadowed) {
            r.rowidName = QLatin1String(alias);
            break;
        }
    }
    // All three aliases are taken by real columns, so no name is left to address a row by.
    if (r.rowidName.isEmpty())
        detail::failText(c, QStringLiteral("The table \"%1\" hides its row id; it cannot be edited.").arg(t.name));
    QString sql = QStringLiteral("SELECT %1, %2 FROM %3").arg(r.rowidName, r.quoted.join(QStringLiteral(", ")), r.table);
    // Appended rather than passed through arg(), so a "%1" inside the condition, as in a LIKE
    // pattern, is not taken for a marker.
    if (!where.trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    // Without an order the rows come in table order: the order they were added.
    sql += QStringLiteral(" ORDER BY ") + (orderBy.trimmed().isEmpty() ? r.rowidName : orderBy);
    r.sql = sql;
    r.params = params;
    r.load();
    return rs;
}

}  // namespace gj::db
