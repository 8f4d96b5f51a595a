#pragma once
// Reads of the quota library made while a row is filled from a quota code:
// the quota's record, its components, its base prices. A batch that fills
// thousands of rows from a few dozen quotas (the spreadsheet import) sets
// a LibraryReadCache on the session for its run: each distinct read then
// goes to the library once and later rows take the rows it gave. Without a
// cache every read goes to the library, as typing a code does.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <any>
#include <memory>
#include <unordered_map>
#include <optional>

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// The rows one read gave, read by field name (any case) as a recordset
// reads them.
class LibraryRows {
public:
    LibraryRows() = default;
    LibraryRows(QStringList names, QList<QVariantList> rows);

    bool empty() const { return m_rows.isEmpty(); }
    int size() const { return int(m_rows.size()); }
    const QStringList& names() const { return m_names; }
    // -1 when the read gave no such field.
    int column(const QString& name) const;
    bool has(const QString& name) const { return column(name) >= 0; }
    // The value of field `name` in row `row`; a null QVariant for NULL, an
    // unknown field or a row past the end.
    QVariant field(int row, const QString& name) const;
    QVariant field(int row, int column) const;
    // As Recordset::text and Recordset::number give them.
    QString text(int row, const QString& name) const;
    double number(int row, const QString& name) const;
    QString text(int row, int column) const;
    double number(int row, int column) const;

private:
    QStringList m_names;
    QHash<QString, int> m_index;  // lower-case name -> column
    QList<QVariantList> m_rows;
};

// The library reads of one batch of rows. It answers for one library
// connection: given another, it forgets what it holds.
class LibraryReadCache {
public:
    LibraryRows read(db::Database& library, const QString& sql, const QVariantList& params);
    // A value its caller made from reads of `library` alone, kept under
    // `key` and forgotten with the reads: empty until the caller sets it.
    std::any& kept(db::Database& library, const QString& key);

private:
    void use(const db::Database& library);

    const db::Database* m_library = nullptr;
    QHash<QString, LibraryRows> m_reads;
    std::unordered_map<QString, std::any> m_kept;
};

// The rows of `sql` with `params` from the quota library `library`: taken
// from the session's cache when one is set and has them.
LibraryRows libraryread(project::ProjectSession& session, db::Database& library, const QString& sql,
                        const QVariantList& params = {});

// Sets a cache on the session for its own life and takes it away after.
class LibraryReadScope {
public:
    explicit LibraryReadScope(project::ProjectSession& session);
    ~LibraryReadScope();
    LibraryReadScope(const LibraryReadScope&) = delete;
    LibraryReadScope& operator=(const LibraryReadScope&) = delete;

private:
    project::ProjectSession& m_s;
    std::shared_ptr<LibraryReadCache> m_before;
};

}  // namespace gj::sheet
