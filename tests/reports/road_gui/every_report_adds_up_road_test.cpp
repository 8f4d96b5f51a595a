// Every report of every shipped catalogue, read as a cost engineer checks a
// report against the estimate it comes from. Each project is typed through
// the window (demo_estimate.h) and priced with 普工 bought dearer than the
// library prices it, so library and market prices differ; each report is
// clicked in the report tab's catalogue and what its viewer prints is read
// back: on each line the parts add up to the line's total, each subtotal
// and total line is the sum of the lines it closes, and a figure the
// sheets, the fee summary, the project summary or the resource summary
// also show is printed as they show it. The table below holds each
// report's rule; a report of a catalogue without a row fails.
#include <QHash>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>
#include <functional>
#include <optional>
#include <vector>

#include "../report_tab.h"
#include "../whole_figures.h"
#include "reports/bill_printing.h"
#include "reports/engine/xlsx_cells.h"
#include "platform/ui/desktop_open.h"
#include "support/one_file.h"

namespace gj::test {
namespace {

// ---- what a report prints ----

// One printed line: the texts of its cells by column (a detail line) or of
// its boxes by name (a band), line breaks taken out.
using Line = QHash<QString, QString>;

struct Printed {
    QList<Line> lines;  // the detail lines, one per record, in record order
    QList<Line> bands;  // each band printed (a group header or footer …), in page order
    // The numbered boxes of the bands ("人工费1", "合价1" …): one line per
    // number of each band printed, keyed by the name without the number.
    QList<Line> slotlines;
    Line titles;   // the column titles by column name, as the first page prints them
    QString dump;  // the pages' text, for messages
};

QString flat(QString text) {
    text.remove(QLatin1Char('\n'));
    return text.trimmed();
}

// The pages of a report as printed lines; each detail line also holds its
// record's fields, printed or not, as "@name".
Printed readpages(const reports::Report& report) {
    Printed out;
    QMap<int, Line> printedrecords;
    static const QRegularExpression numbered(QStringLiteral("^(\\D+)(\\d+)$"));
    for (const reports::Page& page : report.pages()) {
        QString band;
        Line current;
        QMap<int, Line> numberedboxes;
        const auto close = [&] {
            if (!current.isEmpty()) out.bands << current;
            for (const Line& l : std::as_const(numberedboxes)) out.slotlines << l;
            current.clear();
            numberedboxes.clear();
        };
        for (const reports::PageItem& item : page.items) {
            QString text;
            if (item.kind == reports::PageItem::Kind::Text) {
                text = flat(item.text);
            } else if (item.kind == reports::PageItem::Kind::RichText) {
                QTextDocument doc;
                doc.setHtml(item.text);
                text = doc.toPlainText().simplified();
            } else {
                continue;
            }
            if (item.band == QLatin1String("detail") && item.record >= 0) {
                printedrecords[item.record].insert(item.name, text);
                continue;
            }
            if (item.band == QLatin1String("columnheader")) {
                if (!out.titles.contains(item.name)) out.titles.insert(item.name, text);
                continue;
            }
            if (item.band.startsWith(QLatin1String("page"))) continue;
            // A band printed again right after itself repeats its names.
            if (item.band != band || current.contains(item.name)) close();
            band = item.band;
            current.insert(item.name, text);
            if (const auto m = numbered.match(item.name); m.hasMatch())
                numberedboxes[m.captured(2).toInt()].insert(m.captured(1), text);
        }
        close();
    }
    for (int r = 0; r < report.recordcount(); ++r) {
        Line line = printedrecords.value(r);
        for (int f = 0; f < report.fieldcount(); ++f)
            line.insert(QLatin1Char('@') + report.fieldname(f), report.value(r, f).toString());
        out.lines << line;
    }
    out.dump = reports::dumppages(report.pages());
    return out;
}

// A page as printed, saved as a picture of 6 dots a mm.
bool savepage(const reports::Page& page, const QString& file) {
    QImage picture(int(page.size.width() * 6), int(page.size.height() * 6), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.scale(0.06, 0.06);  // 0.01 mm to 6 dots a mm
    reports::paintpage(painter, page);
    painter.end();
    return picture.save(file);
}

// A printed number; nullopt for an empty cell. A column "a+b" is the sum
// of the columns printed.
std::optional<double> figure(const Line& line, const QString& column) {
    if (column.contains(QLatin1Char('+'))) {
        std::optional<double> sum;
        for (const QString& part : column.split(QLatin1Char('+')))
            if (const auto v = figure(line, part)) sum = sum.value_or(0) + *v;
        return sum;
    }
    const QString t = line.value(column);
    if (t.isEmpty()) return std::nullopt;
    return num::val(t);
}

// The decimals a printed number shows ("a+b": the most of either).
int places(const Line& line, const QString& column) {
    if (column.contains(QLatin1Char('+'))) {
        int most = 0;
        for (const QString& part : column.split(QLatin1Char('+'))) most = qMax(most, places(line, part));
        return most;
    }
    const QString text = line.value(column);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : int(text.size() - dot - 1);
}

// A figure worked out from other figures as the page prints it (a product,
// a quotient, a figure the window shows to more places): rounded to the
// places the column prints, halves away from nought, as a calculator's
// user rounds.
double asprinted(const Line& line, const QString& column, double value) {
    return num::roundHalfAway(value, places(line, column));
}

// Two figures a checker finds equal: printed numbers and sums of them are
// decimals, so they agree to the last place (the tolerance only absorbs
// the binary doubles' own error).
constexpr double kExact = 1e-6;

QString describe(const Line& line) {
    QStringList cells;
    for (auto it = line.begin(); it != line.end(); ++it)
        if (!it.value().isEmpty() && !it.key().startsWith(QLatin1Char('@'))) cells << it.key() + QLatin1Char('=') + it.value();
    cells.sort();
    return cells.join(QStringLiteral(" | "));
}

// ---- what the window shows ----

// A row of a table the window shows, its fields by name as shown.
using Row = QHash<QString, QString>;

enum class Source {
    Sheet,            // both item sheets (1 and the measures sheet), by code (deh)
    FeeSummary,       // the fee summary tab, by name (mc)
    ProjectSummary,   // the project summary tab, by name (mc)
    Resources,        // the resource summary tab (工料机汇总, 全部), by code (cjid)
};

struct Window {
    QHash<Source, QList<Row>> tables;
    double projecttotal = 0;      // the project's total: its units' 工程总投资 summed
    QList<double> unittotals;     // each unit's 工程总投资, in the unit tree's order
    QHash<QString, QString> category;  // each resource's category of the resource tab (人工 … 设备), by code
    double area = 0;              // the unit's building area (or line length), 经济指标's divisor
    QHash<qint64, qint64> parents;  // the unit's rows: each row's parent row (tjb.dwxs)
    QHash<qint64, QString> kinds;   // and its kind (tjb.lb)
    QStringList topheadings;        // the names of the divisions straight under the top row of sheet 1
    QString measureunit;          // the unit its caption names (m2, km)
    QString measurescaption;      // the caption of the tab of sheet 10 (措施项目, 安装工程)

    // The rows of a table whose key field (its own, or `field`) is `key`, in
    // the table's order.
    QList<Row> rows(Source source, const QString& key, const QString& field = {}) const {
        static const QHash<Source, QString> keys{{Source::Sheet, QStringLiteral("deh")},
                                                 {Source::FeeSummary, QStringLiteral("mc")},
                                                 {Source::ProjectSummary, QStringLiteral("mc")},
                                                 {Source::Resources, QStringLiteral("cjid")}};
        const QString by = field.isEmpty() ? keys.value(source) : field;
        QList<Row> out;
        for (const Row& r : tables.value(source))
            if (r.value(by) == key) out << r;
        return out;
    }
    std::optional<double> fee(const QString& name, const QString& field = QStringLiteral("je")) const {
        const QList<Row> found = rows(Source::FeeSummary, name);
        if (found.isEmpty()) return std::nullopt;
        return num::val(found.first().value(field));
    }
};

// ---- the rule of a report ----

// A column of a line is a printed column's name, "@name" for the value of
// the record field behind the line (printed or not), or "a+b+c" for the
// sum of printed columns.

// On every line that prints any of them: total = Σ parts (a part written
// "-name" is taken off); a line whose `key` cell matches `unless` states its
// total otherwise.
struct Sum {
    const char* total;
    std::vector<const char*> parts;
    const char* key = nullptr;
    const char* unless = nullptr;
};
// On every line that prints both factors: total = a × b ÷ divisor. With
// `shownprice`, b is the sheet's unit price as the sheet shows it, to its
// places, where the total is the quantity times the price the fee program
// worked out: the total is a × b to within half a unit of b's last place
// times a (and the total's own rounding).
struct Product {
    const char* total;
    const char* a;
    const char* b;
    double divisor = 1;
    bool shownprice = false;
};
// Lines whose `key` cell matches `pattern` head or close others: a heading
// at `level` sums each of `columns` over the item lines after it up to the
// next heading of its level or above; a closing line (level 0) sums them
// over every item line. Item lines are those no heading or closing matches.
struct Closing {
    const char* key;
    const char* pattern;
    int level;
    std::vector<const char*> columns;
};
// A band box that sums a column over the item lines.
struct Footer {
    const char* box;
    const char* column;
};
// On each item line whose `key` cell names a row of the window's table, the
// column is printed as the window shows the row's field, to the places of
// the two that show fewer (the k-th line of a key takes the k-th row of it;
// `keyfield` the table's field that names the row, its own key field when
// empty). Lines whose key names no row pass. A part `apportioned` to make
// the whole printed beside it may stand one unit of its last place off
// its own rounding (the line's sum rule holds it to its whole).
struct Match {
    const char* key;
    Source source;
    const char* column;
    const char* field;
    const char* keyfield = "";
    bool apportioned = false;
};
using Figures = std::function<QList<double>(const Window&)>;
// The k-th printing of a figure is the k-th figure of a list the window
// shows (a bill-paged report's page starts at its bill): the box `box` of
// the bands, or the `column` of the lines whose `key` cell matches
// `pattern`.
struct Each {
    const char* box;
    const char* key;
    const char* pattern;
    const char* column;
    Figures expected;
    const char* what;
};
// A figure of the report equals one the window shows.
struct Shown {
    // The printed figure: a band box's value (or the first group that the
    // pattern `key` captures of its text), or the `column` of the line whose `key` cell is `at`, or the `column`
    // summed over the lines whose `key` cell matches `at`.
    enum class Where { Box, Line, SumOf } where;
    const char* at;
    const char* key;
    const char* column;
    std::function<std::optional<double>(const Window&)> expected;
    const char* what;
};
// Lines numbered by letters (A 人工费 … E 直接工程费 …), in runs that begin
// again at the first part: in each run, the total's `column` is the sum of
// the parts' (a part that is no letter: the line of that 名称 in the run).
struct Lettered {
    const char* key;
    const char* column;
    const char* total;
    std::vector<const char*> parts;
};

enum class Over { Lines, Slots };

struct Rule {
    const char* title;
    Over over = Over::Lines;
    std::vector<Sum> sums = {};
    std::vector<Product> products = {};
    std::vector<Closing> closings = {};
    std::vector<Footer> footers = {};
    std::vector<Match> matches = {};
    std::vector<Each> each = {};
    std::vector<Shown> shown = {};
    std::vector<Lettered> lettered = {};
    // Columns that must print a figure on every item line.
    std::vector<const char*> filled = {};
    // What the above cannot say.
    std::function<void(const QList<Line>&, const Window&)> extra = {};
    // What the page says beside its lines (its title, its boxes).
    std::function<void(const Printed&, const Window&)> page = {};
    // A sheet of what a calculator of the project worked out: it prints
    // nothing until the calculator has run.
    bool aftercalculator = false;
};

// Figures of the window, by name.
std::function<std::optional<double>(const Window&)> feeline(const char* name) {
    return [name](const Window& w) { return w.fee(QString::fromUtf8(name)); };
}
// The fee summary's first line: the unit's works (分部分项工程费, 直接工程费).
std::optional<double> firstfeeline(const Window& w) {
    const QList<Row>& fees = w.tables[Source::FeeSummary];
    if (fees.isEmpty()) return std::nullopt;
    return num::val(fees.first().value(QStringLiteral("je")));
}
std::function<std::optional<double>(const Window&)> summaryline(const char* name, const char* field) {
    return [name, field](const Window& w) -> std::optional<double> {
        const QList<Row> found = w.rows(Source::ProjectSummary, QString::fromUtf8(name));
        if (found.isEmpty()) return std::nullopt;
        return num::val(found.first().value(QString::fromLatin1(field)));
    };
}
std::function<std::optional<double>(const Window&)> constant(double v) {
    return [v](const Window&) { return std::optional<double>(v); };
}
std::optional<double> projecttotal(const Window& w) { return w.projecttotal; }
// The resource summary's market amounts as its rows show them (each to
// the cent), summed.
std::optional<double> resourcestotal(const Window& w) {
    double sum = 0;
    for (const Row& r : w.tables[Source::Resources])
        if (num::val(r.value(QStringLiteral("sc"))) != 0)
            sum += num::roundHalfAway(num::val(r.value(QStringLiteral("市场合价"))), 2);
    return num::roundHalfAway(sum, 2);
}
// The figure every resource list of a catalogue closes at, the estimate's:
// the fee summary's 直接工程费 and 价差 where they price the resources the
// tab lists (they stand off its total by no more than the rounding of its
// rows' amounts), else the tab's total.
std::optional<double> estimatetotal(const Window& w) {
    const auto tab = resourcestotal(w);
    const auto direct = w.fee(QStringLiteral("直接工程费")), difference = w.fee(QStringLiteral("价差"));
    if (!direct || !difference) return tab;
    int rows = 0;
    for (const Row& r : w.tables[Source::Resources]) rows += num::val(r.value(QStringLiteral("sc"))) != 0 ? 1 : 0;
    const double estimate = num::roundHalfAway(*direct + *difference, 2);
    return std::abs(estimate - tab.value_or(0)) <= 0.005 * rows + kExact ? std::optional<double>(estimate) : tab;
}
// The same less the equipment's amounts as the tab shows them: the total of
// a list that prints the equipment at nought.
std::optional<double> estimatetotalbutequipment(const Window& w) {
    const auto total = estimatetotal(w);
    if (!total) return total;
    double equipment = 0;
    for (const Row& r : w.tables[Source::Resources])
        if (num::val(r.value(QStringLiteral("sc"))) != 0 &&
            w.category.value(r.value(QStringLiteral("cjid"))) == QStringLiteral("设备"))
            equipment += num::roundHalfAway(num::val(r.value(QStringLiteral("市场合价"))), 2);
    return num::roundHalfAway(*total - equipment, 2);
}
// A field of the bills of the works sheet (with `measures`, then of the
// measures sheet), in sheet order.
Figures bills(const char* field, bool measures = false) {
    return [field, measures](const Window& w) {
        QList<double> out;
        for (const Row& r : w.tables[Source::Sheet])
            if ((measures || r.value(QStringLiteral("bg")) == QLatin1String("1")) &&
                r.value(QStringLiteral("lb")) == QStringLiteral("清单"))
                out << num::val(r.value(QString::fromLatin1(field)));
        return out;
    };
}

// A field of the top row of an item sheet (its total, `hj`) as the window
// shows it.
std::function<std::optional<double>(const Window&)> sheettotal(int sheet, const char* field = "hj") {
    return [sheet, field](const Window& w) -> std::optional<double> {
        for (const Row& r : w.tables[Source::Sheet])
            if (r.value(QStringLiteral("bg")) == QString::number(sheet) && r.value(QStringLiteral("lb")) == QStringLiteral("工程"))
                return num::val(r.value(QString::fromUtf8(field)));
        return std::nullopt;
    };
}

// The project summary's investment per unit of the measure (单位投资).
std::optional<double> perunitinvestment(const Window& w) {
    for (const Row& r : w.tables[Source::ProjectSummary])
        if (r.value(QStringLiteral("mc")).startsWith(QStringLiteral("单位投资"))) return num::val(r.value(QStringLiteral("je")));
    return std::nullopt;
}

// A budget sheet's lines whose costs are their total (a quota item's, not
// a bill item's, whose total holds its fees too): the costs printed add up
// to the total printed. A line counts so where the sheet's per-unit costs
// of its row make its unit price; a heading where every item does.
QString keyof(const Line& line, const char* key);

// A division of a budget sheet (its record's 索引 its row, an item's its
// parent row) closes the items of the rows under it, divisions within it
// too, column by column; an item under an item is in that item's total.
// The amounts of a budget sheet's line: its total, its costs, the
// equipment the works hold, the fees its total holds beyond them (a power
// budget's with tax) and on a power budget's page the equipment beside it.
const std::vector<const char*> kBudgetColumns = {"合价",     "人工合计", "材料合计", "机械合计",  "主材合计",
                                                 "主材合价", "设备合价", "取费合计", "设备购置费"};
void divisionsclose(const QList<Line>& lines, const Window& w) {
    static const QRegularExpression item(QStringLiteral("^(子目|主材|设备|估价|人工|材料|机械|配合比|费用)$"));
    const auto within = [&w](qint64 row, qint64 division) {
        QSet<qint64> seen;
        for (; row != 0 && !seen.contains(row); row = w.parents.value(row)) {
            if (row == division) return true;
            seen.insert(row);
        }
        return false;
    };
    for (const Line& d : lines) {
        if (d.value(QStringLiteral("@类别")) != QStringLiteral("分部")) continue;
        const qint64 division = d.value(QStringLiteral("@索引")).toLongLong();
        if (division == 0) continue;
        for (const char* column : kBudgetColumns) {
            const QString col = QString::fromUtf8(column);
            double sum = 0;
            int closed = 0;
            for (const Line& l : lines) {
                const qint64 parent = l.value(QStringLiteral("@索引")).toLongLong();
                // Items, and the lines a bill's rounding adds under its items.
                const bool isitem = item.match(l.value(QStringLiteral("@类别"))).hasMatch() ||
                                    l.value(QStringLiteral("名称")) == QStringLiteral("综合单价尾差");
                if (!isitem || item.match(w.kinds.value(parent)).hasMatch()) continue;
                if (!within(parent, division)) continue;
                sum += figure(l, col).value_or(0);
                ++closed;
            }
            if (!figure(d, col)) continue;
            EXPECT_NEAR(figure(d, col).value_or(0), sum, kExact)
                << column << " of " << describe(d).toStdString() << " is not the sum of the " << closed
                << " items under it";
        }
    }
}

void costsmaketheirtotal(const QList<Line>& lines, const Window& w) {
    static const QRegularExpression item(QStringLiteral("^(子目|主材|设备|估价|人工|材料|机械|配合比|费用)$"));
    const auto costs = [](const Line& l) {
        double sum = 0;
        for (const char* part : {"人工合计", "材料合计", "机械合计", "主材合计", "主材合价", "设备合价"})
            sum += figure(l, QString::fromUtf8(part)).value_or(0);
        return sum;
    };
    bool everyitem = true;
    int items = 0;
    for (const Line& l : lines) {
        if (!item.match(l.value(QStringLiteral("@类别"))).hasMatch()) continue;
        const QString key = keyof(l, "编码");
        const QList<Row> rows = key.isEmpty() ? QList<Row>() : w.rows(Source::Sheet, key);
        if (rows.isEmpty()) continue;
        const Row& r = rows.first();
        double perunit = 0;
        for (const char* part : {"单价(元)-人工费", "单价(元)-材料费", "单价(元)-机械费", "单价(元)-装材费"})
            perunit += num::val(r.value(QString::fromUtf8(part)));
        if (std::abs(perunit - num::val(r.value(QStringLiteral("dj")))) > kExact) {
            everyitem = false;
            continue;
        }
        ++items;
        EXPECT_NEAR(costs(l), figure(l, QStringLiteral("合价")).value_or(0), kExact)
            << "the costs do not make the total of " << describe(l).toStdString();
    }
    if (!everyitem || items == 0) return;
    // (A fee line of a division's fee program is no cost.)
    for (const Line& l : lines)
        if (!item.match(l.value(QStringLiteral("@类别"))).hasMatch() && figure(l, QStringLiteral("合价")) &&
            (!l.value(QStringLiteral("@索引")).isEmpty() || !l.value(QStringLiteral("@类别")).isEmpty() ||
             costs(l) != 0)) {
            EXPECT_NEAR(costs(l), figure(l, QStringLiteral("合价")).value_or(0), kExact)
                << "the costs do not make the total of " << describe(l).toStdString();
        }
}

// A fee budget adds up in every direction: each group's total line is the
// sum of its parts' lines (and of the line of their rounding right above
// it) in each division, in 合计, 比例 and the figure per unit of size; each
// line's 合计 is the sum of its divisions (a sum rule); its share of the
// 合计 line and its figure per unit are its own to within one unit of their
// last place (rounded so that they close); the numbers run without a gap;
// the closing rows' divisions make their 合计, which is 100 and the 合计
// line's per unit.
void feebudgetcloses(const QList<Line>& lines, const Window& w,
                     const std::vector<std::pair<const char*, std::vector<const char*>>>& groups) {
    const QStringList columns{QStringLiteral("费用1"), QStringLiteral("费用2"), QStringLiteral("费用3"),
                              QStringLiteral("费用4"), QStringLiteral("合计"),  QStringLiteral("比例"),
                              QStringLiteral("单位投资")};
    QHash<QString, int> at;
    for (int i = 0; i < lines.size(); ++i)
        if (!at.contains(lines[i].value(QStringLiteral("名称")))) at.insert(lines[i].value(QStringLiteral("名称")), i);
    for (const auto& [total, parts] : groups) {
        const QString name = QString::fromUtf8(total);
        ASSERT_TRUE(at.contains(name)) << total;
        const int t = at.value(name);
        QList<int> closed;
        for (const char* part : parts) {
            // A part marked "?" is one the page prints only when it holds
            // something (the equipment the works hold).
            QString name = QString::fromUtf8(part);
            const bool optional = name.endsWith(QLatin1Char('?'));
            if (optional) name.chop(1);
            if (optional && !at.contains(name)) continue;
            ASSERT_TRUE(at.contains(name)) << part;
            closed << at.value(name);
        }
        // The lines right above it of no row of the program: that of the
        // rounding (尾差), that of the sheet's fee rows the program holds in
        // no line (named for them: 人工地形增加费、机械地形增加费).
        for (int above = t - 1; above >= 0; --above) {
            const QString name = lines[above].value(QStringLiteral("名称"));
            bool feerows = !name.isEmpty();
            for (const QString& part : name.split(QStringLiteral("、")))
                feerows = feerows && !w.rows(Source::Sheet, part, QStringLiteral("mc")).isEmpty() &&
                          w.rows(Source::Sheet, part, QStringLiteral("mc")).first().value(QStringLiteral("lb")) ==
                              QStringLiteral("费用");
            if (name != QStringLiteral("尾差") && !feerows) break;
            closed << above;
        }
        for (const QString& col : columns) {
            if (!figure(lines[t], col)) continue;
            double sum = 0;
            for (const int i : closed) sum += figure(lines[i], col).value_or(0);
            EXPECT_NEAR(*figure(lines[t], col), sum, kExact)
                << col.toStdString() << " of " << describe(lines[t]).toStdString() << " is not the sum of its "
                << closed.size() << " lines";
        }
    }
    // A line of the difference holds the items' roundings: half a cent an
    // item of the sheet at most (a larger one is a line worked wrong).
    int items = 0;
    static const QRegularExpression item(QStringLiteral("^(子目|主材|设备|估价|人工|材料|机械|配合比|费用)$"));
    for (const Row& r : w.tables[Source::Sheet])
        if (item.match(r.value(QStringLiteral("lb"))).hasMatch()) ++items;
    for (const Line& l : lines)
        if (l.value(QStringLiteral("名称")) == QStringLiteral("尾差"))
            for (const QString& col : columns.mid(0, 5)) {
                EXPECT_LE(std::abs(figure(l, col).value_or(0)), 0.005 * items + kExact)
                    << col.toStdString() << " of " << describe(l).toStdString() << ": more than the rounding of "
                    << items << " items";
            }
    ASSERT_TRUE(at.contains(QStringLiteral("合计")));
    const Line& whole = lines[at.value(QStringLiteral("合计"))];
    const double total = figure(whole, QStringLiteral("合计")).value_or(0);
    ASSERT_GT(total, 0);
    EXPECT_NEAR(figure(whole, QStringLiteral("比例")).value_or(0), 100, kExact);
    int number = 0;
    for (const Line& l : lines) {
        if (const QString n = l.value(QStringLiteral("序号")); !n.isEmpty()) {
            EXPECT_EQ(n, QString::number(++number)) << "the lines are numbered with a gap: " << describe(l).toStdString();
        }
        const auto amount = figure(l, QStringLiteral("合计"));
        if (!amount || l.value(QStringLiteral("名称")).startsWith(QStringLiteral("各项")) ||
            l.value(QStringLiteral("名称")).startsWith(QStringLiteral("合计指标")))
            continue;
        EXPECT_LT(std::abs(figure(l, QStringLiteral("比例")).value_or(0) - *amount * 100 / total), 0.01 + kExact)
            << describe(l).toStdString();
        if (w.area > 0) {
            EXPECT_LT(std::abs(figure(l, QStringLiteral("单位投资")).value_or(0) - *amount / w.area), 0.01 + kExact)
                << describe(l).toStdString();
        }
    }
    for (const Line& l : lines) {
        const QString name = l.value(QStringLiteral("名称"));
        if (!name.startsWith(QStringLiteral("各项占总计")) && !name.startsWith(QStringLiteral("合计指标"))) continue;
        double sum = 0;
        for (const char* col : {"费用1", "费用2", "费用3", "费用4"}) sum += figure(l, QString::fromUtf8(col)).value_or(0);
        EXPECT_NEAR(figure(l, QStringLiteral("合计")).value_or(0), sum, kExact) << describe(l).toStdString();
        const double expected = name.startsWith(QStringLiteral("各项")) ? 100 : asprinted(l, QStringLiteral("合计"), total / w.area);
        EXPECT_NEAR(figure(l, QStringLiteral("合计")).value_or(0), expected, kExact) << describe(l).toStdString();
    }
}

// A page's figure of money in words (工程造价：16736685.20 元) prints its
// cents, as every amount of the project does.
void moneyatitsplaces(const Printed& printed, const Window&) {
    static const QRegularExpression amount(QStringLiteral("工程造价：\\s*(-?[0-9,]+(\\.[0-9]*)?)\\s*元"));
    int seen = 0;
    for (const Line& band : printed.bands)
        for (const QString& text : band)
            for (auto it = amount.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                ++seen;
                EXPECT_EQ(m.captured(2).size(), 3) << "工程造价 printed as " << m.captured(1).toStdString();
            }
    EXPECT_GT(seen, 0) << "no 工程造价 on the page";
}

// The total budget's outermost lines (neither its ratio and index rows nor a
// division numbered 1, 2 … within a work, nor a line a project list numbers
// within another, 1.1.2 within 1.1) have shares that add up to the 100.00
// of its ratio row, as printed.
void outersharesmake100(const QList<Line>& lines, const Window&) {
    static const QRegularExpression division(QStringLiteral("^[0-9]+$"));
    QSet<QString> numbers;
    for (const Line& l : lines) numbers.insert(l.value(QStringLiteral("序号")));
    const auto withinanother = [&numbers](const QString& number) {
        const qsizetype dot = number.lastIndexOf(QLatin1Char('.'));
        return dot > 0 && numbers.contains(number.left(dot));
    };
    double shares = 0;
    int counted = 0;
    for (const Line& l : lines) {
        const QString kind = l.value(QStringLiteral("@类别"));
        if (kind == QStringLiteral("比例") || kind == QStringLiteral("指标") ||
            division.match(l.value(QStringLiteral("序号"))).hasMatch() || withinanother(l.value(QStringLiteral("序号"))))
            continue;
        shares += figure(l, QStringLiteral("比例")).value_or(0);
        ++counted;
    }
    EXPECT_GE(counted, 2);
    EXPECT_NEAR(shares, 100, kExact) << "the shares of the " << counted << " outermost lines";
}

// The top line of a budget sheet (the sheet's 工程 row) carries the parts of
// every item of the sheet as printed, whatever the headings in between (a
// bill's 综合单价尾差 line counting as an item).
void toplinesums(const QList<Line>& lines, const std::vector<const char*>& parts) {
    static const QRegularExpression item(QStringLiteral("^(子目|主材|设备|估价|人工|材料|机械|配合比|费用)$"));
    if (lines.isEmpty()) return;
    const Line* top = nullptr;
    for (const Line& l : lines)
        if (!top && l.value(QStringLiteral("@类别")) == QStringLiteral("工程")) top = &l;
    ASSERT_TRUE(top) << "no line of the sheet's top row";
    for (const char* part : parts) {
        const QString column = QString::fromUtf8(part);
        double sum = 0;
        int items = 0;
        for (const Line& l : lines)
            if (item.match(l.value(QStringLiteral("@类别"))).hasMatch() ||
                l.value(QStringLiteral("名称")) == QStringLiteral("综合单价尾差")) {
                sum += figure(l, column).value_or(0);
                ++items;
            }
        EXPECT_NEAR(figure(*top, column).value_or(0), sum, kExact)
            << part << " of the top line is not the sum of the " << items << " items of the sheet ("
            << describe(*top).toStdString() << ")";
    }
}

// The figure per m2 (or km) of an amount line: its amount over the unit's
// area; the share and per-m2 lines of the project summary have none.
void economicfigures(const QList<Line>& lines, const Window& w) {
    ASSERT_GT(w.area, 0);
    for (const Line& l : lines) {
        const QString name = l.value(QStringLiteral("名称"));
        const auto amount = figure(l, QStringLiteral("合价"));
        const auto perarea = figure(l, QStringLiteral("经济指标"));
        if (name.contains(QStringLiteral("比例")) || name.contains(QStringLiteral("单位投资"))) {
            EXPECT_FALSE(perarea) << "a figure per m2 of " << name.toStdString();
            continue;
        }
        if (!amount) continue;
        EXPECT_TRUE(perarea) << "no figure per m2 on " << describe(l).toStdString();
        if (perarea) {
            EXPECT_NEAR(*perarea, asprinted(l, QStringLiteral("经济指标"), *amount / w.area), kExact)
                << describe(l).toStdString();
        }
    }
}

// A column "其中" holds a part of the amount beside it: never more than it;
// a division's amount is its works as the sheet shows them (合价) and the
// equipment bought for it, which its 其中:设备购置费 prints.
void ofwhich(const QList<Line>& lines, const Window& w) {
    for (const Line& l : lines) {
        const auto amount = figure(l, QStringLiteral("合价"));
        for (const char* part : {"设备购置费", "暂估价"}) {
            const auto v = figure(l, QString::fromUtf8(part));
            if (!v || *v == 0) continue;
            EXPECT_TRUE(amount && *v <= *amount + 0.005) << part << " is no part of the amount on " << describe(l).toStdString();
        }
    }
    QSet<const Line*> used;
    for (const Row& r : w.tables[Source::Sheet]) {
        if (r.value(QStringLiteral("bg")) != QLatin1String("1") ||
            (r.value(QStringLiteral("lb")) != QStringLiteral("单项") && r.value(QStringLiteral("lb")) != QStringLiteral("分部")))
            continue;
        const QString name = r.value(QStringLiteral("mc"));
        const Line* line = nullptr;
        for (const Line& l : lines)
            if (!line && !used.contains(&l) && !l.value(QStringLiteral("名称")).isEmpty() &&
                name.endsWith(l.value(QStringLiteral("名称"))))
                line = &l;
        EXPECT_TRUE(line) << "no line of the division " << name.toStdString();
        if (!line) continue;
        used.insert(line);
        const double works = figure(*line, QStringLiteral("合价")).value_or(0) -
                             figure(*line, QStringLiteral("设备购置费")).value_or(0);
        EXPECT_NEAR(works, asprinted(*line, QStringLiteral("合价"), num::val(r.value(QStringLiteral("hj")))), kExact)
            << name.toStdString() << ": its works and its equipment (" << describe(*line).toStdString() << ")";
    }
}

// The units of the project tree (the lines that name their pricing): each
// unit's total as its project summary shows it, in the tree's order.
void unitsofthetree(const QList<Line>& lines, const Window& w) {
    QList<double> units;
    for (const Line& l : lines)
        if (!l.value(QStringLiteral("类别")).isEmpty()) units << figure(l, QStringLiteral("合计")).value_or(0);
    ASSERT_EQ(units.size(), w.unittotals.size());
    for (qsizetype i = 0; i < units.size(); ++i) EXPECT_NEAR(units[i], w.unittotals[i], 0.005) << "unit " << i + 1;
}

// The index rows of a comparison of units (单位投资(元/m2)): each unit's
// figure over its own size; over several units the whole prints none, no
// sum of them (one unit's is the project's).
void noindexsum(const QList<Line>& lines, const Window&) {
    for (const Line& l : lines) {
        if (!l.value(QStringLiteral("名称")).contains(QStringLiteral("单位投资"))) continue;
        int units = 0;
        for (int k = 1; k <= 8; ++k) units += figure(l, QStringLiteral("金额%1").arg(k)) ? 1 : 0;
        if (units > 1) {
            EXPECT_FALSE(figure(l, QStringLiteral("金额"))) << "an index summed over the units: " << describe(l).toStdString();
        } else if (units == 1) {
            EXPECT_EQ(figure(l, QStringLiteral("金额")), figure(l, QStringLiteral("金额1"))) << describe(l).toStdString();
        }
    }
}

// A resource list's line 尾差 holds what its lines, each the resource tab's
// amount to the cent, leave of the estimate's total: no more than the
// rounding of those amounts, half a cent a line; one such line at most.
void tailwithinrounding(const QList<Line>& lines, const char* amount) {
    double bound = kExact;
    int tails = 0;
    for (const Line& l : lines)
        if (!l.value(QStringLiteral("编码")).isEmpty() && !l.value(QStringLiteral("编码")).startsWith(QLatin1Char('[')) &&
            figure(l, QString::fromUtf8(amount)))
            bound += 0.005;
    for (const Line& l : lines) {
        if (l.value(QStringLiteral("名称")) != QStringLiteral("尾差")) continue;
        ++tails;
        EXPECT_TRUE(figure(l, QString::fromUtf8(amount))) << describe(l).toStdString();
        EXPECT_LE(std::abs(figure(l, QString::fromUtf8(amount)).value_or(0)), bound)
            << "more than the rounding of the lines: " << describe(l).toStdString();
    }
    EXPECT_LE(tails, 1);
}

// The resource lists: the tab's own figures, each amount the tab's and its
// printed quantity times its printed price (the quantity to the places
// that make it), the total the estimate's.
Rule resourcelist(const char* title, bool quotaprices) {
    Rule r{.title = title,
           .products = {{"市场合价", "数量", "市场价"}},
           .footers = {{"市场合价合计", "市场合价"}},
           .matches = {{"编码", Source::Resources, "数量", "shl"},
                       {"编码", Source::Resources, "市场价", "scdj"},
                       {"编码", Source::Resources, "市场合价", "市场合价"}},
           .shown = {{Shown::Where::Box, "市场合价合计", nullptr, nullptr, estimatetotal, "the estimate's total"}},
           .filled = {"编码", "数量"},
           .extra = [](const QList<Line>& lines, const Window&) { tailwithinrounding(lines, "市场合价"); }};
    if (quotaprices) r.matches.push_back({"编码", Source::Resources, "定额价", "dedj"});
    return r;
}

// The lines of each resource (one for each part of the works it serves in
// a list by origin or of the price differences) add up to its row of the
// resource tab in `column`: one line is the tab's figure, several each
// their part's figure to the cent (within their rounding and the row's).
void lineseachresource(const QList<Line>& lines, const Window& w, const char* column, const char* field) {
    QHash<QString, std::pair<double, int>> printed;  // by code: the sum, the lines
    for (const Line& l : lines) {
        const QString code = l.value(QStringLiteral("编码"));
        const auto v = figure(l, QString::fromUtf8(column));
        if (code.isEmpty() || code.startsWith(QLatin1Char('[')) || !v) continue;
        printed[code].first += *v;
        ++printed[code].second;
    }
    int matched = 0;
    for (auto it = printed.cbegin(); it != printed.cend(); ++it) {
        const QList<Row> rows = w.rows(Source::Resources, it.key());
        if (rows.isEmpty()) continue;
        ++matched;
        EXPECT_NEAR(it.value().first, num::roundHalfAway(num::val(rows.first().value(QString::fromUtf8(field))), 2),
                    (it.value().second == 1 ? 0 : 0.005 * (it.value().second + 1)) + kExact)
            << column << " of " << it.key().toStdString() << " on its " << it.value().second
            << " lines; the window shows " << rows.first().value(QString::fromUtf8(field)).toStdString();
    }
    if (!printed.isEmpty()) {
        EXPECT_GT(matched, 0) << "no line of a resource the window shows";
    }
}

// The resources by the part of the works they come from: each line its
// part's amounts, those of a resource adding up to its row of the tab; the
// 合计 the parts' headings and the line of the amounts' rounding, which is
// no more than that rounding.
void byorigin(const QList<Line>& lines, const Window& w) {
    lineseachresource(lines, w, "市场合价", "市场合价");
    tailwithinrounding(lines, "市场合价");
    double parts = 0;
    const Line* closing = nullptr;
    static const QRegularExpression part(QStringLiteral("^\\[(分部分项|措施项目|建筑工程|安装工程)\\]:$"));
    for (const Line& l : lines) {
        if (part.match(l.value(QStringLiteral("编码"))).hasMatch() || l.value(QStringLiteral("名称")) == QStringLiteral("尾差"))
            parts += figure(l, QStringLiteral("市场合价")).value_or(0);
        if (l.value(QStringLiteral("名称")) == QStringLiteral("合计:")) closing = &l;
    }
    ASSERT_TRUE(closing) << "no line 合计:";
    EXPECT_NEAR(figure(*closing, QStringLiteral("市场合价")).value_or(0), parts, kExact)
        << "合计: is not the parts and the line of the rounding: " << describe(*closing).toStdString();
}

// The price differences of the resources: each its quantity times the
// difference of its prices as the tab shows it (a line of it for each part
// it serves: those add up to the tab's), which is its market amount less its
// quota amount, each rounded on its own, to within a cent.
void differencesofthetab(const QList<Line>& lines, const Window& w) {
    lineseachresource(lines, w, "价差合计", "价差合计");
    for (const Line& l : lines) {
        const auto quota = figure(l, QStringLiteral("定额合价")), market = figure(l, QStringLiteral("市场合价"));
        const auto difference = figure(l, QStringLiteral("价差合计"));
        if (!quota || !market || !difference) continue;
        EXPECT_LE(std::abs(*difference - (*market - *quota)), 0.01 + kExact) << describe(l).toStdString();
    }
}

// The groups of a grouped resource list, in order: each heading's cost
// name and the categories of the resource tab its lines are of.
using Groups = std::vector<std::pair<const char*, std::vector<const char*>>>;

// Each heading of the list heads the lines of the categories its group
// holds, the groups in their order; a group with no resource of the
// project has no heading.
void groupedas(const QList<Line>& lines, const Window& w, const Groups& groups) {
    static const QRegularExpression heading(QStringLiteral("^\\[(.*)\\]:$"));
    QStringList expected;
    for (const auto& [name, categories] : groups)
        for (const QString& c : std::as_const(w.category))
            if (std::find_if(categories.begin(), categories.end(),
                             [&](const char* k) { return c == QString::fromUtf8(k); }) != categories.end()) {
                expected << QString::fromUtf8(name);
                break;
            }
    QStringList printed;
    QString group;
    int items = 0;
    for (const Line& l : lines) {
        if (const auto m = heading.match(l.value(QStringLiteral("名称"))); m.hasMatch()) {
            group = m.captured(1);
            // The waterway region names its machines' cost for its ships.
            if (group == QStringLiteral("船舶机械使用费")) group = QStringLiteral("机械费");
            printed << group;
            continue;
        }
        const QString code = l.value(QStringLiteral("编码"));
        if (code.isEmpty()) continue;
        ++items;
        const auto it = std::find_if(groups.begin(), groups.end(),
                                     [&](const auto& g) { return group == QString::fromUtf8(g.first); });
        ASSERT_NE(it, groups.end()) << code.toStdString() << " stands under no group of the title: " << group.toStdString();
        const QString category = w.category.value(code);
        EXPECT_TRUE(std::find_if(it->second.begin(), it->second.end(),
                                 [&](const char* k) { return category == QString::fromUtf8(k); }) != it->second.end())
            << code.toStdString() << " (" << category.toStdString() << ") under [" << group.toStdString() << "]";
    }
    EXPECT_GT(items, 0);
    EXPECT_EQ(printed, expected);
}

// The itemised resource lists: per class a subtotal line above its lines.
Rule classedresources(const char* title) {
    return {.title = title,
            .sums = {{"金额", {"市场合价"}, "名称", "^尾差$"}},
            .products = {{"定额合价", "消耗量", "定额单价"}, {"市场合价", "消耗量", "市场单价"}},
            .closings = {{"名称", "^\\[.*\\]:$", 1, {"定额合价", "市场合价"}}},
            .footers = {{"金额合计", "金额"}},
            .matches = {{"编码", Source::Resources, "消耗量", "shl"},
                        {"编码", Source::Resources, "定额单价", "dedj"},
                        {"编码", Source::Resources, "市场单价", "scdj"},
                        {"编码", Source::Resources, "定额合价", "定额合价"},
                        {"编码", Source::Resources, "市场合价", "市场合价"}},
            .shown = {{Shown::Where::Box, "金额合计", nullptr, nullptr, estimatetotal, "the estimate's total"}},
            .filled = {"编码", "消耗量"}};
}

const Groups kEachClass = {{"人工费", {"人工"}}, {"材料费", {"材料"}}, {"机械费", {"机械"}},
                           {"主材费", {"主材"}},  {"设备费", {"设备"}}};

// The resource summary in the groups its title names, each line as the
// resource tab shows it; `noequipment`: the equipment listed without its
// prices and amounts, the total the other resources'.
Rule groupedresources(const char* title, const Groups& groups, bool noequipment = false) {
    Rule r = classedresources(title);
    r.extra = [groups, noequipment](const QList<Line>& lines, const Window& w) {
        groupedas(lines, w, groups);
        tailwithinrounding(lines, "金额");
        if (!noequipment) return;
        int equipment = 0;
        for (const Line& l : lines)
            if (w.category.value(l.value(QStringLiteral("编码"))) == QStringLiteral("设备")) {
                ++equipment;
                for (const char* column : {"定额单价", "市场单价", "定额合价", "市场合价", "金额"})
                    EXPECT_EQ(figure(l, QString::fromUtf8(column)).value_or(0), 0) << column << " of " << describe(l).toStdString();
            }
        if (std::find(w.category.cbegin(), w.category.cend(), QStringLiteral("设备")) != w.category.cend()) {
            EXPECT_GT(equipment, 0) << "the equipment is not listed";
        }
    };
    if (noequipment) {
        // The window's figures are the lines' but for the equipment's.
        r.matches = {{"编码", Source::Resources, "消耗量", "shl"}};
        r.shown = {{Shown::Where::Box, "金额合计", nullptr, nullptr, estimatetotalbutequipment,
                    "the estimate's total but the equipment's amounts"}};
        r.products = {{"定额合价", "消耗量", "定额单价"}, {"市场合价", "消耗量", "市场单价"}};
    }
    return r;
}

// The fee summary reports: every line as the fee summary shows it, the
// total the sum of the lines above it.
Rule feesummary(const char* title, const char* name) {
    return {.title = title,
            .closings = {{name, "^工程造价$", 0, {"金额"}}},
            .matches = {{name, Source::FeeSummary, "金额", "je"}, {name, Source::FeeSummary, "费率", "fl"}},
            .shown = {{Shown::Where::Line, "工程造价", name, "金额", feeline("工程造价"), "the fee summary's 工程造价"}},
            .filled = {"金额"}};
}

// The budget book of sheet 10 names what the sheet holds in the project
// printed, as the sheet's tab names it (措施项目 in a building project and
// the power line, 安装工程 in a substation): in its title and its top line.
void namesthemeasuressheet(const Printed& printed, const Window& w) {
    ASSERT_FALSE(w.measurescaption.isEmpty());
    QString title;
    for (const Line& band : printed.bands)
        if (band.contains(QStringLiteral("标题"))) title = band.value(QStringLiteral("标题"));
    EXPECT_TRUE(title.startsWith(w.measurescaption))
        << "the title \"" << title.toStdString() << "\" of a sheet the project calls " << w.measurescaption.toStdString();
    for (const Line& l : printed.lines)
        if (l.value(QStringLiteral("@类别")) == QStringLiteral("工程")) {
            EXPECT_TRUE(l.value(QStringLiteral("名称")).contains(w.measurescaption))
                << "the top line " << describe(l).toStdString() << " of a sheet the project calls "
                << w.measurescaption.toStdString();
        }
}

// A budget sheet with fees prints the fees: a column of what each line's
// total holds beyond its costs (a bill's or a power budget's items hold
// their fees), or under each division the lines of its fee program (a
// quota budget's items stand at direct cost) with their amounts. No fee is
// below nothing.
bool roundingline(const Line& line);
void printsitsfees(const QList<Line>& lines, const Window&) {
    int fees = 0, priced = 0;
    for (const Line& l : lines) {
        if (!l.value(QStringLiteral("@索引")).isEmpty() && figure(l, QStringLiteral("合价")).value_or(0) != 0)
            ++priced;
        // (A bill's rounding, which its price holds beyond its items', may
        // be below nothing.)
        if (const auto v = figure(l, QStringLiteral("取费合计")); v && !roundingline(l)) {
            EXPECT_GE(*v, -kExact) << "a fee below nothing: " << describe(l).toStdString();
            if (*v != 0) ++fees;
        }
        // A fee line: no row of the sheet, a rate or an amount in yuan.
        if (l.value(QStringLiteral("@索引")).isEmpty() && l.value(QStringLiteral("@类别")).isEmpty() &&
            QStringList{QStringLiteral("%"), QStringLiteral("元")}.contains(
                l.value(QStringLiteral("单位")))) {
            if (const auto v = figure(l, QStringLiteral("合价"))) {
                EXPECT_GE(*v, -kExact) << "a fee below nothing: " << describe(l).toStdString();
                if (*v != 0 && l.value(QStringLiteral("单位")) == QStringLiteral("%")) ++fees;
            }
        }
    }
    // (A sheet without priced items has no fees to print.)
    if (priced > 0) {
        EXPECT_GT(fees, 0) << "a budget sheet with fees that prints no fee";
    }
}

// A budget sheet with the fee lines of its divisions (option 27) closes
// each division on its own line, whatever stands between the division and
// its items (分项 of a project list, bills): its 小计 prints the division's
// line, column by column, and 总计 the sheet's top line.
void subtotalsaretheirheadings(const QList<Line>& lines, const Window&) {
    const Line* heading = nullptr;
    const Line* top = nullptr;
    for (const Line& l : lines) {
        const QString kind = l.value(QStringLiteral("@类别"));
        if (kind == QStringLiteral("工程") && !top) top = &l;
        if (kind == QStringLiteral("分部") || kind == QStringLiteral("工程")) heading = &l;
        const QString name = l.value(QStringLiteral("名称"));
        const Line* closed = name == QStringLiteral("小计：") ? heading : name == QStringLiteral("总计：") ? top : nullptr;
        if (!closed) continue;
        for (const char* column : kBudgetColumns) {
            const QString col = QString::fromUtf8(column);
            if (!l.contains(col) && !closed->contains(col)) continue;
            EXPECT_EQ(l.value(col), closed->value(col))
                << column << " of " << name.toStdString() << " and of its line " << describe(*closed).toStdString();
        }
    }
}

// The fee lines of a budget sheet's divisions side by side (a division
// within none other) that the fee summary also prints (企业管理费, 利润):
// their amounts summed, by name, for each sheet printed so far.
QHash<int, QHash<QString, double>>& printedfees() {
    static QHash<int, QHash<QString, double>> fees;
    return fees;
}
void feelinesofthedivisions(const QList<Line>& lines, const Window& w, int sheet) {
    const auto within = [&w](qint64 row, qint64 division) {
        for (int depth = 0; row != 0 && depth < 64; ++depth, row = w.parents.value(row))
            if (row == division) return true;
        return false;
    };
    QList<qint64> divisions;
    for (const Line& l : lines)
        if (l.value(QStringLiteral("@类别")) == QStringLiteral("分部")) divisions << l.value(QStringLiteral("@索引")).toLongLong();
    QHash<QString, double>& sums = printedfees()[sheet];
    sums.clear();
    bool outermost = false, fees = false;
    for (const Line& l : lines) {
        const QString kind = l.value(QStringLiteral("@类别"));
        if (!kind.isEmpty()) {
            fees = false;
            // (A sheet without divisions has the fee lines of its top row.)
            if (kind == QStringLiteral("工程")) outermost = divisions.isEmpty();
            if (kind != QStringLiteral("分部")) continue;
            const qint64 d = l.value(QStringLiteral("@索引")).toLongLong();
            outermost = std::none_of(divisions.cbegin(), divisions.cend(),
                                     [&](qint64 o) { return o != d && within(d, o); });
            continue;
        }
        if (l.value(QStringLiteral("名称")) == QStringLiteral("小计：")) fees = true;
        if (!fees || !outermost) continue;
        for (const char* name : {"企业管理费", "利润"})
            if (l.value(QStringLiteral("名称")) == QString::fromUtf8(name))
                sums[QString::fromUtf8(name)] += figure(l, QStringLiteral("合价")).value_or(0);
    }
}

// The budget sheet with its fee columns: each column one kind of figure,
// the amounts of the line at the prices its total is built from; the top
// line the sheet's top row, holding the parts of all its items.
Rule budgetwithfees(const char* title, int sheet) {
    return {
        .title = title,
        // The costs, the equipment the works hold and the fees a total
        // holds beyond them (a power budget's with tax) make each line's
        // 合价, at the prices it is made of: a division's 小计, its fee
        // program's total line and the sheet's 总计 too.
        .sums = {{"合价",
                  {"人工合计", "材料合计", "机械合计", "主材合计", "主材合价", "设备合价", "取费合计"}}},
        .products = {{"合价", "工程量", "单价"}},
        // Each heading (the top row, a single work, a division, a bill)
        // closes the items under it, column by column.
        // (a division within a division: divisionsclose). The lines of
        // a division's fee program (no row of the sheet) close nothing
        // and are no item.
        .closings = {{"@类别", "^工程$", 0, kBudgetColumns},
                     {"@类别", "^单项$", 1, kBudgetColumns},
                     {"@类别", "^(分部|分项|子项)$", 2, {}},
                     {"@类别", "^清单$", 5, kBudgetColumns},
                     {"@索引", "^$", 9, {}}},
        .matches = {{"编码", Source::Sheet, "单价", "dj"},
                    {"编码", Source::Sheet, "合价", "hj"},
                    {"编码", Source::Sheet, "人工合计", "合价(元)-人工费", "", true},
                    {"编码", Source::Sheet, "材料合计", "合价(元)-材料费", "", true},
                    {"编码", Source::Sheet, "机械合计", "合价(元)-机械费", "", true}},
        .shown = {{Shown::Where::Line, "工程", "@类别", "合价", sheettotal(sheet), "the sheet's total"}},
        .extra =
            [sheet](const QList<Line>& lines, const Window& w) {
                costsmaketheirtotal(lines, w);
                divisionsclose(lines, w);
                printsitsfees(lines, w);
                subtotalsaretheirheadings(lines, w);
                // The grand total under the fee lines is the sheet's (a
                // division within a division counted once).
                for (const Line& l : lines)
                    if (l.value(QStringLiteral("名称")) == QStringLiteral("总计：")) {
                        EXPECT_NEAR(figure(l, QStringLiteral("合价")).value_or(0), sheettotal(sheet)(w).value_or(-1),
                                    kExact)
                            << "the grand total: " << describe(l).toStdString();
                    }
                // The two sheets' fee lines make the fee summary's lines of
                // their names (its 企业管理费 those of the items of both).
                feelinesofthedivisions(lines, w, sheet);
                if (sheet != 10 || !printedfees().contains(1)) return;
                for (const char* name : {"企业管理费", "利润"}) {
                    const auto summary = w.fee(QString::fromUtf8(name));
                    const QString n = QString::fromUtf8(name);
                    if (!summary || !printedfees()[1].contains(n)) continue;
                    EXPECT_NEAR(printedfees()[1].value(n) + printedfees()[10].value(n), *summary, kExact)
                        << name << " of the divisions of both sheets and of the fee summary";
                }
            },
        .page = sheet == 10 ? namesthemeasuressheet : std::function<void(const Printed&, const Window&)>()};
}

// The figures of each bill's parts per unit as the first report of the
// catalogue that printed them printed them (the bill's code, the part):
// one part of one bill prints the same on every report that prints it.
struct PrintedPart {
    double figure;
    QString report;
};
QHash<QString, QHash<QString, PrintedPart>>& printedbillparts() {
    static QHash<QString, QHash<QString, PrintedPart>> parts;
    return parts;
}
// A report's figures of a bill's parts, each against the first printing.
void samebillparts(const char* report, const QString& bill, const QList<std::pair<const char*, std::optional<double>>>& parts) {
    if (bill.isEmpty()) return;
    QHash<QString, PrintedPart>& printed = printedbillparts()[bill];
    for (const auto& [part, value] : parts) {
        const QString name = QString::fromUtf8(part);
        const double v = value.value_or(0);
        if (!printed.contains(name)) {
            printed.insert(name, {v, QString::fromUtf8(report)});
            continue;
        }
        const PrintedPart& first = printed.value(name);
        EXPECT_NEAR(v, first.figure, kExact) << bill.toStdString() << "'s " << part << " per unit: " << report
                                             << " prints " << v << ", " << first.report.toStdString() << " "
                                             << first.figure;
    }
}

// A bill analysis's lettered lines of the resource classes (人工费 … 主材费)
// each the sum of the lines of their class printed above them in their
// bill (what a filter left out counted on a line "其他…", the rounding on a
// line "…尾差"); `listed` the classes the report lists lines of.
// `provisional`, where the report prints provisional materials' amounts in
// a column of their own (暂估合价 of the bill form), is that column: a
// line's cost is its amount and that column's.
void classlinesclose(const QList<Line>& lines, const char* amount, const std::vector<const char*>& listed,
                     const char* provisional) {
    // The classes as the analyses number them (main materials after the
    // materials and machines).
    static const QStringList classes{QString(), QStringLiteral("人工费"), QStringLiteral("材料费"),
                                     QStringLiteral("机械费"), QStringLiteral("主材费")};
    const QString column = QString::fromUtf8(amount);
    QHash<QString, double> sums;
    QHash<QString, int> counted;
    QString bill;
    int closed = 0;
    for (const Line& l : lines) {
        if (l.value(QStringLiteral("@分类")) != bill) {
            bill = l.value(QStringLiteral("@分类"));
            sums.clear();
            counted.clear();
        }
        const QString name = l.value(QStringLiteral("名称"));
        if (l.value(QStringLiteral("序号")).isEmpty()) {
            const int k = l.value(QStringLiteral("@类别")).toInt();
            if (k < 1 || k >= classes.size()) continue;
            const double cost = figure(l, column).value_or(0) +
                                (provisional ? figure(l, QString::fromUtf8(provisional)).value_or(0) : 0.0);
            // A line of a class's rounding holds rounding: half a cent a
            // line of the class at most, and the cent its part may stand off
            // its own rounding.
            if (name.endsWith(QStringLiteral("尾差"))) {
                EXPECT_LE(std::abs(cost), 0.005 * counted.value(classes[k]) + 0.01 + kExact)
                    << "more than the rounding of " << counted.value(classes[k])
                    << " lines: " << describe(l).toStdString();
            }
            sums[classes[k]] += cost;
            ++counted[classes[k]];
            continue;
        }
        if (std::find_if(listed.begin(), listed.end(), [&](const char* c) { return name == QString::fromUtf8(c); }) ==
            listed.end())
            continue;
        ++closed;
        EXPECT_NEAR(figure(l, column).value_or(0), sums.value(name), kExact)
            << name.toStdString() << " is not the sum of the " << counted.value(name)
            << " lines of its class above it on " << describe(l).toStdString() << " (bill " << bill.toStdString() << ")";
    }
    EXPECT_GT(closed, 0) << "no lettered line of a class";
}

// The analysis of each bill's resources and fee lines (A … J), per unit of
// the bill or, `whole`, for the whole bill: the unit price and the bill's
// total on theirs, each class's line the sum of the lines of its class, the
// direct cost the sum of its parts, and per unit the unit price that of the
// direct cost, overhead and profit (for the whole bill the parts are each
// rounded on the bill's quantity, the total is the sheet's); per unit, each
// part as every report prints it. `listed`: the classes the report lists
// lines of; `provisional`: the column of provisional materials' amounts,
// where the report prints them apart (each its quantity times its 暂估单价).
Rule billanalysis(const char* title, const char* amount, bool whole,
                  std::vector<const char*> listed = {"人工费", "材料费", "机械费", "主材费"},
                  const char* provisional = nullptr) {
    Rule r{.title = title,
           .products = {{amount, "消耗量", "市场单价"}},
           .each = {{nullptr, "名称", "^综合单价$", amount, bills("dj"), "each bill's 综合单价"},
                    {nullptr, "名称", "^综合合价$", amount, bills("hj"), "each bill's 合价"},
                    {"清单单价", nullptr, nullptr, nullptr, bills("dj"), "each bill's 综合单价"}},
           .lettered = {{"序号", amount, "E", {"A", "B", "C", "D"}},
                        // The lines that make the bill's 综合合价 (whole bills)
                        // or 综合单价, with the line of their rounding.
                        {"序号", amount, whole ? "I" : "H", {"E", "F", "G", "设备费", "综合单价尾差"}}},
           .extra = [title, amount, whole, listed, provisional](const QList<Line>& lines, const Window&) {
               classlinesclose(lines, amount, listed, provisional);
               // The line of the rounding of a 综合单价 holds rounding, never a
               // part of the price left out: at most half a cent for each
               // line it closes (E, F, G, 设备费) and a cent; that of a whole
               // bill's 综合合价 the rounding of its 综合单价 times its quantity
               // besides.
               for (const Line& l : lines)
                   if (l.value(QStringLiteral("名称")) == QStringLiteral("综合单价尾差")) {
                       const double quantity = whole ? std::abs(num::val(l.value(QStringLiteral("@清单工程量")))) : 0;
                       EXPECT_LE(std::abs(figure(l, QString::fromUtf8(amount)).value_or(0)),
                                 0.03 + 0.005 * quantity + kExact)
                           << "more than rounding: " << describe(l).toStdString();
                   }
               QHash<QString, QHash<QString, std::optional<double>>> parts;  // by bill
               // The lettered lines, and the line of the equipment the bill
               // holds (unnumbered; 0 where the bill holds none).
               // A whole bill prints its parts per unit times its quantity:
               // a bill of quantity 1 the parts it prints per unit.
               for (const Line& l : lines)
                   if ((!l.value(QStringLiteral("序号")).isEmpty() ||
                        l.value(QStringLiteral("名称")) == QStringLiteral("设备费")) &&
                       (!whole || num::val(l.value(QStringLiteral("@清单工程量"))) == 1))
                       parts[l.value(QStringLiteral("@清单编码"))][l.value(QStringLiteral("名称"))] =
                           figure(l, QString::fromUtf8(amount));
               for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
                   const auto& p = it.value();
                   samebillparts(title, it.key(),
                                 {{"人工费", p.value(QStringLiteral("人工费"))},
                                  {"材料费(含主材)", p.value(QStringLiteral("材料费")).value_or(0) +
                                                         p.value(QStringLiteral("主材费")).value_or(0)},
                                  {"机械费", p.value(QStringLiteral("机械费"))},
                                  {"管理费", p.value(QStringLiteral("企业管理费"))},
                                  {"利润", p.value(QStringLiteral("利润"))},
                                  {"设备费", p.value(QStringLiteral("设备费"))}});
               }
           }};
    if (provisional) r.products.push_back({provisional, "消耗量", "暂估价"});
    return r;
}

// 表-09's 小计 of each bill closes across as it closes down: its amounts
// (each the sum of its column, the equipment the bill holds among them)
// add up to its 合计, the bill's 综合单价;
// 管理费和利润 is 管理费 and 利润, 其中材料费 the materials and the main
// materials; and its parts per unit are those every report prints.
void subtotalcloses(const Printed& printed, const Window&) {
    QString bill;
    int subtotals = 0;
    for (const Line& band : printed.bands) {
        if (band.contains(QStringLiteral("清单编码"))) bill = band.value(QStringLiteral("清单编码"));
        if (!band.contains(QStringLiteral("人工总计"))) continue;
        ++subtotals;
        const auto box = [&](const char* name) { return figure(band, QString::fromUtf8(name)).value_or(0); };
        EXPECT_NEAR(box("合价"),
                    box("人工总计") + box("材料总计") + box("机械总计") + box("管理总计") + box("利润总计") +
                        box("主材总计") + box("设备总计"),
                    kExact)
            << "the 小计 of " << bill.toStdString()
            << " does not close across: " << describe(band).toStdString();
        EXPECT_NEAR(box("管理利润总计"), box("管理总计") + box("利润总计"), kExact) << describe(band).toStdString();
        EXPECT_NEAR(box("材料费总计"), box("材料总计") + box("主材总计"), kExact) << describe(band).toStdString();
        samebillparts("工程量清单综合单价分析表", bill,
                      {{"人工费", box("人工总计")},
                       {"材料费(含主材)", box("材料总计") + box("主材总计")},
                       {"机械费", box("机械总计")},
                       {"管理费", box("管理总计")},
                       {"利润", box("利润总计")},
                       {"设备费", box("设备总计")}});
    }
    EXPECT_GT(subtotals, 0) << "no 小计";
}

// 表-09's line of a bill's rounding holds rounding, never a part of the
// price left out: each of its figures at most half a cent an item line
// above it, and the cent the bill's parts may stand off their own
// rounding.
void roundingonly(const QList<Line>& lines, const Window&) {
    int items = 0;
    for (const Line& l : lines) {
        if (l.value(QStringLiteral("名称")) != QStringLiteral("综合单价尾差")) {
            if (!l.value(QStringLiteral("编号")).isEmpty()) ++items;
            continue;
        }
        for (auto it = l.begin(); it != l.end(); ++it)
            if (it.key().endsWith(QStringLiteral("合计")) || it.key() == QStringLiteral("合价")) {
                EXPECT_LE(std::abs(figure(l, it.key()).value_or(0)), 0.005 * items + 0.01 + kExact)
                    << it.key().toStdString() << " of the line of the rounding is more than the rounding of " << items
                    << " items: " << describe(l).toStdString();
            }
    }
}

// 分部分项工程量清单综合单价分析表: each bill's 小计 prints its 合价, the sum
// of the 合价 of its items printed above it and of the line of its
// rounding; its parts per unit are those every report prints.
void itemsmaketheirsubtotal(const QList<Line>& lines, const Window&) {
    double items = 0;
    int closed = 0;
    for (const Line& l : lines) {
        if (l.value(QStringLiteral("工作内容")) != QStringLiteral("小计")) {
            items += figure(l, QStringLiteral("合价")).value_or(0);
            continue;
        }
        ++closed;
        EXPECT_NEAR(figure(l, QStringLiteral("合价")).value_or(0), items, kExact)
            << "the 小计 is not the sum of the lines above it on " << describe(l).toStdString();
        items = 0;
        const auto cell = [&](const char* name) { return figure(l, QString::fromUtf8(name)); };
        samebillparts("分部分项工程量清单综合单价分析表", l.value(QStringLiteral("编码")),
                      {{"人工费", cell("人工费")},
                       {"材料费(含主材)", cell("材料费")},
                       {"机械费", cell("机械费")},
                       {"管理费", cell("管理费")},
                       {"利润", cell("利润费")},
                       {"设备费", cell("设备费")}});
    }
    EXPECT_GT(closed, 0) << "no 小计";
}

// The site transport's weights as the weight table prints them (its
// 总重, by the class's group and name): the quantity table's terrains are
// their distances times them. The weight table stands before it in the
// catalogue.
QHash<QString, double>& printedweights() {
    static QHash<QString, double> weights;
    return weights;
}

const std::vector<Rule>& rules() {
    static const std::vector<Rule> table{
        // 表-08: each bill as the sheet shows it; the total is the unit's works.
        {.title = "分部分项工程量清单计价表",
         .products = {{"合价", "工程量", "综合单价"}},
         .footers = {{"合价合计", "合价"}, {"暂估价合计", "暂估价"}},
         .matches = {{"项目编码", Source::Sheet, "工程量", "gcl"},
                     {"项目编码", Source::Sheet, "综合单价", "dj"},
                     {"项目编码", Source::Sheet, "合价", "hj"}},
         .shown = {{Shown::Where::Box, "合价合计", nullptr, nullptr, firstfeeline,
                    "the fee summary's first line"}},
         .filled = {"项目编码", "合价"}},
        // The measures: items and bills as the measures sheet shows them,
        // then the lines priced on a base; the total is 措施项目费.
        {.title = "措施项目清单计价表",
         .products = {{"合价", "工程量", "综合单价"}},
         .footers = {{"合价合计", "合价"}},
         .matches = {{"项目编码", Source::Sheet, "工程量", "gcl"},
                     {"项目编码", Source::Sheet, "综合单价", "dj"},
                     {"项目编码", Source::Sheet, "合价", "hj"}},
         .shown = {{Shown::Where::Box, "合价合计", nullptr, nullptr, feeline("措施项目费"),
                    "the fee summary's 措施项目费"}}},
        feesummary("单位工程费用汇总表", "项目名称"),
        feesummary("单位工程汇总表", "名称"),
        resourcelist("工料机汇总表", true),
        resourcelist("汇总工料机表", false),
        // 表-09, one bill a page: each item's parts per unit of the bill
        // add up to its amount, the 小计 line sums the items, the bill's
        // 综合单价 is the sheet's.
        {.title = "工程量清单综合单价分析表",
         .over = Over::Slots,
         // An item's (or a main material's) parts make its price per unit;
         // each amount is its quantity times its figure per unit, as printed.
         .sums = {{"单价", {"人工费", "材料费", "机械费", "管理费", "利润费", "主材费", "设备费"}},
                  {"管理利润费", {"管理费", "利润费"}}},
         .products = {{"人工合计", "数量", "人工费"},
                      {"材料合计", "数量", "材料费"},
                      {"机械合计", "数量", "机械费"},
                      {"管理合计", "数量", "管理费"},
                      {"管理利润合计", "数量", "管理利润费"},
                      {"利润合计", "数量", "利润费"},
                      {"主材合计", "数量", "主材费"},
                      {"设备合计", "数量", "设备费"},
                      {"合价", "数量", "单价"}},
         .footers = {{"人工总计", "人工合计"},
                     {"材料总计", "材料合计"},
                     {"机械总计", "机械合计"},
                     {"管理总计", "管理合计"},
                     {"管理利润总计", "管理利润合计"},
                     {"利润总计", "利润合计"},
                     {"主材总计", "主材合计"},
                     {"设备总计", "设备合计"},
                     {"合价", "合价"}},
         .matches = {{"编号", Source::Sheet, "单价", "dj"}},
         // The 小计 is the bill's 综合单价 as the sheet shows it.
         .each = {{"合价", nullptr, nullptr, nullptr, bills("dj", true), "each bill's 综合单价"},
                  {"清单工程量", nullptr, nullptr, nullptr, bills("gcl", true), "each bill's quantity"}},
         .filled = {"编号", "合价"},
         .extra = roundingonly,
         .page = subtotalcloses},
        // The analysis family: each quota item's parts add up to its unit
        // price at the prices it is built from; each bill's lines to its.
        // A bill's items and the line of its rounding make its 合价.
        {.title = "清单综合单价分析表",
         .sums = {{"单价", {"人工费", "材料费", "机械费", "管理费", "利润费"}}},
         .products = {{"合价", "工程量", "单价"}},
         .footers = {{"合价合计", "合价"}},
         .matches = {{"编码", Source::Sheet, "单价", "dj"}, {"编码", Source::Sheet, "合价", "hj"}},
         .each = {{"清单单价", nullptr, nullptr, nullptr, bills("dj"), "each bill's 综合单价"},
                  {"合价合计", nullptr, nullptr, nullptr, bills("hj"), "each bill's 合价"}},
         .filled = {"编码", "合价"}},
        {.title = "综合单价分析表(格式一)",
         .matches = {{"工作内容", Source::Sheet, "人工费+材料费+机械费+管理费+利润费", "dj", "mc"}},
         .each = {{"清单单价", nullptr, nullptr, nullptr, bills("dj"), "each bill's 综合单价"},
                  {"清单小计", nullptr, nullptr, nullptr, bills("hj"), "each bill's 合价"}}},
        {.title = "分部分项工程量清单综合单价分析表",
         .matches = {{"定额编号", Source::Sheet, "人工费+材料费+机械费+管理费+利润费+设备费", "dj"},
                     {"定额编号", Source::Sheet, "合价", "hj"},
                     {"编码", Source::Sheet, "单价", "dj"}},
         .each = {{nullptr, "工作内容", "^小计$", "人工费+材料费+机械费+管理费+利润费+设备费", bills("dj"),
                   "each bill's 综合单价"},
                  {nullptr, "工作内容", "^小计$", "合价", bills("hj"), "each bill's 合价"}},
         .extra = itemsmaketheirsubtotal},
        billanalysis("清单合价分析表", "市场合价", true),
        billanalysis("清单综合单价分析表(工料机)", "市场合价", false),
        // Provisional materials print their price and amount in 暂估单价
        // and 暂估合价, and are part of the materials' cost.
        billanalysis("工程量清单综合单价分析表(材料明细)", "市场合价", false, {"材料费", "主材费"},
                     "暂估价合计"),
        budgetwithfees("建筑工程预算书(带取费)", 1),
        budgetwithfees("措施项目预算书(带取费)", 10),
        // The resources by the part of the works they come from: prices as
        // the resource summary shows them, the parts and classes summed.
        // A resource used in both parts is a line in each, each rounded on
        // its own: the 合计 is the sum of the lines printed, which may stand
        // a few cents off the resource summary's rows of whole resources.
        {.title = "工料机汇总表(按来源)",
         .products = {{"定额合价", "数量", "定额价"}, {"市场合价", "数量", "市场价"}},
         // (The line of the rounding of the amounts stands after the
         // parts, before 合计:, which closes them and it: byorigin.)
         .closings = {{"编码", "^\\[(分部分项|措施项目)\\]:$", 1, {"定额合价", "市场合价"}},
                      {"名称", "^\\[.*\\]:$", 2, {"定额合价", "市场合价"}},
                      {"名称", "^尾差$", 1, {}},
                      {"名称", "^合计:$", 0, {"定额合价"}}},
         .matches = {{"编码", Source::Resources, "定额价", "dedj"},
                     {"编码", Source::Resources, "市场价", "scdj"}},
         .shown = {{Shown::Where::Line, "合计:", "名称", "市场合价", estimatetotal, "the estimate's total"}},
         .extra = byorigin},
        {.title = "清单项目定额组成表",
         .products = {{"合价", "工程量", "单价"}},
         .footers = {{"合价合计", "合价"}},
         .matches = {{"清单定额", Source::Sheet, "单价", "dj"}, {"清单定额", Source::Sheet, "合价", "hj"}},
         .shown = {{Shown::Where::Box, "合价合计", nullptr, nullptr, firstfeeline,
                    "the fee summary's first line"}},
         .filled = {"合价"}},
        // The fee summary under the project summary's lines (and the
        // unit's divisions before them): each line as the project summary
        // shows it, its figure per m2 of the unit.
        {.title = "单位工程费用表带项目汇总",
         .matches = {{"名称", Source::ProjectSummary, "合价", "je"},
                     {"名称", Source::ProjectSummary, "设备购置费", "sbf"}},
         .shown = {{Shown::Where::Line, "工程总投资", "名称", "合价", summaryline("工程总投资", "je"),
                    "the project summary's 工程总投资"}},
         .filled = {"合价"},
         .extra =
             [](const QList<Line>& lines, const Window& w) {
                 economicfigures(lines, w);
                 ofwhich(lines, w);
             }},
        // The unit's resources grouped as each title says: main materials
        // with materials, main materials and equipment first, main
        // materials and equipment after the machines, each class apart,
        // and each class apart without the equipment's prices and amounts.
        groupedresources("分部分项工料机汇总表(主材材料)",
                         {{"人工费", {"人工"}}, {"材料费", {"材料", "主材", "设备"}}, {"机械费", {"机械"}}}),
        groupedresources("分部分项工料机汇总表(主材设备)", {{"人工费", {"人工"}},
                                                            {"主材设备费", {"主材", "设备"}},
                                                            {"材料费", {"材料"}},
                                                            {"机械费", {"机械"}}}),
        groupedresources("分部分项工料机汇总表(主材及设备)", {{"人工费", {"人工"}},
                                                              {"材料费", {"材料"}},
                                                              {"机械费", {"机械"}},
                                                              {"主材设备费", {"主材", "设备"}}}),
        groupedresources("分部分项工料机汇总表(分类)", kEachClass),
        groupedresources("分部分项工料机汇总表(不计设备)", kEachClass, true),
        // The price differences of the resources, by part and class: the
        // parts are those the fee tables count as 价差.
        {.title = "材料价差表(分实体及措施)",
         // A part's heading is the estimate's difference: the line of its
         // rounding stands under it, before the classes.
         .closings = {{"编码", "^\\[(实体项目|措施项目)\\]:$", 1, {"价差合计"}},
                      {"名称", "^\\[.*\\]:$", 2, {"定额合价", "市场合价", "价差合计"}}},
         .shown = {{Shown::Where::SumOf, "^\\[(实体项目|措施项目)\\]:$", "编码", "价差合计",
                    summaryline("其中：价差", "je"), "the project summary's 其中：价差"}},
         .extra = differencesofthetab},
        // Each machine's shift price split into its parts.
        {.title = "机械台班单价计算表",
         .sums = {{"台班单价", {"折旧费", "检修费", "安拆费", "人工费", "燃料费", "其他费"}}},
         .matches = {{"编码", Source::Resources, "台班单价", "scdj"}},
         .filled = {"折旧费", "检修费", "燃料费"}},
        // The survey fee of 勘察及设计费计算, by the sheets of its settings.
        {.title = "工程勘察复杂程度赋值表", .aftercalculator = true},
        {.title = "工程勘察系数表", .aftercalculator = true},
        // The cover names the project's total, to the cent.
        {.title = "封面",
         .shown = {{Shown::Where::Box, "RichTextBox1", "工程造价：\\s*(-?[0-9.]+)", nullptr, projecttotal,
                    "the project's total"}},
         .page = moneyatitsplaces},
        // Each line of the project summary, its parts making its 合计 (the
        // share line's 100 % and the amount per m2 apart).
        {.title = "项目总费用表",
         .sums = {{"合计",
                   {"建筑工程费", "安装工程费", "设备购置费", "其他费"},
                   "项目名称",
                   "^(各项费用比例|单位投资)"}},
         .matches = {{"项目名称", Source::ProjectSummary, "建筑工程费", "jzf"},
                     {"项目名称", Source::ProjectSummary, "安装工程费", "azf"},
                     {"项目名称", Source::ProjectSummary, "设备购置费", "sbf"},
                     {"项目名称", Source::ProjectSummary, "其他费", "qsf"},
                     {"项目名称", Source::ProjectSummary, "合计", "je"}},
         .filled = {"合计"}},
        // The comparison and budget sheets. The fee budget of the line: the
        // lines of the sheet's fee program over its divisions; the direct
        // cost is the sheet's total (its costs and the line of their
        // rounding above it), overhead and profit the fee summary's, and
        // the 合计 holds every line above it.
        {.title = "费用预算表",
         .sums = {{"合计", {"费用1", "费用2", "费用3", "费用4"}}},
         .shown = {{Shown::Where::Line, "直接工程费", "名称", "合计", sheettotal(1), "the sheet's total"},
                   {Shown::Where::Line, "企业管理费", "名称", "合计", feeline("企业管理费"),
                    "the fee summary's 企业管理费"},
                   {Shown::Where::Line, "利润", "名称", "合计", feeline("利润"), "the fee summary's 利润"}},
         .filled = {"合计"},
         .extra =
             [](const QList<Line>& lines, const Window& w) {
                 feebudgetcloses(lines, w,
                                 {{"直接工程费", {"人工费", "材料费", "机械费", "主材费", "设备费?"}},
                                  {"合计", {"直接工程费", "企业管理费", "利润"}}});
             }},
        {.title = "编制年价差计算表",
         .shown = {{Shown::Where::Line, "价差合计", "名称", "金额", summaryline("其中：价差", "je"),
                    "the project summary's 其中：价差"}}},
        {.title = "编制年价差计算表明细",
         .shown = {{Shown::Where::Line, "价差合计", "名称", "金额", summaryline("其中：价差", "je"),
                    "the project summary's 其中：价差"}}},
        // Each unit's lines side by side, a line's total the sum of the
        // units'; the share row is 100 % of each unit and of the project;
        // an index row (单位投资, each unit's total over its own size) adds
        // up to no index of the project: its total is empty.
        {.title = "项目造项横项对比表",
         .sums = {{"金额",
                   {"金额1", "金额2", "金额3", "金额4", "金额5", "金额6", "金额7", "金额8"},
                   "名称",
                   "比例|单位投资"}},
         .shown = {{Shown::Where::Line, "各项费用比例(%)", "名称", "金额1", constant(100),
                    "the shares' 100 %"},
                   {Shown::Where::Line, "各项费用比例(%)", "名称", "金额", constant(100),
                    "the project's 100 %"}},
         .extra = noindexsum},
        {.title = "工程费用横项对比表",
         .sums = {{"合计", {"金额1", "金额2", "金额3", "金额4", "金额5", "金额6", "金额7", "金额8"}}},
         .matches = {{"名称", Source::FeeSummary, "合计", "je"}},
         .filled = {"合计"}},
        // The project tree: each node's parts add up to its total, each
        // unit's total is its 工程总投资, the project's the sum of them.
        {.title = "工程项目汇总表",
         .sums = {{"合计", {"建筑工程费", "安装工程费", "设备购置费", "其他费"}}},
         .shown = {{Shown::Where::Line, "", "编号", "合计", projecttotal, "the project's total"}},
         .filled = {"合计"},
         .extra = unitsofthetree},
        // The outermost lines' shares add up to the 100.00 of the ratio line.
        {.title = "总预算表",
         .sums = {{"合价", {"建筑工程费", "安装工程费", "设备购置费", "其他费"}}},
         .shown = {{Shown::Where::Line, "各项费用比例(%)", "名称", "合价", constant(100),
                    "the shares' 100 %"},
                   {Shown::Where::SumOf, "^单位投资", "名称", "合价", perunitinvestment,
                    "the project summary's 单位投资"},
                   {Shown::Where::SumOf, "^(?!各项费用比例|单位投资).*$", "名称", "安装工程费",
                    summaryline("安装工程费", "je"), "the project summary's 安装工程费"}},
         .extra = outersharesmake100},
        // The quota items of the works, each priced as the sheet prices it,
        // the total the works' as the fee summary shows it.
        {.title = "建筑工程预算书",
         .sums = {{"单价", {"人工费", "材料费", "机械费", "设备费"}}},
         .products = {{"合价", "工程量", "单价"}},
         .footers = {{"合价合计", "合价"}},
         .matches = {{"定额编号", Source::Sheet, "工程量", "gcl"},
                     {"定额编号", Source::Sheet, "单价", "dj"},
                     {"定额编号", Source::Sheet, "合价", "hj"}},
         .shown = {{Shown::Where::Box, "合价合计", nullptr, nullptr, firstfeeline,
                    "the fee summary's first line"}},
         .filled = {"合价"}},
        // The line's site transport: each class's weight over the
        // divisions, and each carrier's quantity over the terrains.
        {.title = "送电工程工地运输重量计算表",
         .sums = {{"合计", {"fb1", "fb2", "fb3", "fb4", "fb5", "fb6", "fb7", "fb8", "fb9", "fb10"}}},
         .products = {{"总重", "合计", "毛重", 1000}},
         .filled = {"合计", "总重"},
         .extra =
             [](const QList<Line>& lines, const Window&) {
                 printedweights().clear();
                 for (const Line& l : lines)
                     if (const auto weight = figure(l, QStringLiteral("总重")))
                         printedweights().insert(l.value(QStringLiteral("运输类型")) + QLatin1Char('|') +
                                                     l.value(QStringLiteral("材料类型")),
                                                 *weight);
             }},
        // Each terrain's quantity is its distance times the class's weight,
        // as the two tables print them; the class's quantity their sum.
        {.title = "送电工程工地运输工程量计算表",
         .sums = {{"数量", {"平地量", "丘陵量", "山地量", "高山量", "峻岭量", "泥沼量"}}},
         .filled = {"数量"},
         .extra =
             [](const QList<Line>& lines, const Window&) {
                 int terrains = 0;
                 for (const Line& l : lines) {
                     const QString key = l.value(QStringLiteral("类型")) + QLatin1Char('|') + l.value(QStringLiteral("材料类型"));
                     ASSERT_TRUE(printedweights().contains(key)) << "no weight printed for " << key.toStdString();
                     for (const char* terrain : {"平地", "丘陵", "山地", "高山", "峻岭", "泥沼"}) {
                         const QString t = QString::fromUtf8(terrain);
                         const auto distance = figure(l, t + QStringLiteral("运距"));
                         if (!distance) continue;
                         ++terrains;
                         EXPECT_NEAR(figure(l, t + QStringLiteral("量")).value_or(0),
                                     asprinted(l, t + QStringLiteral("量"), *distance * printedweights().value(key)), kExact)
                             << terrain << ": not its distance × " << printedweights().value(key) << " t on "
                             << describe(l).toStdString();
                     }
                 }
                 EXPECT_GT(terrains, 0);
             }},
    };
    return table;
}

const Rule* ruleof(const QString& title) {
    for (const Rule& r : rules())
        if (title == QString::fromUtf8(r.title)) return &r;
    return nullptr;
}

// ---- the checks ----

bool matches(const Line& line, const char* key, const char* pattern) {
    return QRegularExpression(QString::fromUtf8(pattern)).match(line.value(QString::fromUtf8(key))).hasMatch();
}

// The level of a heading or closing line; -1 for an item line.
int levelof(const Line& line, const std::vector<Closing>& closings) {
    int level = -1;
    for (const Closing& c : closings)
        if (matches(line, c.key, c.pattern)) level = level < 0 ? c.level : qMin(level, c.level);
    return level;
}

QList<const Line*> itemlines(const QList<Line>& lines, const Rule& rule) {
    QList<const Line*> out;
    for (const Line& l : lines)
        if (levelof(l, rule.closings) < 0) out << &l;
    return out;
}

void checksums(const QList<Line>& lines, const Rule& rule) {
    for (const Sum& s : rule.sums) {
        const QString total = QString::fromUtf8(s.total);
        for (const Line& line : lines) {
            if (s.unless && matches(line, s.key, s.unless)) continue;
            std::optional<double> sum;
            for (const char* p : s.parts) {
                QString part = QString::fromUtf8(p);
                const bool minus = part.startsWith(QLatin1Char('-'));
                if (minus) part.remove(0, 1);
                if (const auto v = figure(line, part)) sum = sum.value_or(0) + (minus ? -*v : *v);
            }
            const auto t = figure(line, total);
            // An item line prints its total with its parts; a heading or
            // closing line may total some columns only.
            if (levelof(line, rule.closings) >= 0 ? !t || !sum : !t && !sum) continue;
            EXPECT_NEAR(t.value_or(0), sum.value_or(0), kExact)
                << total.toStdString() << " is not the sum of its parts on " << describe(line).toStdString();
        }
    }
    for (const Product& p : rule.products) {
        const QString total = QString::fromUtf8(p.total), a = QString::fromUtf8(p.a), b = QString::fromUtf8(p.b);
        for (const Line& line : lines) {
            const auto x = figure(line, a), y = figure(line, b);
            if (!x || !y || levelof(line, rule.closings) >= 0) continue;
            const double within =
                p.shownprice ? std::abs(*x) * 0.5 * std::pow(10.0, -places(line, b)) / p.divisor + 0.005 : 0.0;
            EXPECT_NEAR(figure(line, total).value_or(0), asprinted(line, total, *x * *y / p.divisor), within + kExact)
                << total.toStdString() << " is not " << p.a << " × " << p.b << " on " << describe(line).toStdString();
        }
    }
}

void checkclosings(const QList<Line>& lines, const Rule& rule) {
    for (const Closing& c : rule.closings)
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (levelof(lines[i], rule.closings) != c.level || !matches(lines[i], c.key, c.pattern)) continue;
            // A heading's lines run to the next heading of its level or
            // above; a closing line's are every item line.
            QList<const Line*> closed;
            if (c.level == 0) {
                closed = itemlines(lines, rule);
            } else {
                for (qsizetype j = i + 1; j < lines.size(); ++j) {
                    const int level = levelof(lines[j], rule.closings);
                    if (level >= 0 && level <= c.level) break;
                    if (level < 0) closed << &lines[j];
                }
            }
            for (const char* column : c.columns) {
                const QString col = QString::fromUtf8(column);
                double sum = 0;
                for (const Line* l : closed) sum += figure(*l, col).value_or(0);
                EXPECT_NEAR(figure(lines[i], col).value_or(0), sum, kExact)
                    << col.toStdString() << " of " << describe(lines[i]).toStdString() << " is not the sum of the "
                    << closed.size() << " lines it closes";
            }
        }
}

// Each printing of a total box sums the lines printed since the printing
// before it (a bill's page, a group).
void checkfooters(const Printed& printed, const QList<Line>& lines, const Rule& rule) {
    for (const Footer& f : rule.footers) {
        const QString box = QString::fromUtf8(f.box), column = QString::fromUtf8(f.column);
        double printedsum = 0;
        bool any = false;
        for (const Line& band : printed.bands)
            if (const auto v = figure(band, box)) {
                printedsum += *v;
                any = true;
            }
        if (!any) continue;
        double sum = 0;
        for (const Line* l : itemlines(lines, rule)) sum += figure(*l, column).value_or(0);
        EXPECT_NEAR(printedsum, sum, kExact) << box.toStdString() << " is not the sum of " << column.toStdString();
    }
}

// The key of a line as the window's table names the row: a code printed
// with the names of its items after it is the first line of that.
QString keyof(const Line& line, const char* key) {
    const QString printed = line.value(QString::fromUtf8(key));
    const QString k = printed.isEmpty() ? line.value(QLatin1Char('@') + QString::fromUtf8(key)) : printed;
    return k.section(QLatin1Char('\r'), 0, 0).section(QLatin1Char('\n'), 0, 0).trimmed();
}

void checkmatches(const QList<Line>& lines, const Rule& rule, const Window& window) {
    for (const Match& m : rule.matches) {
        const QString column = QString::fromUtf8(m.column), field = QString::fromUtf8(m.field);
        // A key's k-th line is its k-th row of the table.
        QHash<QString, int> seen;
        int keyed = 0, matched = 0;
        for (const Line* line : itemlines(lines, rule)) {
            QString k = keyof(*line, m.key);
            // A record's own key, where the printed one is dressed.
            if (!QString::fromUtf8(m.key).contains(QLatin1Char('@')) &&
                window.rows(m.source, k, QString::fromUtf8(m.keyfield)).isEmpty())
                k = line->value(QLatin1Char('@') + QString::fromUtf8(m.key)).section(QLatin1Char('\r'), 0, 0).trimmed();
            if (k.isEmpty()) continue;
            ++keyed;
            const QList<Row> rows = window.rows(m.source, k, QString::fromUtf8(m.keyfield));
            const int nth = seen[k]++;
            if (rows.isEmpty()) continue;
            ++matched;
            const Row& row = rows[qMin<qsizetype>(nth, rows.size() - 1)];
            const auto printedfigure = figure(*line, column);
            const QString shown = row.value(field);
            if (shown.isEmpty() || num::val(shown) == 0) {
                EXPECT_TRUE(!printedfigure || *printedfigure == 0)
                    << column.toStdString() << " of " << k.toStdString() << ": the window shows nothing, the report "
                    << line->value(column).toStdString();
                continue;
            }
            EXPECT_TRUE(printedfigure) << column.toStdString() << " of " << k.toStdString()
                                       << " is not printed; the window shows " << shown.toStdString();
            if (printedfigure) {
                // A figure the page works out to more places than the
                // window holds (a unit price worked back from its total)
                // is the window's to the window's places.
                const int windowplaces = places(Row{{QStringLiteral("v"), shown}}, QStringLiteral("v"));
                const int at = qMin(places(*line, column), windowplaces);
                const double unit = m.apportioned ? std::pow(10.0, -at) : 0;
                EXPECT_NEAR(num::roundHalfAway(*printedfigure, at), num::roundHalfAway(num::val(shown), at), unit + kExact)
                    << column.toStdString() << " of " << k.toStdString() << ": the window shows " << shown.toStdString()
                    << " (" << describe(*line).toStdString() << ")";
            }
        }
        if (keyed > 0) {
            EXPECT_GT(matched, 0) << "no line of the report names a row the window shows (" << m.key << ")";
        }
    }
}

// `first`: the place in the window's list of the report's first printing
// (a bill-paged report's bill).
void checkeach(const Printed& printed, const QList<Line>& lines, const Rule& rule, const Window& window, int first) {
    for (const Each& e : rule.each) {
        SCOPED_TRACE(e.what);
        QList<std::pair<double, const Line*>> got;  // the figure, its line
        const QString column = QString::fromUtf8(e.box ? e.box : e.column);
        if (e.box) {
            for (const Line& band : printed.bands)
                if (const auto v = figure(band, column)) got.append({*v, &band});
        } else {
            for (const Line& l : lines)
                if (matches(l, e.key, e.pattern)) got.append({figure(l, column).value_or(0), &l});
        }
        const QList<double> expected = e.expected(window);
        ASSERT_LE(first + got.size(), expected.size()) << "more printings than the window shows figures";
        for (qsizetype k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k].first, asprinted(*got[k].second, column, expected[first + k]), kExact)
                << column.toStdString() << ", printing " << k + 1 << ": " << describe(*got[k].second).toStdString();
    }
}

void checkshown(const Printed& printed, const QList<Line>& lines, const Rule& rule, const Window& window) {
    for (const Shown& s : rule.shown) {
        SCOPED_TRACE(s.what);
        const auto expected = s.expected(window);
        ASSERT_TRUE(expected) << "the window shows no such figure";
        std::optional<double> got;
        int decimals = 0;  // the places of what is printed
        const QString column = QString::fromUtf8(s.column ? s.column : "");
        switch (s.where) {
        case Shown::Where::Box:
            // The box's figure, or the figure of its text that `key` finds.
            for (const Line& band : printed.bands) {
                if (!band.contains(QString::fromUtf8(s.at))) continue;
                if (!s.key) {
                    got = figure(band, QString::fromUtf8(s.at));
                    decimals = places(band, QString::fromUtf8(s.at));
                } else if (const auto m = QRegularExpression(QString::fromUtf8(s.key)).match(band.value(QString::fromUtf8(s.at)));
                           m.hasMatch()) {
                    got = m.captured(1).toDouble();
                    decimals = places(Line{{QStringLiteral("v"), m.captured(1)}}, QStringLiteral("v"));
                }
            }
            break;
        case Shown::Where::Line:
            for (const Line& l : lines)
                if (!got && keyof(l, s.key) == QString::fromUtf8(s.at)) {
                    got = figure(l, column);
                    decimals = places(l, column);
                }
            break;
        case Shown::Where::SumOf:
            for (const Line& l : lines)
                if (matches(l, s.key, s.at)) {
                    got = got.value_or(0) + figure(l, column).value_or(0);
                    decimals = qMax(decimals, places(l, column));
                }
            break;
        }
        ASSERT_TRUE(got) << "the report prints no such figure";
        // A window figure of three decimals (…275) prints rounded to cents.
        EXPECT_NEAR(*got, num::roundHalfAway(*expected, decimals), kExact)
            << (s.at ? s.at : "") << " " << column.toStdString() << " of the report, against " << *expected;
    }
}

void checklettered(const QList<Line>& lines, const Rule& rule) {
    for (const Lettered& l : rule.lettered) {
        const QString column = QString::fromUtf8(l.column);
        QHash<QString, const Line*> run;
        const auto close = [&] {
            const Line* total = run.value(QString::fromUtf8(l.total));
            if (!total) return;
            double sum = 0;
            for (const char* p : l.parts)
                if (const Line* part = run.value(QString::fromUtf8(p))) sum += figure(*part, column).value_or(0);
            EXPECT_NEAR(figure(*total, column).value_or(0), sum, kExact)
                << l.total << " is not the sum of its lines on " << describe(*total).toStdString();
        };
        for (const Line& line : lines) {
            const QString letter = line.value(QString::fromUtf8(l.key));
            if (letter.isEmpty()) {
                const QString name = line.value(QStringLiteral("名称"));
                for (const char* p : l.parts)
                    if (name == QString::fromUtf8(p)) run.insert(name, &line);
                continue;
            }
            if (letter == QString::fromUtf8(l.parts.front())) {
                close();
                run.clear();
            }
            run.insert(letter, &line);
        }
        close();
    }
}

// Whether a line holds what a total the estimate fixes differs from the
// lines it closes (a bill's 综合单价尾差, a 尾差): a figure and a name only.
bool roundingline(const Line& line) {
    const QString name = line.value(QStringLiteral("名称"));
    return name == QStringLiteral("综合单价尾差") || name == QStringLiteral("尾差");
}

// The item lines that print a figure: their filled columns print one.
void checkfilled(const QList<Line>& lines, const Rule& rule) {
    for (const Line* l : itemlines(lines, rule)) {
        if (roundingline(*l)) continue;
        bool figures = false;
        for (auto it = l->begin(); it != l->end() && !figures; ++it)
            figures = !it.key().startsWith(QLatin1Char('@')) && num::isNumeric(it.value());
        if (!figures) continue;
        for (const char* column : rule.filled)
            EXPECT_FALSE(l->value(QString::fromUtf8(column)).isEmpty())
                << column << " is empty on " << describe(*l).toStdString();
    }
}

// A column that names the base of a line prints it in words.
void checkbases(const QList<Line>& lines) {
    static const QRegularExpression code(QStringLiteral("[A-Za-z]"));
    for (const Line& l : lines)
        for (const char* column : {"计算基础", "计算基数"})
            EXPECT_FALSE(l.value(QString::fromUtf8(column)).contains(code))
                << column << " prints an internal code on " << describe(l).toStdString();
}

// A figure per measure names the unit the measure is stated in (the unit
// its caption names: per m2 of building area, per km of line), in a column
// title, a box or a line; an investment per measure printed as a line's
// amount is the report's own 合计 line over the measure where it prints
// one (the fee budget's works), else the unit's total.
void checkperunit(const Printed& printed, const QList<Line>& lines, const Window& w) {
    static const QRegularExpression named(QStringLiteral("(单位投资|经济指标)\\((万?元)/([^)]*)\\)"));
    static const QRegularExpression perwhat(QStringLiteral("单位投资|经济指标"));
    const auto unitof = [&](const QString& text, const char* where) {
        if (!text.contains(perwhat)) return;
        const QRegularExpressionMatch m = named.match(text);
        EXPECT_TRUE(m.hasMatch()) << where << " \"" << text.toStdString() << "\" names no unit of the project's size";
        if (m.hasMatch()) {
            EXPECT_EQ(m.captured(3), w.measureunit)
                << where << " \"" << text.toStdString() << "\": the figure is per " << w.area << " "
                << w.measureunit.toStdString();
        }
    };
    for (const QString& title : printed.titles) unitof(title, "the column title");
    for (const Line& band : printed.bands)
        for (const QString& text : band) unitof(text, "the box");
    const auto total = summaryline("工程总投资", "je")(w);
    const Line* own = nullptr;
    for (const Line& l : lines)
        for (auto it = l.begin(); it != l.end(); ++it)
            if (!it.key().startsWith(QLatin1Char('@')) && it.value() == QStringLiteral("合计")) own = &l;
    for (const Line& l : lines)
        for (auto it = l.begin(); it != l.end(); ++it) {
            if (it.key().startsWith(QLatin1Char('@'))) continue;
            unitof(it.value(), "the line");
            // One name, one figure: a line named 经济指标 (元/unit) is the
            // project's investment per unit, as the other reports of the
            // catalogue print it; a report's own 合计 per unit has a name
            // of its own.
            if (it.value().startsWith(QStringLiteral("经济指标(元/")) && w.area > 0 && total)
                for (const char* column : {"合价", "合计"})
                    if (const auto v = figure(l, QString::fromUtf8(column))) {
                        EXPECT_NEAR(*v, asprinted(l, QString::fromUtf8(column), *total / w.area), kExact)
                            << column << " of " << describe(l).toStdString() << " is named as the investment per "
                            << w.measureunit.toStdString() << " (工程总投资 " << *total << " over " << w.area << ")";
                    }
            if (!it.value().startsWith(QStringLiteral("单位投资(元/")) || w.area <= 0) continue;
            for (const char* column : {"合价", "合计"}) {
                const auto v = figure(l, QString::fromUtf8(column));
                const auto whole = own ? figure(*own, QString::fromUtf8(column)) : total;
                if (!v || !whole) continue;
                EXPECT_NEAR(*v, asprinted(l, QString::fromUtf8(column), *whole / w.area), kExact)
                    << column << " of " << describe(l).toStdString() << " is not "
                    << (own ? "the report's 合计 " : "工程总投资 ") << *whole << " over " << w.area;
            }
        }
}

void checkrule(const Printed& printed, const Rule& rule, const Window& window, int bill) {
    const QList<Line>& lines = rule.over == Over::Slots ? printed.slotlines : printed.lines;
    checksums(lines, rule);
    checkclosings(lines, rule);
    checkfooters(printed, lines, rule);
    checkmatches(lines, rule, window);
    // A report that prints no line (a bill list of a project without bills)
    // prints no total either.
    if (!printed.lines.isEmpty() || rule.over == Over::Slots) {
        checkeach(printed, lines, rule, window, bill);
        checkshown(printed, lines, rule, window);
    }
    checklettered(lines, rule);
    checkfilled(lines, rule);
    checkbases(lines);
    checkperunit(printed, lines, window);
    if (rule.extra) rule.extra(lines, window);
    if (rule.page) rule.page(printed, window);
}

// ---- the projects ----

class EveryReport : public ReportTabEstimate {
protected:
    Window shown;
    // What a test checks besides the rules on each printing of a report.
    std::function<void(const QString& title, const Printed&)> alsocheck;

    // The column of a grid of the window whose field-name row (its last
    // fixed row) holds `field`, or whose caption row holds it; -1 when none.
    int gridcolumn(int gridindex, const QString& field) {
        grid::GridData& g = data(gridindex);
        for (int row : {g.fixedRows() - 1, g.fixedRows() - 2})
            for (int c = 0; row >= 0 && c < g.colCount(); ++c)
                if (g.text(row, c) == field) return c;
        return -1;
    }
    // The data rows of a grid, each field named as the grid names it.
    QList<Row> gridrows(int gridindex, const QList<std::pair<QString, QString>>& fields) {
        grid::GridData& g = data(gridindex);
        QList<Row> out;
        for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
            Row row;
            for (const auto& [name, field] : fields) {
                const int c = gridcolumn(gridindex, field);
                if (c >= 0) row.insert(name, g.text(r, c));
            }
            out << row;
        }
        return out;
    }
    // The rows of an item sheet as the window shows them, by the sheet's
    // layout (bg) of field names.
    QList<Row> sheetrows(int sheet) {
        window()->sstab1(0)->setCurrentIndex(sheet == 1 ? 1 : 2);
        settle();
        grid::GridData& g = data(sheet);
        // Each column by its field and by its caption ("合价(元)-人工费").
        QList<std::pair<QString, int>> cols;
        for (db::Recordset rs = session()->projectdb->query(
                 QStringLiteral("SELECT gs, mc, col FROM bg WHERE bgid = ? AND gs <> ''"), {sheet});
             !rs.eof(); rs.moveNext()) {
            const int col = int(rs.number(QStringLiteral("col")));
            cols.append({rs.text(QStringLiteral("gs")), col});
            cols.append({rs.text(QStringLiteral("mc")), col});
        }
        QList<Row> out;
        for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
            Row row{{QStringLiteral("bg"), QString::number(sheet)}};
            for (const auto& [name, col] : cols) row.insert(name, g.text(r, col));
            out << row;
        }
        return out;
    }
    // The resource summary tab with its whole list shown (全部).
    QList<Row> resources() {
        window()->sstab1(0)->setCurrentIndex(4);
        settle();
        QTreeWidget* tree = window()->tree1(5);
        EXPECT_TRUE(tree && tree->topLevelItem(0));
        if (!tree || !tree->topLevelItem(0)) return {};
        QTreeWidgetItem* all = tree->topLevelItem(0);
        tree->setCurrentItem(all);
        emit tree->itemClicked(all, 0);
        settle();
        // Each category of 全部 clicked: the resources it lists.
        shown.category.clear();
        for (int i = 0; i < all->childCount(); ++i) {
            QTreeWidgetItem* node = all->child(i);
            if (!QStringList{QStringLiteral("人工"), QStringLiteral("材料"), QStringLiteral("主材"), QStringLiteral("机械"),
                             QStringLiteral("设备")}
                     .contains(node->text(0)))
                continue;
            tree->setCurrentItem(node);
            emit tree->itemClicked(node, 0);
            settle();
            for (const Row& r : gridrows(12, {{QStringLiteral("cjid"), QStringLiteral("cjid")}}))
                if (!r.value(QStringLiteral("cjid")).isEmpty()) shown.category.insert(r.value(QStringLiteral("cjid")), node->text(0));
        }
        tree->setCurrentItem(all);
        emit tree->itemClicked(all, 0);
        settle();
        // Every resource, those the summary counts marked (选择, sc): a
        // composite is counted through its parts.
        return gridrows(12, {{QStringLiteral("sc"), QStringLiteral("sc")},
                             {QStringLiteral("cjid"), QStringLiteral("cjid")},
                             {QStringLiteral("shl"), QStringLiteral("shl")},
                             {QStringLiteral("dedj"), QStringLiteral("dedj")},
                             {QStringLiteral("scdj"), QStringLiteral("scdj")},
                             {QStringLiteral("定额合价"), QStringLiteral("定额合价")},
                             {QStringLiteral("市场合价"), QStringLiteral("市场合价")},
                             {QStringLiteral("价差合计"), QStringLiteral("价差合计")}});
    }
    // The project summary tab's 工程总投资 of the current unit.
    double unittotal() {
        for (const Row& r : shown.rows(Source::ProjectSummary, QStringLiteral("工程总投资")))
            return num::val(r.value(QStringLiteral("je")));
        ADD_FAILURE() << "no 工程总投资 on the project summary";
        return 0;
    }
    // What the window shows of the current unit, read tab by tab.
    void readwindow() {
        QList<Row> items = sheetrows(1);
        items += sheetrows(10);
        shown.tables[Source::Sheet] = items;
        window()->sstab1(0)->setCurrentIndex(5);
        settle();
        shown.tables[Source::FeeSummary] = gridrows(13, {{QStringLiteral("mc"), QStringLiteral("mc")},
                                                         {QStringLiteral("je"), QStringLiteral("je")},
                                                         {QStringLiteral("fl"), QStringLiteral("fl")}});
        window()->sstab1(0)->setCurrentIndex(7);
        settle();
        shown.tables[Source::ProjectSummary] = gridrows(18, {{QStringLiteral("mc"), QStringLiteral("mc")},
                                                             {QStringLiteral("jzf"), QStringLiteral("jzf")},
                                                             {QStringLiteral("azf"), QStringLiteral("azf")},
                                                             {QStringLiteral("sbf"), QStringLiteral("sbf")},
                                                             {QStringLiteral("qsf"), QStringLiteral("qsf")},
                                                             {QStringLiteral("je"), QStringLiteral("je")}});
        shown.tables[Source::Resources] = resources();
        shown.area = num::val(text(QStringLiteral("SELECT nr FROM gcxx WHERE bl = 'jzmj' ORDER BY id")));
        shown.measurescaption = window()->sstab1(0)->tabText(2);
        shown.parents.clear();
        shown.kinds.clear();
        shown.topheadings.clear();
        for (db::Recordset rs = session()->projectdb->query(
                 QStringLiteral(
                     "SELECT mc FROM tjb WHERE glid = ? AND bg = 1 AND lb = '分部' AND dwxs IN "
                     "(SELECT id FROM tjb WHERE glid = ? AND bg = 1 AND lb = '工程') ORDER BY syid"),
                 {*session()->curunit, *session()->curunit});
             !rs.eof(); rs.moveNext())
            shown.topheadings << rs.text(QStringLiteral("mc"));
        for (db::Recordset rs = session()->projectdb->query(QStringLiteral("SELECT id, dwxs, lb FROM tjb WHERE glid = ?"),
                                                             {*session()->curunit});
             !rs.eof(); rs.moveNext()) {
            shown.parents.insert(qint64(rs.number(QStringLiteral("id"))), qint64(rs.number(QStringLiteral("dwxs"))));
            shown.kinds.insert(qint64(rs.number(QStringLiteral("id"))), rs.text(QStringLiteral("lb")));
        }
        // The unit of the measure: the project information's 规模单位 (kV)
        // where it names one, else the caption's: 建筑面积(m2), 线路长度(km).
        static const QRegularExpression unitof(QStringLiteral("\\(([^()]+)\\)$"));
        shown.measureunit = text(QStringLiteral("SELECT nr FROM gcxx WHERE bl = 'JZDW' ORDER BY id")).trimmed();
        if (shown.measureunit.isEmpty())
            shown.measureunit =
                unitof.match(text(QStringLiteral("SELECT mc FROM gcxx WHERE bl = 'jzmj' ORDER BY id")).trimmed()).captured(1);
        if (shown.unittotals.isEmpty()) shown.unittotals << unittotal();
        shown.projecttotal = 0;
        for (double t : shown.unittotals) shown.projecttotal += t;
    }

    // The report's workbook (every bill, as 导出Excel writes it) keeps what
    // its pages show: each figure of the body a number of the sheet of the
    // value printed, each code of a code column a text, and no figure
    // joined to a text in one cell ("综合单价 3.79").
    void checkworkbook() {
        const QString file = tempDir() + QStringLiteral("/工作簿.xlsx");
        const bool detailonly = session()->optionflags[15] != 0;
        QString error;
        ASSERT_TRUE(reports::writewholexlsx(report(), file, report().title(), reports::XlsxOptions{detailonly}, &error))
            << error.toStdString();
        const auto sheets = reports::readxlsx(file);
        ASSERT_TRUE(sheets && !sheets->isEmpty());
        QList<double> numbers;
        QSet<QString> texts;
        // (A 规格 such as "P.O 42.5" is a text of its own: a figure a page
        // prints has two places or more.)
        static const QRegularExpression joined(QStringLiteral("\\S\\s+[-+]?[0-9][0-9,]*\\.[0-9]{2,}$"));
        for (const reports::XlsxCell& cell : sheets->first().cells) {
            if (cell.number) {
                numbers << num::val(cell.value);
                continue;
            }
            texts.insert(cell.value.trimmed());
            EXPECT_FALSE(joined.match(cell.value.trimmed()).hasMatch())
                << cell.ref.toStdString() << " holds a figure joined to a text: " << cell.value.toStdString();
        }
        static const QRegularExpression code(QStringLiteral("^[0-9]+$"));
        for (const reports::Page& page : reports::wholereport(report()))
            for (const reports::PageItem& item : page.items) {
                if (item.kind != reports::PageItem::Kind::Text || item.band == QLatin1String("pageheader") ||
                    item.band == QLatin1String("pagefooter") || item.band == QLatin1String("columnheader") ||
                    (detailonly && item.band != QLatin1String("detail")))
                    continue;
                const QString t = reports::typedtext(item).trimmed();
                // A text field's cell (a number of order 2.1, a code) is the
                // text it prints.
                const reports::ColumnDef* col = item.band == QLatin1String("detail") ? report().column(item.name) : nullptr;
                const int field = col ? report().fieldindex(col->field) : -1;
                const bool textfield =
                    field >= 0 && report().definition().fields[field].kind == reports::FieldKind::Text;
                if (printedfigure(t) && !t.endsWith(QLatin1Char('%')) && !textfield) {
                    const double v = num::val(QString(t).remove(QLatin1Char(',')));
                    EXPECT_TRUE(std::any_of(numbers.cbegin(), numbers.cend(), [v](double n) { return std::abs(n - v) < 1e-9; }))
                        << "the figure " << t.toStdString() << " (" << item.band.toStdString() << " "
                        << item.name.toStdString() << ") is no number of the workbook";
                } else if (item.band == QLatin1String("detail") &&
                           (item.name.contains(QStringLiteral("编码")) || item.name.contains(QStringLiteral("编号"))) &&
                           code.match(t).hasMatch()) {
                    EXPECT_TRUE(texts.contains(t)) << "the code " << t.toStdString() << " is no text of the workbook";
                } else if ((item.name.contains(QStringLiteral("编码")) || item.name.contains(QStringLiteral("编号"))) &&
                           code.match(t).hasMatch()) {
                    // A code of a band (表-09's item and main material codes, a
                    // bill's code over its analysis): a text of the workbook,
                    // or a word of one where a label shares its cell.
                    EXPECT_TRUE(std::any_of(texts.cbegin(), texts.cend(),
                                            [&t](const QString& text) {
                                                return text.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(t);
                                            }))
                        << "the code " << t.toStdString() << " of a band (" << item.name.toStdString()
                        << ") is no text of the workbook";
                }
            }
    }

    static int failures() {
        return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    }

    // Clicks every report of the catalogue and checks it by its rule (one
    // of `own` before the building ones); a report paged by bill is checked
    // bill by bill. With `mustprint`, a report with a detail grid prints
    // lines (the cover has none). The titles checked.
    // With `addsup` false only that: each report prints, its figures whole.
    QStringList checkcatalogue(const std::vector<Rule>& own = {}, bool mustprint = false, bool addsup = true) {
        printedbillparts().clear();
        printedfees().clear();
        readwindow();
        openreporttab();
        // 自动编页码 on: each page prints its running number too.
        if (!report().toggles.pagenumbers) reportbar("butbh");
        QStringList titles;
        for (QTreeWidgetItem* item : reportnodes()) {
            const QString title = item->text(0);
            SCOPED_TRACE(title.toStdString());
            click(item);
            EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
            prompts().clear();
            const Rule* rule = nullptr;
            for (const Rule& r : own)
                if (title == QString::fromUtf8(r.title)) rule = &r;
            if (!rule) rule = ruleof(title);
            EXPECT_NE(rule, nullptr) << "a report without a rule";
            if (!rule) continue;
            titles << title;
            const int bills = qMax(1, report().billpagecount);
            for (int bill = 1; bill <= bills; ++bill) {
                SCOPED_TRACE(QStringLiteral("bill %1").arg(bill).toStdString());
                if (bill > 1) reportbar("butnext");
                const Printed printed = readpages(report());
                if (mustprint && !rule->aftercalculator && !report().definition().detail.columns.isEmpty()) {
                    EXPECT_FALSE(printed.lines.isEmpty()) << "a report that prints nothing of the project";
                }
                const int before = failures();
                const QStringList broken = brokenfigures(report().pages());
                EXPECT_TRUE(broken.isEmpty()) << "figures not whole on the page:\n"
                                              << broken.join(QLatin1Char('\n')).toStdString();
                // A budget book's numbers (1.1.1.1 of a project list) and
                // codes (a bill's 12 digits) stand whole in their columns.
                if (title.contains(QStringLiteral("带取费"))) {
                    const QStringList cut = brokencodes(report().pages(), {QStringLiteral("序号"), QStringLiteral("编码")});
                    EXPECT_TRUE(cut.isEmpty()) << "numbers and codes broken over lines:\n"
                                               << cut.join(QLatin1Char('\n')).toStdString();
                }
                if (addsup) checkrule(printed, *rule, shown, bill - 1);
                if (alsocheck) alsocheck(title, printed);
                if (failures() > before) ADD_FAILURE() << "the report printed:\n" << printed.dump.toStdString();
            }
            // The report as a file or the printer takes it, every bill of a
            // report paged by bill: page k of N prints 第k页 共N页 and, the
            // report clicked, the running number k.
            checkpagenumbers(pagetexts(reports::wholereport(report())), 1);
            checkworkbook();
        }
        return titles;
    }
};

TEST_F(EveryReport, OfTheBillTemplateAddsUp) {
    // A bill on the measures sheet too, under its 脚手架工程 heading.
    estimatewithmeasuresbill();
    if (HasFatalFailure() || HasFailure()) return;
    buylabourdearer();
    if (HasFatalFailure()) return;
    const QStringList titles = checkcatalogue();
    EXPECT_TRUE(titles.contains(QStringLiteral("分部分项工程量清单计价表")));
}

// The bill template's estimate with a fourth bill, doors (010801001, 20
// 樘), whose quota A4-1 (20 m2) lists the door as its main material,
// bought at 700.00 a m2: the door is part of its bill's price on every
// report (表-09 prints it in its 主材费 and in 其中材料费), never a line of
// rounding.
TEST_F(EveryReport, OfABillProjectWithAMainMaterialAddsUp) {
    startwithnewproject(QStringLiteral("演示综合楼"));
    if (HasFatalFailure()) return;
    typeestimate(true);
    if (HasFatalFailure() || HasFailure()) return;
    const qint64 third = qint64(number(
        QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND bg = 1 AND lb = '清单' ORDER BY syid DESC").arg(unit)));
    quota(1, bill(third, "010801001", 20), "A4-1", 20);
    if (HasFatalFailure() || HasFailure()) return;
    changemarketprice(QStringLiteral("主材"), QStringLiteral("510001"), 700);
    buylabourdearer();
    if (HasFatalFailure() || HasFailure()) return;
    ASSERT_EQ(number(QStringLiteral("SELECT zcf FROM tjb WHERE glid = %1 AND lb = '主材' AND deh = '510001'").arg(unit)),
              700);
    const QStringList titles = checkcatalogue();
    EXPECT_TRUE(titles.contains(QStringLiteral("工程量清单综合单价分析表")));
    // With GUJIA_GALLERY set, 表-09 of each bill is saved there as printed.
    if (const QString gallery = qEnvironmentVariable("GUJIA_GALLERY"); !gallery.isEmpty()) {
        QDir().mkpath(gallery);
        ASSERT_TRUE(showreport(QStringLiteral("工程量清单综合单价分析表")));
        for (int bill = 1; bill <= report().billpagecount; ++bill) {
            if (bill > 1) reportbar("butnext");
            EXPECT_TRUE(savepage(report().pages().first(), gallery + QStringLiteral("/66_bill_analysis_%1.png").arg(bill)));
        }
    }
}

// A quota budget has no bills: its catalogue lists no report that can
// print nothing of it (the bill list 清单项目定额组成表), and every report
// with lines prints lines of the estimate.
TEST_F(EveryReport, OfTheQuotaTemplateAddsUp) {
    pricedestimate(false);
    if (HasFatalFailure()) return;
    const QStringList titles = checkcatalogue({}, true);
    EXPECT_TRUE(titles.contains(QStringLiteral("建筑工程预算书")));
    EXPECT_FALSE(titles.contains(QStringLiteral("清单项目定额组成表")));
}

// Two units, the second a copy (复制工程, 粘贴工程) whose first bill is
// then cut to 100 m3: every report of the second unit prints its own
// figures, the project's lists both.
TEST_F(EveryReport, OfTheSecondUnitOfAProjectAddsUp) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(7);
    settle();
    readwindow();
    const double first = unittotal();
    clickunit(QStringLiteral("演示单位工程"));
    unittreemenu(QStringLiteral("演示单位工程"), "Toolcopy");
    unittreemenu(QStringLiteral("演示单位工程"), "Toolpase");
    clickunit(QStringLiteral("演示单位工程"), 1);
    ASSERT_NE(*session()->curunit, unit);
    unit = *session()->curunit;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const qint64 bill1 = qint64(number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND deh = '010101003001'").arg(unit)));
    typeat(1, rowat(1, bill1), 8, QStringLiteral("100"));
    recalculate();
    readwindow();
    shown.unittotals = {first, unittotal()};
    EXPECT_GT(std::abs(shown.unittotals[1] - first), 1);
    checkcatalogue();
}

// A bill project of the size of an ordinary building (about 10 million
// yuan): the demo's three bills typed with large quantities (a bill of one
// 项 over a whole site's excavation: a 综合单价 of seven figures), 普工
// bought dearer, 汇总计算. Every report of the catalogue adds up as the
// other projects' do and prints every figure whole in its cell or box; the
// bill list and 表-09 print the same figures whole in the PDF the report bar
// writes and in what the print command draws.
TEST_F(EveryReport, OfABillProjectOfTenMillionPrintsEveryFigureWhole) {
    startwithnewproject(QStringLiteral("演示综合楼"));
    if (HasFatalFailure()) return;
    typebills({{"010101003", 1, {{"A1-5", 30000}, {"A1-21", 30000}}},
               {"011102003", 20000, {{"A6-8", 20000}, {"A6-1", 20000}, {"A6-2*2", 20000}}},
               {"011407001", 50000, {{"A9-4", 50000}, {"A9-5", 50000}}}},
              true);
    if (HasFatalFailure() || HasFailure()) return;
    buylabourdearer();
    if (HasFatalFailure() || HasFailure()) return;
    EXPECT_GT(total(), 9e6);
    EXPECT_LT(total(), 11e6);
    // The excavation bill's 综合单价 has seven figures before its point.
    const double excavation =
        number(QStringLiteral("SELECT dj FROM tjb WHERE glid = %1 AND deh = '010101003001'").arg(unit));
    EXPECT_GE(excavation, 1e6);

    const QStringList titles = checkcatalogue({}, true);
    EXPECT_TRUE(titles.contains(QStringLiteral("工程量清单综合单价分析表")));

    // What the preview shows, the PDF of the report bar and the print: each
    // figure of the page a word of its own in the file's text.
    const QString folder = tempDir() + QStringLiteral("/导出");
    QDir().mkpath(folder);
    ui::setdocumentopener([](const QString&) { return true; });
    for (const char* title : {"分部分项工程量清单计价表", "工程量清单综合单价分析表"}) {
        SCOPED_TRACE(title);
        ASSERT_TRUE(showreport(QString::fromUtf8(title)));
        QStringList figures;
        for (const reports::Page& page : shownpages())
            for (const reports::PageItem& item : page.items)
                if (item.kind == reports::PageItem::Kind::Text && printedfigure(reports::typedtext(item)))
                    figures << reports::typedtext(item);
        EXPECT_TRUE(figures.contains(num::format(excavation, QStringLiteral("0.00"))))
            << figures.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(brokenfigures(shownpages()).isEmpty()) << brokenfigures(shownpages()).join('\n').toStdString();
        const QString pdf = folder + QLatin1Char('/') + QString::fromUtf8(title) + QStringLiteral(".pdf");
        common::setFileChooser(std::make_unique<OneFile>(pdf));
        reportbar("butpdf");
        common::setFileChooser(nullptr);
        ASSERT_TRUE(QFile::exists(pdf));
        // The print command draws the pages the preview shows on the printer.
        const QString printed = folder + QLatin1Char('/') + QString::fromUtf8(title) + QStringLiteral("-打印.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        printer.setFullPage(true);
        ASSERT_TRUE(reports::paintpages(report().pages(), printer));
        // With GUJIA_GALLERY set, the first page as printed is saved there.
        if (const QString gallery = qEnvironmentVariable("GUJIA_GALLERY"); !gallery.isEmpty()) {
            QDir().mkpath(gallery);
            EXPECT_TRUE(savepage(report().pages().first(),
                                 gallery + QStringLiteral("/65_ten_million_%1.png").arg(QString::fromUtf8(title))));
        }
        for (const QString& file : {pdf, printed}) {
            const QStringList words = pdftext(file).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            for (const QString& figure : std::as_const(figures))
                EXPECT_TRUE(words.contains(figure)) << figure.toStdString() << " is not whole in " << file.toStdString();
        }
        // The workbook holds each figure as a number.
        const QString book = folder + QLatin1Char('/') + QString::fromUtf8(title) + QStringLiteral(".xlsx");
        common::setFileChooser(std::make_unique<OneFile>(book));
        reportbar("butexcel");
        common::setFileChooser(nullptr);
        const auto sheets = reports::readxlsx(book);
        ASSERT_TRUE(sheets && !sheets->isEmpty()) << book.toStdString();
        QList<double> numbers;
        for (const reports::XlsxCell& cell : sheets->first().cells)
            if (cell.number) numbers << num::val(cell.value);
        EXPECT_TRUE(std::any_of(numbers.begin(), numbers.end(), [&](double v) { return std::abs(v - excavation) < 0.005; }))
            << "the excavation's 综合单价 " << excavation << " is no number of the workbook";
    }
    ui::setdocumentopener(nullptr);
}

// A power line's resources are those of its items of sheet 1, at market
// prices: each resource list (equipment counted) closes at the fee
// summary's 直接工程费 and 价差 as it prints them, what its lines' rounding
// leaves of it on its 尾差 line.
std::vector<Rule> linesdirectcost() {
    std::vector<Rule> own;
    for (const auto& [title, box] :
         {std::pair{"工料机汇总表", "市场合价合计"}, std::pair{"汇总工料机表", "市场合价合计"},
          std::pair{"分部分项工料机汇总表(分类)", "金额合计"},
          std::pair{"分部分项工料机汇总表(主材材料)", "金额合计"},
          std::pair{"分部分项工料机汇总表(主材设备)", "金额合计"},
          std::pair{"分部分项工料机汇总表(主材及设备)", "金额合计"}}) {
        // One figure for the one thing: the fee summary's, not the tab's
        // amounts summed (a cent off it where their roundings differ).
        Rule r = *ruleof(QString::fromUtf8(title));
        r.shown = {{Shown::Where::Box, box, nullptr, nullptr,
                    [](const Window& w) -> std::optional<double> {
                        const auto direct = w.fee(QStringLiteral("直接工程费")),
                                   diff = w.fee(QStringLiteral("价差"));
                        if (!direct || !diff) return std::nullopt;
                        return *direct + *diff;
                    },
                    "the fee summary's 直接工程费 and 价差"}};
        own.push_back(r);
    }
    return own;
}

// The power line, typed into its template (a division of its own with its
// items under a template division), 普工 bought dearer, 汇总计算: its
// headings count their items' parts up to the top row, every report of its
// catalogue prints the line's figures, and its investment is per km.
TEST_F(EveryReport, OfThePowerLineAddsUp) {
    pricedline();
    if (HasFatalFailure() || HasFailure()) return;
    // Each report of the line's catalogue prints the line's figures.
    const QStringList titles = checkcatalogue(linesdirectcost(), true);
    EXPECT_TRUE(titles.contains(QStringLiteral("送电工程工地运输重量计算表")));
    // The fee summary's overhead and profit are those of the line's items
    // on both sheets: each item's per unit times its quantity, as the sheets
    // show them (each figure rounded as shown).
    for (const auto& [fee, part] : {std::pair{"企业管理费", "单价(元)-管理费"}, std::pair{"利润", "单价(元)-利润费"}}) {
        SCOPED_TRACE(fee);
        double items = 0, slack = 0.005;
        for (const Row& r : shown.tables[Source::Sheet])
            if (r.value(QStringLiteral("lb")) == QStringLiteral("子目")) {
                const double perunit = num::val(r.value(QString::fromUtf8(part)));
                const double quantity = num::val(r.value(QStringLiteral("gcl")));
                items += perunit * quantity;
                slack += 0.005 * std::abs(quantity) + 0.0005 * std::abs(perunit);
            }
        EXPECT_GT(items, 0);
        EXPECT_NEAR(shown.fee(QString::fromUtf8(fee)).value_or(0), items, slack);
    }
}

// The power line as its template makes it, priced by 汇总计算 alone: every
// report adds up as printed, its fee budget's overhead and profit those of
// the fee summary (918.91 and 612.63 where its items' fee values, worked
// again, make 918.93 and 612.62).
TEST_F(EveryReport, OfTheFreshPowerLineAddsUp) {
    startwithnewproject(QStringLiteral("演示送电线路一期"), QStringLiteral("演示送电线路"));
    if (HasFatalFailure()) return;
    unit = *session()->curunit;
    recalculate();
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    const QStringList titles = checkcatalogue(linesdirectcost());
    EXPECT_TRUE(titles.contains(QStringLiteral("费用预算表")));
    EXPECT_EQ(shown.fee(QStringLiteral("企业管理费")).value_or(0), 918.91);
    EXPECT_EQ(shown.fee(QStringLiteral("利润")).value_or(0), 612.63);
}

// The power line with its quantities typed (the foundation 2003 at 30, A1-5
// inserted under it at 30, the door frame 2007 at 20, the foundation's steel
// 2004 at 52), 普工 at 110 and 汇总计算: every report of the catalogue adds
// up as printed, each fee the fee summary's and each index named as what
// it divides.
TEST_F(EveryReport, OfThePowerLineWithItsQuantitiesTypedAddsUp) {
    startwithnewproject(QStringLiteral("演示送电线路一期"), QStringLiteral("演示送电线路"));
    if (HasFatalFailure()) return;
    unit = *session()->curunit;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const int quantity = int(number(QStringLiteral("SELECT col FROM bg WHERE bgid = 1 AND gs = 'gcl'")));
    ASSERT_GT(quantity, 0);
    typeat(1, rowat(1, 2003), quantity, QStringLiteral("30"));
    quota(1, 2003, "A1-5", 30);
    if (HasFatalFailure()) return;
    typeat(1, rowat(1, 2007), quantity, QStringLiteral("20"));
    typeat(1, rowat(1, 2004), quantity, QStringLiteral("52"));
    buylabourdearer();
    if (HasFatalFailure() || HasFailure()) return;
    const QStringList titles = checkcatalogue(linesdirectcost(), true);
    EXPECT_TRUE(titles.contains(QStringLiteral("费用预算表")));
    EXPECT_TRUE(titles.contains(QStringLiteral("工料机汇总表")));
}

// The line's first excavation typed as 39 m3 and 汇总计算: its total
// budget's outermost lines (基础工程, 终端配电房 and what they leave of the
// investment) are 66.758…, 16.337… and 16.905… % of it, each rounded 100.01
// in all; printed, they add up to the 100.00 of the ratio line.
TEST_F(EveryReport, ALinesTotalBudgetSharesAddUpToAHundred) {
    pricedline();
    if (HasFatalFailure() || HasFailure()) return;
    const qint64 dug = qint64(
        number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND bg = 1 AND deh = 'A1-5' ORDER BY syid").arg(unit)));
    const int quantity = int(number(QStringLiteral("SELECT col FROM bg WHERE bgid = 1 AND gs = 'gcl'")));
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    typeat(1, rowat(1, dug), quantity, QStringLiteral("39"));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT gcl FROM tjb WHERE id = %1").arg(dug)), 0.39);
    recalculate();
    readwindow();
    openreporttab();
    ASSERT_TRUE(showreport(QStringLiteral("总预算表")));
    const Printed printed = readpages(report());
    outersharesmake100(printed.lines, shown);
    EXPECT_FALSE(HasFailure()) << printed.dump.toStdString();
}

}  // namespace
}  // namespace gj::test

// ---- a substation priced through the program's own roads ----
//
// A substation's building works come in from another program's cost file
// (导入造价文件, a .BWEPC file: two single works, one of them divided, two
// fee tables, estimate items and a lump sum, a main material the owner
// supplies and equipment); the concrete's quantity is typed and 建筑工 is
// bought dearer in 工料机汇总, then 汇总计算. Every report of 变电预算模板's
// catalogue is read as above, by the rule of its title, where a power budget
// prints what the building templates' rules cannot say: its items' unit
// prices hold their fees and tax, its summary closes on 工程静态投资, its
// price difference bears its own tax, and its fee budget puts the single
// works side by side.

#include "../../exchange/foreign/bwepc_fixture.h"

namespace gj::test {
namespace {

// Each sheet's works stand in their own lines of a substation's total
// budget: a line that names a heading of the building sheet prints its
// total as 建筑工程费, one that names a heading of the installation sheet its
// total as 安装工程费 (a name both sheets give a heading, both); a line of
// neither (what the headings leave of the investment) holds none of them.
void eachsheetinitslines(const QList<Line>& lines, const Window& w) {
    QSet<const Row*> used;
    const auto headingof = [&](const QString& sheet, const QString& name) -> const Row* {
        for (const Row& r : w.tables[Source::Sheet])
            if (r.value(QStringLiteral("bg")) == sheet && !used.contains(&r) &&
                QStringList({QStringLiteral("工程"), QStringLiteral("单项"), QStringLiteral("分部")})
                    .contains(r.value(QStringLiteral("lb"))) &&
                !name.isEmpty() && r.value(QStringLiteral("mc")).trimmed().endsWith(name)) {
                used.insert(&r);
                return &r;
            }
        return nullptr;
    };
    int named = 0;
    for (const Line& l : lines) {
        const QString kind = l.value(QStringLiteral("@类别"));
        if (kind == QStringLiteral("比例") || kind == QStringLiteral("指标")) continue;
        const QString name = l.value(QStringLiteral("名称"));
        const Row* building = headingof(QStringLiteral("1"), name);
        const Row* installation = headingof(QStringLiteral("10"), name);
        if (!building && !installation) continue;
        ++named;
        const auto hj = [](const Row* r) { return r ? num::val(r->value(QStringLiteral("hj"))) : 0.0; };
        EXPECT_NEAR(figure(l, QStringLiteral("建筑工程费")).value_or(0), asprinted(l, QStringLiteral("建筑工程费"), hj(building)),
                    kExact)
            << "the building works of " << describe(l).toStdString();
        EXPECT_NEAR(figure(l, QStringLiteral("安装工程费")).value_or(0),
                    asprinted(l, QStringLiteral("安装工程费"), hj(installation)), kExact)
            << "the installation works of " << describe(l).toStdString();
    }
    EXPECT_GT(named, 0) << "no line of a heading";
}

class EveryReportOfASubstation : public EveryReport {
protected:
    // The rows the window's other-fee tab shows of a fee table (feetable5
    // 建筑价差, feetable6 安装价差) by name: their amounts.
    QHash<QString, double> yeardifference;

    // The program started without a project, the quick wizard closed, and
    // 导入造价文件 (miFgj) given the cost file: the new project made from
    // 变电预算模板 opens in its window.
    void importsubstation() {
        const QString file = bwepcfile(QStringLiteral("station"), QStringLiteral("演示变电站"));
        startwithoutproject();
        if (HasFatalFailure()) return;
        ASSERT_EQ(session(), nullptr);
        common::setFileChooser(std::make_unique<OneFile>(file));
        const QList<QAction*> tools = main()->findChildren<QAction*>(QStringLiteral("miFgj"));
        ASSERT_FALSE(tools.isEmpty());
        tools.first()->trigger();
        settle();
        common::setFileChooser(nullptr);
        ASSERT_TRUE(session()) << prompts().texts().join('\n').toStdString();
        prompts().clear();
        showatroadsize();
        unit = *session()->curunit;
    }

    // 现浇混凝土基础 typed as 50 m3 (5 of its 10 m3) on the building sheet, 建筑工 bought
    // at 130.00 a 工日 in 工料机汇总, 汇总计算.
    void pricesubstation() {
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        const qint64 concrete = qint64(number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND deh = 'YT2-1'").arg(unit)));
        const int quantity = int(number(QStringLiteral("SELECT col FROM bg WHERE bgid = 1 AND gs = 'gcl'")));
        ASSERT_GT(concrete, 0);
        ASSERT_GT(quantity, 0);
        typeat(1, rowat(1, concrete), quantity, QStringLiteral("50"));
        EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT gcl FROM tjb WHERE id = %1").arg(concrete)), 5);
        changemarketprice(QStringLiteral("R0001"), 130);
        recalculate();
        EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    }

    // What the window shows, the unit's total its 工程静态投资, and the
    // price-difference tables of the other-fee tab.
    void readsubstation() {
        window()->sstab1(0)->setCurrentIndex(7);
        settle();
        for (const Row& r : gridrows(18, {{QStringLiteral("mc"), QStringLiteral("mc")}, {QStringLiteral("je"), QStringLiteral("je")}}))
            if (r.value(QStringLiteral("mc")) == QStringLiteral("工程静态投资")) shown.unittotals = {num::val(r.value(QStringLiteral("je")))};
        ASSERT_EQ(shown.unittotals.size(), 1) << "no 工程静态投资 on the project summary";
        window()->sstab1(0)->setCurrentIndex(3);
        settle();
        for (const int kind : {5, 6}) {
            QAction* tool = window()->abar1(1)->findChild<QAction*>(QStringLiteral("feetable%1").arg(kind));
            ASSERT_TRUE(tool) << kind;
            tool->trigger();
            settle();
            for (const Row& r : gridrows(11, {{QStringLiteral("mc"), QStringLiteral("mc")}, {QStringLiteral("je"), QStringLiteral("je")}}))
                if (!r.value(QStringLiteral("mc")).isEmpty())
                    yeardifference[r.value(QStringLiteral("mc"))] += num::val(r.value(QStringLiteral("je")));
        }
    }

    // The single works of the building sheet as the window shows them: their
    // totals in sheet order.
    // (A substation made from the template has no single works: its
    // headings under the top row stand for them.)
    static QList<double> singleworks(const Window& w) {
        QList<double> out;
        for (const Row& r : w.tables[Source::Sheet])
            if (r.value(QStringLiteral("bg")) == QLatin1String("1") && r.value(QStringLiteral("lb")) == QStringLiteral("单项"))
                out << num::val(r.value(QStringLiteral("hj")));
        if (!out.isEmpty()) return out;
        for (const Row& r : w.tables[Source::Sheet])
            if (r.value(QStringLiteral("bg")) == QLatin1String("1") &&
                r.value(QStringLiteral("lb")) == QStringLiteral("分部") &&
                w.topheadings.contains(r.value(QStringLiteral("mc"))))
                out << num::val(r.value(QStringLiteral("hj")));
        return out;
    }

    // The units side by side, the project summary's lines without its ratio
    // row, which a power budget's summary has none of: each line's total
    // as the project summary shows it.
    static Rule comparison() {
        Rule r = *ruleof(QStringLiteral("项目造项横项对比表"));
        r.shown = {};
        r.matches = {{"名称", Source::ProjectSummary, "金额", "je"}};
        r.filled = {"金额"};
        return r;
    }

    // A power budget's budget book with its fees: each line's labour,
    // materials, machines, main materials and the fees and tax its unit
    // price holds make its 合价; the equipment at its price, beside the works
    // (its 设备费 its quantity times its price); the top line holds the parts
    // and the equipment of every item.
    static Rule powerbudgetwithfees(const char* title, int sheet) {
        Rule r = budgetwithfees(title, sheet);
        r.sums = {{"合价", {"人工合计", "材料合计", "机械合计", "主材合计", "取费合计"}}};
        r.products = {{"合价+设备购置费", "工程量", "单价", 1, true}};
        r.extra = [](const QList<Line>& lines, const Window& w) {
            costsmaketheirtotal(lines, w);
            divisionsclose(lines, w);
            printsitsfees(lines, w);
            toplinesums(lines, {"人工合计", "材料合计", "机械合计", "主材合计", "取费合计", "设备购置费"});
            for (const Line& l : lines) {
                EXPECT_GE(figure(l, QStringLiteral("取费合计")).value_or(0), -0.005) << describe(l).toStdString();
                if (l.value(QStringLiteral("@类别")) != QStringLiteral("设备")) continue;
                EXPECT_GT(figure(l, QStringLiteral("单价")).value_or(0), 0) << "equipment without its price: "
                                                                           << describe(l).toStdString();
                EXPECT_EQ(figure(l, QStringLiteral("合价")).value_or(0), 0) << "equipment in the works' 合价: "
                                                                           << describe(l).toStdString();
            }
        };
        if (sheet == 1)
            r.shown.push_back({Shown::Where::Line, "工程", "@类别", "设备购置费", summaryline("设备购置费", "je"),
                               "the project summary's 设备购置费"});
        return r;
    }

    // The rules where a substation's reports differ from the building ones'.
    std::vector<Rule> substationrules() {
        const auto total = feeline("工程静态投资");
        const auto summary = [](const char* title, const char* name) {
            return Rule{.title = title,
                        .closings = {{name, "^工程静态投资$", 0, {"金额"}}},
                        .matches = {{name, Source::FeeSummary, "金额", "je"}, {name, Source::FeeSummary, "费率", "fl"}},
                        .shown = {{Shown::Where::Line, "工程静态投资", name, "金额", feeline("工程静态投资"),
                                   "the fee summary's 工程静态投资"}},
                        .filled = {"金额"}};
        };
        // 编制年价差: each line as the window's 建筑价差 table shows it, the
        // total the fee summary's.
        const auto year = [this](const char* title) {
            return Rule{.title = title,
                        .shown = {{Shown::Where::Line, "合计", "名称", "金额", feeline("编制年价差"),
                                   "the fee summary's 编制年价差"}},
                        .extra = [this](const QList<Line>& lines, const Window&) {
                            int matched = 0;
                            for (const Line& l : lines) {
                                const QString name = l.value(QStringLiteral("名称"));
                                if (!yeardifference.contains(name)) continue;
                                ++matched;
                                EXPECT_NEAR(figure(l, QStringLiteral("金额")).value_or(0), yeardifference[name], 0.005)
                                    << name.toStdString();
                            }
                            EXPECT_GE(matched, 5) << "lines of the window's 建筑价差";
                        }};
        };
        const auto perunit = [](const Window& w) -> std::optional<double> {
            const auto t = sheettotal(1)(w);
            if (!t || w.area == 0) return std::nullopt;
            return *t / w.area;
        };
        return {
            // Each item's unit price is labour, material, machine and the
            // fees and tax its fee program adds; the total the works'.
            {.title = "建筑工程预算书",
             .sums = {{"单价", {"人工费", "材料费", "机械费", "取费"}}},
             .products = {{"合价", "工程量", "单价", 1, true}},
             .footers = {{"合价合计", "合价"}},
             .matches = {{"定额编号", Source::Sheet, "工程量", "gcl"},
                         {"定额编号", Source::Sheet, "单价", "dj"},
                         {"定额编号", Source::Sheet, "合价", "hj"}},
             .shown = {{Shown::Where::Box, "合价合计", nullptr, nullptr, feeline("建筑工程费"),
                        "the fee summary's 建筑工程费"}},
             .filled = {"合价", "取费"},
             // A fee program adds to an item's costs: no part of a unit
             // price is below nothing (a price that leaves out its own costs
             // would show a negative fee).
             .extra =
                 [](const QList<Line>& lines, const Window&) {
                     for (const Line& l : lines)
                         for (const char* part : {"人工费", "材料费", "机械费", "取费"})
                             EXPECT_GE(figure(l, QString::fromUtf8(part)).value_or(0), 0)
                                 << part << " on " << describe(l).toStdString();
                 }},
            powerbudgetwithfees("建筑工程预算书(带取费)", 1),
            powerbudgetwithfees("安装工程预算书(带取费)", 10),
            summary("单位工程费用汇总表", "项目名称"),
            summary("单位工程汇总表", "名称"),
            {.title = "单位工程费用表带项目汇总",
             .matches = {{"名称", Source::ProjectSummary, "合价", "je"}, {"名称", Source::ProjectSummary, "设备购置费", "sbf"}},
             .shown = {{Shown::Where::Line, "工程静态投资", "名称", "合价", total, "the project summary's 工程静态投资"}},
             .filled = {"合价"},
             .extra =
                 [](const QList<Line>& lines, const Window& w) {
                     economicfigures(lines, w);
                     ofwhich(lines, w);
                 }},
            // The resources' differences before the tax the 编制年价差 adds:
            // the 小计 of the window's price-difference tables.
            {.title = "材料价差表(分实体及措施)",
             .closings = {{"编码", "^\\[(实体项目|措施项目)\\]:$", 1, {"价差合计"}},
                          {"名称", "^\\[.*\\]:$", 2, {"定额合价", "市场合价", "价差合计"}}},
             .shown = {{Shown::Where::SumOf, "^\\[(实体项目|措施项目)\\]:$", "编码", "价差合计",
                        [this](const Window&) { return std::optional<double>(yeardifference.value(QStringLiteral("小计"))); },
                        "the 小计 of the window's 建筑价差 and 安装价差"}},
             .extra = differencesofthetab},
            // The single works side by side, each line's total of them, its
            // share of the works and its amount per kV; the closing rows each
            // work's share and amount per kV.
            {.title = "费用预算表",
             .sums = {{"合计", {"费用1", "费用2", "费用3", "费用4"}}},
             .each = {{nullptr, "名称", "^合计$", "费用1", [](const Window& w) { return singleworks(w).mid(0, 1); },
                       "the first single work's total"},
                      {nullptr, "名称", "^合计$", "费用2", [](const Window& w) { return singleworks(w).mid(1, 1); },
                       "the second single work's total"}},
             .shown = {{Shown::Where::Line, "合计", "名称", "合计", sheettotal(1), "the building works' total"},
                       {Shown::Where::Line, "各项占总计(%)", "名称", "合计", constant(100), "the shares' 100 %"},
                       {Shown::Where::Line, "合计指标(元/kV)", "名称", "合计", perunit, "the works per kV"}},
             .filled = {"费用1", "费用2", "合计"},
             .extra =
                 [](const QList<Line>& lines, const Window& w) {
                     // The fee tables' lines close on their groups and the
                     // total in every column, the 土石方 items' table (no
                     // 措施费, no 间接费) as the works' one.
                     feebudgetcloses(lines, w,
                                     {{"直接费", {"直接工程费", "措施费"}},
                                      {"间接费", {"规费", "企业管理费"}},
                                      {"合计", {"直接费", "间接费", "利润", "税金"}}});
                     QSet<QString> names;
                     for (const Line& l : lines) names.insert(l.value(QStringLiteral("名称")));
                     for (const char* left : {"单价", "材机系数调整"})
                         EXPECT_FALSE(names.contains(QString::fromUtf8(left))) << left << " is no share of the works";
                 }},
            year("编制年价差计算表"),
            year("编制年价差计算表明细"),
            comparison(),
            // The works' single works and divisions, each sheet's in its own
            // lines, then what the project summary adds: the single works
            // and that last line make the static investment, their shares
            // 100 %.
            {.title = "总预算表",
             .sums = {{"合价", {"建筑工程费", "安装工程费", "设备购置费", "其他费"}}},
             .extra =
                 [total](const QList<Line>& lines, const Window& w) {
                     static const QRegularExpression division(QStringLiteral("^[0-9]+$"));
                     double sum = 0, shares = 0, installed = 0;
                     int counted = 0;
                     for (const Line& l : lines) {
                         if (division.match(l.value(QStringLiteral("序号"))).hasMatch()) continue;
                         ++counted;
                         sum += figure(l, QStringLiteral("合价")).value_or(0);
                         shares += figure(l, QStringLiteral("比例")).value_or(0);
                         installed += figure(l, QStringLiteral("安装工程费")).value_or(0);
                     }
                     EXPECT_GE(counted, 3);
                     // A line names the equipment only where it holds it
                     // (the single work whose foundations hold it does).
                     for (const Line& l : lines)
                         if (l.value(QStringLiteral("名称")).contains(QStringLiteral("设备购置费"))) {
                             EXPECT_GT(figure(l, QStringLiteral("设备购置费")).value_or(0), 0) << describe(l).toStdString();
                         }
                     EXPECT_NEAR(sum, total(w).value_or(-1), kExact);
                     EXPECT_NEAR(shares, 100, kExact);
                     // The installation column holds the static investment's
                     // installation (its works and the part of 编制年价差
                     // the project summary splits to it).
                     EXPECT_NEAR(installed, summaryline("工程静态投资", "azf")(w).value_or(-1), kExact);
                     eachsheetinitslines(lines, w);
                 }},
        };
    }

    // Every report of the catalogue clicked and checked, the substation's
    // rule before the building one; each prints lines. The titles checked.
    QStringList checksubstationcatalogue() {
        readsubstation();
        if (HasFatalFailure()) return {};
        return checkcatalogue(substationrules(), true);
    }
};

TEST_F(EveryReportOfASubstation, ImportedAndPricedEveryReportAddsUp) {
    importsubstation();
    if (HasFatalFailure()) return;
    pricesubstation();
    if (HasFatalFailure() || HasFailure()) return;
    const QStringList titles = checksubstationcatalogue();
    for (const char* title : {"建筑工程预算书", "费用预算表", "总预算表", "材料价差表(分实体及措施)", "编制年价差计算表"})
        EXPECT_TRUE(titles.contains(QString::fromUtf8(title))) << title;
    // With GUJIA_GALLERY set, the report tab showing the fee budget and the
    // budget book, and the project information, are saved as pictures there.
    if (const QString folder = qEnvironmentVariable("GUJIA_GALLERY"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        for (const auto& [title, picture] : {std::pair{"费用预算表", "60_substation_fee_budget.png"},
                                             std::pair{"建筑工程预算书", "61_substation_budget_book.png"},
                                             std::pair{"建筑工程预算书(带取费)", "63_substation_budget_book_with_fees.png"},
                                             std::pair{"分部分项工料机汇总表(不计设备)", "64_substation_resources_without_equipment.png"}}) {
            ASSERT_TRUE(showreport(QString::fromUtf8(title)));
            EXPECT_TRUE(main()->grab().save(folder + QLatin1Char('/') + QString::fromUtf8(picture)));
        }
        // The project information with the unit of its size.
        window()->sstab1(0)->setCurrentIndex(0);
        settle();
        EXPECT_TRUE(main()->grab().save(folder + QStringLiteral("/62_substation_information.png")));
    }
}

}  // namespace
}  // namespace gj::test

// ---- a project of each shipped template, with what an estimate holds ----
//
// A project made by the quick wizard from each shipped template (the bill
// of quantities, the quota budget, the power line, the substation, and the
// waterway dredging budget in the waterway region's own folder), a
// quota item typed under one of its headings, and through the program's
// commands: a main material (插入主材) and a piece of equipment (插入设备)
// below the item, a material the owner supplies (甲供材) and one at a
// provisional price (暂定材料) picked in 工料机汇总's supply list, and a
// material's price worked out by the transport cost calculator; then
// 汇总计算. Every report of the template's catalogue adds up by the rule of
// its title (above) and prints an amount in each money column; each
// resource priced into an item is listed in every resource summary; no fee
// is below nothing; the fee summary's total is the estimate's.

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "prices/transport_costs.h"

namespace gj::test {
namespace {

struct ShippedTemplate {
    const char* name;     // the template, as the quick wizard lists it (the substation's is opened as a copy)
    const char* project;  // the project's name
    const char* heading;  // the template's heading the item goes under (tjb.mc); empty: the sheet's new 子项
    const char* division;  // a division typed under that 子项 for the item, else empty
    const char* bill;      // the bill the item goes under (bill templates), else empty
    const char* item;      // the quota item typed
    double quantity;
    bool wizard = true;  // made by the quick wizard, else a copy of the template opened (打开)
    const char* region = "";  // the region file of the user's folder (a region of its own), else the demo region's
    const char* book = "建筑工程预算书(带取费)";  // the book of the works with their fees
    // The wizard applies the project list its library offers (演示建筑工程目录:
    // 工程 › 单项 › 分部 › 分项), and the item (under a bill of the bill
    // template) goes under a 分项 of it. (The power library offers none.)
    bool list = false;
};

// (A substation's reports read by the power budget's rules.)
class EveryReportOfATemplate : public EveryReportOfASubstation,
                               public ::testing::WithParamInterface<ShippedTemplate> {
protected:
    // 工料机汇总, 全部 › 材料 clicked: the codes of the materials it lists.
    QStringList materialsshown() {
        window()->sstab1(0)->setCurrentIndex(4);
        settle();
        QTreeWidget* tree = window()->tree1(5);
        EXPECT_TRUE(tree && tree->topLevelItem(0));
        if (!tree || !tree->topLevelItem(0)) return {};
        QTreeWidgetItem* materials = nullptr;
        for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
            if (tree->topLevelItem(0)->child(i)->text(0) == QStringLiteral("材料"))
                materials = tree->topLevelItem(0)->child(i);
        EXPECT_TRUE(materials);
        if (!materials) return {};
        tree->setCurrentItem(materials);
        emit tree->itemClicked(materials, 0);
        settle();
        QStringList codes;
        grid::GridData& g = data(12);
        for (int r = g.fixedRows(); r < g.rowCount(); ++r)
            if (!g.text(r, 1).isEmpty()) codes << g.text(r, 1);
        return codes;
    }

    // 运杂费计算 for a material: one delivery place taking it all, one route
    // of 30 km at 0.822 a km, 24.66 a unit; closed, the calculator writes
    // it, and the price through the project's material price formula where
    // it has one (a project without a formula keeps its price).
    void freightof(const QString& code) {
        const double before = number(QStringLiteral("SELECT scdj FROM cjb WHERE cjid = '%1'").arg(code));
        freight30km(code);
        EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
        EXPECT_MONEY_EQ(number(QStringLiteral("SELECT dwyf FROM cjb WHERE cjid = '%1'").arg(code)), 24.66);
        if (!session()->matpriceformula.isEmpty()) {
            EXPECT_NE(number(QStringLiteral("SELECT scdj FROM cjb WHERE cjid = '%1'").arg(code)), before)
                << "the calculator's freight is not in the price of " << code.toStdString();
        }
    }

    // 主材定额价合计 (dezc) holds the unit's main materials only: its 主材
    // rows and the materials the library lists as main materials (a
    // three-materials class SCBH of 1 or more); no labour, no machine is
    // one, in the summary or the price list. The figure `main` of the 主材
    // rows is given.
    void mainmaterialsonly(double main) {
        QSet<QString> listed;
        for (db::Recordset rs = session()->libraries.quotalibdb->query(QStringLiteral("SELECT cjid, SCBH FROM cjb"));
             !rs.eof(); rs.moveNext()) {
            bool ok = false;
            if (rs.text(QStringLiteral("SCBH")).trimmed().toDouble(&ok) >= 1 && ok)
                listed.insert(rs.text(QStringLiteral("cjid")));
        }
        double classed = 0;
        for (db::Recordset rs = session()->projectdb->query(QStringLiteral(
                 "SELECT cjid, dedj * shl AS amount FROM rcj WHERE coalesce(sc, 0) <> 0 AND cjlb = 2"));
             !rs.eof(); rs.moveNext())
            if (listed.contains(rs.text(QStringLiteral("cjid")))) classed += rs.number(QStringLiteral("amount"));
        EXPECT_NEAR(number(QStringLiteral("SELECT je FROM xtbl WHERE glid = %1 AND bl = 'dezc'").arg(unit)),
                    main + classed, 0.005)
            << "主材定额价合计";
        for (const char* table : {"rcj", "cjb"})
            EXPECT_EQ(text(QStringLiteral("SELECT group_concat(cjid) FROM %1 WHERE cjlb IN (1, 3) AND "
                                          "coalesce(zc, 0) <> 0")
                               .arg(QLatin1String(table))),
                      QString())
                << table << ": labour or machines as main materials";
    }

    // The resources priced into the unit's rows (its items, main materials
    // and equipment): each row's own, a composite's through its parts; not
    // the amounts in yuan an item's composition may carry (人工调整, 材料调整,
    // 机械调整, 管理费, an item fee, a conversion's material adjustment).
    QStringList pricedresources() {
        QStringList codes;
        for (db::Recordset rs = session()->projectdb->query(
                 QStringLiteral(
                     "SELECT DISTINCT h.cjid FROM hlb h JOIN tjb t ON t.id = h.id WHERE t.glid = ? "
                     "AND coalesce(t.gcl, 0) <> 0 AND coalesce(h.shl, 0) <> 0 AND h.cjlb <> 4 "
                     "AND h.cjid NOT IN (SELECT phid FROM cjphb) "
                     "AND h.cjid NOT IN ('rgtz', 'cltz', 'jxtz', 'glf', 'clzj') AND h.cjid NOT LIKE 'gcftz%' "
                     "ORDER BY h.cjid"),
                 {unit});
             !rs.eof(); rs.moveNext())
            codes << rs.text(QStringLiteral("cjid"));
        return codes;
    }

    // The catalogue's books with fees, the fee lines of each division shown
    // (option 27 on), each clicked again and checked by its rule (one of
    // `own` before the building ones).
    void checkbookswithfees(const std::vector<Rule>& own) {
        session()->optionflags[27] = -1;
        for (const char* title : {"建筑工程预算书(带取费)", "措施项目预算书(带取费)", "安装工程预算书(带取费)"}) {
            SCOPED_TRACE(title);
            QTreeWidgetItem* item = node(QString::fromUtf8(title));
            if (!item) continue;
            click(item);
            const Printed printed = readpages(report());
            const int before = failures();
            EXPECT_FALSE(std::none_of(printed.lines.cbegin(), printed.lines.cend(), [](const Line& l) {
                return l.value(QStringLiteral("名称")) == QStringLiteral("小计：");
            })) << "no division's fee lines";
            const Rule* rule = ruleof(QString::fromUtf8(title));
            for (const Rule& r : own)
                if (QString::fromUtf8(r.title) == QString::fromUtf8(title)) rule = &r;
            ASSERT_TRUE(rule);
            checkrule(printed, *rule, shown, 0);
            const QStringList cut = brokencodes(report().pages(), {QStringLiteral("序号"), QStringLiteral("编码")});
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
            if (failures() > before) ADD_FAILURE() << "the report printed:\n" << printed.dump.toStdString();
        }
    }
};

TEST_P(EveryReportOfATemplate, AddsUpWithWhatAnEstimateHolds) {
    const ShippedTemplate& t = GetParam();
    if (*t.region) {
        // The user's folder holds the region's file alone (the first
        // region file of a folder chooses its region); its wizard offers
        // the template first.
        const QDir folder(programFolder());
        for (const QString& other : folder.entryList({QStringLiteral("*.sys")}, QDir::Files)) {
            if (other == QString::fromUtf8(t.region)) continue;
            ASSERT_TRUE(QFile::remove(folder.filePath(other))) << other.toStdString();
        }
        ASSERT_TRUE(folder.exists(QString::fromUtf8(t.region)));
        QTimer driver;
        onwizard(driver, [&](app::Frmxd* w) {
            EXPECT_EQ(w->combo1(4)->currentText(), QString::fromUtf8(t.name));
            makeinwizard(w, QString::fromUtf8(t.project), QString::fromUtf8(t.name), false);
        });
        startprogram({QStringLiteral("gujia")});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(session()) << prompts().texts().join('\n').toStdString();
        showatroadsize();
    } else if (t.wizard) {
        startwithnewproject(QString::fromUtf8(t.project), QString::fromUtf8(t.name), t.list);
    } else {
        startwithoutproject();
        if (HasFatalFailure()) return;
        opentemplatecopy(
            QString::fromUtf8(t.name),
            tempDir() + QLatin1Char('/') + QString::fromUtf8(t.project) + QStringLiteral(".vxqd"));
        showatroadsize();
        if (HasFatalFailure()) return;
        // The substation's size, 220 kV, typed on 工程信息 (the wizard asks a
        // new project's).
        window()->sstab1(0)->setCurrentIndex(0);
        settle();
        const int size = data(0).findRow(QStringLiteral("jzmj"), data(0).fixedRows(), 1);
        ASSERT_GE(size, data(0).fixedRows());
        typeat(0, size, 3, QStringLiteral("220"));
        EXPECT_EQ(text(QStringLiteral("SELECT nr FROM gcxx WHERE bl = 'jzmj'")), QStringLiteral("220"));
    }
    if (HasFatalFailure()) return;
    unit = *session()->curunit;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    qint64 under = 0;
    if (*t.heading) {
        under = qint64(
            number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND bg = 1 AND mc = '%2' ORDER BY syid")
                       .arg(unit)
                       .arg(QString::fromUtf8(t.heading))));
    } else {
        click(QStringLiteral("miEgc"));
        under = idat(1, data(1).currentRow());
        // 插入子项 under the top row makes a single work (单项), under that a
        // division (分部).
        const int name = int(number(QStringLiteral("SELECT col FROM bg WHERE bgid = 1 AND gs = 'mc'")));
        for (const char* level : {"土建工程", t.division}) {
            if (!*t.division) break;
            under = newrow(1, under, "miEgc");
            typeat(1, rowat(1, under), name, QString::fromUtf8(level));
        }
        if (*t.division) {
            EXPECT_EQ(text(QStringLiteral("SELECT lb FROM tjb WHERE id = %1").arg(under)),
                      QStringLiteral("分部"));
        }
    }
    ASSERT_GT(under, 0) << t.heading;
    if (*t.bill) under = bill(under, t.bill, t.quantity);
    if (HasFatalFailure() || HasFailure()) return;
    const qint64 item = quota(1, under, t.item, t.quantity);
    if (HasFatalFailure() || HasFailure()) return;
    const qint64 material = insertmaterial("miEzc", item, {"镀锌扁钢", "t", 1.2, 3900, 3900});
    const qint64 equipment = insertmaterial("miESB", item, {"潜水泵", "台", 2, 1500, 1500});
    if (HasFatalFailure() || HasFailure()) return;
    recalculate();
    mainmaterialsonly(1.2 * 3900);
    // The item's materials, as 工料机汇总 lists them.
    const QStringList priced = pricedresources();
    QStringList materials;
    for (const QString& code : materialsshown())
        if (priced.contains(code)) materials << code;
    // An item of a single material (a dredging quota's wire rope): the main
    // material inserted is bought at a provisional price.
    if (materials.size() == 1) materials << text(QStringLiteral("SELECT cjid FROM hlb WHERE id = %1").arg(material));
    ASSERT_GE(materials.size(), 2) << materials.join(' ').toStdString();
    supplyof(materials[0], QStringLiteral("甲供材"));
    supplyof(materials[1], QStringLiteral("暂定材料"));
    if (HasFatalFailure()) return;
    freightof(materials.value(2, materials[0]));
    // The item's first labour bought a fifth dearer than the library prices it.
    const QString labour = text(
        QStringLiteral("SELECT h.cjid FROM hlb h WHERE h.id = %1 AND h.cjlb = 1 ORDER BY h.cjid").arg(item));
    ASSERT_FALSE(labour.isEmpty());
    changemarketprice(labour, num::roundHalfAway(1.2 * price(labour.toLatin1().constData(), "dedj"), 2));
    if (HasFatalFailure()) return;
    recalculate();
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    EXPECT_GT(field(material, "hj"), 0);
    EXPECT_GT(field(equipment, "hj") + field(equipment, "sbf"), 0);

    // Each printing: money columns hold amounts; a fee column no figure
    // below nothing; a resource summary every resource priced into a row.
    const QStringList resources = pricedresources();
    QStringList summaries;
    alsocheck = [&](const QString& title, const Printed& printed) {
        for (const reports::ColumnDef& col : report().definition().detail.columns) {
            if (!col.format.startsWith(QStringLiteral("0.0"))) continue;
            const bool fee =
                QRegularExpression(QStringLiteral("取费|管理费|利润|规费|税金")).match(col.title).hasMatch();
            for (const Line& l : printed.lines) {
                const QString cell = l.value(col.name);
                if (cell.isEmpty()) continue;
                double v = 0;
                EXPECT_TRUE(num::isNumeric(QString(cell).remove(QLatin1Char(',')), &v))
                    << col.title.toStdString() << " prints no amount: " << describe(l).toStdString();
                if (fee && !roundingline(l)) {
                    EXPECT_GE(v, -kExact)
                        << col.title.toStdString() << " below nothing: " << describe(l).toStdString();
                }
            }
        }
        if (!title.contains(QStringLiteral("工料机汇总")) && !title.contains(QStringLiteral("汇总工料机")))
            return;
        summaries << title;
        QSet<QString> listed;
        for (const Line& l : printed.lines) listed.insert(l.value(QStringLiteral("编码")));
        for (const QString& code : resources)
            EXPECT_TRUE(listed.contains(code)) << code.toStdString() << ", priced into a row, is not listed";
    };
    // The books a template names after its works read as the building ones.
    std::vector<Rule> books;
    for (const auto& [own, as] : {std::pair{"疏浚工程预算书", "建筑工程预算书"},
                                  std::pair{"疏浚工程预算书(带取费)", "建筑工程预算书(带取费)"}}) {
        ASSERT_TRUE(ruleof(QString::fromUtf8(as))) << as;
        books.push_back(*ruleof(QString::fromUtf8(as)));
        books.back().title = own;
    }
    const QStringList titles = t.wizard ? checkcatalogue(books, true) : checksubstationcatalogue();
    alsocheck = nullptr;
    EXPECT_GE(summaries.size(), 3) << summaries.join(' ').toStdString();
    for (const char* title : {t.book, "单位工程费用汇总表"})
        EXPECT_TRUE(titles.contains(QString::fromUtf8(title))) << title;

    // The fee summary closes on the estimate's total, which the project
    // summary and the saved file hold.
    const QList<Row>& fees = shown.tables[Source::FeeSummary];
    ASSERT_FALSE(fees.isEmpty());
    std::optional<double> closing;
    for (const Row& r : fees)
        if (QStringList{QStringLiteral("工程造价"), QStringLiteral("工程静态投资")}.contains(
                r.value(QStringLiteral("mc"))))
            closing = num::val(r.value(QStringLiteral("je")));
    ASSERT_TRUE(closing) << "no closing line on the fee summary";
    EXPECT_MONEY_EQ(*closing, total());
    ASSERT_FALSE(shown.unittotals.isEmpty());
    EXPECT_MONEY_EQ(shown.unittotals.first(), total());
    const std::unique_ptr<db::Database> file = savedfile();
    EXPECT_MONEY_EQ(file->scalar(QStringLiteral("SELECT zj FROM gcgl WHERE stid = ?"), {unit}).toDouble(),
                    *closing);

    // A bill project's and a substation's books (their templates print no
    // fee lines under the divisions) show them where the project asks for
    // them (option 27, as a template may set it; no window offers it) by
    // the same rules.
    if (*t.bill) checkbookswithfees({});
    if (!t.wizard) checkbookswithfees(substationrules());
}

std::string templatename(const ::testing::TestParamInfo<ShippedTemplate>& info) {
    static const char* names[] = {"BillTemplate", "QuotaTemplate", "PowerLine", "Substation", "Waterway"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, EveryReportOfATemplate,
    ::testing::Values(ShippedTemplate{.name = "演示清单计价", .project = "演示综合楼", .heading = "1.1.2.1 砖砌体",
                                      .division = "", .bill = "010401003", .item = "A2-4", .quantity = 25,
                                      .list = true},
                      ShippedTemplate{.name = "演示定额预算", .project = "演示综合楼", .heading = "1.1.2.1 砖砌体",
                                      .division = "", .bill = "", .item = "A2-4", .quantity = 25, .list = true},
                      ShippedTemplate{"演示送电线路", "演示送电线路一期", "一、基础工程", "", "", "A1-5", 30},
                      ShippedTemplate{"变电预算模板", "演示变电站", "一、主要生产工程", "", "", "YT2-1", 50,
                                      false},
                      ShippedTemplate{"演示水运工程", "进港航道疏浚", "", "", "", "S1-1", 50000, true, "sysd.sys",
                                      "疏浚工程预算书(带取费)"}),
    templatename);

}  // namespace
}  // namespace gj::test

// ---- a waterway dredging estimate ----
//
// The demo waterway region (a program folder whose region file is sysd.sys):
// the quick wizard's 演示水运工程 on the library 演示水运工程定额, the cutter
// dredger's S1-1 typed as 1,234,567 m3 and the grab dredger's S1-2 as
// 553,750 m3 (units of 10,000 m3), each conversion dialog the code opens
// left with 取消; 人工 bought at 116.00 where the library prices it 80.00
// (110.00 at market), 汇总计算. Its ship shifts cost up to 30,000 yuan, so
// a shift quantity printed to three places moves an amount by up to fifteen
// yuan: the grab dredger's 83.0625 shifts are 1,370,531.25 in the window,
// 83.063 × 16,500 = 1,370,539.50 at three places. Its price differences
// are 27,745.2648 of labour (770.7018 工日 × 36), 123.4567 of material and
// 511,731.554 of the ships: 539,600.2755 in all, 539,600.27 as the fee
// summary's 价差 adds the three each rounded.

#include "app/forms/program_dialogs.h"

namespace gj::test {
namespace {

class EveryReportOfAWaterway : public EveryReport {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/sysd.sys"), programFolder() + QStringLiteral("/sysd.sys")));
        EveryReport::SetUp();
        // The dialogs the row engine opens, installed as main installs them.
        app::installprogramdialogs();
    }

    // The wizard's waterway project, its sheet 1 with a new heading (插入子项)
    // and the two dredging items typed under it, labour bought dearer, 汇总计算.
    void dredging() {
        top = startwaterwayproject();
        ASSERT_NE(top, 0);
        unit = *session()->curunit;
        qint64 at = top;
        for (const auto& [code, m3] : {std::pair{"S1-1", "1234567"}, std::pair{"S1-2", "553750"}}) {
            const qint64 id = newrow(1, at, "miEinsert");
            whilemodal([&] { typeat(1, rowat(1, id), 2, QString::fromLatin1(code)); }, [](QWidget*) {});
            typeat(1, rowat(1, id), 8, QString::fromLatin1(m3));
            at = id;
        }
        changemarketprice(QStringLiteral("RG001"), 116);
        recalculate();
        EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    }

    // The reports `titles` clicked in the catalogue, each checked by the
    // rule of its title: what each printed.
    QHash<QString, Printed> checkreports(const QStringList& titles) {
        readwindow();
        openreporttab();
        QHash<QString, Printed> out;
        for (const QString& title : titles) {
            SCOPED_TRACE(title.toStdString());
            const Rule* rule = ruleof(title);
            EXPECT_TRUE(rule && showreport(title)) << "no report or no rule";
            if (!rule) continue;
            const Printed printed = readpages(report());
            const int before = failures();
            checkrule(printed, *rule, shown, 0);
            if (failures() > before) ADD_FAILURE() << "the report printed:\n" << printed.dump.toStdString();
            out.insert(title, printed);
        }
        return out;
    }
};

// Every resource list prints the window's amounts, the grab dredger's
// 1,370,531.25 with its 83.0625 shifts, and closes at the fee summary's
// 直接工程费 and 价差 (6,823,991.00), a 尾差 no more than its lines' rounding;
// the price differences print the window's, labour's 27,745.26, and the
// part the fee summary's 539,600.27.
TEST_F(EveryReportOfAWaterway, ItsResourceListsPrintTheWindowsFiguresAndTheEstimatesTotals) {
    dredging();
    if (HasFatalFailure() || HasFailure()) return;
    const QStringList lists{QStringLiteral("工料机汇总表"), QStringLiteral("汇总工料机表"),
                            QStringLiteral("工料机汇总表(按来源)"), QStringLiteral("分部分项工料机汇总表(主材材料)"),
                            QStringLiteral("分部分项工料机汇总表(主材设备)"), QStringLiteral("分部分项工料机汇总表(主材及设备)"),
                            QStringLiteral("分部分项工料机汇总表(分类)"), QStringLiteral("分部分项工料机汇总表(不计设备)")};
    // (A dredging job's catalogue holds no power budget's 编制年价差计算表.)
    const QHash<QString, Printed> printed =
        checkreports(lists + QStringList{QStringLiteral("材料价差表(分实体及措施)")});
    ASSERT_EQ(printed.size(), lists.size() + 1);
    EXPECT_EQ(shown.fee(QStringLiteral("直接工程费")).value_or(0) + shown.fee(QStringLiteral("价差")).value_or(0),
              6823991.00);
    EXPECT_EQ(estimatetotal(shown).value_or(0), 6823991.00);
    // The grab dredger on each list, as the window shows it.
    for (const QString& title : lists) {
        SCOPED_TRACE(title.toStdString());
        const QList<Line> lines = printed.value(title).lines;
        const auto grab = std::find_if(lines.cbegin(), lines.cend(),
                                       [](const Line& l) { return l.value(QStringLiteral("编码")) == QStringLiteral("JX106"); });
        ASSERT_NE(grab, lines.cend());
        EXPECT_EQ(grab->value(QStringLiteral("数量")) + grab->value(QStringLiteral("消耗量")), QStringLiteral("83.0625"));
        EXPECT_EQ(grab->value(QStringLiteral("市场合价")), QStringLiteral("1370531.25"));
    }
    const QList<Line> differences = printed.value(QStringLiteral("材料价差表(分实体及措施)")).lines;
    const auto line = [&](const char* key, const char* text) {
        const auto it = std::find_if(differences.cbegin(), differences.cend(), [&](const Line& l) {
            return l.value(QString::fromUtf8(key)) == QString::fromUtf8(text);
        });
        return it == differences.cend() ? std::optional<double>() : figure(*it, QStringLiteral("价差合计"));
    };
    EXPECT_EQ(line("编码", "[实体项目]:"), 539600.27);
    EXPECT_EQ(line("名称", "[人工价差]:"), 27745.26);
    EXPECT_EQ(shown.fee(QStringLiteral("价差")), 539600.27);
}

}  // namespace
}  // namespace gj::test

// ---- a substation from the wizard, both its sheets priced ----
//
// The quick wizard's power library clicked, its 变电预算模板 at 220kV; on
// the building sheet 现浇混凝土基础 (YT2-1) typed as 50 m3 under 一、主要生产
// 工程, on the installation sheet 钢结构构支架安装 (YT3-1) 12 t under 一、主
// 变压器系统 with the transformer (主变压器, 1 台 at 1,208,400.00, 插入设备)
// below it; 汇总计算. The two sheets name their headings apart.

namespace gj::test {
namespace {

class SubstationFromTheWizard : public EveryReportOfASubstation {
protected:
    void substation() {
        bool seen = false;
        QTimer driver;
        onwizard(driver, [&](app::Frmxd* w) {
            seen = true;
            QTreeWidget* libraries = w->listv1(1);
            const auto found = libraries->findItems(QStringLiteral("电力预算 建筑工程(2001)"), Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty());
            libraries->setCurrentItem(found.first());
            emit libraries->itemClicked(found.first(), 0);
            settle();
            EXPECT_EQ(w->combo1(4)->currentText(), QStringLiteral("变电预算模板"));
            w->combo1(2)->setCurrentText(QStringLiteral("220kV"));
            w->text1()->setText(QStringLiteral("演示变电站"));
            w->cmdsd(0)->click();
            EXPECT_FALSE(w->isVisible()) << "OK left the wizard open";
            if (w->isVisible()) w->hide();
        });
        startprogram({QStringLiteral("gujia")});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(seen);
        ASSERT_TRUE(session()) << prompts().texts().join('\n').toStdString();
        showatroadsize();
        unit = *session()->curunit;
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        quota(1, heading(1, "一、主要生产工程"), "YT2-1", 50);
        window()->sstab1(0)->setCurrentIndex(2);
        settle();
        const qint64 frame = quota(10, heading(10, "一、主变压器系统"), "YT3-1", 12);
        insertmaterial("miESB", frame, {"主变压器", "台", 1, 1208400, 1208400}, 10);
        recalculate();
        EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    }
    qint64 heading(int sheet, const char* name) {
        return qint64(number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND bg = %2 AND mc = '%3'")
                                 .arg(unit)
                                 .arg(sheet)
                                 .arg(QString::fromUtf8(name))));
    }
};

// 总预算表: 主要生产工程 prints the building works (14,912.05) and nothing
// of the installation; 主变压器系统 the installation works (51,017.14) and
// the transformer with its freight (1,226,526.00); the line of what the
// headings leave holds the fees and differences the project summary adds,
// none of the works; the lines and their shares add up (the substation's
// rule of the report).
TEST_F(SubstationFromTheWizard, ItsTotalBudgetPutsEachSheetsWorksInTheirOwnLines) {
    substation();
    if (HasFatalFailure() || HasFailure()) return;
    readsubstation();
    if (HasFatalFailure()) return;
    readwindow();
    openreporttab();
    ASSERT_TRUE(showreport(QStringLiteral("总预算表")));
    const Printed printed = readpages(report());
    const std::vector<Rule> own = substationrules();
    const auto rule = std::find_if(own.begin(), own.end(), [](const Rule& r) { return r.title == std::string("总预算表"); });
    ASSERT_NE(rule, own.end());
    checkrule(printed, *rule, shown, 0);
    const auto line = [&](const char* name) -> const Line* {
        for (const Line& l : printed.lines)
            if (l.value(QStringLiteral("名称")) == QString::fromUtf8(name)) return &l;
        return nullptr;
    };
    const Line* building = line("主要生产工程");
    const Line* installation = line("主变压器系统");
    ASSERT_TRUE(building && installation) << printed.dump.toStdString();
    EXPECT_EQ(building->value(QStringLiteral("建筑工程费")), QStringLiteral("14912.05"));
    EXPECT_EQ(figure(*building, QStringLiteral("安装工程费")).value_or(0), 0);
    EXPECT_EQ(figure(*building, QStringLiteral("设备购置费")).value_or(0), 0);
    EXPECT_EQ(installation->value(QStringLiteral("安装工程费")), QStringLiteral("51017.14"));
    EXPECT_EQ(installation->value(QStringLiteral("设备购置费")), QStringLiteral("1226526.00"));
    EXPECT_EQ(installation->value(QStringLiteral("合价")), QStringLiteral("1277543.14"));
    if (HasFailure()) ADD_FAILURE() << printed.dump.toStdString();
}

}  // namespace
}  // namespace gj::test

// ---- a substation's main materials in its budget books ----
//
// A power budget's items hold their fees and tax; a main material bears
// them where its fee program prices it, and is no part of the money where
// the program leaves it out (an imported substation's programs do). Each
// book prints a main material as its money holds it: in 材料费 (主材合计)
// the part its price holds, the fees and tax the rest, never a fee below
// nothing; a line whose price leaves its main material out says so. And
// each item's unit price is the sheet's, at the sheet's places.

namespace gj::test {
namespace {

class SubstationMaterials : public EveryReportOfASubstation {
protected:
    // The report clicked in the catalogue: its printed lines.
    QList<Line> printedbook(const char* title) {
        openreporttab();
        EXPECT_TRUE(showreport(QString::fromUtf8(title))) << title;
        return readpages(report()).lines;
    }
    // No fee printed below nothing; each line's parts make its price and
    // total; each item's unit price is the window's as it shows it.
    void checkbooks(const QList<Row>& sheet) {
        QHash<QString, QString> shownprice;  // by code: the sheet's 单价 as shown
        for (const Row& r : sheet)
            if (!r.value(QStringLiteral("deh")).isEmpty() && !shownprice.contains(r.value(QStringLiteral("deh"))))
                shownprice.insert(r.value(QStringLiteral("deh")), r.value(QStringLiteral("dj")));
        {
            SCOPED_TRACE("建筑工程预算书");
            const QList<Line> lines = printedbook("建筑工程预算书");
            for (const Line& l : lines) {
                SCOPED_TRACE(describe(l).toStdString());
                for (const char* part : {"人工费", "材料费", "机械费", "取费"})
                    EXPECT_GE(figure(l, QString::fromUtf8(part)).value_or(0), 0) << part;
                EXPECT_NEAR(figure(l, QStringLiteral("人工费+材料费+机械费+取费")).value_or(0),
                            figure(l, QStringLiteral("单价")).value_or(0), kExact);
                const QString code = l.value(QStringLiteral("定额编号"));
                if (shownprice.contains(code) && !shownprice.value(code).isEmpty()) {
                    EXPECT_NEAR(figure(l, QStringLiteral("单价")).value_or(0), num::val(shownprice.value(code)), kExact)
                        << "the sheet's unit price";
                    EXPECT_LE(places(l, QStringLiteral("单价")), num::patternDecimals(session()->pricefmt))
                        << "the sheet's unit price at the sheet's places";
                }
            }
        }
        SCOPED_TRACE("建筑工程预算书(带取费)");
        const QList<Line> lines = printedbook("建筑工程预算书(带取费)");
        for (const Line& l : lines) {
            SCOPED_TRACE(describe(l).toStdString());
            EXPECT_GE(figure(l, QStringLiteral("取费合计")).value_or(0), 0);
            EXPECT_NEAR(figure(l, QStringLiteral("人工合计+材料合计+机械合计+主材合计+取费合计")).value_or(0),
                        figure(l, QStringLiteral("合价")).value_or(0), kExact);
        }
    }
    // The line of a book whose name begins with `name`.
    static Line lineof(const QList<Line>& lines, const char* column, const char* name) {
        for (const Line& l : lines)
            if (l.value(QString::fromUtf8(column)).startsWith(QString::fromUtf8(name))) return l;
        ADD_FAILURE() << "no line " << name;
        return {};
    }
};

// The substation imported from its test station cost file, its pole
// (钢筋混凝土电杆, owner-supplied) made the contractor's at 3,900.00 in
// 工料机汇总: its fee program leaves it out of the money (its total stays
// 0.00), so no book prints a fee of −23,517.00 on it, nor −17,226.07 on
// its single work; its line says it is left out.
TEST_F(SubstationMaterials, AMainMaterialItsProgramLeavesOutIsNoFeeBelowNothing) {
    importsubstation();
    if (HasFatalFailure()) return;
    recalculate();
    supplyof(QStringLiteral("zc-1"), QStringLiteral("乙供材"));
    changemarketprice(QStringLiteral("主材"), QStringLiteral("zc-1"), 3900);
    recalculate();
    const qint64 pole = qint64(number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND deh = 'zc-1'").arg(unit)));
    ASSERT_GT(field(pole, "zcf"), 3900);
    ASSERT_EQ(field(pole, "hj"), 0);
    const QList<Row> sheet = sheetrows(1);
    checkbooks(sheet);
    for (const char* title : {"建筑工程预算书", "建筑工程预算书(带取费)"}) {
        SCOPED_TRACE(title);
        const QList<Line> lines = printedbook(title);
        const char* name = QString::fromUtf8(title).contains(QStringLiteral("带取费")) ? "名称" : "项目名称";
        EXPECT_EQ(lineof(lines, name, "钢筋混凝土电杆").value(QString::fromUtf8(name)),
                  QStringLiteral("钢筋混凝土电杆（主材未计入合价）"));
    }
    // The imported items' prices stored to more places print as the sheet
    // shows them.
    const QList<Line> book = printedbook("建筑工程预算书");
    EXPECT_EQ(lineof(book, "定额编号", "YT2-9").value(QStringLiteral("单价")), QStringLiteral("30.28"));
    EXPECT_EQ(lineof(book, "定额编号", "YT2-1").value(QStringLiteral("单价")), QStringLiteral("2982.47"));
}

// A substation from its template, 镀锌扁钢 1.2 t at 3,900.00 under its
// concrete: the main material bears its fees (5,987.23, 4,989.36 a t), so
// the book without fee lines prints its 材料费 3,900.00 and its 取费及税金
// 1,089.36 (not 4,989.36 and 0.00), and the book with them 主材费 4,680.00
// and 取费及税金 1,307.23.
TEST_F(SubstationMaterials, AMainMaterialThatBearsFeesIsSplitAsItsMoney) {
    startwithoutproject();
    if (HasFatalFailure()) return;
    opentemplatecopy(QStringLiteral("变电预算模板"), tempDir() + QStringLiteral("/演示变电站.vxqd"));
    showatroadsize();
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const qint64 heading = qint64(
        number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND bg = 1 AND mc = '一、主要生产工程'").arg(unit)));
    ASSERT_GT(heading, 0);
    const qint64 item = quota(1, heading, "YT2-1", 50);
    insertmaterial("miEzc", item, {"镀锌扁钢", "t", 1.2, 3900, 3900});
    if (HasFatalFailure() || HasFailure()) return;
    recalculate();
    const QList<Row> sheet = sheetrows(1);
    checkbooks(sheet);
    const Line plain = lineof(printedbook("建筑工程预算书"), "项目名称", "镀锌扁钢");
    EXPECT_EQ(plain.value(QStringLiteral("单价")), QStringLiteral("4989.36"));
    EXPECT_EQ(plain.value(QStringLiteral("材料费")), QStringLiteral("3900.00"));
    EXPECT_EQ(plain.value(QStringLiteral("取费")), QStringLiteral("1089.36"));
    const Line fees = lineof(printedbook("建筑工程预算书(带取费)"), "名称", "镀锌扁钢");
    EXPECT_EQ(fees.value(QStringLiteral("合价")), QStringLiteral("5987.23"));
    EXPECT_EQ(fees.value(QStringLiteral("主材合计")), QStringLiteral("4680.00"));
    EXPECT_EQ(fees.value(QStringLiteral("取费合计")), QStringLiteral("1307.23"));
}

}  // namespace
}  // namespace gj::test
