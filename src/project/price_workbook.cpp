/*
 * Reads .xls price lists through freexl and puts them into a grid. Both readers go through
 * openbook, which measures the file, writes the fitted bytes to a temporary file and opens that
 * copy, so a Workbook has to outlive every freexl call on its handle. readworkbook turns one
 * worksheet into plain texts and the book is closed before the grid is touched. showpriceworkbook
 * chains the steps and stops at the first that fails, which leaves the grid as it was.
 */
#include "project/price_workbook.h"

#include <freexl.h>

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <memory>

#include "platform/files/file_access.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/info_pages.h"
#include "project/workbook_extent.h"

namespace gj::project {

namespace {

// The workbook handle, closed on every path out.
struct Workbook {
    // The destructor body runs before the members are destroyed, so the handle is closed first and
    // the temporary file removed after it.
    std::unique_ptr<QTemporaryFile> fitted;  // the workbook as measured (see workbook_extent.h)
    const void* handle = nullptr;
    ~Workbook() {
        if (handle) freexl_close(handle);
    }
};

// Empty cells, and types without a case here, become an empty string, so a caller cannot tell them
// from a blank text.
QString celltext(const FreeXL_CellValue& v) {
    switch (v.type) {
    case FREEXL_CELL_INT: return QString::number(v.value.int_value);
    // Written out in full: 0.00005, never 5e-05, which no number check takes.
    case FREEXL_CELL_DOUBLE: return num::plainText(v.value.double_value);
    // freexl hands over dates and times as ready text in the same field as strings, so they need
    // no conversion here.
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: return v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
    default: return {};
    }
}

// Counts the fixed column too: a captioned sheet keeps at most nine of its own columns.
constexpr int kMaxColumns = 10;

// Opens the workbook and counts its sheets; a message when it cannot.
bool openbook(const QString& path, Workbook& book, unsigned int& sheets, QString* error) {
    // The caller may pass no error pointer; the failure is then told by the return value alone.
    const auto fail = [error](const QString& message) {
        if (error) *error = message;
        return false;
    };
    if (const QString why = files::unreadable(path); !why.isEmpty()) return fail(why);
    QString read = path;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("不能读取Excel文件: %1").arg(path));
        const WorkbookExtent extent = fitworkbookextent(f.readAll(), QDir::toNativeSeparators(path));
        if (!extent.refusal.isEmpty()) return fail(extent.refusal);
        book.fitted = std::make_unique<QTemporaryFile>();
        // freexl opens the file by name, so the bytes must be flushed out of Qt's buffer first,
        // and a short write counts as failure.
        if (!book.fitted->open() || book.fitted->write(extent.fitted) != extent.fitted.size() || !book.fitted->flush())
            return fail(QStringLiteral("不能读取Excel文件: %1（临时文件夹不能写入）").arg(path));
        read = book.fitted->fileName();
    }
    const QByteArray native = QFile::encodeName(read);
    if (freexl_open(native.constData(), &book.handle) != FREEXL_OK || !book.handle)
        return fail(QStringLiteral("不能读取Excel文件: %1").arg(path));
    // After success there is at least one sheet.
    if (freexl_get_info(book.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return fail(QStringLiteral("Excel文件没有工作表: %1").arg(path));
    return true;
}

}  // namespace

std::optional<QStringList> workbooksheetnames(const QString& path, QString* error) {
    Workbook book;
    unsigned int sheets = 0;
    if (!openbook(path, book, sheets, error)) return std::nullopt;
    QStringList names;
    for (unsigned short k = 0; k < sheets; ++k) {
        const char* name = nullptr;
        // An unreadable name still takes its place as an empty string, so a position in this list
        // stays usable as the index for readworkbook.
        names << (freexl_get_worksheet_name(book.handle, k, &name) == FREEXL_OK && name ? QString::fromUtf8(name)
                                                                                         : QString());
    }
    return names;
}

std::optional<WorkbookSheet> readworkbook(const QString& path, QString* error, int index) {
    auto fail = [error](const QString& message) -> std::optional<WorkbookSheet> {
        if (error) *error = message;
        return std::nullopt;
    };
    Workbook book;
    unsigned int sheets = 0;
    if (!openbook(path, book, sheets, error)) return std::nullopt;
    if (index < 0 || unsigned(index) >= sheets ||
        freexl_select_active_worksheet(book.handle, static_cast<unsigned short>(index)) != FREEXL_OK)
        return fail(QStringLiteral("Excel文件没有工作表: %1").arg(path));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(book.handle, &rows, &cols) != FREEXL_OK)
        return fail(QStringLiteral("不能读取Excel文件: %1").arg(path));
    WorkbookSheet sheet;
    sheet.colcount = cols;
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList row;
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v{};
            // A cell that cannot be read is kept as empty text; skipping it would shift the rest
            // of its row to the left.
            row.append(freexl_get_cell_value(book.handle, r, c, &v) == FREEXL_OK ? celltext(v) : QString());
        }
        sheet.rows.append(row);
    }
    return sheet;
}

void loadworkbookgrid(grid::GridData& g, const WorkbookSheet& sheet) {
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.setColCount(sheet.colcount + 1);
    g.setRowCount(int(sheet.rows.size()) + 1);
    g.clearCells({0, 0, g.rowCount() - 1, g.colCount() - 1});
    for (int r = 0; r < sheet.rows.size(); ++r) g.setRowTexts(r + 1, 1, sheet.rows[r]);
    if (g.rowCount() < 2 || g.colCount() < 2 || g.text(1, 1) != QStringLiteral("V1.0")) return;
    // A sheet holding just the marker row has no caption row to copy. The copy must come before
    // the removal below, which takes the captions' source away.
    if (g.rowCount() > 2)
        for (int c = 1; c < g.colCount(); ++c) g.setText(0, c, g.text(2, c));
    // With five grid rows two go; with two grid rows (the heading and the marker) the minimum is
    // 1, so no more than exist are removed.
    g.removeRows(1, qMin(2, g.rowCount() - 1));
    if (g.colCount() > kMaxColumns) g.setColCount(kMaxColumns);
    g.setCellAlignment({0, 1, 0, g.colCount() - 1}, Qt::AlignCenter);
}

// An unusable name returns false with error untouched, while a workbook that fails to read returns
// false with a message.
bool showpriceworkbook(grid::GridData& g, const QString& programfolder, const QString& nodetext, QString* error) {
    const auto path = workbookpath(programfolder, nodetext);
    if (!path) return false;  // no such workbook: ignored
    const auto sheet = readworkbook(*path, error);
    if (!sheet) return false;
    loadworkbookgrid(g, *sheet);
    return true;
}

}  // namespace gj::project
