#pragma once
// A recordset in the manner the estimating code reads data: move through the
// rows, read fields by name (any case) or position, and on a table recordset
// add, edit, update and remove rows. The rows are read when the recordset is
// opened; changes go to the database at once on update()/remove().
#include "platform/db/database.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace gj::db {

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    bool eof() const;    // past the last row (also true when empty)
    bool bof() const;    // before the first row
    void moveFirst();
    void moveNext();
    void movePrevious();
    void moveLast();
    int recordCount() const;
    int position() const;  // 0-based index of the current row
    void move(int index);

    int fieldCount() const;
    QStringList fieldNames() const;
    bool hasField(const QString& name) const;
    // Value of the current row, by name in any case or by position; a null
    // QVariant for NULL. Throws DbError for an unknown field or at eof.
    QVariant field(const QString& name) const;
    QVariant field(int index) const;
    bool isNull(const QString& name) const;
    // Convenience reads that say what NULL becomes.
    QString text(const QString& name) const;          // NULL -> ""
    double number(const QString& name) const;         // NULL or non-numeric -> 0
    std::optional<double> numberOrNull(const QString& name) const;  // NULL or non-numeric -> nullopt

    // Editing; only on recordsets from Database::table().
    bool editable() const;
    void addNew();   // starts a new row, defaults from the table
    void edit();     // starts editing the current row
    void setField(const QString& name, const QVariant& value);
    void update();   // writes the new or edited row; a new row becomes current
    void cancelUpdate();
    void remove();   // deletes the current row; the cursor stays on the next
    // Re-reads the rows from the database.
    void requery();

private:
    friend class Database;
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace gj::db
