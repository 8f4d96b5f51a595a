/*
 * Runs a query on the quota library and copies its whole result into memory, so that the values
 * are later read by row and column without going back to the database. libraryread is the way in:
 * it asks the cache held by the session, or the library itself when the session holds none. The
 * cache finds an earlier read by its SQL and parameters, and LibraryReadScope decides how long a
 * cache stays on the session.
 */
#include "sheet/library_reads.h"

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"

namespace gj::sheet {

namespace {

LibraryRows readrows(db::Database& library, const QString& sql, const QVariantList& params) {
    db::Recordset r = library.query(sql, params);
    QList<QVariantList> rows;
    for (; !r.eof(); r.moveNext()) {
        QVariantList row;
        row.reserve(r.fieldCount());
        for (int i = 0; i < r.fieldCount(); ++i) row << r.field(i);
        rows << row;
    }
    return LibraryRows(r.fieldNames(), std::move(rows));
}

// The key of a read: its SQL and each parameter with its type, so that 1
// and "1" stay apart.
QString readkey(const QString& sql, const QVariantList& params) {
    QString key = sql;
    for (const QVariant& p : params) {
        key += QChar(0x1f);
        // A null gives the same key whatever its type. It can't be taken for a value, since values
        // begin with their type number: the int 1 gives "2:1", the string "1" gives "10:1".
        if (p.isNull()) key += QStringLiteral("null");
        else key += QString::number(p.typeId()) + QLatin1Char(':') + p.toString();
    }
    return key;
}

}  // namespace

LibraryRows::LibraryRows(QStringList names, QList<QVariantList> rows) : m_names(std::move(names)), m_rows(std::move(rows)) {
    // A repeated name (joins may give two "id") finds the first.
    for (int i = int(m_names.size()) - 1; i >= 0; --i) m_index.insert(m_names.at(i).toLower(), i);
}

int LibraryRows::column(const QString& name) const { return m_index.value(name.toLower(), -1); }

QVariant LibraryRows::field(int row, int column) const {
    if (row < 0 || row >= m_rows.size()) return {};
    // value() answers an invalid QVariant for a column out of range, so the -1 of an unknown name
    // needs no test of its own.
    return m_rows.at(row).value(column);
}

QVariant LibraryRows::field(int row, const QString& name) const { return field(row, column(name)); }

QString LibraryRows::text(int row, const QString& name) const { return text(row, column(name)); }

double LibraryRows::number(int row, const QString& name) const { return number(row, column(name)); }

QString LibraryRows::text(int row, int column) const {
    const QVariant v = field(row, column);
    if (!v.isValid()) return {};
    if (v.typeId() == QMetaType::Double) return num::plainText(v.toDouble());
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// A value that is no number reads as 0, so callers can't tell it from a stored 0.
double LibraryRows::number(int row, int column) const { return db::storedNumber(field(row, column)).value_or(0.0); }

// Called first by read and kept, so that reads and kept values belong to the same connection, told
// apart by its address.
void LibraryReadCache::use(const db::Database& library) {
    if (m_library == &library) return;
    m_reads.clear();
    m_kept.clear();
    m_library = &library;
}

// The reference stays good while other keys are added, but not once another library is passed in.
std::any& LibraryReadCache::kept(db::Database& library, const QString& key) {
    use(library);
    return m_kept[key];
}

LibraryRows LibraryReadCache::read(db::Database& library, const QString& sql, const QVariantList& params) {
    use(library);
    const QString key = readkey(sql, params);
    if (const auto it = m_reads.constFind(key); it != m_reads.cend()) return *it;
    LibraryRows rows = readrows(library, sql, params);
    // An empty result is stored too, so a code the library lacks is asked for only once.
    m_reads.insert(key, rows);
    return rows;
}

LibraryRows libraryread(project::ProjectSession& s, db::Database& library, const QString& sql, const QVariantList& params) {
    if (s.rowengine.libraryreads) return s.rowengine.libraryreads->read(library, sql, params);
    return readrows(library, sql, params);
}

// The earlier cache is remembered before the new one replaces it; nested scopes must therefore end
// in reverse order.
LibraryReadScope::LibraryReadScope(project::ProjectSession& s) : m_s(s), m_before(s.rowengine.libraryreads) {
    s.rowengine.libraryreads = std::make_shared<LibraryReadCache>();
}

LibraryReadScope::~LibraryReadScope() { m_s.rowengine.libraryreads = m_before; }

}  // namespace gj::sheet
