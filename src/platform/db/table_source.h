#pragma once
// Reading the tables of a database file that another program wrote (a
// foreign cost file, an interface database, a take-off database): what the
// importers see of such a file, whatever engine wrote it.
//
// Promises:
//  - the file is opened read-only and is never written, locked for writing
//    or left with a journal beside it;
//  - the file's first bytes, never its name, pick the reader: an SQLite
//    file (our fixtures and shipped interface databases) or a Jet file
//    (.mdb and the like, read with mdbtools); any other file is refused
//    with a message naming it;
//  - table and field names match in any case;
//  - a NULL value stays NULL (a null QVariant) and is told from the empty
//    text; numbers come back as numbers, Yes/No as -1 / 0, dates as
//    QDateTime;
//  - a missing table or field is reported by SourceError naming both, never
//    read as empty.
//
// A whole table is read at once (SourceTable); the importers filter and
// order its rows with the helpers here, which compare as the Jet engine
// does: numbers by value, text without case, NULL first.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/db/database.h"

namespace gj::db {

// A failure to open or read a foreign file; message() is the text to show.
class SourceError : public DbError {
public:
    using DbError::DbError;
};

// A read stopped because its watch asked (the user stopped a long import).
class ReadStopped : public SourceError {
public:
    ReadStopped() : SourceError(QStringLiteral("读取已停止。")) {}
};

// Told how far a read has come (rows read out of the table's rows) row by
// row; answering true stops the read with ReadStopped.
using ReadWatch = std::function<bool(qint64 done, qint64 total)>;

class SourceTable;

// One row of a SourceTable.
class SourceRow {
public:
    SourceRow() = default;
    SourceRow(const SourceTable* table, int index) : m_table(table), m_index(index) {}

    int index() const { return m_index; }
    bool has(const QString& field) const;
    // The value; a null QVariant for NULL. Throws SourceError for a field
    // the table lacks.
    QVariant value(const QString& field) const;
    bool isNull(const QString& field) const;
    // NULL (and a missing field) read as "" here; a number in its plain
    // form ("1.5", "12", never "1.50" or "1e+01").
    QString text(const QString& field) const;
    // A number or a text that is one; nullopt for NULL, other text and a
    // missing field.
    std::optional<double> number(const QString& field) const;

private:
    const SourceTable* m_table = nullptr;
    int m_index = -1;
};

// The rows of one table as read.
class SourceTable {
public:
    SourceTable() = default;
    SourceTable(QString name, QStringList columns, QList<QVariantList> rows);

    const QString& name() const { return m_name; }
    const QStringList& columns() const { return m_columns; }
    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    // The position of a field (any case); -1 when the table has none.
    int columnIndex(const QString& field) const;
    bool hasColumn(const QString& field) const { return columnIndex(field) >= 0; }
    SourceRow row(int index) const { return SourceRow(this, index); }
    const QVariant& cell(int row, int column) const { return m_rows.at(row).at(column); }

    // Every row in stored order.
    QList<SourceRow> rows() const;
    // The rows whose field equals the value (compared as Jet's "=" does:
    // NULL equals nothing, numbers by value, text without case), in stored
    // order. A field the table lacks gives no row.
    QList<SourceRow> where(const QString& field, const QVariant& value) const;
    // The rows the predicate keeps, in stored order.
    QList<SourceRow> select(const std::function<bool(const SourceRow&)>& keep) const;

private:
    QString m_name;
    QStringList m_columns;
    QList<QVariantList> m_rows;
};

// Orders rows by fields, first field first, as Jet's ORDER BY does: NULL
// first, numbers by value before text, text without case; equal rows keep
// their order. A field the rows' table lacks orders nothing.
void sortrows(QList<SourceRow>& rows, const QStringList& fields);
// Jet's "=" for two values (see SourceTable::where).
bool sourceequal(const QVariant& a, const QVariant& b);
// A value as text: NULL "", numbers in plain form, others as they are.
QString sourcetext(const QVariant& value);

class TableSource {
public:
    enum class Kind { Sqlite, Jet };

    virtual ~TableSource();
    TableSource(const TableSource&) = delete;
    TableSource& operator=(const TableSource&) = delete;

    // Opens the file with the reader its first bytes call for. `key` is the
    // database password the file's format carries, handed to the reader and
    // never logged or shown; neither reader needs one to read (SQLite files
    // carry none, and a Jet database password does not encode the pages
    // mdbtools reads). Throws SourceError naming the file when it is
    // missing, unreadable, of another kind or damaged.
    static std::unique_ptr<TableSource> open(const QString& path, const QString& key = {});
    // The kind of file the first bytes tell; nullopt for any other file.
    static std::optional<Kind> kindof(const QString& path);

    Kind kind() const { return m_kind; }
    const QString& path() const { return m_path; }

    // The user tables, as stored.
    virtual QStringList tables() const = 0;
    // The stored spelling of a table named in any case; empty when absent.
    QString tablename(const QString& name) const;
    bool hastable(const QString& name) const { return !tablename(name).isEmpty(); }
    // The columns of a table, as stored. Throws SourceError for a missing table.
    QStringList columns(const QString& table) const;
    // The whole table. Throws SourceError for a missing table or a read
    // that fails part-way.
    SourceTable read(const QString& table) const;
    // Asked at every row each later read takes (none: reads run to their end).
    void setwatch(ReadWatch watch) { m_watch = std::move(watch); }
    const ReadWatch& watch() const { return m_watch; }

protected:
    TableSource(Kind kind, QString path) : m_kind(kind), m_path(std::move(path)) {}
    virtual QStringList readcolumns(const QString& storedname) const = 0;
    virtual SourceTable readtable(const QString& storedname) const = 0;
    // The message for a missing table.
    SourceError missingtable(const QString& table) const;
    // Tells the watch row `done` of `total`; throws ReadStopped when it
    // answers true.
    void watchrow(qint64 done, qint64 total) const {
        if (m_watch && m_watch(done, total)) throw ReadStopped();
    }

private:
    Kind m_kind;
    QString m_path;
    ReadWatch m_watch;
};

// The Jet reader (jet_source.cpp).
std::unique_ptr<TableSource> openjetsource(const QString& path);

}  // namespace gj::db
