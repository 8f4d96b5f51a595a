#include "platform/db/database.h"
#include "platform/db/fault_count.h"

#include "platform/db/db_internal.h"
#include "platform/db/recordset.h"
#include "platform/db/value_limit.h"
#include "platform/files/file_access.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTime>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace gj::db {

namespace {
// Why a statement or commit fails inside a transaction SQLite ended itself.
const QString kLostTransaction = QStringLiteral("The transaction was rolled back after an error.");
// faultcount()
thread_local qint64 tFaults = 0;
}  // namespace

qint64 faultcount() { return tFaults; }

namespace detail {

namespace {

QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }

// Skips blanks, ';' and comments; true when nothing else is left.
bool onlyTrivia(const char* p, const char* end) {
    while (p < end) {
        const char ch = *p;
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\f' || ch == ';') {
            ++p;
        } else if (ch == '-' && p + 1 < end && p[1] == '-') {
            while (p < end && *p != '\n') ++p;
        } else if (ch == '/' && p + 1 < end && p[1] == '*') {
            p += 2;
            while (p + 1 < end && !(p[0] == '*' && p[1] == '/')) ++p;
            p = (p + 1 < end) ? p + 2 : end;
        } else {
            return false;
        }
    }
    return true;
}

const char* const kTxnRefused =
    "Transactions are opened only through the program's transaction guard; "
    "BEGIN, COMMIT, ROLLBACK, SAVEPOINT and RELEASE are not accepted as SQL text.";

}  // namespace

QString errorText(const Connection& c, const QString& what) {
    QString msg;
    if (c.deniedTxn)
        msg = QString::fromUtf8(kTxnRefused);
    else if (c.db)
        msg = QString::fromUtf8(sqlite3_errmsg(c.db));
    else
        msg = QStringLiteral("the database is not open");
    QString text = what.isEmpty() ? msg : what + QStringLiteral(": ") + msg;
    if (!c.path.isEmpty()) text += QStringLiteral(" (file %1)").arg(nativePath(c.path));
    return text;
}

DbFault classify(int code, int sysErrno, const QString& engineText, QString* name) {
    const auto permission = [](int e) { return e == EACCES || e == EPERM || e == EROFS; };
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        return DbFault::Damaged;
    case SQLITE_FULL:
        return DbFault::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return DbFault::NoPermission;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbFault::Busy;
    case SQLITE_CANTOPEN:
        if (permission(sysErrno)) return DbFault::NoPermission;
        if (sysErrno == ENOENT) return DbFault::Missing;
        return DbFault::ReadWrite;
    case SQLITE_IOERR:
        // No room left, on the disk or in the user's quota or file size.
        if (sysErrno == ENOSPC || sysErrno == EDQUOT || sysErrno == EFBIG) return DbFault::DiskFull;
        if (permission(sysErrno)) return DbFault::NoPermission;
        return DbFault::ReadWrite;
    case SQLITE_ERROR: {
        // The engine's own words are the only sign of these two.
        static const QRegularExpression table(QStringLiteral("^no such table: (\\S+)"));
        static const QRegularExpression column(
            QStringLiteral("^(?:no such column: (\\S+)|table \\S+ has no column named (\\S+))"));
        if (const auto m = table.match(engineText); m.hasMatch()) {
            if (name) *name = m.captured(1);
            return DbFault::MissingTable;
        }
        if (const auto m = column.match(engineText); m.hasMatch()) {
            if (name) *name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
            return DbFault::MissingColumn;
        }
        if (engineText.startsWith(QLatin1String("malformed database schema"))) return DbFault::Damaged;
        return DbFault::Other;
    }
    default:
        return DbFault::Other;
    }
}

void fail(const Connection& c, const QString& what) {
    const QString engineText = c.db && !c.deniedTxn ? QString::fromUtf8(sqlite3_errmsg(c.db)) : QString();
    const int code = c.db && !c.deniedTxn ? sqlite3_extended_errcode(c.db) : SQLITE_MISUSE;
    const int sysErrno = c.db ? sqlite3_system_errno(c.db) : 0;
    QString name;
    const DbFault fault = classify(code, sysErrno, engineText, &name);
    throw DbError(fault, c.path, errorText(c, what), name);
}

void failText(const Connection& c, const QString& text) { failFault(c, DbFault::Other, text); }

void failFault(const Connection& c, DbFault fault, const QString& text, const QString& name) {
    QString t = text;
    if (!c.path.isEmpty()) t += QStringLiteral(" (file %1)").arg(nativePath(c.path));
    throw DbError(fault, c.path, t, name);
}

Statement::Statement(Connection& c, const QString& sql) : m_c(c) {
    if (!c.db) failText(c, QStringLiteral("The database is not open."));
    // Under a scope the statement is kept apart, by what the scope allows.
    const QString key = c.authorizerScopes == 0 ? sql : sql + QChar(0x1f) + c.scopeKey;
    m_stmt = c.cache.take(key, c.schemaGeneration, &m_shape, &m_place);
    if (m_stmt) {
        m_reused = true;
        m_cacheKey = key;
        m_generation = c.schemaGeneration;
        return;
    }
    m_generation = c.schemaGeneration;
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    c.deniedTxn = false;
    const int rc = sqlite3_prepare_v2(c.db, utf8.constData(), int(utf8.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        fail(c);
    }
    if (!m_stmt) failText(c, QStringLiteral("Empty SQL statement."));
    if (tail && !onlyTrivia(tail, utf8.constData() + utf8.size())) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        failText(c, QStringLiteral("Only one SQL statement can be run at a time."));
    }
    m_cacheKey = key;
}

Statement::Statement(Connection& c, const QByteArray& utf8, int* offset) : m_c(c) {
    if (!c.db) failText(c, QStringLiteral("The database is not open."));
    const char* start = utf8.constData() + *offset;
    const char* tail = nullptr;
    c.deniedTxn = false;
    const int rc = sqlite3_prepare_v2(c.db, start, int(utf8.size()) - *offset, &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        QString excerpt = QString::fromUtf8(start, std::min<qsizetype>(200, utf8.size() - *offset)).simplified();
        fail(c, QStringLiteral("In the statement \"%1\"").arg(excerpt));
    }
    *offset = tail ? int(tail - utf8.constData()) : int(utf8.size());
}

Statement::~Statement() {
    if (!m_stmt) return;
    // Back to the cache, unless the connection closed meanwhile.
    if (!m_cacheKey.isEmpty() && m_c.db) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        // The bytes of the texts it bound serve its next use, unless they
        // were many: a long text's memory is not held for that.
        constexpr size_t kKeptBytes = 16384;
        for (std::vector<char>& t : m_shape.texts)
            if (t.capacity() > kKeptBytes) std::vector<char>().swap(t);
        if (m_shape.spare.capacity() > kKeptBytes) std::vector<char>().swap(m_shape.spare);
        m_c.cache.give(m_cacheKey, m_stmt, m_generation, std::move(m_shape), m_place);
        return;
    }
    sqlite3_finalize(m_stmt);
}

void Statement::bindAll(const QVariantList& params) {
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    if (expected != params.size())
        failText(m_c, QStringLiteral("The statement takes %1 parameter(s) but %2 were given.")
                          .arg(expected)
                          .arg(params.size()));
    for (int i = 0; i < params.size(); ++i) bind(i + 1, params.at(i));
}

void Statement::bind(int index1, const QVariant& v) {
    int rc = SQLITE_OK;
    const int type = v.typeId();
    // For the kinds nearly every value arrives as, QVariant::isNull() tells
    // only whether the variant was made without a value: read in place.
    const bool common = type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double ||
                        type == QMetaType::QString || type == QMetaType::Bool;
    if (common ? v.data_ptr().is_null : !v.isValid() || v.isNull()) {
        // isNull() also covers a default-constructed QVariant of some type,
        // e.g. QVariant(QMetaType::fromType<double>()).
        rc = sqlite3_bind_null(m_stmt, index1);
    } else {
        switch (type) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_stmt, index1, v.toBool() ? -1 : 0);  // Yes/No
            break;
        // The kinds nearly every number arrives as are read in place.
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(m_stmt, index1, *static_cast<const qlonglong*>(v.constData()));
            break;
        case QMetaType::Int:
            rc = sqlite3_bind_int64(m_stmt, index1, *static_cast<const int*>(v.constData()));
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_stmt, index1, *static_cast<const double*>(v.constData()));
            break;
        case QMetaType::QString:
            rc = bindtext(index1, *static_cast<const QString*>(v.constData()));
            break;
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(m_stmt, index1, v.toLongLong());
            break;
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index1, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            if (b.isEmpty()) {  // an empty blob, not NULL
                rc = sqlite3_bind_zeroblob(m_stmt, index1, 0);
                break;
            }
            rc = sqlite3_bind_blob64(m_stmt, index1, b.constData(), sqlite3_uint64(b.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate:
            rc = sqlite3_bind_text(m_stmt, index1, v.toDate().toString(Qt::ISODate).toUtf8().constData(),
                                   -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QDateTime: {
            const QByteArray t = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            rc = sqlite3_bind_text(m_stmt, index1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            if (!v.canConvert<QString>())
                failText(m_c, QStringLiteral("A value of type %1 cannot be stored in the database.")
                                  .arg(QString::fromLatin1(v.typeName())));
            rc = bindtext(index1, v.toString());
            break;
        }
        }
    }
    if (rc != SQLITE_OK) fail(m_c, QStringLiteral("Cannot bind parameter %1").arg(index1));
}

int Statement::bindtext(int index1, QStringView text) {
    // Converted into the spare bytes and bound from there; only once SQLite
    // took them do they become the parameter's, the parameter's old bytes
    // the spare: a refused bind leaves the old ones bound, and they must
    // live on.
    std::vector<char>& bytes = m_shape.spare;
    utf8of(text, bytes);
    // An empty text is bound from a constant: no bytes may read as NULL.
    const int rc = sqlite3_bind_text64(m_stmt, index1, bytes.empty() ? "" : bytes.data(),
                                       sqlite3_uint64(bytes.size()), SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK) return rc;
    std::vector<std::vector<char>>& kept = m_shape.texts;
    if (kept.size() < size_t(index1)) kept.resize(size_t(index1));
    kept[size_t(index1) - 1].swap(bytes);
    return rc;
}

void utf8of(QStringView text, std::vector<char>& out) {
    const char16_t* s = text.utf16();
    const char16_t* const end = s + text.size();
    out.resize(size_t(text.size()) * 3);
    char* p = out.data();
    while (s < end) {
        const char16_t u = *s++;
        if (u < 0x80) {
            *p++ = char(u);
        } else if (u < 0x800) {
            *p++ = char(0xC0 | (u >> 6));
            *p++ = char(0x80 | (u & 0x3F));
        } else if (!QChar::isSurrogate(u)) {
            *p++ = char(0xE0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && s < end && QChar::isLowSurrogate(*s)) {
            const char32_t c = QChar::surrogateToUcs4(u, *s++);
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        } else {
            *p++ = '?';
        }
    }
    out.resize(size_t(p - out.data()));
}

namespace {
// A failure of the disk, the file, the memory or the connection, not of
// the statement: a read that meets one fails its caller's work as a write
// would.
bool runfault(int rc) {
    switch (rc & 0xff) {
    case SQLITE_INTERRUPT:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_NOMEM:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_ABORT:
        return true;
    default:
        return false;
    }
}
}  // namespace

bool Statement::step() {
    // A write inside a transaction that SQLite ended itself after an error
    // (a full disk, an interrupt) would commit on its own: refused, so the
    // work of the transaction's owner stays all or nothing.
    if (m_c.depth > 0 && sqlite3_get_autocommit(m_c.db) && !sqlite3_stmt_busy(m_stmt) &&
        !sqlite3_stmt_readonly(m_stmt))
    {
        ++tFaults;
        failText(m_c, kLostTransaction);
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    if (!sqlite3_stmt_readonly(m_stmt) || runfault(rc)) ++tFaults;
    fail(m_c);
}

int Statement::run() {
    const sqlite3_int64 before = sqlite3_total_changes64(m_c.db);
    while (step()) {
    }
    // changes() keeps the count of the last INSERT/UPDATE/DELETE; a statement
    // that changed nothing (DDL, a SELECT) must answer 0, not that old count.
    return sqlite3_total_changes64(m_c.db) != before ? sqlite3_changes(m_c.db) : 0;
}

void Statement::reset() { sqlite3_reset(m_stmt); }

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }

namespace {
// How many times SQLite has prepared the statement anew since it was made.
int reprepares(sqlite3_stmt* st) { return sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0); }
}  // namespace

QString Statement::columnName(int i) const {
    const QStringList& names = columnNames();
    return i >= 0 && i < names.size() ? names.at(i) : QString();
}

const QStringList& Statement::columnNames() const {
    const int at = reprepares(m_stmt);
    if (m_shape.namesAt != at) {
        const int n = columnCount();
        m_shape.names.clear();
        m_shape.names.reserve(n);
        for (int k = 0; k < n; ++k) m_shape.names << QString::fromUtf8(sqlite3_column_name(m_stmt, k));
        m_shape.namesAt = at;
        m_shape.index.clear();
    }
    return m_shape.names;
}

const QHash<QString, int>& Statement::columnIndex() const {
    const QStringList& names = columnNames();
    if (m_shape.index.isEmpty() && !names.isEmpty()) m_shape.index = nameIndex(names);
    return m_shape.index;
}

QHash<QString, int> nameIndex(const QStringList& names) {
    QHash<QString, int> index;
    index.reserve(names.size());
    for (int i = int(names.size()) - 1; i >= 0; --i) index.insert(names.at(i).toLower(), i);
    return index;
}

QString Statement::declaredType(int i) const {
    const char* t = sqlite3_column_decltype(m_stmt, i);
    return t ? QString::fromUtf8(t) : QString();
}

QString Statement::sqlText() const { return QString::fromUtf8(sqlite3_sql(m_stmt)); }

void Statement::readYesNo() const {
    m_yesNoRead = true;
    const int at = reprepares(m_stmt);
    if (m_shape.yesNoAt == at) return;
    const int n = columnCount();
    m_shape.yesNo.assign(size_t(n), 0);
    for (int k = 0; k < n; ++k)
        if (declaredYesNo(sqlite3_column_decltype(m_stmt, k))) m_shape.yesNo[size_t(k)] = 1;
    m_shape.yesNoAt = at;
}

QVariant Statement::value(int i) const {
    // The column's value fetched once; its kind and contents read from it.
    sqlite3_value* v = sqlite3_column_value(m_stmt, i);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
        const qint64 n = sqlite3_value_int64(v);
        // A Yes/No column reads back -1/0 even when SQL stored TRUE (1).
        if (isYesNo(i)) return QVariant(qint64(n != 0 ? -1 : 0));
        return QVariant(n);
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        if (isYesNo(i)) return QVariant(qint64(d != 0 ? -1 : 0));
        return QVariant(d);
    }
    case SQLITE_TEXT: {
        // The text first, then its length: the order SQLite asks for.
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return QVariant(QString::fromUtf8(t, sqlite3_value_bytes(v)));
    }
    case SQLITE_BLOB: {
        const auto* b = static_cast<const char*>(sqlite3_value_blob(v));
        return QVariant(QByteArray(b, sqlite3_value_bytes(v)));
    }
    default:
        return QVariant();
    }
}

QString TableRef::qualified() const {
    if (schema.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0) return quoteIdentifier(name);
    return quoteIdentifier(schema) + QLatin1Char('.') + quoteIdentifier(name);
}

namespace {

bool lookupIn(Connection& c, const QString& schema, const QString& name, TableRef* out) {
    Statement st(c, QStringLiteral("SELECT name, type FROM %1.sqlite_schema WHERE type IN ('table','view') "
                                   "AND name = ? COLLATE NOCASE AND substr(name, 1, 7) <> 'sqlite_'")
                        .arg(quoteIdentifier(schema)));
    st.bind(1, name);
    if (!st.step()) return false;
    if (out) {
        out->schema = schema;
        out->name = st.value(0).toString();
        out->isView = st.value(1).toString() == QLatin1String("view");
    }
    return true;
}

}  // namespace

// Whether the connection's schema cache may be used: emptied first when
// main's schema changed since it was filled (the cookie counts every change,
// by any connection, and goes back with a rollback; schemaGeneration counts
// this connection's own). Not while an AuthorizerScope is open, whose check
// could refuse the pragma.
bool schemacache(Connection& c) {
    if (c.scope || c.authorizerScopes > 0) return false;
    qint64 cookie = 0;
    try {
        Statement st(c, QStringLiteral("PRAGMA main.schema_version"));
        if (!st.step()) return false;
        cookie = sqlite3_column_int64(st.handle(), 0);
    } catch (const DbError&) {
        return false;
    }
    Connection::SchemaCache& k = c.schema;
    if (k.cookie != cookie || k.generation != c.schemaGeneration) {
        k.tables.clear();
        k.columns.clear();
        k.cookie = cookie;
        k.generation = c.schemaGeneration;
    }
    return true;
}

bool resolveTable(Connection& c, const QString& name, TableRef* out) {
    if (name.isEmpty()) return false;
    const bool cached = schemacache(c);
    if (cached)
        if (const auto it = c.schema.tables.constFind(name); it != c.schema.tables.cend() && *it) {
            if (out) *out = **it;
            return true;
        }
    TableRef found;
    if (!(cached && c.schema.tables.contains(name))) {
        const bool inmain = lookupIn(c, QStringLiteral("main"), name, &found);
        if (cached) c.schema.tables.insert(name, inmain ? std::optional<TableRef>(found) : std::nullopt);
        if (inmain) {
            if (out) *out = found;
            return true;
        }
    }
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot <= 0) return false;
    Statement st(c, QStringLiteral("SELECT name FROM pragma_database_list WHERE name = ? COLLATE NOCASE"));
    st.bind(1, name.left(dot));
    if (!st.step()) return false;
    const QString schema = st.value(0).toString();
    return lookupIn(c, schema, name.mid(dot + 1), out);
}

TableRef requireTable(Connection& c, const QString& name) {
    TableRef t;
    if (!resolveTable(c, name, &t))
        failFault(c, DbFault::MissingTable, QStringLiteral("The table \"%1\" does not exist.").arg(name), name);
    return t;
}

QList<ColumnDetail> readColumns(Connection& c, const TableRef& t);

QList<ColumnDetail> tableColumns(Connection& c, const TableRef& t) {
    if (t.schema != QLatin1String("main") || !schemacache(c)) return readColumns(c, t);
    if (const auto it = c.schema.columns.constFind(t.name); it != c.schema.columns.cend()) return *it;
    const QList<ColumnDetail> out = readColumns(c, t);
    c.schema.columns.insert(t.name, out);
    return out;
}

QList<ColumnDetail> readColumns(Connection& c, const TableRef& t) {
    QList<ColumnDetail> out;
    Statement st(c, QStringLiteral("SELECT name, type, pk, dflt_value FROM pragma_table_info(?, ?) ORDER BY cid"));
    st.bind(1, t.name);
    st.bind(2, t.schema);
    int pkCount = 0;
    while (st.step()) {
        ColumnDetail d;
        d.info.name = st.value(0).toString();
        d.declared = st.value(1).toString();
        d.primaryKey = st.value(2).toLongLong() > 0;
        d.defaultSql = st.value(3).toString();
        const ColumnInfo k = kindFromDeclared(d.declared);
        d.info.kind = k.kind;
        d.info.size = k.size;
        pkCount += d.primaryKey ? 1 : 0;
        out.append(d);
    }
    // INTEGER PRIMARY KEY is the rowid itself: the AutoNumber column.
    if (pkCount == 1)
        for (ColumnDetail& d : out)
            if (d.primaryKey && d.declared.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                d.info = {d.info.name, ColumnKind::AutoNumber, 0};
    return out;
}

int programAuthorizer(void* userData, int action, const char* a1, const char* a2, const char* a3, const char* a4) {
    auto* c = static_cast<Connection*>(userData);
    if (c->scope) return c->scopecheck(c->scope, action, a1, a2, a3, a4);
    if ((action == SQLITE_TRANSACTION || action == SQLITE_SAVEPOINT) && !c->internalTxn) {
        c->deniedTxn = true;
        return SQLITE_DENY;
    }
    switch (action) {
    case SQLITE_CREATE_INDEX: case SQLITE_CREATE_TABLE: case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE: case SQLITE_CREATE_TEMP_TRIGGER: case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER: case SQLITE_CREATE_VIEW: case SQLITE_DROP_INDEX: case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX: case SQLITE_DROP_TEMP_TABLE: case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW: case SQLITE_DROP_TRIGGER: case SQLITE_DROP_VIEW: case SQLITE_ATTACH:
    case SQLITE_DETACH: case SQLITE_ALTER_TABLE: case SQLITE_CREATE_VTABLE: case SQLITE_DROP_VTABLE:
        // Kept statements would tell the old columns until they step.
        ++c->schemaGeneration;
        break;
    case SQLITE_PRAGMA:
        // Setting where temporary data goes closes the temporary database
        // under the statements kept: stepped again, one that reads it
        // would read a closed file.
        if (a2 && qstricmp(a1, "temp_store") == 0) ++c->schemaGeneration;
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

}  // namespace detail

using detail::Connection;
using detail::need;
using detail::Statement;

namespace {


// SQLite counts every allocation it makes for its memory statistics, under
// a process-wide mutex taken twice per allocation (a row written allocates
// dozens of times). The program reads no such statistic and sets no heap
// limit, so the counting is turned off, once, before SQLite starts; when
// something started SQLite earlier the call is refused and nothing changes.
void startlibrary() {
    static const int started = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return sqlite3_initialize();
    }();
    (void)started;
}

void configure(Connection& c) {
    sqlite3_extended_result_codes(c.db, 1);
    sqlite3_busy_timeout(c.db, 3000);
    // A damaged or hostile file must not be able to run code or corrupt
    // memory: defensive mode, untrusted schema, cell size checks.
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // The program uses no triggers: one carried in a file must never run on
    // the program's own writes (a trigger of a project, library or price
    // file could empty or alter other tables behind every update).
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_exec(c.db, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
    // See value_limit.h.
    sqlite3_limit(c.db, SQLITE_LIMIT_LENGTH, kMostValueBytes);
    // A repricing or roll-up rewrites every row of a sheet in one
    // transaction; with SQLite's default 2 MB of page cache the changed
    // pages spill to the file before the commit, each of them written
    // twice. A database that is written gets up to 32 MB, taken only as
    // pages are read.
    if (!c.readOnly) sqlite3_exec(c.db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    sqlite3_set_authorizer(c.db, detail::programAuthorizer, &c);
    detail::registerFunctions(c.db);
}

// Whether a table's CREATE text holds the word AS (any case) standing
// alone: a computed column is declared "[GENERATED ALWAYS] AS (…)", and
// SQLite builds the table from this text. Only ASCII letters, digits and
// '_' count as part of a word here (SQLite counts '$' and every byte past
// ASCII as well), so a text may be taken for a candidate it is not, never
// the other way.
bool holdsasword(const char* sql) {
    if (!sql) return false;
    const auto wordchar = [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
    };
    for (const char* p = sql; p[0] && p[1]; ++p) {
        if ((p[0] | 0x20) != 'a' || (p[1] | 0x20) != 's') continue;
        if ((p == sql || !wordchar(p[-1])) && !wordchar(p[2])) return true;
    }
    return false;
}

// A column SQLite computes as it reads (or writes) the row: the program
// makes none, and one in a file from outside could make every read of a
// small file compute gigabytes (zeroblob of any length, row after row).
// Such a file is refused as altered, before anything reads it. Only the
// tables whose text could declare one are asked for their columns: each
// question prepares a statement of its own, and the program's tables
// (some fifty to a project) declare none.
void refusecomputedcolumns(Connection& c) {
    QStringList candidates;
    {
        Statement st(c, QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'table'"));
        while (st.step())
            if (holdsasword(reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), 1))))
                candidates << st.value(0).toString();
    }
    for (const QString& table : std::as_const(candidates)) {
        Statement st(c, QStringLiteral("SELECT name FROM pragma_table_xinfo(?1) WHERE hidden IN (2, 3) LIMIT 1"));
        st.bind(1, table);
        if (st.step())
            throw DbError(DbFault::Damaged, c.path,
                          QStringLiteral("the column %1 of the table %2 is computed by SQLite (a generated column): "
                                         "the file was altered by another program")
                              .arg(st.value(0).toString(), table));
    }
}

void runInternal(Connection& c, const char* sql) {
    detail::InternalTxnScope scope(c);
    c.deniedTxn = false;
    char* err = nullptr;
    if (sqlite3_exec(c.db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(c.db));
        sqlite3_free(err);
        detail::failText(c, msg);
    }
}

QString savepointName(int level) { return QStringLiteral("gj_level_%1").arg(level); }

// Opens (BEGIN, SAVEPOINT) or ends (COMMIT, RELEASE) a transaction level as
// runInternal does, with a statement prepared once per level: a long job
// opens and ends an inner level for each row it writes. Under an
// AuthorizerScope every statement meets the scope's check, so there the
// text is prepared and checked anew.
void runGuard(Connection& c, int level, bool ending) {
    const QByteArray sql = level == 1 ? QByteArray(ending ? "COMMIT" : "BEGIN")
                                      : (ending ? "RELEASE " : "SAVEPOINT ") + savepointName(level).toLatin1();
    if (c.scope) return runInternal(c, sql.constData());
    detail::InternalTxnScope scope(c);
    c.deniedTxn = false;
    sqlite3_stmt*& st = c.cache.guardStatement(level, ending);
    if (!st && sqlite3_prepare_v2(c.db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(c.db));
        sqlite3_finalize(st);
        st = nullptr;
        detail::failText(c, msg);
    }
    if (sqlite3_step(st) != SQLITE_DONE) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(c.db));
        sqlite3_reset(st);
        detail::failText(c, msg);
    }
    sqlite3_reset(st);
}

QString sqlLiteral(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d)) throw DbError(DbFault::Other, {}, QStringLiteral("A default value must be a finite number."));
        return QString::number(d, 'g', 17);
    }
    case QMetaType::QByteArray:
        return QStringLiteral("X'%1'").arg(QString::fromLatin1(v.toByteArray().toHex()));
    default: {
        QString t = v.toString();
        t.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + t + QLatin1Char('\'');
    }
    }
}

QString columnDefinition(const ColumnDef& col) {
    if (col.name.isEmpty()) throw DbError(DbFault::Other, {}, QStringLiteral("A column needs a name."));
    QString def = quoteIdentifier(col.name) + QLatin1Char(' ') + declaredType(col.kind, col.size);
    if (col.kind == ColumnKind::AutoNumber) return def + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    if (col.kind == ColumnKind::Text || col.kind == ColumnKind::Memo) def += QStringLiteral(" COLLATE NOCASE");
    if (col.notNull) def += QStringLiteral(" NOT NULL");
    if (col.defaultValue.isValid() && !col.defaultValue.isNull())
        def += QStringLiteral(" DEFAULT ") + sqlLiteral(col.defaultValue);
    return def;
}

}  // namespace

// ---------------------------------------------------------------- DbError

namespace {

QHash<QString, QString>& shownnames() {
    static QHash<QString, QString> names;
    return names;
}

QMutex& shownnamesmutex() {
    static QMutex m;
    return m;
}

QString pathkey(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

}  // namespace

void setshownname(const QString& path, const QString& shown) {
    if (path.isEmpty()) return;
    QMutexLocker lock(&shownnamesmutex());
    shownnames().insert(pathkey(path), shown);
}

void clearshownname(const QString& path) {
    if (path.isEmpty()) return;
    QMutexLocker lock(&shownnamesmutex());
    shownnames().remove(pathkey(path));
}

QString shownname(const QString& path) {
    if (path.isEmpty()) return {};
    const QString key = pathkey(path);
    QString shown;
    {
        QMutexLocker lock(&shownnamesmutex());
        shown = shownnames().value(key);
    }
    return QDir::toNativeSeparators(shown.isEmpty() ? key : shown);
}

QString faulttext(DbFault fault, const QString& shown, const QString& name) {
    const QString file = shown.isEmpty() ? QStringLiteral("数据库") : QStringLiteral("文件[%1]").arg(shown);
    switch (fault) {
    case DbFault::Damaged:
        return file + QStringLiteral("已损坏，或不是本程序的文件。");
    case DbFault::MissingTable:
        return file + QStringLiteral("缺少数据表[%1]：文件已损坏，或不是本程序的文件。").arg(name);
    case DbFault::MissingColumn:
        return file + QStringLiteral("的数据表缺少字段[%1]：文件已损坏，或不是本程序的文件。").arg(name);
    case DbFault::DiskFull:
        return QStringLiteral("磁盘已满，") + file + QStringLiteral("不能写入。");
    case DbFault::NoPermission:
        return QStringLiteral("没有权限读写") + file + QStringLiteral("（文件或文件夹是只读的）。");
    case DbFault::Busy:
        return file + QStringLiteral("正被另一个程序使用，请稍后再试。");
    case DbFault::ReadWrite:
        return QStringLiteral("读写") + file + QStringLiteral("时出错（磁盘或网络故障）。");
    case DbFault::Missing:
        return file + QStringLiteral("不存在。");
    case DbFault::Other:
        break;
    }
    if (shown.isEmpty()) return QStringLiteral("数据库操作未能完成。");
    return file + QStringLiteral("的数据未能读写。");
}

DbError::DbError(DbFault fault, const QString& file, const QString& detail, const QString& name)
    : common::UserError(faulttext(fault, shownname(file), name.section(QLatin1Char('.'), -1)), detail),
      m_fault(fault),
      m_file(file) {}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Database& db) : m_db(&db), m_level(db.transactionDepth() + 1) { db.begin(m_level); }

Transaction::~Transaction() {
    if (m_done) return;
    try {
        m_db->rollbackLevel(m_level);
    } catch (...) {
        // A destructor must not throw; the connection is left as SQLite has it.
    }
}

void Transaction::commit() {
    if (m_done) throw DbError(DbFault::Other, {}, QStringLiteral("The transaction has already ended."));
    m_db->commitLevel(m_level);
    m_done = true;
}

void Transaction::rollback() {
    if (m_done) throw DbError(DbFault::Other, {}, QStringLiteral("The transaction has already ended."));
    m_done = true;
    m_db->rollbackLevel(m_level);
}

// ---------------------------------------------------------------- Database

Database::Database() : d(std::make_unique<Impl>()) {}
Database::~Database() {
    try {
        close();
    } catch (...) {
    }
}
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        try {
            close();
        } catch (...) {
        }
        d = std::move(other.d);
    }
    return *this;
}

namespace {

// The "-wal" and "-shm" files SQLite made beside a file it then could not
// open (a header that asks for write-ahead mode, a damaged rest): removed
// when they were not there before and the log holds nothing.
void removeleftwalfiles(const QString& path, bool werethere) {
    if (werethere) return;
    const QFileInfo wal(path + QStringLiteral("-wal"));
    if (wal.exists() && wal.size() > 0) return;
    QFile::remove(wal.filePath());
    QFile::remove(path + QStringLiteral("-shm"));
}

}  // namespace

void Database::open(const QString& path, OpenMode mode) {
    close();
    if (!d) d = std::make_unique<Impl>();
    if (path.isEmpty()) throw DbError(DbFault::Missing, {}, QStringLiteral("No database file was given."));
    const QFileInfo fi(path);
    // An absolute path is never taken for an SQLite "file:" URI.
    const QString abs = fi.absoluteFilePath();
    const QString shown = QDir::toNativeSeparators(abs);
    int flags = 0;
    switch (mode) {
    case OpenMode::Create:
        if (fi.exists() || fi.isSymLink())
            throw DbError(DbFault::Other, abs,
                          QStringLiteral("Cannot create the database %1: the file already exists.").arg(shown));
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case OpenMode::ReadOnly:
    case OpenMode::ReadWrite:
        // A file in a folder this user may not enter looks missing; one it
        // may not read is told so in the user's words.
        switch (files::readproblem(abs)) {
            case files::ReadProblem::Missing:
                throw DbError(DbFault::Missing, abs, QStringLiteral("The database file %1 does not exist.").arg(shown));
            case files::ReadProblem::FolderClosed:
            case files::ReadProblem::FileClosed:
                throw DbError(files::unreadable(abs));
            default:
                break;
        }
        if (fi.isDir())
            throw DbError(DbFault::Damaged, abs, QStringLiteral("%1 is a folder, not a database file.").arg(shown));
        flags = mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
        break;
    }
    startlibrary();
    auto conn = std::make_shared<Connection>();
    conn->mode = mode;
    conn->readOnly = mode == OpenMode::ReadOnly;
    const bool walthere =
        QFileInfo::exists(abs + QStringLiteral("-wal")) || QFileInfo::exists(abs + QStringLiteral("-shm"));
    const int rc = sqlite3_open_v2(abs.toUtf8().constData(), &conn->db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = conn->db ? QString::fromUtf8(sqlite3_errmsg(conn->db)) : QStringLiteral("out of memory");
        const DbFault fault = conn->db ? detail::classify(sqlite3_extended_errcode(conn->db),
                                                          sqlite3_system_errno(conn->db), msg, nullptr)
                                       : DbFault::Other;
        sqlite3_close(conn->db);
        removeleftwalfiles(abs, walthere);
        throw DbError(fault, abs, QStringLiteral("Cannot open the database %1: %2").arg(shown, msg));
    }
    // A connection given up on goes with the statements it kept: SQLite
    // refuses to close a handle that still has any, and would keep the
    // file open and its memory for as long as the program runs.
    const auto giveup = [&conn] {
        conn->cache.clear();
        sqlite3_close(conn->db);
        conn->db = nullptr;
    };
    try {
        configure(*conn);
        // SQLite reads the file lazily; read the schema now so a file that is
        // not a database (or is damaged) is reported here, by name.
        Statement st(*conn, QStringLiteral("SELECT count(*) FROM sqlite_schema"));
        st.step();
        refusecomputedcolumns(*conn);
    } catch (const DbError& e) {
        giveup();
        removeleftwalfiles(abs, walthere);
        if (mode == OpenMode::Create) QFile::remove(abs);
        throw DbError(e.fault(), abs, QStringLiteral("Cannot open the database %1: %2").arg(shown, e.detail()));
    }
    if (mode == OpenMode::ReadWrite && sqlite3_db_readonly(conn->db, "main") == 1) {
        giveup();
        throw DbError(DbFault::NoPermission, abs,
                      QStringLiteral("Cannot open the database %1 for writing: the file is read-only.").arg(shown));
    }
    conn->path = abs;
    d->conn = std::move(conn);
}

void Database::openWritableOrReadOnly(const QString& path) {
    try {
        open(path, OpenMode::ReadWrite);
    } catch (const DbError& e) {
        if (e.fault() != DbFault::NoPermission) throw;
        open(path, OpenMode::ReadOnly);
    }
}

void Database::openMemory() {
    close();
    if (!d) d = std::make_unique<Impl>();
    startlibrary();
    auto conn = std::make_shared<Connection>();
    // ":memory:" by name only: SQLITE_OPEN_MEMORY would make every attached
    // database in-memory as well.
    if (sqlite3_open_v2(":memory:", &conn->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(conn->db);
        throw DbError(DbFault::Other, {}, QStringLiteral("Cannot open an in-memory database."));
    }
    configure(*conn);
    d->conn = std::move(conn);
}

namespace {

// Whether the file's header marks write-ahead mode: SQLite goes by the read
// version (byte 19) alone, whatever the write version says.
bool inwalmode(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(20);
    return head.size() == 20 && head.startsWith(QByteArray("SQLite format 3\0", 16)) && head.at(19) == 2;
}

// A read-only connection to a file in write-ahead mode leaves its "-wal"
// and "-shm" beside the file. A read-write connection that reads the file
// and closes removes them when it is the file's last connection (SQLite
// checkpoints and deletes them only then); a file that cannot be opened
// for writing keeps them.
void releasewalfiles(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
        SQLITE_OK)
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

}  // namespace

void Database::close() {
    if (!d || !d->conn) return;
    auto conn = std::move(d->conn);
    d->conn.reset();
    const bool tidy = conn->db && conn->readOnly && !conn->path.isEmpty() && inwalmode(conn->path);
    if (conn->db) {
        // Kept statements go first; a Query still alive finalizes its own
        // when it ends, and SQLite closes the handle then. SQLite rolls
        // back a transaction left open.
        conn->cache.clear();
        sqlite3_close_v2(conn->db);
        conn->db = nullptr;
    }
    conn->depth = 0;
    if (tidy) releasewalfiles(conn->path);
}

bool Database::isOpen() const { return d && d->conn && d->conn->db; }
bool Database::isReadOnly() const { return isOpen() && d->conn->readOnly; }
QString Database::path() const { return d && d->conn ? d->conn->path : QString(); }
sqlite3* Database::handle() const { return isOpen() ? d->conn->db : nullptr; }
int Database::transactionDepth() const { return isOpen() ? d->conn->depth : 0; }

qint64 Database::lastInsertId() const { return sqlite3_last_insert_rowid(need(d).db); }

int Database::execute(const QString& sql, const QVariantList& params) {
    Statement st(need(d), sql);
    st.bindAll(params);
    return st.run();
}

void Database::executeScript(const QString& sql) {
    Connection& c = need(d);
    const QByteArray utf8 = sql.toUtf8();
    int offset = 0;
    while (offset < utf8.size()) {
        const int start = offset;
        Statement st(c, utf8, &offset);
        if (st.isNull()) break;
        try {
            while (st.step()) {
            }
        } catch (const DbError& e) {
            const QString excerpt =
                QString::fromUtf8(utf8.constData() + start, std::min(200, offset - start)).simplified();
            throw DbError(e.fault(), e.file(), e.detail() + QStringLiteral(" - in the statement \"%1\"").arg(excerpt));
        }
    }
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) {
    Connection& c = need(d);
    Statement st(c, sql);
    st.bindAll(params);
    if (!st.step()) return {};
    return st.value(0);
}

// ---- schema

void Database::createTable(const QString& name, const QList<ColumnDef>& columns) {
    Connection& c = need(d);
    if (name.isEmpty()) detail::failText(c, QStringLiteral("A table needs a name."));
    if (columns.isEmpty()) detail::failText(c, QStringLiteral("The table \"%1\" needs at least one column.").arg(name));
    QStringList defs;
    for (const ColumnDef& col : columns) defs << columnDefinition(col);
    execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(name), defs.join(QStringLiteral(", "))));
}

void Database::addColumn(const QString& table, const ColumnDef& column) {
    Connection& c = need(d);
    const detail::TableRef t = detail::requireTable(c, table);
    if (column.kind == ColumnKind::AutoNumber)
        detail::failText(c, QStringLiteral("An AutoNumber column cannot be added to the existing table \"%1\".")
                                .arg(t.name));
    execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(t.qualified(), columnDefinition(column)));
}

void Database::dropTable(const QString& name) {
    Connection& c = need(d);
    const detail::TableRef t = detail::requireTable(c, name);
    execute(QStringLiteral("DROP %1 %2").arg(t.isView ? QStringLiteral("VIEW") : QStringLiteral("TABLE"), t.qualified()));
}

bool Database::hasTable(const QString& name) const {
    Connection& c = need(d);
    return detail::resolveTable(c, name, nullptr);
}

bool Database::hasColumn(const QString& table, const QString& column) const {
    Connection& c = need(d);
    detail::TableRef t;
    if (!detail::resolveTable(c, table, &t)) return false;
    for (const detail::ColumnDetail& col : detail::tableColumns(c, t))
        if (col.info.name.compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString Database::tableName(const QString& name) const {
    Connection& c = need(d);
    detail::TableRef t;
    if (!detail::resolveTable(c, name, &t)) return {};
    if (t.schema.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0) return t.name;
    return t.schema + QLatin1Char('.') + t.name;
}

QStringList Database::tables() const {
    Connection& c = need(d);
    Statement st(c, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' "
                                   "AND substr(name, 1, 7) <> 'sqlite_' ORDER BY rowid"));
    QStringList out;
    while (st.step()) out << st.value(0).toString();
    return out;
}

QStringList Database::views() const {
    Connection& c = need(d);
    Statement st(c, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'view' ORDER BY rowid"));
    QStringList out;
    while (st.step()) out << st.value(0).toString();
    return out;
}

QList<ColumnInfo> Database::columns(const QString& table) const {
    Connection& c = need(d);
    QList<ColumnInfo> out;
    for (const detail::ColumnDetail& col : detail::tableColumns(c, detail::requireTable(c, table))) out << col.info;
    return out;
}

QString Database::quotedTable(const QString& name) const {
    Connection& c = need(d);
    return detail::requireTable(c, name).qualified();
}

QString Database::quotedColumn(const QString& table, const QString& column) const {
    Connection& c = need(d);
    const detail::TableRef t = detail::requireTable(c, table);
    for (const detail::ColumnDetail& col : detail::tableColumns(c, t))
        if (col.info.name.compare(column, Qt::CaseInsensitive) == 0) return quoteIdentifier(col.info.name);
    detail::failFault(c, DbFault::MissingColumn, QStringLiteral("The table \"%1\" has no column \"%2\".").arg(t.name, column),
                      column);
}

int Database::copyRowsByName(const QString& fromTable, const QString& toTable, const QString& where,
                             const QVariantList& params) {
    Connection& c = need(d);
    const detail::TableRef from = detail::requireTable(c, fromTable);
    const detail::TableRef to = detail::requireTable(c, toTable);
    const QList<detail::ColumnDetail> fromCols = detail::tableColumns(c, from);
    QStringList names;
    for (const detail::ColumnDetail& tc : detail::tableColumns(c, to))
        for (const detail::ColumnDetail& fc : fromCols)
            if (fc.info.name.compare(tc.info.name, Qt::CaseInsensitive) == 0) {
                names << quoteIdentifier(tc.info.name);
                break;
            }
    if (names.isEmpty())
        detail::failText(c, QStringLiteral("The tables \"%1\" and \"%2\" have no column in common.")
                                .arg(from.name, to.name));
    const QString list = names.join(QStringLiteral(", "));
    QString sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(to.qualified(), list, from.qualified());
    if (!where.trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    return execute(sql, params);
}

int Database::insertSelectByName(const QString& toTable, const QString& selectSql, const QVariantList& params) {
    Connection& c = need(d);
    const detail::TableRef to = detail::requireTable(c, toTable);
    const QList<detail::ColumnDetail> toCols = detail::tableColumns(c, to);
    QStringList target;
    QStringList source;
    {
        Statement probe(c, selectSql);
        if (probe.columnCount() == 0) detail::failText(c, QStringLiteral("The statement gives no columns to insert."));
        for (int i = 0; i < probe.columnCount(); ++i) {
            const QString name = probe.columnName(i);
            bool found = false;
            for (const detail::ColumnDetail& tc : toCols)
                if (tc.info.name.compare(name, Qt::CaseInsensitive) == 0) {
                    if (target.contains(quoteIdentifier(tc.info.name)))
                        detail::failText(c, QStringLiteral("The column \"%1\" is given twice.").arg(name));
                    target << quoteIdentifier(tc.info.name);
                    source << quoteIdentifier(name);
                    found = true;
                    break;
                }
            if (!found)
                detail::failFault(c, DbFault::MissingColumn,
                                  QStringLiteral("The table \"%1\" has no column \"%2\".").arg(to.name, name), name);
        }
    }
    return execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM (%4)")
                       .arg(to.qualified(), target.join(QStringLiteral(", ")), source.join(QStringLiteral(", ")),
                            selectSql),
                   params);
}

// ---- compact and checks

bool Database::integrityOk() {
    Connection& c = need(d);
    try {
        Statement st(c, QStringLiteral("PRAGMA integrity_check"));
        if (!st.step()) return false;
        const QString first = st.value(0).toString();
        return first == QLatin1String("ok") && !st.step();
    } catch (const DbError&) {
        return false;  // a damaged file may fail the check itself
    }
}

void Database::compact(const QString& target) {
    Connection& c = need(d);
    const QFileInfo fi(target);
    const QString abs = fi.absoluteFilePath();
    const QString shown = QDir::toNativeSeparators(abs);
    auto failWith = [&](const QString& why, DbFault fault = DbFault::Other) -> void {
        throw DbError(fault, abs, QStringLiteral("Cannot compact the database into %1: %2").arg(shown, why));
    };
    if (target.isEmpty())
        throw DbError(DbFault::Missing, {}, QStringLiteral("No file was given to compact the database into."));
    if (c.depth > 0) failWith(QStringLiteral("a transaction is still open."));
    if (fi.isDir()) failWith(QStringLiteral("it is a folder."), DbFault::Damaged);
    if (!fi.absoluteDir().exists()) failWith(QStringLiteral("the folder does not exist."), DbFault::Missing);

    // The new file is written beside the target so the final rename stays on
    // one file system and replaces the target in one step.
    QString temp;
    {
        QTemporaryFile tf(fi.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.compact").arg(fi.fileName())));
        tf.setAutoRemove(false);
        if (!tf.open()) failWith(tf.errorString(), DbFault::NoPermission);
        temp = tf.fileName();
        tf.close();  // VACUUM INTO accepts an empty file
    }
    bool checked = false;
    try {
        vacuumInto(temp);
        Database check;
        check.open(temp, OpenMode::ReadOnly);
        checked = check.integrityOk();
        check.close();
    } catch (const DbError& e) {
        QFile::remove(temp);
        failWith(e.detail(), e.fault());
    }
    if (!checked) {
        QFile::remove(temp);
        failWith(QStringLiteral("the compacted copy failed its integrity check."), DbFault::Damaged);
    }
    const bool sameFile = !c.path.isEmpty() && fi.exists() &&
                          QFileInfo(c.path).canonicalFilePath() == fi.canonicalFilePath();
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                            std::filesystem::path(abs.toStdU16String()), ec);
    if (ec) {
        QFile::remove(temp);
        failWith(QString::fromLocal8Bit(ec.message().c_str()), DbFault::NoPermission);
    }
    if (sameFile) {
        // The old connection still reads the replaced file; open the new one.
        const QString path = c.path;
        const OpenMode mode = c.mode == OpenMode::Create ? OpenMode::ReadWrite : c.mode;
        close();
        open(path, mode);
    }
}

void Database::vacuumInto(const QString& target) {
    Connection& c = need(d);
    if (target.isEmpty()) throw DbError(DbFault::Other, {}, QStringLiteral("No file was given to copy the database into."));
    if (c.depth > 0)
        throw DbError(DbFault::Other, {}, QStringLiteral("Cannot copy the database while a transaction is open."));
    try {
        // VACUUM runs its own transaction on the new file.
        detail::InternalTxnScope scope(c);
        execute(QStringLiteral("VACUUM INTO ?"), {QFileInfo(target).absoluteFilePath()});
    } catch (const DbError&) {
        // A write stopped part-way (a full disk) leaves SQLite's journal of
        // the new file behind.
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(QFileInfo(target).absoluteFilePath() + QLatin1String(suffix));
        throw;
    }
}

// ---- transactions

void Database::begin(int level) {
    Connection& c = need(d);
    if (level != c.depth + 1) detail::failText(c, QStringLiteral("Transactions must be nested in order."));
    // A savepoint would open a transaction of its own.
    if (level > 1 && sqlite3_get_autocommit(c.db)) {
        ++tFaults;
        detail::failText(c, kLostTransaction);
    }
    runGuard(c, level, false);
    c.depth = level;
}

void Database::commitLevel(int level) {
    Connection& c = need(d);
    if (c.depth < level) detail::failText(c, QStringLiteral("The transaction was already rolled back."));
    if (c.depth > level) detail::failText(c, QStringLiteral("An inner transaction is still open."));
    if (sqlite3_get_autocommit(c.db)) {
        // SQLite ended the transaction itself after an error (disk full, I/O,
        // an interrupt). The levels around this one stay open to the
        // program, which writes nothing more in them: each ends by its
        // owner's commit (which fails) or rollback.
        c.depth = level - 1;
        ++tFaults;
        detail::failText(c, kLostTransaction);
    }
    runGuard(c, level, true);
    c.depth = level - 1;
}

void Database::rollbackLevel(int level) {
    if (!isOpen()) return;
    Connection& c = *d->conn;
    if (c.depth < level) return;  // already ended by an outer level
    if (sqlite3_get_autocommit(c.db)) {
        c.depth = level - 1;  // as in commitLevel
        return;
    }
    if (level == 1) {
        runInternal(c, "ROLLBACK");
    } else {
        const QByteArray sp = savepointName(level).toLatin1();
        runInternal(c, ("ROLLBACK TO " + sp + "; RELEASE " + sp).constData());
    }
    c.depth = level - 1;
}

// ---------------------------------------------------------------- free functions

QString declaredType(ColumnKind kind, int size) {
    switch (kind) {
    case ColumnKind::Text:
        return QStringLiteral("Text(%1)").arg(size > 0 ? size : 255);
    case ColumnKind::Memo:
        return QStringLiteral("Memo Text");
    case ColumnKind::Integer:
        return QStringLiteral("Short Integer");
    case ColumnKind::Long:
        return QStringLiteral("Long Integer");
    case ColumnKind::Double:
        return QStringLiteral("Double");
    case ColumnKind::YesNo:
        return QStringLiteral("YesNo Integer");
    case ColumnKind::AutoNumber:
        return QStringLiteral("INTEGER");
    case ColumnKind::DateTime:
        return QStringLiteral("DateTime Text");
    case ColumnKind::Binary:
        return QStringLiteral("Binary Blob");
    }
    return QStringLiteral("Memo Text");
}

ColumnInfo kindFromDeclared(const QString& declared) {
    const QString u = declared.simplified().toUpper();
    ColumnInfo info;
    auto has = [&](const char* word) { return u.contains(QLatin1String(word)); };
    auto size = [&]() {
        const int open = u.indexOf(QLatin1Char('('));
        const int close = u.indexOf(QLatin1Char(')'), open + 1);
        if (open < 0 || close < 0) return 255;
        bool ok = false;
        const int n = u.mid(open + 1, close - open - 1).split(QLatin1Char(',')).first().trimmed().toInt(&ok);
        return ok && n > 0 ? n : 255;
    };
    if (u.isEmpty())
        info.kind = ColumnKind::Binary;  // no declared type: no affinity
    else if (has("YESNO") || has("YES/NO") || u.startsWith(QLatin1String("BIT")) || has("BOOL") || has("LOGICAL"))
        info.kind = ColumnKind::YesNo;
    else if (has("AUTONUMBER") || has("COUNTER") || has("AUTOINCREMENT") || has("IDENTITY"))
        info.kind = ColumnKind::AutoNumber;
    else if (has("MEMO") || has("LONGTEXT") || has("LONGCHAR") || has("CLOB") || has("NOTE"))
        info.kind = ColumnKind::Memo;
    else if (has("BLOB") || has("BINARY") || has("OLE") || has("IMAGE"))
        info.kind = ColumnKind::Binary;
    else if (has("DATE") || has("TIME"))
        info.kind = ColumnKind::DateTime;
    else if (has("SHORT") || has("SMALLINT") || has("TINYINT") || has("BYTE") || has("INT16"))
        info.kind = ColumnKind::Integer;
    else if (has("INT") || has("LONG"))
        info.kind = ColumnKind::Long;
    else if (has("TEXT") || has("CHAR") || has("STRING")) {
        info.kind = ColumnKind::Text;
        info.size = size();
    } else
        info.kind = ColumnKind::Double;  // DOUBLE, REAL, FLOAT, NUMERIC, CURRENCY ...
    return info;
}

QString quoteIdentifier(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace gj::db
