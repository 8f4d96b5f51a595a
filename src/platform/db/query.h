#pragma once
// A statement run in place, for code that goes through many rows once or
// runs one statement many times (pricing and the roll-up visit every row of
// a sheet): the rows are read as the statement steps, never collected into
// a recordset, and the prepared statement comes from the database's cache
// and goes back to it when the Query ends, so the same SQL text is parsed
// once per connection. Values read as a recordset reads them: NULL is a
// null QVariant, a Yes/No column -1 or 0.
//
// While a Query is stepping through a SELECT, writes on the same database
// may or may not show in the rows still to come: read first, then write.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>

#include "platform/db/database.h"

namespace gj::db {

namespace detail {
struct Connection;
class Statement;
}  // namespace detail

class Query {
public:
    // Prepares sql (one statement) or takes it from the cache; throws
    // DbError when it cannot be prepared.
    Query(Database& db, const QString& sql);
    ~Query();
    Query(Query&&) noexcept;
    Query& operator=(Query&&) noexcept;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Binds every parameter (their count must match) and starts the
    // statement again from the top.
    Query& bind(const QVariantList& params);
    // One parameter, 1-based, also starting again from the top.
    Query& bind(int index1, const QVariant& value);
    // The next row; false at the end. Errors throw DbError.
    bool next();
    // Runs the statement to its end from the top; the rows it changed.
    int run();
    int run(const QVariantList& params);

    int columnCount() const;
    // The name SQLite gives column i (its alias, else as written).
    QString columnName(int i) const;
    // Values of the current row, by position.
    QVariant value(int i) const;
    bool isNull(int i) const;
    // The value as it is stored, when it is stored as a real, or as an
    // integer (a Yes/No column's too, unconverted); nullopt otherwise.
    std::optional<double> real(int i) const;
    std::optional<qint64> integer(int i) const;
    // A stored number: an integer or real column (a Yes/No one as -1/0), or
    // a text that is a plain number; nullopt for NULL and for other text.
    std::optional<double> number(int i) const;
    // Text as Recordset::field(i).toString() gives it; NULL is "".
    QString text(int i) const;
    // The UTF-8 bytes of a text value, valid until the next step; nullopt
    // when the value is not text.
    std::optional<QByteArrayView> utf8(int i) const;

    // A value of the current row as value(i) holds it, read without making
    // a QVariant (for loops over many cells): its kind and the member that
    // kind fills. A Yes/No column is an Integer -1 or 0, as value(i) gives
    // it; the bytes of Text and Blob stay valid until the next step.
    struct Cell {
        enum Kind { Null, Integer, Real, Text, Blob };
        Kind kind = Null;
        qint64 integer = 0;
        double real = 0;
        QByteArrayView bytes;
        // The number it stands for, as Query::number gives it for the
        // same value: an Integer or Real, or a Text that is a plain number;
        // nullopt for Null, Blob and other text.
        std::optional<double> number() const;
        // The value as Query::value gives it.
        QVariant value() const;
    };
    Cell cell(int i) const;
    // The cells of columns first .. first + count - 1 into out[0 ..
    // count - 1], each as cell(i) gives it, for a loop that takes every
    // column of many rows: each value is fetched from SQLite once and its
    // kind, bytes and number read from it, not asked for column by column.
    void cells(int first, int count, Cell* out) const;

private:
    // Back to the top, bindings kept.
    void rewind();

    std::shared_ptr<detail::Connection> m_conn;
    std::unique_ptr<detail::Statement> m_st;
    bool m_started = false;
};

// The number a stored value stands for, by the rule of Query::number: a
// number (Yes/No read as -1/0), or a text that is a plain number; nullopt
// for NULL, other text and anything else.
std::optional<double> storedNumber(const QVariant& value);

// Whether SQLite's sum() adds the reals it reads one after the other, in
// the order read, by plain double addition, as up to version 3.42. Later
// versions correct each addition's rounding, which sums made here by plain
// additions would not match to the last bit: code that sums in C++ what a
// statement's sum() gives does so only where this holds.
bool sumaddsplainly();

// The steps of the plan SQLite makes for `sql` with `params` bound, as
// EXPLAIN QUERY PLAN words them: code that reads rows itself in the order a
// statement would read them first checks that the statement's plan is the
// one it follows.
QStringList queryplan(Database& db, const QString& sql, const QVariantList& params);

// A text as the NOCASE collation compares it: ASCII capitals as small
// letters, every other byte as it is.
QByteArray nocasekey(QByteArrayView text);

}  // namespace gj::db
