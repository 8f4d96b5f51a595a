/*
 * Picks a reader from a file's first bytes, loads whole tables into memory through it, and
 * compares and orders the loaded rows. TableSource::open returns the reader; its columns and read
 * turn the caller's table name into the stored spelling and pass that to the reader's own
 * readcolumns or readtable. A SourceRow holds just a pointer to its SourceTable and an index, so
 * the table must outlive its rows and must not be moved. Filtering goes through sourceequal and
 * sorting through sourcecompare, and the two treat numeric text differently.
 */
#include "platform/db/table_source.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/db/recordset.h"
#include "platform/files/file_access.h"
#include "platform/numbers/numbers.h"

namespace gj::db {

namespace {

QString shownpath(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

bool isnumbervalue(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
        case QMetaType::Bool:
            return true;
        default:
            return false;
    }
}

// The number a value stands for when compared: a number, or a text that is
// a plain number.
std::optional<double> comparablenumber(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1.0 : 0.0;
    if (isnumbervalue(v)) return v.toDouble();
    double d = 0;
    if (v.typeId() == QMetaType::QString && num::isNumeric(v.toString().trimmed(), &d)) return d;
    return std::nullopt;
}

// The SQLite reader: the file opened read-only through the program's own
// database layer.
class SqliteSource : public TableSource {
public:
    explicit SqliteSource(const QString& path) : TableSource(Kind::Sqlite, path) {
        try {
            m_db.open(path, OpenMode::ReadOnly);
        } catch (const DbError& e) {
            throw SourceError(QStringLiteral("不能读取文件[%1]：%2").arg(shownpath(path), e.message()));
        }
    }

    QStringList tables() const override {
        QStringList out;
        // SQLite's internal tables are left out here, so tablename can't find them and a read of
        // one is reported as a missing table.
        for (const QString& t : m_db.tables())
            if (!t.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) out << t;
        return out;
    }

protected:
    QStringList readcolumns(const QString& storedname) const override {
        QStringList out;
        for (const ColumnInfo& c : m_db.columns(storedname)) out << c.name;
        return out;
    }

    SourceTable readtable(const QString& storedname) const override {
        // Lets a const read run statements; m_db is not itself a const member, so the cast is well
        // defined.
        auto& d = const_cast<Database&>(m_db);
        try {
            // The count is an extra query, made only when a watch is set; otherwise total stays 0
            // and watchrow ignores it.
            const qint64 total =
                watch() ? d.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoteIdentifier(storedname))).toLongLong()
                        : 0;
            Recordset rs = d.query(QStringLiteral("SELECT * FROM %1").arg(quoteIdentifier(storedname)));
            const QStringList names = rs.fieldNames();
            QList<QVariantList> rows;
            for (; !rs.eof(); rs.moveNext()) {
                // Asked before the row is added, so a table of three rows reports 0, 1 and 2 of 3.
                watchrow(rows.size(), total);
                QVariantList r;
                r.reserve(names.size());
                for (int i = 0; i < names.size(); ++i) r << rs.field(i);
                rows << r;
            }
            return SourceTable(storedname, names, rows);
        } catch (const ReadStopped&) {
            // ReadStopped derives from DbError through SourceError; without this clause the next
            // one would turn a requested stop into a read failure.
            throw;
        } catch (const DbError& e) {
            throw SourceError(
                QStringLiteral("不能读取文件[%1]的表[%2]：%3").arg(shownpath(path()), storedname, e.message()));
        }
    }

private:
    Database m_db;
};

}  // namespace

// ---- rows and tables ----

SourceTable::SourceTable(QString name, QStringList columns, QList<QVariantList> rows)
    : m_name(std::move(name)), m_columns(std::move(columns)), m_rows(std::move(rows)) {}

int SourceTable::columnIndex(const QString& field) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QList<SourceRow> SourceTable::rows() const {
    QList<SourceRow> out;
    out.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) out << SourceRow(this, i);
    return out;
}

// A null value gives no rows, even where the field is null, because sourceequal is false for null
// on either side; select with isNull finds those rows.
QList<SourceRow> SourceTable::where(const QString& field, const QVariant& value) const {
    const int c = columnIndex(field);
    QList<SourceRow> out;
    if (c < 0) return out;
    for (int i = 0; i < m_rows.size(); ++i)
        if (sourceequal(m_rows.at(i).at(c), value)) out << SourceRow(this, i);
    return out;
}

QList<SourceRow> SourceTable::select(const std::function<bool(const SourceRow&)>& keep) const {
    QList<SourceRow> out;
    for (int i = 0; i < m_rows.size(); ++i) {
        const SourceRow r(this, i);
        if (keep(r)) out << r;
    }
    return out;
}

bool SourceRow::has(const QString& field) const { return m_table && m_table->hasColumn(field); }

QVariant SourceRow::value(const QString& field) const {
    const int c = m_table ? m_table->columnIndex(field) : -1;
    // Only value throws for a missing field; isNull, text and number answer as they do for a null.
    // Call has first where the difference matters.
    if (c < 0)
        throw SourceError(QStringLiteral("表[%1]中没有字段[%2]").arg(m_table ? m_table->name() : QString(), field));
    return m_table->cell(m_index, c);
}

bool SourceRow::isNull(const QString& field) const {
    const int c = m_table ? m_table->columnIndex(field) : -1;
    if (c < 0) return true;
    const QVariant& v = m_table->cell(m_index, c);
    return v.isNull() || !v.isValid();
}

QString SourceRow::text(const QString& field) const {
    const int c = m_table ? m_table->columnIndex(field) : -1;
    return c < 0 ? QString() : sourcetext(m_table->cell(m_index, c));
}

std::optional<double> SourceRow::number(const QString& field) const {
    const int c = m_table ? m_table->columnIndex(field) : -1;
    return c < 0 ? std::nullopt : comparablenumber(m_table->cell(m_index, c));
}

QString sourcetext(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return {};
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    if (isnumbervalue(value)) return num::plainText(value.toDouble());
    return value.toString();
}

bool sourceequal(const QVariant& a, const QVariant& b) {
    if (a.isNull() || !a.isValid() || b.isNull() || !b.isValid()) return false;
    const bool anum = isnumbervalue(a);
    const bool bnum = isnumbervalue(b);
    // One numeric side is enough to compare by value: the number 5 equals the text "5", and
    // against "abc" there is no second number, so the answer is false. Two texts skip this branch,
    // so "5" and "5.0" differ.
    if (anum || bnum) {
        const auto x = comparablenumber(a);
        const auto y = comparablenumber(b);
        return x && y && *x == *y;
    }
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

namespace {

// -1, 0, 1 as Jet orders two values.
int sourcecompare(const QVariant& a, const QVariant& b) {
    const bool anull = a.isNull() || !a.isValid();
    const bool bnull = b.isNull() || !b.isValid();
    // Two nulls tie here, unlike in sourceequal, so that later sort fields can still decide
    // between the rows.
    if (anull || bnull) return anull == bnull ? 0 : (anull ? -1 : 1);
    const bool anum = isnumbervalue(a);
    const bool bnum = isnumbervalue(b);
    if (anum && bnum) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // The type decides, not the content: the number 10 sorts before the text "2". Ranking every
    // number ahead of every text keeps the order consistent for the sort.
    if (anum != bnum) return anum ? -1 : 1;
    const int c = a.toString().compare(b.toString(), Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

void sortrows(QList<SourceRow>& rows, const QStringList& fields) {
    if (rows.isEmpty()) return;
    std::stable_sort(rows.begin(), rows.end(), [&fields](const SourceRow& x, const SourceRow& y) {
        for (const QString& f : fields) {
            // Only x is tested, so the rows should come from one table; a y without the field
            // would make value throw.
            if (!x.has(f)) continue;
            const int c = sourcecompare(x.value(f), y.value(f));
            if (c != 0) return c < 0;
        }
        // Rows equal in all fields must answer false, as std::stable_sort requires, and they then
        // keep their order.
        return false;
    });
}

// ---- the source ----

TableSource::~TableSource() = default;

std::optional<TableSource::Kind> TableSource::kindof(const QString& path) {
    QFile f(path);
    // A file that can't be opened gives the same nullopt as one of unknown kind.
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray head = f.read(32);
    // The explicit \0 is part of the literal, so all 16 header bytes must match. An empty file
    // matches nothing and gets nullopt.
    if (head.startsWith(QByteArrayLiteral("SQLite format 3\0"))) return Kind::Sqlite;
    // A Jet page 0: a four-byte page tag, then the engine's name.
    if (head.size() >= 19 && head.at(0) == 0 && head.at(1) == 1 && head.at(2) == 0 && head.at(3) == 0 &&
        (head.mid(4, 15) == QByteArrayLiteral("Standard Jet DB") ||
         head.mid(4, 15) == QByteArrayLiteral("Standard ACE DB")))
        return Kind::Jet;
    return std::nullopt;
}

std::unique_ptr<TableSource> TableSource::open(const QString& path, const QString& key) {
    // Neither reader takes the key: it stays with the caller.
    Q_UNUSED(key);
    if (path.isEmpty()) throw SourceError(QStringLiteral("文件[]不存在！"));
    // Comes before kindof, whose nullopt would otherwise report an unreadable file as one of the
    // wrong format.
    if (const QString why = files::unreadable(path); !why.isEmpty()) throw SourceError(why);
    const std::optional<Kind> kind = kindof(path);
    if (!kind)
        throw SourceError(QStringLiteral("文件[%1]不是可以读取的数据库文件（格式不对或已损坏）。").arg(shownpath(path)));
    // Matching first bytes only choose the reader; its constructor can still throw SourceError.
    if (*kind == Kind::Sqlite) return std::make_unique<SqliteSource>(path);
    return openjetsource(path);
}

// Lists the tables again on each call, and the first match in any case wins.
QString TableSource::tablename(const QString& name) const {
    for (const QString& t : tables())
        if (t.compare(name, Qt::CaseInsensitive) == 0) return t;
    return {};
}

// Returns the error instead of throwing it, so the throw stays visible in columns and read.
SourceError TableSource::missingtable(const QString& table) const {
    return SourceError(QStringLiteral("文件[%1]中没有表[%2]").arg(shownpath(m_path), table));
}

QStringList TableSource::columns(const QString& table) const {
    const QString stored = tablename(table);
    if (stored.isEmpty()) throw missingtable(table);
    return readcolumns(stored);
}

SourceTable TableSource::read(const QString& table) const {
    const QString stored = tablename(table);
    if (stored.isEmpty()) throw missingtable(table);
    return readtable(stored);
}

}  // namespace gj::db
