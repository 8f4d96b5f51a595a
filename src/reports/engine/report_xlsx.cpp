#include "reports/engine/report_xlsx.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTextDocument>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <xlsxwriter.h>

#include "platform/files/durable_files.h"
#include "platform/numbers/numbers.h"
#include "reports/engine/report.h"

#if defined(__SANITIZE_ADDRESS__)
#define GJ_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GJ_UNDER_ASAN 1
#endif
#endif
#ifndef GJ_UNDER_ASAN
#define GJ_UNDER_ASAN 0
#endif

namespace gj::reports {
namespace {

// libxlsxwriter is loaded on first use with its own symbols first
// (RTLD_DEEPBIND): it zips through the system's minizip, while QuaZip,
// which reads workbooks, carries a changed minizip under the same function
// names. Linked both into one process, whichever is found first serves
// both, and the other crashes; loaded this way each keeps its own.
struct Lxw {
    decltype(&::workbook_new) workbook_new = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::format_set_font_name) format_set_font_name = nullptr;
    decltype(&::format_set_font_size) format_set_font_size = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::format_set_italic) format_set_italic = nullptr;
    decltype(&::format_set_underline) format_set_underline = nullptr;
    decltype(&::format_set_align) format_set_align = nullptr;
    decltype(&::format_set_text_wrap) format_set_text_wrap = nullptr;
    decltype(&::format_set_border) format_set_border = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::worksheet_set_row) worksheet_set_row = nullptr;
    decltype(&::worksheet_merge_range) worksheet_merge_range = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
    QString error;
};

template <typename F>
bool resolve(void* lib, F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

const Lxw& lxw() {
    static Lxw api;
    static std::once_flag once;
    std::call_once(once, [] {
        const QByteArray soname = QByteArrayLiteral("libxlsxwriter.so." LXW_SOVERSION);
#if GJ_UNDER_ASAN
        // AddressSanitizer refuses RTLD_DEEPBIND; a link namespace of the
        // library's own keeps its minizip apart from QuaZip's the same way.
        void* lib = dlmopen(LM_ID_NEWLM, soname.constData(), RTLD_NOW | RTLD_LOCAL);
#else
        void* lib = dlopen(soname.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
#endif
        if (!lib) {
            api.error = QString::fromLocal8Bit(dlerror());
            return;
        }
        const bool ok =
            resolve(lib, api.workbook_new, "workbook_new") &&
            resolve(lib, api.workbook_add_worksheet, "workbook_add_worksheet") &&
            resolve(lib, api.workbook_add_format, "workbook_add_format") &&
            resolve(lib, api.workbook_close, "workbook_close") &&
            resolve(lib, api.format_set_font_name, "format_set_font_name") &&
            resolve(lib, api.format_set_font_size, "format_set_font_size") &&
            resolve(lib, api.format_set_bold, "format_set_bold") &&
            resolve(lib, api.format_set_italic, "format_set_italic") &&
            resolve(lib, api.format_set_underline, "format_set_underline") &&
            resolve(lib, api.format_set_align, "format_set_align") &&
            resolve(lib, api.format_set_text_wrap, "format_set_text_wrap") &&
            resolve(lib, api.format_set_border, "format_set_border") &&
            resolve(lib, api.format_set_num_format, "format_set_num_format") &&
            resolve(lib, api.worksheet_set_column, "worksheet_set_column") &&
            resolve(lib, api.worksheet_set_row, "worksheet_set_row") &&
            resolve(lib, api.worksheet_merge_range, "worksheet_merge_range") &&
            resolve(lib, api.worksheet_write_number, "worksheet_write_number") &&
            resolve(lib, api.worksheet_write_string, "worksheet_write_string") &&
            resolve(lib, api.lxw_strerror, "lxw_strerror");
        if (!ok) {
            api.workbook_new = nullptr;
            api.error = QStringLiteral("%1 缺少所需的函数").arg(QString::fromLatin1(soname));
        }
    });
    return api;
}

struct Cell {
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    QVariant value;   // double or text
    QString numfmt;   // for numbers
    FontStyle font;
    HAlign align = HAlign::Left;
    bool border = false;
};

struct SheetData {
    QList<double> widths;        // mm
    QList<Cell> cells;
    std::map<int, double> heights;  // row → points
};

int tenths(double mm) { return qRound(mm * 10.0); }

bool isnumbertype(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}

QString plain(const QString& html) {
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

// Places cells on a sheet so no two overlap: a cell whose range is taken
// shrinks to its first free cell, or joins the text already there.
class Occupancy {
public:
    void add(SheetData& sheet, Cell cell) {
        if (free(cell)) {
            take(cell, int(sheet.cells.size()));
            sheet.cells << cell;
            return;
        }
        for (int c = cell.c1; c <= cell.c2; ++c)
            if (!m_taken.contains(key(cell.r1, c))) {
                cell.c1 = cell.c2 = c;
                cell.r2 = cell.r1;
                take(cell, int(sheet.cells.size()));
                sheet.cells << cell;
                return;
            }
        Cell& there = sheet.cells[m_taken.value(key(cell.r1, cell.c1))];
        if (there.value.typeId() == QMetaType::QString && cell.value.typeId() == QMetaType::QString)
            there.value = there.value.toString() + QLatin1Char(' ') + cell.value.toString();
    }

private:
    static qint64 key(int r, int c) { return (qint64(r) << 20) | c; }
    bool free(const Cell& cell) const {
        for (int r = cell.r1; r <= cell.r2; ++r)
            for (int c = cell.c1; c <= cell.c2; ++c)
                if (m_taken.contains(key(r, c))) return false;
        return true;
    }
    void take(const Cell& cell, int index) {
        for (int r = cell.r1; r <= cell.r2; ++r)
            for (int c = cell.c1; c <= cell.c2; ++c) m_taken.insert(key(r, c), index);
    }
    QHash<qint64, int> m_taken;
};

SheetData buildsheet(const Report& report, const XlsxOptions& options) {
    SheetData sheet;
    const ReportTemplate& d = report.definition();
    // The grid's column edges, mm from the page's left.
    QList<std::pair<double, double>> edges;
    double x = d.page.left;
    for (const ColumnDef& c : d.detail.columns) {
        if (!c.visible || c.width <= 0) continue;
        edges.append({x, x + c.width * 10});
        sheet.widths << c.width * 10;
        x += c.width * 10;
    }
    if (edges.isEmpty()) {
        const double right = pagesize(d.page).width() - d.page.right;
        edges.append({d.page.left, right});
        sheet.widths << right - d.page.left;
    }
    const auto colof = [&edges](double at) {
        for (int k = 0; k < edges.size(); ++k)
            if (at < edges[k].second) return k;
        return int(edges.size()) - 1;
    };
    const auto columnof = [&d](const QString& name) -> const ColumnDef* {
        for (const ColumnDef& c : d.detail.columns)
            if (c.name == name) return &c;
        return nullptr;
    };

    Occupancy occupied;
    int base = 0;
    bool titlesdone = false;
    for (const Page& page : report.pages()) {
        const bool titles = !titlesdone;
        QList<const PageItem*> items;
        QHash<QString, QString> titletext;
        for (const PageItem& item : page.items) {
            const bool header = item.band == QLatin1String("columnheader");
            if (header && !titles) continue;
            if (header) {
                if (item.kind == PageItem::Kind::Text) titletext.insert(item.name, item.text);
                if (item.kind == PageItem::Kind::Frame) items << &item;
                continue;
            }
            if (item.kind != PageItem::Kind::Text && item.kind != PageItem::Kind::RichText) continue;
            if (item.band == QLatin1String("pageheader") || item.band == QLatin1String("pagefooter")) continue;
            if (options.detailonly && item.band != QLatin1String("detail")) continue;
            items << &item;
        }
        QList<int> ys;
        for (const PageItem* item : items)
            if (!ys.contains(tenths(item->rect.top()))) ys << tenths(item->rect.top());
        std::sort(ys.begin(), ys.end());
        const auto rowof = [&ys, base](int y) { return base + int(std::lower_bound(ys.begin(), ys.end(), y) - ys.begin()); };
        for (const PageItem* item : items) {
            Cell cell;
            cell.r1 = rowof(tenths(item->rect.top()));
            cell.r2 = cell.r1;
            cell.c1 = colof(item->rect.left() + 0.05);
            cell.c2 = qMax(cell.c1, colof(item->rect.right() - 0.05));
            cell.font = item->font;
            cell.align = item->align;
            if (item->band == QLatin1String("columnheader")) {
                // A title cell covers the title rows its frame spans.
                for (int k = 0; k < ys.size() && ys[k] < tenths(item->rect.bottom()); ++k) cell.r2 = base + k;
                cell.value = titletext.value(item->name);
                cell.font = d.detail.titlefont;
                cell.align = HAlign::Center;
                cell.border = true;
            } else if (item->band == QLatin1String("detail")) {
                cell.border = true;
                cell.c2 = cell.c1;
                const ColumnDef* col = columnof(item->name);
                const int field = col ? report.fieldindex(col->field) : -1;
                const QVariant v = report.value(item->record, field);
                const FieldKind kind = field >= 0 ? d.fields[field].kind : FieldKind::Text;
                double number = 0;
                if (isnumbertype(v) ||
                    ((kind == FieldKind::Float || kind == FieldKind::Integer) && num::isNumeric(v.toString(), &number))) {
                    cell.value = isnumbertype(v) ? v.toDouble() : number;
                    if (col && num::patternDecimals(col->format) >= 0) cell.numfmt = col->format;
                } else {
                    cell.value = item->text;
                }
            } else {
                cell.value = item->kind == PageItem::Kind::RichText ? plain(item->text) : item->text;
            }
            if (cell.r1 == cell.r2) {
                const double points = item->rect.height() * 72.0 / 25.4;
                double& h = sheet.heights[cell.r1];
                h = qMax(h, points);
            }
            occupied.add(sheet, cell);
        }
        base += int(ys.size());
        if (titles && !items.isEmpty()) titlesdone = true;
    }
    return sheet;
}

QByteArray utf8(const QString& s) { return s.toUtf8(); }

class Formats {
public:
    explicit Formats(lxw_workbook* wb) : m_wb(wb) {}
    const Lxw& x = lxw();
    lxw_format* get(const Cell& c) {
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                                .arg(c.font.size)
                                .arg(c.font.bold)
                                .arg(c.font.italic)
                                .arg(int(c.align))
                                .arg(c.border)
                                .arg(c.numfmt)
                                .arg(c.font.underline);
        if (lxw_format* f = m_cache.value(key)) return f;
        lxw_format* f = x.workbook_add_format(m_wb);
        x.format_set_font_name(f, "宋体");
        x.format_set_font_size(f, c.font.size);
        if (c.font.bold) x.format_set_bold(f);
        if (c.font.italic) x.format_set_italic(f);
        if (c.font.underline) x.format_set_underline(f, LXW_UNDERLINE_SINGLE);
        x.format_set_align(f, c.align == HAlign::Center  ? LXW_ALIGN_CENTER
                            : c.align == HAlign::Right ? LXW_ALIGN_RIGHT
                                                       : LXW_ALIGN_LEFT);
        x.format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        x.format_set_text_wrap(f);
        if (c.border) x.format_set_border(f, LXW_BORDER_THIN);
        if (!c.numfmt.isEmpty()) x.format_set_num_format(f, utf8(c.numfmt).constData());
        m_cache.insert(key, f);
        return f;
    }

private:
    lxw_workbook* m_wb;
    QHash<QString, lxw_format*> m_cache;
};

}  // namespace

QString sheetname(const QString& wanted, QStringList& used) {
    QString name;
    for (QChar ch : wanted) name += QStringLiteral(":\\/?*[]").contains(ch) || ch.category() == QChar::Other_Control
                                        ? QLatin1Char('_')
                                        : ch;
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('\''))) name.remove(0, 1);
    name = name.left(31);
    while (name.endsWith(QLatin1Char('\''))) name.chop(1);
    if (name.isEmpty() || name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("报表");
    const auto taken = [&used](const QString& n) { return used.contains(n, Qt::CaseInsensitive); };
    QString out = name;
    for (int k = 2; taken(out); ++k) {
        const QString tail = QStringLiteral("(%1)").arg(k);
        out = name.left(31 - tail.size()) + tail;
    }
    used << out;
    return out;
}

// A new workbook written beside `path` (path ".part"); nullptr with a
// message naming the file when it cannot be made.
static lxw_workbook* newworkbook(const QString& path, QString* error) {
    const QString name = QFileInfo(path).fileName();
    const Lxw& x = lxw();
    if (!x.workbook_new) {
        if (error) *error = QStringLiteral("Excel文件[%1]无法写入：未能载入 libxlsxwriter（%2）。").arg(name, x.error);
        return nullptr;
    }
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    lxw_workbook* wb = x.workbook_new(QFile::encodeName(part).constData());
    if (!wb && error) *error = QStringLiteral("Excel文件[%1]无法写入。").arg(name);
    return wb;
}

// Closes the workbook and renames it over `path`; false with a message, and
// nothing left behind, when either fails.
static bool closeworkbook(lxw_workbook* wb, const QString& path, QString* error) {
    const QString name = QFileInfo(path).fileName();
    const QString part = path + QStringLiteral(".part");
    const Lxw& x = lxw();
    const lxw_error result = x.workbook_close(wb);
    if (result != LXW_NO_ERROR) {
        QFile::remove(part);
        if (error) *error = QStringLiteral("Excel文件[%1]未能写成：%2").arg(name, QString::fromUtf8(x.lxw_strerror(result)));
        return false;
    }
    const QString why = files::replacefile(part, path);
    if (!why.isEmpty()) {
        QFile::remove(part);
        if (error) *error = QStringLiteral("Excel文件[%1]未能写成：%2").arg(name, why);
        return false;
    }
    return true;
}

bool writexlsx(const QList<XlsxSheet>& sheets, const QString& path, const XlsxOptions& options, QString* error) {
    lxw_workbook* wb = newworkbook(path, error);
    if (!wb) return false;
    const Lxw& x = lxw();
    Formats formats(wb);
    QStringList used;
    for (const XlsxSheet& s : sheets) {
        if (!s.report) continue;
        const SheetData data = buildsheet(*s.report, options);
        lxw_worksheet* ws = x.workbook_add_worksheet(wb, utf8(sheetname(s.name, used)).constData());
        if (!ws) continue;
        for (int c = 0; c < data.widths.size(); ++c)
            x.worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), qMax(2.0, data.widths[c] / 2.0), nullptr);
        for (const auto& [row, points] : data.heights)
            x.worksheet_set_row(ws, lxw_row_t(row), qMax(12.0, points), nullptr);
        for (const Cell& c : data.cells) {
            lxw_format* f = formats.get(c);
            const bool merged = c.r1 != c.r2 || c.c1 != c.c2;
            const bool number = c.value.typeId() == QMetaType::Double;
            if (merged)
                x.worksheet_merge_range(ws, lxw_row_t(c.r1), lxw_col_t(c.c1), lxw_row_t(c.r2), lxw_col_t(c.c2),
                                      number ? "" : utf8(c.value.toString()).constData(), f);
            if (number)
                x.worksheet_write_number(ws, lxw_row_t(c.r1), lxw_col_t(c.c1), c.value.toDouble(), f);
            else if (!merged)
                x.worksheet_write_string(ws, lxw_row_t(c.r1), lxw_col_t(c.c1), utf8(c.value.toString()).constData(), f);
        }
    }
    if (sheets.isEmpty()) x.workbook_add_worksheet(wb, nullptr);
    return closeworkbook(wb, path, error);
}

bool writexlsxcontent(const QList<XlsxSheetContent>& sheets, const QString& path, QString* error) {
    lxw_workbook* wb = newworkbook(path, error);
    if (!wb) return false;
    const Lxw& x = lxw();
    lxw_format* bold = x.workbook_add_format(wb);
    x.format_set_bold(bold);
    QStringList used;
    for (const XlsxSheetContent& s : sheets) {
        lxw_worksheet* ws = x.workbook_add_worksheet(wb, utf8(sheetname(s.name, used)).constData());
        if (!ws) continue;
        for (const XlsxColumns& w : s.widths)
            if (w.first >= 0 && w.last >= w.first && w.width > 0)
                x.worksheet_set_column(ws, lxw_col_t(w.first), lxw_col_t(w.last), w.width, nullptr);
        QHash<QString, const XlsxCell*> byref;
        for (const XlsxCell& c : s.cells) byref.insert(c.ref.toUpper(), &c);
        QSet<QString> mergedtext;
        for (const QString& m : s.merges) {
            const QStringList ends = m.split(QLatin1Char(':'));
            const auto a = xlsxcellpos(ends.value(0)), b = xlsxcellpos(ends.value(1));
            if (!a || !b) continue;
            const XlsxCell* first = byref.value(ends.value(0).toUpper());
            const bool text = first && !first->number;
            x.worksheet_merge_range(ws, lxw_row_t(a->first), lxw_col_t(a->second), lxw_row_t(b->first),
                                    lxw_col_t(b->second), text ? utf8(first->value).constData() : "",
                                    first && first->bold ? bold : nullptr);
            if (text) mergedtext.insert(ends.value(0).toUpper());
        }
        for (const XlsxCell& c : s.cells) {
            const auto at = xlsxcellpos(c.ref);
            if (!at || mergedtext.contains(c.ref.toUpper())) continue;
            lxw_format* f = c.bold ? bold : nullptr;
            if (c.number)
                x.worksheet_write_number(ws, lxw_row_t(at->first), lxw_col_t(at->second), c.value.toDouble(), f);
            else
                x.worksheet_write_string(ws, lxw_row_t(at->first), lxw_col_t(at->second), utf8(c.value).constData(), f);
        }
    }
    if (sheets.isEmpty()) x.workbook_add_worksheet(wb, nullptr);
    return closeworkbook(wb, path, error);
}

}  // namespace gj::reports
