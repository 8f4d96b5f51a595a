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
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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

// The rows of a table as read: the characters of every cell back to back
// in one text, and where each cell ends, so a row costs its characters and
// eight bytes a cell, and a million rows take a few large blocks, none
// left behind for each row once they go. A row reads back as the list of
// its cells, padded with empty cells to the width once it is set.
class DataRows {
public:
    DataRows() = default;
    DataRows(const QList<QStringList>& rows);
    DataRows(std::initializer_list<QStringList> rows) : DataRows(QList<QStringList>(rows)) {}

    qsizetype size() const { return qsizetype(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    // Row `row` as its cells; an empty list for a row there is not.
    QStringList at(qsizetype row) const;
    QStringList operator[](qsizetype row) const { return at(row); }
    QStringList value(qsizetype row) const { return at(row); }
    // Row `row` as the cells it holds, not padded to the width.
    QStringList held(qsizetype row) const;
    // The cells row `row` holds, and cell `col` of it ("" past them).
    int cellcount(qsizetype row) const;
    QStringView cell(qsizetype row, int col) const;
    // The most cells a row held (a row taken out still counts).
    int widest() const { return m_widest; }
    // Every row reads back with at least `width` cells.
    void setwidth(int width) { m_width = width; }

    DataRows& operator<<(const QStringList& row);
    // A row given cell by cell: its cells, then its end.
    void addcell(QStringView text);
    void endrow();
    // The first row taken out.
    QStringList takeFirst();
    // Room for this many characters of cells; then the room they grew into
    // given back.
    void reserve(qsizetype chars);
    void squeeze();

    bool operator==(const DataRows& other) const;
    friend bool operator==(const DataRows& rows, const QList<QStringList>& list);

    class const_iterator {
    public:
        using value_type = QStringList;
        using difference_type = qsizetype;
        const_iterator(const DataRows* rows, qsizetype at) : m_of(rows), m_at(at) {}
        QStringList operator*() const { return m_of->at(m_at); }
        const_iterator& operator++() {
            ++m_at;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_at == o.m_at; }

    private:
        const DataRows* m_of;
        qsizetype m_at;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    QString m_text;
    std::vector<qsizetype> m_ends;  // each cell's end in m_text
    std::vector<qsizetype> m_rows;  // each row's first cell in m_ends
    qsizetype m_open = 0;           // the first cell of the row being given
    int m_widest = 0;
    int m_width = 0;
};

// One table as read: the field names (a worksheet has none: its cells from
// A1 on are all rows) and the rows, every row as wide as `fields` or the
// widest row.
struct DataTable {
    QString name;
    QStringList fields;
    DataRows rows;
    int colcount = 0;
    // The cells (row, column, from 0) of a worksheet holding a formula the
    // workbook stored no result for; such a cell's text is the formula.
    std::vector<std::pair<int, int>> pending;
};

// What the import grid shows at most: the rows of a worksheet, the columns
// of an .xls sheet (as many as a Jet or dBASE table has fields), and as
// many cells (rows times columns) as the largest .xls sheet has. A table
// past any of them is refused on reading, before it reaches the grid: set
// out in the grid, every row of it costs its columns however few cells it
// holds (a workbook of 1 KB naming one cell at XFD1048576 stands for 17
// thousand million places), and a view of the grid measures every column
// over the rows it shows (a workbook of 1 KB naming A1000 and XFD1 kept the
// form busy for a minute).
inline constexpr qint64 kMostGridRows = 1048576;
inline constexpr qint64 kMostGridColumns = 256;
inline constexpr qint64 kMostGridCells = 16777216;

// Empty when a table of `rows` rows and `columns` columns fits the import
// grid; otherwise the message refusing it, which names the table (a
// worksheet when `worksheet`, its range from A1 given), its extent and the
// grid's limits.
QString pastgridmessage(const QString& table, qint64 rows, qint64 columns, bool worksheet);

// Worksheet `index` (0 the first) of a workbook, .xls or .xlsx by its
// ending: its cells from A1 on as rows (numbers to 15 digits, written out
// in full: 0.00005, never 5e-05), every row as wide as the widest; a
// formula without a stored result as its text ("=B3*2"), listed in
// `pending`; nullopt with a message when
// the file cannot be read, has no such sheet or the sheet spans more than
// the import grid shows (pastgridmessage). An .xlsx sheet's reading is
// told to `watch` as a table's read is (DataSource::read); answered true,
// the read stops with kReadCancelled.
std::optional<DataTable> readworksheet(const QString& path, int index, QString* error = nullptr,
                                       const db::ReadWatch& watch = {});

// Comma-separated text as rows of fields: double quotes enclose a field
// that holds commas, line breaks or doubled quotes; CR LF and LF end a row.
// `watch` is told the characters read out of all at each row; nullopt when
// it answered true.
std::optional<DataRows> parsecsv(const QString& text, const db::ReadWatch& watch);
inline DataRows parsecsv(const QString& text) { return *parsecsv(text, {}); }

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
    // no such table, it cannot be read or it spans more than the import
    // grid shows (pastgridmessage). A text, dBASE or database table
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
