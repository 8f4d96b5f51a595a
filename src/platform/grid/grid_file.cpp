/*
 * Turns a grid into JSON text and back, and loads and saves that text as files. Writing goes
 * through one template, gridText, which asks a small source struct for counts, columns and cells,
 * so a copied GridData::Content and a live GridData share one layout. Reading runs from
 * readGridFile to parseGridFile, which tells foreign, newer, oversized and damaged input apart by
 * status and hands out a Content once its checks have passed; loadGridFile then gives that to the
 * grid. Saving goes through QSaveFile, which replaces the target at commit. Failures come back as
 * a status with a message, and nothing is kept between calls.
 */
#include "platform/grid/grid_file.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/files/file_access.h"

namespace gj::grid {

namespace {

// For messages only: files are opened with the path as the caller gave it.
QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

GridFileResult fail(GridFileStatus status, const QString& message) { return {status, message}; }

GridFileResult damaged(const QString& file, const QString& why) {
    // Both texts go in through one arg() call, so a "%2" that happens to stand in the path is not
    // taken for a placeholder.
    return fail(GridFileStatus::Damaged, QStringLiteral("网格文件“%1”已损坏：%2").arg(shown(file), why));
}

GridFileResult tooLarge(const QString& file, const QString& why) {
    return fail(GridFileStatus::TooLarge,
                QStringLiteral("网格文件“%1”超出允许的大小：%2").arg(shown(file), why));
}

// A whole number within [lo, hi] under key, or nothing.
bool readInt(const QJsonObject& o, const char* key, qint64 lo, qint64 hi, qint64& out, bool required = true,
             qint64 fallback = 0) {
    const QJsonValue v = o.value(QLatin1String(key));
    // A missing key still sets out, to the fallback, and counts as success unless the key is
    // required. A value of the wrong kind or out of range returns false and leaves out untouched.
    if (v.isUndefined()) {
        out = fallback;
        return !required;
    }
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    // JSON numbers arrive as doubles: 3.0 passes as 3, while 3.5 is refused rather than rounded.
    // The range is checked before the cast because converting a double that does not fit in qint64
    // is undefined.
    if (!std::isfinite(d) || d != std::floor(d) || d < double(lo) || d > double(hi)) return false;
    out = qint64(d);
    return true;
}

bool readBool(const QJsonObject& o, const char* key, bool& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    // A missing flag means false, which lets the writer leave out flags that are not set. A number
    // such as 1 is refused, not read as true.
    if (v.isUndefined()) {
        out = false;
        return true;
    }
    if (!v.isBool()) return false;
    out = v.toBool();
    return true;
}

// A text as a JSON string, written as QJsonDocument writes it: quotes,
// backslashes and controls escaped (by their letter where JSON has one,
// else by four hex digits), the rest in UTF-8; a surrogate without its
// pair by its four hex digits.
void appendJsonString(QByteArray& out, const QString& text) {
    static const char hex[] = "0123456789abcdef";
    // Room for the longest form (six bytes a unit, escaped) written through
    // a pointer, then cut to what was written: one size check a text, not
    // one a byte.
    const qsizetype at = out.size();
    // The 2 is for the quotes. For "a" and a line feed, 14 bytes are made and 5 used: quote, a,
    // backslash, n, quote. Any new escape longer than six bytes a unit would write past the end.
    out.resize(at + 6 * text.size() + 2);
    char* o = out.data() + at;
    const auto escape4 = [&o](char16_t u) {
        *o++ = '\\';
        *o++ = 'u';
        *o++ = hex[(u >> 12) & 0xf];
        *o++ = hex[(u >> 8) & 0xf];
        *o++ = hex[(u >> 4) & 0xf];
        *o++ = hex[u & 0xf];
    };
    const auto two = [&o](char a, char b) {
        *o++ = a;
        *o++ = b;
    };
    *o++ = '"';
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = p + text.size();
    while (p != end) {
        const char16_t u = *p++;
        if (u < 0x80) {
            switch (u) {
                case 0x22: two('\\', '"'); break;
                case 0x5c: two('\\', '\\'); break;
                case 0x08: two('\\', 'b'); break;
                case 0x0c: two('\\', 'f'); break;
                case 0x0a: two('\\', 'n'); break;
                case 0x0d: two('\\', 'r'); break;
                case 0x09: two('\\', 't'); break;
                default:
                    if (u < 0x20)
                        escape4(u);
                    else
                        *o++ = char(u);
            }
        } else if (u < 0x800) {
            *o++ = char(0xc0 | (u >> 6));
            *o++ = char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && p != end && QChar::isLowSurrogate(*p)) {
            // Takes the second unit of the pair as well, so one character gives four bytes: D83D
            // DE00 is U+1F600, written F0 9F 98 80. The p != end test before it keeps a high
            // surrogate at the end of the text from reading further.
            const char32_t ucs = QChar::surrogateToUcs4(u, *p++);
            *o++ = char(0xf0 | (ucs >> 18));
            *o++ = char(0x80 | ((ucs >> 12) & 0x3f));
            *o++ = char(0x80 | ((ucs >> 6) & 0x3f));
            *o++ = char(0x80 | (ucs & 0x3f));
        } else if (QChar::isSurrogate(u)) {
            // Half a pair has no UTF-8 form; raw bytes for it would make the whole file invalid
            // UTF-8.
            escape4(u);
        } else {
            *o++ = char(0xe0 | (u >> 12));
            *o++ = char(0x80 | ((u >> 6) & 0x3f));
            *o++ = char(0x80 | (u & 0x3f));
        }
    }
    *o++ = '"';
    // No resize happens between data() above and here, so o still points into this buffer and the
    // difference is the new length.
    out.truncate(o - out.constData());
}

}  // namespace

namespace {

// The text of a grid file from the parts `s` gives: its counts, its columns'
// widths and hidden flags, and each row's cells, hidden flag and outline
// node. A content and a grid read in place give the same bytes.
template <typename Source>
QByteArray gridText(const Source& s) {
    QByteArray out;
    out += "{\n";
    out += " \"format\": \"" + QByteArray(kGridFileFormat) + "\",\n";
    out += " \"version\": " + QByteArray::number(kGridFileVersion) + ",\n";
    out += " \"rowCount\": " + QByteArray::number(s.rowCount()) +
           ", \"colCount\": " + QByteArray::number(s.cols()) +
           ", \"fixedRows\": " + QByteArray::number(s.fixedRows()) +
           ", \"fixedCols\": " + QByteArray::number(s.fixedCols()) + ",\n";
    out += " \"outlineBar\": " + QByteArray(s.outlineBar() ? "true" : "false") +
           ", \"outlineCol\": " + QByteArray::number(s.outlineCol()) + ",\n";
    QJsonArray columns;
    // Writes one object per column of the grid even where the source has fewer column settings;
    // such a column gets an empty object.
    for (int i = 0; i < s.cols(); ++i) {
        QJsonObject col;
        if (i < s.columnCount()) {
            // A negative width means the grid's default and is left out; the reader turns the
            // missing key back into -1.
            if (s.columnWidth(i) >= 0) col.insert(QStringLiteral("width"), s.columnWidth(i));
            if (s.columnHidden(i)) col.insert(QStringLiteral("hidden"), true);
        }
        columns.append(col);
    }
    out += " \"columns\": " + QJsonDocument(columns).toJson(QJsonDocument::Compact) + ",\n";
    out += " \"rows\": [";
    // Each row as QJsonDocument writes the object of its members in the
    // order of their names (cells, hidden, level, node), written directly.
    for (int r = 0; r < s.rowCount(); ++r) {
        // The cell count is capped at the column count because the reader refuses a row with more
        // cells than columns. Blanks are dropped from the end only, since a cell's place in the
        // array is its column: "a", "", "b", "" is written as "a", "", "b".
        qsizetype n = std::min<qsizetype>(s.cellCount(r), s.cols());
        while (n > 0 && s.cellEmpty(r, n - 1)) --n;  // trailing blanks add nothing
        out += r == 0 ? "\n  {\"cells\":[" : ",\n  {\"cells\":[";
        for (qsizetype i = 0; i < n; ++i) {
            if (i) out += ',';
            appendJsonString(out, s.cell(r, int(i)));
        }
        out += ']';
        if (s.rowHidden(r)) out += ",\"hidden\":true";
        // The level goes out only with the node flag, so a level left on a row that is no node
        // reads back as 0.
        if (s.rowNode(r)) out += ",\"level\":" + QByteArray::number(s.rowLevel(r)) + ",\"node\":true";
        out += '}';
    }
    out += s.rowCount() == 0 ? "]\n" : "\n ]\n";
    out += "}\n";
    return out;
}

// A grid's content as a source of a grid file's parts.
struct ContentParts {
    // Borrows the content, which must outlive this struct; gridFileText uses it within one
    // expression. Rows may be shorter or longer than cols, and columns may be fewer, so callers
    // check cellCount and columnCount before indexing.
    const GridData::Content& c;
    int rowCount() const { return int(c.rows.size()); }
    int cols() const { return c.cols; }
    int fixedRows() const { return c.fixedRows; }
    int fixedCols() const { return c.fixedCols; }
    bool outlineBar() const { return c.outlineBar; }
    int outlineCol() const { return c.outlineCol; }
    qsizetype columnCount() const { return c.columns.size(); }
    int columnWidth(int i) const { return c.columns[i].widthTwips; }
    bool columnHidden(int i) const { return c.columns[i].hidden; }
    qsizetype cellCount(int r) const { return c.rows[r].cells.size(); }
    bool cellEmpty(int r, qsizetype i) const { return c.rows[r].cells[i].isEmpty(); }
    const QString& cell(int r, int i) const { return c.rows[r].cells[i]; }
    bool rowHidden(int r) const { return c.rows[r].hidden; }
    bool rowNode(int r) const { return c.rows[r].node; }
    int rowLevel(int r) const { return c.rows[r].level; }
};

}  // namespace

QByteArray gridFileText(const GridData::Content& c) { return gridText(ContentParts{c}); }

// The grid's own parts, read where they are kept: what content() would
// copy out, without the copy.
struct GridData::FileParts {
    // Nested in GridData so that it can reach the private rows and cellText. It borrows the grid,
    // which must not change while the text is being made.
    const GridData& g;
    int rowCount() const { return g.rowCount(); }
    int cols() const { return g.m_colCount; }
    int fixedRows() const { return g.m_fixedRows; }
    int fixedCols() const { return g.m_fixedCols; }
    bool outlineBar() const { return g.m_outlineBar; }
    int outlineCol() const { return g.m_outlineCol; }
    qsizetype columnCount() const { return qsizetype(g.m_cols.size()); }
    int columnWidth(int i) const { return g.m_cols[size_t(i)].widthTwips; }
    bool columnHidden(int i) const { return g.m_cols[size_t(i)].hidden; }
    qsizetype cellCount(int) const { return g.m_colCount; }
    bool cellEmpty(int r, qsizetype i) const { return g.cellText(r, int(i)).isEmpty(); }
    // Returned by value, unlike in ContentParts, because cellText hands back a QString of its own
    // and there is no stored one to refer to.
    QString cell(int r, int i) const { return g.cellText(r, i); }
    // This is the row's own hidden flag, not rows hidden by a folded node. The collapsed flag is
    // not among the parts, so the text carries no folding.
    bool rowHidden(int r) const { return g.m_rows[size_t(r)].hidden; }
    bool rowNode(int r) const { return g.m_rows[size_t(r)].node; }
    int rowLevel(int r) const { return g.m_rows[size_t(r)].level; }
};

QByteArray gridFileText(const GridData& grid) { return gridText(GridData::FileParts{grid}); }

GridFileResult parseGridFile(const QByteArray& bytes, const QString& file, GridData::Content& out,
                             const GridFileLimits& limits) {
    // The parameter file only names the source in messages; nothing is opened here. The size is
    // checked first so that oversized input is never handed to the JSON parser.
    if (bytes.size() > limits.maxFileBytes)
        return tooLarge(file, QStringLiteral("文件长度 %1 字节").arg(bytes.size()));
    // Our files are JSON objects; anything else (another program's binary grid
    // file, a spreadsheet) is foreign.
    if (bytes.trimmed().isEmpty()) return damaged(file, QStringLiteral("文件是空的"));
    // A look at the first bytes separates foreign files from damaged ones: without it, a binary
    // file would fail in the JSON parser and be reported as a damaged grid file. The byte order
    // mark is removed from this short copy only.
    QByteArray head = bytes.left(64).trimmed();
    if (head.startsWith("\xEF\xBB\xBF")) head = head.mid(3).trimmed();
    if (!head.startsWith('{'))
        return fail(GridFileStatus::Foreign, QStringLiteral("文件“%1”不是本程序的网格文件").arg(shown(file)));

    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return damaged(file, QStringLiteral("内容不完整或格式错误（第 %1 字节）").arg(err.offset));
    const QJsonObject root = doc.object();

    if (root.value(QStringLiteral("format")).toString() != QLatin1String(kGridFileFormat))
        return fail(GridFileStatus::Foreign, QStringLiteral("文件“%1”不是本程序的网格文件").arg(shown(file)));
    qint64 version = 0;
    // The version is judged before any other member, so a file from a newer program whose layout
    // differs is reported as newer, not as damaged. Lower versions from 1 up are read the same way
    // as the current one.
    if (!readInt(root, "version", 1, std::numeric_limits<int>::max(), version))
        return damaged(file, QStringLiteral("版本号无效"));
    if (version > kGridFileVersion)
        return fail(
            GridFileStatus::Newer,
            QStringLiteral("网格文件“%1”由较新版本的程序保存（文件版本 %2，本程序支持到 %3），请升级程序")
                .arg(shown(file))
                .arg(version)
                .arg(kGridFileVersion));

    qint64 rows = 0, cols = 0, fixedRows = 0, fixedCols = 0, outlineCol = 0;
    if (!readInt(root, "rowCount", 0, std::numeric_limits<int>::max(), rows) ||
        !readInt(root, "colCount", 0, std::numeric_limits<int>::max(), cols))
        return damaged(file, QStringLiteral("行数或列数无效"));
    if (rows > limits.maxRows) return tooLarge(file, QStringLiteral("%1 行").arg(rows));
    if (cols > limits.maxCols) return tooLarge(file, QStringLiteral("%1 列").arg(cols));
    // Neither factor exceeds the largest int, so the product fits in qint64. These limits come
    // before the resize and reserve below, so a small file claiming huge counts cannot make them
    // allocate for those counts.
    if (rows * cols > limits.maxCells) return tooLarge(file, QStringLiteral("%1 个单元格").arg(rows * cols));
    // The row and column counts are themselves the upper bounds, so all rows may be fixed but
    // never more than there are. Missing values become 0.
    if (!readInt(root, "fixedRows", 0, rows, fixedRows, false) ||
        !readInt(root, "fixedCols", 0, cols, fixedCols, false))
        return damaged(file, QStringLiteral("固定行数或固定列数无效"));
    // With 5 columns the range is 0 to 4. The max keeps 0 valid for a grid without columns, where
    // cols - 1 would put the upper bound below the lower one.
    if (!readInt(root, "outlineCol", 0, std::max<qint64>(cols - 1, 0), outlineCol, false))
        return damaged(file, QStringLiteral("分级列无效"));
    bool outlineBar = false;
    if (!readBool(root, "outlineBar", outlineBar)) return damaged(file, QStringLiteral("分级显示标记无效"));

    const QJsonValue columnsValue = root.value(QStringLiteral("columns"));
    if (!columnsValue.isUndefined() && !columnsValue.isArray())
        return damaged(file, QStringLiteral("列设置无效"));
    const QJsonArray columns = columnsValue.toArray();
    // Fewer settings than columns are accepted; the remaining columns keep the default width and
    // stay visible.
    if (columns.size() > cols) return damaged(file, QStringLiteral("列设置多于列数"));

    const QJsonValue rowsValue = root.value(QStringLiteral("rows"));
    // Unlike the columns, the rows must be present, as an empty array when rowCount is 0.
    if (!rowsValue.isArray()) return damaged(file, QStringLiteral("缺少行数据"));
    const QJsonArray rowArray = rowsValue.toArray();
    if (rowArray.size() != rows)
        return damaged(file, QStringLiteral("行数据 %1 行，与行数 %2 不符").arg(rowArray.size()).arg(rows));

    // Every check of the rows runs before the content is built.
    for (int r = 0; r < rowArray.size(); ++r) {
        // Rows and columns in these messages count from 0, as the grid's indexes do, so 第 2 行 is
        // the third row.
        if (!rowArray[r].isObject()) return damaged(file, QStringLiteral("第 %1 行无效").arg(r));
        const QJsonObject o = rowArray[r].toObject();
        const QJsonValue cellsValue = o.value(QStringLiteral("cells"));
        if (!cellsValue.isUndefined() && !cellsValue.isArray())
            return damaged(file, QStringLiteral("第 %1 行的单元格无效").arg(r));
        const QJsonArray cells = cellsValue.toArray();
        // Fewer cells than columns is normal, because the writer drops trailing blanks.
        if (cells.size() > cols) return damaged(file, QStringLiteral("第 %1 行的单元格多于列数").arg(r));
        for (const QJsonValue& v : cells) {
            if (!v.isString()) return damaged(file, QStringLiteral("第 %1 行有不是文字的单元格").arg(r));
            // The length is counted in UTF-16 units, so a character outside the basic plane counts
            // as two.
            if (v.toString().size() > limits.maxTextLength)
                return tooLarge(file, QStringLiteral("第 %1 行的单元格文字过长").arg(r));
        }
        qint64 level = 0;
        bool node = false, hidden = false;
        if (!readBool(o, "node", node) || !readBool(o, "hidden", hidden) ||
            !readInt(o, "level", 0, limits.maxLevel, level, false))
            return damaged(file, QStringLiteral("第 %1 行的分级设置无效").arg(r));
    }
    for (int c = 0; c < columns.size(); ++c) {
        if (!columns[c].isObject()) return damaged(file, QStringLiteral("第 %1 列的设置无效").arg(c));
        qint64 width = 0;
        bool hidden = false;
        // An explicit -1 is accepted and means the default width, the same as a missing key.
        if (!readInt(columns[c].toObject(), "width", -1, limits.maxWidthTwips, width, false, -1) ||
            !readBool(columns[c].toObject(), "hidden", hidden))
            return damaged(file, QStringLiteral("第 %1 列的设置无效").arg(c));
    }

    GridData::Content c;
    c.cols = int(cols);
    c.fixedRows = int(fixedRows);
    c.fixedCols = int(fixedCols);
    c.outlineBar = outlineBar;
    c.outlineCol = int(outlineCol);
    // Sized to the full column count first, so columns the file says nothing about hold width -1
    // and are not hidden.
    c.columns.resize(int(cols));
    for (int i = 0; i < columns.size(); ++i) {
        const QJsonObject o = columns[i].toObject();
        qint64 width = -1;
        // The results of readInt and readBool are ignored from here on because the loops above
        // accepted the same values with the same bounds. A bound changed in one place must be
        // changed in the other.
        readInt(o, "width", -1, limits.maxWidthTwips, width, false, -1);
        c.columns[i].widthTwips = int(width);
        readBool(o, "hidden", c.columns[i].hidden);
    }
    c.rows.reserve(int(rows));
    for (const QJsonValue& rv : rowArray) {
        const QJsonObject o = rv.toObject();
        GridData::Content::Row row;
        // Short rows are not padded to the column count, so whoever takes the content must allow
        // for rows with fewer cells than cols.
        for (const QJsonValue& v : o.value(QStringLiteral("cells")).toArray()) row.cells.append(v.toString());
        qint64 level = 0;
        readInt(o, "level", 0, limits.maxLevel, level, false);
        row.level = int(level);
        readBool(o, "node", row.node);
        readBool(o, "hidden", row.hidden);
        c.rows.append(std::move(row));
    }
    // The only write to out: after any earlier return the caller's content is as it was.
    out = std::move(c);
    return {};
}

GridFileResult readGridFile(const QString& path, GridData::Content& out, const GridFileLimits& limits) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // The reason found by files::unreadable is preferred; Qt's own error text is used when
        // that is empty.
        const QString why = files::unreadable(path);
        return fail(GridFileStatus::CannotOpen,
                    QStringLiteral("无法打开网格文件“%1”：%2").arg(shown(path), why.isEmpty() ? f.errorString() : why));
    }
    if (f.size() > limits.maxFileBytes)
        return tooLarge(path, QStringLiteral("文件长度 %1 字节").arg(f.size()));
    // As much as the file holds (one byte more shows a file that grew past
    // the limit meanwhile): a buffer of the limit's size for every small
    // file would cost more than reading it.
    const QByteArray bytes = f.read(std::min(f.size(), limits.maxFileBytes) + 1);
    // A failed read can return an empty array, which parseGridFile would report as an empty,
    // damaged file; checking here keeps it a read error.
    if (f.error() != QFileDevice::NoError)
        return fail(GridFileStatus::CannotOpen,
                    QStringLiteral("无法读取网格文件“%1”：%2").arg(shown(path), f.errorString()));
    return parseGridFile(bytes, path, out, limits);
}

GridFileResult loadGridFile(GridData& grid, const QString& path, bool keepColumns,
                            const GridFileLimits& limits) {
    GridData::Content content;
    GridFileResult result = readGridFile(path, content, limits);
    // The grid is touched only after the whole file has been read and checked, so a failed load
    // leaves its rows and settings as they were.
    if (result) grid.setContent(content, keepColumns);
    return result;
}

GridFileResult saveGridFile(const GridData& grid, const QString& path) {
    QSaveFile f(path);
    // With the fallback on, a folder that allows no temporary file would have the target
    // overwritten in place, and an interrupted save could leave it half written. Without it, open
    // fails and the old file stays.
    f.setDirectWriteFallback(false);  // always through a temporary file
    if (!f.open(QIODevice::WriteOnly))
        return fail(GridFileStatus::CannotWrite,
                    QStringLiteral("无法保存网格文件“%1”：%2").arg(shown(path), f.errorString()));
    const QByteArray bytes = gridFileText(grid.content());
    if (f.write(bytes) != bytes.size()) {
        // Taken before cancelWriting, which sets an error text of its own and would hide the real
        // cause.
        const QString why = f.errorString();
        f.cancelWriting();
        return fail(GridFileStatus::CannotWrite,
                    QStringLiteral("无法保存网格文件“%1”：%2").arg(shown(path), why));
    }
    // The target is replaced here, not by write, so a save has succeeded only when commit returns
    // true; until then the previous file stands.
    if (!f.commit())
        return fail(GridFileStatus::CannotWrite,
                    QStringLiteral("无法保存网格文件“%1”：%2").arg(shown(path), f.errorString()));
    return {};
}

// The source comes first and the target second, though copyFrom is called on the target.
void copyGrid(const GridData& from, GridData& to, bool keepColumns) { to.copyFrom(from, keepColumns); }

}  // namespace gj::grid
