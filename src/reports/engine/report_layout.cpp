#include "reports/engine/report_layout.h"

#include <QDate>
#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/numbers/numbers.h"
#include "platform/ui/desktop_pictures.h"
#include "reports/engine/number_pattern.h"
#include "reports/engine/report.h"

namespace gj::reports {

// ---- fonts and text ----

QString reportfamily() {
    static const QString family = ui::cjkfamily();
    return family;
}

QFont reportfont(const FontStyle& style) {
    QFont f(reportfamily());
    // Points to 0.01 mm: the engine draws in that unit on every device.
    f.setPixelSize(qMax(1, qRound(style.size * 2540.0 / 72.0)));
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

namespace {

// The fonts of a run and their metrics, made once per style, with the
// widths of the texts measured in it: a report prints the same titles,
// labels and many of the same figures on every page.
struct Measured {
    QFont font;
    QFontMetricsF metrics;
    QHash<QString, double> widths;

    double width(const QString& text) {
        if (const auto it = widths.constFind(text); it != widths.cend()) return *it;
        // Bounded: a long run of distinct texts starts the table afresh.
        if (widths.size() >= 65536) widths.clear();
        return *widths.insert(text, metrics.horizontalAdvance(text));
    }
};
Measured& measured(const FontStyle& style) {
    // A report uses a handful of styles: found by comparing them, which a
    // cell's text asks for many times a page.
    static std::vector<std::pair<FontStyle, std::unique_ptr<Measured>>> cache;
    for (const auto& [s, m] : cache)
        if (s == style) return *m;
    const QFont f = reportfont(style);
    cache.emplace_back(style, std::make_unique<Measured>(Measured{f, QFontMetricsF(f), {}}));
    return *cache.back().second;
}

}  // namespace

double lineheight(const FontStyle& font) { return measured(font).metrics.lineSpacing() / 100.0; }

double textwidth(const QString& text, const FontStyle& font) { return measured(font).width(text) / 100.0; }

bool isfigure(const QString& text) {
    // Read by hand, not by a pattern: every cell of a report is asked.
    const qsizetype n = text.size();
    if (n == 0 || n > 40) return false;
    qsizetype i = 0;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) ++i;
    if (i >= n || !text[i].isDigit() || text[i].unicode() > '9') return false;
    bool point = false, marked = i > 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= '0' && c <= '9') continue;
        if (c == ',' && !point) {
            marked = true;
        } else if (c == '.' && !point && i + 1 < n && text[i + 1].unicode() >= '0' && text[i + 1].unicode() <= '9') {
            point = marked = true;
        } else if (c == '%' && i == n - 1) {
            marked = true;
        } else {
            return false;
        }
    }
    // Digits alone are a count or an amount in whole yuan, unless they read
    // as a code (a leading 0, or longer than any such figure): a code wraps
    // as a text does.
    if (!marked) return n <= 10 && (n == 1 || text[0] != QLatin1Char('0'));
    return true;
}

FontStyle fittedfont(const QString& figure, const FontStyle& font, double width) {
    const double w = qMax(0.01, width);
    const double at = textwidth(figure, font);
    if (at <= w) return font;
    // A text's width grows with the size of its font: the size that fits,
    // taken down to a quarter point (so a report draws with a handful of
    // sizes), then a quarter less while the measure still finds it wider.
    constexpr double kStep = 0.25, kSmallest = 1.0;
    FontStyle fitted = font;
    fitted.size = qMax(kSmallest, std::floor(font.size * w / at / kStep) * kStep);
    while (fitted.size > kSmallest && textwidth(figure, fitted) > w) fitted.size = qMax(kSmallest, fitted.size - kStep);
    return fitted;
}

QStringList wraptext(const QString& text, const FontStyle& style, double width) {
    if (text.isEmpty()) return {text};
    QStringList out;
    Measured& m = measured(style);
    const QFont& font = m.font;
    const double w = qMax(1.0, width * 100.0);
    // Most cells fit on their one line.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) && m.width(text) <= w)
        return {text};
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& para : normal.split(QLatin1Char('\n'))) {
        if (para.isEmpty()) {
            out << QString();
            continue;
        }
        QTextLayout layout(para, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(w);
            QString piece = para.mid(line.textStart(), line.textLength());
            while (piece.endsWith(QLatin1Char(' '))) piece.chop(1);
            out << piece;
        }
        layout.endLayout();
    }
    return out;
}

// An item's text laid out on `lines`; the text as given kept beside it
// when the lines break it where it has no break of its own.
static void setwrapped(PageItem& item, const QString& text, const QStringList& lines) {
    item.text = lines.join(QLatin1Char('\n'));
    item.unwrapped.clear();
    if (item.text == text) return;
    QString own = text;
    own.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (own != item.text) item.unwrapped = own;
}

QString formatvalue(const QVariant& value, const QString& format) {
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: return value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        if (const auto places = printedplaces(format)) return printednumber(value.toDouble(), *places);
        return format.isEmpty() ? num::plainText(value.toDouble()) : num::format(value.toDouble(), format);
    default: break;
    }
    const QString s = value.toString();
    double d = 0;
    if (!format.isEmpty() && num::isNumeric(s, &d)) {
        if (const auto places = printedplaces(format)) return printednumber(d, *places);
        return num::format(d, format);
    }
    return s;
}

namespace {

constexpr double kCellPad = 1.0;     // mm, left and right in a cell
constexpr double kCellVPad = 0.6;    // mm, above and below the lines of a cell
constexpr double kControlPad = kFramedTextInset;  // mm, inside a box
constexpr double kInnerPen = 0.1;    // mm, the grid's inner lines
const QChar kPagesMark(0xE000);      // stands for the page count until it is known

double cm(double v) { return v * 10.0; }

double numberof(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return 0;
    if (v.typeId() == QMetaType::QString) return num::val(v.toString());
    return v.toDouble();
}

// One step of the report, in the order it is laid out.
struct Step {
    enum Kind { GroupHeader, Detail, GroupFooter, Blank, Footer };
    Kind kind;
    int index = 0;   // group level (from 0) or report footer (from 0)
    int record = -1;  // the detail record; a group header's first record
    int first = -1;   // a group footer's records
    int last = -1;
};

// Where values of {{…}} come from in a band.
struct Fields {
    int record = -1;  // the record whose fields show; -1: parameters only
    int first = -1;   // the records summed by {{sum(…)}}
    int last = -1;
};

// A detail cell's text, the lines the page wraps it to and the font it
// is printed in (a figure keeps one line in a smaller font).
struct CellText {
    QString text;
    QStringList lines;
    std::optional<FontStyle> font;  // the grid's font when none
};

struct VisibleColumn {
    const ColumnDef* def;
    double x;
    double width;
};

class Layout {
public:
    // cursor(record, page) makes a record current and a page the one started.
    // itemsmost: the most items a page of the report held, kept from run
    // to run so that a page's list is made once at its size.
    Layout(Report& r, std::function<void(int, int)> cursor, qsizetype& itemsmost)
        : m_r(r), m_def(std::as_const(r).definition()), m_cursor(std::move(cursor)), m_itemsmost(itemsmost) {}

    Pages run() {
        buildsteps();
        size_t i = 0;
        do {
            startpage(i);
            i = fillpage(i);
            finishpage();
        } while (i < m_steps.size() && m_pages.size() < 100000);
        // Only the items that show the page count are touched.
        const int total = m_r.pagenumbering().total;
        const QString count = QString::number(total > 0 ? total : m_pages.size());
        for (Page& p : m_pages)
            for (qsizetype k = 0; k < p.items.size(); ++k)
                if (p.items.at(k).text.contains(kPagesMark)) {
                    p.items[k].text.replace(kPagesMark, count);
                    p.items[k].unwrapped.replace(kPagesMark, count);
                }
        return m_pages;
    }

private:
    void buildsteps() {
        const QList<GroupDef>& groups = m_def.groups;
        QList<int> fieldat;
        for (const GroupDef& g : groups) fieldat << m_r.fieldindex(g.field);
        QList<int> start(groups.size(), 0);
        const int n = m_r.recordcount();
        for (int i = 0; i < n; ++i) {
            int changed = int(groups.size());
            if (i == 0) {
                changed = 0;
            } else {
                for (int g = 0; g < groups.size(); ++g)
                    if (m_r.value(i, fieldat[g]) != m_r.value(i - 1, fieldat[g])) {
                        changed = g;
                        break;
                    }
                for (int g = int(groups.size()) - 1; g >= changed; --g)
                    m_steps.push_back({Step::GroupFooter, g, -1, start[g], i - 1});
            }
            for (int g = changed; g < groups.size(); ++g) {
                start[g] = i;
                m_steps.push_back({Step::GroupHeader, g, i, i, -1});
            }
            m_steps.push_back({Step::Detail, 0, i, i, i});
        }
        if (n > 0)
            for (int g = int(groups.size()) - 1; g >= 0; --g) m_steps.push_back({Step::GroupFooter, g, -1, start[g], n - 1});
        m_steps.push_back({Step::Blank});
        for (int k = 0; k < m_def.reportfooters.size(); ++k) m_steps.push_back({Step::Footer, k});
    }

    // ---- a page ----

    void startpage(size_t next) {
        // The page's first record is current while its start is raised.
        int current = m_r.recordcount() - 1;
        for (size_t k = next; k < m_steps.size(); ++k)
            if (m_steps[k].kind == Step::Detail || m_steps[k].kind == Step::GroupHeader) {
                current = m_steps[k].record;
                break;
            }
        m_cursor(current, int(m_pages.size()) + 1);
        if (ReportEvents* e = m_r.events()) e->pagestart(m_r);

        m_page = Page{};
        // Pages of a report hold about as many items as the largest before.
        m_page.items.reserve(m_itemsmost);
        m_page.number = int(m_pages.size()) + 1;
        m_page.size = pagesize(m_def.page);
        m_left = m_def.page.left;
        m_right = m_page.size.width() - m_def.page.right;
        m_y = m_def.page.top;
        m_limit = m_page.size.height() - m_def.page.bottom - bandheight(m_def.pagefooter);
        m_content = false;
        m_gridopen = false;
        m_pagefirst = -1;
        m_pagelast = -1;
        layoutcolumns();

        placeband(m_def.pageheader, QStringLiteral("pageheader"), m_left, m_right - m_left, {});
        if (m_page.number == 1) placeband(m_def.reportheader, QStringLiteral("reportheader"), m_left, m_right - m_left, {});
    }

    size_t fillpage(size_t i) {
        for (; i < m_steps.size(); ++i) {
            const Step& s = m_steps[i];
            switch (s.kind) {
            case Step::GroupHeader: {
                const GroupDef& g = m_def.groups[s.index];
                if (g.newpage && s.record > 0 && m_content) return i;
                if (!placegrid(bandheight(g.header))) return i;
                placegridband(g.header, QStringLiteral("group%1header").arg(s.index + 1), {s.record, s.record, s.record});
                break;
            }
            case Step::Detail: {
                const QList<CellText> cells = detailcells(s.record);
                const double h = rowheight(cells);
                if (!placegrid(h)) return i;
                placerow(cells, h, QStringLiteral("detail"), s.record);
                if (m_pagefirst < 0) m_pagefirst = s.record;
                m_pagelast = s.record;
                break;
            }
            case Step::GroupFooter: {
                const GroupDef& g = m_def.groups[s.index];
                if (!placegrid(bandheight(g.footer))) return i;
                placegridband(g.footer, QStringLiteral("group%1footer").arg(s.index + 1), {s.last, s.first, s.last});
                break;
            }
            case Step::Blank: placeblank(); break;
            case Step::Footer: {
                const Band& b = m_def.reportfooters[s.index];
                const double h = bandheight(b);
                if (m_y + h > m_limit + 1e-6 && m_content) return i;
                closegrid();
                placeband(b, QStringLiteral("reportfooter%1").arg(s.index + 1), m_left, m_right - m_left,
                          {-1, 0, m_r.recordcount() - 1});
                if (h > 0) m_content = true;
                break;
            }
            }
        }
        return i;
    }

    void finishpage() {
        closegrid();
        const double h = bandheight(m_def.pagefooter);
        m_y = m_page.size.height() - m_def.page.bottom - h;
        placeband(m_def.pagefooter, QStringLiteral("pagefooter"), m_left, m_right - m_left, {-1, m_pagefirst, m_pagelast});
        m_itemsmost = qMax(m_itemsmost, m_page.items.size());
        m_pages.append(std::move(m_page));
        m_page = Page{};
    }

    // ---- bands and boxes ----

    static double bandheight(const Band& b) { return b.visible ? cm(b.height) : 0; }

    void placeband(const Band& band, const QString& name, double x0, double width, const Fields& fields) {
        if (!band.visible || band.height <= 0) return;
        const double top = m_y;
        for (const Control& c : band.controls) placecontrol(c, name, x0, width, top, fields);
        m_y += cm(band.height);
    }

    void placecontrol(const Control& c, const QString& band, double x0, double width, double top, const Fields& f) {
        if (!c.visible || c.box.width <= 0 || c.box.height <= 0) return;
        const double w = cm(c.box.width);
        double x = x0 + cm(c.box.left);
        if (c.dock == Dock::Left)
            x = x0;
        else if (c.dock == Dock::Right)
            x = x0 + width - w;
        else if (c.dock == Dock::Center)
            x = x0 + (width - w) / 2;
        PageItem item;
        item.band = band;
        item.name = c.name;
        item.rect = QRectF(x, top + cm(c.box.top), w, cm(c.box.height));
        item.font = c.font;
        item.align = c.align;
        item.valign = c.valign;
        const QRectF box = item.rect;
        switch (c.kind) {
        case ControlKind::Text: {
            // A box drawn as a cell prints its text within the width it is
            // wrapped to, off the cell's lines, so cells side by side never
            // print as one run of text.
            item.kind = PageItem::Kind::Text;
            if (c.border) item.rect = box.adjusted(kControlPad, 0, -kControlPad, 0);
            const QString text = expand(c.text, f);
            const double inside = box.width() - 2 * kControlPad;
            if (isfigure(text)) {
                item.font = fittedfont(text, c.font, inside);
                setwrapped(item, text, {text});
            } else {
                setwrapped(item, text, wraptext(text, c.font, inside));
            }
            if (!item.text.isEmpty()) m_page.items << std::move(item);
            break;
        }
        case ControlKind::Picture:
            item.kind = PageItem::Kind::Picture;
            if (item.picture.loadFromData(c.png, "PNG")) m_page.items << std::move(item);
            break;
        case ControlKind::RichText:
            item.kind = PageItem::Kind::RichText;
            item.text = c.text;
            m_page.items << std::move(item);
            break;
        }
        if (c.border) {
            PageItem frame;
            frame.kind = PageItem::Kind::Frame;
            frame.band = band;
            frame.name = c.name;
            frame.rect = box;
            frame.pen = kInnerPen;
            m_page.items << std::move(frame);
        }
    }

    // The text of a box with its fields filled.
    QString expand(const QString& text, const Fields& f) const {
        static const QRegularExpression field(QStringLiteral("\\{\\{([^{}]*)\\}\\}"));
        if (!text.contains(QLatin1String("{{"))) return text;
        QString out;
        qsizetype at = 0;
        for (auto it = field.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out += text.mid(at, m.capturedStart() - at);
            at = m.capturedEnd();
            QString key = m.captured(1).trimmed();
            QString format;
            if (const qsizetype colon = key.indexOf(QLatin1Char(':')); colon >= 0) {
                format = key.mid(colon + 1).trimmed();
                key = key.left(colon).trimmed();
            }
            out += fieldtext(key, format, f);
        }
        out += text.mid(at);
        return out;
    }

    QString fieldtext(const QString& key, const QString& format, const Fields& f) const {
        if (key == QLatin1String("page")) return QString::number(m_r.pagenumbering().first + m_page.number - 1);
        if (key == QLatin1String("pages")) return QString(kPagesMark);
        if (key.startsWith(QLatin1String("sum(")) && key.endsWith(QLatin1Char(')'))) {
            const int field = m_r.fieldindex(key.mid(4, key.size() - 5).trimmed());
            if (field < 0 || f.first < 0) return {};
            double sum = 0;
            for (int r = f.first; r <= f.last; ++r) sum += numberof(m_r.value(r, field));
            return formatvalue(sum, format);
        }
        if (f.record >= 0) {
            const int field = m_r.fieldindex(key);
            if (field >= 0) return formatvalue(m_r.value(f.record, field), format);
        }
        if (!m_r.hasparameter(key)) return {};
        if (m_r.parameterisnumber(key))
            return format.isEmpty() ? m_r.parameterprinted(key) : formatvalue(m_r.parameternumber(key), format);
        return formatvalue(m_r.parametertext(key), format);
    }

    // ---- the grid ----

    void layoutcolumns() {
        m_columns.clear();
        double x = m_left;
        for (const ColumnDef& c : m_def.detail.columns) {
            if (!c.visible || c.width <= 0) continue;
            m_columns.push_back({&c, x, cm(c.width)});
            x += cm(c.width);
        }
        m_gridright = x;
    }

    int titlerows() const {
        int rows = 1;
        for (const TitleCell& t : m_def.detail.titlecells)
            if (t.visible) rows = qMax(rows, t.row + 2);
        return qMin(rows, 3);
    }

    double titleheight() const { return m_columns.empty() ? 0 : titlerows() * cm(m_def.detail.titleheight); }

    // Opens the grid on this page (its titles) when it is not, so that a
    // grid row of height h follows. False when the row belongs on the next
    // page.
    bool placegrid(double h) {
        const double need = m_gridopen ? h : titleheight() + h;
        if (m_y + need > m_limit + 1e-6 && m_content) return false;
        if (!m_gridopen) placetitles();
        m_content = true;
        return true;
    }

    void placetitles() {
        m_gridopen = true;
        m_gridtop = m_y;
        m_runtop = -1;
        if (m_columns.empty()) return;
        const int rows = titlerows();
        const double rh = cm(m_def.detail.titleheight);
        // The lowest merged cell over each column.
        std::vector<int> above(m_columns.size(), -1);
        for (const TitleCell& t : m_def.detail.titlecells) {
            if (!t.visible || t.row >= rows - 1) continue;
            const auto [from, to] = span(t.first, t.last);
            if (from < 0) continue;
            for (int k = from; k <= to; ++k) above[size_t(k)] = qMax(above[size_t(k)], t.row);
            titlecell(t.name, t.text, m_columns[size_t(from)].x, m_y + t.row * rh,
                      m_columns[size_t(to)].x + m_columns[size_t(to)].width - m_columns[size_t(from)].x, rh);
        }
        for (size_t k = 0; k < m_columns.size(); ++k) {
            const int top = above[k] + 1;
            titlecell(m_columns[k].def->name, m_columns[k].def->title, m_columns[k].x, m_y + top * rh,
                      m_columns[k].width, (rows - top) * rh);
        }
        m_y += rows * rh;
    }

    // The visible columns a merged cell spans, by position; -1 when none.
    std::pair<int, int> span(const QString& first, const QString& last) const {
        int from = -1, to = -1;
        bool inside = false;
        int visible = 0;
        for (const ColumnDef& c : m_def.detail.columns) {
            if (c.name == first) inside = true;
            const bool shown = c.visible && c.width > 0;
            if (inside && shown) {
                if (from < 0) from = visible;
                to = visible;
            }
            if (shown) ++visible;
            if (c.name == last) break;
        }
        return {from, to};
    }

    void titlecell(const QString& name, const QString& text, double x, double y, double w, double h) {
        PageItem frame;
        frame.kind = PageItem::Kind::Frame;
        frame.band = QStringLiteral("columnheader");
        frame.name = name;
        frame.rect = QRectF(x, y, w, h);
        frame.pen = kInnerPen;
        m_page.items << frame;
        if (text.isEmpty()) return;
        PageItem item;
        item.band = frame.band;
        item.name = name;
        item.rect = frame.rect.adjusted(kCellPad, 0, -kCellPad, 0);
        item.font = m_def.detail.titlefont;
        item.align = HAlign::Center;
        setwrapped(item, text, wraptext(text, item.font, item.rect.width()));
        m_page.items << std::move(item);
    }

    QList<CellText> detailcells(int record) const {
        QList<CellText> cells;
        for (const VisibleColumn& c : m_columns) {
            CellText cell;
            if (!c.def->field.isEmpty())
                cell.text = formatvalue(m_r.value(record, m_r.fieldindex(c.def->field)), c.def->format);
            if (isfigure(cell.text)) {
                const FontStyle fitted = fittedfont(cell.text, m_def.detail.font, c.width - 2 * kCellPad);
                if (!(fitted == m_def.detail.font)) cell.font = fitted;
                cell.lines = {cell.text};
            } else if (!cell.text.isEmpty()) {
                cell.lines = wraptext(cell.text, m_def.detail.font, c.width - 2 * kCellPad);
            }
            cells << cell;
        }
        return cells;
    }

    double rowheight(const QList<CellText>& cells) const {
        double h = cm(m_def.detail.rowheight);
        const double line = lineheight(m_def.detail.font);
        for (const CellText& c : cells) h = qMax(h, c.lines.size() * line + 2 * kCellVPad);
        return h;
    }

    void placerow(const QList<CellText>& cells, double h, const QString& band, int record = -1) {
        if (m_runtop < 0) m_runtop = m_y;
        for (size_t k = 0; k < m_columns.size() && k < size_t(cells.size()); ++k) {
            if (cells[qsizetype(k)].lines.isEmpty()) continue;
            PageItem item;
            item.band = band;
            item.name = m_columns[k].def->name;
            item.rect = QRectF(m_columns[k].x + kCellPad, m_y, m_columns[k].width - 2 * kCellPad, h);
            item.font = cells[qsizetype(k)].font.value_or(m_def.detail.font);
            item.align = m_columns[k].def->align;
            setwrapped(item, cells[qsizetype(k)].text, cells[qsizetype(k)].lines);
            item.record = record;
            m_page.items << std::move(item);
        }
        m_y += h;
        line(band, m_left, m_y, m_gridright, m_y, kInnerPen);
    }

    void placegridband(const Band& band, const QString& name, const Fields& fields) {
        closerun();
        placeband(band, name, m_left, m_gridright - m_left, fields);
        if (band.visible && band.height > 0) line(name, m_left, m_y, m_gridright, m_y, kInnerPen);
    }

    void placeblank() {
        if (m_columns.empty()) return;
        // A report without records still shows its grid: the titles, and the
        // blank rows when it fills its last page.
        if (!m_gridopen && (m_r.recordcount() > 0 || !placegrid(0))) return;
        if (!m_def.detail.fillblank) return;
        const double rh = cm(m_def.detail.rowheight);
        double footers = 0;
        for (const Band& b : m_def.reportfooters) footers += bandheight(b);
        const double room = m_limit - m_y;
        const double reserve = footers <= room - rh ? footers : 0;
        const int count = int(std::floor((room - reserve) / rh + 1e-6));
        for (int k = 0; k < count; ++k) placerow({}, rh, QStringLiteral("blank"));
    }

    void closerun() {
        if (m_runtop < 0) return;
        for (size_t k = 1; k < m_columns.size(); ++k)
            line(QStringLiteral("detail"), m_columns[k].x, m_runtop, m_columns[k].x, m_y, kInnerPen);
        m_runtop = -1;
    }

    void closegrid() {
        if (!m_gridopen) return;
        closerun();
        m_gridopen = false;
        if (m_columns.empty() || m_y <= m_gridtop) return;
        PageItem frame;
        frame.kind = PageItem::Kind::Frame;
        frame.band = QStringLiteral("grid");
        frame.rect = QRectF(m_left, m_gridtop, m_gridright - m_left, m_y - m_gridtop);
        frame.pen = m_def.detail.lineweight >= 2 ? 0.5 : 0.2;
        m_page.items << frame;
    }

    void line(const QString& band, double x1, double y1, double x2, double y2, double pen) {
        PageItem item;
        item.kind = PageItem::Kind::Line;
        item.band = band;
        item.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
        item.pen = pen;
        m_page.items << std::move(item);
    }

    Report& m_r;
    const ReportTemplate& m_def;
    std::function<void(int, int)> m_cursor;
    std::vector<Step> m_steps;
    Pages m_pages;
    Page m_page;
    std::vector<VisibleColumn> m_columns;
    double m_left = 0, m_right = 0, m_gridright = 0;
    double m_y = 0, m_limit = 0, m_gridtop = 0, m_runtop = -1;
    bool m_content = false;
    bool m_gridopen = false;
    int m_pagefirst = -1, m_pagelast = -1;
    qsizetype& m_itemsmost;
};

}  // namespace

Pages ReportLayout::run() {
    return Layout(
               m_report,
               [this](int record, int page) {
                   m_report.m_current = record;
                   m_report.m_pagenumber = page;
               },
               m_report.m_pageitemsmost)
        .run();
}

}  // namespace gj::reports
