/*
 * Reads Excel workbooks, delimited text, dBASE tables and Access databases into DataTable, a table
 * of text cells bounded by what the import grid can show. DataSource::open picks a reader by the
 * file's ending; its tables() gives names, read() fetches one table, and run() takes either a name
 * or a select statement, which it executes over copies of the tables in an in-memory database.
 * Cells collect in DataRows, where a row counts only once endrow has closed it. The readers end in
 * squareup, which fixes the common width and refuses a table past the limits. Failures come back
 * as an empty optional or null pointer, with the message in `error` if the caller gave one.
 */
#include "exchange/spreadsheet/import_sources.h"

#include <shapefil.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <utility>

#include "platform/common/item_file.h"
#include "platform/db/authorizer.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordset.h"
#include "platform/db/statement_limit.h"
#include "platform/db/table_source.h"
#include "platform/files/file_access.h"
#include "platform/numbers/numbers.h"
#include "project/price_workbook.h"
#include "reports/engine/xlsx_cells.h"

namespace gj::exchange {
namespace {

// Pads every row to the widest one (or the field count); false, with the
// message, when the table spans more than the import grid shows.
bool squareup(DataTable& t, const QString& name, bool worksheet, QString* error) {
    // The wider of header and data wins: three field names over a row of five cells give colcount
    // 5. Two columns then have no field name, so code that needs one for each column, such as run,
    // goes through columnnames.
    t.colcount = qMax(int(t.fields.size()), t.rows.widest());
    t.rows.setwidth(t.colcount);
    const QString why = pastgridmessage(name, t.rows.size(), t.colcount, worksheet);
    if (why.isEmpty()) return true;
    if (error) *error = why;
    return false;
}

// Accepts a bare file title only. FolderSource::fileof asks this of a typed table name, so that a
// name cannot point out of the source's folder; two dots are refused anywhere, in "a..b" too.
bool plainname(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

// A .xlsx file (the ending compared lower-cased).
bool isxlsx(const QString& path) { return path.right(5).toLower() == QLatin1String(".xlsx"); }

// The cells of a .xlsx sheet from A1 on as rows. The sheet's extent is
// taken from the cells holding something before any row is set out, and a
// sheet past what the import grid shows is refused then; the rows cost the
// cells they hold up to their last one, an empty row only its place.
// `watch` is told the cells done out of all; nullopt with kReadCancelled
// when it answered true.
std::optional<DataTable> xlsxrows(const reports::XlsxSheetContent& sheet, const db::ReadWatch& watch, QString* error) {
    // Where a cell goes, row and column counted from zero, and its index in sheet.cells. Sorting
    // these moves three numbers and leaves the cells' text where it is.
    struct Place {
        int row;
        int col;
        qsizetype cell;
    };
    std::vector<Place> places;
    places.reserve(size_t(sheet.cells.size()));
    int rows = 0, cols = 0;
    // Length of the plain values, a first guess for the text buffer; pending texts are not
    // counted, and the buffer grows for them if need be.
    qsizetype chars = 0;
    bool inorder = true;  // as writers put them: row by row, left to right
    const qint64 total = sheet.cells.size();
    for (qint64 k = 0; k < total; ++k) {
        if (watch && watch(k, total)) {
            if (error) *error = kReadCancelled;
            return std::nullopt;
        }
        const reports::XlsxCell& c = sheet.cells[k];
        const auto at = reports::xlsxcellpos(c.ref);
        // A cell with no usable reference, or with neither text, number nor pending text, must not
        // widen the extent; otherwise cells that hold nothing could push a small sheet past the
        // limits.
        if (!at || (c.value.isEmpty() && !c.number && c.pending.isEmpty())) continue;
        // A repeated position clears the flag as well. The sort is stable, so cells at one place
        // keep their file order, which the choice of the last one depends on.
        if (!places.empty() && std::pair(at->first, at->second) <= std::pair(places.back().row, places.back().col))
            inorder = false;
        places.push_back({at->first, at->second, qsizetype(k)});
        rows = qMax(rows, at->first + 1);
        cols = qMax(cols, at->second + 1);
        chars += c.value.size();
    }
    if (const QString why = pastgridmessage(sheet.name, rows, cols, true); !why.isEmpty()) {
        if (error) *error = why;
        return std::nullopt;
    }
    // Of cells at one place the last in the file counts.
    if (!inorder)
        std::stable_sort(places.begin(), places.end(),
                         [](const Place& a, const Place& b) { return std::pair(a.row, a.col) < std::pair(b.row, b.col); });
    DataTable t;
    t.rows.reserve(chars);
    size_t p = 0;
    for (int r = 0; r < rows; ++r) {
        int col = 0;
        for (; p < places.size() && places[p].row == r; ++p) {
            // Passes over a cell while the next one has the same place: of three cells at B2 the
            // first two are skipped and the third is written.
            if (p + 1 < places.size() && places[p + 1].row == r && places[p + 1].col == places[p].col) continue;
            // Fills the gap up to the cell: with col at 1 and the next cell in column 3, two empty
            // cells go in. Nothing is added after a row's last cell, since the width set by
            // squareup covers the rest.
            for (; col < places[p].col; ++col) t.rows.addcell({});
            const reports::XlsxCell& c = sheet.cells[places[p].cell];
            if (!c.pending.isEmpty()) {
                t.rows.addcell(c.pending);
                // Row r of the sheet is also row r of t.rows, because empty rows are closed too,
                // so the pair finds the cell again.
                t.pending.emplace_back(r, col);
            } else if (c.number) {
                // The stored text goes through a double, so 1.5E3 is written out from its value
                // and not in the file's notation. Text that does not parse, empty text included,
                // is passed on as 0.
                t.rows.addcell(num::plainText(c.value.toDouble()));
            } else {
                t.rows.addcell(c.value);
            }
            ++col;
        }
        // Reached for rows without cells as well; leaving them out would shift the rows below and
        // the positions in t.pending.
        t.rows.endrow();
    }
    t.rows.squeeze();
    if (!squareup(t, sheet.name, true, error)) return std::nullopt;
    return t;
}

// Sheet `index` of a .xlsx workbook from A1 on as rows, the sheet read
// alone. `watch` is told the sheet's text read, then its cells done, as
// thousandths of the whole; nullopt with kReadCancelled when it answered
// true, with `missing` when the workbook has no such sheet.
std::optional<DataTable> xlsxsheetrows(const QString& path, int index, const QString& missing, QString* error,
                                       const db::ReadWatch& watch = {}) {
    reports::XlsxReader book;
    if (!book.open(path, error)) return std::nullopt;
    if (index < 0 || index >= book.sheetnames().size()) {
        if (error) *error = missing;
        return std::nullopt;
    }
    // The text takes most of the time, the cells the rest.
    constexpr qint64 kWhole = 1000, kText = 900;
    // Maps a stage's own progress onto its share of the thousand: for the cells, starting at 900
    // with a span of 100, 50 of 200 done is reported as 925. `done` is held between 0 and `total`,
    // and a total of 0 reports the stage's start. The result refers to the caller's watch, so it
    // must not outlive this call. No watch gives an empty one, which later tests treat as none.
    const auto part = [&watch](qint64 from, qint64 span) -> db::ReadWatch {
        if (!watch) return {};
        return [&watch, from, span](qint64 done, qint64 total) {
            return watch(from + (total > 0 ? span * qBound<qint64>(0, done, total) / total : 0), kWhole);
        };
    };
    // An empty result from book.sheet may be a failed read or a stop by the watch. This flag tells
    // them apart, so the reader's own message is replaced only after a stop.
    bool stopped = false;
    const db::ReadWatch text = part(0, kText);
    const auto sheet = book.sheet(index, error, text ? reports::XlsxWatch([&](qint64 done, qint64 total) {
        return stopped = text(done, total);
    }) : reports::XlsxWatch());
    if (!sheet) {
        if (stopped && error) *error = kReadCancelled;
        return std::nullopt;
    }
    return xlsxrows(*sheet, part(kText, kWhole - kText), error);
}

// A worksheet workbook: its sheets are the tables; cells from A1 on are rows.
// An .xlsx lists its sheets from its workbook part alone, and a read takes
// the one sheet it asks for.
class WorkbookSource : public DataSource {
public:
    WorkbookSource(const QString& path, QStringList sheets)
        : DataSource(DataSourceKind::Workbook, path), m_sheets(std::move(sheets)) {}
    QStringList tables() const override { return m_sheets; }
    std::optional<DataTable> read(const QString& table, QString* error, const db::ReadWatch& watch) const override {
        int index = -1;
        for (int k = 0; k < m_sheets.size() && index < 0; ++k)
            if (m_sheets[k].compare(table, Qt::CaseInsensitive) == 0) index = k;
        const QString missing = QStringLiteral("工作簿中没有工作表[%1]。").arg(table);
        if (index < 0) {
            if (error) *error = missing;
            return std::nullopt;
        }
        // The .xlsx path goes straight to xlsxsheetrows, so that the message for a missing sheet
        // names the one asked for; readworksheet would give the file and the position.
        auto t = isxlsx(path()) ? xlsxsheetrows(path(), index, missing, error, watch)
                                : readworksheet(path(), index, error);
        // The name is taken from the list, so a request for "sheet1" returns a table named
        // "Sheet1" if the workbook spells it so.
        if (t) t->name = m_sheets[index];
        return t;
    }

private:
    // In the workbook's order: read passes a name's position in this list on as the sheet index,
    // so the list must not be sorted or filtered.
    QStringList m_sheets;
};

// One file per table in a folder: a text file or a dBASE table. Other files
// of the same ending in the folder are further tables, named by their title.
class FolderSource : public DataSource {
public:
    FolderSource(DataSourceKind kind, const QString& path) : DataSource(kind, path) {}
    // Only the opened file is listed. Its neighbours can be read by name, but a select statement
    // in run sees this one table alone.
    QStringList tables() const override { return {QFileInfo(path()).completeBaseName()}; }
    std::optional<DataTable> read(const QString& table, QString* error, const db::ReadWatch& watch) const override {
        const QString file = fileof(table);
        if (file.isEmpty()) {
            if (error) *error = QStringLiteral("找不到数据表[%1]。").arg(table);
            return std::nullopt;
        }
        auto t = kind() == DataSourceKind::Text ? readtext(file, error, watch) : readdbf(file, error, watch);
        if (t) t->name = QFileInfo(file).completeBaseName();
        return t;
    }

private:
    // The file of the folder whose title is the name (any case), with this
    // source's ending; "items#csv" names items.csv as the text driver does.
    QString fileof(QString name) const {
        const QFileInfo self(path());
        const QString ending = self.suffix();
        // The replacement comes first, so that "items#csv" becomes "items.csv" and the next line
        // can cut the ending off, leaving "items".
        name.replace(QLatin1Char('#'), QLatin1Char('.'));
        if (name.endsWith(QLatin1Char('.') + ending, Qt::CaseInsensitive)) name.chop(ending.size() + 1);
        if (!plainname(name)) return {};
        // The opened file is preferred to a neighbour whose title differs only in case, and it is
        // found without listing the folder.
        if (name.compare(self.completeBaseName(), Qt::CaseInsensitive) == 0) return self.filePath();
        const QDir folder = self.dir();
        // The path returned is built from the listed name, not the typed one: where file names are
        // case-sensitive, the typed spelling might match no file.
        for (const QString& f : folder.entryList({QStringLiteral("*.") + ending}, QDir::Files))
            if (QFileInfo(f).completeBaseName().compare(name, Qt::CaseInsensitive) == 0) return folder.filePath(f);
        return {};
    }

    static std::optional<DataTable> readtext(const QString& file, QString* error, const db::ReadWatch& watch) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            if (error) *error = QStringLiteral("不能读取文件: %1").arg(file);
            return std::nullopt;
        }
        std::optional<DataRows> rows;
        {
            // The rows hold their own copy of the characters, so the block releases the decoded
            // text as soon as parsing is done.
            const QString text = common::decodetextfile(f.readAll());
            f.close();
            rows = parsecsv(text, watch);
        }
        // parsecsv gives nothing back only when the watch stopped it; there is no text it rejects.
        if (!rows) {
            if (error) *error = kReadCancelled;
            return std::nullopt;
        }
        DataTable t;
        // The first line holds the field names.
        if (!rows->isEmpty()) t.fields = rows->takeFirst();
        // An empty file leaves both fields and rows empty and is returned as a table without
        // columns, not as an error.
        t.rows = std::move(*rows);
        if (!squareup(t, QFileInfo(file).completeBaseName(), false, error)) return std::nullopt;
        return t;
    }

    // Reads the records not marked deleted, all values as text. The handle is not closed by
    // itself: each return after DBFOpen has succeeded calls DBFClose first, and an added one must
    // do the same.
    static std::optional<DataTable> readdbf(const QString& file, QString* error, const db::ReadWatch& watch) {
        DBFHandle h = DBFOpen(QFile::encodeName(file).constData(), "rb");
        if (!h) {
            if (error) *error = QStringLiteral("不能读取dBASE文件: %1").arg(file);
            return std::nullopt;
        }
        // A damaged header may count more records than the file holds (up
        // to two thousand million): each would be read, and fail, in turn.
        const qint64 size = QFileInfo(file).size();
        const qint64 records = DBFGetRecordCount(h);
        // The record length is tested first because it is the divisor below. Dividing avoids a
        // product of count and length that could grow very large: a file of 5000 bytes with a
        // header of 1000 and records of 40 can hold 100 records, and a count of 101 is refused.
        if (h->nRecordLength <= 0 || h->nHeaderLength > size ||
            records > (size - h->nHeaderLength) / h->nRecordLength) {
            DBFClose(h);
            if (error) *error = QStringLiteral("dBASE文件已损坏，记录数超出了文件长度: %1").arg(file);
            return std::nullopt;
        }
        DataTable t;
        const int fields = DBFGetFieldCount(h);
        for (int k = 0; k < fields; ++k) {
            // Zero-filled and one byte longer than the name length, so that QByteArray finds a
            // terminator.
            char name[XBASE_FLDNAME_LEN_READ + 1] = {};
            DBFGetFieldInfo(h, k, name, nullptr, nullptr);
            t.fields << common::decodetextfile(QByteArray(name));
        }
        for (int r = 0; r < int(records); ++r) {
            if (watch && watch(r, records)) {
                DBFClose(h);
                if (error) *error = kReadCancelled;
                return std::nullopt;
            }
            // dBASE only marks a deleted record and leaves it in the file. Skipping it means a
            // row's index in t.rows can be lower than its record number.
            if (DBFIsRecordDeleted(h, r)) continue;
            QStringList row;
            for (int k = 0; k < fields; ++k) {
                // The text returned lies in a buffer of the library that the next read may
                // overwrite, so it is copied at once. Trimming drops the blanks that pad
                // fixed-width fields. A null attribute and a failed read both become an empty
                // cell.
                const char* v = DBFIsAttributeNULL(h, r, k) ? nullptr : DBFReadStringAttribute(h, r, k);
                row << (v ? common::decodetextfile(QByteArray(v)).trimmed() : QString());
            }
            t.rows << row;
        }
        DBFClose(h);
        if (!squareup(t, QFileInfo(file).completeBaseName(), false, error)) return std::nullopt;
        return t;
    }
};

// The user tables of a database read through TableSource.
class DatabaseSource : public DataSource {
public:
    // `source` must not be null, as its path is asked for here. That happens before the move,
    // because a base class is initialised ahead of the members.
    explicit DatabaseSource(std::unique_ptr<db::TableSource> source)
        : DataSource(DataSourceKind::Access, source->path()), m_source(std::move(source)) {}
    QStringList tables() const override {
        QStringList out;
        // Access keeps its own catalogue in MSys tables, and USys marks further system tables. As
        // read checks names against this list, hiding them here also makes them unreadable by
        // name.
        for (const QString& t : m_source->tables())
            if (!t.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive) &&
                !t.startsWith(QLatin1String("USys"), Qt::CaseInsensitive))
                out << t;
        return out;
    }
    std::optional<DataTable> read(const QString& table, QString* error, const db::ReadWatch& watch) const override {
        if (!tables().contains(table, Qt::CaseInsensitive)) {
            if (error) *error = QStringLiteral("数据库中没有数据表[%1]。").arg(table);
            return std::nullopt;
        }
        // The watch is told the rows as they are read, and as they are turned
        // to text (the second half).
        struct Watched {
            db::TableSource& source;
            Watched(db::TableSource& source, const db::ReadWatch& watch) : source(source) {
                // With 100 rows, reading reports up to 100 of 200, and the loop that turns them to
                // text goes on from 100 to 199.
                if (watch) source.setwatch([&watch](qint64 done, qint64 total) { return watch(done, 2 * total); });
            }
            // m_source outlives this call, but the function given to it refers to the caller's
            // watch. Taking it off here covers each way out, exceptions included, so no later read
            // calls a watch that is gone.
            ~Watched() { source.setwatch({}); }
        } watched(*m_source, watch);
        try {
            // A stop during this call arrives as the exception ReadStopped; in the loop below the
            // watch is asked directly and a plain return is enough.
            const db::SourceTable st = m_source->read(table);
            DataTable t;
            t.name = st.name();
            t.fields = st.columns();
            for (int r = 0; r < st.rowCount(); ++r) {
                if (watch && watch(st.rowCount() + r, 2 * qint64(st.rowCount()))) {
                    if (error) *error = kReadCancelled;
                    return std::nullopt;
                }
                QStringList row;
                for (int c = 0; c < t.fields.size(); ++c) row << db::sourcetext(st.cell(r, c));
                t.rows << row;
            }
            if (!squareup(t, t.name, false, error)) return std::nullopt;
            return t;
        } catch (const db::ReadStopped&) {
            if (error) *error = kReadCancelled;
            return std::nullopt;
        } catch (const db::SourceError& e) {
            if (error) *error = e.message();
            return std::nullopt;
        }
    }

private:
    std::unique_ptr<db::TableSource> m_source;
};

// Makes an SQL identifier of any name by doubling the quotes inside it: a"b becomes "a""b". Table
// and column names come from the user's files and may hold blanks, quotes or SQL keywords.
QString quoteid(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Field names a table of SQLite accepts: empty names become F1, F2 …
// (their position), a repeated name gets its position appended.
QStringList columnnames(const QStringList& fields, int count) {
    QStringList out;
    QSet<QString> seen;
    for (int k = 0; k < count; ++k) {
        // Past the end of the header the name is empty too, so columns reached only by longer data
        // rows also get one.
        QString n = k < fields.size() ? fields[k].trimmed() : QString();
        // Case is ignored because SQLite takes Name and name for the same column. A repeat is
        // replaced whole: the fields "Name", "name" and "" give Name, F2 and F3.
        if (n.isEmpty() || seen.contains(n.toLower())) n = QStringLiteral("F%1").arg(k + 1);
        seen.insert(n.toLower());
        out << n;
    }
    return out;
}

// The SQL functions a typed query may call: reading and reckoning only.
const QStringList kQueryFunctions = {
    QStringLiteral("abs"),    QStringLiteral("avg"),    QStringLiteral("coalesce"), QStringLiteral("count"),
    QStringLiteral("ifnull"), QStringLiteral("instr"),  QStringLiteral("length"),   QStringLiteral("lower"),
    QStringLiteral("ltrim"),  QStringLiteral("max"),    QStringLiteral("min"),      QStringLiteral("nullif"),
    QStringLiteral("replace"), QStringLiteral("round"), QStringLiteral("rtrim"),    QStringLiteral("substr"),
    QStringLiteral("sum"),    QStringLiteral("total"),  QStringLiteral("trim"),     QStringLiteral("upper"),
    QStringLiteral("like"),   QStringLiteral("cast"),   QStringLiteral("iif"),      QStringLiteral("group_concat"),
};

}  // namespace

// Goes by the ending alone and does not look into the file. The four characters compared here
// would be "xlsx" without the dot for that format, hence the separate test.
DataSourceKind sourcekindof(const QString& path) {
    const QString end = path.right(4).toLower();
    if (end == QLatin1String(".xls") || isxlsx(path)) return DataSourceKind::Workbook;
    if (end == QLatin1String(".csv") || end == QLatin1String(".txt")) return DataSourceKind::Text;
    if (end == QLatin1String(".dbf")) return DataSourceKind::Dbase;
    if (end == QLatin1String(".mdb")) return DataSourceKind::Access;
    return DataSourceKind::None;
}

QString pastgridmessage(const QString& table, qint64 rows, qint64 columns, bool worksheet) {
    // An empty result means the table fits, and callers use it as the test. The product is checked
    // as well, since a table can keep both side limits and still have too many cells; the 64-bit
    // parameters leave room for multiplying two int counts.
    if (rows <= kMostGridRows && columns <= kMostGridColumns && rows * columns <= kMostGridCells) return {};
    const QString limits = QStringLiteral("超过了导入表格所能显示的%1行、%2列、共%3格，未读入。")
                               .arg(kMostGridRows)
                               .arg(kMostGridColumns)
                               .arg(kMostGridCells);
    const QString extent = QStringLiteral("共%1行、%2列（%3格），").arg(rows).arg(columns).arg(rows * columns);
    if (!worksheet) return QStringLiteral("数据表[%1]").arg(table) + extent + limits;
    // A worksheet's columns past XFD are named by their numbers alone.
    const QString range = rows >= 1 && columns >= 1 && columns <= reports::kXlsxColumns && rows <= reports::kXlsxRows
                              ? QStringLiteral("的数据占A1:%1，").arg(reports::xlsxref(int(rows - 1), int(columns - 1)))
                              : QString();
    // Three rows and two columns read as A1:B3, xlsxref counting from zero. The range is left out
    // when there are no rows or columns, or when the extent goes beyond what a worksheet can have.
    return QStringLiteral("工作表[%1]").arg(table) + range + extent + limits;
}

QString unknownsourcemessage(const QString& path) {
    return QStringLiteral("不能导入文件[%1]：只能导入Excel工作簿(.xls、.xlsx)、文本文件(.csv、.txt)、dBASE表(.dbf)和Access数据库(.mdb)。")
        .arg(QFileInfo(path).fileName());
}

// `index` counts from zero, and the message adds one. The watch is consulted for .xlsx files only;
// other workbooks are read in one go by project::readworkbook.
std::optional<DataTable> readworksheet(const QString& path, int index, QString* error, const db::ReadWatch& watch) {
    DataTable t;
    if (!isxlsx(path)) {
        const auto sheet = project::readworkbook(path, error, index);
        if (!sheet) return std::nullopt;
        t.rows = sheet->rows;
    } else {
        return xlsxsheetrows(
            path, index, QStringLiteral("工作簿[%1]中没有第%2张工作表。").arg(QFileInfo(path).fileName()).arg(index + 1),
            error, watch);
    }
    // The sheet's name is not known at this point, so the message squareup leaves has an empty one
    // and is replaced below.
    if (!squareup(t, QString(), true, error)) {
        // The sheet named in the message, looked up only then.
        const auto names = project::workbooksheetnames(path);
        if (error) *error = pastgridmessage(names ? names->value(index) : QString(), t.rows.size(), t.colcount, true);
        return std::nullopt;
    }
    return t;
}

// One pass with two states, inside quotes and outside. Outside, a comma ends a cell and CR, LF or
// CRLF ends a row; inside, they are ordinary characters. A line with no characters gives no row.
// Malformed text is not refused: after an unclosed quote the rest of the text, line breaks
// included, becomes one cell.
std::optional<DataRows> parsecsv(const QString& text, const db::ReadWatch& watch) {
    DataRows rows;
    // The cells together never hold more characters than the text, so the buffer need not grow
    // while parsing.
    rows.reserve(text.size());
    // A field is taken from the text as it stands, unless it has quotes:
    // then it is put together in `field`.
    QString field;
    bool built = false;
    bool quoted = false;
    bool any = false;   // the row has begun
    qsizetype from = 0;  // the characters not yet taken begin here
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    // Appends the characters from `from` up to `upto`. It does not move `from`, so the caller must
    // set it past the character just handled, or the same stretch would be taken again.
    const auto take = [&](qsizetype upto) {
        field.append(p + from, upto - from);
        built = true;
    };
    const auto endcell = [&](qsizetype upto) {
        if (built) {
            take(upto);
            rows.addcell(field);
            // Unlike clear(), this keeps the buffer for the next field with quotes.
            field.resize(0);
            built = false;
        } else {
            rows.addcell(QStringView(p + from, upto - from));
        }
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = p[i];
        if (quoted) {
            // A doubled quote stands for one. In "a""b" the second quote takes a, finds its
            // neighbour, adds one quote and steps over it; the last quote takes b and ends the
            // quoted part, leaving a"b.
            if (ch == QLatin1Char('"')) {
                take(i);
                if (i + 1 < n && p[i + 1] == QLatin1Char('"'))
                    field += p[++i];
                else
                    quoted = false;
                from = i + 1;
            }
            continue;
        }
        // Quotes may open in the middle of a field too: ab"c,d"e is the single cell abc,de.
        // Setting `any` makes a line of just two quotes a row with one empty cell.
        if (ch == QLatin1Char('"')) {
            take(i);
            quoted = true;
            any = true;
            from = i + 1;
        } else if (ch == QLatin1Char(',')) {
            // The comma itself begins the row, so a line holding only a comma gives two empty
            // cells.
            endcell(i);
            any = true;
            from = i + 1;
        } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            // Keeps the place of the break before i may step over the LF of a CRLF pair; ending
            // the cell at the moved i would put the CR into it.
            const qsizetype end = i;
            if (ch == QLatin1Char('\r') && i + 1 < n && p[i + 1] == QLatin1Char('\n')) ++i;
            if (any) {
                endcell(end);
                rows.endrow();
                // Asked once per finished row, with progress counted in characters of the text, as
                // the number of rows is not known yet.
                if (watch && watch(i + 1, n)) return std::nullopt;
            }
            any = false;
            from = i + 1;
        } else {
            any = true;
        }
    }
    // A last line without a break is still a row. After a closing break `any` is false, so no
    // empty row is added.
    if (any) {
        endcell(n);
        rows.endrow();
    }
    rows.squeeze();
    return rows;
}

// All cells lie end to end in m_text; m_ends holds where each one ends, m_rows the index of each
// row's first cell, and m_open the first cell of the row still being filled. The rows {"ab", ""}
// and {"c"} give the text abc, ends 2, 2, 3, row starts 0, 2 and m_open 3.
DataRows::DataRows(const QList<QStringList>& rows) {
    for (const QStringList& r : rows) *this << r;
}

// Fills a short row with empty cells up to m_width. A row number out of range gives an empty list
// without filling.
QStringList DataRows::at(qsizetype row) const {
    QStringList out;
    if (row < 0 || row >= size()) return out;
    const int n = cellcount(row);
    out.reserve(qMax(n, m_width));
    for (int c = 0; c < n; ++c) out << cell(row, c).toString();
    while (out.size() < m_width) out << QString();
    return out;
}

// The cells really stored, without the filling that at() adds.
QStringList DataRows::held(qsizetype row) const {
    QStringList out;
    const int n = cellcount(row);
    out.reserve(n);
    for (int c = 0; c < n; ++c) out << cell(row, c).toString();
    return out;
}

int DataRows::cellcount(qsizetype row) const {
    if (row < 0 || row >= size()) return 0;
    // A row ends where the next one starts, and the last one ends at m_open, so cells added but
    // not yet closed by endrow are not counted.
    const qsizetype next = row + 1 < size() ? m_rows[size_t(row + 1)] : m_open;
    return int(next - m_rows[size_t(row)]);
}

// The view points into m_text, so it holds only until text is added or squeeze is called. A place
// outside the stored cells, including one that at() would fill, gives a null view.
QStringView DataRows::cell(qsizetype row, int col) const {
    if (col < 0 || col >= cellcount(row)) return {};
    const size_t k = size_t(m_rows[size_t(row)] + col);
    // A cell starts where the one before it ends; the very first has none before it. With ends 2,
    // 2, 3 the cell k = 2 is the one character from 2 to 3.
    const qsizetype start = k == 0 ? 0 : m_ends[k - 1];
    return QStringView(m_text).mid(start, m_ends[k] - start);
}

DataRows& DataRows::operator<<(const QStringList& row) {
    for (const QString& c : row) addcell(c);
    endrow();
    return *this;
}

void DataRows::addcell(QStringView text) {
    m_text.append(text);
    m_ends.push_back(m_text.size());
}

void DataRows::endrow() {
    // m_open must move last: until then it is the start of the row being closed, and its distance
    // to the end of m_ends is that row's cell count.
    m_rows.push_back(m_open);
    m_widest = qMax(m_widest, int(qsizetype(m_ends.size()) - m_open));
    m_open = qsizetype(m_ends.size());
}

// Drops only the row's start. Its text and ends stay, because the other starts are indexes into
// the whole of m_ends. m_widest stays too, so a header of five names still counts over rows of
// three cells. Without rows the result is an empty list.
QStringList DataRows::takeFirst() {
    const QStringList first = at(0);
    if (!m_rows.empty()) m_rows.erase(m_rows.begin());
    return first;
}

void DataRows::reserve(qsizetype chars) { m_text.reserve(chars); }

// Gives back spare capacity, so it belongs after the last row.
void DataRows::squeeze() {
    m_text.squeeze();
    m_ends.shrink_to_fit();
    m_rows.shrink_to_fit();
}

// Compares the rows as at() gives them: with a width of 2, a row holding just "a" equals one
// holding "a" and an empty cell.
bool DataRows::operator==(const DataRows& other) const {
    if (size() != other.size()) return false;
    for (qsizetype r = 0; r < size(); ++r)
        if (at(r) != other.at(r)) return false;
    return true;
}

bool operator==(const DataRows& rows, const QList<QStringList>& list) {
    if (rows.size() != list.size()) return false;
    for (qsizetype r = 0; r < rows.size(); ++r)
        if (rows.at(r) != list[r]) return false;
    return true;
}

DataSource::~DataSource() = default;

std::unique_ptr<DataSource> DataSource::open(const QString& path, QString* error) {
    const DataSourceKind kind = sourcekindof(path);
    const auto fail = [error](const QString& message) -> std::unique_ptr<DataSource> {
        if (error) *error = message;
        return nullptr;
    };
    // Asked before the kind is looked at, so a file that cannot be read is reported as such even
    // when its ending is unknown.
    if (const QString why = files::unreadable(path); !why.isEmpty()) return fail(why);
    switch (kind) {
    case DataSourceKind::Workbook: {
        if (isxlsx(path)) {
            // Used for the sheet names only and closed again at the end of the block; each read
            // opens the workbook anew.
            reports::XlsxReader book;
            if (!book.open(path, error)) return nullptr;
            return std::make_unique<WorkbookSource>(path, book.sheetnames());
        }
        auto sheets = project::workbooksheetnames(path, error);
        if (!sheets) return nullptr;
        return std::make_unique<WorkbookSource>(path, *sheets);
    }
    case DataSourceKind::Text:
    // The file's content is not looked at here, so a damaged table shows up only when it is read.
    case DataSourceKind::Dbase: return std::make_unique<FolderSource>(kind, path);
    case DataSourceKind::Access:
        try {
            return fromdatabase(db::TableSource::open(path));
        } catch (const db::SourceError& e) {
            return fail(e.message());
        }
    case DataSourceKind::None: break;
    }
    return fail(unknownsourcemessage(path));
}

// Takes ownership of the source, which must not be null.
std::unique_ptr<DataSource> DataSource::fromdatabase(std::unique_ptr<db::TableSource> source) {
    return std::make_unique<DatabaseSource>(std::move(source));
}

// For a database the table DEB, in any case, comes before the first one. A source without tables
// gives an empty string.
QString DataSource::preselected() const {
    const QStringList names = tables();
    for (const QString& t : names)
        if (kind() == DataSourceKind::Access && t.compare(QLatin1String("DEB"), Qt::CaseInsensitive) == 0) return t;
    return names.value(0);
}

std::optional<DataTable> DataSource::run(const QString& text, QString* error, const db::ReadWatch& watch,
                                         const common::Clock& clock) const {
    const QString typed = text.trimmed();
    // Names are tried before SQL, so a table whose name begins with "select" is read and not
    // executed.
    for (const QString& t : tables())
        if (t.compare(typed, Qt::CaseInsensitive) == 0) return read(t, error, watch);
    if (!typed.startsWith(QLatin1String("select"), Qt::CaseInsensitive)) {
        // A further file of the folder, for a text or dBASE source.
        if (kind() == DataSourceKind::Text || kind() == DataSourceKind::Dbase) return read(typed, error, watch);
        if (error) *error = QStringLiteral("找不到数据表[%1]。").arg(typed);
        return std::nullopt;
    }
    try {
        db::Database scratch;
        scratch.openMemory();
        QStringList names;
        // Every listed table is copied, whether the statement mentions it or not, because the
        // statement is not parsed here. One that cannot be read ends the run with its own message.
        for (const QString& name : tables()) {
            auto t = read(name, error, watch);
            if (!t) return std::nullopt;
            // A worksheet's first row names its columns.
            if (kind() == DataSourceKind::Workbook && !t->rows.isEmpty()) t->fields = t->rows.takeFirst();
            const QStringList cols = columnnames(t->fields, t->colcount);
            QStringList defs, marks;
            for (const QString& c : cols) {
                defs << quoteid(c);
                marks << QStringLiteral("?");
            }
            // SQLite has no tables without columns. Such a table is also left out of `names`, so
            // the statement cannot use it.
            if (cols.isEmpty()) continue;
            // The columns have no declared type and SQLite keeps the values as text: ordering puts
            // 10 before 9 unless the query casts them.
            scratch.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteid(name), defs.join(QLatin1Char(','))));
            const QString insert = QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(quoteid(name), marks.join(QLatin1Char(',')));
            for (qsizetype k = 0; k < t->rows.size(); ++k) {
                if (watch && watch(k, t->rows.size())) {
                    if (error) *error = kReadCancelled;
                    return std::nullopt;
                }
                QVariantList values;
                // at() fills each row to the width squareup set, so there is one value for each
                // placeholder.
                for (const QString& v : t->rows.at(k)) values << v;
                scratch.execute(insert, values);
            }
            names << name;
        }
        // Set up after the tables are filled, so the restriction to these tables and functions
        // applies to the typed statement and not to the loading.
        db::AuthorizerScope readonly(scratch, names, kQueryFunctions);
        DataTable out;
        const std::function<bool()> stop = watch ? std::function<bool()>([&] {
            return watch(out.rows.size(), kMostQueryRows);
        })
                                                 : std::function<bool()>();
        // Stands outside the inner try, so that its handler can still ask whether the watch or the
        // time limit ended the statement.
        db::StatementLimit limit(scratch, std::chrono::seconds(kMostQuerySeconds), stop, clock);
        try {
            // Read row by row: a query stops at the bound, what is past it is never made.
            db::Query q(scratch, typed);
            out.name = typed;
            for (int c = 0; c < q.columnCount(); ++c) out.fields << q.columnName(c);
            // As many rows as the import grid shows of the columns.
            const qint64 mostrows = qMin<qint64>(kMostQueryRows, kMostGridCells / qMax(q.columnCount(), 1));
            while (q.next()) {
                // Tested once a further row has been found, so a result of exactly `mostrows` rows
                // passes. One more refuses the whole result; it is not cut short.
                if (out.rows.size() >= mostrows) {
                    if (error)
                        *error = mostrows < kMostQueryRows
                                     ? QStringLiteral("查询结果的%1列超过%2行，多于导入表格所能显示的%3格，未读入：请缩小查询的范围。")
                                           .arg(q.columnCount())
                                           .arg(mostrows)
                                           .arg(kMostGridCells)
                                     : QStringLiteral("查询结果超过%1行，未读入：请缩小查询的范围。").arg(kMostQueryRows);
                    return std::nullopt;
                }
                QStringList row;
                for (int c = 0; c < q.columnCount(); ++c) row << db::sourcetext(q.value(c));
                out.rows << row;
            }
            if (!squareup(out, out.name, false, error)) return std::nullopt;
            return out;
        } catch (const db::DbError&) {
            if (limit.stopped()) {
                if (error) *error = kReadCancelled;
                return std::nullopt;
            }
            if (limit.timedout()) {
                if (error)
                    *error = QStringLiteral("查询在%1秒内没有完成，已停止：请缩小查询的范围。").arg(kMostQuerySeconds);
                return std::nullopt;
            }
            // Neither stopped nor timed out, so the statement itself failed; the outer handler
            // adds the wording and the database's message.
            throw;
        }
    } catch (const db::DbError& e) {
        if (error) *error = QStringLiteral("查询不能执行: %1").arg(e.message());
        return std::nullopt;
    }
}

// Tries without a password first, then with each one askpassword supplies. Success shows in
// `source`: after a failed first try `error` still holds that attempt's message. `connect` is
// empty for a database opened without a password.
OpenedDataSource opendb(const QString& path, const std::function<QString()>& askpassword) {
    OpenedDataSource out;
    QString key;
    for (;;) {
        try {
            out.source = DataSource::fromdatabase(db::TableSource::open(path, key));
            out.connect = key.isEmpty() ? QString() : QStringLiteral(";pwd=") + key;
            return out;
        } catch (const db::SourceError& e) {
            out.error = e.message();
        }
        // Reached after any SourceError, not just a wrong password. An empty answer, or no
        // function to ask, is what ends the loop, and the caller then gets the last error.
        key = askpassword ? askpassword() : QString();
        if (key.isEmpty()) {
            out.connect = QStringLiteral("Access 2000;");
            return out;
        }
    }
}

}  // namespace gj::exchange
