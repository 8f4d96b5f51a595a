// Sheets from the survey and design fee settings of the project, and the
// machine shift prices split into their parts.
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <utility>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "reports/sheets/report_sheets.h"
#include "reports/sheets/sheet_buffer.h"

namespace gj::reports {

namespace sb = sheetbuffer;

namespace {

// The value of a settings row of the project; nullopt when it is missing.
std::optional<QString> setting(project::ProjectSession& session, const QString& key) {
    // A closed project, a missing row and a failed query all come back as the same nullopt, so the
    // sheets drop that part without an error.
    if (!session.projectdb || !session.projectdb->isOpen()) return std::nullopt;
    try {
        db::Recordset rs = session.projectdb->query(QStringLiteral("SELECT nr FROM xtxx WHERE mc = ?"), {key});
        if (rs.eof()) return std::nullopt;
        return rs.text(QStringLiteral("nr"));
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

// A formula of the fee calculator evaluated with the project's variables;
// a formula that fails gives 0.
QString value(project::ProjectSession& session, const QString& formula) {
    // The formula runs against the variables of the grid that is current when the report is made.
    const QString v = session.fees.jsbl(formula, session.formulacontext(session.curgrid));
    // An empty result becomes "0", so a fee that cannot be worked out prints as zero and not as a
    // blank cell.
    return v.isEmpty() ? QStringLiteral("0") : v;
}

// Writes label, formula text and value into columns 1 … 3 of a row; an
// entry the settings do not have is left unwritten.
struct BlockLine {
    const char* label;
    // Position in the setting split at "|", counted from 0 and independent of the row, so headings
    // can stand between entries: in the survey block entry 2 is printed on the fifth line.
    int entry;          // -1: none
    bool showformula;   // column 2: the formula text
    bool showvalue;     // column 3: the value (else the entry as text)
};

// Fills the last rows of the buffer, one for each element of `lines`, so the caller must set the
// row count first. `suffix` is added to the label at position `suffixline` (from 0); -1 adds it
// nowhere.
void writeblock(project::ProjectSession& session, grid::GridData& buffer, const QStringList& entries,
                const QList<BlockLine>& lines, const QString& suffix = {}, int suffixline = -1) {
    // With 9 rows and 3 lines the block starts at row 6 and ends at row 8, the last one. In a
    // buffer too short for the block the first positions fall below 1 and settext drops them.
    const int first = buffer.rowCount() - int(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const int row = first + i;
        const BlockLine& line = lines[i];
        QString label = QString::fromUtf8(line.label);
        if (i == suffixline) label += suffix;
        sb::settext(buffer, row, 1, label);
        // The label is already written here, so headings (-1) and lines whose entry is lacking
        // still print their text.
        if (line.entry < 0 || line.entry >= entries.size()) continue;
        const QString formula = entries[line.entry];
        if (line.showformula) sb::settext(buffer, row, 2, formula);
        // An entry shown as text, such as a quantity, must not go through the calculator, which
        // would turn a failing text into 0.
        sb::settext(buffer, row, 3, line.showvalue ? value(session, formula) : formula);
    }
}

// Writes field `field` of `fields` into column `col` of a row, for each
// pair (col, field) whose field the entry has.
void writefields(grid::GridData& buffer, int row, const QStringList& fields,
                 std::initializer_list<std::pair<int, int>> places) {
    for (const auto& [col, field] : places)
        if (field < fields.size()) sb::settext(buffer, row, col, fields[field]);
}

}  // namespace

// Two settings make the sheet: one row for each complexity factor, then three lines of base fees.
// The factors come first because they set the row count from which writeblock counts back.
void sheetdesignfee(project::ProjectSession& session, grid::GridData& buffer) {
    if (const auto factors = setting(session, QStringLiteral("复杂程度"))) {
        const QStringList entries = factors->split(QLatin1Char('|'));
        // Four more rows: the header row 0 and the three lines of the block. Five factors give 9
        // rows, factors in 1 to 5 and the block in 6 to 8.
        buffer.setRowCount(int(entries.size()) + 4);
        for (int i = 0; i < entries.size(); ++i) {
            // An empty entry is not written but keeps its row, so the entries after it stay at
            // position + 1.
            if (entries[i].isEmpty()) continue;
            const QStringList f = entries[i].split(QLatin1Char('@'));
            // class, factor, grade, score; a field the entry lacks stays unwritten
            writefields(buffer, i + 1, f, {{1, 0}, {2, 2}, {3, 1}, {4, 3}});
        }
    }
    // Without this setting the sheet ends with the factor rows alone.
    const auto data = setting(session, QStringLiteral("设计数据"));
    if (!data) return;
    writeblock(session, buffer, data->split(QLatin1Char('|')),
               {{"收费基价计算:", -1, false, false},
                {"  初步设计阶段收费基价(元)", 0, true, true},
                {"  施工图阶段收费基价(元)", 1, true, true}});
}

// Built like the design fee sheet, with the surcharge coefficients on top and a block of thirteen
// lines below. Changing the number of block lines means changing the row count here too.
void sheetsurveyfee(project::ProjectSession& session, grid::GridData& buffer) {
    if (const auto coefficients = setting(session, QStringLiteral("附加系数"))) {
        const QStringList entries = coefficients->split(QLatin1Char('|'));
        // Header row plus thirteen block lines: with 3 coefficients there are 17 rows,
        // coefficients in 1 to 3 and the block in 4 to 16.
        buffer.setRowCount(int(entries.size()) + 14);
        for (int i = 0; i < entries.size(); ++i) {
            if (entries[i].isEmpty()) continue;
            // These entries are split at the full-width semicolon, not at "@"; fields 0 and 1 are
            // not printed, so column 1 starts with field 2.
            const QStringList f = entries[i].split(QStringLiteral("；"));
            // work content, coefficient and the marks of preliminary design,
            // construction drawing and independent calculation
            writefields(buffer, i + 1, f, {{1, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}});
        }
    }
    // Added to the label at position 11 of the block, the preparation fee; without the setting
    // that label stays as it is.
    const QString capacity = setting(session, QStringLiteral("机组容量")).value_or(QString());
    const auto data = setting(session, QStringLiteral("设计数据"));
    if (!data) return;
    writeblock(session, buffer, data->split(QLatin1Char('|')),
               {{"一.收费基价计算(复杂程度):", -1, false, false},
                {"  初步设计阶段收费基价(元)", 0, false, true},
                {"  施工图阶段收费基价(元)", 1, false, true},
                {"二.实物工程量:", -1, false, false},
                {"  初步设计阶段", 2, false, false},
                {"  施工图阶段", 3, false, false},
                {"三.收费基价计算(附加系数):", -1, false, false},
                {"  初步设计阶段收费基价(元)", 4, true, true},
                {"  施工图阶段收费基价(元)", 5, true, true},
                {"四.收费基价计算(合计):", -1, false, false},
                {"  工程勘察收费基准价(元):", 6, true, true},
                {"  工程勘察作业准备费(元):", 7, true, true},
                {"五.工程勘察收费合计(元):", 8, true, true}},
               capacity, 11);
}

// Splits each shift price by the components stored for the code in column 1. What the named parts
// leave of the price goes to 其他费, so the parts add up to the price again.
void sheetmachineshift(project::ProjectSession& session, grid::GridData& buffer) {
    if (!session.projectdb || !session.projectdb->isOpen()) return;
    db::Database& db = *session.projectdb;
    const int pricecol = sb::column(buffer, QStringLiteral("台班单价"));
    // A column that is not found gives 0: its amount is then not printed, but is still taken off
    // the remainder in 其他费.
    const int deprcol = sb::columncontaining(buffer, QStringLiteral("折旧"));
    const int repaircol = sb::columncontaining(buffer, QStringLiteral("修"));
    const int dismantlecol = sb::columncontaining(buffer, QStringLiteral("拆"));
    const int labourcol = sb::column(buffer, QStringLiteral("人工费"));
    const int fuelcol = sb::column(buffer, QStringLiteral("燃料费"));
    const int othercol = sb::column(buffer, QStringLiteral("其他费"));
    for (int r = 1; r < buffer.rowCount(); ++r) {
        const QString code = sb::text(buffer, r, 1);
        if (code.isEmpty()) continue;
        double labour = 0, depreciation = 0, repair = 0, dismantling = 0, fuel = 0;
        bool any = false;
        try {
            // Each component is rounded to 2 places before it is added: two parts of 0.004 count
            // 0, not 0.01.
            for (db::Recordset rs = db.query(
                     QStringLiteral("SELECT cjb.mc, round(cjb.scdj * cjphb.sl, 2) AS je, cjb.cjlb FROM cjb "
                                    "INNER JOIN cjphb ON cjb.cjid = cjphb.cjid WHERE cjphb.phid = ?"),
                     {code});
                 !rs.eof(); rs.moveNext()) {
                // Tells a code without components from one whose components add up to zero.
                any = true;
                const double amount = rs.number(QStringLiteral("je"));
                const QString name = rs.text(QStringLiteral("mc"));
                // The first match wins. Class 1 is labour whatever its name; a name with both 修
                // and 拆 counts as repair; what matches nothing is fuel.
                if (rs.number(QStringLiteral("cjlb")) == 1)
                    labour += amount;
                else if (name.contains(QStringLiteral("折旧")))
                    depreciation += amount;
                else if (name.contains(QStringLiteral("修")))
                    repair += amount;
                else if (name.contains(QStringLiteral("拆")))
                    dismantling += amount;
                else
                    fuel += amount;
            }
        } catch (const db::DbError&) {
            // Nothing has been written for this row yet, so a query that fails midway leaves no
            // partial sums in it.
            continue;
        }
        // A row without components keeps the cells its query gave, 其他费 included.
        if (!any) continue;
        sb::setnumber(buffer, r, deprcol, depreciation);
        sb::setnumber(buffer, r, repaircol, repair);
        sb::setnumber(buffer, r, dismantlecol, dismantling);
        sb::setnumber(buffer, r, labourcol, labour);
        sb::setnumber(buffer, r, fuelcol, fuel);
        const double price = sb::number(buffer, r, pricecol);
        // A price of 500 with 100 depreciation, 60.5 repair, 20 dismantling, 200 labour and 90
        // fuel leaves 29.5. Rounding also removes the tiny remainders of binary subtraction.
        sb::setnumber(buffer, r, othercol,
                      num::roundHalfEven(price - depreciation - repair - dismantling - labour - fuel, 2));
    }
}

}  // namespace gj::reports
