#pragma once
// The outside tables the spreadsheet import reads: a worksheet of an Excel
// workbook (.xls, or .xlsx as the program writes them), a comma-separated or plain text file (.csv, .txt), a
// dBASE table (.dbf) or a table of an Access database (.mdb). The file's
// ending, lower-cased, picks the reader; every reader opens its file
// read-only and never writes beside it.
//
// A source lists its tables (the sheets of a workbook, the file itself for
// a text or dBASE file, the user tables of a database) and reads one whole.
// A typed text that names no table may be one SELECT statement: it runs on
// an in-memory copy of the source's tables under an authorizer that lets it
// read those tables and nothing else, never on a project database.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "platform/common/clock.h"
#include "platform/db/table_source.h"

namespace gj::exchange {

enum class DataSourceKind { None, Workbook, Text, Dbase, Access };

// The reader the path's ending calls for, compared lower-cased: ".xls" and
// ".xlsx" a workbook, ".csv" and ".txt" text, ".dbf" dBASE, ".mdb" Access;
// None for any other ending.
DataSourceKind sourcekindof(const QString& path);

// The message refusing a file whose kind the import cannot read; it names
// the file.
QString unknownsourcemessage(const QString& path);

// One table as read: the field names (a worksheet has none: its cells from
// A1 on are all rows) and the rows, every row as wide as `fields` or the
// widest row.
struct DataTable {
    QString name;
    QStringList fields;
    QList<QStringList> rows;
    int colcount = 0;
};

// Worksheet `index` (0 the first) of a workbook, .xls or .xlsx by its
// ending: its cells from A1 on as rows (numbers as the sheets show them, to
// 15 digits), every row as wide as the widest; nullopt with a message when
// the file cannot be read or has no such sheet. An .xlsx sheet's reading is
// told to `watch` as a table's read is (DataSource::read); answered true,
// the read stops with kReadCancelled.
std::optional<DataTable> readworksheet(const QString& path, int index, QString* error = nullptr,
                                       const db::ReadWatch& watch = {});

// Comma-separated text as rows of fields: double quotes enclose a field
// that holds commas, line breaks or doubled quotes; CR LF and LF end a row.
// `watch` is told the characters read out of all at each row; nullopt when
// it answered true.
std::optional<QList<QStringList>> parsecsv(const QString& text, const db::ReadWatch& watch);
inline QList<QStringList> parsecsv(const QString& text) { return *parsecsv(text, {}); }

// What a read or query stopped by its watch gives as its message.
inline const QString kReadCancelled = QStringLiteral("已取消读入数据，导入表格未作改动。");

// The bounds of a typed query.
inline constexpr int kMostQuerySeconds = 10;
inline constexpr int kMostQueryRows = 200000;

class DataSource {
public:
    virtual ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    // Opens the file with the reader its ending calls for; nullptr with a
    // message when the ending names no reader or the file cannot be read.
    // An Access database is opened through `opendb` below instead.
    static std::unique_ptr<DataSource> open(const QString& path, QString* error = nullptr);
    // An Access database (or our SQLite stand-in) already opened.
    static std::unique_ptr<DataSource> fromdatabase(std::unique_ptr<db::TableSource> source);

    DataSourceKind kind() const { return m_kind; }
    const QString& path() const { return m_path; }

    // The tables to offer, in the source's order; a database lists none
    // whose name begins with "MSys" or "USys" (any case).
    virtual QStringList tables() const = 0;
    // The table chosen at first: "DEB" when a database has a table of that
    // name, else the first table listed.
    QString preselected() const;
    // A table by name (any case); nullopt with a message when the source has
    // no such table or it cannot be read. A text, dBASE or database table
    // tells `watch` how far the read has come, row by row; answered true,
    // the read stops with kReadCancelled.
    virtual std::optional<DataTable> read(const QString& table, QString* error = nullptr,
                                          const db::ReadWatch& watch = {}) const = 0;
    // The text typed into the source box: a table's name, else one SELECT
    // statement over the source's tables (read-only, on a copy in memory).
    // The statement is bounded: it stops with a message after
    // kMostQuerySeconds, past kMostQueryRows rows, or once `watch` answers
    // true (the user cancelled: kReadCancelled); the watch is told the
    // tables' rows as they are read, then the rows the query gives out of
    // kMostQueryRows (and asked while it works, with no row given).
    // Its seconds are counted on `clock`.
    std::optional<DataTable> run(const QString& text, QString* error = nullptr, const db::ReadWatch& watch = {},
                                 const common::Clock& clock = common::systemclock()) const;

protected:
    DataSource(DataSourceKind kind, QString path) : m_kind(kind), m_path(std::move(path)) {}

private:
    DataSourceKind m_kind;
    QString m_path;
};

// The connect string an Access database opened with, as the import dialog
// keeps it: empty when it opened without a password, ";pwd=" and the
// answer that opened it, "Access 2000;" when the user gave up (then
// `source` stays empty). `askpassword` is asked "请输入数据库密码！" after
// every failed open and gives the answer ("" for cancel); answers are used
// as typed and kept nowhere.
struct OpenedDataSource {
    QString connect;
    std::unique_ptr<DataSource> source;
    QString error;  // why the last try failed
};
inline const QString kAskDatabasePassword = QStringLiteral("请输入数据库密码！");
OpenedDataSource opendb(const QString& path, const std::function<QString()>& askpassword);

}  // namespace gj::exchange
