#include "reports/engine/report_xlsx.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <deque>
#include <dlfcn.h>
#include <future>
#include <map>
#include <set>
#include <mutex>
#include <system_error>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include "platform/files/durable_files.h"
#include "platform/numbers/numbers.h"
#include "reports/engine/report.h"
#include "reports/engine/report_layout.h"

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
    decltype(&::worksheet_write_blank) worksheet_write_blank = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
    // Optional: without it every cell goes through the library.
    decltype(&::lxw_format_get_xf_index) lxw_format_get_xf_index = nullptr;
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
            resolve(lib, api.worksheet_write_blank, "worksheet_write_blank") &&
            resolve(lib, api.lxw_strerror, "lxw_strerror");
        if (ok && !resolve(lib, api.lxw_format_get_xf_index, "lxw_format_get_xf_index"))
            api.lxw_format_get_xf_index = nullptr;
        if (!ok) {
            api.workbook_new = nullptr;
            api.error = QStringLiteral("%1 缺少所需的函数").arg(QString::fromLatin1(soname));
        }
    });
    return api;
}

struct Cell {
    int r1 = 0, r2 = 0, c1 = 0, c2 = 0;
    XlsxCell look;  // value, number and look; its ref is set when written
    QString shown;  // the text the page shows: what a text joined with it holds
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
// shrinks to its first free cell, or joins the text already there; a
// figure never joins a text, so that it stays a number.
class Occupancy {
public:
    void add(QList<Cell>& cells, Cell cell) {
        if (free(cell)) {
            take(cell, int(cells.size()));
            cells << cell;
            return;
        }
        for (int c = cell.c1; c <= cell.c2; ++c)
            if (!m_taken.contains(key(cell.r1, c))) {
                cell.c1 = cell.c2 = c;
                cell.r2 = cell.r1;
                take(cell, int(cells.size()));
                cells << cell;
                return;
            }
        Cell& there = cells[m_taken.value(key(cell.r1, cell.c1))];
        const bool bothfilled = !(cell.look.value.isEmpty() && !cell.look.number) &&
                                !(there.look.value.isEmpty() && !there.look.number);
        if (bothfilled && there.r1 == there.r2 && there.c1 < cell.c1) {
            // A box reaching into the next box's first column gives it way.
            for (int c = cell.c1; c <= there.c2; ++c) m_taken.remove(key(there.r1, c));
            there.c2 = cell.c1 - 1;
            add(cells, cell);
            return;
        }
        if (bothfilled && (cell.look.number || there.look.number)) {
            // A figure and a text are never one cell: the box that comes
            // second moves on to the next free cell of its row (past the
            // grid's last column when the row is full), so that each label
            // stays before its figure.
            int to = qMax(cell.c2, there.c2) + 1;
            while (m_taken.contains(key(cell.r1, to))) ++to;
            cell.c1 = cell.c2 = to;
            cell.r2 = cell.r1;
            take(cell, int(cells.size()));
            cells << cell;
            return;
        }
        if (cell.look.value.isEmpty() && !cell.look.number) {
            there.look.border = there.look.border || cell.look.border;
        } else if (there.look.value.isEmpty() && !there.look.number) {
            const bool border = there.look.border;
            there.look = cell.look;
            there.shown = cell.shown;
            there.look.border = there.look.border || border;
        } else {
            // Two texts in one cell: each as the page shows it, so a figure
            // joins as "67.30", never as the number it holds.
            const auto text = [](const Cell& c) {
                return c.look.number && !c.shown.isEmpty() ? c.shown : c.look.value;
            };
            there.look.value = text(there) + QLatin1Char(' ') + text(cell);
            there.shown = there.look.value;
            there.look.number = false;
            there.look.numfmt.clear();
        }
    }

    bool taken(int r, int c) const { return m_taken.contains(key(r, c)); }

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

QString framekey(const PageItem& item) {
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(item.band)
        .arg(tenths(item.rect.left()))
        .arg(tenths(item.rect.top()))
        .arg(tenths(item.rect.right()))
        .arg(tenths(item.rect.bottom()));
}

// A page's items as cells: a framed box's text is laid a little inside its
// frame, off its lines; as a cell it takes the frame's box.
QList<PageItem> cellitems(const Page& page) {
    QList<PageItem> items = page.items;
    QSet<QString> frames;
    for (const PageItem& item : items)
        if (item.kind == PageItem::Kind::Frame) frames.insert(framekey(item));
    if (frames.isEmpty()) return items;
    for (PageItem& item : items) {
        if (item.kind != PageItem::Kind::Text) continue;
        const QRectF rect = item.rect;
        item.rect = rect.adjusted(-kFramedTextInset, 0, kFramedTextInset, 0);
        if (!frames.contains(framekey(item))) item.rect = rect;
    }
    return items;
}

// A text the page shows as a plain number ("27.00", "-1,234.5", "1"): its
// value and the number format that shows it so. Codes with a leading zero
// ("010101001001"), signs other than a leading minus, more digits than a
// workbook keeps, and anything else are texts.
bool shownnumber(const QString& text, double* value, QString* format) {
    static const QRegularExpression shape(
        QStringLiteral("^-?(?:[1-9]\\d{0,2}((?:,\\d{3})+)|0|[1-9]\\d*)(?:\\.(\\d+))?$"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = shape.match(t);
    if (!m.hasMatch()) return false;
    int digits = 0;
    for (QChar ch : t) digits += ch.isDigit() ? 1 : 0;
    if (digits > 15) return false;
    QString bare = t;
    bare.remove(QLatin1Char(','));
    bool ok = false;
    const double v = bare.toDouble(&ok);
    if (!ok) return false;
    if (value) *value = v;
    if (format) {
        *format = m.capturedLength(1) > 0 ? QStringLiteral("#,##0") : QStringLiteral("0");
        if (m.capturedLength(2) > 0) *format += QLatin1Char('.') + QString(m.capturedLength(2), QLatin1Char('0'));
    }
    return true;
}

// The number a cell shows: the shown text's value where the page shows it
// as a number (so the workbook holds what the page shows, to the cent),
// else the value itself.
double shownvalue(const QString& shown, double value) {
    double v = 0;
    return shownnumber(shown, &v, nullptr) ? v : value;
}

XlsxAlign xlsxalign(HAlign a) {
    return a == HAlign::Center ? XlsxAlign::Center : a == HAlign::Right ? XlsxAlign::Right : XlsxAlign::Left;
}

XlsxVAlign xlsxvalign(VAlign a) {
    return a == VAlign::Top ? XlsxVAlign::Top : a == VAlign::Bottom ? XlsxVAlign::Bottom : XlsxVAlign::Center;
}

XlsxCell lookof(const FontStyle& font, HAlign align, VAlign valign) {
    XlsxCell look;
    look.fontname = QStringLiteral("宋体");
    look.fontsize = font.size;
    look.bold = font.bold;
    look.italic = font.italic;
    look.underline = font.underline;
    look.align = xlsxalign(align);
    look.valign = xlsxvalign(valign);
    look.wrap = true;
    return look;
}


}  // namespace

// A report's sheet is made in two steps. Each run added gives its boxes in
// the rows they stand on, with the value and look of their cells and their
// sides in mm (a run's rows follow the rows before); once every run is in,
// the column edges are known, and each box takes the columns it covers.
struct XlsxReportSheet::Data {
    // A box of a page on its rows, not yet on columns.
    struct Box {
        int r1 = 0, r2 = 0;
        double left = 0, right = 0;  // mm from the page's left
        bool detail = false;         // a record's cell: one column
        bool fill = false;           // no box: the grid's empty cells of row r1 keep their lines
        QString shown;               // the text the page shows
        XlsxCell look;               // value, number and look; its ref is set when written
    };
    QString name;
    XlsxOptions options;
    bool defined = false;
    ReportTemplate definition;  // the first run's
    QList<Box> boxes;
    std::map<int, double> heights;  // row → points
    std::set<int> bodyedges, alledges;  // tenths of a mm
    int base = 0;
    bool any = false;
};

// The column edges of the sheet, mm from the page's left: the detail grid's
// columns; for a report laid out in boxes without a grid, the edges of the
// boxes of its group and detail bands (else of all its boxes), so each box
// gets a cell of its own. Edges nearer than half a millimetre are one.
static QList<double> columnedges(const ReportTemplate& d, const std::set<int>& body, const std::set<int>& all) {
    QList<double> edges;
    double x = d.page.left;
    for (const ColumnDef& c : d.detail.columns) {
        if (!c.visible || c.width <= 0) continue;
        if (edges.isEmpty()) edges << x;
        x += c.width * 10;
        edges << x;
    }
    if (!edges.isEmpty()) return edges;
    const std::set<int>& chosen = body.size() >= 2 ? body : all;
    for (int at : chosen)
        if (edges.isEmpty() || at - tenths(edges.last()) >= 5) edges << at / 10.0;
    if (edges.size() < 2) {
        const double right = pagesize(d.page).width() - d.page.right;
        edges = {d.page.left, right};
    }
    return edges;
}

XlsxReportSheet::XlsxReportSheet(const QString& name, const XlsxOptions& options) : m(std::make_unique<Data>()) {
    m->name = name;
    m->options = options;
}

XlsxReportSheet::~XlsxReportSheet() = default;

void XlsxReportSheet::add(const Report& report) {
    if (!m->defined) {
        m->definition = report.definition();
        m->defined = true;
    }
    const ReportTemplate& d = report.definition();
    const auto columnof = [&d](const QString& col) -> const ColumnDef* {
        for (const ColumnDef& c : d.detail.columns)
            if (c.name == col) return &c;
        return nullptr;
    };
    // A run after another starts below it, one empty row between.
    int base = m->any ? m->base + 1 : m->base;
    bool titlesdone = false;
    bool added = false;
    for (const Page& page : report.pages()) {
        const bool titles = !titlesdone;
        const QList<PageItem> pageitems = cellitems(page);
        for (const PageItem& item : pageitems) {
            if (item.kind == PageItem::Kind::Line || item.kind == PageItem::Kind::Picture) continue;
            if (item.band == QLatin1String("pageheader") || item.band == QLatin1String("pagefooter") ||
                item.band == QLatin1String("grid"))
                continue;
            const bool inbody = item.band.startsWith(QLatin1String("group")) || item.band == QLatin1String("detail");
            for (int at : {tenths(item.rect.left()), tenths(item.rect.right())}) {
                m->alledges.insert(at);
                if (inbody) m->bodyedges.insert(at);
            }
        }
        QList<const PageItem*> items;
        QHash<QString, QString> titletext;
        QSet<QString> framed, texts;
        for (const PageItem& item : pageitems) {
            const bool header = item.band == QLatin1String("columnheader");
            if (header && !titles) continue;
            if (header) {
                if (item.kind == PageItem::Kind::Text) titletext.insert(item.name, typedtext(item));
                if (item.kind == PageItem::Kind::Frame) items << &item;
                continue;
            }
            if (item.band == QLatin1String("pageheader") || item.band == QLatin1String("pagefooter") ||
                item.band == QLatin1String("grid"))
                continue;
            if (m->options.detailonly && item.band != QLatin1String("detail")) continue;
            if (item.kind == PageItem::Kind::Frame) {
                framed.insert(framekey(item));
                items << &item;
            } else if (item.kind == PageItem::Kind::Text || item.kind == PageItem::Kind::RichText) {
                texts.insert(framekey(item));
                items << &item;
            }
        }
        QList<int> ys;
        for (const PageItem* item : items) {
            // A box's frame whose text stands on it is that text's cell.
            if (item->kind == PageItem::Kind::Frame && item->band != QLatin1String("columnheader") &&
                texts.contains(framekey(*item)))
                continue;
            if (!ys.contains(tenths(item->rect.top()))) ys << tenths(item->rect.top());
        }
        std::sort(ys.begin(), ys.end());
        const auto rowof = [&ys, base](int y) { return base + int(std::lower_bound(ys.begin(), ys.end(), y) - ys.begin()); };
        QSet<int> detailrows;
        for (const PageItem* item : items) {
            const bool header = item->band == QLatin1String("columnheader");
            const bool frame = item->kind == PageItem::Kind::Frame;
            if (frame && !header && texts.contains(framekey(*item))) continue;
            Data::Box box;
            box.r1 = rowof(tenths(item->rect.top()));
            box.r2 = box.r1;
            box.left = item->rect.left();
            box.right = item->rect.right();
            box.look = lookof(item->font, item->align, item->valign);
            XlsxCell& look = box.look;
            if (item->band != QLatin1String("detail")) {
                // A box covers the rows its height spans.
                for (int k = 0; k < ys.size() && ys[k] < tenths(item->rect.bottom()) - 5; ++k)
                    if (base + k > box.r2) box.r2 = base + k;
            }
            if (header) {
                look = lookof(d.detail.titlefont, HAlign::Center, VAlign::Center);
                look.value = titletext.value(item->name);
                look.border = true;
            } else if (frame) {
                look.border = true;  // an empty box
            } else if (item->band == QLatin1String("detail")) {
                look.border = true;
                box.detail = true;
                detailrows.insert(box.r1);
                const ColumnDef* col = columnof(item->name);
                const int field = col ? report.fieldindex(col->field) : -1;
                const QVariant v = report.value(item->record, field);
                const FieldKind kind = field >= 0 ? d.fields[field].kind : FieldKind::Text;
                const bool patterned = col && num::patternDecimals(col->format) >= 0;
                // A text field's digits alone are a code, no figure:
                // resource code 990101 stays the text the page shows (a
                // figure a builder writes there, 21,090.40, is a number).
                static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
                const bool code = field >= 0 && kind == FieldKind::Text && !patterned &&
                                  digits.match(typedtext(*item).trimmed()).hasMatch();
                double number = 0;
                QString shape;
                if (code) {
                    look.value = typedtext(*item);
                } else if (isnumbertype(v) ||
                    ((kind == FieldKind::Float || kind == FieldKind::Integer) && num::isNumeric(v.toString(), &number))) {
                    look.number = true;
                    look.value = QString::number(
                        shownvalue(typedtext(*item), isnumbertype(v) ? v.toDouble() : number), 'g', 17);
                    // A column of the places its figures have ("0.000###")
                    // shows each as the page does.
                    if (patterned)
                        look.numfmt = col->format;
                    else if (double shownas = 0; col && !col->format.isEmpty())
                        shownnumber(typedtext(*item), &shownas, &look.numfmt);
                } else if (shownnumber(typedtext(*item), &number, &shape)) {
                    look.number = true;
                    look.value = QString::number(number, 'g', 17);
                    look.numfmt = patterned ? col->format : shape;
                } else {
                    look.value = typedtext(*item);
                }
                box.shown = typedtext(*item);
            } else {
                look.value = item->kind == PageItem::Kind::RichText ? plain(item->text) : typedtext(*item);
                box.shown = look.value;
                double number = 0;
                QString shape;
                // A box named for a code (编号, 编码: 表-09's item and main
                // material codes) that shows digits alone shows a code, no
                // figure: main material 510001 stays the text the page shows.
                static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
                const bool code = (item->name.contains(QStringLiteral("编号")) || item->name.contains(QStringLiteral("编码"))) &&
                                  digits.match(look.value.trimmed()).hasMatch();
                if (item->kind == PageItem::Kind::Text && !code && shownnumber(look.value, &number, &shape)) {
                    look.number = true;
                    look.value = QString::number(number, 'g', 17);
                    look.numfmt = shape;
                }
                look.border = framed.contains(framekey(*item));
            }
            if (box.r1 == box.r2 && !frame) {
                const double points = item->rect.height() * 72.0 / 25.4;
                double& h = m->heights[box.r1];
                h = qMax(h, points);
            }
            m->boxes << std::move(box);
        }
        // The grid's empty cells keep their lines.
        QList<int> filled(detailrows.cbegin(), detailrows.cend());
        std::sort(filled.begin(), filled.end());
        for (const int r : std::as_const(filled)) {
            Data::Box fill;
            fill.r1 = fill.r2 = r;
            fill.fill = true;
            m->boxes << std::move(fill);
        }
        base += int(ys.size());
        added = added || !ys.isEmpty();
        if (titles && !items.isEmpty()) titlesdone = true;
    }
    if (added) {
        m->base = base;
        m->any = true;
    }
}

XlsxSheetContent XlsxReportSheet::take() {
    XlsxSheetContent sheet;
    sheet.name = m->name;
    const ReportTemplate& d = m->definition;
    const QList<double> edges = columnedges(d, m->bodyedges, m->alledges);
    for (int k = 0; k + 1 < edges.size(); ++k)
        sheet.widths << XlsxColumns{k, k, qMax(2.0, (edges[k + 1] - edges[k]) / 2.0)};
    const int lastcol = int(edges.size()) - 2;
    // The columns a box from `left` to `right` covers: edges within half a
    // millimetre of its sides count as its sides (the edges were made one
    // within that distance).
    const auto firstcol = [&edges, lastcol](double left) {
        for (int k = 0; k < lastcol; ++k)
            if (left < edges[k + 1] - 0.5) return k;
        return lastcol;
    };
    const auto lastcolof = [&edges, lastcol](double right) {
        for (int k = lastcol; k > 0; --k)
            if (right > edges[k] + 0.5) return k;
        return 0;
    };
    QList<Cell> cells;
    Occupancy occupied;
    for (Data::Box& box : m->boxes) {
        if (box.fill) {
            for (int c = 0; c <= lastcol; ++c)
                if (!occupied.taken(box.r1, c)) {
                    Cell empty;
                    empty.r1 = empty.r2 = box.r1;
                    empty.c1 = empty.c2 = c;
                    empty.look = lookof(d.detail.font, HAlign::Left, VAlign::Center);
                    empty.look.border = true;
                    occupied.add(cells, empty);
                }
            continue;
        }
        Cell cell;
        cell.r1 = box.r1;
        cell.r2 = box.r2;
        cell.c1 = firstcol(box.left);
        cell.c2 = box.detail ? cell.c1 : qMax(cell.c1, lastcolof(box.right));
        cell.look = std::move(box.look);
        cell.shown = std::move(box.shown);
        occupied.add(cells, cell);
    }
    m->boxes.clear();
    for (const auto& [row, points] : m->heights) sheet.heights << XlsxRowHeight{row, qMax(12.0, points)};
    std::stable_sort(cells.begin(), cells.end(),
                     [](const Cell& a, const Cell& b) { return a.r1 != b.r1 ? a.r1 < b.r1 : a.c1 < b.c1; });
    for (Cell& c : cells) {
        c.look.ref = xlsxref(c.r1, c.c1);
        if (c.r1 != c.r2 || c.c1 != c.c2) sheet.merges << c.look.ref + QLatin1Char(':') + xlsxref(c.r2, c.c2);
        sheet.cells << c.look;
    }
    return sheet;
}

namespace {

QByteArray utf8(const QString& s) { return s.toUtf8(); }

// The cell formats of a workbook, one per look.
class Formats {
public:
    explicit Formats(lxw_workbook* wb) : m_wb(wb) {}
    const Lxw& x = lxw();
    // nullptr for the default look.
    lxw_format* get(const XlsxCell& c) {
        const Look key{c.fontname,
                       c.fontsize,
                       int(c.bold) | int(c.italic) << 1 | int(c.underline) << 2 | int(c.border) << 3 | int(c.wrap) << 4,
                       int(c.align),
                       int(c.valign),
                       c.numfmt};
        // Cells side by side mostly share a look.
        if (m_last && key == m_lastkey) return m_lastformat;
        if (const auto it = m_cache.constFind(key); it != m_cache.constEnd()) return remember(key, *it);
        lxw_format* f = nullptr;
        if (!c.fontname.isEmpty() || c.fontsize > 0 || c.bold || c.italic || c.underline || c.border || c.wrap ||
            c.align != XlsxAlign::General || c.valign != XlsxVAlign::Bottom || !c.numfmt.isEmpty()) {
            f = x.workbook_add_format(m_wb);
            if (!c.fontname.isEmpty()) x.format_set_font_name(f, utf8(c.fontname).constData());
            if (c.fontsize > 0) x.format_set_font_size(f, c.fontsize);
            if (c.bold) x.format_set_bold(f);
            if (c.italic) x.format_set_italic(f);
            if (c.underline) x.format_set_underline(f, LXW_UNDERLINE_SINGLE);
            if (c.align != XlsxAlign::General)
                x.format_set_align(f, c.align == XlsxAlign::Center  ? LXW_ALIGN_CENTER
                                    : c.align == XlsxAlign::Right ? LXW_ALIGN_RIGHT
                                                                  : LXW_ALIGN_LEFT);
            if (c.valign == XlsxVAlign::Center) x.format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
            if (c.valign == XlsxVAlign::Top) x.format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
            if (c.wrap) x.format_set_text_wrap(f);
            if (c.border) x.format_set_border(f, LXW_BORDER_THIN);
            if (!c.numfmt.isEmpty()) x.format_set_num_format(f, utf8(c.numfmt).constData());
        }
        m_cache.insert(key, f);
        return remember(key, f);
    }

private:
    struct Look {
        QString fontname;
        double fontsize = 0;
        int flags = 0;
        int align = 0;
        int valign = 0;
        QString numfmt;
        bool operator==(const Look&) const = default;
        friend size_t qHash(const Look& k, size_t seed = 0) {
            return qHashMulti(seed, k.fontname, k.fontsize, k.flags, k.align, k.valign, k.numfmt);
        }
    };
    lxw_format* remember(const Look& key, lxw_format* f) {
        m_last = true;
        m_lastkey = key;
        m_lastformat = f;
        return f;
    }
    lxw_workbook* m_wb;
    QHash<Look, lxw_format*> m_cache;
    bool m_last = false;
    Look m_lastkey;
    lxw_format* m_lastformat = nullptr;
};

// ---- Cells written without the library --------------------------------------
// libxlsxwriter takes a cell at a time into a tree, keeps its strings in a
// table of its own and prints numbers with 16 digits, so that its sheet part
// has to be unpacked and packed again to shorten them: for a sheet of tens
// of thousands of cells that is most of a workbook's time. The cells of a
// workbook are therefore made here, byte for byte as the library makes them
// (with the numbers shortened), and put in place of its sheet data, merged
// ranges and shared strings when the workbook is packed; the library still
// writes everything else: the workbook, the styles of the cells' formats,
// the widths and the rows of their own height. Content the library would
// refuse or treat in a way of its own (places past a sheet's end, texts too
// long for a cell or holding a NUL, a merge of one cell) goes cell by cell
// through the library instead.

constexpr int kSheetRows = 1048576;
constexpr int kSheetCols = 16384;
constexpr int kCellChars = 32767;
// libxlsxwriter pads a merged range with a blank cell a place; the writer
// below marks at most this many places of a range as covered.
constexpr qint64 kCoveredMost = 100000;

quint64 placeof(int row, int col) { return quint64(quint32(row)) << 32 | quint32(col); }

// A merged range's corners (rows and columns from 0); nullopt when either
// end is no cell reference or the range runs backwards (such a range is
// not written).
std::optional<std::pair<std::pair<int, int>, std::pair<int, int>>> mergeends(const QString& m) {
    const qsizetype colon = m.indexOf(QLatin1Char(':'));
    const auto a = xlsxcellpos(colon < 0 ? m : m.left(colon));
    const auto b = colon < 0 ? std::nullopt : xlsxcellpos(m.mid(colon + 1).section(QLatin1Char(':'), 0, 0));
    if (!a || !b || b->first < a->first || b->second < a->second) return std::nullopt;
    return std::pair{*a, *b};
}

// A place no cell reference names.
constexpr quint64 kNoPlace = ~quint64(0);

// Whether a number cell is written as a number: not a whole figure of more
// than 15 significant digits, which a spreadsheet keeps only to 15 (a code
// or a long number "1234567890123456" would come back rounded); that one
// is written as the text it is.
bool writtenasfigure(const XlsxCell& c) {
    if (!c.number) return false;
    const QString& v = c.value;
    if (v.size() <= 15) return true;
    int significant = 0;
    for (qsizetype i = v.startsWith(QLatin1Char('-')) ? 1 : 0; i < v.size(); ++i) {
        const QChar ch = v[i];
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return true;  // a point or an exponent: a measure
        if (significant > 0 || ch != QLatin1Char('0')) ++significant;
    }
    return significant <= 15;
}

// Whether the writer here writes a cell's value as the library would.
bool valuewritablehere(const XlsxCell& c) {
    return writtenasfigure(c) || (c.value.size() <= kCellChars && !c.value.contains(QChar(0)));
}

// Whether the library would write every cell, range and row height of the
// sheets as the writer here does; `places` gets each cell's place
// (kNoPlace where its reference names none), sheet by sheet.
bool writablehere(const QList<XlsxSheetContent>& sheets, std::vector<std::vector<quint64>>& places) {
    if (!lxw().lxw_format_get_xf_index) return false;
    places.clear();
    for (const XlsxSheetContent& s : sheets) {
        std::vector<quint64>& sheetplaces = places.emplace_back();
        sheetplaces.reserve(size_t(s.cells.size()));
        for (const XlsxCell& c : s.cells) {
            const auto at = xlsxcellpos(c.ref);
            sheetplaces.push_back(at ? placeof(at->first, at->second) : kNoPlace);
            if (!at) continue;
            if (at->first >= kSheetRows || at->second >= kSheetCols) return false;
            if (!valuewritablehere(c)) return false;
        }
        for (const XlsxRowHeight& h : s.heights)
            if (h.row >= kSheetRows) return false;
        for (const QString& m : s.merges) {
            const auto ends = mergeends(m);
            if (!ends) continue;
            const auto [a, b] = *ends;
            if (b.first >= kSheetRows || b.second >= kSheetCols || a == b ||
                qint64(b.first - a.first + 1) * (b.second - a.second + 1) > kCoveredMost)
                return false;
        }
    }
    return true;
}

// A text as the library keeps it: control characters other than tab and
// line feed written _xHHHH_.
QByteArray cellstring(const QByteArray& utf8) {
    const auto control = [](char ch) {
        const auto u = static_cast<unsigned char>(ch);
        return u <= 0x08 || (u >= 0x0B && u <= 0x1F);
    };
    if (std::none_of(utf8.cbegin(), utf8.cend(), control)) return utf8;
    QByteArray out;
    for (const char ch : utf8) {
        if (control(ch)) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "_x%04X_", unsigned(static_cast<unsigned char>(ch)));
            out += buf;
        } else {
            out += ch;
        }
    }
    return out;
}

void appendescaped(QByteArray& out, const QByteArray& text) {
    for (const char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += ch;
        }
    }
}

// A figure as the library prints it (16 significant digits), then in the
// shortest form that reads back as that (see shortnumbers); infinities and
// NaN come out as shortnumbers leaves them ("inf", "-nan").
void appendnumber(QByteArray& out, double v) {
    char buf[64];
    const auto printed = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 16);
    double back = v;
    std::from_chars(buf, printed.ptr, back);
    const auto written = std::to_chars(buf, buf + sizeof buf, back);
    out.append(buf, written.ptr - buf);
}

void appendref(QByteArray& out, int row, int col) {
    char ref[24];
    char letters[4];
    int n = 0, k = 0;
    for (int c = col + 1; c > 0; c = (c - 1) / 26) letters[n++] = char('A' + (c - 1) % 26);
    while (n > 0) ref[k++] = letters[--n];
    const auto end = std::to_chars(ref + k, ref + sizeof ref, row + 1).ptr;
    out.append(ref, end - ref);
}

// A number cell's value as QString::toDouble reads it; a short plain
// figure ("801.43", "-0.5": no exponent, so never past a double's range)
// is read without making a copy of it for the locale rules.
double figureof(const QString& value) {
    char ascii[32];
    const qsizetype n = value.size();
    if (n > 0 && n < qsizetype(sizeof ascii)) {
        bool plain = true;
        for (qsizetype i = 0; i < n && plain; ++i) {
            const char16_t ch = value[i].unicode();
            plain = (ch >= u'0' && ch <= u'9') || ch == u'.' || ch == u'-';
            ascii[i] = char(ch);
        }
        double v = 0;
        const auto [end, ec] = std::from_chars(ascii, ascii + n, v);
        if (plain && ec == std::errc() && end == ascii + n) return v;
    }
    return value.toDouble();
}

// The cells of one sheet in the order they were given: its listed cells at
// their places (kNoPlace where a reference names none, see writablehere),
// then, for a sheet with a block, the block's cells made one at a time.
struct SheetCells {
    const XlsxSheetContent* sheet = nullptr;
    const std::vector<quint64>* places = nullptr;
    const XlsxBlockSheet* block = nullptr;  // its head is `sheet`

    qsizetype size() const { return sheet->cells.size() + (block ? qsizetype(block->rows) * block->cols : 0); }
    bool inblock(quint64 place) const {
        if (!block) return false;
        const int r = int(place >> 32), c = int(place & 0xffffffffu);
        return r >= block->firstrow && r - block->firstrow < block->rows && c < block->cols;
    }
    // f(place, cell) for each cell in order. False, and f called for no
    // block cell from there on, at a block cell whose value the writer here
    // cannot write as the library would.
    template <typename F>
    bool each(F f) const {
        const std::vector<quint64>& at = *places;
        for (qsizetype i = 0; i < sheet->cells.size(); ++i) f(at[size_t(i)], sheet->cells[i]);
        if (!block) return true;
        for (int r = 0; r < block->rows; ++r)
            for (int c = 0; c < block->cols; ++c) {
                XlsxCell cell;
                block->cell(r, c, cell);
                if (!valuewritablehere(cell)) return false;
                f(placeof(block->firstrow + r, c), cell);
            }
        return true;
    }
    // The last cell given at `places` each (nullptr where none); block
    // cells are made into `made`.
    QHash<quint64, const XlsxCell*> lastat(const QList<quint64>& wanted, std::deque<XlsxCell>& made) const {
        QHash<quint64, const XlsxCell*> out;
        for (const quint64 p : wanted) out.insert(p, nullptr);
        const std::vector<quint64>& at = *places;
        for (qsizetype i = 0; i < sheet->cells.size(); ++i)
            if (const auto it = out.find(at[size_t(i)]); it != out.end()) *it = &sheet->cells[i];
        for (auto it = out.begin(); it != out.end(); ++it)
            if (inblock(it.key())) {
                XlsxCell& cell = made.emplace_back();
                block->cell(int(it.key() >> 32) - block->firstrow, int(it.key() & 0xffffffffu), cell);
                *it = &cell;
            }
        return out;
    }
};

// The cells of a workbook's sheets as made before the library packs it.
class DirectCells {
public:
    // Puts the sheets' cells and merged ranges in place (what the library
    // would do with them one call at a time) and gives their formats their
    // style numbers in the order the library would, row by row; `ws` are the
    // library's sheets of `sheets` (nullptr where it made none). False when
    // a block's cell cannot be written here (see SheetCells::each): the
    // workbook is then to be written another way.
    bool put(const std::vector<SheetCells>& sheets, const QList<lxw_worksheet*>& ws, Formats& formats);
    // The sheet part `name` with the cells made here in place of the
    // library's; `made` is the library's part.
    QByteArray sheetpart(const QString& name, const QByteArray& made) const;
    // The shared strings part; empty when no cell holds a text.
    QByteArray sharedstrings() const;
    bool hassheet(const QString& name) const { return m_sheets.contains(name); }

private:
    struct Sheet {
        QByteArray dimension;  // "A1:C3"
        QByteArray cells;                          // every row's cells' XML, row after row
        QList<std::pair<int, qsizetype>> rows;     // row, where its cells end in `cells`; ascending
        QHash<int, QByteArray> blockspans;       // row / 16: the columns its cells reach, "2:5"
        QByteArray merges;     // the mergeCells element
    };
    QHash<QString, Sheet> m_sheets;
    QHash<QByteArray, int> m_index;
    QList<QByteArray> m_strings;
    qint64 m_count = 0;
};

bool DirectCells::put(const std::vector<SheetCells>& sheets, const QList<lxw_worksheet*>& ws, Formats& formats) {
    const Lxw& x = lxw();
    enum Kind : quint8 { Blank, Number, String };
    struct Put {
        quint64 place;
        qint32 seq;
        Kind kind;
        lxw_format* format;
        qint32 string;
        double number;
    };
    int part = 0;
    lxw_worksheet* trigger = nullptr;
    std::pair<int, int> triggerat{0, 0};
    for (qsizetype k = 0; k < qsizetype(sheets.size()); ++k) {
        if (!ws.value(k)) continue;
        const SheetCells& source = sheets[size_t(k)];
        const XlsxSheetContent& s = *source.sheet;
        ++part;
        std::vector<Put> puts;
        qint64 padded = 0;  // blank cells of merged ranges
        for (const QString& m : s.merges)
            if (const auto ends = mergeends(m))
                padded += qint64(ends->second.first - ends->first.first + 1) * (ends->second.second - ends->first.second + 1);
        puts.reserve(size_t(source.size() + std::min<qint64>(padded, kCoveredMost)));
        int rowmin = kSheetRows, rowmax = -1, colmin = kSheetCols, colmax = -1;
        const auto reach = [&](int r, int c) {
            rowmin = std::min(rowmin, r);
            rowmax = std::max(rowmax, r);
            colmin = std::min(colmin, c);
            colmax = std::max(colmax, c);
        };
        bool wrote = false;
        // A text is one of the table's by what it was given, and kept with
        // its control characters written out.
        const auto string = [&](const QString& value) {
            const QByteArray given = value.toUtf8();
            ++m_count;
            const auto it = m_index.constFind(given);
            if (it != m_index.constEnd()) return *it;
            m_strings << cellstring(given);
            m_index.insert(given, int(m_strings.size() - 1));
            return int(m_strings.size() - 1);
        };
        const auto add = [&](int r, int c, Kind kind, lxw_format* f, qint32 str, double num) {
            puts.push_back(Put{placeof(r, c), qint32(puts.size()), kind, f, str, num});
            reach(r, c);
            wrote = true;
            if (kind == String && !trigger) {
                trigger = ws[k];
                triggerat = {r, c};
            }
        };
        // What a cell's text or figure puts at its place (see writesheets).
        const auto write = [&](int r, int c, const XlsxCell* cell, lxw_format* f) {
            if (cell && writtenasfigure(*cell))
                add(r, c, Number, f, 0, figureof(cell->value));
            else if (cell && !cell->value.isEmpty())
                add(r, c, String, f, string(cell->value), 0);
            else if (f)
                add(r, c, Blank, f, 0, 0);
        };
        // The cells at the first places of merged ranges.
        QHash<quint64, const XlsxCell*> byplace;
        std::deque<XlsxCell> firstmade;
        if (!s.merges.isEmpty()) {
            QList<quint64> firsts;
            for (const QString& m : s.merges)
                if (const auto ends = mergeends(m)) firsts << placeof(ends->first.first, ends->first.second);
            byplace = source.lastat(firsts, firstmade);
        }
        QSet<quint64> mergedtext, covered;
        QByteArray merges;
        int mergecount = 0;
        for (const QString& m : s.merges) {
            const auto ends = mergeends(m);
            if (!ends) continue;
            const auto [a, b] = *ends;
            const XlsxCell* first = byplace.value(placeof(a.first, a.second));
            const bool text = first && !writtenasfigure(*first);
            lxw_format* f = first ? formats.get(*first) : nullptr;
            reach(b.first, b.second);
            XlsxCell shown;
            if (text) shown.value = first->value;
            write(a.first, a.second, &shown, f);
            for (int r = a.first; r <= b.first; ++r)
                for (int c = a.second; c <= b.second; ++c)
                    if (r != a.first || c != a.second) {
                        if (f) add(r, c, Blank, f, 0, 0);
                        covered.insert(placeof(r, c));
                    }
            if (text) mergedtext.insert(placeof(a.first, a.second));
            merges += "<mergeCell ref=\"";
            appendref(merges, a.first, a.second);
            merges += ':';
            appendref(merges, b.first, b.second);
            merges += "\"/>";
            ++mergecount;
        }
        const bool allput = source.each([&](quint64 key, const XlsxCell& c) {
            if (key == kNoPlace) return;
            if ((!mergedtext.isEmpty() || !covered.isEmpty()) && (mergedtext.contains(key) || covered.contains(key)))
                return;
            write(int(key >> 32), int(key & 0xffffffffu), &c, formats.get(c));
        });
        if (!allput) return false;
        if (!wrote && mergecount == 0) continue;  // the library's part stands
        for (const XlsxRowHeight& h : s.heights)
            if (h.row >= 0 && h.points > 0) reach(h.row, 0);
        // The last thing put at a place stays, as the library replaces a
        // cell written again.
        std::stable_sort(puts.begin(), puts.end(), [](const Put& a, const Put& b) { return a.place < b.place; });
        Sheet sheet;
        if (rowmax >= 0) {
            appendref(sheet.dimension, rowmin, colmin);
            if (rowmin != rowmax || colmin != colmax) {
                sheet.dimension += ':';
                appendref(sheet.dimension, rowmax, colmax);
            }
        }
        QByteArray& cells = sheet.cells;
        cells.reserve(qsizetype(puts.size()) * 32);
        int currentrow = -1;
        const auto closerow = [&] {
            if (currentrow >= 0) sheet.rows.append({currentrow, cells.size()});
        };
        char digits[24];
        const auto number = [&](qint64 n) { cells.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr - digits); };
        for (size_t i = 0; i < puts.size(); ++i) {
            if (i + 1 < puts.size() && puts[i + 1].place == puts[i].place) continue;
            const Put& p = puts[i];
            const int r = int(p.place >> 32), c = int(p.place & 0xffffffffu);
            if (r != currentrow) {
                closerow();
                currentrow = r;
            }
            const int style = p.format ? x.lxw_format_get_xf_index(p.format) : 0;
            cells += "<c r=\"";
            appendref(cells, r, c);
            cells += '"';
            if (style) {
                cells += " s=\"";
                number(style);
                cells += '"';
            }
            switch (p.kind) {
            case Blank: cells += "/>"; break;
            case Number:
                cells += "><v>";
                appendnumber(cells, p.number);
                cells += "</v></c>";
                break;
            case String:
                cells += " t=\"s\"><v>";
                number(p.string);
                cells += "</v></c>";
                break;
            }
        }
        closerow();
        // Each block of 16 rows spans the columns its cells reach.
        QHash<int, std::pair<int, int>> blocks;
        for (size_t i = 0; i < puts.size(); ++i) {
            const int r = int(puts[i].place >> 32), c = int(puts[i].place & 0xffffffffu);
            auto it = blocks.find(r / 16);
            if (it == blocks.end())
                blocks.insert(r / 16, {c, c});
            else
                *it = {std::min(it->first, c), std::max(it->second, c)};
        }
        for (auto it = blocks.cbegin(); it != blocks.cend(); ++it)
            sheet.blockspans[it.key()] = QByteArray::number(it->first + 1) + ':' + QByteArray::number(it->second + 1);
        if (mergecount > 0)
            sheet.merges = "<mergeCells count=\"" + QByteArray::number(mergecount) + "\">" + merges + "</mergeCells>";
        m_sheets.insert(QStringLiteral("xl/worksheets/sheet%1.xml").arg(part), sheet);
    }
    // One text through the library, so that it writes the shared strings
    // part and names it in the workbook; its place is one of the texts'.
    if (trigger) x.worksheet_write_string(trigger, lxw_row_t(triggerat.first), lxw_col_t(triggerat.second), "-", nullptr);
    return true;
}

QByteArray DirectCells::sheetpart(const QString& name, const QByteArray& made) const {
    const auto found = m_sheets.constFind(name);
    if (found == m_sheets.constEnd()) return made;
    const Sheet& sheet = *found;
    const QByteArrayView all(made);
    // The library's sheet data holds only the rows of a height of their own
    // (and the one text it was given): their attributes are kept.
    const qsizetype open = all.indexOf("<sheetData");
    const qsizetype dim = all.indexOf("<dimension ref=\"");
    if (open < 0 || dim < 0 || dim > open) return made;
    const qsizetype dimend = all.indexOf('"', dim + 16);
    qsizetype close = -1, after = -1;
    if (all.sliced(open).startsWith("<sheetData/>")) {
        close = open + 10;
        after = open + 12;
    } else {
        close = all.indexOf("</sheetData>", open);
        after = close + 12;
    }
    if (dimend < 0 || close < 0) return made;
    std::map<int, QByteArray> rowattrs;  // row from 0: attributes after r (spans left out)
    for (qsizetype at = all.indexOf("<row r=\"", open); at >= 0 && at < close; at = all.indexOf("<row r=\"", at)) {
        qsizetype p = at + 8;
        int row = 0;
        while (p < close && made[p] >= '0' && made[p] <= '9') row = row * 10 + (made[p++] - '0');
        ++p;  // the closing quote
        qsizetype end = all.indexOf('>', p);
        if (end < 0) return made;
        const bool empty = made[end - 1] == '/';
        QByteArray attrs = made.mid(p, (empty ? end - 1 : end) - p);
        if (attrs.startsWith(" spans=\"")) attrs.remove(0, attrs.indexOf('"', 8) + 1);
        rowattrs[row - 1] = attrs;
        at = empty ? end + 1 : all.indexOf("</row>", end) + 6;
        if (at < 6) return made;
    }
    QByteArray out;
    out.reserve(made.size() + sheet.cells.size() + qsizetype(sheet.rows.size()) * 48);
    out.append(made.constData(), dim + 16);
    out += sheet.dimension;
    out.append(made.constData() + dimend, open - dimend);
    if (sheet.rows.isEmpty() && rowattrs.empty()) {
        out += "<sheetData/>";
    } else {
        out += "<sheetData>";
        auto attr = rowattrs.cbegin();
        const auto rowstart = [&out](int row) {
            out += "<row r=\"";
            out += QByteArray::number(row + 1);
            out += '"';
        };
        const auto emptyrow = [&](int row, const QByteArray& attrs) {
            rowstart(row);
            out += attrs;
            out += "/>";
        };
        qsizetype from = 0;
        for (const auto& [row, end] : sheet.rows) {
            for (; attr != rowattrs.cend() && attr->first < row; ++attr) emptyrow(attr->first, attr->second);
            rowstart(row);
            out += " spans=\"";
            out += sheet.blockspans.value(row / 16);
            out += '"';
            if (attr != rowattrs.cend() && attr->first == row) out += (attr++)->second;
            out += '>';
            out.append(sheet.cells.constData() + from, end - from);
            out += "</row>";
            from = end;
        }
        for (; attr != rowattrs.cend(); ++attr) emptyrow(attr->first, attr->second);
        out += "</sheetData>";
    }
    out += sheet.merges;
    out.append(made.constData() + after, made.size() - after);
    return out;
}

QByteArray DirectCells::sharedstrings() const {
    if (m_strings.isEmpty()) return {};
    QByteArray out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
        QByteArray::number(m_count) + "\" uniqueCount=\"" + QByteArray::number(m_strings.size()) + "\">";
    for (const QByteArray& s : m_strings) {
        // Whitespace at either end is kept by saying so.
        const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
        out += space(s.front()) || space(s.back()) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
        appendescaped(out, s);
        out += "</t></si>";
    }
    out += "</sst>";
    return out;
}

// A zip part's bytes (at most 256 MB): empty when missing. Read in pieces
// into the room its size in the zip asks for (the workbook is the one just
// written here): a read of the largest size at once would take 256 MB for
// every part, however small.
QByteArray zippart(QuaZip& zip, const QString& name) {
    if (!zip.setCurrentFile(name)) return {};
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly)) return {};
    constexpr qint64 kMost = 256 * 1024 * 1024;
    QByteArray bytes;
    if (const qint64 size = f.usize(); size > 0) bytes.reserve(qsizetype(qMin(size, kMost)));
    char piece[64 * 1024];
    while (bytes.size() < kMost) {
        const qint64 n = f.read(piece, qMin<qint64>(qint64(sizeof piece), kMost - bytes.size()));
        if (n <= 0) break;
        bytes.append(piece, qsizetype(n));
    }
    return bytes;
}

// The numbers of a sheet part written in their shortest form, the one that
// reads back as the same double ("801.43", where 16 digits give
// "801.4299999999999"); shared-string indices and whole numbers are
// unchanged by it.
QByteArray shortnumbers(const QByteArray& xml) {
    QByteArray out;
    out.reserve(xml.size());
    const char* const begin = xml.constData();
    const QByteArrayView all(xml);
    qsizetype at = 0;
    for (;;) {
        const qsizetype open = all.indexOf("<v>", at);
        if (open < 0) break;
        const qsizetype close = all.indexOf("</v>", open + 3);
        if (close < 0) break;
        out.append(begin + at, open + 3 - at);
        const char* const first = begin + open + 3;
        const char* const last = begin + close;
        double v = 0;
        const auto parsed = std::from_chars(first, last, v);
        char buf[48];
        const auto written = std::to_chars(buf, buf + sizeof buf, v);
        if (parsed.ec == std::errc() && parsed.ptr == last && written.ec == std::errc())
            out.append(buf, written.ptr - buf);
        else
            out.append(first, last - first);
        at = close;
    }
    out.append(begin + at, xml.size() - at);
    return out;
}

// A part of `in` copied into `out` as it is stored (compressed), with its
// checksum and sizes: nothing is unpacked or packed again.
bool copyraw(QuaZip& in, QuaZip& out, const QString& name) {
    QuaZipFileInfo64 info;
    if (!in.setCurrentFile(name) || !in.getCurrentFileInfo(&info)) return false;
    QuaZipFile from(&in);
    int method = 0, level = 0;
    if (!from.open(QIODevice::ReadOnly, &method, &level, true)) return false;
    const QByteArray stored = from.readAll();
    from.close();
    if (quint64(stored.size()) != info.compressedSize) return false;
    QuaZipNewInfo newinfo(name);
    newinfo.uncompressedSize = quint64(info.uncompressedSize);
    QuaZipFile to(&out);
    if (!to.open(QIODevice::WriteOnly, newinfo, nullptr, info.crc, method, level, true) ||
        to.write(stored) != stored.size())
        return false;
    to.close();
    return to.getZipError() == UNZ_OK;
}

// Rewrites the written workbook `from` into `to` with its sheets' numbers
// in their shortest form, and with the cells and shared strings made in
// `direct` (when given) in place of the library's; the other parts are
// copied as they are stored. False when either cannot be read or written.
bool cleannumbers(const QString& from, const QString& to, const DirectCells* direct) {
    QuaZip in(from);
    if (!in.open(QuaZip::mdUnzip)) return false;
    QuaZip out(to);
    if (!out.open(QuaZip::mdCreate)) return false;
    bool ok = true;
    for (const QString& name : in.getFileNameList()) {
        const bool sheet = name.startsWith(QLatin1String("xl/worksheets/")) && name.endsWith(QLatin1String(".xml"));
        const bool strings = direct && name == QLatin1String("xl/sharedStrings.xml");
        if (!sheet && !strings) {
            if (!(ok = copyraw(in, out, name))) break;
            continue;
        }
        const QByteArray bytes = strings                               ? direct->sharedstrings()
                                 : direct && direct->hassheet(name) ? direct->sheetpart(name, zippart(in, name))
                                                                    : shortnumbers(zippart(in, name));
        QuaZipFile f(&out);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION) ||
            f.write(bytes) != bytes.size()) {
            ok = false;
            break;
        }
        f.close();
        if (f.getZipError() != UNZ_OK) {
            ok = false;
            break;
        }
    }
    in.close();
    out.close();
    return ok && out.getZipError() == UNZ_OK;
}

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

// Closes the workbook, writes its numbers in their shortest form and
// renames it over `path`; false with a message, and nothing left behind,
// when any step fails.
static bool closeworkbook(lxw_workbook* wb, const QString& path, QString* error, const DirectCells* direct) {
    const QString name = QFileInfo(path).fileName();
    const QString part = path + QStringLiteral(".part");
    const QString clean = path + QStringLiteral(".part2");
    const Lxw& x = lxw();
    const lxw_error result = x.workbook_close(wb);
    if (result != LXW_NO_ERROR) {
        QFile::remove(part);
        if (error) *error = QStringLiteral("Excel文件[%1]未能写成：%2").arg(name, QString::fromUtf8(x.lxw_strerror(result)));
        return false;
    }
    QFile::remove(clean);
    const bool cleaned = cleannumbers(part, clean, direct);
    QFile::remove(part);
    const QString why = cleaned ? files::replacefile(clean, path) : QStringLiteral("不能写入文件。");
    if (!why.isEmpty()) {
        QFile::remove(clean);
        if (error) *error = QStringLiteral("Excel文件[%1]未能写成：%2").arg(name, why);
        return false;
    }
    return true;
}

// Writes the sheets into the workbook, each under a legal name not used
// before in it; their cells (`cells`, one per sheet) into `direct` when
// given, else through the library. False when `direct` could not take them
// (see DirectCells::put).
static bool writesheets(lxw_workbook* wb, const QList<XlsxSheetContent>& sheets, DirectCells* direct,
                        const std::vector<SheetCells>* cells) {
    const Lxw& x = lxw();
    Formats formats(wb);
    QStringList used;
    QList<lxw_worksheet*> made;
    for (const XlsxSheetContent& s : sheets) {
        lxw_worksheet* ws = x.workbook_add_worksheet(wb, utf8(sheetname(s.name, used)).constData());
        made << ws;
        if (!ws) continue;
        for (const XlsxColumns& w : s.widths)
            if (w.first >= 0 && w.last >= w.first && w.width > 0)
                x.worksheet_set_column(ws, lxw_col_t(w.first), lxw_col_t(w.last), w.width, nullptr);
        for (const XlsxRowHeight& h : s.heights)
            if (h.row >= 0 && h.points > 0) x.worksheet_set_row(ws, lxw_row_t(h.row), h.points, nullptr);
        if (direct) continue;
        // Cells are found by their place (row and column from 0).
        const auto place = [](int row, int col) { return quint64(quint32(row)) << 32 | quint32(col); };
        QHash<quint64, const XlsxCell*> byplace;
        if (!s.merges.isEmpty())
            for (const XlsxCell& c : s.cells)
                if (const auto at = xlsxcellpos(c.ref)) byplace.insert(place(at->first, at->second), &c);
        // A merged range shows its first cell's value and look; the other
        // cells of it are written by the merge.
        QSet<quint64> mergedtext, covered;
        for (const QString& m : s.merges) {
            const QStringList ends = m.split(QLatin1Char(':'));
            const auto a = xlsxcellpos(ends.value(0)), b = xlsxcellpos(ends.value(1));
            if (!a || !b || b->first < a->first || b->second < a->second) continue;
            const XlsxCell* first = byplace.value(place(a->first, a->second));
            const bool text = first && !writtenasfigure(*first);
            x.worksheet_merge_range(ws, lxw_row_t(a->first), lxw_col_t(a->second), lxw_row_t(b->first),
                                    lxw_col_t(b->second), text ? utf8(first->value).constData() : "",
                                    first ? formats.get(*first) : nullptr);
            if (text) mergedtext.insert(place(a->first, a->second));
            if (qint64(b->first - a->first + 1) * (b->second - a->second + 1) <= 100000)
                for (int r = a->first; r <= b->first; ++r)
                    for (int c = a->second; c <= b->second; ++c)
                        if (r != a->first || c != a->second) covered.insert(place(r, c));
        }
        QByteArray text;
        for (const XlsxCell& c : s.cells) {
            const auto at = xlsxcellpos(c.ref);
            if (!at) continue;
            if (!mergedtext.isEmpty() || !covered.isEmpty()) {
                const quint64 key = place(at->first, at->second);
                if (mergedtext.contains(key) || covered.contains(key)) continue;
            }
            lxw_format* f = formats.get(c);
            const auto row = lxw_row_t(at->first);
            const auto col = lxw_col_t(at->second);
            if (writtenasfigure(c)) {
                x.worksheet_write_number(ws, row, col, c.value.toDouble(), f);
            } else if (!c.value.isEmpty()) {
                text = c.value.toUtf8();
                x.worksheet_write_string(ws, row, col, text.constData(), f);
            } else if (f) {
                x.worksheet_write_blank(ws, row, col, f);
            }
        }
    }
    const bool put = !direct || direct->put(*cells, made, formats);
    if (sheets.isEmpty()) x.workbook_add_worksheet(wb, nullptr);
    return put;
}

bool writexlsx(const QList<XlsxSheet>& sheets, const QString& path, const XlsxOptions& options, QString* error) {
    QList<XlsxSheetContent> content;
    for (const XlsxSheet& s : sheets)
        if (s.report) {
            XlsxReportSheet sheet(s.name, options);
            sheet.add(*s.report);
            content << sheet.take();
        }
    return writexlsxcontent(content, path, error);
}

bool writexlsxcontent(const QList<XlsxSheetContent>& sheets, const QString& path, QString* error,
                      XlsxCellWriting writing) {
    lxw_workbook* wb = newworkbook(path, error);
    if (!wb) return false;
    std::optional<DirectCells> direct;
    std::vector<std::vector<quint64>> places;
    std::vector<SheetCells> cells;
    if (writing == XlsxCellWriting::Direct && writablehere(sheets, places)) {
        direct.emplace();
        for (qsizetype k = 0; k < sheets.size(); ++k) cells.push_back({&sheets[k], &places[size_t(k)]});
    }
    writesheets(wb, sheets, direct ? &*direct : nullptr, &cells);
    return closeworkbook(wb, path, error, direct ? &*direct : nullptr);
}

XlsxSheetContent listedcells(const XlsxBlockSheet& sheet) {
    XlsxSheetContent out = sheet.head;
    if (!sheet.cell) return out;
    out.cells.reserve(out.cells.size() + qsizetype(std::max(sheet.rows, 0)) * std::max(sheet.cols, 0));
    for (int r = 0; r < sheet.rows; ++r)
        for (int c = 0; c < sheet.cols; ++c) {
            XlsxCell& cell = out.cells.emplace_back();
            sheet.cell(r, c, cell);
            cell.ref = xlsxref(sheet.firstrow + r, c);
        }
    return out;
}

bool writexlsxblock(const XlsxBlockSheet& sheet, const QString& path, QString* error,
                    const std::function<void()>& meanwhile) {
    // Where nothing is left to pack on another thread, `meanwhile` runs
    // after the workbook is written.
    const auto then = [&meanwhile](bool written) {
        if (meanwhile) meanwhile();
        return written;
    };
    const QList<XlsxSheetContent> head{sheet.head};
    std::vector<std::vector<quint64>> places;
    // Past a sheet's end, or content the library treats in a way of its
    // own: the listed cells go the way writexlsxcontent sends them.
    const bool inside = sheet.rows <= 0 || sheet.cols <= 0 ||
                        (sheet.firstrow >= 0 && qint64(sheet.firstrow) + sheet.rows <= kSheetRows && sheet.cols <= kSheetCols);
    if (!inside || !sheet.cell || !writablehere(head, places))
        return then(writexlsxcontent({listedcells(sheet)}, path, error));
    lxw_workbook* wb = newworkbook(path, error);
    if (!wb) return then(false);
    DirectCells direct;
    const XlsxBlockSheet block{{}, sheet.firstrow, std::max(sheet.rows, 0), std::max(sheet.cols, 0), sheet.cell};
    const std::vector<SheetCells> cells{{&head[0], &places[0], &block}};
    if (!writesheets(wb, head, &direct, &cells)) {
        lxw().workbook_close(wb);
        QFile::remove(path + QStringLiteral(".part"));
        return then(writexlsxcontent({listedcells(sheet)}, path, error));
    }
    if (!meanwhile) return closeworkbook(wb, path, error, &direct);
    // Every cell is made: the caller's work runs on another thread while
    // the workbook is packed here (the same calls, so the same bytes). The
    // library stays on the calling thread: it formats its numbers with the C
    // library's printf, which a sanitized build does not set up for every
    // thread it starts.
    std::future<void> other;
    try {
        other = std::async(std::launch::async, meanwhile);
    } catch (const std::system_error&) {
        return then(closeworkbook(wb, path, error, &direct));  // no thread to be had: one after the other
    }
    const bool written = closeworkbook(wb, path, error, &direct);
    other.get();  // what the caller's work threw, thrown here
    return written;
}

}  // namespace gj::reports
