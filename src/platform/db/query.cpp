/*
 * Runs one prepared statement and hands its rows to callers in several forms: QVariants, typed
 * optionals, raw UTF-8 views, or Cells that keep SQLite's own storage kind. A Query holds a
 * detail::Statement with a share of the connection it was prepared on; binding and run() go back
 * to the first row, next() steps, and the column readers read the row next() last reached. Numbers
 * of a Yes/No column come back as -1/0 from number() and the cells, while real() and integer()
 * give what is stored. The free functions at the end turn stored QVariants into text or numbers,
 * list a query plan and fold text for caseless keys.
 */
#include "platform/db/query.h"
#include "platform/db/stored_text.h"

#include "platform/db/db_internal.h"
#include "platform/numbers/numbers.h"

namespace gj::db {

namespace {
// Both tests are needed: a moved-from query has no connection at all, while a closed one is an
// object whose db is null.
void requireOpen(const std::shared_ptr<detail::Connection>& c) {
    if (!c || !c->db) throw DbError(DbFault::Other, {}, QStringLiteral("The database of this query is closed."));
}
}  // namespace

Query::Query(Database& db, const QString& sql) {
    detail::Connection& c = detail::need(db.d);
    m_st = std::make_unique<detail::Statement>(c, sql);
    m_conn = db.d->conn;
}

Query::~Query() {
    // The statement first: it goes back to the connection it came from.
    m_st.reset();
}

Query::Query(Query&&) noexcept = default;
Query& Query::operator=(Query&& other) noexcept {
    // Moving the statement first ends the old one while m_conn still holds the connection it must
    // go back to. Swapping the two lines could free that connection too early.
    if (this != &other) {
        m_st = std::move(other.m_st);
        m_conn = std::move(other.m_conn);
        m_started = other.m_started;
    }
    return *this;
}

void Query::rewind() {
    requireOpen(m_conn);
    // SQLite refuses to bind to a statement that has been stepped and not reset. The reset keeps
    // the bindings, so parameters bound one by one add up, and run() can repeat with the same
    // values.
    if (m_started) m_st->reset();
    m_started = false;
}

Query& Query::bind(const QVariantList& params) {
    rewind();
    m_st->bindAll(params);
    return *this;
}

Query& Query::bind(int index1, const QVariant& value) {
    rewind();
    m_st->bind(index1, value);
    return *this;
}

bool Query::next() {
    requireOpen(m_conn);
    m_started = true;
    return m_st->step();
}

int Query::run() {
    rewind();
    m_started = true;
    return m_st->run();
}

int Query::run(const QVariantList& params) {
    // bind() has already rewound, so the rewind inside run() finds m_started false and does
    // nothing more.
    bind(params);
    return run();
}

int Query::columnCount() const { return m_st->columnCount(); }

QString Query::columnName(int i) const { return m_st->columnName(i); }

QVariant Query::value(int i) const { return m_st->value(i); }

bool Query::isNull(int i) const { return sqlite3_column_type(m_st->handle(), i) == SQLITE_NULL; }

std::optional<double> Query::real(int i) const {
    sqlite3_stmt* st = m_st->handle();
    // Tests the storage class of this value, not the column's declared type: a stored integer 3
    // gives nullopt here, and 3.0 kept as a float gives nullopt from integer().
    if (sqlite3_column_type(st, i) != SQLITE_FLOAT) return std::nullopt;
    return sqlite3_column_double(st, i);
}

std::optional<qint64> Query::integer(int i) const {
    sqlite3_stmt* st = m_st->handle();
    if (sqlite3_column_type(st, i) != SQLITE_INTEGER) return std::nullopt;
    return sqlite3_column_int64(st, i);
}

std::optional<double> Query::number(int i) const {
    // The column's value fetched once; its kind and contents read from it.
    sqlite3_value* v = sqlite3_column_value(m_st->handle(), i);
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: {
            const qint64 n = sqlite3_value_int64(v);
            // A Yes/No column may hold 1 for true; any nonzero value becomes -1, so a stored 1
            // reads as -1.0 here but as 1 from integer().
            if (m_st->isYesNo(i)) return n != 0 ? -1.0 : 0.0;
            return double(n);
        }
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            if (m_st->isYesNo(i)) return d != 0 ? -1.0 : 0.0;
            return d;
        }
        case SQLITE_TEXT: {
            const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
            return num::numberOf(QString::fromUtf8(t, sqlite3_value_bytes(v)));
        }
        default:
            return std::nullopt;
    }
}

QString Query::text(int i) const {
    sqlite3_value* v = sqlite3_column_value(m_st->handle(), i);
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return QString::fromUtf8(t, sqlite3_value_bytes(v));
    }
    return m_st->value(i).toString();
}

// The view points into SQLite's memory and nothing is copied: it holds only until the statement is
// stepped, reset or finalized. Copy the bytes to keep them longer.
std::optional<QByteArrayView> Query::utf8(int i) const {
    sqlite3_stmt* st = m_st->handle();
    if (sqlite3_column_type(st, i) != SQLITE_TEXT) return std::nullopt;
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return QByteArrayView(t, sqlite3_column_bytes(st, i));
}

namespace {

// A column's value as a cell: its kind and contents read from the value
// SQLite holds for it; a number of a Yes/No column read back as -1/0.
Query::Cell cellof(sqlite3_value* v, const detail::Statement& st, int i) {
    // Text and blob cells borrow SQLite's memory, so their bytes last only as long as the current
    // row. A Null value falls to the default branch and leaves the cell as constructed.
    Query::Cell c;
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            c.kind = Query::Cell::Integer;
            c.integer = sqlite3_value_int64(v);
            if (st.isYesNo(i)) c.integer = c.integer != 0 ? -1 : 0;
            break;
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            if (st.isYesNo(i)) {
                // A float in a Yes/No column changes kind as well: 1.0 becomes the Integer -1, so
                // callers meet one kind for true and false.
                c.kind = Query::Cell::Integer;
                c.integer = d != 0 ? -1 : 0;
            } else {
                c.kind = Query::Cell::Real;
                c.real = d;
            }
            break;
        }
        case SQLITE_TEXT: {
            // The text first, then its length: the order SQLite asks for.
            const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
            c.kind = Query::Cell::Text;
            c.bytes = QByteArrayView(t, sqlite3_value_bytes(v));
            break;
        }
        case SQLITE_BLOB: {
            const auto* b = static_cast<const char*>(sqlite3_value_blob(v));
            c.kind = Query::Cell::Blob;
            c.bytes = QByteArrayView(b, sqlite3_value_bytes(v));
            break;
        }
        default:
            break;
    }
    return c;
}

}  // namespace

Query::Cell Query::cell(int i) const { return cellof(sqlite3_column_value(m_st->handle(), i), *m_st, i); }

// `out` must have room for `count` cells. It is filled from its start whatever `first` is: first 2
// and count 3 put columns 2 to 4 into out[0] to out[2].
void Query::cells(int first, int count, Cell* out) const {
    // One look-up of each column's value; its kind and contents are then
    // read from the value itself.
    sqlite3_stmt* st = m_st->handle();
    for (int k = 0; k < count; ++k) out[k] = cellof(sqlite3_column_value(st, first + k), *m_st, first + k);
}

std::optional<double> Query::Cell::number() const {
    switch (kind) {
        case Integer:
            return double(integer);
        case Real:
            return real;
        case Text:
            // Text is parsed at each call and may yield no number; blobs and NULL never do. Yes/No
            // needs no handling here, since cellof has already applied it.
            return num::numberOf(QString::fromUtf8(bytes));
        default:
            return std::nullopt;
    }
}

QVariant Query::Cell::value() const {
    switch (kind) {
        case Integer: return QVariant(integer);
        case Real: return QVariant(real);
        case Text: return QVariant(QString::fromUtf8(bytes));
        case Blob: return QVariant(bytes.toByteArray());
        case Null: break;
    }
    return {};
}

QString storedText(const QVariant& v) {
    if (!v.isValid()) return {};
    // Doubles must be caught before the toString() below, which would format them by QVariant's
    // rules instead of num::plainText's.
    if (v.typeId() == QMetaType::Double) return num::plainText(v.toDouble());
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// A bool true gives 1 here, not the -1 of a Yes/No column. Types not listed, byte arrays and
// invalid values among them, give nullopt.
std::optional<double> storedNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Double:
        case QMetaType::Bool:
            return v.toDouble();
        case QMetaType::QString:
            return num::numberOf(v.toString());
        default:
            return std::nullopt;
    }
}

// SQLite's sum() uses compensated (Kahan-Babuska) summation from 3.43.0 on, numbered 3043000;
// before that it added doubles one after another. The library linked at run time is asked, not the
// header compiled against.
bool sumaddsplainly() { return sqlite3_libversion_number() < 3043000; }

QStringList queryplan(Database& db, const QString& sql, const QVariantList& params) {
    QStringList steps;
    // With this prefix SQLite reports its plan as rows and does not run `sql` itself, so even a
    // write changes nothing.
    Query q(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    q.bind(params);
    while (q.next()) steps << q.text(3);  // id, parent, notused, detail
    return steps;
}

QByteArray nocasekey(QByteArrayView text) {
    QByteArray key(text.data(), text.size());
    // Folds ASCII letters only, as SQLite's NOCASE collation does. Bytes of multi-byte UTF-8
    // characters lie outside A-Z and stay whole: "ÄB" becomes "Äb".
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return key;
}

}  // namespace gj::db
