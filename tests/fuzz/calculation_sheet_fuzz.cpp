// 导入工程计算表 (引用公式): the calculation lines of another item of the
// unit taken into the current item, on any lines a project file may hold
// (a project from outside, or one damaged): each input is a list of lines,
// one a line of text, their fields (drawing number, formula, quantity,
// note, graphic record) split at tabs. The import window lists the items
// with lines; the lines go in after the current item's and its quantity is
// worked out again, or the import is refused with a message; nothing
// leaves the command. The window is put back after each input.
#include "exchange/calculation_sheet_import.h"
#include "platform/numbers/numbers.h"
#include "sheet/code_entry.h"
#include "sheet/row_insert.h"
#include "window_fuzz.h"

using namespace gj;

namespace {

// The template window with a heading, a bill and two quota items typed on
// sheet 1, made once through the sheet's own commands.
struct Items {
    fuzz::TemplateWindow& window = fuzz::templatewindow();
    qint64 first = 0, second = 0;

    Items() {
        project::ProjectSession& s = window.session();
        s.cursheet = s.curgrid = 1;
        grid::GridData& g = *s.window.mstj(1);
        const auto add = [&](int kind, int fill, const char* code) -> qint64 {
            if (sheet::insertrow(s, kind, 1) <= 0) fuzz::fail("a row goes in", __FILE__, __LINE__, code);
            const qint64 id = s.currowid;
            if (fill) {
                QString typed = QString::fromUtf8(code);
                (void)sheet::fillrowfromcode(s, fill, 1, typed, false);
            }
            g.setCurrentCell(g.findRow(QString::number(id), 2, g.colCount() - 1), 2);
            s.currowid = id;
            return id;
        };
        add(sheet::kKindHeading, 0, "");
        const qint64 bill = add(sheet::kKindBill, 2, "010101001");
        first = add(sheet::kKindQuota, 3, "A1-1");
        select(bill);
        second = add(sheet::kKindQuota, 3, "A1-2");
    }

    void select(qint64 id) {
        project::ProjectSession& s = window.session();
        grid::GridData& g = *s.window.mstj(1);
        g.setCurrentCell(g.findRow(QString::number(id), 2, g.colCount() - 1), 2);
        s.currowid = id;
    }
};

struct Line {
    QVariant th, gs, gcl, note, sy;
};

QList<Line> linesof(const QString& text) {
    QList<Line> lines;
    for (const QString& l : text.split(QLatin1Char('\n'))) {
        if (lines.size() >= 200) break;
        const QStringList f = l.split(QLatin1Char('\t'));
        const auto field = [&](int i) { return i < f.size() ? QVariant(f.at(i)) : QVariant(); };
        // A quantity stored as a number where it reads as one, as the
        // panel stores it; as the text otherwise (a damaged file).
        QVariant gcl = field(2);
        double n = 0;
        if (num::isNumeric(gcl.toString().trimmed(), &n)) gcl = n;
        lines.append({field(0), field(1), gcl, field(3), field(4)});
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Items* items = new Items;
    fuzz::TemplateWindow& window = items->window;
    const QList<Line> lines = linesof(fuzz::text(data, size));
    // The first item's lines into the second; when the input ends in a
    // blank, into the first itself (refused).
    const bool self = size > 0 && data[size - 1] == ' ';
    window.runcommand("导入工程计算表", [&](project::ProjectSession& s) {
        db::Database& d = *s.projectdb;
        d.execute(QStringLiteral("DELETE FROM gcl WHERE id IN (?, ?)"), {items->first, items->second});
        for (int k = 0; k < lines.size(); ++k) {
            const Line& l = lines.at(k);
            d.execute(QStringLiteral("INSERT INTO gcl (id, row, th, gs, gcl, note, sy) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {items->first, k + 1, l.th, l.gs, l.gcl, l.note, l.sy});
        }
        items->select(self ? items->first : items->second);
        bool listed = false;
        for (const exchange::CalculationSheetItem& i : exchange::calculationsheetitems(s, 1))
            listed = listed || i.id == items->first;
        FUZZ_CHECK(listed == (!self && !lines.isEmpty()), QString::number(lines.size()));
        const int added = exchange::importcalculationsheet(s, items->first);
        FUZZ_CHECK(added == 0 || added == lines.size(), QString::number(added));
        const int now = d.scalar(QStringLiteral("SELECT count(*) FROM gcl WHERE id = ?"), {items->second}).toInt();
        FUZZ_CHECK(self ? added == 0 : now == added, QString::number(now));
    });
    return 0;
}

FUZZ_WARM_UP("1\t2*3\t6\t\t\n2\tL*2.5\t\t说明\t")
